/*
 * Converts between raw bytes, numbers and display text, and cuts or pads strings for fixed columns
 * and file names. The byte renderers work on a TBytes view; their pointer overloads build one
 * through Span, which turns a length of zero or less into an empty view and a null pointer with a
 * positive length into a range error. Number parsers skip or stop at characters that are not
 * digits.
 */
#include "core/MyTools.h"
#include <algorithm>

namespace {

TBytes Span(const std::uint8_t *bytes, int n)
{
    if (n <= 0) return {};
    if (!bytes) RaiseRangeError("null buffer", n, 0, 0);
    return TBytes(bytes, static_cast<std::size_t>(n));
}

QChar WinChar(std::uint8_t b) { return QChar(Win1250ToUnicode(b)); }

}  // namespace

// ---- numbers and hexadecimal text ----------------------------------------

QString IntToHexEven(std::uint32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    std::uint32_t v = value;
    // The test looks at v before the shift, so 0 still yields one digit, which the padding below
    // makes 00.
    for (;;) {
        s.prepend(QChar(digits[v & 0xF]));
        const bool more = v >= 16;
        v >>= 4;
        if (!more) break;
    }
    if (s.size() % 2) s.prepend(QChar('0'));
    return s;
}

QString Hex2(unsigned b) { return IntToHexEven(b & 0xFF); }

