// Field encodings of the settings image and the LCD-keypad images: each
// stored form with its read rule (image to text) and write rule (text to image).
// Buffers are checked: a field that does not fit raises ERangeError.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <QString>
#include "platform/T10Error.h"

class QListWidget;
class QWidget;
class QRect;

using TBytesIn = std::span<const std::uint8_t>;
using TBytesOut = std::span<std::uint8_t>;

// Raises ERangeError unless addr..addr+width-1 lies inside a buffer of size n.
void CheckField(std::size_t n, long long addr, long long width);

// ---- name slots ------------------------------------------------------------
QString ReadName16(TBytesIn buf, int base, int slot);
void WriteName16(TBytesOut buf, int base, int slot, const QString &text);
QString ReadLcdName16(TBytesIn buf, int base, int slot);
void WriteLcdName16(TBytesOut buf, int base, int slot, const QString &text);
// One character of an LCD text as the name slots convert it: empty for a byte
// below 32; false (byte unchanged) for a character below 32.
QString ReadLcdChar(std::uint8_t b);
bool WriteLcdChar(QChar ch, std::uint8_t &b);

// ---- BCD forms ---------------------------------------------------------------
QString BcdByteText(std::uint8_t b);                 // the two hexadecimal digits
std::uint8_t BcdByteFromText(const QString &text);   // typed digits read as hexadecimal
std::uint8_t BcdByteFromNumber(int value, int limit); // decimal entry capped at limit
QString ReadTimeHHMM(int addr);                      // in PanelImage
void WriteTimeHHMM(int addr, const QString &text);
QString TimeHHMMText(std::uint8_t hours, std::uint8_t minutes);  // the two bytes of a time of day
void TimeHHMMBytes(const QString &text, std::uint8_t &hours, std::uint8_t &minutes);  // 99 99: no time
QString TimeSeparator();                             // of the system's short time format
QString TimeSeparatorOf(const QString &timeFormat);  // the character after the hour field; ":" when none
QString ReadBcdPeriod(TBytesIn buf, int days, int hours, int minutes);
void WriteBcdPeriod(TBytesOut buf, int days, int hours, int minutes, const QString &text);
int ReadClockCorrection(std::uint8_t b);
std::uint8_t ClockCorrectionByte(int v);             // v in -19..19
// KV-5 test periods: minutes, hours, days from addr (the reverse of the BCD period order).
QString ReadKv5Period(TBytesIn buf, int addr);
void WriteKv5Period(TBytesOut buf, int addr, const QString &text);
// Times in steps of 4 s: the seconds rounded to steps (halves to even), never 0 for a time above 0.
std::uint8_t FourSecondByte(int seconds);
inline int FourSecondSeconds(std::uint8_t b) { return b * 4; }
int ReadSensitivityMs(std::uint8_t b);
std::uint8_t SensitivityByte(int ms);

// ---- telephone numbers (8 bytes, 16 nibbles) ----------------------------------
QString ReadPhoneNumber(TBytesIn buf, int addr);       // KV10/KV6 order, newer form
QString ReadPhoneNumberPlain(TBytesIn buf, int addr);  // KV10/KV6 order, older form
QString ReadPhoneNumberKV5(TBytesIn buf, int addr);
QString ReadPhoneNumberPlainKV5(TBytesIn buf, int addr);
void WritePhoneNumber(const QString &text, TBytesOut buf, int addr);
void WritePhoneNumberKV5(const QString &text, TBytesOut buf, int addr);
// The nibbles a number text takes ("*", "#", "a".."d" two each); more than 16 do not fit.
int PhoneNumberDigits(const QString &text);

// ---- codes ---------------------------------------------------------------------
QString CodeByteText(std::uint8_t b, bool dashForm);
QString CodeByteTextKV5(std::uint8_t b);
std::uint16_t CodeTextToWord(const QString &text);
std::uint16_t CodeTextToWordKV5(const QString &text);
QString IdentCellText(std::uint8_t b0, std::uint8_t b1, bool exchanged, bool keepZeros);
// Communication passwords has_cent/has_komp: typed order <-> 3 bytes.
QString ReadPairSwappedCode(TBytesIn buf, int addr);
bool WritePairSwappedCode(TBytesOut buf, int addr, const QString &text);  // false: not 6 characters
// Service password: 3-byte form (two digits a byte) or 6-byte form (one digit a byte).
QString ReadServiceCode(TBytesIn buf, int addr, bool sixByteForm);
void WriteServiceCode(TBytesOut buf, int addr, bool sixByteForm, const QString &text);
// The option byte named by a check box tag (selector = tag>>4 & 15, bit = tag & 7):
// selectors 1..4 the ee_swtch bytes, 5 the extra byte; -1 when the tag names none
// or names a variable the panel lacks (address 1023).
int OptionTagAddress(int tag, const int swtchAddr[4], int deviceType, int zdStr0Addr);
inline int OptionTagBit(int tag) { return tag & 7; }
// Option box Tag of the KV-5 and KV-6 editors: selector (decade) * 10 + bit (a bit above 7 selects nothing).
inline int OptionTag10Selector(int tag) { return tag / 10; }
inline int OptionTag10Bit(int tag) { return tag % 10; }
// Sets (checked) or clears the tag's bit; false when the tag names no byte.
bool SetOptionTagBit(TBytesOut image, int tag, const int swtchAddr[4], int deviceType, int zdStr0Addr,
                     bool checked);
