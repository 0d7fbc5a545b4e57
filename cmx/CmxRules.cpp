/*
 * Turns a module's version text into the facts the rest of the program works by: its family, last
 * block index, caption and the image addresses to be masked. The family is worked out first, and
 * the block count and the secret ranges follow from it. The session calls these rules while it
 * identifies a module, steps through blocks and writes its log. The shared variables hold the
 * values for the layout in use, and one setting is kept in the registry as a packed record.
 */
#include "cmx/CmxRules.h"
#include <cstring>
#include "cmx/UnitGSM.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/crcpack.h"
#include "platform/T10Settings.h"

TCmxCharSet CmxTextChars;
TCmxCharSet CmxNumberKeys = CmxCharRange('0', '9');
int CmxLastBlock = 63;
std::uint8_t CmxStatusToggle = 0;
QStringList CmxClipModeWords = {QStringLiteral("b"), QStringLiteral("m"), QStringLiteral("bm")};
TCmxFamily CmxCurrentFamily = TCmxFamily::Cmx4;

// Both ends are included, and first above last gives an empty set. Bounds must stay within 0-255,
// because bitset::set throws for a position outside the set.
TCmxCharSet CmxCharRange(int first, int last)
{
    TCmxCharSet s;
    for (int c = first; c <= last; ++c) s.set(std::size_t(c));
    return s;
}

TCmxCharSet CmxChars(const QString &chars)
{
    TCmxCharSet s;
    for (QChar c : chars)
        if (c.unicode() < 256) s.set(c.unicode());
    return s;
}

TCmxCharSet CmxRestrictedTextChars()
{
    TCmxCharSet s = CmxCharRange(32, 126);
    for (char c : {'"', '\'', '<', '>', '?', '\\', '^', '_', '`', '|', '~'}) s.reset(std::size_t(c));
    return s;
}

// The LT-2 range is tested first because its texts also sort below "4.00". Everything else below
// "4.00", the empty text included, is Lt1, so a result here doesn't mean the version is supported.
TCmxFamily CmxFamilyOf(const QString &v)
{
    if (v >= CmxLt2FirstVersion && v <= CmxLt2LastVersion) return TCmxFamily::Lt2;
    if (v < QLatin1String("4.00")) return TCmxFamily::Lt1;
    return TCmxFamily::Cmx4;
}

bool CmxVersionSupported(const QString &v)
{
    // An empty text sorts below "1.10" and would otherwise pass the first test.
    if (v.isEmpty()) return false;
    return v <= QLatin1String("1.10") || (v >= CmxLt2FirstVersion && v <= CmxLt2LastVersion) ||
           (v >= QLatin1String("4.00") && v <= QLatin1String("4.10"));
}

int CmxLastBlockFor(const QString &v)
{
    switch (CmxFamilyOf(v)) {
    case TCmxFamily::Lt2: return 48;
    case TCmxFamily::Cmx4: return 63;
    case TCmxFamily::Lt1: break;
    }
    // Two steps add up: "1.07" gives 4, "1.08" gives 6 and "1.09" gives 6 + 3 = 9.
    return (v < QLatin1String("1.08") ? 4 : 6) + (v >= QLatin1String("1.09") ? 3 : 0);
}

QString CmxModuleVersion() { return FormCMX4 ? FormCMX4->Session().ModuleVersion : QString(); }

bool CmxVersionAbove402()
{
    const QString v = CmxModuleVersion();
    // LT-2 versions such as "2.10" sort below "4.02", so they are let in by their first digit.
    return v.isEmpty() || v > QLatin1String("4.02") || v.startsWith(QLatin1Char('2'));
}

bool CmxMinor10OrLater()
{
    const QString v = CmxModuleVersion();
    // Compares only the two digits after the point, whatever the family: "2.10" and "4.10" pass,
    // "4.09" does not.
    return v.isEmpty() || v.mid(2, 2) >= QLatin1String("10");
}

QString CmxEngineName(std::uint8_t code)
{
    switch (code) {
    case 12: case 25: return QStringLiteral("GM47");
    case 26: return QStringLiteral("GS64");
    case 27: case 33: case 40: return QStringLiteral("SIM300CZ");
    case 28: case 34: return QStringLiteral("Enabler-II G");
    default: return QStringLiteral("???");
    }
}