int HexDigit(char16_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QString Chars(std::initializer_list<QChar> chars)
{
    QString s;
    for (QChar c : chars) s += c;
    return s;
}

std::uint32_t HexToInt(const QString &text)
{
    std::uint32_t v = 0;
    int count = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else continue;
        // Characters that are not hex digits are skipped. An eighth digit, leading zeros included,
        // makes the whole result 0, so at most 28 bits come back.
        if (++count > 7) return 0;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// Reads blanks, a sign, then $ or 0x for hexadecimal, and stops at the first other character: 12ab
// gives 12, text without digits 0. Nonzero negatives and values above 0xFFFFFFFF raise a range
// error. The result is the 32-bit pattern, so $FFFFFFFF comes back as -1.
std::int32_t StrToIntDef0(const QString &text)
{
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n && text[i] == QChar(' ')) ++i;
    bool neg = false;
    if (i < n && (text[i] == QChar('+') || text[i] == QChar('-'))) {
        neg = text[i] == QChar('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == QChar('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QChar('0') && (text[i + 1] == QChar('x') || text[i + 1] == QChar('X'))) {
        base = 16;
        i += 2;
    }
    constexpr unsigned long long limit = 0xFFFFFFFFull;
    unsigned long long v = 0;
    bool over = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else break;
        // After an overflow the digits are still consumed but no longer added, so v cannot wrap
        // round to a small value.
        if (!over) {
            v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            if (v > limit) over = true;
        }
    }
    if (over) RaiseRangeError("StrToIntDef0", neg ? -static_cast<long long>(limit) - 1 : static_cast<long long>(limit) + 1, 0, static_cast<long long>(limit));
    if (neg && v != 0) RaiseRangeError("StrToIntDef0", -static_cast<long long>(v), 0, static_cast<long long>(limit));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::uint8_t ByteToBcd(int n)
{
    // The tens may reach 15, the most one nibble holds: 159 becomes 0xF9, and BcdToByte turns that
    // back into 159.
    if (n < 0 || n >= 160) RaiseRangeError("ByteToBcd", n, 0, 159);
    return static_cast<std::uint8_t>((n / 10) * 16 + n % 10);
}

int BcdToByte(std::uint8_t b) { return (b >> 4) * 10 + (b & 0xF); }

std::uint32_t IpTextToInt(const QString &text)
{
    // Groups sit at fixed columns 0, 4, 8 and 12, so 13 characters are the least that reach the
    // fourth. Blank-padded groups 1, 2, 3 and 4 give 0x01020304; each is cut to its low byte.
    if (text.size() < 13) return 0;
    std::uint32_t v = 0;
    for (int g = 0; g < 4; ++g) {
        const QString part = TrimSpaces(text.mid(g * 4, 3));
        v = (v << 8) | (static_cast<std::uint32_t>(StrToIntDef0(part)) & 0xFF);
    }
    return v;
}

QDate DayMonthToDate(const QString &text)
{
    if (text.isEmpty()) return {};
    const QChar c = text[0];
    // A first character outside 0 to 3, such as the blank in " 7/05", means the day is the single
    // digit after it.
    const QString d = (c >= QChar('0') && c <= QChar('3')) ? text.mid(0, 2) : text.mid(1, 1);
    const int day = StrToIntDef0(d);
    const int month = StrToIntDef0(text.mid(3, 2));
    if (day == 0 || month == 0) return {};
    const QDate date(2000, month, day);
    return date.isValid() ? date : QDate();
}

// ---- padding, trimming, edits -------------------------------------------

QString ZeroPad(const QString &text, int n)
{
    QString s(text);
    if (s.size() < n) s.prepend(QString(n - s.size(), QChar('0')));
    return s;
}

QString ZeroPad2(const QString &text) { return text.size() == 1 ? QChar('0') + text : text; }

QString PadRight(const QString &text, int n)
{
    QString s(text);
    if (s.size() < n) s.append(QString(n - s.size(), QChar(' ')));
    return s;
}

QString TrimSpaces(const QString &text)
{
    qsizetype a = 0, b = text.size();
    while (a < b && text[a] == QChar(' ')) ++a;
    while (b > a && text[b - 1] == QChar(' ')) --b;
    return text.mid(a, b - a);
}

// Overload for a modifiable string: it changes the argument as well as returning the result. The
// cast picks the const overload; without it the function would call itself forever.
QString TrimSpaces(QString &text)
{
    text = TrimSpaces(static_cast<const QString &>(text));
    return text;
}

QString TrimRightSpaces(const QString &text)
{
    qsizetype b = text.size();
    while (b > 0 && text[b - 1] == QChar(' ')) --b;
    return text.left(b);
}

QString TrimRightSpaces(QString &text)
{
    text = TrimRightSpaces(static_cast<const QString &>(text));
    return text;
}

QString TabsToSpaces(const QString &text)
{
    QString s(text);
    s.replace(QChar('\t'), QStringLiteral("    "));
    return s;
}

QString CrToSpace(const QString &text)
{
    QString s(text);
    s.replace(QChar('\r'), QChar(' '));
    return s;
}

QString FileNameNoExt(const QString &path)
{
    // Both separators count on every platform. Without one, lastIndexOf gives -1 and the name
    // starts at 0. Only the last dot cuts: a.tar.gz becomes a.tar.
    const qsizetype slash = std::max(path.lastIndexOf(QChar('/')), path.lastIndexOf(QChar('\\')));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QChar('.'));
    return dot < 0 ? name : name.left(dot);
}

QString ListItem(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

QString MazoviaToFileName(const QByteArray &text)
{
    // The dot is replaced as well, so an extension has to be added after this call. The test runs
    // on the converted bytes.
    static const QByteArray forbidden("*,./:<>?\\|");
    QByteArray b = MazoviaToWin(text);
    for (auto &ch : b)
        if (forbidden.contains(ch)) ch = '_';
    return Win1250ToQString(b);
}

// ---- byte renderings -----------------------------------------------------

bool IsPrintableByte(std::uint8_t b)
{
    // From 128 up only the listed values count as printable; HexCharDump shows the others as hex,
    // PrintableText as a middle dot.
    if (b >= 32 && b <= 127) return true;
    switch (b) {
    case 140: case 143: case 156: case 159: case 163: case 165: case 175:
    case 179: case 185: case 191: case 198: case 202: case 209: case 211:
    case 229: case 230: case 234: case 241: case 243: case 248:
        return true;
    default:
        return false;
    }
}

QString HexDump(TBytes bytes)
{
    QString s;
    s.reserve(static_cast<qsizetype>(bytes.size()) * 3);
    for (std::uint8_t b : bytes) {
        s += IntToHexEven(b);
        s += QChar(' ');
    }
    return s;
}
QString HexDump(const std::uint8_t *bytes, int n) { return HexDump(Span(bytes, n)); }
QString HexDump(const QByteArray &bytes) { return HexDump(BytesOf(bytes)); }

// Either form takes three columns per byte, so byte i starts at column 3 * i, just as in HexDump.
QString HexCharDump(TBytes bytes)
{
    QString s;
    s.reserve(static_cast<qsizetype>(bytes.size()) * 3);
    for (std::uint8_t b : bytes) {
        if (IsPrintableByte(b)) {
            s += WinChar(b);
            s += QStringLiteral("  ");
        } else {
            s += IntToHexEven(b);
            s += QChar(' ');
        }
    }
    return s;
}
QString HexCharDump(const std::uint8_t *bytes, int n) { return HexCharDump(Span(bytes, n)); }
QString HexCharDump(const QByteArray &bytes) { return HexCharDump(BytesOf(bytes)); }

// Gives one character per byte, so a position in the text is the byte's offset; 13 gets a sign of
// its own.
QString PrintableText(TBytes bytes)
{
    QString s;
    s.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::uint8_t b : bytes) {
        if (IsPrintableByte(b)) s += WinChar(b);
        else if (b == 13) s += QChar(char16_t(0x00A4));
        else s += QChar(char16_t(0x00B7));
    }
    return s;
}
QString PrintableText(const std::uint8_t *bytes, int n) { return PrintableText(Span(bytes, n)); }
QString PrintableText(const QByteArray &bytes) { return PrintableText(BytesOf(bytes)); }

// ---- bits ----------------------------------------------------------------

QString BitsToText(std::uint16_t value, int n)
{
    n = std::min(n, 16);
    QString s;
    for (int i = 0; i < n; ++i) s += (value & BitMask[i]) ? QStringLiteral(" x") : QStringLiteral(" .");
    return s;
}

QString BitsToTextMsbFirst(std::uint16_t value, int n)
{
    n = std::min(n, 16);
    QString s;
    for (int i = n - 1; i >= 0; --i) s += (value & BitMask[i]) ? QStringLiteral("x ") : QStringLiteral(". ");
    return s;
}

// k numbers bits across bytes, so a run may cross a byte boundary. Byte 0x17 with base 1 sets 1,
// 2, 3 and 5: 1 is written, 2 turns its comma into the separator, 3 adds nothing, the clear 4
// writes 3 and a comma, then 5 follows, its comma becoming a blank at the end.
QString BitsToRangeList(TBytes bytes, int base)
{
    QString t;
    long long last = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (int j = 0; j < 8; ++j) {
            const long long k = base + 8 * static_cast<long long>(i) + j;
            if (bytes[i] & BitMask[j]) {
                if (t.isEmpty()) {
                    t = QString::number(k) + QChar(',');
                } else if (k == last + 1) {
                    if (t.endsWith(QChar(','))) t[t.size() - 1] = RangeSeparator;
                    if (!t.endsWith(RangeSeparator)) t += RangeSeparator;
                } else {
                    t += QString::number(k) + QChar(',');
                }
                // last also moves on inside a run that adds no text, since the next clear bit or
                // the end of the data writes it as the upper bound.
                last = k;
            } else if (t.endsWith(RangeSeparator)) {
                t += QString::number(last) + QChar(',');
            }
        }
    }
    if (t.endsWith(RangeSeparator)) t += QString::number(last);
    if (t.isEmpty()) t = QStringLiteral("-");
    if (t.endsWith(QChar(','))) t[t.size() - 1] = QChar(' ');
    return t;
}
QString BitsToRangeList(const std::uint8_t *bytes, int n, int base) { return BitsToRangeList(Span(bytes, n), base); }
QString BitsToList(TBytes bytes) { return BitsToRangeList(bytes, 1); }
QString BitsToList(const std::uint8_t *bytes, int n) { return BitsToRangeList(Span(bytes, n), 1); }

// ---- search --------------------------------------------------------------

int FindInBuffer(const QByteArray &pattern, TBytes buffer)
{
    const std::size_t m = static_cast<std::size_t>(pattern.size());
    // Positions count from 1, leaving 0 for not found; an empty pattern matches at 1 even in an
    // empty buffer.
    if (m == 0) return 1;
    if (buffer.size() < m) return 0;
    const auto *p = reinterpret_cast<const std::uint8_t *>(pattern.constData());
    for (std::size_t s = 0; s + m <= buffer.size(); ++s) {
        std::size_t k = 0;
        while (k < m && buffer[s + k] == p[k]) ++k;
        if (k == m) return static_cast<int>(s + 1);
    }
    return 0;
}
int FindInBuffer(const QByteArray &pattern, const std::uint8_t *buffer, int n)
{
    return FindInBuffer(pattern, Span(buffer, n));
}
