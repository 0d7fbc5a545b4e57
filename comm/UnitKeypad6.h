// KV-6 on-line keypad.
#pragma once
#include <QDialog>

class TFormKeypad6 : public QDialog {
    Q_OBJECT
public:
    explicit TFormKeypad6(QWidget *owner = nullptr);
};

extern TFormKeypad6 *FormKeypad6;
