/*
 * Pins the results of small helpers for numbers, dates, texts, code pages, byte dumps, bit lists
 * and buffer search, mostly by running tables of inputs against expected values. The tests change
 * no shared state, so their order does not matter. The code-page test follows a letter from its
 * Mazovia byte to its Windows-1250 byte and on to Unicode, then checks whole conversions against
 * their inverses. Unfit input may throw ERangeError, give an empty or zero result, or be cut,
 * depending on the helper.
 */
#include <gtest/gtest.h>
#include <QSet>
#include "core/MyTools.h"

namespace {

const QString RS(RangeSeparator);
QString L(const char *s) { return QString::fromUtf8(s); }

}  // namespace

TEST(MyToolsHex, IntToHexEvenAndHexToInt)
{
    const struct { std::uint32_t v; const char *hex; } cases[] = {
        {0, "00"}, {10, "0A"}, {255, "FF"}, {256, "0100"}, {300, "012C"},
        {4096, "1000"}, {65535, "FFFF"}, {0x12345, "012345"}, {0xFFFFFFFFu, "FFFFFFFF"},
    };
    for (const auto &c : cases) EXPECT_EQ(IntToHexEven(c.v), QString(c.hex)) << c.v;

    // Characters that are not hex digits are skipped, so the x in 0x10 vanishes and the leading 0
    // adds nothing. Seven digits still convert, while the eight of 12345678 give 0.
    const struct { const char *text; std::uint32_t v; } back[] = {
        {"", 0}, {"xyz -", 0}, {"1A-2b", 0x1A2B}, {"FFFFFFF", 268435455u},
        {"12345678", 0}, {"0x10", 0x10}, {"ff", 255},
    };
    for (const auto &c : back) EXPECT_EQ(HexToInt(c.text), c.v) << c.text;
}

