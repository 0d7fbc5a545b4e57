/*
 * Builds a bare dialog: an object name and a title.
 */
#include "shell/UnitPrn.h"

TFormPrn *FormPrn = nullptr;

TFormPrn::TFormPrn(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormPrn"));
    setWindowTitle(QStringLiteral("FormPrn"));
}
