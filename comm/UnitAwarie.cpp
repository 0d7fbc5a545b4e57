#include "comm/UnitAwarie.h"

TFormAwarie *FormAwarie = nullptr;

TFormAwarie::TFormAwarie(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAwarie"));
    setWindowTitle(QStringLiteral("FormAwarie"));
}
