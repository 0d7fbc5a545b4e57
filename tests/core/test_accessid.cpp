/*
 * Checks where access identifiers sit in PanelImage, how they turn into hex text and back, and
 * which ones may be used. DeviceType and the kind string together choose the offset, so a test
 * sets DeviceType before it reads or writes. The refusal rules also depend on DataFileIndex and
 * DataFileName. All of this is global state, hence the ResetSharedData call that opens each test.
 */
#include <gtest/gtest.h>
#include <deque>
#include "core/AccessId.h"

TEST(AccessId, Kv10StoredAndDisplayOrder)
{
    ResetSharedData();
    DeviceType = 4;
    PanelImage[216] = 0x12;
    PanelImage[217] = 0x34;
    PanelImage[218] = 0xAB;
    PanelImage[219] = 0x0F;
    EXPECT_EQ(ReadIdentifier(PanelImage, "KV"), "1234AB");
    EXPECT_EQ(ReadIdentifierDisplay(PanelImage, "KV"), "2143BA");
    EXPECT_EQ(ReadIdentifierDisplay(PanelImage, "XY"), "2143BA");  // any other kind is KV
    EXPECT_EQ(ReadIdentifier(PanelImage, "PC").left(2), "0F");
    // Cleared so that the bytes checked below come from the write. IdentifierDisplayOrder swaps
    // the digits of each pair and so undoes itself: 2143BA becomes 1234AB again.
    PanelImage[216] = PanelImage[217] = PanelImage[218] = 0;
    WriteIdentifier("KV", IdentifierDisplayOrder("2143BA"));
    EXPECT_EQ(PanelImage[216], 0x12);
    EXPECT_EQ(PanelImage[217], 0x34);
    EXPECT_EQ(PanelImage[218], 0xAB);
    EXPECT_EQ(PanelImage[219], 0x0F);  // characters beyond the width are ignored
    WriteIdentifier("PC", " 1zz");     // blanks and non-digits read as nothing
    EXPECT_EQ(PanelImage[219], 0x01);
    EXPECT_EQ(PanelImage[220], 0x00);

    DeviceType = 100;
    PanelImage[120] = 0x5A;
    EXPECT_EQ(ReadIdentifier(PanelImage, "KV").left(2), "5A");
}

TEST(AccessId, Kv5AndControllerUseEightBytes)
{
    ResetSharedData();
    DeviceType = 80;
    // Gives 01, 11 up to 71; at 16 digits the display order equals the stored one.
    for (int i = 0; i < 8; ++i) PanelImage[144 + i] = std::uint8_t(0x10 * i + 1);
    EXPECT_EQ(ReadIdentifier(PanelImage, "PC"), "0111213141516171");
    EXPECT_EQ(ReadIdentifierDisplay(PanelImage, "PC"), "0111213141516171");
    EXPECT_EQ(IdentifierDisplayOrder("0111213141516171"), "0111213141516171");
    WriteIdentifier("KV", "FFEEDDCCBBAA9988");
    EXPECT_EQ(PanelImage[152], 0xFF);
    EXPECT_EQ(PanelImage[159], 0x88);
    DeviceType = 225;
    PanelImage[224] = 0xC1;
    EXPECT_EQ(ReadIdentifier(PanelImage, "TRU").size(), 16);
    EXPECT_EQ(ReadIdentifier(PanelImage, "TRU").left(2), "C1");
}

TEST(AccessId, ReservedAndStoredIdentifiersAreRefused)
{
    ResetSharedData();
    DeviceType = 4;
    struct C { const char *id; const char *kind; bool allowed; };
    // Reserved values depend on the kind: A4E1C9 is refused for PC yet allowed for KV.
    for (const C c : {C{"A4E1C9", "PC", false}, C{"E9B2D7", "PC", false}, C{"A4E1C9", "KV", true},
                      C{"7C0F3A", "KV", false}, C{"D2E86F", "KV", false}, C{"B5A0E2", "KV", false},
                      C{"7C0F3A", "PC", true}, C{"b5a0e2", "KV", false}, C{"A4E1C90011223344", "PC", false},
                      C{"123456", "KV", true}})
        EXPECT_EQ(IdentifierAllowed(c.id, c.kind), c.allowed) << c.id << " " << c.kind;

    const QString pad(26, '0');
    // An entry is two characters, the identifier zero-padded to 32, then the file name.
    DataFileIndex = {"04" "ABCDEF" + pad + "one.K04", "04" "123456" + pad + "two.K04",
                     "04" "123456" + pad + "three.K04"};
    DataFileName = "ONE.k04";  // letter case aside
    EXPECT_TRUE(IdentifierAllowed("ABCDEF", "KV"));
    EXPECT_TRUE(IdentifierAllowed("ABCDEF", "PC"));  // the index refuses panel identifiers only
    DataFileName = "two.K04";
    EXPECT_FALSE(IdentifierAllowed("123456", "KV"));  // also carried by three.K04
    // With no current name, one.K04 no longer counts as the identifier's own file.
    DataFileName.clear();
    EXPECT_FALSE(IdentifierAllowed("ABCDEF", "KV"));
}

TEST(AccessId, NewIdentifiersAreRandomNeverFFAndNeverRefused)
{
    ResetSharedData();
    DeviceType = 4;
    // A scripted source: first draw gives a reserved panel identifier, the second is free.
    std::deque<std::uint32_t> script{0x7C, 0x0F, 0x3A, 1, 1, 1, 1, 1, 0x01, 0x02, 0x03, 4, 5, 6, 7, 8};
    std::uint32_t maxBound = 0;
    const auto saved = IdentifierRandom;
    IdentifierRandom = [&](std::uint32_t bound) {
        maxBound = std::max(maxBound, bound);
        // An attempt draws eight numbers even for six digits, so the 16 scripted ones last exactly
        // two attempts; front() on an empty deque is undefined.
        const std::uint32_t v = script.front();
        script.pop_front();
        return v;
    };
    EXPECT_EQ(NewIdentifier(6), "010203");
    EXPECT_EQ(maxBound, 255u);  // 0..254: FF never occurs
    IdentifierRandom = [](std::uint32_t bound) { return bound - 1; };
    EXPECT_EQ(NewIdentifier(16), "FEFEFEFEFEFEFEFE");
    // The source is global, so later tests in the process would otherwise draw only FE.
    IdentifierRandom = saved;
}
