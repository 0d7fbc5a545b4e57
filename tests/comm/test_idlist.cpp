// The data-file chooser: which index lines it lists, their order and the
// index position kept with each entry.
#include <gtest/gtest.h>
#include <QLabel>
#include <QListWidget>
#include "comm/UnitIdList.h"
#include "core/UnitConst.h"
#include "shell/Unit1.h"

namespace {
// Builds one fixed-column index line: two characters of type, then both identifiers padded with
// '0' to 16, so the path starts at offset 34. An identifier over 16 characters is not cut and
// would shift the path.
QString Line(const char *type, const QString &kv, const QString &pc, const QString &path)
{
    return QString::fromLatin1(type) + kv.leftJustified(16, '0') + pc.leftJustified(16, '0') + path;
}

struct IdList : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        // Both answerers are static, so they outlast the test unless TearDown removes them.
        T10Dlg::SetAnswerer([](const QString &, T10Dlg::Kind) { return int(T10Dlg::Ok); });
        T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
    }
    QStringList Names() const
    {
        QStringList n;
        for (int i = 0; i < list.ListBox1->count(); ++i) n << list.ListBox1->item(i)->text();
        return n;
    }
    // Constructed before SetUp runs and destroyed after TearDown, so its constructor sees neither
    // the reset data nor the answerers.
    TFormIdList list;
};
}  // namespace

TEST_F(IdList, ListsThePanelsFilesAlphabeticallyWithTheirIndexLines)
{
    const QString kv = "123456", pc = "9ABCDE";
    DataFileIndex = {Line("06", kv, pc, "/dane/zeta.K06"),     // 0
                     Line("06", kv, pc, "/dane/Beta.K06"),     // 1
                     Line("04", kv, pc, "/dane/inny.K04"),     // 2: another type
                     Line("06", "654321", pc, "obcy.K06"),     // 3: another panel
                     Line("06", kv, "111111", "komp.K06"),     // 4: another computer
                     Line("06", kv, pc, "alfa.K06"),           // 5
                     QStringLiteral("06123456"),               // 6: no path
                     Line("06", kv, pc, "Łomża.K06")};         // 7
    ASSERT_EQ(list.ListMatchingFiles(6, kv, pc), 4);
    EXPECT_EQ(Names(), (QStringList{"alfa", "Beta", "Łomża", "zeta"}));
    EXPECT_EQ(list.IndexPositions, (QList<int>{5, 1, 7, 0}));
    list.FormShow();
    EXPECT_EQ(list.Label1->text(), QStringLiteral("Odebrano zgłoszenie centrali:"));
    ASSERT_EQ(list.ListBox1->currentRow(), 0);
    list.ListBox1->setCurrentRow(1);
    EXPECT_EQ(list.SelectedName(), QStringLiteral("Beta"));
    EXPECT_EQ(DataFileIndex.at(list.SelectedIndexPosition()), Line("06", kv, pc, "/dane/Beta.K06"));

    // No computer identifier: not checked; an empty panel identifier matches nothing.
    EXPECT_EQ(list.ListMatchingFiles(6, kv), 5);
    EXPECT_EQ(list.ListMatchingFiles(6, QString(), pc), 0);
    EXPECT_TRUE(list.IndexPositions.isEmpty());

    DeviceType = 225;
    list.FormShow();
    EXPECT_EQ(list.Label1->text(), QStringLiteral("Odebrano zgłoszenie urządzenia"));
    // The last listing was empty, so no row is selected; -1 must not be used as an index into
    // DataFileIndex.
    EXPECT_EQ(list.SelectedIndexPosition(), -1);
}
