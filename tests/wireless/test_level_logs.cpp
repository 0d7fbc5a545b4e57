// Level logs saved and loaded, the level colours and the chart's time labels.
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QFile>
#include <QRegularExpression>
#include "core/MyTools.h"
#include "platform/FormPos.h"
#include "core/EditorInfo.h"
#include "tests/wireless/RbzFixture.h"
#include "wireless/UnitLVLST.h"
#include "tests/common/Shots.h"

namespace {
// Copies the head as it lies in memory, so the test file has the program's own layout. The
// interval is in units of 100 ms: 120 stands for 12000 ms on the timer.
void AppendHead(QByteArray &b, int index, int count, int interval)
{
    TLevelHead h;
    h.Index = std::uint8_t(index);
    h.Count = count;
    h.Interval = std::uint16_t(interval);
    b += QByteArray(reinterpret_cast<const char *>(&h), sizeof h);
}
}  // namespace

TEST(LevelChart, ColoursAndTimeLabels)
{
    // The values sit on both sides of the colour limits 20, 30 and 50. 0x80 | 25 must get the
    // colour of 25: the top bit is a mark beside the level, not part of it. 127 is a value apart,
    // coloured by the second argument.
    const struct { int v; std::uint32_t c; } cases[] = {{19, 0x0080FF}, {20, 0x00FFFF}, {29, 0x00FFFF}, {30, 0x00FF80},
                                                        {49, 0x00FF80}, {50, 0x00FF00}, {100, 0x00FF00}, {0, 0x0000FF},
                                                        {127, 0}, {0x80 | 25, 0x00FFFF}};
    for (const auto &c : cases) EXPECT_EQ(LevelColor(std::uint8_t(c.v), false), c.c) << c.v;
    EXPECT_EQ(LevelColor(127, true), 0xFFFF00u);
    EXPECT_EQ(FormatMinSec(870), QStringLiteral("14:30"));
    EXPECT_EQ(FormatMinSec(5), QStringLiteral("0:05"));
    EXPECT_EQ(PreviousTimeLabel(870), 860);
    // Labels are minutes of the day and wrap at midnight: before 0:05 comes 23:50, which is 23 *
    // 60 + 50 = 1430.
    EXPECT_EQ(PreviousTimeLabel(5), 1430);
    const QDateTime t(QDate(2026, 3, 9), QTime(14, 37, 59));
    EXPECT_EQ(TenMinuteFloor(t), 870);
    EXPECT_EQ(LevelLogStamp(t), QStringLiteral("09.03.2026.14.37"));
}

TEST_F(RbzTest, LevelLogsSaveAndLoadByteForByte)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    ASSERT_NE(FormRbz, nullptr);
    TFormLVLST *w = FormLVLST;
    w->ClearSamples();
    // The lists take their interval from this timer when they begin, so lists 3 and 7 get 12 s
    // here, and list 50 gets the 2 s set further down.
    FormRbz->Timer2->SetInterval(12000);
    // Five entries more than a list may hold, to reach the limit. Entries() counts the head as
    // one, so a full list of 7200 entries has 7199 samples.
    for (int i = 0; i < MaxLevelSamples + 5; ++i) w->AddSample(3, std::uint8_t(i % 101), true, i % 50 == 0);
    EXPECT_EQ(w->LevelLists[3].Entries(), MaxLevelSamples);  // 7199 samples at most
    w->AddSample(7, 44, true, false);
    FormRbz->Timer2->SetInterval(2000);
    w->AddSample(50, 60, false, true);
    const auto before = w->LevelLists;
    const QString name = Path("dzien.log");
    ASSERT_TRUE(w->SaveLevelLog(name));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three heads of 24 bytes, then the samples of lists 3, 7 and 50: 72 + 7201 = 7273 bytes.
    EXPECT_EQ(f.size(), 3 * 24 + 7199 + 1 + 1);
    f.close();
    // An interval that none of the saved lists has, so that the 12000 expected after loading can
    // only come from the file.
    FormRbz->Timer2->SetInterval(5000);
    w->ClearSamples();
    ASSERT_TRUE(w->LoadLevelLog(name));
    for (int i = 0; i < LevelListCount; ++i) {
        ASSERT_EQ(w->LevelLists[i].Samples, before[i].Samples) << i;
        ASSERT_EQ(w->LevelLists[i].HasHead, before[i].HasHead) << i;
    }
    EXPECT_EQ(FormRbz->Timer2->Interval(), 12000);  // from list 7's head, not the live list's
    // The same interval in the file's units: 12000 / 100.
    EXPECT_EQ(w->SpinEdit2->Value(), 120);
    // A file that cannot be opened keeps the samples and reports.
    shown.clear();
    fileAnswer = Path("brak.log");
    w->BitBtn2Click();
    EXPECT_EQ(shown.last(), QStringLiteral("Nie odczytano danych."));
    EXPECT_EQ(w->LevelLists[3].Samples, before[3].Samples);
    EXPECT_TRUE(w->CheckBox1->Checked());
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    // Through "Otwórz": loaded, and the file's lists are shown.
    fileAnswer = name;
    w->BitBtn2Click();
    EXPECT_EQ(w->LevelLists[7].Samples, before[7].Samples);
}

