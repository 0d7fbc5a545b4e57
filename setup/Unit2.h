// The installer's window: language, target folder, agreement, extraction,
// language step, settings import and shortcuts.
#pragma once
#include "platform/VclForm.h"
#include "platform/VclGauge.h"

class TForm2 : public TForm {
public:
    // installerDir: the folder of t10.ini and of the registry file.
    explicit TForm2(const QString &installerDir, QWidget *parent = nullptr);

    TPanel *Panel1;
    TLabel *Image1, *Label1;
    TMemo *M1;
    TGauge *G1;
    TRadioGroup *RG1;
    TGroupBox *GroupBox1;
    TEdit *Edit1;
    TButton *Button1;  // browse
    TButton *BtnDalej, *BtnAnuluj, *BtnOK;

    QString RegFile;   // with the installer's folder in front; empty: no import
    QString RegName;   // as t10.ini gives it
    QString Version;
    int Status = 0;
    int InstallLanguage() const { return RG1->ItemIndex(); }

    void FormCreate();
    void FormShow();
    void RG1Click();
    void Button1Click();
    void BtnDalejClick();

private:
    QString m_dir;
    bool m_shown = false;
protected:
    void showEvent(QShowEvent *e) override;
};

extern TForm2 *Form2;
