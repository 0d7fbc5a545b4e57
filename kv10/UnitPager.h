// Pager dialog: the pager type and its six identification bytes (ee_spgr of
// the current panel family). Created at start-up, shown modally.
#pragma once
#include <array>
#include <QDialog>
#include <QString>
#include "platform/MaskEdit.h"
#include "platform/VclControls.h"

struct TPagerType {
    QString Name;    // 11 characters, blank-padded
    QString Params;  // 12 hexadecimal digits
};
// Entry 0 is the user-defined type; its parameters follow the image at each showing.
std::array<TPagerType, 6> &PagerTypes();

class TFormPager : public QDialog {
    Q_OBJECT
public:
    explicit TFormPager(QWidget *owner = nullptr);

    TComboBox *CBx_Name = nullptr;
    TMaskEdit *ME_par = nullptr;
    TButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr;

    void FormCreate();
    void FormShow();  // fills the dialog from ee_spgr (also used by the reports)
    void CBx_NameChange(QObject *sender = nullptr);
    void BitBtn1Click(QObject *sender = nullptr);
    int ShowModal();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_filled = false;
};

extern TFormPager *FormPager;
