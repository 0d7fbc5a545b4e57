#include "shell/Kv5LinkVersion.h"

QString Kv5LinkVersion() { return QString(); }
