/*
 * Converts fields of the settings and LCD-keypad images to text and back: name slots, BCD times
 * and periods, telephone numbers, codes and option bits. Functions that take a buffer check the
 * field with CheckField before touching it, so a bad address raises an error instead of reaching
 * past the end. Telephone readers turn bytes into a digit string first and then interpret its A
 * marks, and the writers build the same digit string in reverse. The time-of-day functions with an
 * address work on the global PanelImage, the other field functions on the buffer passed in. LCD
 * text also depends on the edition, so the same byte can stand for different letters.
 */
#include "core/Encodings.h"
#include <algorithm>
#include <stdexcept>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QRect>
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "platform/Codepages.h"

using u8 = std::uint8_t;

namespace {

bool PolishEdition() { return EditionCode() == QStringLiteral("PL"); }

// Only the low four bits count, so callers pass a byte as it is for its low digit and shifted
// right by four for its high digit.
QChar HexChar(unsigned d) { return QChar("0123456789ABCDEF"[d & 15]); }

bool IsDecimal(QChar c) { return c >= QChar('0') && c <= QChar('9'); }

// Slots count from 1: with base 100, slot 3 covers bytes 132 to 147. Bytes that decode to control
// characters are dropped, so the text can be shorter than 16 characters.
QString ReadSlot(TBytesIn buf, int base, int slot, bool lcd)
{
    const long long at = base + (long long)(slot - 1) * 16;
    CheckField(buf.size(), at, 16);
    QString s;
    for (int i = 0; i < 16; ++i) {
        const u8 b = buf[std::size_t(at + i)];
        if (lcd)
            s += ReadLcdChar(b);
        else if (b >= 32)
            s.append(QChar(Win1250ToUnicode(b)));
    }
    return s;
}

void WriteSlot(TBytesOut buf, int base, int slot, const QString &text, bool lcd)
{
    const long long at = base + (long long)(slot - 1) * 16;
    CheckField(buf.size(), at, 16);
    // An empty text leaves the slot as it was. To blank a slot, pass one blank, which is padded to
    // 16.
    if (text.isEmpty()) return;
    const QString t = text.leftJustified(16, ' ').left(16);
    for (int i = 0; i < 16; ++i) {
        // A control character keeps the old byte at its position; the characters after it do not
        // move up.
        if (t[i].unicode() < 32) continue;
        u8 &b = buf[std::size_t(at + i)];
        if (lcd) {
            WriteLcdChar(t[i], b);
        } else {
            const int w = UnicodeToWin1250(t[i].unicode());
            b = w < 0 ? u8('?') : u8(w);
        }
    }
}

// Gives the 16 digits in dialling order. Byte 0x21 reads as "12" with lowFirst and as "21"
// without.
QString Nibbles(TBytesIn buf, int addr, bool lowFirst)
{
    CheckField(buf.size(), addr, 8);
    QString s;
    for (int k = 0; k < 8; ++k) {
        const u8 b = buf[std::size_t(addr + k)];
        s += lowFirst ? Chars({HexChar(b), HexChar(b >> 4)}) : Chars({HexChar(b >> 4), HexChar(b)});
    }
    return s;
}

// The first A ends the number, so "123AAAAAAAAAAAAA" gives "123"; with no A all 16 digits belong
// to it.
QString PlainNumber(const QString &digits) { return digits.left(int(digits.indexOf('A')) < 0 ? 16 : int(digits.indexOf('A'))); }

// Here A announces a special character given by the next digit: "12A0A1AA..." reads as "12*#". A
// run of A fill only sets the flag again and adds nothing, and a digit above 5 after an A ends the
// number.
QString EscapedNumber(const QString &digits)
{
    static const QString kEscaped = QStringLiteral("*#abcd");
    QString s;
    bool esc = false;
    for (QChar c : digits) {
        if (c == QChar('A')) {
            esc = true;
            continue;
        }
        if (!esc) {
            s += c;
            continue;
        }
        const int d = HexDigit(c.unicode());
        if (d > 5) break;
        s += kEscaped[d];
        esc = false;
    }
    return s;
}

// The reverse of EscapedNumber: "*12b" becomes "A012A3". Capital A is dropped because a lone A
// would read back as an escape or as the end; B to F pass as plain nibbles.
QString NumberDigits(const QString &text)
{
    static const QString kEscaped = QStringLiteral("*#abcd");
    QString d;
    for (QChar c : text) {
        if (const int e = int(kEscaped.indexOf(c)); e >= 0)
            d += QStringLiteral("A") + QChar('0' + e);
        else if (IsDecimal(c) || (c >= QChar('B') && c <= QChar('F')))
            d += c;
    }
    return d;
}

void StoreNumber(const QString &text, TBytesOut buf, int addr, bool lowFirst)
{
    CheckField(buf.size(), addr, 8);
    // The A fill marks the end for both readers. With lowFirst, "123" is stored as 0x21, 0xA3 and
    // then 0xAA. Digits beyond 16 are cut off, which PhoneNumberDigits lets a caller detect
    // beforehand.
    const QString d = NumberDigits(text).leftJustified(16, 'A').left(16);
    for (int k = 0; k < 8; ++k) {
        const int first = HexDigit(d[2 * k].unicode()), second = HexDigit(d[2 * k + 1].unicode());
        buf[std::size_t(addr + k)] = lowFirst ? u8(first | (second << 4)) : u8((first << 4) | second);
    }
}

}  // namespace

