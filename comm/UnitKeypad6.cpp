#include "comm/UnitKeypad6.h"

TFormKeypad6 *FormKeypad6 = nullptr;

TFormKeypad6::TFormKeypad6(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKeypad6"));
    setWindowTitle(QStringLiteral("FormKeypad6"));
}
