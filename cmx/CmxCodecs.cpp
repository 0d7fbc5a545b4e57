/*
 * Turns bytes of the settings image into the texts and numbers that the pages show, and back.
 * Readers leave the image alone; writers replace just the bits of their own field, because many
 * fields share a byte. The overloads without an image parameter pass PanelImage on to the full
 * ones. Version tests made at each call decide whether texts are padded and whether an auto-block
 * field is a count or a mark. Telephones, inputs, outputs and rows count from 1.
 */
#include "cmx/CmxCodecs.h"
#include "cmx/CmxRules.h"
#include "core/CmxFields.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"

namespace {
using u8 = std::uint8_t;

// True for 4.00 to 4.08. Versions are compared as text, which orders them rightly while the minor
// part has two digits: "4.10" sorts after "4.09" and gets no padding.
bool PadsTexts()
{
    const QString v = CmxModuleVersion();
    return v >= QLatin1String("4.00") && v < QLatin1String("4.09");
}

// Telephone t owns bits 2t-2 and 2t-1 of the byte, so t = 3 is read with a shift by 4. The range
// check comes first because t = 0 would make the shift negative.
int NotifyBits(const TPanelImage &img, int ofs, int t)
{
    if (t < 1 || t > 4) RaiseRangeError("telephone", t, 1, 4);
    return (img[ofs] >> (2 * t - 2)) & 3;
}

// The index is the 4-bit code kept in the image. The leading blanks belong to the texts, because
// CmxReactionTimeCode compares whole strings.
const char *const ReactionTimes[16] = {"  20ms", "  40ms", "  60ms", "  80ms", " 100ms", " 130ms",
                                       " 160ms", " 200ms", " 250ms", " 300ms", " 400ms", " 500ms",
                                       " 600ms", " 800ms", "1000ms", "1275ms"};

void CheckInput(int input)
{
    if (input < 1 || input > 4) RaiseRangeError("input", input, 1, 4);
}
}

QString CmxNotifyKindText(const TPanelImage &img, int ofs, int t)
{
    switch (NotifyBits(img, ofs, t)) {
    case 0: return QStringLiteral("v");
    case 1: return CmxVersionAbove402() ? QStringLiteral("c") : QString();
    case 2: return QStringLiteral("s");
    default: return QString();
    }
}

QString CmxNotifyKindTextLt(const TPanelImage &img, int ofs, int t)
{
    switch (NotifyBits(img, ofs, t)) {
    case 1: return QStringLiteral("c");
    case 2: return QStringLiteral("s");
    default: return QString();
    }
}

void CmxSetNotifyKind(TPanelImage &img, const QString &text, int ofs, int t)
{
    NotifyBits(img, ofs, t);
    int v = 3;
    // The first letter found wins in the order s, v, c, and a text with none of them stores 3. For
    // t = 2 and "s" the shift is 2, so a byte of 0xFF becomes 0xF3 and then 0xFB.
    if (text.contains(QLatin1Char('s'))) v = 2;
    else if (text.contains(QLatin1Char('v'))) v = 0;
    else if (text.contains(QLatin1Char('c'))) v = 1;
    const int sh = 2 * t - 2;
    img[ofs] = u8((img[ofs] & ~(3 << sh)) | (v << sh));
}
void CmxSetNotifyKind(const QString &text, int ofs, int t) { CmxSetNotifyKind(PanelImage, text, ofs, t); }

// The text ends at the first byte outside CmxTextChars or after n bytes. Versions that pad texts
// then get blanks up to n, so the result has the full width of the field.
QString CmxReadText(const TPanelImage &img, int ofs, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        const u8 b = img[ofs + i];
        if (!CmxTextChars.test(b)) break;
        s += QChar(b);
    }
    if (PadsTexts()) s = s.leftJustified(n, QLatin1Char(' '));
    return s;
}