// Loading stops at the first head it can't use, keeps what it took before and still returns true.
// The lists are not cleared between the cases: "truncated" leaves 3 entries in list 0 and the next
// case expects 2, so a load must replace the old samples, not add to them.
TEST_F(RbzTest, DamagedLevelLogsLoadWhatCameBefore)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    TFormLVLST *w = FormLVLST;
    const struct { const char *what; QByteArray bytes; int list0, list1; int interval; } cases[] = {
        {"index 51 first", [] { QByteArray b; AppendHead(b, 51, 2, 50); b += "ab"; return b; }(), 0, 0, 12000},
        {"truncated", [] { QByteArray b; AppendHead(b, 0, 3, 50); b += "ab"; return b; }(), 3, 0, 5000},
        {"interval 0", [] { QByteArray b; AppendHead(b, 0, 1, 0); b += "a"; return b; }(), 2, 0, 100},
        {"negative count", [] { QByteArray b; AppendHead(b, 0, 1, 30); b += "a"; AppendHead(b, 1, -4, 30); return b; }(), 2, 0, 3000},
        {"second head", [] { QByteArray b; AppendHead(b, 0, 1, 30); b += "a"; AppendHead(b, 0, 1, 40); b += "b"; AppendHead(b, 1, 1, 40); b += "c"; return b; }(), 2, 0, 3000},
    };
    for (const auto &c : cases) {
        // Set anew for each case: "index 51 first" has no usable head and must leave this value,
        // while "interval 0" must end at 100 ms, not at a timer of 0.
        FormRbz->Timer2->SetInterval(12000);
        QFile f(Path("x.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_TRUE(w->LoadLevelLog(Path("x.log"))) << c.what;
        // The head counts as an entry: "truncated" promises 3 samples but has 2, which with the
        // head makes 3 entries.
        EXPECT_EQ(w->LevelLists[0].Entries(), c.list0) << c.what;
        // In "second head" list 0 comes twice. The repeat ends the load, so list 1 behind it stays
        // empty and the interval stays 3000, not the 4000 of the later heads.
        EXPECT_EQ(w->LevelLists[1].Entries(), c.list1) << c.what;
        EXPECT_EQ(FormRbz->Timer2->Interval(), c.interval) << c.what;
    }
}

// A log with an empty list, opened and saved again (and again), holds every list it held; the
// lists with samples come first, so a reader that stops at an empty head still finds them all.
TEST_F(RbzTest, LevelLogWithAnEmptyListKeepsEveryListThroughSaves)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    TFormLVLST *w = FormLVLST;
    // An empty list is written as a head with count 0 and no bytes after it.
    auto list = [](QByteArray &b, int index, const QByteArray &samples) {
        AppendHead(b, index, int(samples.size()), 120);
        b += samples;
    };
    // 0x96 is level 22 with the top bit set; the mark has to survive every load and save.
    const QByteArray s10("\x14\x15\x96\x17\x18", 5), s48("\x30\x31\x32\x33", 4), s49("\x05\x06\x07\x08", 4);
    const struct { const char *what; QByteArray bytes; } cases[] = {
        {"empty list last", [&] { QByteArray b; list(b, 10, s10); list(b, 48, s48); list(b, 49, s49); list(b, 3, {}); return b; }()},
        {"empty list first (written before)",
         [&] { QByteArray b; list(b, 3, {}); list(b, 10, s10); list(b, 48, s48); list(b, 49, s49); return b; }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(Path("pusta.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // Round 0 reads the bytes made above, the later rounds read what the program itself saved,
        // so a list dropped by a save is missed in the next round.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            w->ClearSamples();
            ASSERT_TRUE(w->LoadLevelLog(Path("pusta.log")));
            EXPECT_EQ(w->LevelLists[10].Samples, s10);
            EXPECT_EQ(w->LevelLists[48].Samples, s48);
            EXPECT_EQ(w->LevelLists[49].Samples, s49);
            // A list with a head and no samples differs from one that was never begun: only the
            // head tells the next save to write it.
            EXPECT_TRUE(w->LevelLists[3].HasHead);
            EXPECT_TRUE(w->LevelLists[3].Samples.isEmpty());
            ASSERT_TRUE(w->SaveLevelLog(Path("pusta.log")));
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        f.close();
        // Both cases must end in the same bytes, whatever order they came in: the lists with
        // samples by index, then the empty list 3. That is 4 * 24 + 13 = 109 bytes.
        QByteArray expected;
        list(expected, 10, s10);
        list(expected, 48, s48);
        list(expected, 49, s49);
        list(expected, 3, {});
        EXPECT_EQ(saved, expected);
    }
}

TEST_F(RbzTest, SaveButtonNamesTheLogAfterTheDataFile)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    FormLVLST->AddSample(0, 50, true, false);
    // A fixed clock makes the file name predictable. The stamp ends with the minutes, so the 7
    // seconds don't show in it.
    RbzClock = [] { return QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)); };
    FormLVLST->BitBtn1Click(FormLVLST);
    ASSERT_FALSE(shown.isEmpty());
    const QString file = FileNameNoExt(DataFileName) + QStringLiteral("_09.03.2026.08.05.log");
    EXPECT_EQ(shown.last(), QStringLiteral("Zapisano dane do pliku: ") + file);
    EXPECT_TRUE(QFile::exists(DataDir + file));
    shown.clear();
    FormLVLST->BitBtn1Click(nullptr);  // the daily save says nothing
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(RbzTest, ChartDrawsLineBarAndTheLiveStream)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    TFormLVLST *w = FormLVLST;
    w->ClearSamples();
    RbzClock = [] { return QDateTime(QDate(2026, 3, 9), QTime(14, 34, 0)); };
    // 200 samples of 12 s are 40 minutes, so the span shown has 0 hours however many of them fit.
    // Samples 59, 119 and 179 hold the special value 127, the others levels from 10 to 89.
    for (int i = 0; i < 200; ++i) {
        const int v = i % 60 == 59 ? 127 : 10 + (i * 7) % 80;
        w->AddSample(0, std::uint8_t(v), true, i % 50 == 0);
        w->AddSample(48, 70, true, false);
        w->AddSample(49, 15, true, false);
    }
    PanelImage[256] = 0x10;  // position 1 has a device: its tab shows list 0
    RbzSetName(1, QStringLiteral("Salon"));
    w->resize(900, 420);
    w->show();  // the show handler builds the tabs
    // The live tab and the one of position 1. Tab 0 shows list 50, so the tab's index is not the
    // list's number.
    EXPECT_EQ(w->TabControl1->count(), 2);
    w->TabControl1->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(w->ChartList(), 0);
    // The span: the samples that fit, 12 s each.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^09\\.03\\.2026 14:34:00, na wykresie: 0godz\\. \\d+min\\. \\d+sek\\.$"))
                    .match(w->StatusBar1->text())
                    .hasMatch())
        << w->StatusBar1->text().toStdString();
    KeepShot(w, QStringLiteral("level_line.png"));
    const QImage before = w->Picture;
    w->RadioGroup1->SetItemIndex(1);
    // Changing the chart's kind must redraw the picture at once, with no new sample.
    EXPECT_NE(w->Picture, before);
    KeepShot(w, QStringLiteral("level_bar.png"));
    // Tab 0: the controller streams levels through the real route into list 50.
    dev.Silent = false;
    w->TabControl1->setCurrentIndex(0);
    ASSERT_TRUE(WaitFor([this] { return dev.Streaming; }, 3000));
    QByteArray bytes;
    // Levels 20 to 109, then from 20 again, with the mark in the top bit of bytes 0, 40 and 80.
    for (int i = 0; i < 120; ++i) bytes += char((20 + i % 90) | (i % 40 == 0 ? 0x80 : 0));
    dev.StreamLevels(bytes);
    ASSERT_TRUE(WaitFor([w] { return w->LevelLists[50].Samples.size() >= 120; }, 3000));
    EXPECT_EQ(w->StatusBar1->text(), QStringLiteral("Poziom bieżący"));
    KeepShot(w, QStringLiteral("level_live.png"));
    w->close();
    // The close has to end the stream and start the poll timer again, or the controller window
    // would stop following its devices.
    EXPECT_FALSE(FormRbz->LevelStreaming);
    EXPECT_TRUE(FormRbz->Timer1->Enabled());
}