TEST(MyToolsNumbers, StrToIntDef0ReadsLeadingNumber)
{
    // Blanks before the number are skipped but a tab is not. Values up to 4294967295 are accepted
    // and their 32 bits reread as signed, hence -1; beyond that, or for -1 itself, the helper
    // throws instead of returning 0.
    const struct { const char *text; std::int32_t v; } cases[] = {
        {"", 0}, {"abc", 0}, {"12abc", 12}, {" 7", 7}, {"+5", 5}, {"-0", 0},
        {"$1F", 31}, {"0x10", 16}, {"0XfF", 255}, {"$", 0}, {"\t7", 0},
        {"4294967295", -1}, {"2147483648", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto &c : cases) EXPECT_EQ(StrToIntDef0(c.text), c.v) << c.text;
    for (const char *bad : {"-1", "4294967296", "99999999999999999999999", "$100000000"})
        EXPECT_THROW(StrToIntDef0(bad), ERangeError) << bad;
}

TEST(MyToolsNumbers, BcdIpAndDate)
{
    EXPECT_EQ(ByteToBcd(45), 0x45);
    EXPECT_EQ(ByteToBcd(0), 0x00);
    EXPECT_EQ(ByteToBcd(99), 0x99);
    // The tens may exceed 9 as long as they fit a nibble: 159 is 15 tens and 9, so 0xF9. 160 would
    // need 16 tens and throws.
    EXPECT_EQ(ByteToBcd(159), 0xF9);
    EXPECT_THROW(ByteToBcd(160), ERangeError);
    EXPECT_THROW(ByteToBcd(-1), ERangeError);
    EXPECT_EQ(BcdToByte(0x45), 45);
    EXPECT_EQ(BcdToByte(0x1A), 20);
    for (int n = 0; n < 100; ++n) EXPECT_EQ(BcdToByte(ByteToBcd(n)), n);

    EXPECT_EQ(IpTextToInt("192.168.001.010"), 0xC0A8010Au);
    EXPECT_EQ(IpTextToInt(" 10.  0.  0.  1"), 0x0A000001u);
    EXPECT_EQ(IpTextToInt("192.168.001.1"), 0xC0A80101u);
    EXPECT_EQ(IpTextToInt("192.168.001."), 0u);
    EXPECT_EQ(IpTextToInt("300.000.000.000"), 0x2C000000u);  // low byte only

    EXPECT_EQ(DayMonthToDate(""), QDate());
    EXPECT_EQ(DayMonthToDate("31-02"), QDate());
    EXPECT_EQ(DayMonthToDate("00-05"), QDate());
    EXPECT_EQ(DayMonthToDate("12-00"), QDate());
    EXPECT_EQ(DayMonthToDate(" 5-03"), QDate(2000, 3, 5));
    // The year is fixed at 2000, a leap year, so 29 February is valid.
    EXPECT_EQ(DayMonthToDate("29-02"), QDate(2000, 2, 29));
    EXPECT_EQ(DayMonthToDate("15-13"), QDate());
}

TEST(MyToolsText, PaddingTrimmingEdits)
{
    EXPECT_EQ(ZeroPad("7", 3), "007");
    EXPECT_EQ(ZeroPad("12345", 3), "12345");
    EXPECT_EQ(ZeroPad("", 2), "00");
    // Unlike ZeroPad with width 2, an empty text stays empty here.
    EXPECT_EQ(ZeroPad2(""), "");
    EXPECT_EQ(ZeroPad2("7"), "07");
    EXPECT_EQ(ZeroPad2("123"), "123");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadRight("abcde", 4), "abcde");

    // The leading tab is not a blank, so it stays and also protects the blank behind it.
    QString s = "\t a b  ";
    EXPECT_EQ(TrimSpaces(s), "\t a b");
    EXPECT_EQ(s, "\t a b");  // in place
    s = "  x  ";
    EXPECT_EQ(TrimRightSpaces(s), "  x");
    EXPECT_EQ(s, "  x");
    EXPECT_EQ(TrimSpaces(QString("   ")), "");

    // A tab becomes four blanks whatever its column; a tab stop at column 4 would add only three
    // here.
    EXPECT_EQ(TabsToSpaces("a\tb"), "a    b");
    EXPECT_EQ(CrToSpace("a\rb\r"), "a b ");
    EXPECT_EQ(FileNameNoExt("/home/u/Dane/Sklep.K04"), "Sklep");
    EXPECT_EQ(FileNameNoExt("C:\\Dane\\a.b.K5A"), "a.b");
    EXPECT_EQ(FileNameNoExt("noext"), "noext");
    const QStringList list{"a", "b"};
    EXPECT_EQ(ListItem(list, 1), "b");
    EXPECT_EQ(ListItem(list, 2), "");
    EXPECT_EQ(ListItem(list, -1), "");
}