void CmxWriteText(TPanelImage &img, const QString &text, int ofs, int n)
{
    // Characters outside the set (a paste passes the key filter) are dropped.
    QString t;
    for (QChar c : text)
        if (CmxHas(CmxTextChars, c)) t += c;
    // Padding follows the filter, so dropped characters are made up with blanks. Without padding
    // the rest of the field is filled with zeros, which leaves no tail of a longer old text; what
    // exceeds n is cut.
    if (PadsTexts()) t = t.leftJustified(n, QLatin1Char(' '));
    for (int i = 0; i < n; ++i) img[ofs + i] = i < t.size() ? u8(t.at(i).unicode()) : u8(0);
}
void CmxWriteText(const QString &text, int ofs, int n) { CmxWriteText(PanelImage, text, ofs, n); }

// Each byte holds two digits, the high half first, and the first nibble above 0xC ends the number:
// 0x12 0x3F reads as "123".
QString CmxReadPhone(const TPanelImage &img, int ofs, int n)
{
    QString s;
    for (int i = 0; i < 2 * n; ++i) {
        const int d = (i % 2 == 0) ? img[ofs + i / 2] >> 4 : img[ofs + i / 2] & 15;
        if (d <= 9) s += QChar(u8('0' + d));
        else if (d == 0xA) s += QLatin1Char('#');
        else if (d == 0xB) s += QLatin1Char('*');
        else if (d == 0xC) s += QLatin1Char('+');
        else break;
    }
    return s;
}

// Collects the nibbles first and fills up with 0xF, so the packing loop finds two for each byte.
// "+48" in two bytes is stored as 0xC4 0x8F; digits beyond 2n are ignored.
void CmxWritePhone(TPanelImage &img, const QString &text, int ofs, int n)
{
    QList<int> digits;
    for (QChar c : text) {
        if (!CmxHas(CmxNumberKeys, c)) continue;
        // QChar::isDigit also accepts digits of other scripts, whose codes minus '0' would not fit
        // a nibble; hence the limit to 128.
        if (c.isDigit() && c.unicode() < 128) digits << (c.unicode() - '0');
        else if (c == QLatin1Char('#')) digits << 0xA;
        else if (c == QLatin1Char('*')) digits << 0xB;
        else if (c == QLatin1Char('+')) digits << 0xC;
    }
    while (digits.size() < 2 * n) digits << 0xF;
    for (int i = 0; i < n; ++i) img[ofs + i] = u8((digits[2 * i] << 4) | digits[2 * i + 1]);
}
void CmxWritePhone(const QString &text, int ofs, int n) { CmxWritePhone(PanelImage, text, ofs, n); }

// index counts from 1. The unit bit means minutes instead of seconds in the field at
// CmxCounterResetTime, and hours instead of minutes elsewhere: 0x85 is 5 minutes there and 5 hours
// in another field. The start of the field is compared, so ofs must not include the index.
QString CmxTimeUnitText(int ofs, int index, const TPanelImage &img)
{
    const u8 b = img[ofs + index - 1];
    const bool bit = b & 0x80;
    QString unit;
    if (ofs == CmxCounterResetTime) unit = Tekst(bit ? txt::dnMin : txt::dnSec);
    else unit = Tekst(bit ? txt::dnHours : txt::dnMin);
    return QString::number(b & 0x7F) + QLatin1Char(' ') + unit;
}

void CmxSetTimeValue(TPanelImage &img, int ofs, int index, int value)
{
    u8 &b = img[ofs + index - 1];
    // The clamp to 0-127 keeps the number out of the unit bit: 200 written over 0x83 gives 0xFF,
    // with the unit kept.
    b = u8((b & 0x80) | (value > 127 ? 127 : (value < 0 ? 0 : value)));
}
void CmxSetTimeValue(int ofs, int index, int value) { CmxSetTimeValue(PanelImage, ofs, index, value); }

void CmxToggleTimeUnit(TPanelImage &img, int ofs, int index) { img[ofs + index - 1] ^= 0x80; }
void CmxToggleTimeUnit(int ofs, int index) { CmxToggleTimeUnit(PanelImage, ofs, index); }

