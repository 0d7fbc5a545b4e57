// The receiver editor against the stand-in over the real port: read passes,
// the write pass with its read-backs, channel times and the idle poll.
#include <QDebug>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>
#include "comm/LineWatch.h"
#include "core/MyTools.h"
#include "core/EditorInfo.h"
#include "tests/common/Benchmark.h"
#include "tests/common/LoopGaps.h"
#include "tests/common/PortWrites.h"
#include "tests/common/UiInput.h"
#include <QTimer>
#include "tests/wireless/RadioFixture.h"
#include "tests/wireless/RadioReferenceClient.h"
#include "wireless/UnitZuruvurad.h"
#include "tests/common/Shots.h"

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
    EXPECT_TRUE(FormRadio->Session().PassDone);
    EXPECT_EQ(CommState, stop_);
    EXPECT_TRUE(FormRadio->BitBtnOdczyt->isEnabled());
    EXPECT_TRUE(FormRadio->Session().FourChannel);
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
    QTimer::singleShot(200, FormRadio, [this] { dev.SilentCount = 1; });
    QTimer::singleShot(400, FormRadio, [this] { dev.UnknownCount = 1; });
    // A bound for a loaded machine: the read takes 15 s alone in the sanitizer build.
    ASSERT_TRUE(WaitShown(QStringLiteral("Odczytano dane"), 90000))
        << dev.Ops.size() << " " << dev.Ops.last().Record << " " << FormRadio->Label1->Caption().toStdString() << " "
        << shown.join("|").toStdString();
    EXPECT_TRUE(FormRadio->Session().PassDone);
    EXPECT_FALSE(FormRadio->Session().FourChannel);
    EXPECT_TRUE(TableEqualsDevice(340));
    EXPECT_EQ(FormRadio->SG_PLT->RowCount(), 341);
    EXPECT_EQ(FormRadio->RowToRecord(300), 300);
    // The read button waits for Przerwij.
    EXPECT_FALSE(FormRadio->BitBtnOdczyt->isEnabled());
    FormRadio->BitBtnCancelClick();
    EXPECT_TRUE(FormRadio->BitBtnOdczyt->isEnabled());
}

// Answers that take their time on a 1200-baud line: the response time-out runs from the end
// of the request on the line, an answer already arriving is awaited, and the late twin of a
// repeated request is dropped. Each record is asked for once (or once more after a lost
// answer), and the end is reported once.
namespace {
struct PacedCase {
    const char *name;
    int turnaroundMs;  // the receiver's pause before the answer's first byte
    int lateMs;        // one answer (record 3's) this much later; 0: none
    bool byteByByte;   // answers byte by byte at the line's rate, else in one piece
    bool holdsLine;    // the late answer keeps the line: the repeat's twin comes after it
    bool strict;       // after record 3's repeat, one request per record
};
class RadioPaced : public RadioTest, public ::testing::WithParamInterface<PacedCase> {};
}  // namespace

