/*
 * Carries the info text both ways between the memo and the info area: ShowInfo loads it, and the
 * event filter stores it.
 */
#include "kv5kv6/PanelEditorShell.h"
#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include "shell/EditorInfo.h"

TPanelEditorShell::TPanelEditorShell(const QString &name, QWidget *owner) : QWidget(owner)
{
    setObjectName(name);
    setWindowTitle(name);
    // Closing destroys the window, so a pointer kept elsewhere dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *lay = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->installEventFilter(this);
    lay->addWidget(Memo1);
    TabSheet1 = new QWidget(this);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
}

void TPanelEditorShell::ShowInfo() { ShowInfoArea(Memo1); }

void TPanelEditorShell::Memo1Exit(QObject *) { StoreInfoArea(Memo1); }

bool TPanelEditorShell::eventFilter(QObject *o, QEvent *e)
{
    if (o == Memo1 && e->type() == QEvent::FocusOut) Memo1Exit(Memo1);
    // The event is passed on, so the memo still handles its own loss of focus.
    return QWidget::eventFilter(o, e);
}
