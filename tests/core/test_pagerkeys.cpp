#include <gtest/gtest.h>
#include "core/PagerKeys.h"
#include "core/UnitConst.h"

TEST(PagerKeys, TextToKeysAndBack)
{
    struct Case { const char *text; const char *keys; const char *back; };
    const Case cases[] = {
        {"AB 12", "**2*200#12#", "AB 12"},
        {"12", "12#", "12"},
        {"A", "**2*0##", "A"},
        {"1A", "1**2*0##", "1A"},
        {"AB 12   ", "**2*200#12#", "AB 12"},
        {"", "", ""},
        {"    ", "", ""},
        {"HELLO-Q.Z", "**435#5#6#0*1*11#0##", "HELLO-Q.Z"},
        {"9X", "9**90##", "9X"},
        // characters missing from the table key as a blank
        {"Ab", "**2*00##", "A "},
        {"ŁA", "**02*0##", " A"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TextToPagerKeys(text), QString(c.keys)) << c.text;
        EXPECT_EQ(PagerKeysToText(QString(c.keys)), QString::fromUtf8(c.back)) << c.keys;
    }
    // no final hash: a blank end mark closes the last key
    EXPECT_EQ(PagerKeysToText("12"), QString("12"));
    // keys other than digits, star and hash are dropped
    EXPECT_EQ(PagerKeysToText("1E2x#"), QString("12"));
    EXPECT_EQ(PagerKeysToText("EE"), QString());
}

TEST(PagerKeys, TableOrderDecidesLookUps)
{
    EXPECT_EQ(PagerKeyTableSize, 39);
    EXPECT_EQ(PagerKeyTable[10].Char, 'A');
    EXPECT_EQ(PagerKeyTable[34].Char, 'Q');
    EXPECT_EQ(PagerKeyTable[38].Char, ' ');
    // in letter mode "1" is the point and "0" the blank (first letter entries with those keys)
    EXPECT_EQ(PagerKeysToText("**10#"), QString("."));
    EXPECT_EQ(PagerKeysToText("**00#"), QString(" "));
}

class PagerField : public ::testing::Test {
protected:
    static constexpr int Addr = 584;  // kom1 of KV10
    void SetUp() override
    {
        ResetSharedData();
        PanelImage.fill(0x55);
    }
};

TEST_F(PagerField, WriteAndReadBack)
{
    WritePagerKeys(PanelImage, "12#", Addr, PagerMessageKeys);
    EXPECT_EQ(PanelImage[Addr], 0x21);
    EXPECT_EQ(PanelImage[Addr + 1], 0xFA);
    for (int i = 2; i < PagerMessageBytes; ++i) EXPECT_EQ(PanelImage[Addr + i], 0xFF) << i;
    EXPECT_EQ(PanelImage[Addr - 1], 0x55);
    EXPECT_EQ(PanelImage[Addr + PagerMessageBytes], 0x55);
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, Addr), QString("12#"));

    // invalid characters are skipped; "e" is the key E
    WritePagerKeys(PanelImage, "1 2", Addr, PagerMessageKeys);
    EXPECT_EQ(PanelImage[Addr], 0x21);
    EXPECT_EQ(PanelImage[Addr + 1], 0xFF);
    WritePagerKeys(PanelImage, "*e#", Addr, PagerMessageKeys);
    EXPECT_EQ(PanelImage[Addr], 0xEB);
    EXPECT_EQ(PanelImage[Addr + 1], 0xFA);
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, Addr), QString("*E#"));
}

TEST_F(PagerField, ReadStopsAtEndNibblesAndLimits)
{
    PanelImage[Addr] = 0xF1;
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, 2, Addr), QString("1"));
    PanelImage[Addr] = 0x1F;
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, 2, Addr), QString());
    PanelImage[Addr] = 0xC1;
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, 2, Addr), QString("1"));
    PanelImage[Addr] = 0x21;
    PanelImage[Addr + 1] = 0xD3;
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, 2, Addr), QString("123"));
    // no end nibble: read to the last byte, text cut at the maximum length
    PanelImage[Addr] = 0x21;
    PanelImage[Addr + 1] = 0x43;
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, 2, Addr), QString("1234"));
    EXPECT_EQ(ReadPagerKeys(PanelImage, 3, 2, Addr), QString("123"));
}

TEST_F(PagerField, LongMessageIsCutAtTheFieldsEightyKeys)
{
    const QString text = QString(60, QLatin1Char('A'));  // 2*2* ... far beyond 80 keys
    const QString keys = TextToPagerKeys(text);
    ASSERT_GT(keys.size(), PagerMessageKeys);
    WritePagerKeys(PanelImage, keys, Addr, PagerMessageKeys);
    EXPECT_EQ(PanelImage[Addr + PagerMessageBytes], 0x55);  // the byte after the field is kept
    const QString back = ReadPagerKeys(PanelImage, 255, PagerMessageBytes, Addr);
    EXPECT_EQ(back, keys.left(PagerMessageKeys));
    // exactly 80 keys fill the field with no end nibble
    const QString eighty(PagerMessageKeys, QLatin1Char('7'));
    WritePagerKeys(PanelImage, eighty, Addr, PagerMessageKeys);
    for (int i = 0; i < PagerMessageBytes; ++i) EXPECT_EQ(PanelImage[Addr + i], 0x77) << i;
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, Addr), eighty);
    // a field at the end of the image is checked, never written past
    EXPECT_THROW(WritePagerKeys(PanelImage, eighty, 1000, PagerMessageKeys), ERangeError);
}