QString CmxReadPlusDigits(const TPanelImage &img)
{
    const int a = CmxClipPlusDigits[1];
    const QString hex = IntToHexEven(img[a]) + IntToHexEven(img[a + 1]);
    QString s;
    for (QChar c : hex) {
        if (!c.isDigit()) break;
        s += c;
    }
    return s;
}

// Filling with F to four characters gives both bytes a value and marks the end for
// CmxReadPlusDigits; "48" becomes "48FF". Digits after the fourth are ignored.
void CmxWritePlusDigits(TPanelImage &img, const QString &text)
{
    QString d;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
    while (d.size() < 4) d += QLatin1Char('F');
    const int a = CmxClipPlusDigits[1];
    img[a] = u8(HexToInt(d.mid(0, 2)));
    img[a + 1] = u8(HexToInt(d.mid(2, 2)));
}
void CmxWritePlusDigits(const QString &text) { CmxWritePlusDigits(PanelImage, text); }

// An SMS code takes 6 bytes and a DTMF code 2, and the commands lie in separate blocks. SMS
// commands 19 and 20 and DTMF commands 21 to 24 have no code and give 65535, which must be tested
// for before the address is used.
int CmxCommandCodeAddress(int kind, int c)
{
    if (kind == 1) {
        if (c >= 1 && c <= 10) return CmxSmsCommands1[1] + 6 * (c - 1);
        if (c >= 11 && c <= 18) return CmxSmsCommands11[1] + 6 * (c - 11);
        if (c >= 21 && c <= 24) return CmxSmsCommands21 + 6 * (c - 21);
    } else if (kind == 2) {
        if (c >= 1 && c <= 10) return CmxDtmfCommands1[1] + 2 * (c - 1);
        if (c >= 11 && c <= 18) return CmxDtmfCommands11[1] + 2 * (c - 11);
        if (c == 19) return CmxDtmfCommand19;
        if (c == 20) return CmxDtmfCommand20;
    }
    return 65535;
}

int CmxLtCommandCodeAddress(int kind, int c)
{
    if (c < 1 || c > 11) return 65535;
    if (kind == 1) return CmxSmsCommands1[1] + 6 * (c - 1);
    if (kind == 2) return CmxDtmfCommands1[1] + 2 * (c - 1);
    return 65535;
}

QString CmxReactionTimeText(int code)
{
    if (code < 0 || code > 15) return QStringLiteral("???");
    return QString::fromLatin1(ReactionTimes[code]);
}

int CmxReactionTimeCode(const QString &text)
{
    int code = 0;
    for (int i = 0; i < 16; ++i)
        if (text == QLatin1String(ReactionTimes[i])) code = i;
    return code;
}

// Two inputs share a byte, the odd one in the high half: input 3 is the high half of the second
// byte.
int CmxSensitivityCode(const TPanelImage &img, int input)
{
    CheckInput(input);
    const u8 b = img[CmxInputSensitivity[1] + (input - 1) / 2];
    return (input % 2 == 1) ? b >> 4 : b & 15;
}

QString CmxSensitivityText(int input) { return CmxReactionTimeText(CmxSensitivityCode(PanelImage, input)); }

void CmxSetSensitivityCode(int code, int input)
{
    CheckInput(input);
    u8 &b = PanelImage[CmxInputSensitivity[1] + (input - 1) / 2];
    code &= 15;
    b = (input % 2 == 1) ? u8((b & 0x0F) | (code << 4)) : u8((b & 0xF0) | code);
}

void CmxSetSensitivityText(const QString &text, int input) { CmxSetSensitivityCode(CmxReactionTimeCode(text), input); }

QString CmxInputWiringText(const TPanelImage &img, int input)
{
    CheckInput(input);
    return (img[CmxInputTypeBits] >> (input + 3)) & 1 ? QStringLiteral("2:NO") : QStringLiteral("1:NC");
}

void CmxSetInputWiring(TPanelImage &img, const QString &text, int input)
{
    CheckInput(input);
    const u8 m = u8(1 << (input + 3));
    u8 &b = img[CmxInputTypeBits];
    b = text.contains(QLatin1String("NO")) ? u8(b | m) : u8(b & ~m);
}
void CmxSetInputWiring(const QString &text, int input) { CmxSetInputWiring(PanelImage, text, input); }

