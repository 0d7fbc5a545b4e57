// New passwords proposal.
#pragma once
#include <QDialog>

class TFormNewPswd : public QDialog {
    Q_OBJECT
public:
    explicit TFormNewPswd(QWidget *owner = nullptr);

};

extern TFormNewPswd *FormNewPswd;
