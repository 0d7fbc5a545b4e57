// KV-5 field encodings and the decade option tags.
#include <gtest/gtest.h>
#include <array>
#include "core/Encodings.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"

// Pins the KV-5 byte encodings with tables of input and expected bytes or text. The code,
// identifier and period tests write and read a local array at an offset, and the option tag test
// passes in its own address table. The time test has to go through the global PanelImage, because
// ReadTimeHHMM takes just an address.
TEST(Kv5Encodings, FourSecondTimeRoundsHalvesToEvenAndNeverZero)
{
    // One unit is four seconds: 6 s is 1.5 and 10 s is 2.5, and both give 2. 1 s would round to 0
    // but is raised to 1; 1030 s is capped at 255.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {5, 1}, {6, 2}, {10, 2},
                                         {14, 4}, {1018, 254}, {1020, 255}, {1030, 255}, {-4, 0}};
    for (auto [s, b] : cases) EXPECT_EQ(FourSecondByte(s), b) << s;
}

TEST(Kv5Encodings, HexCode16StoresOnlySixteenCharacters)
{
    std::array<std::uint8_t, 16> buf{};
    buf[2] = 0x5A;
    // Fifteen characters are refused as a whole, so the marker byte survives.
    EXPECT_FALSE(WriteHexCode16(buf, 2, QStringLiteral("0123456789ABCDE")));
    EXPECT_EQ(buf[2], 0x5A);
    EXPECT_TRUE(WriteHexCode16(buf, 2, QStringLiteral("0123456789ABCDEF")));
    EXPECT_EQ(buf[2], 0x01);
    EXPECT_EQ(buf[9], 0xEF);
    EXPECT_EQ(ReadHexCode16(buf, 2), QStringLiteral("0123456789ABCDEF"));
    // Eight bytes from index 9 would end at 16, one past the array.
    EXPECT_THROW(ReadHexCode16(buf, 9), ERangeError);
}

TEST(Kv5Encodings, PanelIdentifierShownTypedAndStored)
{
    struct Row { std::uint8_t b0, b1; const char *shown, *typed; };
    // A zero byte shows nothing, while a zero nibble in a non-zero byte shows as a space: 0x10
    // 0x05 gives "1  5".
    const Row rows[] = {{0x47, 0x38, "4738", "4738"}, {0x10, 0x05, "1  5", "1005"},
                        {0x00, 0x12, "12", "12"},     {0x12, 0x30, "123 ", "1230"},
                        {0x01, 0x00, " 1", "100"},    {0x00, 0x00, "", ""}};
    for (const Row &r : rows) {
        EXPECT_EQ(IdCentrText(r.b0, r.b1), QString::fromUtf8(r.shown));
        EXPECT_EQ(IdCentrDigits(r.b0, r.b1), QString::fromLatin1(r.typed));
        // The typed form stores the bytes back.
        std::array<std::uint8_t, 2> b{0xEE, 0xEE};
        // The text is right-aligned, and an empty one must still overwrite both 0xEE bytes with
        // zero.
        WriteIdCentr(b, 0, QString::fromLatin1(r.typed));
        EXPECT_EQ(b[0], r.b0) << r.typed;
        EXPECT_EQ(b[1], r.b1) << r.typed;
    }
}

TEST(Kv5Encodings, PeriodIsMinutesHoursDays)
{
    std::array<std::uint8_t, 3> b{};
    WriteKv5Period(b, 0, QStringLiteral("010230"));
    EXPECT_EQ(b, (std::array<std::uint8_t, 3>{0x30, 0x02, 0x01}));
    EXPECT_EQ(ReadKv5Period(b, 0), QStringLiteral("010230"));
    // Short text is padded on the left, so "5" is five minutes and clears the old hours and days.
    WriteKv5Period(b, 0, QStringLiteral("5"));
    EXPECT_EQ(b, (std::array<std::uint8_t, 3>{0x05, 0x00, 0x00}));
}

TEST(Kv5Encodings, OptionTag10DecadeAndBit)
{
    // The tens digit less one picks the address and the units digit, 0 to 7, the bit: tag 52 takes
    // sel[4], which is 12.
    const int sel[8] = {8, 9, 10, 11, 12, 127, 135, 126};
    const std::pair<int, int> cases[] = {{10, 8}, {17, 8}, {40, 11}, {52, 12}, {61, 127}, {74, 135},
                                         {80, 126}, {87, 126}, {18, -1}, {9, -1}, {90, -1}, {0, -1}};
    for (auto [tag, addr] : cases) EXPECT_EQ(OptionTag10Address(tag, sel), addr) << tag;
    EXPECT_EQ(OptionTag10Bit(84), 4);
    const int absent[8] = {8, NoVarAddress, 10, 11, 12, 127, 135, 126};
    EXPECT_EQ(OptionTag10Address(21, absent), -1);
}

TEST(Kv5Encodings, TimeWithANibbleAboveNineIsNotSet)
{
    // 99:99 has decimal digits throughout and still reads as blank.
    const std::pair<std::array<std::uint8_t, 2>, bool> cases[] = {
        {{0x12, 0x30}, true}, {{0x0A, 0x00}, false}, {{0x12, 0x3A}, false}, {{0x99, 0x99}, false}, {{0x23, 0x59}, true}};
    for (const auto &[b, valid] : cases) {
        PanelImage[160] = b[0];
        PanelImage[161] = b[1];
        EXPECT_EQ(ReadTimeHHMM(160).trimmed().isEmpty(), !valid) << int(b[0]) << " " << int(b[1]);
    }
}
