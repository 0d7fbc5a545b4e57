// Port, modem and data-folder configuration dialog. Every click writes its
// field of the main window's port records at once; there is no Cancel.
#pragma once
#include <array>
#include <QDialog>
#include "comm/PortRecord.h"
#include "platform/VclControls.h"

class QComboBox;

// The program's folder followed by "Dane/": the default data folder.
QString DefaultDataFolder();
// The folder the default data folder is made in; empty: the program's folder
// (tests point it elsewhere).
extern QString DefaultDataParent;

class TFormKonf : public QDialog {
    Q_OBJECT
public:
    explicit TFormKonf(QWidget *owner = nullptr);
    ~TFormKonf() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet2, *TabSheet3;
    // RS-232 page
    TRadioGroup *RadioGroup1, *RadioGroup2, *RadioGroup3, *RadioGroup4, *RadioGroup5;
    TCheckBox *CheckBoxDTR, *CheckBoxRTS;
    QGroupBox *GroupBoxDevices;
    std::array<QComboBox *, 6> ComboDevice{};  // the device each of "Com1".."Com6" stands for
    // modem page
    TEdit *EditModem;
    TBitBtn *BitBtnModem;
    TRadioButton *RadioButtonTone, *RadioButtonImp;
    TCheckBox *CheckBoxDialChk;
    TRadioButton *RdBtnSpOFF, *RdBtnSpAuto, *RdBtnSpON;
    TSpinEdit *SpinEditVol;
    TRadioButton *RdBtnAutoR, *RdBtnManR;
    TSpinEdit *SpinEditRing;
    TRadioGroup *RadioGroup7;
    // data-folder page
    TEdit *Edit1;
    TBitBtn *BitBtn2;
    TBitBtn *BitBtn1;

    void PageControl1Change(QObject *sender = nullptr);
    void RadioGroup1Click(QObject *sender = nullptr);
    void RadioGroup2Click(QObject *sender = nullptr);
    void RadioGroup3Click(QObject *sender = nullptr);
    void RadioGroup4Click(QObject *sender = nullptr);
    void RadioGroup5Click(QObject *sender = nullptr);
    void CheckBoxDTRClick(QObject *sender = nullptr);
    void CheckBoxRTSClick(QObject *sender = nullptr);
    void BitBtnModemClick(QObject *sender = nullptr);
    void RadioButtonToneClick(QObject *sender = nullptr);
    void RadioButtonImpClick(QObject *sender = nullptr);
    void CheckBoxDialChkClick(QObject *sender = nullptr);
    void RdBtnSpOFFClick(QObject *sender = nullptr);
    void RdBtnSpAutoClick(QObject *sender = nullptr);
    void RdBtnSpONClick(QObject *sender = nullptr);
    void SpinEditVolChange(QObject *sender = nullptr);
    void RdBtnAutoRClick(QObject *sender = nullptr);
    void RdBtnManRClick(QObject *sender = nullptr);
    void SpinEditRingChange(QObject *sender = nullptr);
    void RadioGroup7Click(QObject *sender = nullptr);
    void Edit1Exit(QObject *sender = nullptr);
    void BitBtn2Click(QObject *sender = nullptr);
    // A device path typed or picked for port row i: written to the "Ports" setting.
    void DeviceChange(int i);
    // Completes the data-folder edit and makes it DataDir; false (with the
    // error shown, the data page active) when the folder does not exist.
    bool ApplyDataFolder();

    // OK, Esc and the window's close end here: OK keeps the dialog open while
    // the data folder is refused; Esc and the close leave it with the data
    // folder unchanged.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TPortRecord &Rs();
    TPortRecord &Modem();
    void FillDevices();
    bool m_filling = false;
    bool m_applying = false;
};

extern TFormKonf *FormKonf;
