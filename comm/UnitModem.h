// Modem profiles.
#pragma once
#include <QDialog>

class TFormModem : public QDialog {
    Q_OBJECT
public:
    explicit TFormModem(QWidget *owner = nullptr);

};

extern TFormModem *FormModem;
