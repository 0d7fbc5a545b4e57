// Contact ID code picker.
#pragma once
#include <QDialog>

class TFormCID : public QDialog {
    Q_OBJECT
public:
    explicit TFormCID(QWidget *owner = nullptr);

};

extern TFormCID *FormCID;
