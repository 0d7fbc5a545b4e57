// Pieces the on-line keypad windows share: their lamps and labels, image
// bytes of the panel's variables, and how keys and presses become key codes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QString>
#include "core/UnitVAR.h"
#include "platform/TZShape.h"
#include "platform/VclControls.h"

class QEvent;
class QObject;
class TStringGrid;

// An ellipse lamp or key: button face, black pen and text, centred text.
TZShape *NewKeypadShape(QWidget *parent, int x, int y, int w, int h, const QString &text, bool bold, int pen = 1);
TLabel *NewKeypadLabel(QWidget *parent, int x, int y, const QString &text);
// Name slot of the first LCD-keypad image, trimmed.
QString KeypadLcdName(int base, int slot);
// The details grid of a descrambled 44-byte modem state reply.
void FillModemDetailsGrid(TStringGrid *grid, const std::uint8_t *reply);
// The image byte at a variable's address plus an offset; 0 when the layout lacks it.
std::uint8_t ImageVarByte(const Dl_Dt &v, int offset);
// "0".."9", "#", "*" typed: the key code; -1 for any other character.
int KeypadCharCode(QChar c);
// Enter is "#", Delete is "*"; -1 for any other key.
int KeypadKeyCode(int qtKey);

// What a keypad window does with a press on one of its keys and with a typed key.
struct TKeypadInput {
    std::function<void(TZShape *)> Down, Up;
    std::function<bool(int qtKey)> KeyDown;  // true: taken
    std::function<void(QChar)> KeyPress;
};
// The event filter of a keypad window; true when the event was taken.
bool KeypadEvent(QObject *o, QEvent *e, const std::array<TZShape *, 12> &keys, bool visible, const TKeypadInput &in);
