// New wireless device dialog: the typed serial number, the controller's
// tamper report, and the registration at the first free positions.
#pragma once
#include <cstdint>
#include "platform/MaskEdit.h"
#include "platform/VclForm.h"

class TFormNowaCz : public TForm {
public:
    explicit TFormNowaCz(QWidget *owner = nullptr);

    std::int32_t ReceivedSerial = 0;
    std::int32_t TypedSerial = 0;
    std::uint8_t ReceivedType = 0;
    bool Accepted = false;  // the held report passed every check

    TPanel *PanelA;
    TLabel *Label6, *Label7, *Label1, *Label2, *Label3, *Label4, *Label5;
    TMaskEdit *Edit3;
    TEdit *Edit1, *Edit2;
    TSpinEdit *SpinEdit1, *SpinEdit2;
    TBitBtn *BitBtn1, *BitBtn2, *BitBtn3;
    TTimer *Timer1;

    void FormShow();
    void FormClose();
    void Edit3Change();
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    // Closes the dialog without writing to the controller (its window closes).
    void CloseWithoutWrite();

private:
    void State(const QString &text, bool red);
    bool m_noWrite = false;
};

extern TFormNowaCz *FormNowaCz;
