#include "comm/UnitNewPswd.h"

TFormNewPswd *FormNewPswd = nullptr;

TFormNewPswd::TFormNewPswd(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormNewPswd"));
    setWindowTitle(QStringLiteral("FormNewPswd"));
}
