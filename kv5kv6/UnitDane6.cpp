#include "kv5kv6/UnitDane6.h"
#include <QCloseEvent>

TFormKV6 *FormKV6 = nullptr;

TFormKV6::TFormKV6(QWidget *owner) : TPanelEditorShell(QStringLiteral("FormKV6"), owner) {}

TFormKV6::~TFormKV6()
{
    if (FormKV6 == this) FormKV6 = nullptr;
}

// The global goes with the close, not with the deletion that follows later.
void TFormKV6::closeEvent(QCloseEvent *e)
{
    TPanelEditorShell::closeEvent(e);
    if (e->isAccepted() && FormKV6 == this) FormKV6 = nullptr;
}

void TFormKV6::PC1Change(QObject *) {}
void TFormKV6::PrintInfo() {}
void TFormKV6::PrintOptionsZones() {}
void TFormKV6::PrintInputsOutputs() {}
void TFormKV6::PrintMonitoring() {}
void TFormKV6::PrintNotification() {}
