#include "kv10/UnitPager.h"

TFormPager *FormPager = nullptr;

TFormPager::TFormPager(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormPager"));
    setWindowTitle(QStringLiteral("FormPager"));
}