TEST_P(RadioPaced, EachRecordIsAskedForOnceAndTheEndReportedOnce)
{
    const PacedCase c = GetParam();
    Fill(20);
    dev.PaceBaud = 1200;
    dev.ByteByByte = c.byteByByte;
    dev.LateHoldsLine = c.holdsLine;
    dev.TurnaroundMs = c.turnaroundMs;
    Open();
    // The program's writes on the receiver's clock, and the time the loop lost to a busy machine.
    TPortWrites written;
    written.Watch(SerialPort, [&] { return dev.NowUs(); });
    TLoopGaps loop(10);
    TPortWrites lostAt;
    lostAt.Watch(SerialPort, [&] { return loop.LostMs(); });
    FormRadio->BitBtnOdczytClick();
    if (c.lateMs > 0) {
        ASSERT_TRUE(WaitFor([&] { return dev.Ops.size() >= 3; }));
        dev.LateCount = 1;  // the answer to the next request (record 3)
        dev.LateMs = c.lateMs;
    }
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"))) << shown.join('|').toStdString();
    Pump(600);  // a late twin of the last record would report the end again
    EXPECT_EQ(shown.count(QStringLiteral("Koniec zapisu/odczytu")), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(TableEqualsDevice(20));
    QList<int> asked;
    for (const auto &op : dev.Ops) asked << op.Record;
    // Each record asked again goes no sooner than the interval after its request's last byte.
    // The repeat is the busy machine's when the answer to the request before it began only
    // after that interval, but was due within it had the receiver (starved with the program's
    // loop) heard the request at its write: it heard it late, or its answer's timer fired late.
    const qint64 intervalUs = qint64(200 + LineMs(SerialPort->Comm(), RadioRequestLen)) * 1000;
    int starved = 0, starvedFrom4 = 0;
    QString evidence;
    for (int n = 0; n <= 21; ++n) {
        const QByteArray request = RadioReadRequest(n);
        const QList<qint64> at = written.AllAt(request), lost = lostAt.AllAt(request);
        QList<int> taken;  // the record's requests among the receiver's
        for (int i = 0; i < dev.Ops.size(); ++i)
            if (dev.Ops[i].Kind == 'R' && dev.Ops[i].Record == n) taken << i;
        for (int j = 1; j < at.size() && j - 1 < taken.size(); ++j) {
            const qint64 sent = at[j - 1], heard = dev.RequestUs[taken[j - 1]];
            EXPECT_GE(at[j] - sent, intervalUs - 1000) << "record " << n << " asked again too soon";
            const TWrReceiver::TAnswerBegun *answer = nullptr;
            for (const TWrReceiver::TAnswerBegun &a : dev.AnswersBegun)
                if (a.request == taken[j - 1]) {
                    answer = &a;
                    break;
                }
            const bool busy = answer != nullptr && answer->us > sent + intervalUs &&
                              answer->dueUs - (heard - sent) <= sent + intervalUs;
            starved += busy;
            starvedFrom4 += busy && n >= 4;
            const auto ms = [](qint64 us) { return QString::number(double(us) / 1000.0, 'f', 1); };
            evidence += QStringLiteral("record %1 asked again %2 ms after its request (interval %3 ms): heard %4 ms after "
                                       "its write, answer due %5 ms and begun %6 ms after it, the loop lost %7 ms; %8\n")
                            .arg(n)
                            .arg(ms(at[j] - sent), ms(intervalUs), ms(heard - sent),
                                 answer ? ms(answer->dueUs - sent) : QStringLiteral("-"),
                                 answer ? ms(answer->us - sent) : QStringLiteral("-"))
                            .arg(lost[j] - lost[j - 1])
                            .arg(busy ? QStringLiteral("the busy machine's") : QStringLiteral("not the busy machine's"));
        }
    }
    const std::string why = QDebug::toString(asked).toStdString() + "\n" + evidence.toStdString();
    // On a loaded machine an answer may come apart on the line (the stand-in starved between
    // its bytes): the read met a damaged answer and reads every record a second time. Each
    // reading is judged alone, and there are two at most.
    QList<QList<int>> readings{{}};
    for (int i = 0; i < asked.size(); ++i) {
        if (asked[i] == 0 && readings.last().contains(21)) readings.append(QList<int>{});
        readings.last() << asked[i];
    }
    EXPECT_LE(readings.size(), 2) << why;
    for (const QList<int> &r : readings) {
        // Records 0-21 in order; a stalled moment on a loaded machine may repeat a few, but the
        // list is never asked for twice from some record on (the busy machine's repeats aside).
        EXPECT_LE(r.size(), 30 + starved) << why;
        EXPECT_EQ(r.first(), 0) << why;
        EXPECT_EQ(r.last(), 21) << why;
        if (c.strict) {
            // The twin of the repeat held the line ahead of record 4's answer: record 4 waits for
            // its answer, and the pass goes on with one request per record (a stall on a loaded
            // machine may repeat one or two more, and every repeat that is the busy machine's,
            // never every record from there on).
            int twice = 0;
            for (int n = 4; n <= 21; ++n) twice += r.count(n) > 1;
            EXPECT_LE(twice, 2 + starvedFrom4) << why;
            EXPECT_LE(r.size(), 22 + 3 + starved) << why;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RadioPaced,
                         ::testing::Values(PacedCase{"AnswerEndingAtTheInterval", 90, 0, true, false, false},
                                           PacedCase{"AnswerArrivingAtTheInterval", 150, 0, true, false, false},
                                           PacedCase{"LateAnswerAfterItsRepeat", 20, 450, false, false, false},
                                           PacedCase{"TwinAheadOfTheNextAnswer", 150, 200, true, true, true}),
                         [](const auto &i) { return std::string(i.param.name); });

// Noise that the receive routing keeps (frame-start bytes) but that cannot begin a record
// answer is no answer arriving: the lost answer's record is asked again at the response
// interval, not once the noise stops growing.
TEST_F(RadioTest, NoiseIsNoAnswerArrivingAndTheLostRecordIsAskedAgain)
{
    Fill(20);
    Open();
    int noise = -1;  // bytes of noise written since the unanswered request; -1: not yet
    int atRepeat = -1;
    QTimer hum;
    hum.setTimerType(Qt::PreciseTimer);
    QObject::connect(&hum, &QTimer::timeout, [&] {
        pty.Write(QByteArray(1, char(0xFF)));
        ++noise;
    });
    int silentRecord = -1;
    dev.OnRequest = [&](const QByteArray &f) {
        if (f.size() != RadioRequestLen || f[1] != 0) return;
        const int n = TWrReceiver::RecordOf((std::uint8_t(f[2]) << 8) | std::uint8_t(f[3]));
        if (n == 5 && silentRecord < 0) {
            silentRecord = n;
            dev.SilentCount = 1;
            noise = 0;
            hum.start(80);
        } else if (n == silentRecord && atRepeat < 0) {
            atRepeat = noise;
            hum.stop();
        }
    };
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"))) << shown.join('|').toStdString() << " noise " << noise
        << " repeat " << atRepeat << " ops " << dev.Ops.size() << " silent " << silentRecord;
    dev.OnRequest = nullptr;
    EXPECT_TRUE(TableEqualsDevice(20));
    ASSERT_GE(atRepeat, 0);
    // About 200 ms of noise at one byte per 80 ms; a loaded machine may add a byte or two.
    EXPECT_LE(atRepeat, 6);
}

TEST_F(RadioTest, ReadWithThePortClosedOpensItOrSaysSo)
{
    Fill(3);
    Open();
    Form1->ClosePort(Form1->PortRS);
    ASSERT_FALSE(SerialPort->Comm().Opened());
    // The port can be opened: the read goes on.
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"))) << shown.join('|').toStdString();
    EXPECT_TRUE(TableEqualsDevice(3));
    EXPECT_EQ(pty.SlaveBaud(), 1200);

    // The port cannot be opened: the user is told, nothing starts.
    Form1->ClosePort(Form1->PortRS);
    Form1->PortRS.SetName("Com9");
    TComm64::SetPortsSetting("Com9", "/nonexistent/tty");
    shown.clear();
    const int ops = int(dev.Ops.size());
    FormRadio->BitBtnCancelClick();
    FormRadio->BitBtnOdczytClick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Port Com9"))) << shown[0].toStdString();
    EXPECT_TRUE(FormRadio->Session().PassDone);
    EXPECT_TRUE(FormRadio->BitBtnOdczyt->isEnabled());
    Pump(100);
    EXPECT_EQ(int(dev.Ops.size()), ops);
    TComm64::SetPortsSetting("Com9", QString());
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
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"), 20000)) << LogLines().join('\n').right(3000).toStdString() << [&] {
        std::string o;
        for (const auto &op : dev.Ops) o += op.Kind + std::to_string(op.Record) + " ";
        return o + FormRadio->Label1->Caption().toStdString() + " done " + std::to_string(FormRadio->Session().PassDone) + " unsynced " +
               std::to_string(FormRadio->UnsyncedCount()) + " shown " + shown.join('|').toStdString();
    }();
    EXPECT_EQ(FormRadio->UnsyncedCount(), 0);
    EXPECT_FALSE(FormRadio->Session().WritePass);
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
    EXPECT_TRUE(FormRadio->Session().PassDone);
    Pump(50);
    EXPECT_TRUE(dev.Ops.isEmpty());
}

TEST_F(RadioTest, ChannelTimesReadAndWrite)
{
    dev.Four = false;
    dev.Records[0] = {1, 2, 3, 4, 0x05, 0xAB};
    Open();
    FormRadio->BitBtnOdswClick();
    ASSERT_TRUE(WaitFor([] { return FormRadio->Session().PassDone; }, 5000));
    EXPECT_FALSE(FormRadio->Session().TimesPass);
    EXPECT_EQ(FormRadio->SG_kan->Cells(1, 1), QStringLiteral("4 sek."));
    EXPECT_EQ(FormRadio->SG_kan->Cells(1, 2), QStringLiteral("3 sek."));
    // Times are clamped as the grid shows them; a two-channel receiver keeps bytes 0-1.
    FormRadio->SG_kan->SetCells(1, 1, QStringLiteral("0 sek."));
    FormRadio->SG_kan->SetCells(1, 2, QStringLiteral("300 sek."));
    FormRadio->SG_kan->SetCells(1, 3, QStringLiteral("99 sek."));
    dev.Ops.clear();
    FormRadio->BitBtnTzapClick();
    EXPECT_EQ(FormRadio->Label1->Caption(), QStringLiteral("Write:0"));
    ASSERT_TRUE(WaitFor([] { return FormRadio->Session().PassDone; }, 5000));
    EXPECT_FALSE(FormRadio->Session().WritePass);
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
    EXPECT_TRUE(FormRadio->Session().PassDone);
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
    ASSERT_TRUE(WaitFor([] { return FormRadio->Session().PassDone; }, 5000));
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
    ASSERT_TRUE(WaitFor([] { return FormRadio->Session().PassDone; }, 5000));
    const std::array<std::uint8_t, 6> want{1, 2, 255, 40, 0x08, 0x5A};
    EXPECT_EQ(dev.Records[0], want);
    EXPECT_EQ(k->Cells(1, 1), QStringLiteral("40 sek."));
    EXPECT_EQ(colour(1), normal);
    type(2, QStringLiteral("7"));
    KeepShot(FormRadio, QStringLiteral("radio_editor_times.png"));
}

// Against the receiver paced at its 1200 baud, with the program's own writer pause before each
// send and the pause before a pass's end is reported; the full read beside the smallest client
// of the same frames and pauses on a stand-in of its own (run it beside other work: under load
// the program's next request must go out as soon as the reference's does).
TEST_F(RadioTest, BenchmarkAt1200Baud)
{
    T10_BENCHMARK_ONLY();
    SerialPort->SetWriterPauses(50, 0);
    Fill(340);
    dev.PaceBaud = 1200;
    Open();
    FormRadio->Session().EndPauseMs = 100;
    // From each answer (written when its last byte is on the line) to the next request, in ms.
    const auto gaps = [](const TWrReceiver &d, int from) {
        QList<double> g;
        for (const TWrReceiver::TAnswerBegun &a : d.AnswersBegun)
            if (a.request >= from && a.request + 1 < d.RequestUs.size()) g << (d.RequestUs[a.request + 1] - a.us) / 1000.0;
        std::sort(g.begin(), g.end());
        return g;
    };
    const auto measure = [&](const char *what, const QString &end, int endPauseMs, const std::function<void()> &start) {
        const qint64 in0 = dev.BytesIn, out0 = dev.BytesOut;
        const int sends0 = int(dev.Requests.size());
        shown.clear();
        QElapsedTimer t;
        t.start();
        start();
        EXPECT_TRUE(WaitShown(end, 300000)) << shown.join('|').toStdString();
        const double ms = double(t.elapsed());
        const int sends = int(dev.Requests.size()) - sends0;
        const qint64 in = dev.BytesIn - in0, out = dev.BytesOut - out0;
        PrintLineRatio(what, "WR 1200 bit/s", sends, in, out, ms, double(in + out) * 10 * 1000 / 1200,
                       50.0 * sends + endPauseMs);
        const QList<double> g = gaps(dev, sends0);
        if (!g.isEmpty())
            std::printf("%-22s answer to next request: median %.1f ms, 90th percentile %.1f ms, max %.1f ms\n", what,
                        g[g.size() / 2], g[g.size() * 9 / 10], g.last());
        return ms;
    };
    TPty refLine;
    ASSERT_TRUE(refLine.Ok());
    TWrReceiver refDev{refLine};
    refDev.Records = dev.Records;
    refDev.PaceBaud = 1200;
    TRadioReferenceClient ref(refLine.SlavePath());
    ASSERT_TRUE(ref.Ok());
    double programMs = 0, refMs = 0;
    for (int round = 0; round < 2; ++round) {
        FormRadio->BitBtnCancelClick();
        programMs += measure("WR full read", QStringLiteral("Odczytano dane"), 0, [] { FormRadio->BitBtnOdczytClick(); });
        EXPECT_TRUE(TableEqualsDevice(340));
        const int from = int(refDev.Requests.size());
        const double r = ref.Pass();
        ASSERT_GT(r, 0);
        // The program reports the end at the last answer; the reference's end pause is not the read's.
        refMs += r - TRadioReferenceClient::EndPauseMs;
        const QList<double> g = gaps(refDev, from);
        std::printf("%-22s reference client: %.0f ms, %d sends; answer to next request: median %.1f ms, 90th percentile %.1f ms\n",
                    "WR full read", r - TRadioReferenceClient::EndPauseMs, ref.Sends, g.value(g.size() / 2),
                    g.value(g.size() * 9 / 10));
    }
    std::printf("WR full read           program / reference client: %.3f\n", programMs / refMs);
    RecordProperty("read_vs_reference_permille", int(1000 * programMs / refMs));
    FormRadio->BitBtnCancelClick();
    // A write pass of 40 remotes: each written and read back.
    for (int n = 1; n <= 340; ++n) {
        if (n > 40) RemoteTable[n] = TRemoteRecord{}, RemoteTable[n][rr::Read] = 1, RemoteTable[n][rr::InSync] = 1;
        else RemoteTable[n][rr::InSync] = 0, RemoteTable[n][0] ^= 0x10;
        UpdateSerial(RemoteTable[n]);
    }
    measure("WR write of 40", QStringLiteral("Koniec zapisu/odczytu"), FormRadio->Session().EndPauseMs,
            [] { FormRadio->BitBtnZapisClick(); });
}

// The rest poll never runs inside a pass: with its interval shorter than an answer's line
// time, a read still asks each record once, and the rest poll comes back after the pass.
TEST_F(RadioTest, TheRestPollWaitsWhileAPassRuns)
{
    Fill(8);
    dev.PaceBaud = 1200;
    Open();
    FormRadio->T1->SetInterval(30);
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu")));
    QList<int> asked;
    for (const auto &op : dev.Ops) asked << op.Record;
    // The pass: up to the list's end (a rest poll may follow it before the box is looked at).
    // A loaded machine may ask a record again after its time-out, right behind itself; the
    // rest poll's record 0 never comes inside the pass.
    const QList<int> pass = asked.mid(0, asked.indexOf(9) + 1);
    QList<int> inOrder;
    for (const int n : pass)
        if (inOrder.isEmpty() || inOrder.last() != n) inOrder << n;
    EXPECT_EQ(inOrder, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << QDebug::toString(asked).toStdString();
    EXPECT_LE(pass.size(), 10 + 2) << QDebug::toString(asked).toStdString();
    EXPECT_TRUE(TableEqualsDevice(8));
    const int ops = int(dev.Ops.size());
    ASSERT_TRUE(WaitFor([&] { return dev.Ops.size() > ops + 1; }, 20000));
    EXPECT_EQ(dev.Ops.last().Record, 0);
}
