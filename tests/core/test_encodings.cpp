/*
 * Pins how panel settings become stored bytes and text again: names, bit grids, times, BCD values,
 * telephone numbers, codes and option bits. A typical test writes a value into a small local
 * buffer, compares the exact bytes and reads the text back; the time test goes through the shared
 * PanelImage instead. Buffers are often reused within a test, so a later check can rest on bytes
 * that an earlier call left.
 */
#include <gtest/gtest.h>
#include <map>
#include <QListWidget>
#include <QRect>
#include <vector>
#include "core/Encodings.h"
#include "core/UnitConst.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Takes the place of a string grid: Cells is indexed by column, then row. Reading with [] creates
// an empty cell, so filled cells must be counted before single ones are looked at.
struct FakeGrid {
    std::map<int, std::map<int, QString>> Cells;
};
}  // namespace

TEST(Encodings, NameSlotsPadCutKeepAndDrop)
{
    // Slots count from 1 and are 16 bytes apart: slot 1 at base 16 is bytes 16 to 31, slot 3 ends
    // at byte 63, and slot 4 would pass the end, so it throws. The 'z' fill shows which bytes a
    // write left alone.
    Bytes buf(64, 'z');
    WriteName16(buf, 16, 1, QString());
    EXPECT_EQ(Bytes(buf.begin() + 16, buf.begin() + 32), Bytes(16, 'z'));
    WriteName16(buf, 16, 1, "AB");
    EXPECT_EQ(ReadName16(buf, 16, 1), QString("AB") + QString(14, ' '));
    WriteName16(buf, 16, 2, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(ReadName16(buf, 16, 2), "ABCDEFGHIJKLMNOP");
    buf[18] = 0x07;  // control bytes are dropped on reading
    EXPECT_EQ(ReadName16(buf, 16, 1), QString("AB") + QString(13, ' '));
    // A control character in the text leaves its byte as it was.
    WriteName16(buf, 0, 1, QString("X") + QChar(1) + "Y");
    EXPECT_EQ(buf[0], 'X');
    EXPECT_EQ(buf[1], 'z');
    EXPECT_EQ(buf[2], 'Y');
    EXPECT_THROW(ReadName16(buf, 16, 4), ERangeError);
    EXPECT_THROW(WriteName16(buf, 16, 4, "A"), ERangeError);
}

TEST(Encodings, LcdNamesAreStoredInMazovia)
{
    Bytes buf(32, 0);
    WriteLcdName16(buf, 0, 1, QString::fromUtf8("Ąć żŹ"));
    EXPECT_EQ(buf[0], 0x8F);
    EXPECT_EQ(buf[1], 0x8D);
    EXPECT_EQ(buf[3], 0xA7);
    EXPECT_EQ(buf[4], 0xA0);
    EXPECT_EQ(ReadLcdName16(buf, 0, 1), QString::fromUtf8("Ąć żŹ") + QString(11, ' '));
    // one character by the same rule
    EXPECT_EQ(ReadLcdChar(0x9E), QString::fromUtf8("ś"));
    EXPECT_EQ(ReadLcdChar(0x1F), QString());
    std::uint8_t b = 0x55;
    EXPECT_TRUE(WriteLcdChar(QChar(0x0141), b));  // Ł
    EXPECT_EQ(b, 0x9C);
    EXPECT_FALSE(WriteLcdChar(QChar(9), b));
    EXPECT_EQ(b, 0x9C);
}

TEST(Encodings, BitGrids)
{
    struct Case { int count; int cells; };
    // A count below 8 gives that many cells, but 12 gives just 8: the bits of an incomplete second
    // byte are left out.
    for (const Case c : {Case{3, 3}, Case{16, 16}, Case{12, 8}}) {
        SCOPED_TRACE(c.count);
        Bytes buf{0xA5, 0x0F, 0xFF};
        FakeGrid g;
        // The last two arguments are row 1 and column 2, so 0xA5 (1010 0101) puts its set bit 0 in
        // Cells[2][1] and its clear bit 1 in Cells[3][1].
        BitsToGrid(buf, 0, g, false, true, c.count, 1, 2);
        int filled = 0;
        for (auto &[col, rows] : g.Cells) filled += int(rows.size());
        EXPECT_EQ(filled, c.cells);
        EXPECT_EQ(g.Cells[2][1], " X");  // bit 0 of 0xA5
        EXPECT_EQ(g.Cells[3][1], "");
        Bytes back{0, 0, 0x77};
        GridToBits(back, 0, g, false, true, c.count, 1, 2);
        EXPECT_EQ(back[0] & ((1 << std::min(c.count, 8)) - 1), 0xA5 & ((1 << std::min(c.count, 8)) - 1));
        EXPECT_EQ(back[2], 0x77);
    }
    Bytes buf{0x01};
    FakeGrid g;
    BitsToGrid(buf, 0, g, true, false, 8, 0, 0);
    EXPECT_EQ(g.Cells[0][7], " X");  // bit 7 first: bit 0 lands last, down the column
    g.Cells[0][0] = "X";              // only " X" counts as set
    GridToBits(buf, 0, g, true, false, 8, 0, 0);
    EXPECT_EQ(buf[0], 0x01);
}

TEST(Encodings, TimeOfDay)
{
    struct R { std::uint8_t h, m; const char *text; };
    // The hour and the minute are one BCD byte each. Hour 0x24 and minute 0x60 are out of range
    // and read as a blank, as does 0x99 0x99, the pair that the writer stores for a text it cannot
    // take.
    for (const R r : {R{0x99, 0x99, " "}, R{0x07, 0x05, "07:05"}, R{0x24, 0x00, " "}, R{0x23, 0x60, " "},
                      R{0x23, 0x59, "23:59"}}) {
        PanelImage[100] = r.h;
        PanelImage[101] = r.m;
        EXPECT_EQ(ReadTimeHHMM(100), r.text) << r.text;
    }
    struct W { const char *text; std::uint8_t h, m; };
    // The hour needs two digits, so " 9:30" and "9:30" are refused. A refused text does not keep
    // the old time: both bytes become 0x99.
    for (const W w : {W{"09:30", 0x09, 0x30}, W{" 9:30", 0x99, 0x99}, W{"24:00", 0x99, 0x99},
                      W{"23:60", 0x99, 0x99}, W{"__:30", 0x99, 0x99}, W{"9:30", 0x99, 0x99},
                      W{"00:00", 0x00, 0x00}}) {
        WriteTimeHHMM(100, w.text);
        EXPECT_EQ(PanelImage[100], w.h) << w.text;
        EXPECT_EQ(PanelImage[101], w.m) << w.text;
    }
    EXPECT_THROW(ReadTimeHHMM(1023), ERangeError);
    // the separator is the character after the hour field, also when a day-period marker leads
    struct F { const char *format; const char *sep; };
    for (const F f : {F{"HH:mm:ss", ":"}, F{"h:mm AP", ":"}, F{"AP h:mm", ":"}, F{"A h:mm", ":"},
                      F{"HH.mm", "."}, F{"H'h'mm", ":"}, F{"mm", ":"}, F{"", ":"}})
        EXPECT_EQ(TimeSeparatorOf(f.format), QString(f.sep)) << f.format;
}

TEST(Encodings, BcdFormsClockAndSensitivity)
{
    EXPECT_EQ(BcdByteText(0x41), "41");
    EXPECT_EQ(BcdByteFromText("41"), 0x41);
    EXPECT_EQ(BcdByteFromNumber(150, 99), 0x99);
    Bytes buf(3, 0);
    WriteBcdPeriod(buf, 0, 1, 2, "1230");
    EXPECT_EQ(buf, (Bytes{0x00, 0x12, 0x30}));
    EXPECT_EQ(ReadBcdPeriod(buf, 0, 1, 2), "001230");
    struct C { int v; std::uint8_t b; };
    // Bit 7 is the sign and the rest a BCD amount: -12 is 0x80 | 0x12 = 0x92. On reading, 0x9F is
    // held at -19.
    for (const C c : {C{-12, 0x92}, C{19, 0x19}, C{0, 0x00}, C{-1, 0x81}}) {
        EXPECT_EQ(ClockCorrectionByte(c.v), c.b) << c.v;
        EXPECT_EQ(ReadClockCorrection(c.b), c.v) << c.v;
    }
    EXPECT_EQ(ReadClockCorrection(0x9F), -19);
    EXPECT_EQ(ReadClockCorrection(0x60 | 0x05), 5);  // bits 5 and 6 ignored
    EXPECT_EQ(ReadSensitivityMs(0), 16);
    EXPECT_EQ(ReadSensitivityMs(1), 16);
    struct S { int ms; std::uint8_t b; };
    // The unit is 16 ms, rounded and kept within 1 to 255: 24 / 16 = 1.5 gives 2, 5 ms gives 1 and
    // 5000 ms gives 255.
    for (const S s : {S{100, 6}, S{5, 1}, S{5000, 255}, S{24, 2}})
        EXPECT_EQ(SensitivityByte(s.ms), s.b) << s.ms;
}

TEST(Encodings, TelephoneNumbersBothFormsAndOrders)
{
    Bytes buf(8, 0);
    WritePhoneNumber("0221*5#", buf, 0);
    // Digits go low nibble first. Nibble A starts an escape, A 0 for * and A 1 for #, and also
    // fills the unused rest, so the text is stored as 0 2 2 1 A 0 5 A 1 and then A. The KV-5 form
    // has the same nibbles with the high one first. The plain readers stop at the first A, hence
    // "0221".
    EXPECT_EQ(buf, (Bytes{0x20, 0x12, 0x0A, 0xA5, 0xA1, 0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(ReadPhoneNumber(buf, 0), "0221*5#");
    EXPECT_EQ(ReadPhoneNumberPlain(buf, 0), "0221");
    WritePhoneNumberKV5("0221*5#", buf, 0);
    EXPECT_EQ(buf, (Bytes{0x02, 0x21, 0xA0, 0x5A, 0x1A, 0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(ReadPhoneNumberKV5(buf, 0), "0221*5#");
    EXPECT_EQ(ReadPhoneNumberPlainKV5(buf, 0), "0221");

    struct R { Bytes b; const char *newer; const char *plain; };
    // The nibbles of the third row are 1 B C A A 2 A 3 A 4 A 5: the doubled A adds no character,
    // and A followed by 2 to 5 gives a to d.
    const R rows[] = {
        {{0x21, 0x6A, 0xA3, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}, "12", "12"},  // escape then 6 ends
        {Bytes(8, 0xAA), "", ""},
        {{0xB1, 0xAC, 0x2A, 0x3A, 0x4A, 0x5A, 0xAA, 0xAA}, "1BCabcd", "1BC"},
    };
    for (const R &r : rows) {
        EXPECT_EQ(ReadPhoneNumber(r.b, 0), r.newer);
        EXPECT_EQ(ReadPhoneNumberPlain(r.b, 0), r.plain);
    }
    WritePhoneNumber("12345678901234567", buf, 0);  // 17 digits: the first 16
    EXPECT_EQ(ReadPhoneNumber(buf, 0), "1234567890123456");
    WritePhoneNumber("12 x-A3e", buf, 0);  // blanks, letters, A and e are dropped
    EXPECT_EQ(ReadPhoneNumber(buf, 0), "123");
    EXPECT_THROW(WritePhoneNumber("1", buf, 1), ERangeError);
    // the nibbles a text takes, as the writer stores them
    struct D { const char *text; int digits; };
    // An escaped character takes two nibbles, and the count is not cut at 16: fourteen digits, *
    // and 5 make 14 + 2 + 1 = 17, one more than eight bytes hold.
    for (const D &d : {D{"", 0}, D{"12 x-A3e", 3}, D{"1234567890123456", 16}, D{"12345678901234*5", 17},
                       D{"*#abcd", 12}, D{"BCDEF", 5}})
        EXPECT_EQ(PhoneNumberDigits(d.text), d.digits) << d.text;
}

TEST(Encodings, CodeCells)
{
    struct C { std::uint8_t b; const char *plain; const char *dash; const char *kv5; };
    // The low nibble is the first digit, except in the KV-5 form, which starts with the high one.
    // In 0x10 the first digit is 0: a blank without the dash, "0" with it.
    for (const C c : {C{0x00, "", "", ""}, C{0x10, " 1", "0-1", "1 "}, C{0x21, "12", "1-2", "21"},
                      C{0x0F, "F ", "F-0", " F"}}) {
        EXPECT_EQ(CodeByteText(c.b, false), c.plain) << int(c.b);
        EXPECT_EQ(CodeByteText(c.b, true), c.dash) << int(c.b);
        EXPECT_EQ(CodeByteTextKV5(c.b), c.kv5) << int(c.b);
    }
    struct T { const char *text; std::uint16_t word; std::uint16_t kv5; };
    for (const T t : {T{"12", 0x0021, 0x0012}, T{"1-2", 0x0021, 0x0012}, T{"", 0, 0}, T{" 1", 0x0010, 0x0001},
                      T{"1234", 0x2143, 0x1234}, T{"12345", 0x2143, 0x2345}}) {
        EXPECT_EQ(CodeTextToWord(t.text), t.word) << t.text;
        EXPECT_EQ(CodeTextToWordKV5(t.text), t.kv5) << t.text;
    }
    // A shown cell stored back unchanged keeps its byte (blanks are its zero digits).
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(CodeTextToWord(CodeByteText(std::uint8_t(b), false)), b);
        EXPECT_EQ(CodeTextToWord(CodeByteText(std::uint8_t(b), true)), b);
        EXPECT_EQ(CodeTextToWordKV5(CodeByteTextKV5(std::uint8_t(b))), b);
    }

    Bytes buf{0x21, 0x10, 0x00, 0x43};
    FakeGrid g;
    KodToSG(buf, 0, g, true, true, false, 1, 3, 0, 1);
    EXPECT_EQ(g.Cells[1][0], "12");
    EXPECT_EQ(g.Cells[2][0], " 1");
    EXPECT_EQ(g.Cells[3][0], "");
    KodToSG(buf, 0, g, true, false, false, 2, 2, 1, 0);
    // Two bytes now make one cell: 0x21 and 0x10 give "12" and " 1", then 0x00 gives nothing and
    // 0x43 gives "34".
    EXPECT_EQ(g.Cells[0][1], "12 1");
    EXPECT_EQ(g.Cells[0][2], "34");
    QString complaint;
    EncodingsErrorBox = [&](const QString &text, const QString &caption) { complaint = caption + "|" + text; };
    FakeGrid untouched;
    KodToSG(buf, 0, untouched, true, true, false, 3, 1, 0, 0);
    EXPECT_EQ(complaint, QString::fromUtf8("Błąd|KodToSG - błąd, zła wartość btcnt"));
    EXPECT_TRUE(untouched.Cells.empty());

    Bytes id{0x10, 0x20};
    IdentToSG(id, 0, g, false, true, false, 1, 5, 5);
    EXPECT_EQ(g.Cells[5][5], "12");
    IdentToSG(id, 0, g, false, true, true, 1, 5, 5);
    EXPECT_EQ(g.Cells[5][5], "1020");
    IdentToSG(id, 0, g, true, true, true, 1, 5, 5);
    EXPECT_EQ(g.Cells[5][5], "0102");
}

TEST(Encodings, PasswordsAndServiceCodes)
{
    Bytes buf(6, 0x77);
    EXPECT_FALSE(WritePairSwappedCode(buf, 0, "12345"));
    EXPECT_FALSE(WritePairSwappedCode(buf, 0, "1234567"));
    EXPECT_EQ(buf[0], 0x77);
    EXPECT_TRUE(WritePairSwappedCode(buf, 0, "1a2B3c"));
    EXPECT_EQ(buf[0], 0xA1);
    EXPECT_EQ(buf[1], 0xB2);
    EXPECT_EQ(buf[2], 0xC3);
    EXPECT_EQ(ReadPairSwappedCode(buf, 0), "1A2B3C");

    // Unused places hold A, whether two digits share a byte or, with the flag true, each has its
    // own. Reading drops every A, so a code that contains one comes back shorter.
    WriteServiceCode(buf, 0, false, "1234");
    EXPECT_EQ(buf[0], 0x12);
    EXPECT_EQ(buf[1], 0x34);
    EXPECT_EQ(buf[2], 0xAA);
    EXPECT_EQ(ReadServiceCode(buf, 0, false), "1234");
    WriteServiceCode(buf, 0, true, "1234");
    EXPECT_EQ(buf, (Bytes{1, 2, 3, 4, 0x0A, 0x0A}));
    EXPECT_EQ(ReadServiceCode(buf, 0, true), "1234");
    WriteServiceCode(buf, 0, false, "12A456");  // padding A vanishes wherever it stands
    EXPECT_EQ(ReadServiceCode(buf, 0, false), "12456");
}

TEST(Encodings, OptionTagsAndSmallHelpers)
{
    const int sw[4] = {10, 11, 12, 13};
    // The tag's high digit picks the switch byte, counted from 1, and its low digit the bit: 0x13
    // is sw[0], bit 3. Tag 0x50 depends on the count: 6 gives 816, 5 gives 500 + 5 and 4 gives -1.
    EXPECT_EQ(OptionTagAddress(0x13, sw, 4, 500), 10);
    EXPECT_EQ(OptionTagBit(0x13), 3);
    EXPECT_EQ(OptionTagAddress(0x47, sw, 4, 500), 13);
    EXPECT_EQ(OptionTagAddress(0x50, sw, 6, 500), 816);
    EXPECT_EQ(OptionTagAddress(0x50, sw, 5, 500), 505);
    EXPECT_EQ(OptionTagAddress(0x50, sw, 4, 500), -1);
    EXPECT_EQ(OptionTagAddress(0x60, sw, 6, 500), -1);
    Bytes img(1024, 0), ref(1024, 0);
    EXPECT_TRUE(SetOptionTagBit(img, 0x13, sw, 4, 500, true));
    EXPECT_EQ(img[10], 0x08);
    EXPECT_TRUE(OptionTagChanged(img, ref, 0x13, sw, 4, 500));
    EXPECT_FALSE(OptionTagChanged(img, ref, 0x12, sw, 4, 500));
    EXPECT_TRUE(SetOptionTagBit(img, 0x13, sw, 4, 500, false));
    EXPECT_EQ(img[10], 0x00);
    EXPECT_FALSE(SetOptionTagBit(img, 0x50, sw, 4, 500, true));
    // a switch byte or _zd_str0 the panel lacks names nothing: byte 1023 stays untouched
    const int absent[4] = {10, 1023, 12, 13};
    EXPECT_EQ(OptionTagAddress(0x21, absent, 4, 500), -1);
    EXPECT_FALSE(SetOptionTagBit(img, 0x21, absent, 4, 500, true));
    EXPECT_FALSE(OptionTagChanged(img, ref, 0x21, absent, 4, 500));
    EXPECT_EQ(img[1023], 0x00);
    EXPECT_EQ(OptionTagAddress(0x50, sw, 5, 1023), -1);
    EXPECT_FALSE(SetOptionTagBit(img, 0x50, sw, 5, 1023, true));

    EXPECT_EQ(SwapNibbles(0x5A), 0xA5);
    EXPECT_EQ(SwappedHex(0x5A7C), "A5C7");
    EXPECT_EQ(SwappedHex(0x12345), "103254");
    EXPECT_EQ(SwappedHex(0), "00");
    EXPECT_FALSE(HasVisibleChars(""));
    EXPECT_FALSE(HasVisibleChars("   "));
    EXPECT_TRUE(HasVisibleChars(QString(QChar(7)) + "a"));
    const std::uint8_t a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5};
    EXPECT_TRUE(Equal4(a, a));
    EXPECT_FALSE(Equal4(a, b));
}

TEST(Encodings, ListOverCellIsPlacedBelowTheCellCorner)
{
    QWidget parent;
    parent.resize(400, 300);
    QWidget grid(&parent);
    grid.move(10, 20);
    QListWidget list(&parent);
    list.addItems({"a", "b", "c"});
    const int itemHeight = list.sizeHintForRow(0);
    ShowListOverCell(&list, QRect(30, 40, 60, 18), &grid, 2, 100);
    // The cell's corner, the grid's position and 2 pixels add up: 30 + 10 + 2 = 42 and 40 + 20 + 2
    // = 62.
    EXPECT_EQ(list.pos(), QPoint(42, 62));
    EXPECT_EQ(list.width(), 90);
    EXPECT_EQ(list.height(), 103);
    EXPECT_EQ(list.currentRow(), 2);
    ShowListOverCell(&list, QRect(30, 230, 60, 18), &grid, 0, 100);  // little room left: the parent's edge
    EXPECT_EQ(list.height(), std::max(300 - 252, 2 * itemHeight) - 2);
}
