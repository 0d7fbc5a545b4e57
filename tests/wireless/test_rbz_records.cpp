// TRU-100 image: value helpers, device lookups and the configuration byte forms.
#include <gtest/gtest.h>
#include "core/UnitConst.h"
#include "tests/shell/ShellTestUtil.h"
#include "wireless/RbzImage.h"

namespace {
// Fills position p, counted from 1, in the working image only; PanelImageRef stays as it was. The
// serial is stored low byte first, and the type goes into a separate table indexed by p - 1.
// Serial 0 with type 0 empties the position again, which the free-slot test relies on.
void PutDevice(int p, std::uint32_t serial24, std::uint8_t type)
{
    const int a = RbzRecordAddr(p);
    PanelImage[a] = serial24 & 0xFF;
    PanelImage[a + 1] = (serial24 >> 8) & 0xFF;
    PanelImage[a + 2] = (serial24 >> 16) & 0xFF;
    PanelImage[rbz::TypeAddr + p - 1] = type;
}
}  // namespace

TEST(RbzValues, SignalPercentThresholdAndSerialText)
{
    // The rows fit (raw - 20) * 100 / 40, truncated and held to 0..100: raw 21 gives 2.5, so 2,
    // and raw 59 gives 97.5, so 97.
    const std::pair<int, int> signal[] = {{19, 0}, {20, 0}, {21, 2}, {40, 50}, {59, 97}, {60, 100}, {255, 100}, {0, 0}};
    for (auto [raw, pct] : signal) EXPECT_EQ(SignalPercent(std::uint8_t(raw)), pct) << raw;
    // A time between two steps takes the higher one: 300 ms is exactly index 7, while 301 ms
    // already needs index 8, which stands for 500 ms. Index 31 is the ceiling.
    const std::pair<int, int> thr[] = {{20, 0}, {21, 1}, {140, 6}, {300, 7}, {301, 8}, {5100, 31}, {6000, 31}, {0, 0}};
    for (auto [ms, idx] : thr) EXPECT_EQ(ThresholdIndex(ms), idx) << ms;
    EXPECT_EQ(ThresholdMs(8), 500);
    EXPECT_EQ(SerialText(0x002710), QStringLiteral("0010000"));
    EXPECT_EQ(SerialText(0xF12345), QStringLiteral("0074565"));  // low 20 bits only
}

TEST(RbzValues, LinkQualityFollowsExpectedPolls)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(10, 0));
    const double s = DateTimeValue(start);
    struct Row { int secs, misses, want; };
    // 255 lies outside the percent range and means no figure: under 240 s elapsed, a clock before
    // the start, or more misses than polls expected. The 480 s rows fit nine expected polls: three
    // missed leave 6/9, truncated to 66, nine leave 0, and ten give 255.
    const Row rows[] = {{239, 0, 255}, {240, 0, 100}, {480, 3, 66}, {480, 10, 255}, {480, 9, 0}, {-10, 0, 255}};
    for (const Row &r : rows) EXPECT_EQ(LinkQualityPercent(r.misses, 12, s, start.addSecs(r.secs)), r.want) << r.secs << "/" << r.misses;
    EXPECT_EQ(LinkQualityPercent(0, 12, 0, start.addSecs(1000)), 255);   // no test start
    EXPECT_EQ(LinkQualityPercent(255, 12, s, start.addSecs(10000)), 255);
}

TEST(RbzValues, VersionRulesAndBusModes)
{
    EXPECT_EQ(RbzVersionText(1, 0, 6), QStringLiteral("1.06"));
    for (auto v : {"1.01", "1.03", "1.06"}) EXPECT_TRUE(RbzVersionSupported(QString::fromLatin1(v)));
    for (auto v : {"1.00", "1.07", "2.01", ""}) EXPECT_FALSE(RbzVersionSupported(QString::fromLatin1(v)));
    // The Polish noun changes with the number, "moduły" for 2 but "modułów" for 5, so both forms
    // are checked.
    EXPECT_EQ(BusModeText(2), QStringLiteral("2 moduły TRX-100 (Adres 0,1)"));
    EXPECT_EQ(BusModeText(5), QStringLiteral("5 modułów TRX-100 (Adres 0,1,2,3,4)"));
    struct Row { int mode, outs, ins; };
    // Mode 3 gives four times the counts of mode 0, and mode 20 gets the same counts as mode 0.
    for (Row r : {Row{0, 8, 4}, Row{3, 32, 16}, Row{7, 16, 4}, Row{10, 16, 4}, Row{12, 32, 4}, Row{20, 8, 4}}) {
        EXPECT_EQ(ActiveOutputCount(r.mode), r.outs) << r.mode;
        EXPECT_EQ(ActiveInputCount(r.mode), r.ins) << r.mode;
    }
    // Bus mode 7: outputs 9-12 and 17-48 are not in use.
    QString used;
    // n counts from 0, so character n stands for output n + 1. Mode 7 has an active count of 16
    // although only 12 outputs are in use: the count includes the gap at 9-12.
    for (int n = 0; n < 48; ++n) used += OutputInUse(7, n) ? '1' : '0';
    EXPECT_EQ(used, QStringLiteral("1111111100001111") + QString(32, '0'));
}

