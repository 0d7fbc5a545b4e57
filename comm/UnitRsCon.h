// RS-232 connect wizard.
#pragma once
#include <QDialog>

class TFormRsCon : public QDialog {
    Q_OBJECT
public:
    explicit TFormRsCon(QWidget *owner = nullptr);

};

extern TFormRsCon *FormRsCon;
