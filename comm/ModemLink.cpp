/*
 * Builds outgoing frames in two formats and XORs part of each with a key table loaded from a file.
 * The tables sit in one static record, filled on first use and shared by both scramblers. A random
 * byte in the frame picks the starting table entry and itself stays clear, so applying the same
 * XOR again restores the bytes. Helpers compute check bytes and prepare log and dial text.
 */
#include "comm/ModemLink.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "platform/T10Error.h"
#include "platform/T10Settings.h"

namespace {
struct TLinkKeys {
    bool tried = false;
    bool loaded = false;
    std::array<std::uint8_t, ModemScrambleSize> modem{};
    std::array<std::array<std::uint8_t, LinkTableSize>, LinkTableCount> kv5{};
};

TLinkKeys &Keys()
{
    static TLinkKeys k;
    return k;
}

std::function<int()> &RandomSource()
{
    static std::function<int()> f;
    return f;
}

// An empty buffer always raises, since start 0 already equals its size. An end before the start
// passes, and the callers' loops then do nothing.
void CheckRange(int size, int last, int start)
{
    if (start < 0 || start >= size) RaiseRangeError("frame start", start, 0, size - 1);
    if (last >= size) RaiseRangeError("frame end", last, 0, size - 1);
}
}  // namespace

QString LinkKeysPath()
{
    const QString set = TRegistry(RegistryKey).ReadString(QStringLiteral("LinkKeysFile"));
    if (!set.isEmpty()) return set;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("linkkeys.bin"));
}

bool LoadLinkKeys()
{
    TLinkKeys &k = Keys();
    // Clearing the record first keeps a failed reload from leaving old tables in use. With tried
    // set before any return, the accessors do not reopen a missing file for each frame; only a
    // direct call tries again.
    k = TLinkKeys();
    k.tried = true;
    const QString path = LinkKeysPath();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        LogLine(QStringLiteral("Link keys: cannot read ") + path);
        return false;
    }
    // The one extra byte requested exposes a file that is too long, so the size test rejects both
    // longer and shorter files.
    const QByteArray b = f.read(LinkKeysFileSize + 1);
    if (b.size() != LinkKeysFileSize) {
        LogLine(QStringLiteral("Link keys: %1 holds %2 bytes, %3 expected").arg(path).arg(b.size()).arg(LinkKeysFileSize));
        return false;
    }
    const auto *p = reinterpret_cast<const std::uint8_t *>(b.constData());
    std::copy(p, p + ModemScrambleSize, k.modem.begin());
    for (int t = 0; t < LinkTableCount; ++t)
        std::copy(p + ModemScrambleSize + t * LinkTableSize, p + ModemScrambleSize + (t + 1) * LinkTableSize,
                  k.kv5[static_cast<std::size_t>(t)].begin());
    k.loaded = true;
    return true;
}

bool LinkKeysAvailable()
{
    if (!Keys().tried) LoadLinkKeys();
    return Keys().loaded;
}

const std::array<std::uint8_t, ModemScrambleSize> &ModemScrambleTable()
{
    // Called for its loading effect only. The returned reference stays valid, but a later
    // LoadLinkKeys rewrites the table behind it.
    LinkKeysAvailable();
    return Keys().modem;
}

const std::array<std::uint8_t, LinkTableSize> &LinkScrambleTables(int table)
{
    LinkKeysAvailable();
    if (table < 0 || table >= LinkTableCount) RaiseRangeError("link table", table, 0, LinkTableCount - 1);
    return Keys().kv5[static_cast<std::size_t>(table)];
}

QString Kv5TableLabel(int table)
{
    if (!LinkKeysAvailable()) return QString();
    const auto &t = LinkScrambleTables(table);
    return QString::fromLatin1(reinterpret_cast<const char *>(t.data() + 24), 3);
}

QString PanelErrorLine(int code)
{
    if (code == 4) return Tekst(txt::mdHasloKompNiepoprawne);
    if (code >= 9 && code <= 14) return Tekst(txt::mdBladZegara) + QString::number(code) + QStringLiteral(").");
    return Tekst(txt::mdBladKomunikacji) + QString::number(code) + QStringLiteral(").");
}

// The byte at start gives the table position in its low seven bits. Bit 7 marks a panel error: the
// same low bits are then logged and returned as the code, and the XOR still runs.
std::uint8_t ScrambleFrame(std::uint8_t *buffer, int size, int last, int start)
{
    CheckRange(size, last, start);
    const std::uint8_t s = buffer[start];
    std::uint8_t code = 0;
    if (s & 0x80) {
        code = s & 0x7F;
        LogLine(PanelErrorLine(code));
    }
    const auto &table = ModemScrambleTable();
    int j = s & 0x7F;
    for (int k = start + 1; k <= last; ++k) {
        // The position advances before use: a start byte of 126 takes entries 127, 0, 1.
        j = j == 127 ? 0 : j + 1;
        buffer[k] ^= table[static_cast<std::size_t>(j)];
    }
    return code;
}