std::function<void(const QString &, const QString &)> EncodingsErrorBox = [](const QString &text,
                                                                             const QString &caption) {
    QMessageBox::critical(nullptr, caption, text, QMessageBox::Ok | QMessageBox::Cancel);
};

void KodToSGCountError()
{
    // An empty EncodingsErrorBox silences the complaint; calling an empty std::function would
    // throw.
    if (EncodingsErrorBox) EncodingsErrorBox(Tekst(txt::txKodToSGBlad), Tekst(txt::txBlad));
}

void CheckField(std::size_t n, long long addr, long long width)
{
    // The sum is taken in long long so that a large address cannot wrap around and pass. For a
    // buffer of 100 bytes and a width of 8 the highest valid address is 92, which is also the
    // upper bound reported.
    if (addr < 0 || width < 0 || addr + width > (long long)n)
        RaiseRangeError("field address", addr, 0, (long long)n - std::max(width, 1LL));
}

// ---- name slots ------------------------------------------------------------

QString ReadLcdChar(u8 b)
{
    // Outside the Polish edition just one byte is remapped: 0xA0 reads as Windows-1250 code 0xFF.
    // WriteLcdChar makes the reverse change, so the two must stay in step.
    const u8 c = PolishEdition() ? MazoviaToWinChar(b) : (b == 0xA0 ? 0xFF : b);
    return c >= 32 ? QString(QChar(Win1250ToUnicode(c))) : QString();
}

bool WriteLcdChar(QChar ch, u8 &b)
{
    if (ch.unicode() < 32) return false;
    // A character with no Windows-1250 code is stored as a question mark, so that the text keeps
    // its length.
    const int w = UnicodeToWin1250(ch.unicode());
    const u8 c = w < 0 ? u8('?') : u8(w);
    b = PolishEdition() ? WinToMazoviaChar(c) : (c == 0xFF ? 0xA0 : c);
    return true;
}

QString ReadName16(TBytesIn buf, int base, int slot) { return ReadSlot(buf, base, slot, false); }
void WriteName16(TBytesOut buf, int base, int slot, const QString &text) { WriteSlot(buf, base, slot, text, false); }
QString ReadLcdName16(TBytesIn buf, int base, int slot) { return ReadSlot(buf, base, slot, true); }
void WriteLcdName16(TBytesOut buf, int base, int slot, const QString &text) { WriteSlot(buf, base, slot, text, true); }

// ---- BCD forms ---------------------------------------------------------------

QString BcdByteText(u8 b) { return Hex2(b); }
u8 BcdByteFromText(const QString &text) { return u8(HexToInt(text)); }

u8 BcdByteFromNumber(int value, int limit)
{
    // Two BCD digits hold at most 99, whatever the limit. Value 75 with limit 59 gives 0x59. The
    // limit must not be negative, since std::clamp needs ordered bounds.
    const int v = std::clamp(value, 0, std::min(limit, 99));
    return u8(((v / 10) << 4) | (v % 10));
}

QString TimeSeparatorOf(const QString &format)
{
    // The character right after the hour field; formats that put the
    // day-period marker first ("AP h:mm") start with a blank of their own.
    qsizetype i = 0;
    while (i < format.size() && format[i] != QChar('h') && format[i] != QChar('H')) ++i;
    while (i < format.size() && (format[i] == QChar('h') || format[i] == QChar('H'))) ++i;
    // "HH.mm" gives a dot. A letter or a quote after the hour field starts other format text, so
    // the colon is used instead.
    if (i < format.size() && !format[i].isLetter() && format[i] != QChar('\'')) return QString(format[i]);
    return QStringLiteral(":");
}