void CmxModemFormats(std::uint8_t code, QStringList &list)
{
    list.clear();
    switch (code) {
    case 12: case 25:
        list << "auto" << "2400 V.22bis" << "4800 V.32" << "9600 V.32" << "9600 V.34" << "14400 V.34"
             << "19200 V.34" << "28800 V.34" << "2400 V.110 ISDN" << "4800 V.110 ISDN" << "9600 V.110 ISDN"
             << "14400 V.110 ISDN" << "19200 V.110 ISDN" << "28800 V.110 ISDN" << "38400 V.110 ISDN"
             << "48000 V.110 ISDN" << "56000 V.110 ISDN";
        break;
    case 26:
        list << "2400 V.22bis" << "4800 V.32" << "9600 V.32" << "14400 V.34" << "2400 V.110 ISDN"
             << "4800 V.110 ISDN" << "9600 V.110 ISDN";
        break;
    case 27: case 33:
        list << "auto" << "300 V.21" << "1200 V.22" << "1200/75 V.23" << "2400 V.22bis" << "2400 V.26ter"
             << "4800 V.32" << "9600 V.32" << "9600 V.34" << "14400 V.34" << "300 V.110" << "1200 V.110/X.31"
             << "2400 V.110/X.31" << "4800 V.110/X.31" << "9600 V.110/X.31" << "14400 V.110/X.31";
        break;
    case 28: case 34:
        list << "auto" << "300 V.21" << "1200 V.22" << "1200/75 V.23" << "2400 V.22bis" << "2400 V.26ter"
             << "4800 V.32" << "9600 V.32" << "9600 V.34" << "14400 V.32" << "300 V.110" << "1200 V.110"
             << "2400 V.110/X.31" << "4800 V.110/X.31" << "9600 V.110/X.31" << "14400 V.110/X.31";
        break;
    default:
        list << "???";
    }
}

QString CmxModuleCaption(const QString &v)
{
    QString model;
    // The empty text is caught here because at(0) needs at least one character; the zero falls to
    // the default.
    switch (v.isEmpty() ? char16_t(0) : v.at(0).unicode()) {
    case '4': model = QStringLiteral(" CMX-4 "); break;
    case '1': model = QStringLiteral(" CMX LT-1 "); break;
    case '2': model = QStringLiteral(" CMX LT-2 "); break;
    default: return QStringLiteral("???");
    }
    return Tekst(txt::cxModul) + model + Tekst(txt::cxWersja).toLower() + v;
}

bool CmxSecretByte(int a, TCmxFamily f)
{
    // Both ends count: for Cmx4, 765 is secret and 766 is not.
    auto in = [a](int first, int last) { return a >= first && a <= last; };
    switch (f) {
    case TCmxFamily::Cmx4: return in(756, 765) || in(854, 855);
    case TCmxFamily::Lt1: return in(30, 34);
    case TCmxFamily::Lt2: return in(30, 34) || in(608, 619) || in(624, 635) || in(704, 727);
    }
    return false;
}

bool CmxSecretByte(int a) { return CmxSecretByte(a, CmxCurrentFamily); }

namespace {
constexpr int AccessCodeRecordSize = 32;
const QString AccessCodeName = QStringLiteral("CmxLtAccessCode");
}

// Byte 4 of the unpacked record holds the code's length and the code starts at byte 5. A missing
// value, a wrong size, a failed unpack or a length outside 1-6 all give the default.
QString CmxLtAccessCode()
{
    const QString fallback = QStringLiteral("000000");
    TRegistry r(RegistryKey);
    if (!r.ValueExists(AccessCodeName)) return fallback;
    QByteArray b = r.ReadBinary(AccessCodeName);
    if (b.size() != AccessCodeRecordSize) return fallback;
    auto *p = reinterpret_cast<std::uint8_t *>(b.data());
    if (!UnpackRecord(p, AccessCodeRecordSize, UsersBlockKey())) return fallback;
    const int n = p[4];
    if (n < 1 || n > 6) return fallback;
    return QString::fromLatin1(b.mid(5, n));
}

void SetCmxLtAccessCode(const QString &code)
{
    QByteArray b(AccessCodeRecordSize, 0);
    // Cut to six characters, the longest length the reader accepts. "1234" stores 4 in byte 4 and
    // the digits in bytes 5-8; an empty code stores 0 and so reads back as the default.
    const QByteArray t = code.toLatin1().left(6);
    b[4] = char(t.size());
    std::memcpy(b.data() + 5, t.constData(), size_t(t.size()));
    PackRecord(reinterpret_cast<std::uint8_t *>(b.data()), AccessCodeRecordSize, UsersBlockKey());
    TRegistry r(RegistryKey);
    r.WriteBinary(AccessCodeName, b);
}

// Repeats the initial values at the top of the file, so a change to one must be made in the other.
void ResetCmxValues()
{
    CmxTextChars.reset();
    CmxNumberKeys = CmxCharRange('0', '9');
    CmxLastBlock = 63;
    CmxStatusToggle = 0;
    CmxClipModeWords = {QStringLiteral("b"), QStringLiteral("m"), QStringLiteral("bm")};
    CmxCurrentFamily = TCmxFamily::Cmx4;
}
