// The event file (store, merge, safe rewrite) and the event list window.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include "shell/Drukuj.h"
#include "core/CommLog.h"
#include "platform/FormPos.h"
#include "platform/T10Settings.h"
#include "platform/VclGrid.h"
#include "shell/UnitEV.h"
#include "EventFixture.h"
#include "tests/common/Shots.h"

namespace {
class EventFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        InstallTestDecoder();
        DeviceType = 4;
        FileDir = dir.path();
        EventFileName = "OBIEKT.E04";
        form = EnsureFormEV();
    }
    // n events, newest first; the k-th event since the start happened at
    // minute 600 + k of 5 March, has code k % 6 and address 4k.
    static QList<TEventFileRecord> Events(int n)
    {
        QList<TEventFileRecord> l;
        for (int k = 0; k < n; ++k) l.prepend(MakeEvent(5, 3, 600 + k, k % 6, 4 * k));
        return l;
    }
    TEventList FileRecords()
    {
        TEventList l;
        EXPECT_TRUE(ReadEventFile(EventFilePath(EventFileName), l));
        return l;
    }
    QTemporaryDir dir;
    TFormEV *form = nullptr;
    TEventReadBuffer buf;
};
}  // namespace

TEST_F(EventFileTest, FirstReadStartsWithGapThenOldestFirst)
{
    const auto ev = Events(10);
    FillBuffer(buf, ev);
    QString msg;
    ASSERT_EQ(form->StoreEvents(EventFileName, buf, &msg), TStoreResult::Stored);
    EXPECT_TRUE(msg.isEmpty());
    const TEventList f = FileRecords();
    ASSERT_EQ(f.size(), 11);
    EXPECT_TRUE(f[0].IsGap());
    EXPECT_EQ(f[0].Address, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f[1 + i], ev[9 - i]) << i;
    EXPECT_TRUE(LogLines().contains("ZDARZENIA: zapis OK. (9)"));
    QFile raw(EventFilePath(EventFileName));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.size(), 66);
    const QByteArray b = raw.readAll();
    EXPECT_EQ(static_cast<unsigned char>(b[6 + 4]), ev[9].Address & 0xFF);  // little-endian address
    EXPECT_EQ(static_cast<unsigned char>(b[6 + 5]), ev[9].Address >> 8);
}

TEST_F(EventFileTest, SecondReadMergesWithoutDuplicatesAndLostEventsGetAGap)
{
    FillBuffer(buf, Events(10));
    ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    // Two more events: the panel now returns 12, the oldest 10 already stored.
    const auto ev12 = Events(12);
    FillBuffer(buf, ev12);
    ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    TEventList f = FileRecords();
    ASSERT_EQ(f.size(), 13);
    EXPECT_TRUE(f[0].IsGap());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f[1 + i], ev12[11 - i]);
    // The same read again changes nothing.
    ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    EXPECT_EQ(FileRecords(), f);

    // Events lost in between: nothing of the new read is stored yet, so a gap
    // separates old and new.
    QList<TEventFileRecord> later;
    for (int i = 0; i < 5; ++i) later.append(MakeEvent(9, 4, 100 + 5 - i, 1, 500 + 4 * i));
    FillBuffer(buf, later);
    ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    f = FileRecords();
    ASSERT_EQ(f.size(), 13 + 1 + 5);
    EXPECT_TRUE(f[13].IsGap());
    EXPECT_EQ(f[18], later[0]);
}

TEST_F(EventFileTest, EmptyOrErasedRingStoresNothingAndSaysSo)
{
    FillBuffer(buf, Events(3));
    ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    const TEventList before = FileRecords();
    for (std::uint8_t fillByte : {std::uint8_t(0), std::uint8_t(0xFF)}) {
        buf.fill(fillByte);
        QString msg;
        EXPECT_EQ(form->StoreEvents(EventFileName, buf, &msg), TStoreResult::NoEvents);
        EXPECT_EQ(msg, Tekst(txt::EvRingEmpty));
        EXPECT_EQ(FileRecords(), before);
    }
    // A full buffer without an end stores 255 entries (0..254).
    for (int i = 0; i < 256; ++i) {
        auto e = MakeEvent(1 + i % 28, 1 + i % 12, i, 1, i * 4);
        for (int k = 0; k < 4; ++k) buf[i * 4 + k] = e.Event[k];
    }
    EventFileName = "FULL.E04";
    int count = 0;
    EXPECT_EQ(MergeEventBuffer(EventFilePath(EventFileName), buf, &count), TStoreResult::Stored);
    EXPECT_EQ(count, 255);
    EXPECT_EQ(FileRecords().size(), 256);
}