QString CmxRestoreUnitText(const TPanelImage &img, int input)
{
    CheckInput(input);
    return QStringLiteral("4 ") + Tekst((img[CmxInputTypeBits] >> (input - 1)) & 1 ? txt::dnMin : txt::dnSec);
}

void CmxSetRestoreUnit(TPanelImage &img, const QString &text, int input)
{
    CheckInput(input);
    const u8 m = u8(1 << (input - 1));
    u8 &b = img[CmxInputTypeBits];
    b = text.contains(QLatin1String("min")) ? u8(b | m) : u8(b & ~m);
}
void CmxSetRestoreUnit(const QString &text, int input) { CmxSetRestoreUnit(PanelImage, text, input); }

// Rows 1 to 4 hold a count of 0 to 15 in half a byte when CmxMinor10OrLater holds. Rows 5 to 8,
// and rows 1 to 4 otherwise, are marks in CmxInputBlockFlags.
QString CmxAutoBlockText(const TPanelImage &img, int row)
{
    if (row < 1 || row > 8) RaiseRangeError("row", row, 1, 8);
    if (CmxMinor10OrLater() && row <= 4) {
        const u8 b = img[CmxInputAutoBlockCounts + (row - 1) / 2];
        return QString::number(row % 2 == 1 ? b >> 4 : b & 15);
    }
    return CmxBitMark(img, CmxInputBlockFlags, row);
}

void CmxSetAutoBlockCount(TPanelImage &img, int row, int count)
{
    if (!CmxMinor10OrLater() || row < 1 || row > 4) return;
    if (count > 15) count = 15;
    if (count < 0) count = 0;
    u8 &b = img[CmxInputAutoBlockCounts + (row - 1) / 2];
    b = (row % 2 == 1) ? u8((b & 0x0F) | (count << 4)) : u8((b & 0xF0) | count);
}
void CmxSetAutoBlockCount(int row, int count) { CmxSetAutoBlockCount(PanelImage, row, count); }

void CmxSetInputBlockFlag(TPanelImage &img, const QString &text, int row)
{
    if (row < 1 || row > 8) RaiseRangeError("row", row, 1, 8);
    CmxSetBitMark(img, CmxInputBlockFlags, text, row);
}
void CmxSetInputBlockFlag(const QString &text, int row) { CmxSetInputBlockFlag(PanelImage, text, row); }

QString CmxBitMark(const TPanelImage &img, int ofs, int n)
{
    if (n < 1 || n > 8) RaiseRangeError("bit", n, 1, 8);
    return (img[ofs] >> (n - 1)) & 1 ? QStringLiteral(" X") : QString();
}

void CmxSetBitMark(TPanelImage &img, int ofs, const QString &text, int n)
{
    if (n < 1 || n > 8) RaiseRangeError("bit", n, 1, 8);
    const u8 m = u8(1 << (n - 1));
    img[ofs] = text.isEmpty() ? u8(img[ofs] & ~m) : u8(img[ofs] | m);
}

// Bit 7 means no input; otherwise bits 5 and 6 hold the number minus 1, so 0x40 gives 3.
int CmxBlockingInput(const TPanelImage &img)
{
    const u8 b = img[CmxOptionBits2];
    return (b & 0x80) ? 0 : ((b >> 5) & 3) + 1;
}

void CmxSetBlockingInput(TPanelImage &img, int n)
{
    u8 &b = img[CmxOptionBits2];
    b &= 0x1F;
    if (n >= 1 && n <= 4) b = u8(b | ((n - 1) << 5));
    else b |= 0xE0;
}
void CmxSetBlockingInput(int n) { CmxSetBlockingInput(PanelImage, n); }

QString CmxClipModeText(const TPanelImage &img, int ofs, int o)
{
    if (o < 1 || o > 4) RaiseRangeError("output", o, 1, 4);
    switch ((img[ofs] >> (2 * o - 2)) & 3) {
    case 0: return CmxClipModeWords.value(2);
    case 1: return CmxClipModeWords.value(0);
    case 2: return CmxClipModeWords.value(1);
    default: return QString();
    }
}

