// RS-232 connect wizard: leads the user through connecting a KV-10 without a
// keypad (power off, RESET jumper, power on while the program calls, jumper
// off) and advances when the panel answers.
#pragma once
#include <QDialog>
#include "platform/VclControls.h"

class TSerialPort;

class TFormRsCon : public QDialog {
    Q_OBJECT
public:
    explicit TFormRsCon(QWidget *owner = nullptr);

    int Tag = 0;  // the step: 0 start, 1 power-off shown, 2 waiting, 3 signal, 4 connected
    TMemo *Memo1;
    TStaticText *StaticText1;
    TBitBtn *BitBtnOK;
    TBitBtn *BitBtnCancel;
    TTimer *Timer1;

    void FormShow();
    // One step on; called with no sender by the reply handler.
    void BitBtnOKClick(QObject *sender);
    void Timer1Timer(QObject *sender = nullptr);
    void FormClose();
    // The wizard's share of the on-line reply handler while it shows: a
    // positive reply in step 2 and a trouble reply in step 3 advance it;
    // every reply it takes is dropped whole and starts no polling.
    void HandleReply();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void SetLines(const QStringList &lines);
    int m_ngCount = 0;  // negative replies in a row
};

extern TFormRsCon *FormRsCon;

// Puts the wizard on the link's route for its replies.
void RegisterRsConRoute(TSerialPort &link);
