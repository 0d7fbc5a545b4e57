#include "wireless/UnitNowaCz.h"

TFormNowaCz *FormNowaCz = nullptr;

TFormNowaCz::TFormNowaCz(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormNowaCz"));
    setWindowTitle(QStringLiteral("FormNowaCz"));
}
