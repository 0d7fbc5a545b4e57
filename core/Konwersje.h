// The version marker of a settings image and the conversions of a KV-10 image
// between its firmware layouts 3 to 6.
#pragma once
#include <cstdint>
#include "core/UnitConst.h"

// The device type a data-file record's image names in its first 6 bytes:
// "VER." + two hex digits (2..15, 98, 100), "Kv5v" + two characters (80..95); else 255.
std::uint16_t DeviceTypeFromMarker(const TDataFileRecord &record);
std::uint16_t DeviceTypeFromMarker(const std::uint8_t *marker6);

// Each rebuilds PanelImage (never PanelImageRef) in the target layout and makes
// that type current. When the type cannot be selected nothing changes and the
// result is false.
bool ConvertKv10V3ToV4();
bool ConvertKv10V4ToV3();
bool ConvertKv10V4ToV5();
bool ConvertKv10V5ToV4();
bool ConvertKv10V5ToV6();
bool ConvertKv10V6ToV5();

bool IsCmxModule();