// While shown, the chart follows every sample of the sampling timer, not only a tab change.
TEST_F(RbzTest, ShownChartFollowsEverySample)
{
    dev.Silent = true;
    Form1->Zuruvurad1Click(nullptr);
    TFormLVLST *w = FormLVLST;
    w->ClearSamples();
    PanelImage[256] = 0x10;  // position 1 has a device
    RbzSetName(1, QStringLiteral("Salon"));
    FormRbz->ShowDevices();
    FormRbz->ControllerVersion = QStringLiteral("1.06");
    for (int i = 0; i < 20; ++i) w->AddSample(0, std::uint8_t(20 + i), true, false);
    w->resize(900, 420);
    w->show();
    w->TabControl1->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(w->ChartList(), 0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const QImage before = w->Picture;
        const int entries = w->LevelLists[0].Entries();
        // A new level each time (40, 45, 50), taken by calling the timer's handler directly
        // instead of waiting for its interval.
        RbzLevels[0] = std::uint8_t(40 + 5 * k);
        FormRbz->Timer2Timer();
        ASSERT_EQ(w->LevelLists[0].Entries(), entries + 1);
        EXPECT_EQ(w->SC1->maximum(), entries + 1);  // the view moves on with the list
        EXPECT_NE(w->Picture, before);
    }
    w->close();
}

