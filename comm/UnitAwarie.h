// Trouble list: queues the trouble request and names the panel's troubles.
#pragma once
#include <QDialog>
#include "platform/VclControls.h"

class TFormAwarie : public QDialog {
    Q_OBJECT
public:
    explicit TFormAwarie(QWidget *owner = nullptr);
    void ShowTroubles();
    void ShowKv5Troubles();  // the KV-5 keypad's trouble word and memory
    // The troubles shown are no longer current: the list waits for the panel,
    // which does not answer.
    void ShowSilent();
    int WaitTicks = 0;  // keypad ticks since shown or since the last troubles came
    void BitBtn1Click(QObject *sender = nullptr);
    int RefreshCountdown = 0;  // set after a trouble reply, counted down by the keypad
    TMemo *M1 = nullptr;
    TButton *BitBtn1 = nullptr;
    TLabel *StaticText1 = nullptr;
    // The memo's lines with their colour (the memo shows one colour at a time).
    TColor LinesColor = clBlack;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
};

extern TFormAwarie *FormAwarie;
