#include "kv10/UnitDane10.h"
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "shell/EditorInfo.h"

TFormDn *FormDn = nullptr;

TFormDn::TFormDn(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormDn"));
    setWindowTitle(QStringLiteral("FormDn"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *lay = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->installEventFilter(this);
    lay->addWidget(Memo1);
    BitBtn1 = new QPushButton(QStringLiteral("BitBtn1"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    lay->addWidget(BitBtn1);
    BitBtn2 = new QPushButton(QStringLiteral("BitBtn2"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    lay->addWidget(BitBtn2);
    BitBtn3 = new QPushButton(QStringLiteral("BitBtn3"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    lay->addWidget(BitBtn3);
    TabSheetLCD = new QWidget(this);
    TabSheetLCD->setObjectName(QStringLiteral("TabSheetLCD"));
}

TFormDn::~TFormDn()
{
    if (FormDn == this) FormDn = nullptr;
}

void TFormDn::ShowInfo() { ShowInfoArea(Memo1); }

void TFormDn::Memo1Exit(QObject *) { StoreInfoArea(Memo1); }

bool TFormDn::eventFilter(QObject *o, QEvent *e)
{
    if (o == Memo1 && e->type() == QEvent::FocusOut) Memo1Exit(Memo1);
    return QWidget::eventFilter(o, e);
}

void TFormDn::PC1Change(QObject *) {}
void TFormDn::PrintInfo() {}
void TFormDn::PrintOptionsZones() {}
void TFormDn::PrintLcdKeypads() {}
void TFormDn::PrintInputsOutputs() {}
void TFormDn::PrintMonitoring() {}
void TFormDn::PrintNotification() {}
