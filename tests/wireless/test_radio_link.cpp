// The receiver editor against the stand-in over the real port: read passes,
// the write pass with its read-backs, channel times and the idle poll.
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>
#include "core/MyTools.h"
#include "core/EditorInfo.h"
#include "tests/common/UiInput.h"
#include "tests/wireless/RadioFixture.h"
#include "wireless/UnitZuruvurad.h"

TEST_F(RadioTest, ReadEndsAtTheFirstEmptySlot)
{
    Fill(5);
    dev.Records[0] = {10, 20, 30, 40, 0x09, 0x77};  // ch1 BI, ch2 MONO (bit 3), ch3/4 PULS
    Open();
    FormRadio->NameList[QStringLiteral("1003")] = QStringLiteral("Brama");
    FormRadio->BitBtnOdczytClick();
    EXPECT_FALSE(FormRadio->BitBtnOdczyt->isEnabled());
    EXPECT_EQ(CommState, radio_transfer_);
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu")));
    EXPECT_TRUE(FormRadio->PassDone);
    EXPECT_EQ(CommState, stop_);
    EXPECT_TRUE(FormRadio->BitBtnOdczyt->isEnabled());
    EXPECT_TRUE(FormRadio->FourChannel);
    // Records 0-6 asked for in order, nothing beyond the empty slot.
    QList<int> asked;
    for (const auto &op : dev.Ops) asked << op.Record;
    EXPECT_EQ(asked, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(TableEqualsDevice(5));
    for (int n = 6; n <= 340; ++n) ASSERT_TRUE(RemoteTable[n][rr::Read] == 1 && RemoteTable[n][rr::InSync] == 1) << n;
    TStringGrid *g = FormRadio->SG_PLT;
    EXPECT_EQ(g->RowCount(), 6);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("Pilot nr  1001"));
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("Brama"));
    EXPECT_EQ(g->Cells(3, 5), QStringLiteral(" 1005"));
    EXPECT_EQ(g->Cells(4, 2), QString());
    TStringGrid *k = FormRadio->SG_kan;
    EXPECT_EQ(k->Cells(1, 1), QStringLiteral("40 sek."));
    EXPECT_EQ(k->Cells(1, 4), QStringLiteral("10 sek."));
    EXPECT_EQ(k->Cells(2, 1), QStringLiteral("BI"));
    EXPECT_EQ(k->Cells(2, 2), QStringLiteral("MONO"));
    EXPECT_EQ(k->Cells(2, 3), QStringLiteral("PULS"));
}

TEST_F(RadioTest, FullReceiverReadsEveryRecordThroughFaults)
{
    Fill(340);
    dev.Four = false;
    dev.BadSumCount = 1;
    dev.SilentCount = 0;
    dev.SplitParts = 2;
    Open();
    FormRadio->T1->SetInterval(300);  // an unknown answer stops the response timer: the idle poll goes on
    FormRadio->BitBtnOdczytClick();
    // A lost answer is asked for again by the response timer.
    QTimer::singleShot(200, [this] { dev.SilentCount = 1; });
    QTimer::singleShot(400, [this] { dev.UnknownCount = 1; });
    ASSERT_TRUE(WaitShown(QStringLiteral("Odczytano dane"), 30000))
        << dev.Ops.size() << " " << dev.Ops.last().Record << " " << FormRadio->Label1->Caption().toStdString() << " "
        << shown.join("|").toStdString();
    EXPECT_TRUE(FormRadio->PassDone);
    EXPECT_FALSE(FormRadio->FourChannel);
    EXPECT_TRUE(TableEqualsDevice(340));
    EXPECT_EQ(FormRadio->SG_PLT->RowCount(), 341);
    EXPECT_EQ(FormRadio->RowToRecord(300), 300);
    // The read button waits for Przerwij.
    EXPECT_FALSE(FormRadio->BitBtnOdczyt->isEnabled());
    FormRadio->BitBtnCancelClick();
    EXPECT_TRUE(FormRadio->BitBtnOdczyt->isEnabled());
}

