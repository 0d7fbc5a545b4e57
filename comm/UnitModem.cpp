#include "comm/UnitModem.h"

TFormModem *FormModem = nullptr;

TFormModem::TFormModem(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormModem"));
    setWindowTitle(QStringLiteral("FormModem"));
}
