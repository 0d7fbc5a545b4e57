#include "comm/UnitIdList.h"

TFormIdList *FormIdList = nullptr;

TFormIdList::TFormIdList(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormIdList"));
    setWindowTitle(QStringLiteral("FormIdList"));
}
