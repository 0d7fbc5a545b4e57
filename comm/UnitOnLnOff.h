// End of the RS-232 on-line exchange: end the communication, keep the
// on-line mode, or go on as before.
#pragma once
#include <functional>
#include <QDialog>
#include "platform/VclControls.h"

class TFormOnLnOff : public QDialog {
    Q_OBJECT
public:
    explicit TFormOnLnOff(QWidget *owner = nullptr);
    void BitBtn1Click(QObject *sender = nullptr);  // sends the local link's end command
    void BitBtn2Click(QObject *sender = nullptr);
    void BitBtn3Click(QObject *sender = nullptr);
    TButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
    int WaitMs = 100;  // before the keypad shows again
};

extern TFormOnLnOff *FormOnLnOff;