TEST(MyToolsCodePage, MazoviaLettersAndFullRoundTrip)
{
    // The 18 letters both ways, shown as Unicode.
    const QString letters = L("ąćĄĘęłĆŚŁśŹŻóÓńŃźż");
    // Letter i is compared with entry i of MazoviaLetters, so the text must keep the table's
    // order.
    ASSERT_EQ(letters.size(), 18);
    for (int i = 0; i < 18; ++i) {
        const auto &l = MazoviaLetters[i];
        EXPECT_EQ(MazoviaToWinChar(l.Mazovia), l.Win);
        EXPECT_EQ(WinToMazoviaChar(l.Win), l.Mazovia);
        EXPECT_EQ(QChar(Win1250ToUnicode(l.Win)), letters[i]) << i;
    }
    EXPECT_EQ(MazoviaToQString(QByteArray("\x86\x8d\x8f\x90\x91\x92\x95\x98\x9c\x9e\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7")), letters);
    EXPECT_EQ(QStringToMazovia(letters), QByteArray("\x86\x8d\x8f\x90\x91\x92\x95\x98\x9c\x9e\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7"));

    // Every byte survives each round trip, and the maps are bijections.
    QByteArray all(256, 0);
    for (int c = 0; c < 256; ++c) all[c] = static_cast<char>(c);
    EXPECT_EQ(WinToMazovia(MazoviaToWin(all)), all);
    EXPECT_EQ(MazoviaToWin(WinToMazovia(all)), all);
    bool ok = false;
    EXPECT_EQ(QStringToWin1250(Win1250ToQString(all), &ok), all);
    EXPECT_TRUE(ok);
    EXPECT_EQ(QStringToMazovia(MazoviaToQString(all), &ok), all);
    EXPECT_TRUE(ok);
    QSet<char16_t> seen;
    // 256 distinct characters mean that no two bytes share one, which the way back from Unicode
    // depends on.
    for (int c = 0; c < 256; ++c) seen.insert(Win1250ToUnicode(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(seen.size(), 256);

    // ASCII and bytes that are neither a letter nor a letter's code stay.
    for (int c = 0; c < 256; ++c) {
        bool involved = false;
        for (const auto &l : MazoviaLetters) involved |= (c == l.Mazovia || c == l.Win);
        if (!involved) {
            EXPECT_EQ(MazoviaToWinChar(static_cast<std::uint8_t>(c)), c) << c;
        }
    }
    // The bytes that would collide with a letter's code trade places; pinned,
    // as texts already shown and typed depend on them.
    const std::uint8_t from[14] = {0x8C, 0x9F, 0xAF, 0xB3, 0xB9, 0xBF, 0xC6, 0xCA, 0xD1, 0xD3, 0xE6, 0xEA, 0xF1, 0xF3};
    // The 18 letters have 18 codes in each code page, but 0x8F, 0x9C, 0xA3 and 0xA5 occur in both
    // sets. That leaves 14 codes on each side, paired in ascending order.
    const std::uint8_t to[14] = {0x86, 0x8D, 0x90, 0x91, 0x92, 0x95, 0x98, 0x9E, 0xA0, 0xA1, 0xA2, 0xA4, 0xA6, 0xA7};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(MazoviaToWinChar(from[i]), to[i]);
        EXPECT_EQ(WinToMazoviaChar(to[i]), from[i]);
    }
    EXPECT_EQ(MazoviaToWin(QByteArray()), QByteArray());
    EXPECT_EQ(MazoviaToWin("Alarm 1"), QByteArray("Alarm 1"));

    EXPECT_EQ(QStringToWin1250(L("ok\u4e2d"), &ok), QByteArray("ok?"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(Win1250ToQString("\xf7\xa4\xb7\x80"), L("÷¤·€"));
}

TEST(MyToolsCodePage, MazoviaToFileName)
{
    // Comma and dot are replaced as well as the characters file systems refuse, so the result has
    // no extension of its own. The blank after \x86 ends that escape; the letter a would otherwise
    // be read as a further hex digit.
    EXPECT_EQ(MazoviaToFileName(QByteArray("Sklep \x9e\x86 a*b,c.d/e:f<g>h?i\\j|k")), L("Sklep śą a_b_c_d_e_f_g_h_i_j_k"));
}

TEST(MyToolsDump, HexCharAndPrintable)
{
    const std::uint8_t b[] = {1, 171};
    EXPECT_EQ(HexDump(b, 2), "01 AB ");
    EXPECT_EQ(HexDump(b, 0), "");
    const std::uint8_t c[] = {'A', 0x00, 0xB9, 0xE5, 0x7F, 0x80, 13};
    // Each byte takes three columns, as a character and two blanks or as two hex digits and one.
    // 0x80 is shown in hex although Windows-1250 has a character for it.
    EXPECT_EQ(HexCharDump(c, 7), L("A  00 ą  ĺ  \x7f  80 0D "));
    EXPECT_EQ(HexCharDump(c, 0), "");
    EXPECT_EQ(PrintableText(c, 7), L("A·ąĺ\x7f·¤"));
    EXPECT_EQ(HexDump(QByteArray("\x01\xab", 2)), "01 AB ");
    const CheckedArray<std::uint8_t, 4> img{{9, 8, 7, 6}};
    EXPECT_EQ(HexDump(BytesOf(img, 1, 2)), "08 07 ");
    EXPECT_THROW(BytesOf(img, 3, 2), ERangeError);
    EXPECT_THROW(BytesOf(img, -1, 1), ERangeError);
}

TEST(MyToolsBits, BitMaskAndBitsToText)
{
    EXPECT_EQ(BitMask[0], 1u);
    EXPECT_EQ(BitMask[31], 2147483648u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(BitMask[i], std::uint32_t(1) << i);
    EXPECT_THROW(BitMask[32], ERangeError);
    EXPECT_EQ(RangeSeparator.unicode(), 0xF7);
    EXPECT_EQ(UnicodeToWin1250(RangeSeparator.unicode()), RangeSeparatorByte);

    EXPECT_EQ(BitsToText(5, 4), " x . x .");
    EXPECT_EQ(BitsToText(5, 0), "");
    // The value has 16 bits, so asking for 20 still yields 16 marks.
    EXPECT_EQ(BitsToText(0xFFFF, 20), QString(" x").repeated(16));
    EXPECT_EQ(BitsToTextMsbFirst(5, 4), ". x . x ");
    EXPECT_EQ(BitsToTextMsbFirst(0x8000, 16), "x " + QString(". ").repeated(15));
}

TEST(MyToolsBits, RangeLists)
{
    // Bit 0 of the first byte stands for the number given as base. In 0b01011101 bits 0, 2, 3, 4
    // and 6 are set, so with base 1 the list is 1, 3 to 5, and 7. Two neighbours already form a
    // range. The trailing blank is part of the result, but the all-ones rows have none.
    const struct { std::vector<std::uint8_t> bytes; int base; QString text; } cases[] = {
        {{0b01011101}, 1, "1,3" + RS + "5,7 "},
        {{0b00000100}, 1, "3 "},
        {{0b00001100}, 1, "3" + RS + "4 "},
        {{0b00111011}, 1, "1" + RS + "2,4" + RS + "6 "},
        {{0xFF}, 1, "1" + RS + "8"},
        {{0x00}, 1, "-"},
        {{}, 1, "-"},
        {{0x80, 0x01}, 1, "8" + RS + "9 "},     // a run across bytes
        {{0x80, 0x03, 0x80}, 0, "7" + RS + "9,23 "},
        {{0x01}, 0, "0 "},
        {{0xFF, 0xFF}, 1, "1" + RS + "16"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BitsToRangeList(TBytes(c.bytes), c.base), c.text) << c.text.toStdString();
    const std::uint8_t one = 0b01011101;
    EXPECT_EQ(BitsToList(&one, 1), "1,3" + RS + "5,7 ");
}

TEST(MyToolsSearch, FindInBuffer)
{
    // Positions count from 1, so 0 is free to mean not found. PCF fills positions 5 to 7: a length
    // of 7 is enough, 6 is not.
    const std::uint8_t buf[] = {0x01, 'O', 'K', '.', 'P', 'C', 'F', 'x'};
    EXPECT_EQ(FindInBuffer(QByteArray("\x01OK.PCF"), buf, 8), 1);
    EXPECT_EQ(FindInBuffer("PCF", buf, 8), 5);
    EXPECT_EQ(FindInBuffer("PCF", buf, 7), 5);   // just fits
    EXPECT_EQ(FindInBuffer("PCF", buf, 6), 0);   // pattern beyond n
    EXPECT_EQ(FindInBuffer("OK.PCFxyz", buf, 8), 0);
    EXPECT_EQ(FindInBuffer("", buf, 0), 1);
    EXPECT_EQ(FindInBuffer("Q", buf, 8), 0);
    EXPECT_EQ(FindInBuffer("KK", buf, 8), 0);
}
