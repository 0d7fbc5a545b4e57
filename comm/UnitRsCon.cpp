#include "comm/UnitRsCon.h"

TFormRsCon *FormRsCon = nullptr;

TFormRsCon::TFormRsCon(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormRsCon"));
    setWindowTitle(QStringLiteral("FormRsCon"));
}
