// KV-10 on-line keypad.
#pragma once
#include <QDialog>

class TFormKeypad : public QDialog {
    Q_OBJECT
public:
    explicit TFormKeypad(QWidget *owner = nullptr);
    int KeypadNumber = 1;
};

extern TFormKeypad *FormKeypad;
