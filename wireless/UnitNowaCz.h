// New wireless device dialog.
#pragma once
#include <QDialog>

class TFormNowaCz : public QDialog {
    Q_OBJECT
public:
    explicit TFormNowaCz(QWidget *owner = nullptr);

};

extern TFormNowaCz *FormNowaCz;