TEST(RbzRecords, LookupsAndFreeSlots)
{
    ResetSharedData();
    for (int p = 1; p <= 48; ++p) PutDevice(p, 100 + p, 1);
    PutDevice(5, 0, 0);
    PutDevice(48, 0, 0);
    // Positions 5 and 48 are empty, but 4 and 6 are taken and 48 has no successor. 49, one past
    // the last position, therefore means no room.
    EXPECT_EQ(FindFreeDeviceSlot(3), 49);  // two positions: none free side by side
    EXPECT_EQ(FindFreeDeviceSlot(1), 5);
    PutDevice(5, 0xF12345, 5);  // a full reported third byte
    // The registration check disregards the top four bits of the stored serial, so 0xF12345 counts
    // as 0x12345; the type lookup below compares all 24 bits.
    EXPECT_FALSE(SerialNotRegistered(0x12345));
    EXPECT_TRUE(SerialNotRegistered(0x12346));
    EXPECT_EQ(DeviceTypeOfSerial(0xF12345), 5);
    EXPECT_EQ(DeviceTypeOfSerial(0x012345), 0);  // exact three bytes
    EXPECT_EQ(WirelessDeviceTypeName(5), QStringLiteral("TRX-200 (ekspander 4we./4wy.)"));
    EXPECT_EQ(WirelessDeviceTypeName(14), QStringLiteral("MDT-100.(kontaktron)"));
    EXPECT_EQ(WirelessDeviceTypeName(9), QStringLiteral("???"));
    // Whether a type can be registered depends on the controller version as well; type 9, which
    // has no name, is refused even at 1.06.
    EXPECT_TRUE(DeviceTypeRegistrable(10, QStringLiteral("1.01")));
    EXPECT_FALSE(DeviceTypeRegistrable(11, QStringLiteral("1.05")));
    EXPECT_TRUE(DeviceTypeRegistrable(18, QStringLiteral("1.06")));
    EXPECT_FALSE(DeviceTypeRegistrable(9, QStringLiteral("1.06")));
}

TEST(RbzRecords, BlockMapCoversImageAndNames)
{
    ResetSharedData();
    const std::uint8_t d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Block n starts at byte 8 * n, so block 81 starts at 648, where the names begin. Storing
    // fills both the working copy (index 0) and the reference (index 1), so the block counts as
    // unchanged afterwards.
    RbzStoreBlock(81, d);   // name 1, first half; also image bytes 648..655
    RbzStoreBlock(126, d);  // names only
    EXPECT_EQ(LcdImages[0][0], 1);
    EXPECT_EQ(LcdImages[1][0], 1);
    EXPECT_EQ(PanelImage[648], 1);
    EXPECT_EQ(PanelImageRef[655], 8);
    EXPECT_EQ(PanelImage[1008], 0);
    // Block 126 is 45 blocks after the first name block, hence offset 8 * 45.
    EXPECT_EQ(LcdImages[0][8 * 45], 1);
    EXPECT_FALSE(RbzBlockChanged(81));
    RbzSetName(1, QStringLiteral("Kuchnia"));
    EXPECT_TRUE(RbzBlockChanged(81));
    EXPECT_TRUE(RbzBlockChanged(82));  // the blank padding reaches the second half
    RbzBlockToReference(81);
    EXPECT_FALSE(RbzBlockChanged(81));
    std::uint8_t out[8];
    RbzBlockBytes(81, out);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 8), QByteArray("Kuchnia "));
    // Name 48 occupies bytes 752..767 of the 16-byte slots, so byte 768 would be the first one
    // overrun by a long text.
    RbzSetName(48, QString(40, 'x'));  // never past its slot
    EXPECT_EQ(LcdImages[0][768], 0);
    // Blocks run from 0 to 176; 177 is the first number refused.
    EXPECT_THROW(RbzBlockBytes(177, out), ERangeError);
}

