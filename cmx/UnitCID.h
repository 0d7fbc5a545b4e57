// Contact ID code picker: chooses a qualifier, event code, partition and
// number from the code list cid.pol (Polish edition) or cid.eng beside the
// program, and gives the description of a code.
#pragma once
#include <QString>
#include <QStringList>
#include "platform/VclForm.h"

class TFormCID : public TForm {
public:
    explicit TFormCID(QWidget *owner = nullptr);

    TPanel *Panel1 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *L_pp = nullptr, *L_nnn = nullptr;
    TComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
    TSpinEdit *SE_pp = nullptr, *SE_nnn = nullptr;
    TButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;

    std::uint16_t EditQualifier = 0, EditEventCode = 0, EditPartition = 0, EditNumber = 0;
    QStringList CodeList;
    // In and out: set before showing, overwritten by OK.
    std::uint16_t Qualifier = 0, EventCode = 0, Partition = 0, Number = 0;
    QString CaptionPrefix;

    void FormCreate();
    void FormShow();
    void LoadCodeList(const QString &path);
    void setp1();
    void setCBX();
    void ComboBox1Change();
    void ComboBox2Change();
    void ShowFieldLabels();
    void BitBtn1Click();
    QString EventDescription(int qualifier, int eventCode) const;
    // The event-code range of a group text (false for an unknown group).
    static bool CidGroupRange(const QString &group, int &first, int &last);
    // One accepted line of a code list as its entry, or empty when the line is skipped.
    static QString CodeListEntry(const QString &line);
    // The code list file of the edition, found regardless of letter case.
    static QString CodeListPath(const QString &name);

private:
    bool m_filling = false;
};

extern TFormCID *FormCID;
