// Field access of the KV-10 editor: addresses from the variable descriptors
// (1023 = absent), bounds-checked reads and writes, and the changed test of
// the highlight (a field's own bits of PanelImage against PanelImageRef).
#pragma once
#include <cstdint>
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "platform/VclTypes.h"

// The 16 Telim code bytes of the settings image start here.
constexpr int TelimBase = 768;

namespace kv10 {
inline bool Has(const Dl_Dt &v) { return v.a != NoVarAddress; }
// Address of byte `offset` of a variable, checked to hold `width` bytes; -1 when absent.
int Addr(const Dl_Dt &v, int offset = 0, int width = 1);
// Little-endian value of `width` bytes (1..4) of an image.
std::uint32_t Read(const TPanelImage &img, int addr, int width = 1);
// True when the masked bits of the field differ between the images.
bool Differs(int addr, int width = 1, std::uint32_t mask = 0xFFFFFFFFu);
// Field of output n (1..6): 0 type, 1 trigger inputs, 2 time, 3 options.
Dl_Dt *OutputVar(int field, int n);
// Word of partition p (0..3) of a zone row kind: 0 members, 1 auto-block, 2 output-block, 3 LED.
int ZoneWord(int kind, int p);
// A BCD byte as a number: its two hexadecimal digits read as decimal (0x41 is 41,
// 0x4A reads 4 and 0xA4 reads 0, as the decimal reading stops at a letter).
int BcdNumber(std::uint8_t b);
inline TColor CellColor(bool differs) { return differs ? clChanged : clWindow; }
inline TColor BoxColor(bool differs) { return differs ? clChanged : clBtnFace; }
}
