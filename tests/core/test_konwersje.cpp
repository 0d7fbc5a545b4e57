/*
 * Checks conversions of the global PanelImage between panel layouts 3, 4, 5 and 6, and the
 * decoding of a device type from a version marker. Conversion tests select a type, fill the image
 * with a pattern, convert it in place and compare it with expected bytes or with a copy taken
 * beforehand. PanelImage, PanelImageRef, DeviceType and DefinitionFileDir are shared globals, so
 * Start has to run before a conversion.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "core/Konwersje.h"
#include "core/UnitVAR.h"

namespace {
// Since 7 is odd, any 256 consecutive values of i * 7 + 3 differ modulo 256, so a block taken from
// a slightly wrong offset fails its comparison. The marker then replaces the first six bytes.
TPanelImage Pattern(char layout)
{
    TPanelImage img{};
    for (int i = 0; i < 1024; ++i) img[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const char marker[] = {'V', 'E', 'R', '.', '0', layout};
    for (int i = 0; i < 6; ++i) img[i] = static_cast<std::uint8_t>(marker[i]);
    return img;
}

struct Conversions : ::testing::Test {
    TPanelImage ref;
    void SetUp() override
    {
        ref = Pattern('9');
        PanelImageRef = ref;
    }
    void TearDown() override
    {
        EXPECT_EQ(PanelImageRef, ref);  // a conversion never touches the reference copy
        // NothingChangesWhenRefused points this at a temporary folder that is deleted when the
        // test body ends; later tests must not inherit that path.
        DefinitionFileDir.clear();
    }
    void Start(char layout)
    {
        ASSERT_TRUE(SelectPanelType(layout - '0'));
        PanelImage = Pattern(layout);
    }
};

constexpr int kCodeBytes[4] = {432 + 5, 448 + 5, 464 + 5, 480 + 5};
}

TEST_F(Conversions, Layout3To4AndBack)
{
    Start('3');
    // The 10 in second place is skipped and the digits close up: 1 2 3 4 5 pack into 0x12, 0x34,
    // 0x5A, with nibble A filling the sixth place.
    const std::uint8_t code[6] = {1, 10, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) PanelImage[8 + i] = code[i];
    const TPanelImage v3 = PanelImage;

    ASSERT_TRUE(ConvertKv10V3ToV4());
    const TPanelImage &v4 = PanelImage;
    EXPECT_EQ(DeviceType, 4);
    EXPECT_EQ(v4[5], '4');
    EXPECT_EQ(v4[8], 0x12);
    EXPECT_EQ(v4[9], 0x34);
    EXPECT_EQ(v4[10], 0x5A);
    EXPECT_EQ(v4[11], v3[14]);
    EXPECT_EQ(v4[12], v3[15]);
    EXPECT_EQ(v4[13], v3[764]);
    EXPECT_EQ(v4[14], 0);
    EXPECT_EQ(v4[15], 0);
    struct Move { int to, from, count; };
    // Together the sources cover layout-3 bytes 16 to 763 once each. Bytes 296 to 319 split three
    // ways: 16 go to 304, two to 764 and six to 758, while 756 to 763 move to 296.
    const Move moves[] = {{16, 16, 280}, {296, 756, 8}, {304, 296, 16}, {320, 320, 436}, {758, 314, 6}, {764, 312, 2}};
    for (const Move &m : moves)
        for (int i = 0; i < m.count; ++i) EXPECT_EQ(v4[m.to + i], v3[m.from + i]) << m.to + i;
    EXPECT_EQ(v4[756], 0);
    EXPECT_EQ(v4[757], 0);
    for (int i = 766; i < 1024; ++i) EXPECT_EQ(v4[i], 0) << i;

    ASSERT_TRUE(ConvertKv10V4ToV3());
    EXPECT_EQ(DeviceType, 3);
    const std::uint8_t back[6] = {1, 2, 3, 4, 5, 10};
    // Layout 4 carries nothing from layout-3 byte 765 on, so only 0 to 764 can return. The code
    // comes back with its 10 moved to the end.
    for (int i = 0; i < 765; ++i)
        EXPECT_EQ(PanelImage[i], i >= 8 && i <= 13 ? back[i - 8] : v3[i]) << i;
    for (int i = 765; i < 1024; ++i) EXPECT_EQ(PanelImage[i], 0) << i;
}

TEST_F(Conversions, ServiceCodeForms)
{
    struct Case { std::uint8_t v3[6]; std::uint8_t v4[3]; std::uint8_t back[6]; };
    // In the last row 255 and 11 are dropped but zeros count as digits, which leaves 0 0 0 0 and
    // two fillers.
    const Case cases[] = {
        {{1, 2, 3, 4, 10, 10}, {0x12, 0x34, 0xAA}, {1, 2, 3, 4, 10, 10}},
        {{9, 8, 7, 6, 5, 4}, {0x98, 0x76, 0x54}, {9, 8, 7, 6, 5, 4}},
        {{10, 10, 10, 10, 10, 10}, {0xAA, 0xAA, 0xAA}, {10, 10, 10, 10, 10, 10}},
        {{0, 255, 0, 11, 0, 0}, {0x00, 0x00, 0xAA}, {0, 0, 0, 0, 10, 10}},
    };
    for (const Case &c : cases) {
        Start('3');
        for (int i = 0; i < 6; ++i) PanelImage[8 + i] = c.v3[i];
        ASSERT_TRUE(ConvertKv10V3ToV4());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(PanelImage[8 + i], c.v4[i]) << i;
        ASSERT_TRUE(ConvertKv10V4ToV3());
        for (int i = 0; i < 6; ++i) EXPECT_EQ(PanelImage[8 + i], c.back[i]) << i;
    }
    // hex digits above 9 in a layout-4 code are dropped
    Start('4');
    PanelImage[8] = 0x1B;
    PanelImage[9] = 0xC2;
    PanelImage[10] = 0xFF;
    ASSERT_TRUE(ConvertKv10V4ToV3());
    const std::uint8_t expect[6] = {1, 2, 10, 10, 10, 10};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PanelImage[8 + i], expect[i]) << i;
}

TEST_F(Conversions, PartitionEventCodeByte)
{
    Start('4');
    const TPanelImage v4 = PanelImage;
    ASSERT_TRUE(ConvertKv10V4ToV5());
    EXPECT_EQ(DeviceType, 5);
    for (int i = 0; i < 1024; ++i) {
        const bool cleared = std::find(std::begin(kCodeBytes), std::end(kCodeBytes), i) != std::end(kCodeBytes);
        EXPECT_EQ(PanelImage[i], i == 5 ? '5' : cleared ? 0 : v4[i]) << i;
    }
    for (int a : kCodeBytes) PanelImage[a] = 0x77;
    ASSERT_TRUE(ConvertKv10V5ToV4());
    EXPECT_EQ(DeviceType, 4);
    EXPECT_EQ(PanelImage[5], '4');
    for (int a : kCodeBytes) EXPECT_EQ(PanelImage[a], 0) << a;  // not the former values

    Start('5');
    const TPanelImage v5 = PanelImage;
    ASSERT_TRUE(ConvertKv10V5ToV6());
    EXPECT_EQ(DeviceType, 6);
    EXPECT_EQ(PanelImage[5], '6');
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(PanelImage[816 + i], v5[kCodeBytes[i]]);
        EXPECT_EQ(PanelImage[kCodeBytes[i]], v5[kCodeBytes[i]]);  // the originals stay
    }
    // Layout 6 now holds both the old code bytes and these new values; the way back must take 816
    // to 819, in this order.
    for (int i = 0; i < 4; ++i) PanelImage[816 + i] = static_cast<std::uint8_t>(0xA0 + i);
    ASSERT_TRUE(ConvertKv10V6ToV5());
    EXPECT_EQ(DeviceType, 5);
    EXPECT_EQ(PanelImage[5], '5');
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PanelImage[kCodeBytes[i]], 0xA0 + i);
}

TEST_F(Conversions, NothingChangesWhenRefused)
{
    // the target type cannot be selected (no kv3.dfc)
    Start('4');
    const TPanelImage v4 = PanelImage;
    QTemporaryDir empty;
    DefinitionFileDir = empty.path();
    EXPECT_FALSE(ConvertKv10V4ToV3());
    EXPECT_EQ(PanelImage, v4);
    EXPECT_EQ(DeviceType, 4);
    EXPECT_EQ(pv::has_komp.a, 219);
    // a partition event-code variable without an address
    pv::_zd_str2.a = NoVarAddress;
    // A missing address raises ERangeError, where a type that cannot be selected returns false;
    // image and type must survive both.
    EXPECT_THROW(ConvertKv10V4ToV5(), ERangeError);
    EXPECT_THROW(ConvertKv10V6ToV5(), ERangeError);
    EXPECT_EQ(PanelImage, v4);
    EXPECT_EQ(DeviceType, 4);
}

TEST(VersionMarker, DeviceTypeFromMarker)
{
    // The two hex digits after VER. are the type itself, so 62 gives 0x62 = 98. After Kv5v1 one
    // hex digit is added to 80, so F gives 95. An unaccepted marker gives 255.
    struct Case { const char *marker; int type; };
    const Case cases[] = {
        {"VER.02", 2}, {"VER.04", 4}, {"VER.06", 6}, {"VER.0F", 15}, {"VER.0f", 15}, {"VER.62", 98},
        {"VER.64", 100}, {"VER.66", 255}, {"VER.01", 255}, {"VER.10", 255}, {"VER.0G", 255}, {"VER. 4", 255},
        {"Kv5v10", 80}, {"Kv5v13", 83}, {"Kv5v1F", 95}, {"Kv5v1x", 255}, {"KV5V10", 255}, {"ver.04", 255},
        {"\0\0\0\0\0\0", 255},
    };
    for (const Case &c : cases) {
        TDataFileRecord rec{};
        // Copied by index because the last marker is six zero bytes, where a string copy would
        // stop at once.
        for (int i = 0; i < 6; ++i) rec[DfOfs::Image + i] = static_cast<std::uint8_t>(c.marker[i]);
        EXPECT_EQ(DeviceTypeFromMarker(rec), c.type) << c.marker;
    }
}

TEST(VersionMarker, IsCmxModule)
{
    for (int t : {4, 80, 98, 225, 243, 245}) {
        DeviceType = static_cast<TDeviceType>(t);
        EXPECT_FALSE(IsCmxModule()) << t;
    }
    DeviceType = 244;
    EXPECT_TRUE(IsCmxModule());
}
