#include "comm/UnitKeypad5.h"

TFormKeypad5 *FormKeypad5 = nullptr;

TFormKeypad5::TFormKeypad5(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKeypad5"));
    setWindowTitle(QStringLiteral("FormKeypad5"));
}

void TFormKeypad5::SendNextRequest() {}
