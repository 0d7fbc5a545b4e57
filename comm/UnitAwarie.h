// Trouble list.
#pragma once
#include <QDialog>

class TFormAwarie : public QDialog {
    Q_OBJECT
public:
    explicit TFormAwarie(QWidget *owner = nullptr);

};

extern TFormAwarie *FormAwarie;