QString TimeSeparator() { return TimeSeparatorOf(QLocale::system().timeFormat(QLocale::ShortFormat)); }

QString TimeHHMMText(u8 hours, u8 minutes)
{
    // A nibble above 9 is no decimal digit: no time.
    for (u8 b : {hours, minutes})
        if ((b & 15) > 9 || (b >> 4) > 9) return QStringLiteral(" ");
    const QString t = Hex2(hours) + TimeSeparator() + Hex2(minutes);
    // Comparing as text works because both sides are two decimal digits. The minutes are taken
    // from index 3, which relies on a separator of one character.
    if (t.left(2) > QStringLiteral("23")) return QStringLiteral(" ");
    if (t.size() > 4 && t.mid(3, 2) > QStringLiteral("59")) return QStringLiteral(" ");
    return t;
}

void TimeHHMMBytes(const QString &text, u8 &hours, u8 &minutes)
{
    // Starts from 99 99, which TimeHHMMText shows as a blank, so a text of the wrong length or out
    // of range is stored as no time. "23:59" gives 0x23 and 0x59; the character between the pairs
    // is not examined.
    u8 h = 0x99, m = 0x99;
    if (text.size() == 5) {
        QString hp, mp;
        for (int i : {0, 1})
            if (IsDecimal(text[i])) hp += text[i];
        for (int i : {3, 4})
            if (IsDecimal(text[i])) mp += text[i];
        if (!hp.isEmpty() && !mp.isEmpty() && hp <= QStringLiteral("23") && mp <= QStringLiteral("59")) {
            h = u8(HexToInt(hp));
            m = u8(HexToInt(mp));
        }
    }
    hours = h;
    minutes = m;
}

QString ReadTimeHHMM(int addr)
{
    // The hours byte comes first and the minutes byte directly after it.
    CheckField(PanelImage.size(), addr, 2);
    return TimeHHMMText(PanelImage[addr], PanelImage[addr + 1]);
}

void WriteTimeHHMM(int addr, const QString &text)
{
    CheckField(PanelImage.size(), addr, 2);
    TimeHHMMBytes(text, PanelImage[addr], PanelImage[addr + 1]);
}

QString ReadBcdPeriod(TBytesIn buf, int days, int hours, int minutes)
{
    for (int a : {days, hours, minutes}) CheckField(buf.size(), a, 1);
    return Hex2(buf[std::size_t(days)]) + Hex2(buf[std::size_t(hours)]) + Hex2(buf[std::size_t(minutes)]);
}

void WriteBcdPeriod(TBytesOut buf, int days, int hours, int minutes, const QString &text)
{
    for (int a : {days, hours, minutes}) CheckField(buf.size(), a, 1);
    // Padding on the left lets a short entry fill the minutes first: "130" becomes "000130", that
    // is 0 days, 1 hour and 30 minutes. Characters after the sixth are ignored.
    QString t = text;
    while (t.size() < 6) t.prepend('0');
    buf[std::size_t(days)] = u8(HexToInt(t.mid(0, 2)));
    buf[std::size_t(hours)] = u8(HexToInt(t.mid(2, 2)));
    buf[std::size_t(minutes)] = u8(HexToInt(t.mid(4, 2)));
}

int ReadClockCorrection(u8 b)
{
    // Bit 7 is the sign and the low five bits are a BCD magnitude, capped at 19. Thus 0x93 gives
    // tens 1 and units 3, which is -13.
    const u8 m = std::min<u8>(b & 0x1F, 0x19);
    const int tens = m >> 4, units = m & 15;
    const int v = units <= 9 ? tens * 10 + units : tens;  // decimal reading stops at a letter
    return (b & 0x80) ? -v : v;
}

u8 ClockCorrectionByte(int v)
{
    // Larger magnitudes are held at 19, the most that ReadClockCorrection returns; -13 becomes
    // 0x93.
    const int mag = std::min(v < 0 ? -v : v, 19);
    return u8((v < 0 ? 0x80 : 0) | ((mag / 10) << 4) | (mag % 10));
}

QString ReadKv5Period(TBytesIn buf, int addr)
{
    CheckField(buf.size(), addr, 3);
    return ReadBcdPeriod(buf, addr + 2, addr + 1, addr);
}

void WriteKv5Period(TBytesOut buf, int addr, const QString &text)
{
    CheckField(buf.size(), addr, 3);
    WriteBcdPeriod(buf, addr + 2, addr + 1, addr, text);
}

