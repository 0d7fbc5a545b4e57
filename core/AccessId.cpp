/*
 * Keeps the hexadecimal identifiers held in the panel image: a kind and the current DeviceType
 * give an address and a length, and each byte there becomes digits on reading and is rebuilt from
 * a pair of digits on writing. For KV10 and KV6 the display form swaps the digits within each
 * pair, which leaves the image untouched. New identifiers are drawn at random and redrawn until
 * the refusal checks for both PC and KV pass.
 */
#include "core/AccessId.h"
#include <QRandomGenerator>
#include <QStringList>
#include "core/MyTools.h"
#include "core/UnitIO.h"

namespace {
bool PairSwappedFamily() { return IsKv10(DeviceType) || IsKv6(DeviceType); }

// A pair of characters read as hexadecimal; non-digits count as nothing.
std::uint8_t PairValue(QChar a, QChar b) { return std::uint8_t(HexToInt(Chars({a, b}))); }

// Both lists are compared with an upper-cased six-digit prefix, so an entry must be six upper-case
// digits to match.
const QStringList kReservedPc{QStringLiteral("A4E1C9"), QStringLiteral("E9B2D7")};
const QStringList kReservedKv{QStringLiteral("7C0F3A"), QStringLiteral("D2E86F"), QStringLiteral("B5A0E2")};
}  // namespace

std::function<std::uint32_t(std::uint32_t)> IdentifierRandom = [](std::uint32_t bound) {
    return QRandomGenerator::system()->bounded(bound);
};

// has_cent/has_komp (KV10, KV6) and HasCent/HasKomp (KV5): the addresses of
// the built-in variable tables.
TIdentifierField IdentifierField(const QString &kind)
{
    if (kind == QStringLiteral("TRU")) return {224, 8};
    const bool pc = kind == QStringLiteral("PC");
    if (IsKv10(DeviceType)) return {pc ? 219 : 216, 3};
    if (IsKv6(DeviceType)) return {pc ? 123 : 120, 3};
    return {pc ? 144 : 152, 8};
}

namespace {
bool Present(const TIdentifierField &f) { return f.Addr >= 0 && f.Addr + f.Bytes <= 1023; }
}

QString ReadIdentifier(const TPanelImage &image, const QString &kind)
{
    const TIdentifierField f = IdentifierField(kind);
    if (!Present(f)) return QString();
    QString s;
    for (int i = 0; i < f.Bytes; ++i) s += IntToHexEven(image[f.Addr + i]);
    return s;
}

QString ReadIdentifierDisplay(const TPanelImage &image, const QString &kind)
{
    const QString k = kind == QStringLiteral("PC") ? kind : QStringLiteral("KV");
    return IdentifierDisplayOrder(ReadIdentifier(image, k));
}

void WriteIdentifier(const QString &kind, const QString &identifier)
{
    const TIdentifierField f = IdentifierField(kind == QStringLiteral("PC") ? kind : QStringLiteral("KV"));
    if (!Present(f)) return;
    // Padding to 16 characters keeps t[2 * i + 1] in range for the longest field, whose 8 bytes
    // read up to index 15.
    const QString t = identifier.leftJustified(16, ' ');
    for (int i = 0; i < f.Bytes; ++i) PanelImage[f.Addr + i] = PairValue(t[2 * i], t[2 * i + 1]);
}

QString IdentifierDisplayOrder(const QString &identifier)
{
    if (!PairSwappedFamily() || identifier.size() < 6) return identifier;
    const QString &s = identifier;
    // Swaps within each pair and drops what follows the sixth digit: "123456" becomes "214365".
    return Chars({s[1], s[0], s[3], s[2], s[5], s[4]});
}

bool IdentifierAllowed(const QString &identifier, const QString &kind)
{
    const QString first6 = identifier.left(6).toUpper();
    if (kind != QStringLiteral("KV")) return !kReservedPc.contains(first6);
    if (kReservedKv.contains(first6)) return false;
    WaitDataFileIndex();
    for (const QString &line : DataFileIndex) {
        if (line.mid(2, 6).compare(first6, Qt::CaseInsensitive) != 0) continue;
        // The current data file may hold the same identifier; a match listed under another file
        // name refuses it.
        if (line.mid(34).compare(DataFileName, Qt::CaseInsensitive) != 0) return false;
    }
    return true;
}

QString NewIdentifier(int digits)
{
    const int n = digits == 6 ? 6 : 16;
    // A replaced IdentifierRandom must sooner or later lead to an allowed value, as nothing else
    // ends this loop.
    for (;;) {
        QString s;
        for (int i = 0; i < 8; ++i) s += IntToHexEven(IdentifierRandom(255) & 0xFF);
        s = s.left(n);
        if (IdentifierAllowed(s, QStringLiteral("PC")) && IdentifierAllowed(s, QStringLiteral("KV"))) return s;
    }
}
