#include "kv10/UnitLcdWe.h"

TFormLcdWe *FormLcdWe = nullptr;

TFormLcdWe::TFormLcdWe(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLcdWe"));
    setWindowTitle(QStringLiteral("FormLcdWe"));
}