u8 FourSecondByte(int seconds)
{
    // 1020 is 255 steps of 4, the most a byte holds. A remainder of 2 goes to the even step: 6 s
    // gives 2 and 10 s gives 2 as well, while 1 s is raised from 0 to 1.
    const int s = std::clamp(seconds, 0, 1020);
    int q = s / 4;
    const int r = s % 4;
    if (r > 2 || (r == 2 && (q & 1))) ++q;
    if (s > 0 && q == 0) q = 1;
    return u8(q);
}

// A stored 0 reads the same as 1, 16 ms.
int ReadSensitivityMs(u8 b) { return b == 0 ? 16 : b * 16; }
// Adding 8 rounds to the nearest step of 16 ms, so 100 gives 6, read back as 96. The clamp keeps
// the result within 1 to 255.
u8 SensitivityByte(int ms) { return u8((std::clamp(ms, 16, 4080) + 8) / 16); }

// ---- telephone numbers ---------------------------------------------------------

QString ReadPhoneNumber(TBytesIn buf, int addr) { return EscapedNumber(Nibbles(buf, addr, true)); }
QString ReadPhoneNumberPlain(TBytesIn buf, int addr) { return PlainNumber(Nibbles(buf, addr, true)); }
QString ReadPhoneNumberKV5(TBytesIn buf, int addr) { return EscapedNumber(Nibbles(buf, addr, false)); }
QString ReadPhoneNumberPlainKV5(TBytesIn buf, int addr) { return PlainNumber(Nibbles(buf, addr, false)); }
void WritePhoneNumber(const QString &text, TBytesOut buf, int addr) { StoreNumber(text, buf, addr, true); }
void WritePhoneNumberKV5(const QString &text, TBytesOut buf, int addr) { StoreNumber(text, buf, addr, false); }
int PhoneNumberDigits(const QString &text) { return int(NumberDigits(text).size()); }

// ---- codes ---------------------------------------------------------------------

QString CodeByteText(u8 b, bool dashForm)
{
    // The low nibble is the first digit. Byte 0x10 shows as " 1", or as "0-1" in the dash form,
    // which keeps its zeros; byte 0 shows as an empty text in both forms.
    const QString t = Chars({HexChar(b), HexChar(b >> 4)});
    if (dashForm) return b == 0 ? QString() : Chars({t[0], QChar('-'), t[1]});
    QString s = t;
    s.replace('0', ' ');
    return s == QStringLiteral("  ") ? QString() : s;
}

QString CodeByteTextKV5(u8 b)
{
    // The high nibble comes first here, the reverse of CodeByteText, so 0x21 shows as "21".
    QString s = Chars({HexChar(b >> 4), HexChar(b)});
    s.replace('0', ' ');
    return s == QStringLiteral("  ") ? QString() : s;
}

namespace {
// A shown cell (two or four characters, digits and blanks) keeps its blanks
// as the zero digits they stand for, so that storing a shown text back keeps
// the byte; any other text keeps only its digits.
QString CodeDigits(const QString &text)
{
    QString s;
    // The length decides what a blank means: "1 " becomes "10", but "1 2" has three characters,
    // loses its blank and becomes "12". Both are then padded on the left to four digits.
    const bool shownCell = (text.size() == 2 || text.size() == 4) && !text.trimmed().isEmpty() &&
                           std::all_of(text.begin(), text.end(), [](QChar c) {
                               return c == QChar(' ') || IsDecimal(c) || (c >= QChar('A') && c <= QChar('F'));
                           });
    for (QChar c : text) {
        if (shownCell && c == QChar(' '))
            s += QChar('0');
        else if (IsDecimal(c) || (c >= QChar('A') && c <= QChar('F')))
            s += c;
    }
    while (s.size() < 4) s.prepend('0');
    return s;
}
}  // namespace

std::uint16_t CodeTextToWord(const QString &text)
{
    const QString s = CodeDigits(text);
    // Swapping within each pair puts the first digit in the low nibble, as CodeByteText reads it:
    // "1234" gives 0x2143. Just the first four digits count.
    return std::uint16_t(HexToInt(Chars({s[1], s[0], s[3], s[2]})));
}

std::uint16_t CodeTextToWordKV5(const QString &text) { return std::uint16_t(HexToInt(CodeDigits(text)) & 0xFFFF); }

