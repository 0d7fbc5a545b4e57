// The Contact ID picker and the shipped code lists.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include "cmx/UnitCID.h"
#include "core/Teksty.h"
#include "platform/Codepages.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
// The blanks put s at index 99, the 100th character, where the tests expect a list entry to carry
// its letter. For "1-130: Burglary", 15 characters long, 84 blanks follow. A head longer than 99
// characters would not be cut and would push the letter further.
QString Padded(const QString &head, QChar s) { return head.leftJustified(99, QLatin1Char(' ')) + s; }
}

// A list line has fixed columns: qualifier at 0, code at 2 to 4, letters at 6 and 8, text from 10.
// The letter at 8 moves to the end of the entry. Qualifier 6, remarks, empty text and a wrong
// separator give no entry.
TEST(CmxCid, LinesOfAListBecomeEntriesOrAreSkipped)
{
    struct {
        const char *line;
        // An empty string means the line is skipped.
        QString entry;
    } rows[] = {{"1,130,A,i,Burglary", Padded(QStringLiteral("1-130: Burglary"), QLatin1Char('i'))},
                {"3,130,A,i,Burglary restore", Padded(QStringLiteral("3-130: Burglary restore"), QLatin1Char('i'))},
                {"6,130,A,i,Burglary (rep.)", QString()},
                {"1,122,A,i,", QString()},  // 10 characters: no text
                {"; 1,130,A,i,Remark", QString()},
                {"", QString()},
                {"1;130,A,i,Burglary", QString()}};
    for (const auto &r : rows) EXPECT_EQ(TFormCID::CodeListEntry(QString::fromLatin1(r.line)), r.entry) << r.line;
    // A text that would push the letter past character 100 is cut to 92 characters.
    const QString e = TFormCID::CodeListEntry(QStringLiteral("1,130,A,u,") + QString(120, QLatin1Char('x')));
    // "1-130: " takes 7 characters and the cut text 92, so the letter is the 100th.
    EXPECT_EQ(e.size(), 100);
    EXPECT_EQ(e.at(99), QLatin1Char('u'));
}

// The files are read as raw bytes, so line ends and code page bytes are judged as shipped.
TEST(CmxCid, ShippedListsHoldThreeLinesPerCode)
{
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const char *name : {"cid.eng", "cid.pol"}) {
        QFile f(bin.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray all = f.readAll();
        // With this ending the split at '\n' leaves an empty last piece, which the loop passes
        // over.
        ASSERT_TRUE(all.endsWith("\r\n")) << name;
        QMap<int, QSet<char>> quals;
        for (QByteArray line : all.split('\n')) {
            if (line.isEmpty()) continue;
            ASSERT_TRUE(line.endsWith('\r')) << name;
            line.chop(1);
            if (line.startsWith(';')) continue;
            ASSERT_GT(line.size(), 10) << line.constData();
            // The first 10 characters are the columns before the text, so the text itself may have
            // 46.
            EXPECT_LE(line.size() - 10, 46) << line.constData();
            EXPECT_TRUE(QByteArray("AFNWZTUP").contains(line[6])) << line.constData();
            EXPECT_TRUE(QByteArray("iusvex").contains(line[8])) << line.constData();
            if (QByteArray(name) == "cid.eng") {
                // Bytes above 127 fail whether char is signed (negative, below 32) or unsigned
                // (not below 127).
                for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line.constData();
            }
            quals[line.mid(2, 3).toInt()].insert(line[0]);
        }
        EXPECT_EQ(quals.size(), 224) << name;
        // QMap keeps its keys sorted, so the first and last keys are the lowest and highest codes.
        EXPECT_EQ(quals.firstKey(), 100);
        EXPECT_EQ(quals.lastKey(), 654);
        for (auto it = quals.begin(); it != quals.end(); ++it) EXPECT_EQ(it.value(), (QSet<char>{'1', '3', '6'})) << it.key();
    }
}

