#include "cmx/UnitCID.h"

TFormCID *FormCID = nullptr;

TFormCID::TFormCID(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCID"));
    setWindowTitle(QStringLiteral("FormCID"));
}
