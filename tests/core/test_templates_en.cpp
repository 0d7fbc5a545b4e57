// The English templates (.wze) beside the program: valid data files holding
// the Polish templates' settings with English keypad names.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include "core/UnitConst.h"
#include "core/UnitIO.h"

namespace {
// One 16-byte name in a keypad's LCD data. Keypad and slot count from 1, base is the name table's
// offset within that keypad's 2048 bytes, and a null text leaves the wording to EnglishName().
struct SlotName { int keypad, base, slot; const char *text; };

QList<SlotName> Kv10Names()
{
    QList<SlotName> l;
    for (int k = 1; k <= 4; ++k) {
        for (int i = 1; i <= 16; ++i) l.append({k, LcdInputNamesAddr, i, nullptr});
        for (int i = 1; i <= 4; ++i) l.append({k, LcdPartitionNamesAddr, i, nullptr});
        for (int i = 1; i <= 6; ++i) l.append({k, LcdOutputNamesAddr, i, nullptr});
    }
    return l;
}

QList<SlotName> Kv6Names()
{
    QList<SlotName> l;
    for (int i = 1; i <= 8; ++i) l.append({1, LcdInputNamesAddr, i, nullptr});
    for (int i = 1; i <= 5; ++i) l.append({1, LcdOutputNamesAddr, i, nullptr});
    // Two blanks here, unlike the generated "Partition 1", so the text is given in full.
    l.append({1, LcdPartitionNamesAddr, 1, "Partition  A"});
    l.append({1, LcdPartitionNamesAddr, 2, "Partition  B"});
    l.append({1, LcdUserNamesAddr, 1, "User  M"});
    // Slot 1 holds "User  M", so users 1 to 12 sit in slots 2 to 13.
    for (int i = 1; i <= 12; ++i) l.append({1, LcdUserNamesAddr, i + 1, nullptr});
    return l;
}

// The English name of a slot: the given text, else the table's word and the slot number.
QString EnglishName(const SlotName &n)
{
    if (n.text) return QString::fromLatin1(n.text);
    if (n.base == LcdInputNamesAddr) return QStringLiteral("Input %1").arg(n.slot);
    if (n.base == LcdPartitionNamesAddr) return QStringLiteral("Partition %1").arg(n.slot);
    if (n.base == LcdOutputNamesAddr) return QStringLiteral("Output %1").arg(n.slot);
    // Takes off the slot used by "User  M" and pads the number to two places: slot 2 gives "User
    // 1", slot 13 gives "User 12".
    return QStringLiteral("User %1").arg(n.slot - 1, 2);
}

// Keypad 2, slot 3 lies 2048 + 32 bytes past the table's place for keypad 1, slot 1.
int SlotOffset(const SlotName &n) { return DfOfs::Lcd + 2048 * (n.keypad - 1) + n.base + 16 * (n.slot - 1); }
}  // namespace

TEST(EnglishTemplates, SameSettingsAsThePolishOnesWithEnglishNames)
{
    struct Row { const char *name; QList<SlotName> names; };
    // A row without names must match its Polish template in every byte compared.
    const Row rows[] = {{"kv10v4", Kv10Names()}, {"kv10v5", Kv10Names()}, {"kv10v6", Kv10Names()},
                        {"Kv5v1", {}},           {"kv6v4", Kv6Names()},  {"CMX4", {}}};
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        static TDataFileRecord pl, en;
        ASSERT_TRUE(ReadDataFile(bin.filePath(QString::fromLatin1(r.name) + ".wzr"), pl, DefaultFilePassword(), false));
        ASSERT_TRUE(ReadDataFile(bin.filePath(QString::fromLatin1(r.name) + ".wze"), en, DefaultFilePassword(), false));
        QSet<int> named;
        for (const SlotName &n : r.names) {
            const int at = SlotOffset(n);
            const QByteArray got(reinterpret_cast<const char *>(en.data()) + at, 16);
            EXPECT_EQ(got, EnglishName(n).leftJustified(16, QLatin1Char(' ')).toLatin1()) << at;
            // Catches a name left untranslated.
            EXPECT_NE(got, QByteArray(reinterpret_cast<const char *>(pl.data()) + at, 16)) << "Polish name " << at;
            // Notes all 16 bytes of the name, padding included, so the comparison below skips
            // them.
            for (int c = 0; c < 16; ++c) named.insert(at + c);
        }
        // Every other byte past the check value is the Polish template's.
        for (int i = 4; i < DataFileRecordSize; ++i) {
            if (named.contains(i)) continue;
            // Stops at the first difference, as one shifted field could otherwise report
            // thousands.
            ASSERT_EQ(en[i], pl[i]) << "byte " << i;
        }
    }
}
