// Modem session window.
#pragma once
#include <QDialog>

class TFormModProc : public QDialog {
    Q_OBJECT
public:
    explicit TFormModProc(QWidget *owner = nullptr);

};

extern TFormModProc *FormModProc;