TEST_F(RadioTest, WriteCompactsWritesBeforeEachReadBackAndRetriesASpoiltRecord)
{
    Fill(5);
    Open();
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu")));
    shown.clear();
    // Delete remote 2 as the delete command does, add two learned ones at 6 and 7.
    TRemoteRecord &d = RemoteTable[2];
    std::fill(d.begin(), d.begin() + 6, 0);
    UpdateSerial(d);
    SetRemoteRecordName(d, QString());
    d[rr::InSync] = 0;
    d[rr::Deleted] = 1;
    for (int n : {6, 7}) {
        TRemoteRecord &r = RemoteTable[n];
        r[0] = 0x10;
        r[3] = std::uint8_t(n);
        r[4] = 0x01;
        UpdateSerial(r);
        r[rr::Read] = 1;
        r[rr::InSync] = 0;
        r[rr::New] = 1;
    }
    dev.Ops.clear();
    dev.IgnoreWriteCount = 1;  // the first write is lost once
    FormRadio->BitBtnZapisClick();
    EXPECT_EQ(CommState, radio_transfer_);
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"), 20000));
    EXPECT_EQ(FormRadio->UnsyncedCount(), 0);
    EXPECT_FALSE(FormRadio->WritePass);
    // Compacted: 1, 7 (moved into 2), 3, 4, 5, 6; record 7 emptied.
    EXPECT_EQ(RemoteSerial(RemoteTable[2]), 7u);
    EXPECT_EQ(RemoteTable[2][rr::Deleted], 0);
    EXPECT_EQ(RemoteSerial(RemoteTable[7]), 0u);
    EXPECT_TRUE(TableEqualsDevice(340));
    // Every write is on the line before the read-back of the same record.
    int lastWrite = -1;
    QList<int> written;
    for (const auto &op : dev.Ops) {
        if (op.Kind == 'W') {
            lastWrite = op.Record;
            written << op.Record;
        } else if (op.Kind == 'R') {
            EXPECT_TRUE(written.contains(op.Record)) << op.Record;
        }
    }
    EXPECT_GE(written.count(2), 2);  // the lost write went out again
    EXPECT_TRUE(written.contains(7));
    EXPECT_NE(lastWrite, -1);
    EXPECT_FALSE(written.contains(0));
}

TEST_F(RadioTest, NothingToWriteAsksFirst)
{
    Open();
    answer = T10Dlg::No;
    FormRadio->BitBtnZapisClick();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("Lista pitotów jest pusta.\rSkasować wszystkie piloty w sterowniku?"));
    EXPECT_TRUE(FormRadio->PassDone);
    Pump(50);
    EXPECT_TRUE(dev.Ops.isEmpty());
}

TEST_F(RadioTest, ChannelTimesReadAndWrite)
{
    dev.Four = false;
    dev.Records[0] = {1, 2, 3, 4, 0x05, 0xAB};
    Open();
    FormRadio->BitBtnOdswClick();
    ASSERT_TRUE(WaitFor([] { return FormRadio->PassDone; }, 5000));
    EXPECT_FALSE(FormRadio->TimesPass());
    EXPECT_EQ(FormRadio->SG_kan->Cells(1, 1), QStringLiteral("4 sek."));
    EXPECT_EQ(FormRadio->SG_kan->Cells(1, 2), QStringLiteral("3 sek."));
    // Times are clamped as the grid shows them; a two-channel receiver keeps bytes 0-1.
    FormRadio->SG_kan->SetCells(1, 1, QStringLiteral("0 sek."));
    FormRadio->SG_kan->SetCells(1, 2, QStringLiteral("300 sek."));
    FormRadio->SG_kan->SetCells(1, 3, QStringLiteral("99 sek."));
    dev.Ops.clear();
    FormRadio->BitBtnTzapClick();
    EXPECT_EQ(FormRadio->Label1->Caption(), QStringLiteral("Write:0"));
    ASSERT_TRUE(WaitFor([] { return FormRadio->PassDone; }, 5000));
    EXPECT_FALSE(FormRadio->WritePass);
    const std::array<std::uint8_t, 6> want{1, 2, 255, 1, 0x05, 0xAB};
    EXPECT_EQ(dev.Records[0], want);
    ASSERT_GE(dev.Ops.size(), 2);
    EXPECT_EQ(dev.Ops[0].Kind, 'W');
    EXPECT_EQ(dev.Ops[1].Kind, 'R');
}

TEST_F(RadioTest, IdlePollRefreshesTheChannelModes)
{
    dev.Records[0] = {1, 2, 3, 4, 0x02, 0};
    Open();
    FormRadio->T1->SetInterval(50);
    ASSERT_TRUE(WaitFor([] { return FormRadio->SG_kan->Cells(2, 1) == QStringLiteral("MONO"); }, 3000));
    EXPECT_TRUE(FormRadio->PassDone);
}

