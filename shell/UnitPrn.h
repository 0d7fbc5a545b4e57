// Print-sections dialog.
#pragma once
#include <QDialog>

// Adds no members of its own; owner becomes the Qt parent.
class TFormPrn : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrn(QWidget *owner = nullptr);

};

extern TFormPrn *FormPrn;
