#include "comm/UnitKonf.h"

TFormKonf *FormKonf = nullptr;

TFormKonf::TFormKonf(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKonf"));
    setWindowTitle(QStringLiteral("FormKonf"));
}


