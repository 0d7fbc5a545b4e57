#include "wireless/UnitNewPlt.h"

TFormNewPlt *FormNewPlt = nullptr;

TFormNewPlt::TFormNewPlt(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormNewPlt"));
    setWindowTitle(QStringLiteral("FormNewPlt"));
}
