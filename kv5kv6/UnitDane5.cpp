#include "kv5kv6/UnitDane5.h"
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "shell/EditorInfo.h"

TFormKV5 *FormKV5 = nullptr;

TFormKV5::TFormKV5(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FormKV5"));
    setWindowTitle(QStringLiteral("FormKV5"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *lay = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->installEventFilter(this);
    lay->addWidget(Memo1);
    TabSheet1 = new QWidget(this);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
}

TFormKV5::~TFormKV5()
{
    if (FormKV5 == this) FormKV5 = nullptr;
}

void TFormKV5::ShowInfo() { ShowInfoArea(Memo1); }

void TFormKV5::Memo1Exit(QObject *) { StoreInfoArea(Memo1); }

bool TFormKV5::eventFilter(QObject *o, QEvent *e)
{
    if (o == Memo1 && e->type() == QEvent::FocusOut) Memo1Exit(Memo1);
    return QWidget::eventFilter(o, e);
}

void TFormKV5::PageControl1Change(QObject *) {}
void TFormKV5::PrintInfo() {}
void TFormKV5::PrintOptionsZones() {}
void TFormKV5::PrintMonitoring() {}
