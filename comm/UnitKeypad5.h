// KV-5 on-line keypad.
#pragma once
#include <QDialog>

class TFormKeypad5 : public QDialog {
    Q_OBJECT
public:
    explicit TFormKeypad5(QWidget *owner = nullptr);
    void SendNextRequest();
};

extern TFormKeypad5 *FormKeypad5;