std::uint8_t ScrambleFrame(QByteArray &buffer, int last, int start)
{
    return ScrambleFrame(reinterpret_cast<std::uint8_t *>(buffer.data()), static_cast<int>(buffer.size()), last, start);
}

void ScrambleFrameKv5(std::uint8_t *buffer, int size, int last, int start)
{
    CheckRange(size, last, start);
    const auto &table = LinkScrambleTables(Kv5Version);
    int r = buffer[start];
    for (int k = start + 1; k <= last; ++k) {
        // Here the entry is used before advancing, unlike the modem variant: a start byte of 254
        // takes entries 254, 255, 0.
        buffer[k] ^= table[static_cast<std::size_t>(r)];
        r = r == 255 ? 0 : r + 1;
    }
}

void ScrambleFrameKv5(QByteArray &buffer, int last, int start)
{
    ScrambleFrameKv5(reinterpret_cast<std::uint8_t *>(buffer.data()), static_cast<int>(buffer.size()), last, start);
}

std::uint8_t XorCheck(const std::uint8_t *buffer, int size, int first, int last)
{
    // An empty range returns 0 before the bounds are tested.
    if (last < first) return 0;
    if (first < 0 || last >= size) RaiseRangeError("check range", last, 0, size - 1);
    std::uint8_t x = 0;
    for (int k = first; k <= last; ++k) x ^= buffer[k];
    return x;
}

std::uint8_t XorCheck(const QByteArray &buffer, int first, int last)
{
    return XorCheck(reinterpret_cast<const std::uint8_t *>(buffer.constData()), static_cast<int>(buffer.size()), first, last);
}

std::uint8_t LinkRandomByte()
{
    const int v = RandomSource() ? RandomSource()() : static_cast<int>(QRandomGenerator::system()->bounded(127));
    // Folds any int into 0..126, so -1 gives 126 and 127 gives 0. Bit 7 stays clear, which keeps
    // ScrambleFrame from taking an outgoing frame's start byte for an error code.
    return static_cast<std::uint8_t>(((v % 127) + 127) % 127);
}

void SetLinkRandomSource(std::function<int()> source) { RandomSource() = std::move(source); }

QByteArray BuildModemFrame(std::uint8_t command, std::uint8_t p1, std::uint8_t p2, const std::uint8_t password[3],
                           const QByteArray &data)
{
    QByteArray f(18, '\0');
    f[0] = f[1] = f[2] = 1;
    f[3] = char(command);
    f[4] = char(p1);
    f[5] = char(p2);
    f[6] = char(LinkRandomByte());
    for (int i = 0; i < 3; ++i) f[7 + i] = char(password[i]);
    // Bytes 3..9 are repeated at 10..16 while still plain; scrambling first would change what is
    // copied.
    for (int i = 0; i < 7; ++i) f[10 + i] = f[3 + i];
    f[17] = data.isEmpty() ? '!' : '=';
    f.append(data);
    // Without data the '!' at 17 stays clear. With 4 data bytes the range ends at 21 and takes in
    // the '='. The closing 0xFF bytes are never scrambled.
    const int last = data.isEmpty() ? 16 : 17 + static_cast<int>(data.size());
    f.append(QByteArray(3, char(0xFF)));
    ScrambleFrame(f, last, 6);
    return f;
}

QByteArray BuildKv5Frame(const char letters[2], const QByteArray &payload)
{
    QByteArray f(6, '\0');
    f[0] = f[1] = f[2] = 1;
    f[3] = letters[0];
    f[4] = letters[1];
    f[5] = char(LinkRandomByte());
    f.append(payload);
    const int p = static_cast<int>(payload.size());
    // The check covers the letters, the random byte and the plain payload, so it must precede
    // scrambling. For 2 payload bytes it spans 3..7 and lands at 8, outside the scrambled 6..7.
    f.append(char(XorCheck(f, 3, 5 + p)));
    f.append(QByteArray(3, char(0xFF)));
    if (p > 0) ScrambleFrameKv5(f, 5 + p, 5);
    return f;
}

QString MaskedHexCharDump(const QByteArray &frame, int from, int to)
{
    QByteArray b = frame;
    for (int i = std::max(0, from); i < std::min<int>(to, static_cast<int>(b.size())); ++i) b[i] = '*';
    return HexCharDump(b);
}

QString DialString(const QString &phone)
{
    QString out;
    for (const QChar c : phone) {
        // Characters outside Latin-1 become 0 and are dropped like other unlisted ones: "0E12-3F"
        // gives "0,123,,,".
        const char ch = c.toLatin1();
        if ((ch >= '0' && ch <= '9') || ch == ',' || ch == 'W') out += QLatin1Char(ch);
        else if (ch == 'D') out += QLatin1Char('W');
        else if (ch == 'E') out += QLatin1Char(',');
        else if (ch == 'F') out += QStringLiteral(",,,");
    }
    return out;
}
