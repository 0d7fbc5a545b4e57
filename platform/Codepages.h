// Code pages of the stored texts: Windows-1250 (data files, printouts) and
// Mazovia (panel names and LCD texts). Our own tables; every conversion here
// is a bijection on the 256 byte values, so a round trip never changes a byte.
#pragma once
#include <cstdint>
#include <QByteArray>
#include <QString>

// The 18 Polish letters: Mazovia code and Windows-1250 code.
struct TMazoviaLetter {
    std::uint8_t Mazovia;
    std::uint8_t Win;
};
extern const TMazoviaLetter MazoviaLetters[18];

// Byte level (Mazovia <-> Windows-1250). The 18 letters map as the table says.
// The 14 byte values that would collide with a letter's code on the other side
// trade places, in ascending order (Mazovia 8C 9F AF B3 B9 BF C6 CA D1 D3 E6 EA
// F1 F3 <-> Windows 86 8D 90 91 92 95 98 9E A0 A1 A2 A4 A6 A7), so that no
// byte of a panel text is lost on its way to the screen and back; every other
// byte stays as it is.
std::uint8_t MazoviaToWinChar(std::uint8_t c);
std::uint8_t WinToMazoviaChar(std::uint8_t c);
QByteArray MazoviaToWin(const QByteArray &text);
QByteArray WinToMazovia(const QByteArray &text);

// Windows-1250 <-> Unicode. The five codes Windows-1250 leaves undefined
// (0x81, 0x83, 0x88, 0x90, 0x98) map to the control characters of the same
// number, so every byte has a character and back.
char16_t Win1250ToUnicode(std::uint8_t c);
int UnicodeToWin1250(char16_t u);  // -1 when the character has no code
QString Win1250ToQString(const QByteArray &bytes);
// Characters without a Windows-1250 code become '?'; *ok (when given) tells
// whether every character had one.
QByteArray QStringToWin1250(const QString &text, bool *ok = nullptr);

// Mazovia bytes shown through Windows-1250, and back.
QString MazoviaToQString(const QByteArray &bytes);
QByteArray QStringToMazovia(const QString &text, bool *ok = nullptr);
