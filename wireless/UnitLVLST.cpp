#include "wireless/UnitLVLST.h"

TFormLVLST *FormLVLST = nullptr;

TFormLVLST::TFormLVLST(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormLVLST"));
    setWindowTitle(QStringLiteral("FormLVLST"));
}
