// New remote dialog.
#pragma once
#include <QDialog>

class TFormNewPlt : public QDialog {
    Q_OBJECT
public:
    explicit TFormNewPlt(QWidget *owner = nullptr);

};

extern TFormNewPlt *FormNewPlt;