TEST_F(RadioTest, OpeningTheEditorSetsTheLineAndClosingRestoresIt)
{
    Open();
    EXPECT_EQ(Form1->PortRS.Baud, cbr1200);
    EXPECT_EQ(Form1->PortRS.Parity, paNone);
    // Activated, it is maximised in the main window.
    auto *sub = qobject_cast<QMdiSubWindow *>(FormRadio->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    Form1->MdiArea->setActiveSubWindow(nullptr);
    Form1->MdiArea->setActiveSubWindow(sub);
    QApplication::processEvents();
    EXPECT_TRUE(sub->isMaximized());
    FormRadio->close();
    QApplication::processEvents();
    EXPECT_EQ(FormRadio, nullptr);
    EXPECT_EQ(Form1->PortRS.Baud, cbr4800);
    EXPECT_EQ(Form1->PortRS.Parity, paEven);
}

TEST_F(RadioTest, OpeningTheEditorClosesTheControllerEditor)
{
    Form1->Zuruvurad1Click(nullptr);
    ASSERT_NE(FormRbz, nullptr);
    Open();
    QApplication::processEvents();
    EXPECT_FALSE(FormShowing(FormRbz));
    EXPECT_TRUE(FormShowing(FormRadio));
}

// Times typed into the channel grid's editor: shown light red against the
// channel record, clamped to 1-255 as the grid shows them, written and read back.
TEST_F(RadioTest, ChannelTimesTypedInTheGrid)
{
    dev.Four = false;
    dev.Records[0] = {1, 2, 3, 4, 0x08, 0x5A};  // channel 2 MONO
    Open();
    FormRadio->show();
    FormRadio->BitBtnOdswClick();
    ASSERT_TRUE(WaitFor([] { return FormRadio->PassDone; }, 5000));
    TStringGrid *k = FormRadio->SG_kan;
    auto type = [k](int row, const QString &typed) {
        ASSERT_TRUE(k->FocusCell(1, row));
        k->setFocus();
        k->ShowEditor();
        ASSERT_TRUE(k->EditorMode()) << row;
        k->InplaceEditor()->SelectAll();
        ui::Key(k->InplaceEditor(), Qt::Key_Delete);
        k->InplaceEditor()->SetSelStart(0);
        ui::Type(k->InplaceEditor(), typed);
        ui::Key(k->InplaceEditor(), Qt::Key_Return);
        ASSERT_FALSE(k->EditorMode());
    };
    auto colour = [k](int row) {
        const QImage im = k->viewport()->grab().toImage();
        const TRect r = k->CellRect(1, row);
        return im.pixelColor(r.Right - 3, r.Bottom - 3);
    };
    const QColor normal = colour(1);
    type(1, QStringLiteral("12"));
    EXPECT_EQ(StrToIntDef0(k->Cells(1, 1)), 12);
    EXPECT_EQ(colour(1), QColor(255, 157, 157));
    // 0 shows as 1 s, 300 as 255 s; typing the stored value back: normal colour again.
    type(2, QStringLiteral("0"));
    EXPECT_EQ(k->Cells(1, 2), QStringLiteral("1 sek."));
    EXPECT_EQ(colour(2), QColor(255, 157, 157));
    type(2, QStringLiteral("300"));
    EXPECT_EQ(k->Cells(1, 2), QStringLiteral("255 sek."));
    type(1, QStringLiteral("4"));
    EXPECT_EQ(colour(1), normal);
    type(1, QStringLiteral("40"));
    // A two-channel receiver: rows 3 and 4 take no editor.
    ASSERT_TRUE(k->FocusCell(1, 3));
    k->ShowEditor();
    EXPECT_FALSE(k->EditorMode());
    dev.Ops.clear();
    FormRadio->BitBtnTzapClick();
    ASSERT_TRUE(WaitFor([] { return FormRadio->PassDone; }, 5000));
    const std::array<std::uint8_t, 6> want{1, 2, 255, 40, 0x08, 0x5A};
    EXPECT_EQ(dev.Records[0], want);
    EXPECT_EQ(k->Cells(1, 1), QStringLiteral("40 sek."));
    EXPECT_EQ(colour(1), normal);
    type(2, QStringLiteral("7"));
    FormRadio->grab().save(QStringLiteral("/tmp/radio_editor_times.png"));
}

// Against the receiver paced at 1200 baud with the program's own writer pause
// (a report, not a timed test; run with --gtest_also_run_disabled_tests).
TEST_F(RadioTest, DISABLED_BenchmarkAt1200Baud)
{
    SerialPort->SetWriterPauses(50, 0);
    Fill(340);
    dev.PaceBaud = 1200;
    Open();
    QElapsedTimer t;
    t.start();
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Odczytano dane"), 180000));
    const double read = double(t.elapsed());
    const double readLine = 341 * 15 * 10 * 1000.0 / 1200 + 341 * 50.0;
    // A write pass of 40 remotes: each written and read back.
    for (int n = 1; n <= 340; ++n) {
        if (n > 40) RemoteTable[n] = TRemoteRecord{}, RemoteTable[n][rr::Read] = 1, RemoteTable[n][rr::InSync] = 1;
        else RemoteTable[n][rr::InSync] = 0, RemoteTable[n][0] ^= 0x10;
        UpdateSerial(RemoteTable[n]);
    }
    shown.clear();
    t.restart();
    FormRadio->BitBtnZapisClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"), 180000)) << shown.join('|').toStdString();
    const double write = double(t.elapsed());
    const double writeLine = 40 * (26 * 10 * 1000.0 / 1200 + 2 * 50.0) + 600.0;
    std::printf("receiver at 1200 baud: full read %.0f ms (line %.0f ms, ratio %.2f); write of 40 remotes %.0f ms "
                "(line %.0f ms, ratio %.2f)\n",
                read, readLine, read / readLine, write, writeLine, write / writeLine);
}
