#include "comm/UnitOnLnOff.h"

TFormOnLnOff *FormOnLnOff = nullptr;

TFormOnLnOff::TFormOnLnOff(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormOnLnOff"));
    setWindowTitle(QStringLiteral("FormOnLnOff"));
}

void TFormOnLnOff::BitBtn1Click(QObject *) {}
