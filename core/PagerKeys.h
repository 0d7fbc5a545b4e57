// Pager messages as telephone-keypad key sequences, packed as nibbles in the
// settings image, and their conversion to and from plain text.
#pragma once
#include <QString>
#include "core/UnitConst.h"

// A key sequence of at most 255 keys, each "0".."9", "*", "#" or "E".
using PagerKeys = QString;

struct TPagerKeyEntry {
    char Char;         // the character
    const char *Keys;  // the keys that stand for it
};
constexpr int PagerKeyTableSize = 39;
// Digits, "A".."P", "R".."Y", then "Q", ".", "Z", "-" and the blank (order matters).
extern const TPagerKeyEntry PagerKeyTable[PagerKeyTableSize];

constexpr int PagerMessageBytes = 40;  // kom1..kom4 of KV10, kom1, kom2 of KV6
constexpr int PagerMessageKeys = 80;

PagerKeys TextToPagerKeys(const QString &text);
QString PagerKeysToText(const PagerKeys &keys);
// Clears maxKeys div 2 bytes at addr to 0xFF, then stores the valid keys of the
// first maxKeys characters, two per byte, low nibble first.
void WritePagerKeys(TPanelImage &buf, const PagerKeys &keys, int addr, int maxKeys);
// Reads nBytes at addr up to the first end nibble (0xC, 0xD, 0xF); at most maxTextLen keys.
PagerKeys ReadPagerKeys(const TPanelImage &buf, int maxTextLen, int nBytes, int addr);