struct ConfigRow {
    const char *name;
    int type;       // type of the row (0: further position)
    int typeAbove;  // type of the first position above it
    std::uint8_t byte;
    // UTF-8 texts: the grid cell, its long description, the edit mask, and what the user enters.
    const char *cell, *shown, *mask, *typed;
    // The byte expected after the entry is applied to the raw byte above, not to its normalised
    // form.
    std::uint8_t stored;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConfigRow; failures then show the row's name instead of raw bytes.
void PrintTo(const ConfigRow &r, std::ostream *os) { *os << r.name; }

class RbzConfig : public ::testing::TestWithParam<ConfigRow> {};

TEST_P(RbzConfig, CellShownAndStoredForms)
{
    const ConfigRow &r = GetParam();
    ResetSharedData();
    int p = 1;
    // A further position has type 0 itself, so its kind has to come from the device above; that
    // device must be in place before ConfigKindOf is asked.
    if (r.type == 0) {
        PutDevice(1, 777, std::uint8_t(r.typeAbove));
        p = 2;
    }
    PutDevice(p, 777, std::uint8_t(r.type));
    const TConfigKind k = ConfigKindOf(p);
    const std::uint8_t shownByte = ConfigNormalised(r.type, r.byte);
    const QString cell = ConfigCellText(k, shownByte);
    EXPECT_EQ(cell, QString::fromUtf8(r.cell));
    EXPECT_EQ(ConfigShownText(k, shownByte, cell), QString::fromUtf8(r.shown));
    EXPECT_EQ(ConfigEditMask(k), QString::fromUtf8(r.mask));
    EXPECT_EQ(ConfigFromEdit(k, QString::fromUtf8(r.typed), r.byte), r.stored);
}

// Fields are packed into bits, and several are stored as the shown digit less one. Srn105 with
// "4-1" gives 3 << 2 | 0 = 0x0C. Expander byte 72 is 2 << 5 | 8, mode 2 with threshold index 8,
// thus "2-500"; entering "1-301" rounds up to the same index and stores 1 << 5 | 8 = 0x28. Entries
// too large are limited, as Pir 9 to 3, but an expander mode of 7 becomes 0. Kinds with an empty
// mask return the byte unchanged.
INSTANTIATE_TEST_SUITE_P(Table, RbzConfig, ::testing::Values(
    ConfigRow{"Pir", 1, 0, 0x01, "2", "2: czułość średnia", "9", "3", 0x02},
    ConfigRow{"PirZeroStaysZero", 1, 0, 0x81, "2", "2: czułość średnia", "9", "0", 0x80},
    ConfigRow{"PirBlankStoresZero", 1, 0, 0x02, "3", "3: czułość wysoka", "9", " ", 0x00},
    ConfigRow{"PirAbove2ShownAs0", 1, 0, 0x05, "1", "1: czułość niska", "9", "9", 0x02},
    ConfigRow{"GlassKeepsTwoBits", 12, 0, 0x07, "3", "3: czułość wysoka", "9", "1", 0x00},
    ConfigRow{"Hvr", 7, 0, 0x02, "2", "2: tryb 2", "9", "5", 0x02},
    ConfigRow{"Srn105", 6, 0, 0x76, "2-3", "2-3: Dźwięk 2 - Czas 6min.", "0-0", "4-1", 0x0C},
    ConfigRow{"Srn105ZeroNeverNegative", 6, 0, 0x05, "2-2", "2-2: Dźwięk 2 - Czas 3min.", "0-0", "0-0", 0x00},
    ConfigRow{"Srn205", 10, 0, 0x15, "2-1-1", "2-1-1:Czas 3min. - Dźwięk 1 +opt.", "9-9-9", "1-3-0", 0x0C},
    ConfigRow{"Srn205Second", 0, 10, 0x18, "1-2-1", "1-2-1:Czas1 min. - Dźwięk 2 +opt.", "9-9-9", "4-2-1", 0x1B},
    ConfigRow{"Drkn", 11, 0, 0x25, "2-2-1", "2-2-1: czułość PIR:2 - czułość MW:2 - test: PIR", "9-9-9", "3-8-2", 0x5E},
    ConfigRow{"Smoke", 18, 0, 0x16, "2-1-1", "2-1-1: temp. A2 - Dźwięk 1 - Czas 3 min.", "9-9-9", "3-0-2", 0x23},
    ConfigRow{"SmokeNoSound", 18, 0, 0x00, "0-0-0", "0-0-0: ", "9-9-9", "1-1-0", 0x05},
    ConfigRow{"Reed", 14, 0, 0x81, "1", "1:kontaktron boczny", "9", "0", 0x80},
    ConfigRow{"JtmSecond", 0, 16, 0x22, "3-4", "3-4: czułość 3 - 4 imp.", "0-0", "8-7", 0x3F},
    ConfigRow{"Expander", 5, 0, 72, "2-500", "2: NO - 500ms.", "0-9990", "1-301", 0x28},
    ConfigRow{"ExpanderFurther", 0, 17, 72, "2-500", "2: NO - 500ms.", "0-9990", "7-20", 0x00},
    ConfigRow{"Contact", 2, 0, 0x33, "-", "-", "", "5", 0x33},
    ConfigRow{"Mdt101Further", 0, 3, 0x33, "", "", "", "5", 0x33}),
    [](const ::testing::TestParamInfo<ConfigRow> &i) { return std::string(i.param.name); });
