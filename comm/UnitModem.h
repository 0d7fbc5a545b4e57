// Modem profiles: the sections of modem.ini beside the program, the dialog
// that lists, edits and tests them and copies the chosen one into ModemRS.
#pragma once
#include <functional>
#include "comm/PortRecord.h"
#include "platform/VclForm.h"

class TFormModem : public TForm {
public:
    explicit TFormModem(QWidget *owner = nullptr);
    ~TFormModem() override;

    TComboBox *ComboBox1 = nullptr;
    TEdit *Edit1 = nullptr;      // the name in edit mode
    TEdit *EditReset = nullptr;
    TEdit *EditI1 = nullptr;
    TEdit *EditI2 = nullptr;
    TRadioGroup *RadioGroup2 = nullptr;  // speed
    TRadioGroup *RadioGroup6 = nullptr;  // port
    TLabel *Label1 = nullptr, *Label2 = nullptr, *LabelAt1 = nullptr, *LabelAt2 = nullptr;
    TBitBtn *BitBtnZm = nullptr, *BitBtnTest = nullptr, *BitBtnOK = nullptr, *BitBtnAnuluj = nullptr;

    // The record the chosen profile is copied into (the main window's ModemRS),
    // and where the configuration dialog takes the chosen name.
    TPortRecord *ModemRS = nullptr;
    std::function<void(const QString &name)> SetKonfModemName;
    QString IniPath;  // modem.ini beside the program (tests point it elsewhere)
    static QString IniDir;  // the folder of a new window's modem.ini; empty: the program's folder
    bool EditMode = false;

    void FormShow();
    void WriteDefaultProfiles();
    void ComboBox1Change();
    void BitBtnZmClick(TObject *sender = nullptr);
    void BitBtnOKClick(TObject *sender = nullptr);
    void BitBtnTestClick(TObject *sender = nullptr);

protected:
    void showEvent(QShowEvent *e) override;
};

extern TFormModem *FormModem;
