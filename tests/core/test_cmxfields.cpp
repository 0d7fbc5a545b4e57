#include <gtest/gtest.h>
#include "core/CmxFields.h"

namespace {
// How many offsets a layout sets: every offset starts at a value no layout uses.
int CountSet(void (*layout)())
{
    for (auto *p : CmxFieldOffsets()) *p = 0xFFFF;
    layout();
    int n = 0;
    for (auto *p : CmxFieldOffsets()) n += *p != 0xFFFF;
    ResetCmxFieldOffsets();
    return n;
}
}

TEST(CmxFields, LayoutsSetTheirOwnOffsetsOnly)
{
    EXPECT_EQ(CmxFieldOffsets().size(), 153u);
    EXPECT_EQ(CountSet(SetModuleLayout1), 26);
    EXPECT_EQ(CountSet(SetModuleLayout2), 99);
    EXPECT_EQ(CountSet(SetModuleLayout3), 129);
}

TEST(CmxFields, StartValuesAndSpotChecks)
{
    // at start: mostly CMX-4, LT values where CMX-4 sets none, two exceptions
    EXPECT_EQ(CmxLtProgCode, 32);
    EXPECT_EQ(CmxInputBlockFlags, 145);
    EXPECT_EQ(CmxGprsDns, 608);
    EXPECT_EQ(CmxNotifyNumber1[4], 608);
    EXPECT_EQ(CmxGprsInputs[8], 592);
    EXPECT_EQ(CmxClipPlusDigits[3], 1005);

    SetModuleLayout3();
    SetModuleLayout1();
    // LT-1 leaves the CMX-4 values of the fields it does not use
    EXPECT_EQ(CmxSmsTextIn1Viol, 0);
    EXPECT_EQ(CmxDwnlPassword, 756);
    EXPECT_EQ(CmxSmsCommand23, 14);
    EXPECT_EQ(CmxClipPlusDigits[1], 145);
    EXPECT_EQ(CmxClipPlusDigits[2], 1002);
    EXPECT_EQ(CmxNotifyNumber1[2], 48);

    SetModuleLayout2();
    EXPECT_EQ(CmxSmsTextIn4Rest, 384);
    EXPECT_EQ(CmxSmsCommands1[10], 470);
    EXPECT_EQ(CmxDtmfCommands1[10], 500);
    EXPECT_EQ(CmxClipPlusDigits[2], 518);
    EXPECT_EQ(CmxGprsDns, 620);
    EXPECT_EQ(CmxGprsInputs[8], 592);

    SetModuleLayout3();
    EXPECT_EQ(CmxGprsDns, 620);  // stays for the rest of the run
    EXPECT_EQ(CmxSmsCommands11[8], 666);
    EXPECT_EQ(CmxClipNumbers[4], 943);
    EXPECT_EQ(CmxClipOutputModes2[3], 953);
    EXPECT_EQ(CmxSmsWord5, 980);
    EXPECT_EQ(CmxAutoBlockTime, 996);
    EXPECT_EQ(CmxInputSensitivity[2], 863);
    ResetCmxFieldOffsets();
}

TEST(CmxFields, LayoutFromModuleVersion)
{
    // which layout ran shows in the offsets only it sets
    struct Case { const char *version; int layout; std::uint16_t notifyTest; };
    const Case cases[] = {
        {"2.08", 1, 0xFFFF}, {"2.09", 2, 157}, {"2.10", 2, 157}, {"2.11", 1, 0xFFFF},
        {"3.99", 1, 0xFFFF}, {"4.00", 3, 918}, {"4.08", 3, 918}, {"4.09", 3, 955}, {"4.10", 3, 955},
    };
    for (const Case &c : cases) {
        for (auto *p : CmxFieldOffsets()) *p = 0xFFFF;
        SetModuleLayoutForVersion(c.version);
        EXPECT_EQ(CmxLtTestSmsText == 112, c.layout == 1) << c.version;
        EXPECT_EQ(CmxGprsFlags == 521, c.layout == 2) << c.version;
        EXPECT_EQ(CmxDwnlPassword == 756, c.layout == 3) << c.version;
        EXPECT_EQ(CmxNotifyTest, c.notifyTest) << c.version;
    }
    ResetCmxFieldOffsets();
}
