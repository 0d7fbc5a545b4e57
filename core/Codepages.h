// The code-page tables live in the platform layer (the INI code and the
// installer use them too).
#pragma once
#include "platform/Codepages.h"
