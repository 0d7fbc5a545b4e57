#include "comm/ModemProc.h"

TFormModProc *FormModProc = nullptr;

TFormModProc::TFormModProc(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormModProc"));
    setWindowTitle(QStringLiteral("FormModProc"));
}

void TFormModProc::InitModem() {}
void TFormModProc::ModemTimeout() {}
void TFormModProc::SendEnd() {}
