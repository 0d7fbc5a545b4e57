// KV-6 on-line keypad.
#pragma once
#include <QDialog>

class TFormKeypad6 : public QDialog {
    Q_OBJECT
public:
    explicit TFormKeypad6(QWidget *owner = nullptr);
    int KeypadNumber = 1;
};

extern TFormKeypad6 *FormKeypad6;
