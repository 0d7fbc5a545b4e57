/*
 * Looks up the label of the current Kv5Version at each call.
 */
#include "shell/Kv5LinkVersion.h"
#include "comm/ModemLink.h"
#include "core/UnitConst.h"

QString Kv5LinkVersion() { return Kv5TableLabel(Kv5Version); }
