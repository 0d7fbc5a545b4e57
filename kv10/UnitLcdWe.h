// LCD input-display dialog.
#pragma once
#include <QDialog>

class TFormLcdWe : public QDialog {
    Q_OBJECT
public:
    explicit TFormLcdWe(QWidget *owner = nullptr);

};

extern TFormLcdWe *FormLcdWe;
