#include "kv5kv6/UnitDane6.h"
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "shell/EditorInfo.h"

TFormKV6 *FormKV6 = nullptr;

TFormKV6::TFormKV6(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormKV6"));
    setWindowTitle(QStringLiteral("FormKV6"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *lay = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->installEventFilter(this);
    lay->addWidget(Memo1);
    TabSheet1 = new QWidget(this);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
}

TFormKV6::~TFormKV6()
{
    if (FormKV6 == this) FormKV6 = nullptr;
}

void TFormKV6::ShowInfo() { ShowInfoArea(Memo1); }

void TFormKV6::Memo1Exit(QObject *) { StoreInfoArea(Memo1); }

bool TFormKV6::eventFilter(QObject *o, QEvent *e)
{
    if (o == Memo1 && e->type() == QEvent::FocusOut) Memo1Exit(Memo1);
    return QWidget::eventFilter(o, e);
}

void TFormKV6::PC1Change(QObject *) {}
void TFormKV6::PrintInfo() {}
void TFormKV6::PrintOptionsZones() {}
void TFormKV6::PrintInputsOutputs() {}
void TFormKV6::PrintMonitoring() {}
void TFormKV6::PrintNotification() {}
