// Pieces shared by the on-line keypad windows: lamps and labels as the
// windows create them, the names of the first LCD-keypad image, image bytes
// of the lamp rules.
#pragma once
#include <cstdint>
#include <QString>
#include "platform/TZShape.h"
#include "platform/VclControls.h"

struct Dl_Dt;
class TStringGrid;

namespace keypad {
// An ellipse with centred text, button-face fill, black pen and font.
TZShape *NewShape(QWidget *parent, int x, int y, int w, int h, const QString &text, bool bold, int pen = 1);
TLabel *NewLabel(QWidget *parent, int x, int y, const QString &text);
// Name slot of the first LCD-keypad image, trimmed.
QString LcdName(int base, int slot);
// Image byte at a variable's address plus an offset, 0 when the layout lacks it.
std::uint8_t VarByte(const Dl_Dt &v, int offset);
// The details grid of a descrambled 44-byte modem state reply.
void FillModemDetailsGrid(TStringGrid *grid, const std::uint8_t *reply);
}  // namespace keypad