// Whether the tag's bit differs between the image and its reference copy.
bool OptionTagChanged(TBytesIn image, TBytesIn ref, int tag, const int swtchAddr[4], int deviceType,
                      int zdStr0Addr);

// Communication passwords of the KV-5: 16 hexadecimal digits in 8 bytes, high nibble first.
QString ReadHexCode16(TBytesIn buf, int addr);
bool WriteHexCode16(TBytesOut buf, int addr, const QString &text);  // false: not 16 characters
// KV-5 panel identifier (2 bytes, first two digits in the first byte): as shown
// (zero digits blank), as typed (the value's digits, zeros kept) and stored.
QString IdCentrText(std::uint8_t b0, std::uint8_t b1);
QString IdCentrDigits(std::uint8_t b0, std::uint8_t b1);
void WriteIdCentr(TBytesOut buf, int addr, const QString &text);
// Option box Tag of the KV-5 and KV-6 editors: decade = Tag div 10 selects
// selectorAddr[decade - 1], bit = Tag mod 10 (0..7). -1 when the Tag is not
// valid or its byte is absent (address 1023).
int OptionTag10Address(int tag, std::span<const int> selectorAddr);

// ---- small helpers -------------------------------------------------------------
std::uint8_t SwapNibbles(std::uint8_t b);
QString SwappedHex(std::uint32_t v);
bool HasVisibleChars(const QString &text);
bool Equal4(const std::uint8_t *a, const std::uint8_t *b);
void ShowListOverCell(QListWidget *list, const QRect &cell, QWidget *grid, int item, int wantedHeight);
void AppendLineToFile(const QString &name, const QString &line);

// KodToSG's complaint about a byte count other than 1 or 2 (a box unless replaced).
extern std::function<void(const QString &text, const QString &caption)> EncodingsErrorBox;
void KodToSGCountError();

// ---- grids ---------------------------------------------------------------------
// A grid is anything addressed as Cells[col][row] holding QString.
// Walks the bit cells of bitCount bits (a multiple of 8, or fewer than 8 in one
// byte) from addr: f(cell, byte, bit) for each, along a row or down a column.
template <class Grid, class Buf, class F>
void ForEachBitCell(Buf buf, int addr, Grid &sg, bool bit7First, bool alongRow, int bitCount, int startRow,
                    int startCol, F f)
{
    const int bytes = bitCount < 8 ? 1 : bitCount / 8;
    const int bits = bitCount < 8 ? bitCount : 8;
    CheckField(buf.size(), addr, bytes);
    for (int i = 0; i < bytes; ++i)
        for (int j = 0; j < bits; ++j) {
            const int off = i * 8 + j;
            auto &cell = alongRow ? sg.Cells[startCol + off][startRow] : sg.Cells[startCol][startRow + off];
            f(cell, buf[std::size_t(addr + i)], bit7First ? 7 - j : j);
        }
}

template <class Grid>
void BitsToGrid(TBytesIn buf, int addr, Grid &sg, bool bit7First, bool alongRow, int bitCount,
                int startRow, int startCol)
{
    ForEachBitCell(buf, addr, sg, bit7First, alongRow, bitCount, startRow, startCol,
                   [](auto &cell, std::uint8_t b, int bit) { cell = (b >> bit) & 1 ? QStringLiteral(" X") : QString(); });
}

template <class Grid>
void GridToBits(TBytesOut buf, int addr, Grid &sg, bool bit7First, bool alongRow, int bitCount,
                int startRow, int startCol)
{
    ForEachBitCell(buf, addr, sg, bit7First, alongRow, bitCount, startRow, startCol,
                   [](auto &cell, std::uint8_t &b, int bit) {
                       if (QString(cell) == QStringLiteral(" X"))
                           b = std::uint8_t(b | (1u << bit));
                       else
                           b = std::uint8_t(b & ~(1u << bit));
                   });
}

template <class Grid>
void KodToSG(TBytesIn buf, int addr, Grid &sg, bool exchanged, bool alongRow, bool dashForm,
             int bytesPerCell, int count, int startRow, int startCol)
{
    if (bytesPerCell != 1 && bytesPerCell != 2) {
        KodToSGCountError();
        return;
    }
    if (count <= 0) return;
    CheckField(buf.size(), addr, (long long)count * bytesPerCell);
    for (int i = 1; i <= count; ++i) {
        const std::size_t at = std::size_t(addr + (i - 1) * bytesPerCell);
        QString t = exchanged ? CodeByteText(buf[at], dashForm) : CodeByteTextKV5(buf[at]);
        if (bytesPerCell == 2) t += CodeByteText(buf[at + 1], dashForm);
        auto &cell = alongRow ? sg.Cells[startCol + i - 1][startRow] : sg.Cells[startCol][startRow + i - 1];
        cell = t;
    }
}

template <class Grid>
void IdentToSG(TBytesIn buf, int addr, Grid &sg, bool exchanged, bool alongRow, bool keepZeros,
               int count, int startRow, int startCol)
{
    if (count <= 0) return;
    CheckField(buf.size(), addr, (long long)count * 2);
    for (int i = 1; i <= count; ++i) {
        const std::size_t at = std::size_t(addr + (i - 1) * 2);
        auto &cell = alongRow ? sg.Cells[startCol + i - 1][startRow] : sg.Cells[startCol][startRow + i - 1];
        cell = IdentCellText(buf[at], buf[at + 1], exchanged, keepZeros);
    }
}