TEST_F(RbzTest, ChartWindowKeepsItsPlace)
{
    // A desktop of known size, so that the limits checked below don't depend on the screen of the
    // machine.
    SetDesktopSizeOverride(1600, 1200);
    {
        // The place is kept when the window is destroyed and taken up by the next one constructed,
        // so each step has a scope of its own.
        TFormLVLST w;
        w.show();  // the caption follows the tab shown
        EXPECT_EQ(w.windowTitle(), QStringLiteral("TRU-100, Poziom bieżący"));
        w.move(70, 90);
        w.resize(820, 480);
    }
    {
        TFormLVLST w;
        EXPECT_EQ(w.geometry(), QRect(70, 90, 820, 480));
        w.move(1590, 90);  // beyond the desktop's right edge
    }
    TFormLVLST w;
    // 1590 + 25 would be past 1600: the window must come back further left, with its size
    // unchanged.
    EXPECT_LT(w.x() + 25, 1600);
    EXPECT_EQ(w.size(), QSize(820, 480));
    // The override outlives the windows, so it is taken back for the tests that follow.
    SetDesktopSizeOverride(0, 0);
}

// "Poziomy sygnału" opens the chart modally: its show handler builds a tab per device.
TEST_F(RbzTest, ChartOpenedFromTheControllerWindowShowsTheDeviceTabs)
{
    OpenAndRead();
    int tabs = 0, current = -1;
    QString title;
    // BitBtn7Click returns only when the chart is closed, so the checks' values are collected and
    // the window closed from inside its modal loop.
    QTimer::singleShot(100, [&] {
        tabs = FormLVLST->TabControl1->count();
        current = FormLVLST->TabControl1->currentIndex();
        title = FormLVLST->windowTitle();
        FormLVLST->close();
    });
    FormRbz->BitBtn7Click();
    EXPECT_EQ(tabs, 6);  // the live tab and positions 1, 2, 3, 9 and 10
    // The chart opens on the tab of position 1, not on the live one.
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(title.startsWith(QStringLiteral("TRU-100, 1: Salon"))) << title.toStdString();
    EXPECT_TRUE(FormRbz->Timer1->Enabled());
}

// Closing the controller window closes its chart; the chart's close must not
// start the poll timer of the window that goes.
TEST_F(RbzTest, ClosingTheControllerWindowWithItsChartLeavesNoPolling)
{
    OpenAndRead();
    FormRbz->SG_cz->SetCol(11);
    FormRbz->SG_czDblClick();  // the chart, not modal
    ASSERT_TRUE(FormLVLST->isVisible());
    // Follows the window itself, which still exists after CloseForm and has to be asked about its
    // timer.
    QPointer<TFormRbz> w = FormRbz;
    CloseForm(FormRbz);
    EXPECT_FALSE(FormLVLST->isVisible());
    ASSERT_FALSE(w.isNull());  // freed later, from the event loop
    EXPECT_FALSE(w->Timer1->Enabled());
    const int before = int(dev.Requests.size());
    Pump(600);
    EXPECT_EQ(int(dev.Requests.size()), before);
}
