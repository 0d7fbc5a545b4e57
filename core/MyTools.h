// Small pure helpers on texts, numbers, bytes and bits shared by every window.
// Texts are QString; positions in texts count from 1, byte positions from 0.
// Windows-1250 / Mazovia conversions: platform/Codepages.h.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include "platform/Codepages.h"
#include "platform/T10Error.h"

// Entry i is 2 to the power i.
inline constexpr CheckedArray<std::uint32_t, 32> BitMask = [] {
    CheckedArray<std::uint32_t, 32> m{};
    for (int i = 0; i < 32; ++i) m.d[i] = std::uint32_t(1) << i;
    return m;
}();

// Joins the ends of a run of numbers (1,3÷5): 0xF7 in Windows-1250.
constexpr std::uint8_t RangeSeparatorByte = 0xF7;
constexpr QChar RangeSeparator{char16_t(0x00F7)};

using TBytes = std::span<const std::uint8_t>;

// A checked view of n bytes of an image or buffer from byte `first`.
template <class A>
TBytes BytesOf(const A &a, long long first, long long n)
{
    const long long size = static_cast<long long>(a.size());
    if (first < 0 || first > size) RaiseRangeError("byte offset", first, 0, size);
    if (n < 0 || n > size - first) RaiseRangeError("byte count", n, 0, size - first);
    return TBytes(reinterpret_cast<const std::uint8_t *>(a.data()) + first, static_cast<std::size_t>(n));
}
inline TBytes BytesOf(const QByteArray &a)
{
    return TBytes(reinterpret_cast<const std::uint8_t *>(a.constData()), static_cast<std::size_t>(a.size()));
}

// ---- numbers and hexadecimal text ----------------------------------------
QString IntToHexEven(std::uint32_t value);   // 0 -> "00", 300 -> "012C"
std::uint32_t HexToInt(const QString &text); // non-hex characters dropped; none or >7 digits -> 0
QString Hex2(unsigned b);                    // the low byte as two digits: 0x1AB -> "AB"
int HexDigit(char16_t c);                    // '0'..'9', 'A'..'F', 'a'..'f' -> 0..15; else -1
QString Chars(std::initializer_list<QChar> chars);  // the characters as a text
// Leading blanks, a sign, "$"/"0x" accepted; stops at the first foreign
// character; nothing read -> 0. Negative or >= 2^32 raises ERangeError;
// 2^31..2^32-1 come back negative.
std::int32_t StrToIntDef0(const QString &text);
std::uint8_t ByteToBcd(int n);  // 45 -> 0x45; n < 0 or >= 160 raises ERangeError
int BcdToByte(std::uint8_t b);  // 0x45 -> 45, nibbles unchecked
std::uint32_t IpTextToInt(const QString &text);  // "192.168.001.010"
QDate DayMonthToDate(const QString &text);       // "dd-mm" in 2000; null date for none

// ---- padding, trimming, edits -------------------------------------------
QString ZeroPad(const QString &text, int n);
QString ZeroPad2(const QString &text);
QString PadRight(const QString &text, int n);
QString TrimSpaces(QString &text);  // in place (only ' ' counts)
QString TrimSpaces(const QString &text);
QString TrimRightSpaces(QString &text);
QString TrimRightSpaces(const QString &text);
QString TabsToSpaces(const QString &text);
QString CrToSpace(const QString &text);
QString FileNameNoExt(const QString &path);
QString ListItem(const QStringList &list, int index);

// Panel text (Mazovia bytes) made into a file name: letters converted, the
// characters * , . / : < > ? \ | replaced by '_'.
QString MazoviaToFileName(const QByteArray &text);

// ---- byte renderings -----------------------------------------------------
bool IsPrintableByte(std::uint8_t b);  // 32..127 and the Polish letters, 229, 248
QString HexDump(TBytes bytes);         // "01 AB "
QString HexDump(const std::uint8_t *bytes, int n);
QString HexDump(const QByteArray &bytes);
QString HexCharDump(TBytes bytes);     // "A  01 " (3 characters per byte)
QString HexCharDump(const std::uint8_t *bytes, int n);
QString HexCharDump(const QByteArray &bytes);
QString PrintableText(TBytes bytes);   // CR as ¤, others as ·
QString PrintableText(const std::uint8_t *bytes, int n);
QString PrintableText(const QByteArray &bytes);

// ---- bits ----------------------------------------------------------------
QString BitsToText(std::uint16_t value, int n);          // " x . x ." bit 0 first
QString BitsToTextMsbFirst(std::uint16_t value, int n);  // ". x . x " highest first
QString BitsToRangeList(TBytes bytes, int base);         // "1,3÷5,7 "; "-" when none
QString BitsToRangeList(const std::uint8_t *bytes, int n, int base);
QString BitsToList(TBytes bytes);
QString BitsToList(const std::uint8_t *bytes, int n);

// ---- search --------------------------------------------------------------
// 1-based position of the pattern in the first n bytes, 0 when absent;
// an empty pattern gives 1.
int FindInBuffer(const QByteArray &pattern, TBytes buffer);
int FindInBuffer(const QByteArray &pattern, const std::uint8_t *buffer, int n);
