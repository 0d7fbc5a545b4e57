// A panel's settings image, the bytes the editors' field bindings work on.
#pragma once
#include <cstdint>
#include "platform/T10Error.h"

using TPanelImage = CheckedArray<std::uint8_t, 1024>;

// The program's image and its reference copy: the images a page binds when it
// names none. The data layer that owns them sets them.
struct TProgramImages {
    TPanelImage *Image = nullptr;
    TPanelImage *Ref = nullptr;
};
extern constinit TProgramImages ProgramImages;
