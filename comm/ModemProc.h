// Modem session window.
#pragma once
#include <QDialog>
#include "comm/PortRecord.h"

class TFormModProc : public QDialog {
    Q_OBJECT
public:
    explicit TFormModProc(QWidget *owner = nullptr);

    TPortRecord *PortRecord = nullptr;  // the port the modem dialogue runs on
    // The modem dialogue comes with the modem session; until then these do nothing.
    void InitModem();
    void ModemTimeout();
    void SendEnd();
};

extern TFormModProc *FormModProc;
