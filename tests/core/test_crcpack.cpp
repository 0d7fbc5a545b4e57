/*
 * Checks the in-place packing of records with a password by PackRecord and UnpackRecord. The first
 * four bytes of a record are given over to the check value, so payload comparisons start at byte
 * 4. Plain makes repeatable test data; a test packs it, then unpacks it or compares the packed
 * bytes. Both functions overwrite their buffer, so a test that needs the packed form again keeps a
 * copy.
 */
#include <gtest/gtest.h>
#include <vector>
#include <QStringList>
#include "core/crcpack.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes Plain(std::size_t n, unsigned seed)
{
    Bytes b(n);
    // The i >> 8 term moves the pattern on by one at each 256 bytes, where it would otherwise
    // repeat. Raising the seed by one adds 7 to each byte modulo 256.
    for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return b;
}
}  // namespace

TEST(CrcPack, RoundTripForEveryRecordSize)
{
    for (std::size_t n : {11754u, 9730u, 3124u, 720u, 5u}) {
        SCOPED_TRACE(n);
        const Bytes plain = Plain(n, 1);
        Bytes rec = plain;
        PackRecord(rec.data(), n, "7395");
        EXPECT_NE(Bytes(rec.begin() + 4, rec.end()), Bytes(plain.begin() + 4, plain.end()));
        EXPECT_TRUE(UnpackRecord(rec.data(), n, "7395"));
        EXPECT_EQ(Bytes(rec.begin() + 4, rec.end()), Bytes(plain.begin() + 4, plain.end()));
    }
}

TEST(CrcPack, WrongPasswordAndChangedBytesAreDetected)
{
    const Bytes plain = Plain(11754, 2);
    Bytes packed = plain;
    PackRecord(packed.data(), packed.size(), QString::fromUtf8("hasło"));
    Bytes rec = packed;
    EXPECT_FALSE(UnpackRecord(rec.data(), rec.size(), "hasla"));
    EXPECT_FALSE(UnpackRecord(rec.data(), rec.size(), QString::fromUtf8("hasło")));  // the failed try changed it
    for (std::size_t at : {0u, 3u, 4u, 5000u, 11753u}) {
        rec = packed;
        rec[at] ^= 0x10;
        EXPECT_FALSE(UnpackRecord(rec.data(), rec.size(), QString::fromUtf8("hasło"))) << at;
    }
    // The password's bytes are Windows-1250: "ł" is 0xB3.
    EXPECT_EQ(PasswordBytes(QString::fromUtf8("hasło")), QByteArray("has\xB3o"));
}

TEST(CrcPack, KeystreamDependsOnPasswordAndPositionOnly)
{
    Bytes a = Plain(100, 3), b = Plain(100, 4);
    const Bytes pa = a, pb = b;
    PackRecord(a.data(), a.size(), "abc");
    PackRecord(b.data(), b.size(), "abc");
    // Seeds 3 and 4 make pa[i] - pb[i] equal 0xF9 (-7) at each position. Packing must keep that
    // difference, as adding the same key byte to both does.
    for (std::size_t i = 4; i < 100; ++i)
        EXPECT_EQ(std::uint8_t(a[i] - b[i]), std::uint8_t(pa[i] - pb[i])) << i;
    Bytes odd(64, 0), even(64, 0);
    PackRecord(odd.data(), odd.size(), "abc");
    PackRecord(even.data(), even.size(), "abcd");
    EXPECT_NE(Bytes(odd.begin() + 4, odd.end()), Bytes(even.begin() + 4, even.end()));
}

TEST(CrcPack, ConstantsArePinned)
{
    // Stored files depend on the scheme's constants: a change shows here.
    std::uint8_t rec[8] = {0, 0, 0, 0, 1, 2, 3, 4};
    std::uint8_t cv[4];
    CrcCheckValue(rec, 8, cv);
    PackRecord(rec, 8, "7395");
    const std::uint8_t expectedCv[4] = {0x64, 0xC9, 0x98, 0x31};
    const std::uint8_t expected[8] = {0xFD, 0xDC, 0xA1, 0x14, 0x8E, 0x8F, 0x32, 0xBA};
    EXPECT_EQ(Bytes(cv, cv + 4), Bytes(expectedCv, expectedCv + 4));
    EXPECT_EQ(Bytes(rec, rec + 8), Bytes(expected, expected + 8));
}

TEST(CrcPack, LimitsAreReportedAndNothingIsChanged)
{
    QStringList reports;
    CrcPackErrorHook = [&](const QString &t) { reports << t; };
    // Four bytes leave no room for a payload, so the record is refused; the round trip shows that
    // five are accepted.
    std::uint8_t small[4] = {1, 2, 3, 4};
    PackRecord(small, 4, "7395");
    EXPECT_EQ(Bytes(small, small + 4), (Bytes{1, 2, 3, 4}));
    Bytes rec(10, 9);
    EXPECT_FALSE(UnpackRecord(rec.data(), rec.size(), "7"));
    EXPECT_EQ(rec, Bytes(10, 9));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0], "CRCpack call error: Record size is not greater then 4 !");
    EXPECT_EQ(reports[1], "CRCpack call error: Password length is not greater then 2 !");
}
