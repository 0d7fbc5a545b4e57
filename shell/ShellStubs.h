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
// Version text of the KV-5 link scramble table in use; empty when none.
QString Kv5LinkVersion();
}
