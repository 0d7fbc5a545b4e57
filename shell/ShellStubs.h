// Temporary stand-ins for helpers that live in other units (window helpers,
// record protection, data files, variable tables, session texts). Each one is
// replaced by the real helper once that unit is in the tree; callers use the
// t10stub:: names so that nothing clashes in the meantime.
#pragma once
#include <cstdint>
#include <QString>

class QWidget;

namespace t10stub {
void SaveFormPos(QWidget *form, const QString &key);
void RestoreFormPos(QWidget *form, const QString &key);
QString TransferStateName(int state);
// The variable tables: the main window's report hooks (error box, deferred
// message, test window's second memo) and the KV-5 table.
void InstallVarTableHooks();
void BuildKv5VarTable();
// Version text of the KV-5 link scramble table in use; empty when none.
QString Kv5LinkVersion();
}