void CmxSetClipMode(TPanelImage &img, const QString &text, int ofs, int o)
{
    if (o < 1 || o > 4) RaiseRangeError("output", o, 1, 4);
    // QString::contains is true for an empty text, so a missing word is ruled out first or it
    // would count as present.
    auto contains = [&text](const QString &w) { return !w.isEmpty() && text.contains(w); };
    // The bits are inverted: bit 0 is set when the second word is missing and bit 1 when the first
    // is. Both words present give 0, the first alone 1, neither 3, as CmxClipModeText reads them.
    int v = 0;
    if (!contains(CmxClipModeWords.value(1))) v |= 1;
    if (!contains(CmxClipModeWords.value(0))) v |= 2;
    const int sh = 2 * o - 2;
    img[ofs] = u8((img[ofs] & ~(3 << sh)) | (v << sh));
}
void CmxSetClipMode(const QString &text, int ofs, int o) { CmxSetClipMode(PanelImage, text, ofs, o); }

QString CmxHourMinuteText(int ofs)
{
    auto two = [](u8 b) { return IntToHexEven(b > 0x99 ? 0x99 : b); };
    const QString h = two(PanelImage[ofs]), m = two(PanelImage[ofs + 1]);
    if (h == QLatin1String("00") && m == QLatin1String("00")) return QString();
    return h + TimeSeparator() + m;
}

void CmxSetHourMinute(TPanelImage &img, const QString &text, int ofs)
{
    const QString sep = TimeSeparator();
    const int p = sep.isEmpty() ? -1 : text.indexOf(sep);
    const QString m = p < 0 ? text.left(2) : text.mid(p + sep.size(), 2);
    img[ofs] = u8(HexToInt(text.left(2)));
    img[ofs + 1] = u8(HexToInt(m));
}
void CmxSetHourMinute(const QString &text, int ofs) { CmxSetHourMinute(PanelImage, text, ofs); }

QString CmxReadAscii(const TPanelImage &img, int ofs, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        const u8 b = img[ofs + i];
        if (b < 32 || b > 127) break;
        s += QChar(b);
    }
    return s;
}

void CmxWriteAscii(TPanelImage &img, int ofs, int n, const QString &text)
{
    // Clears the whole field first, so that a shorter text leaves nothing of the old one. The text
    // then ends at the first character outside 32 to 127, while CmxWriteText drops what it does
    // not take and goes on.
    for (int i = 0; i < n; ++i) img[ofs + i] = 0;
    for (int i = 0; i < n && i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 32 || c > 127) break;
        img[ofs + i] = u8(c);
    }
}

QString CmxReadPrintable(const TPanelImage &img, int ofs, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        const u8 b = img[ofs + i];
        if (b < 32) break;
        s += QChar(b);
    }
    return s;
}

QString CmxBytesToHex(const TPanelImage &img, int ofs, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) s += IntToHexEven(img[ofs + i]);
    return s;
}

QString CmxDnsText(const TPanelImage &img, int ofs)
{
    QStringList g;
    for (int i = 0; i < 4; ++i) g << QString::number(img[ofs + i]).rightJustified(3, QLatin1Char(' '));
    return g.join(QLatin1Char('.'));
}

void CmxWriteDns(TPanelImage &img, const QString &text, int ofs)
{
    for (int i = 0; i < 4; ++i) {
        // Each group is taken from its fixed place, characters 4i to 4i+2, and not by looking for
        // dots, so the text must keep the padding that CmxDnsText gives. A missing or empty group
        // is stored as 0.
        const QString part = text.mid(4 * i, 3).trimmed();
        int n = 0, v = 0;
        while (n < part.size() && part[n] >= QLatin1Char('0') && part[n] <= QLatin1Char('9')) v = 10 * v + (part[n++].unicode() - '0');
        img[ofs + i] = u8(std::min(v, 255));
    }
}
void CmxWriteDns(const QString &text, int ofs) { CmxWriteDns(PanelImage, text, ofs); }
