// Old spelling kept for the file commands until they include
// shell/Kv5LinkVersion.h themselves; remove then.
#pragma once
#include "shell/Kv5LinkVersion.h"

namespace t10stub {
using ::Kv5LinkVersion;
}