TEST(CmxCid, PickerGroupsLabelsAndDescriptions)
{
    // The captions and descriptions expected below are Polish, so another edition would fail them
    // all.
    ASSERT_EQ(EditionCode(), QStringLiteral("PL"));
    TFormCID f;
    // 224 codes with qualifiers 1 and 3 make 448 entries; the lines with qualifier 6 are skipped
    // on loading.
    ASSERT_EQ(f.CodeList.size(), 448);
    EXPECT_EQ(f.CodeList.first().left(9), QStringLiteral("1-100: We"));
    EXPECT_EQ(f.EventDescription(1, 130), QStringLiteral("Włamanie"));  // Mazovia read back
    EXPECT_EQ(f.EventDescription(3, 130), QStringLiteral("Włamanie - koniec"));
    EXPECT_EQ(f.EventDescription(1, 999), QStringLiteral("???"));

    f.CaptionPrefix = QStringLiteral("Wejście 1");
    f.Qualifier = 3;
    f.EventCode = 301;
    f.Partition = 2;
    f.Number = 17;
    // FormShow takes the fields set above as its input, so they must be filled first. Code 301
    // selects the group of 300 to 399 and its row there.
    f.FormShow();
    EXPECT_EQ(f.Caption(), QStringLiteral("Wejście 1 - kod CID"));
    EXPECT_EQ(f.ComboBox1->Text(), QStringLiteral("Awarie"));
    for (const QString &e : f.ComboBox2->Items().List()) {
        const int code = e.mid(2, 3).toInt();
        EXPECT_TRUE(code >= 300 && code <= 399) << e.toStdString();
    }
    EXPECT_TRUE(f.ComboBox2->Text().startsWith(QStringLiteral("3-301: ")));
    // Code 301 is a system event: both numbers unused, set to 0.
    EXPECT_FALSE(f.SE_pp->isEnabled());
    EXPECT_FALSE(f.SE_nnn->isEnabled());
    // The panel shows qualifier, code, two-digit partition and three-digit number; the given 2 and
    // 17 have become zeros.
    EXPECT_EQ(f.Panel1->Caption(), QStringLiteral("3 301 00 000"));

    // An event with partition and user: both fields enabled, the number kept.
    f.EditNumber = 0;
    f.SE_nnn->SetValue(17);
    // The list of this group must hold both 1-121 and 1-625, which are looked up in it below.
    f.ComboBox1->SetItemIndex(0);
    f.ComboBox1Change();
    int row = -1;
    for (int i = 0; i < f.ComboBox2->Items().Count(); ++i)
        if (f.ComboBox2->Items()[i].startsWith(QStringLiteral("1-121"))) row = i;  // partition + user
    ASSERT_GE(row, 0);
    f.ComboBox2->SetItemIndex(row);
    f.ComboBox2Change();
    EXPECT_EQ(f.L_pp->Caption(), QStringLiteral("Strefa"));
    EXPECT_EQ(f.L_nnn->Caption(), QStringLiteral("Użytkownik"));
    EXPECT_TRUE(f.SE_pp->isEnabled());
    f.SE_pp->SetValue(4);
    EXPECT_EQ(f.Panel1->Caption(), QStringLiteral("1 121 04 017"));
    // User only (clock set by a user): the partition is disabled and 0, the number stays.
    for (int i = 0; i < f.ComboBox2->Items().Count(); ++i)
        if (f.ComboBox2->Items()[i].startsWith(QStringLiteral("1-625"))) row = i;
    f.ComboBox2->SetItemIndex(row);
    f.ComboBox2Change();
    EXPECT_FALSE(f.SE_pp->isEnabled());
    EXPECT_EQ(f.SE_pp->Value(), 0);
    EXPECT_EQ(f.L_pp->Caption(), QString());
    EXPECT_EQ(f.Panel1->Caption(), QStringLiteral("1 625 00 017"));
    for (int i = 0; i < f.ComboBox2->Items().Count(); ++i)
        if (f.ComboBox2->Items()[i].startsWith(QStringLiteral("1-121"))) row = i;
    f.ComboBox2->SetItemIndex(row);
    f.ComboBox2Change();
    // Choosing 1-625 set the partition to 0, so it has to be entered again.
    f.SE_pp->SetValue(4);
    // The button's handler copies the choice into the public fields, replacing the 3, 301, 2 and
    // 17 given at the start.
    f.BitBtn1Click();
    EXPECT_EQ(f.Qualifier, 1);
    EXPECT_EQ(f.EventCode, 121);
    EXPECT_EQ(f.Partition, 4);
    EXPECT_EQ(f.Number, 17);
}

TEST(CmxCid, CodeNotInTheListKeepsTheGivenValues)
{
    TFormCID f;
    f.Qualifier = 1;
    f.EventCode = 777;
    f.Partition = 5;
    f.Number = 123;
    f.FormShow();
    // With no row chosen, the panel and the confirmed result must come from the given fields, not
    // from a list entry.
    EXPECT_EQ(f.ComboBox2->ItemIndex(), -1);
    EXPECT_EQ(f.Panel1->Caption(), QStringLiteral("1 777 05 123"));
    f.BitBtn1Click();
    EXPECT_EQ(f.EventCode, 777);
    EXPECT_EQ(f.Partition, 5);
    EXPECT_EQ(f.Number, 123);
    int a = 0, b = 0;
    // The range comes back through the two references, both ends included; an unknown group name
    // returns false.
    EXPECT_TRUE(TFormCID::CidGroupRange(QStringLiteral("Blokady"), a, b));
    EXPECT_EQ(a, 500);
    EXPECT_EQ(b, 599);
    EXPECT_FALSE(TFormCID::CidGroupRange(QStringLiteral("?"), a, b));
}

TEST(CmxCid, MissingOrEmptyLists)
{
    QTemporaryDir tmp;
    TFormCID f;
    f.LoadCodeList(QDir(tmp.path()).filePath(QStringLiteral("brak.pol")));
    EXPECT_EQ(f.CodeList, QStringList{QStringLiteral("* brak definicji kodów CID *")});
    EXPECT_EQ(f.EventDescription(1, 130), QStringLiteral("???"));
    QFile empty(QDir(tmp.path()).filePath(QStringLiteral("pusty.pol")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("; nothing\r\n");
    // Closing flushes the buffered text to disk before LoadCodeList opens the file by name.
    empty.close();
    f.LoadCodeList(empty.fileName());
    // The placeholder from the load before must be gone too, since each load replaces the list.
    EXPECT_TRUE(f.CodeList.isEmpty());
    EXPECT_EQ(f.EventDescription(1, 130), QStringLiteral("* brak definicji kodów CID *"));
}
