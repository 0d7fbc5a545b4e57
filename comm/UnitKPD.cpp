#include "comm/UnitKPD.h"

TFormKeypad *FormKeypad = nullptr;

TFormKeypad::TFormKeypad(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKeypad"));
    setWindowTitle(QStringLiteral("FormKeypad"));
}
