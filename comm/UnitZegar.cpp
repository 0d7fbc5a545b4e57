#include "comm/UnitZegar.h"

TFormZegar *FormZegar = nullptr;

TFormZegar::TFormZegar(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormZegar"));
    setWindowTitle(QStringLiteral("FormZegar"));
}