TEST_F(EventFileTest, FailedStoreIsReportedAndLeavesTheOldFile)
{
    FillBuffer(buf, Events(4));
    ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    const TEventList before = FileRecords();
    // The file's place is taken by a folder of that name in a second data folder.
    QTemporaryDir other;
    FileDir = other.path();
    ASSERT_TRUE(QDir(other.path()).mkdir(EventFileName));
    LogClear();
    QString msg;
    FillBuffer(buf, Events(6));
    EXPECT_EQ(form->StoreEvents(EventFileName, buf, &msg), TStoreResult::Failed);
    EXPECT_TRUE(msg.startsWith(Tekst(txt::EvStoreFailed))) << msg.toStdString();
    for (const QString &l : LogLines()) EXPECT_FALSE(l.startsWith("ZDARZENIA: zapis OK")) << l.toStdString();
    FileDir = dir.path();
    EXPECT_EQ(FileRecords(), before);
    // No temporary file is left beside the event file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{EventFileName});
}

TEST_F(EventFileTest, ListShowsEventsNewestFirstWithClassColours)
{
    FillBuffer(buf, Events(10));
    ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    EventFileName = "OBIEKT.E04";
    form->resize(900, 1400);  // only visible rows are filled
    form->show();              // loads EventFileName
    if (!ShotsDir().isEmpty()) KeepShot(form, QStringLiteral("eventlist.png"));
    ASSERT_EQ(form->AllEvents.size(), 11);
    EXPECT_EQ(form->RowCount(), 55);
    EXPECT_EQ(form->Cell(1, 0), "Data");
    EXPECT_EQ(form->Cell(2, 0), "Czas");
    EXPECT_EQ(form->Cell(3, 0), "Zdarzenia:");
    // Row 1: the newest event (the 9th: 10:09, code 3, a function).
    EXPECT_EQ(form->Cell(0, 1), "1");
    EXPECT_EQ(form->Cell(1, 1), " 5/03");
    EXPECT_EQ(form->Cell(2, 1), "10:09");
    EXPECT_EQ(form->Cell(3, 1).trimmed(), "Programowanie zegara");
    EXPECT_EQ(form->Cell(6, 1), "F");
    EXPECT_EQ(form->Cell(5, 1), "0024 32 61 05 03 ");
    EXPECT_EQ(form->Cell(1, 10), " 5/03");
    EXPECT_EQ(form->Cell(2, 10), "10:00");
    const QColor red(255, 0, 0), lime(0, 255, 0), yellow(255, 255, 0), white(255, 255, 255),
        aqua(0, 255, 255), silver(192, 192, 192);
    const QColor expected[11] = {white, yellow, lime, red, silver, aqua, white, yellow, lime, red, silver};
    for (int r = 1; r <= 11; ++r) EXPECT_EQ(form->SGEVTextColor(3, r), expected[r - 1]) << r;
    EXPECT_TRUE(form->SGEVIsGapRow(11));  // the gap is the oldest, last
    EXPECT_EQ(form->Cell(1, 11), "     ");  // no date or time
    EXPECT_EQ(form->Cell(2, 11), "     ");
    EXPECT_FALSE(form->SGEVIsGapRow(10));
    EXPECT_EQ(form->Cell(0, 12), "");
    EXPECT_EQ(form->SGEVTextColor(0, 3), QColor(0, 0, 0));
    EXPECT_EQ(TFormEV::ClassColor("X"), silver);  // unknown class

    EXPECT_EQ(form->NewestEventAddress(), 36);
    EXPECT_EQ(form->StoredEventValue(0), double(0x03056132));
    EXPECT_EQ(form->StoredEventValue(99), 0.0);
    EXPECT_EQ(form->StoredEventValue(10), 0.0);  // the gap record
}