QString IdentCellText(u8 b0, u8 b1, bool exchanged, bool keepZeros)
{
    QString s = exchanged ? SwappedHex(b0) + SwappedHex(b1) : Hex2(b0) + Hex2(b1);
    // Zeros are removed and not blanked, so the digits close up and different byte pairs can show
    // the same text. The result is for display and cannot be turned back into bytes.
    if (!keepZeros) s.remove('0');
    return s;
}

QString ReadPairSwappedCode(TBytesIn buf, int addr)
{
    CheckField(buf.size(), addr, 3);
    QString s;
    for (int k = 0; k < 3; ++k) s += SwappedHex(buf[std::size_t(addr + k)]);
    return s;
}

bool WritePairSwappedCode(TBytesOut buf, int addr, const QString &text)
{
    CheckField(buf.size(), addr, 3);
    // A text of another length leaves the buffer unchanged. "123456" is stored as 0x21, 0x43,
    // 0x65, which ReadPairSwappedCode turns back.
    if (text.size() != 6) return false;
    const QString t = text.toUpper();
    for (int k = 0; k < 3; ++k) buf[std::size_t(addr + k)] = u8(HexToInt(Chars({t[2 * k + 1], t[2 * k]})));
    return true;
}

QString ReadServiceCode(TBytesIn buf, int addr, bool sixByteForm)
{
    CheckField(buf.size(), addr, sixByteForm ? 6 : 3);
    QString s;
    if (sixByteForm) {
        // Values of 10 and above are skipped, which drops the fill that WriteServiceCode stores
        // after a short password.
        for (int k = 0; k < 6; ++k)
            if (const u8 b = buf[std::size_t(addr + k)]; b < 10) s += QChar('0' + b);
        return s;
    }
    for (int k = 0; k < 3; ++k)
        for (QChar c : Hex2(buf[std::size_t(addr + k)]))
            if (IsDecimal(c)) s += c;
    return s;
}

void WriteServiceCode(TBytesOut buf, int addr, bool sixByteForm, const QString &text)
{
    CheckField(buf.size(), addr, sixByteForm ? 6 : 3);
    // The A fill marks unused places: "1234" becomes 0x12, 0x34, 0xAA in the short form, or 1, 2,
    // 3, 4, 10, 10 in the long one. ReadServiceCode skips it in both.
    const QString t = text.leftJustified(6, 'A').left(6);
    if (sixByteForm)
        for (int k = 0; k < 6; ++k) buf[std::size_t(addr + k)] = u8(HexToInt(QStringLiteral("0") + t[k]));
    else
        for (int k = 0; k < 3; ++k) buf[std::size_t(addr + k)] = u8(HexToInt(t.mid(2 * k, 2)));
}

QString ReadHexCode16(TBytesIn buf, int addr)
{
    CheckField(buf.size(), addr, 8);
    QString s;
    for (int k = 0; k < 8; ++k) s += Hex2(buf[std::size_t(addr + k)]);
    return s;
}

bool WriteHexCode16(TBytesOut buf, int addr, const QString &text)
{
    CheckField(buf.size(), addr, 8);
    // The length is checked before the first write, so a refused text leaves all eight bytes as
    // they were.
    if (text.size() != 16) return false;
    for (int k = 0; k < 8; ++k) buf[std::size_t(addr + k)] = u8(HexToInt(text.mid(2 * k, 2)) & 0xFF);
    return true;
}

QString IdCentrText(u8 b0, u8 b1) { return CodeByteTextKV5(b0) + CodeByteTextKV5(b1); }

QString IdCentrDigits(u8 b0, u8 b1)
{
    // Leading zeros go but inner and final ones stay: bytes 0x01 and 0x20 give "120", where
    // IdCentrText shows " 12 ". Value 0 gives an empty text.
    const unsigned v = (unsigned(b0) << 8) | b1;
    return v ? QString::number(v, 16).toUpper() : QString();
}

void WriteIdCentr(TBytesOut buf, int addr, const QString &text)
{
    CheckField(buf.size(), addr, 2);
    // Short entries are padded on the left, so "120" is stored as 0x01, 0x20 and an empty text as
    // two zero bytes.
    const std::uint16_t v = CodeTextToWordKV5(text);
    buf[std::size_t(addr)] = u8(v >> 8);
    buf[std::size_t(addr + 1)] = u8(v & 0xFF);
}

