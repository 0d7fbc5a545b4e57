/*
 * Turns text into telephone-keypad keys and back, and packs such keys as nibbles into the panel
 * image. Both text conversions share PagerKeyTable and a letter mode: "**" enters it and "0#"
 * leaves it, so "A1" becomes "**2*0#1#". Writing and reading share one nibble code: digits as
 * themselves, 0xA for "#", 0xB for "*", 0xE for "E", and 0xF as the filler that ends a reading.
 */
#include "core/PagerKeys.h"
#include <algorithm>
#include "core/Encodings.h"

// Digits and letters share keys ("2" is both '2' and 'B'), so the digits must stay in the first
// ten entries, which the letter search skips, and the blank must stay last as EntryOf's fallback.
// No entry may use "0#", which leaves letter mode.
const TPagerKeyEntry PagerKeyTable[PagerKeyTableSize] = {
    {'0', "0"},  {'1', "1"},  {'2', "2"},  {'3', "3"},  {'4', "4"},  {'5', "5"},  {'6', "6"},
    {'7', "7"},  {'8', "8"},  {'9', "9"},  {'A', "2*"}, {'B', "2"},  {'C', "2#"}, {'D', "3*"},
    {'E', "3"},  {'F', "3#"}, {'G', "4*"}, {'H', "4"},  {'I', "4#"}, {'J', "5*"}, {'K', "5"},
    {'L', "5#"}, {'M', "6*"}, {'N', "6"},  {'O', "6#"}, {'P', "7*"}, {'R', "7"},  {'S', "7#"},
    {'T', "8*"}, {'U', "8"},  {'V', "8#"}, {'W', "9*"}, {'X', "9"},  {'Y', "9#"}, {'Q', "1*"},
    {'.', "1"},  {'Z', "1#"}, {'-', "0*"}, {' ', "0"}};

namespace {
constexpr int FirstLetterEntry = 10;  // "A", entry 11 counted from 1

// ASCII digits only, unlike QChar::isDigit: WritePagerKeys subtracts '0' and needs 0..9.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

const TPagerKeyEntry &EntryOf(QChar c)
{
    for (const TPagerKeyEntry &e : PagerKeyTable)
        if (c == QLatin1Char(e.Char)) return e;
    return PagerKeyTable[PagerKeyTableSize - 1];  // unknown characters key as a blank
}
}

PagerKeys TextToPagerKeys(const QString &text)
{
    // A text of blanks only would be chopped to nothing, and s[0] below needs a character.
    if (!HasVisibleChars(text)) return PagerKeys();
    QString s = text;
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    const int len = s.size();
    PagerKeys keys;
    if (!IsDigit(s[0])) keys += QStringLiteral("**");
    for (int i = 0; i < len; ++i) {
        keys += QLatin1String(EntryOf(s[i]).Keys);
        if (i + 1 < len) {
            if (IsDigit(s[i]) && !IsDigit(s[i + 1])) keys += QStringLiteral("**");
            else if (!IsDigit(s[i]) && IsDigit(s[i + 1])) keys += QStringLiteral("0#");
        }
    }
    // Closes a trailing run of letters: "B" ends up as "**20##".
    if (!IsDigit(s[len - 1])) keys += QStringLiteral("0#");
    keys += QLatin1Char('#');
    return keys;
}

QString PagerKeysToText(const PagerKeys &keys)
{
    QString k;
    for (QChar c : keys)
        if (IsDigit(c) || c == QLatin1Char('*') || c == QLatin1Char('#')) k += c;
    if (k.isEmpty()) return QString();
    // Each key is judged with the one after it and the loop stops one short; the added blank lets
    // a final digit still be read.
    if (!k.endsWith(QLatin1Char('#'))) k += QLatin1Char(' ');

    QString text;
    bool letters = false;
    for (int i = 0; i + 1 < k.size(); ++i) {
        const QChar c = k[i], next = k[i + 1];
        if (c == QLatin1Char('*') && next == QLatin1Char('*')) {
            letters = true;
        } else if (IsDigit(c)) {
            if (!letters) {
                text += c;
                continue;
            }
            QString piece;
            // A digit before another digit or the end is a whole piece: in "20#" the "2" alone is
            // 'B', then "0#" leaves letter mode.
            if (next == QLatin1Char(' ') || IsDigit(next)) {
                piece = c;
            } else if (c == QLatin1Char('0') && next == QLatin1Char('#')) {
                letters = false;
                continue;
            } else {
                piece = QString(c) + next;
            }
            QChar found = QLatin1Char(' ');
            for (int e = FirstLetterEntry; e < PagerKeyTableSize; ++e)
                if (piece == QLatin1String(PagerKeyTable[e].Keys)) {
                    found = QLatin1Char(PagerKeyTable[e].Char);
                    break;
                }
            text += found;
        }
    }
    return text;
}

void WritePagerKeys(TPanelImage &buf, const PagerKeys &keys, int addr, int maxKeys)
{
    for (int i = 0; i < maxKeys / 2; ++i) buf[addr + i] = 0xFF;
    const int n = std::min<int>(maxKeys, keys.size());
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = keys[i];
        int v;
        if (IsDigit(c)) v = c.unicode() - '0';
        else if (c == QLatin1Char('#')) v = 0xA;
        else if (c == QLatin1Char('*')) v = 0xB;
        else if (c == QLatin1Char('E') || c == QLatin1Char('e')) v = 0xE;
        else continue;
        // k counts stored keys, not characters, so a skipped character leaves no gap. "123" gives
        // 0x21 0xF3; the high 0xF left by an odd count is the end mark.
        std::uint8_t &b = buf[addr + k / 2];
        if (k % 2 == 0) b = static_cast<std::uint8_t>(0xF0 + v);
        else b = static_cast<std::uint8_t>((b & 0x0F) | (v << 4));
        ++k;
    }
}

PagerKeys ReadPagerKeys(const TPanelImage &buf, int maxTextLen, int nBytes, int addr)
{
    PagerKeys keys;
    for (int i = 0; i < nBytes; ++i) {
        const std::uint8_t b = buf[addr + i];
        for (int nib : {b & 0x0F, b >> 4}) {
            QChar c;
            if (nib <= 9) c = QLatin1Char(char('0' + nib));
            else if (nib == 0xA) c = QLatin1Char('#');
            else if (nib == 0xB) c = QLatin1Char('*');
            else if (nib == 0xE) c = QLatin1Char('E');
            else return keys;  // 0xC, 0xD, 0xF end the sequence
            // Keys past maxTextLen are dropped. A completely filled field has no end nibble, so
            // nBytes ends it.
            if (keys.size() < maxTextLen) keys += c;
        }
    }
    return keys;
}