TEST_F(EventFileTest, RowCountFollowsTheRecordCount)
{
    for (int n : {3, 53, 54, 80}) {
        FillBuffer(buf, Events(n - 1));
        EventFileName = QString("R%1.E04").arg(n);
        ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
        form->LoadEventFile(EventFileName);
        form->SGEVTopLeftChanged();
        EXPECT_EQ(form->AllEvents.size(), n);
        EXPECT_EQ(form->RowCount(), n >= 54 ? n + 1 : 55) << n;
    }
    // "tmp.ev" is never loaded, nor is a missing file.
    form->LoadEventFile("tmp.ev");
    EXPECT_TRUE(form->AllEvents.isEmpty());
    EXPECT_EQ(form->NewestEventAddress(), -1);
    form->LoadEventFile("NONE.E04");
    EXPECT_TRUE(form->AllEvents.isEmpty());
}

TEST_F(EventFileTest, PrintButtonHandsTheSelectionAndTitlesToThePrintDialog)
{
    FillBuffer(buf, Events(20));
    ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    DataFileName = dir.filePath("OBIEKT.K04");
    form->resize(900, 600);
    form->hide();  // shown by an earlier test: showing again reloads the file
    form->show();
    form->SelectRows(5, 7);
    EXPECT_EQ(form->SelFirst(), 4);
    EXPECT_EQ(form->SelLast(), 6);
    QString range, title, count;
    QTimer::singleShot(0, [&] {
        TFormDrukuj *d = EnsureFormDrukuj();
        range = d->LabZakres->text();
        title = d->Label3->text();
        count = d->LabCNT->text();
        d->RB_Sel->setChecked(true);
        const QStringList l = d->ExportLines(QDateTime::currentDateTime());
        EXPECT_TRUE(l.value(0).startsWith("Wydruk zdarzeń obiektu: OBIEKT  ("));
        EXPECT_EQ(l.size(), 6 + 3 + 1);
        d->reject();
    });
    form->BitBtn2Click();
    EXPECT_EQ(range, QString("(zdarzenia: 5") + QChar(0xF7) + "7)");
    EXPECT_EQ(title, "Lista zdarzeń : wszystkie zdarzenia");
    EXPECT_EQ(count, "(zdarzeń: 21)");
}

TEST_F(EventFileTest, WindowKeepsItsBoundsAndTheShownColumnWidths)
{
    SetDesktopSizeOverride(1600, 1200);
    const QString key = RegistryKey + "\\pos";
    {
        TFormEV w;
        EXPECT_EQ(w.windowTitle(), "Lista zdarzeń : wszystkie zdarzenia");
        w.move(30, 40);
        w.resize(800, 500);
        w.SGEV->SetColWidths(1, 60);
        w.SGEV->SetColWidths(3, 500);
    }
    // Under the caption "Zdarzenia": slot s is column s; the hidden service
    // columns are no part of the value.
    QByteArray v = TRegistry(key).ReadBinary("Zdarzenia");
    ASSERT_EQ(v.size(), 80);
    EXPECT_EQ(v.mid(16, 12).toHex(), QByteArray("3c002e00f401000000000000"));
    {
        TFormEV w;
        EXPECT_EQ(w.geometry(), QRect(30, 40, 800, 500));
        EXPECT_EQ(w.SGEV->ColWidths(1), 60);
        EXPECT_EQ(w.SGEV->ColWidths(3), 500);
        for (int c = 4; c < 7; ++c) EXPECT_LE(w.SGEV->ColWidths(c), 0) << c;  // still hidden
    }
    // One stored width of 751 or more: none is applied.
    v[16 + 2] = char(0xEF);
    v[16 + 3] = char(0x02);
    TRegistry(key).WriteBinary("Zdarzenia", v);
    TFormEV w;
    EXPECT_EQ(w.SGEV->ColWidths(1), 48);
    EXPECT_EQ(w.SGEV->ColWidths(3), 608);
    SetDesktopSizeOverride(0, 0);
}

TEST_F(EventFileTest, HeaderDoubleClickFitsTheColumnToItsWidestText)
{
    FillBuffer(buf, Events(10));
    ASSERT_EQ(form->StoreEvents(EventFileName, buf), TStoreResult::Stored);
    form->resize(900, 600);
    form->hide();
    form->show();
    const TRect r = form->SGEV->CellRect(3, 0);
    const QPointF at(r.Left + 5, r.Top + 5);
    QWidget *vp = form->SGEV->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &press);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &dbl);
    // The gap line is the widest text; the header and trailing blanks do not count.
    EXPECT_EQ(form->SGEV->ColWidths(3), form->SGEV->Canvas()->TextWidth(Tekst(txt::EvGapLineText).trimmed()) + 5);
    form->SGEV->SetColWidths(3, 608);
}
