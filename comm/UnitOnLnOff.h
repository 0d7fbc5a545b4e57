// End of the on-line session.
#pragma once
#include <QDialog>

class TFormOnLnOff : public QDialog {
    Q_OBJECT
public:
    explicit TFormOnLnOff(QWidget *owner = nullptr);
    void BitBtn1Click(QObject *sender = nullptr);  // sends the local link's end command
};

extern TFormOnLnOff *FormOnLnOff;