int OptionTag10Address(int tag, std::span<const int> selectorAddr)
{
    // Tag 23 means decade 2 and bit 3, so the address comes from selectorAddr[1]. Tags below 10
    // have no decade and name nothing.
    const int decade = tag / 10, bit = tag % 10;
    if (tag < 10 || bit > 7 || decade > int(selectorAddr.size())) return -1;
    const int a = selectorAddr[std::size_t(decade - 1)];
    return a < 0 || a == NoVarAddress ? -1 : a;
}

int OptionTagAddress(int tag, const int swtchAddr[4], int deviceType, int zdStr0Addr)
{
    // A switch byte or _zd_str0 the panel lacks (address 1023) names nothing.
    const int sel = (tag >> 4) & 15;
    if (sel >= 1 && sel <= 4) return swtchAddr[sel - 1] == NoVarAddress ? -1 : swtchAddr[sel - 1];
    // Selector 5 depends on the device: type 6 has a fixed address, type 5 uses the byte 5 past
    // zdStr0Addr, and other types have no such byte.
    if (sel == 5) {
        if (deviceType == 6) return 816;
        if (deviceType == 5 && zdStr0Addr != NoVarAddress) return zdStr0Addr + 5;
    }
    return -1;
}

bool SetOptionTagBit(TBytesOut image, int tag, const int swtchAddr[4], int deviceType, int zdStr0Addr,
                     bool checked)
{
    const int a = OptionTagAddress(tag, swtchAddr, deviceType, zdStr0Addr);
    if (a < 0) return false;
    CheckField(image.size(), a, 1);
    // Just the masked bit changes, so the other options that share the byte keep their state.
    const u8 mask = u8(BitMask[OptionTagBit(tag)]);
    image[std::size_t(a)] = checked ? u8(image[std::size_t(a)] | mask) : u8(image[std::size_t(a)] & ~mask);
    return true;
}

bool OptionTagChanged(TBytesIn image, TBytesIn ref, int tag, const int swtchAddr[4], int deviceType,
                      int zdStr0Addr)
{
    const int a = OptionTagAddress(tag, swtchAddr, deviceType, zdStr0Addr);
    // A tag that names no byte counts as unchanged.
    if (a < 0) return false;
    CheckField(image.size(), a, 1);
    CheckField(ref.size(), a, 1);
    const u8 mask = u8(BitMask[OptionTagBit(tag)]);
    return (image[std::size_t(a)] & mask) != (ref[std::size_t(a)] & mask);
}

// ---- small helpers -------------------------------------------------------------

u8 SwapNibbles(u8 b) { return u8(((b & 0x0F) << 4) + ((b >> 4) & 0x0F)); }

QString SwappedHex(std::uint32_t v)
{
    QString h = IntToHexEven(v);
    if (h.size() < 2 || h.size() > 8) return QString();
    // Digits are exchanged within each byte while the bytes keep their order: "1234" becomes
    // "2143".
    for (int i = 0; i + 1 < h.size(); i += 2) std::swap(h[i], h[i + 1]);
    return h;
}

bool HasVisibleChars(const QString &text)
{
    // Blanks, control characters and characters without a Windows-1250 code do not count; for the
    // last the conversion gives a negative number.
    for (QChar c : text)
        if (c != QChar(' ') && c.unicode() >= 32 && UnicodeToWin1250(c.unicode()) >= 32) return true;
    return false;
}

// Both pointers must have at least four readable bytes; nothing is checked here.
bool Equal4(const u8 *a, const u8 *b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }

void ShowListOverCell(QListWidget *list, const QRect &cell, QWidget *grid, int item, int wantedHeight)
{
    // The cell is in grid coordinates, so the grid's own position is added to reach those of its
    // parent; the list should therefore have the same parent as the grid.
    const int top = cell.top() + grid->y() + 2;
    list->move(cell.left() + grid->x() + 2, top);
    const int parentHeight = list->parentWidget() ? list->parentWidget()->height() : top + wantedHeight + 5;
    int h = std::min(wantedHeight + 5, parentHeight - top);
    const int itemHeight = list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
    // The list is cut at the parent's bottom edge but stays at least about two items high, even if
    // it then reaches past that edge.
    if (h < 2 * itemHeight) h = 2 * itemHeight;
    list->resize(cell.width() + 30, h - 2);
    list->setCurrentRow(item);
    list->show();
    list->setFocus();
}

void AppendLineToFile(const QString &name, const QString &line)
{
    // The name is taken relative to the program's directory, not the current one.
    QFile f(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    if (!f.open(QIODevice::Append | QIODevice::Text) && !f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error(("I/O error: " + f.errorString()).toStdString());
    f.write(QStringToWin1250(line) + "\n");
    f.close();
}
