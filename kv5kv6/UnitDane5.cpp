#include "kv5kv6/UnitDane5.h"
#include <QCloseEvent>

TFormKV5 *FormKV5 = nullptr;

TFormKV5::TFormKV5(QWidget *owner) : TPanelEditorShell(QStringLiteral("FormKV5"), owner) {}

TFormKV5::~TFormKV5()
{
    if (FormKV5 == this) FormKV5 = nullptr;
}

// The global goes with the close, not with the deletion that follows later.
void TFormKV5::closeEvent(QCloseEvent *e)
{
    TPanelEditorShell::closeEvent(e);
    if (e->isAccepted() && FormKV5 == this) FormKV5 = nullptr;
}

void TFormKV5::PageControl1Change(QObject *) {}
void TFormKV5::PrintInfo() {}
void TFormKV5::PrintOptionsZones() {}
void TFormKV5::PrintMonitoring() {}
