// Signal-level chart.
#pragma once
#include <QDialog>

class TFormLVLST : public QDialog {
    Q_OBJECT
public:
    explicit TFormLVLST(QWidget *owner = nullptr);

};

extern TFormLVLST *FormLVLST;
