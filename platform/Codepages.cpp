/*
 * Converts stored texts between Mazovia, Windows-1250 and QString. Mazovia bytes reach Unicode in
 * two steps, through Windows-1250, and come back the same way in reverse. The byte step uses a
 * pair of tables built once from MazoviaLetters, one the inverse of the other, while the Unicode
 * step uses the fixed upper half table. Only the way from Unicode to bytes can lose a character,
 * and that is what the ok flag reports.
 */
#include "platform/Codepages.h"
#include <array>

const TMazoviaLetter MazoviaLetters[18] = {
    {0x86, 0xB9},  // ą
    {0x8D, 0xE6},  // ć
    {0x8F, 0xA5},  // Ą
    {0x90, 0xCA},  // Ę
    {0x91, 0xEA},  // ę
    {0x92, 0xB3},  // ł
    {0x95, 0xC6},  // Ć
    {0x98, 0x8C},  // Ś
    {0x9C, 0xA3},  // Ł
    {0x9E, 0x9C},  // ś
    {0xA0, 0x8F},  // Ź
    {0xA1, 0xAF},  // Ż
    {0xA2, 0xF3},  // ó
    {0xA3, 0xD3},  // Ó
    {0xA4, 0xF1},  // ń
    {0xA5, 0xD1},  // Ń
    {0xA6, 0x9F},  // ź
    {0xA7, 0xBF},  // ż
};

namespace {

struct TMazoviaTables {
    std::array<std::uint8_t, 256> toWin{};
    std::array<std::uint8_t, 256> toMaz{};
};

// Letters first; then the Mazovia bytes that equal some letter's Windows code
// (and are no Mazovia letter themselves) take, in ascending order, the Windows
// codes that equal a Mazovia letter's code (and are no Windows letter), also
// ascending. All other bytes stay.
TMazoviaTables BuildMazoviaTables()
{
    TMazoviaTables t;
    bool isMaz[256] = {}, isWin[256] = {};
    for (const auto &l : MazoviaLetters) {
        isMaz[l.Mazovia] = true;
        isWin[l.Win] = true;
    }
    // Each byte first stands for itself; the letters and the displaced bytes then overwrite their
    // own entries.
    for (int c = 0; c < 256; ++c) t.toWin[c] = static_cast<std::uint8_t>(c);
    for (const auto &l : MazoviaLetters) t.toWin[l.Mazovia] = l.Win;
    // Room for 18 is enough, as both lists are subsets of the 18 letter codes. Four codes occur on
    // both sides (8F, 9C, A3, A5), so each list gets 14.
    std::uint8_t from[18], to[18];
    int nf = 0, nt = 0;
    for (int c = 0; c < 256; ++c) {
        if (isWin[c] && !isMaz[c]) from[nf++] = static_cast<std::uint8_t>(c);
        if (isMaz[c] && !isWin[c]) to[nt++] = static_cast<std::uint8_t>(c);
    }
    // Pairs the lists by position: the lowest entries are 8C and 86, so Mazovia 8C becomes Windows
    // 86.
    for (int i = 0; i < nf && i < nt; ++i) t.toWin[from[i]] = to[i];
    // The inversion needs toWin to be a permutation. If two bytes shared a code, the later one
    // would overwrite the earlier and a round trip would change the text.
    for (int c = 0; c < 256; ++c) t.toMaz[t.toWin[c]] = static_cast<std::uint8_t>(c);
    return t;
}

const TMazoviaTables &MazTables()
{
    // Built at the first call; C++ makes that initialisation happen once even when several threads
    // arrive together.
    static const TMazoviaTables t = BuildMazoviaTables();
    return t;
}

// Windows-1250, upper half.
constexpr char16_t Win1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

}  // namespace

std::uint8_t MazoviaToWinChar(std::uint8_t c) { return MazTables().toWin[c]; }
std::uint8_t WinToMazoviaChar(std::uint8_t c) { return MazTables().toMaz[c]; }

QByteArray MazoviaToWin(const QByteArray &text)
{
    QByteArray r(text);
    // The cast to an unsigned byte matters where char is signed: B9 would otherwise be a negative
    // index.
    for (auto &ch : r) ch = static_cast<char>(MazoviaToWinChar(static_cast<std::uint8_t>(ch)));
    return r;
}

QByteArray WinToMazovia(const QByteArray &text)
{
    QByteArray r(text);
    for (auto &ch : r) ch = static_cast<char>(WinToMazoviaChar(static_cast<std::uint8_t>(ch)));
    return r;
}

char16_t Win1250ToUnicode(std::uint8_t c)
{
    // The table starts at 0x80, so B9 reads entry 0x39, which is 0x0105.
    return c < 0x80 ? char16_t(c) : Win1250High[c - 0x80];
}

int UnicodeToWin1250(char16_t u)
{
    if (u < 0x80) return u;
    for (int i = 0; i < 128; ++i)
        if (Win1250High[i] == u) return 0x80 + i;
    return -1;
}

QString Win1250ToQString(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char ch : bytes) s.append(QChar(Win1250ToUnicode(static_cast<std::uint8_t>(ch))));
    return s;
}

QByteArray QStringToWin1250(const QString &text, bool *ok)
{
    QByteArray r;
    r.reserve(text.size());
    bool all = true;
    // Goes by UTF-16 units, so a character stored as a surrogate pair gives two '?'.
    for (QChar ch : text) {
        const int c = UnicodeToWin1250(ch.unicode());
        if (c < 0) all = false;
        r.append(static_cast<char>(c < 0 ? '?' : c));
    }
    if (ok) *ok = all;
    return r;
}

QString MazoviaToQString(const QByteArray &bytes) { return Win1250ToQString(MazoviaToWin(bytes)); }

QByteArray QStringToMazovia(const QString &text, bool *ok)
{
    // The second step cannot fail and leaves '?' unchanged, so ok from the first step holds for
    // the whole conversion.
    return WinToMazovia(QStringToWin1250(text, ok));
}
