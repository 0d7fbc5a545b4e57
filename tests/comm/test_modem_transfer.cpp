// KV-6/KV-10 transfers over a panel session: the block choice and run limits,
// and reads, writes and event reads through the real main-window commands,
// the modem session window and the port component against the Hayes modem and
// panel stand-ins on a pseudo-terminal.
#include <gtest/gtest.h>
#include <memory>
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include "comm/LineWatch.h"
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitKPD.h"
#include "comm/UnitRd5.h"
#include "comm/UnitNewPswd.h"
#include "comm/UnitRdModem.h"
#include "comm/UnitWrModem.h"
#include "core/AccessId.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "core/EditorInfo.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "shell/UnitTesty.h"
#include <QLabel>
#include <QTableWidget>
#include <QTabWidget>
#include "tests/common/Benchmark.h"
#include "tests/common/LoopGaps.h"
#include "tests/devices/AtModem.h"
#include "tests/devices/Pty.h"
#include "tests/comm/SessionFixture.h"
#include "tests/common/Shots.h"

// ---- block choice and run limits --------------------------------------------------------

TEST(ModemBlockChoice, FiguresAndChoiceTiesGoToTheLargerRun)
{
    struct Case {
        std::uint8_t mask;
        const char *text;
        int wb;
    };
    const Case cases[] = {
        {0x01, "1: 33% 2: 25% 4: 16% 8: 10%", 0}, {0x03, "1: 33% 2: 50% 4: 33% 8: 20%", 1},
        {0x05, "1: 33% 2: 25% 4: 33% 8: 20%", 2}, {0xFF, "1: 33% 2: 50% 4: 66% 8: 80%", 3},
        {0x0F, "1: 33% 2: 50% 4: 66% 8: 40%", 2}, {0x81, "1: 33% 2: 25% 4: 16% 8: 20%", 0},
        {0x1F, "1: 33% 2: 50% 4: 66% 8: 50%", 2}, {0x7F, "1: 33% 2: 50% 4: 66% 8: 70%", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mask));
        EXPECT_EQ(RunFiguresText(RunFigures(c.mask)), QString::fromLatin1(c.text));
        EXPECT_EQ(ChooseWriteBlockSize(c.mask), c.wb);
    }
}

TEST(ModemBlockChoice, RunLimitsNeverCrossSixteenBlocksOrPassBlock51)
{
    for (int nb = 0; nb < 64; ++nb) {
        const int wb = LimitRunSize(nb, 3);
        const int last = nb + (1 << wb) - 1;
        SCOPED_TRACE(nb);
        EXPECT_EQ(nb / 16, last / 16);
        if (nb <= 51) {
            EXPECT_LE(last, 51);
        }
        // The longest run that keeps both rules is taken.
        const bool longer = wb < 3 && (nb + (2 << wb) - 1) / 16 == nb / 16 && (nb > 51 || nb + (2 << wb) - 1 <= 51);
        EXPECT_FALSE(longer);
        EXPECT_EQ(LimitRunSize(nb, 0), 0);
    }
    EXPECT_EQ(LimitRunSize(13, 3), 1);
    EXPECT_EQ(LimitRunSize(15, 3), 0);
    EXPECT_EQ(LimitRunSize(48, 3), 2);
    EXPECT_EQ(LimitRunSize(50, 3), 1);
}

TEST(ModemBlockChoice, NextRunStartsAtTheFirstMarkAndKeepsTheLimits)
{
    std::uint8_t marks[64] = {};
    EXPECT_EQ(NextWriteBlock(marks, 47, 3).nb, 48);  // nothing marked
    marks[13] = marks[14] = marks[15] = 1;
    TWriteRun r = NextWriteBlock(marks, 47, 3);
    EXPECT_EQ(r.nb, 13);
    EXPECT_EQ(r.mask, 0x07);
    EXPECT_EQ(r.wb, 1);  // 4 blocks chosen, 2 allowed at block 13
    EXPECT_EQ(NextWriteBlock(marks, 47, 0).wb, 0);
    std::uint8_t all[64];
    std::fill(std::begin(all), std::end(all), 1);
    r = NextWriteBlock(all, 51, 3);
    EXPECT_EQ(r.nb, 0);
    EXPECT_EQ(r.wb, 3);
}

// ---- transfers end to end ----------------------------------------------------------------

namespace {
class ModemTransfer : public SessionTest {
protected:
    void SetUp() override
    {
        StartUp("Com4");
        if (HasFatalFailure()) return;
        SerialPort->SetWriterPauses(0, 0);
        ModemXferHooks().settleMs = 0;
        ShortModem();
        FormModProc->Times.KeepAliveIdle = 60000;
        Form1->Tag = 0;
    }
    void TearDown() override
    {
        ModemXferHooks() = TModemXferHooks();
        SessionTest::TearDown();
    }
    // Working data and a panel of the type; the panel's image differs from ours.
    void Prepare(int type)
    {
        ASSERT_TRUE(SelectPanelType(type));
        panel.Type = type;
        for (int i = 0; i < 1024; ++i) {
            PanelImage[i] = PanelImageRef[i] = std::uint8_t(i * 7 + 3);
            panel.Image[i] = char(i * 13 + 5);
        }
        for (const QByteArray &k : {QByteArray::fromHex("123456")}) {
            SetBoth(pv::has_cent.a, k);
            panel.Image.replace(pv::has_cent.a, 3, k);
        }
        SetBoth(pv::has_komp.a, QByteArray::fromHex("9ABCDE"));
        panel.Image.replace(pv::has_komp.a, 3, QByteArray::fromHex("9ABCDE"));
        if (pv::ee_swtch2.a != NoVarAddress) PanelImage[pv::ee_swtch2.a] &= 0xFE;
        PanelPhone = "0D12";
    }
    // KV-5 working data and a KV-5 panel behind the modem; the images differ.
    void PrepareKv5()
    {
        ASSERT_TRUE(SelectPanelType(80));
        panel.Type = 80;
        panel.Identifier = QByteArray::fromHex("0102030405060708");
        panel.Password = QByteArray::fromHex("1112131415161718");
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = std::uint8_t(i * 3 + 1);
        for (int i = 0; i < 2048; ++i) panel.Image5[i] = char(i * 11 + 7);
        SetBoth(pv::HasCent.a, panel.Identifier);
        SetBoth(pv::HasKomp.a, panel.Password);
        panel.Image5.replace(pv::HasCent.a, 8, panel.Identifier);
        panel.Image5.replace(pv::HasKomp.a, 8, panel.Password);
        PanelImage[pv::iOpcjeT1.a + 1] &= ~2;  // no double call
        panel.Image5[pv::iOpcjeT1.a + 1] = char(PanelImage[pv::iOpcjeT1.a + 1]);
        PanelPhone = "0D12";
    }
    void Connected()
    {
        Form1->Modem1Click(Form1->Modem1);
        ASSERT_TRUE(WaitFor([] { return FormModProc->Memo1->Lines().List().contains("*** MODEM ZAINICJOWANY ***"); }, 20000));
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, StateWaitMs)) << LogLines().join('\n').toStdString();
        panel.Reset();
        panel.Runs.clear();
    }
    bool Done(int n = 1) { return WaitFor([&] { return shown.size() >= n && CommState == modem_ready_; }, 8000); }
    // Every answer the line still owed (due of them) has come and been taken from the
    // port, and the session awaits none: a late or doubled answer has been handled.
    static bool LineSettled(const int &due)
    {
        return due == 0 && SerialPort->PortInput().isEmpty() && SerialPort->MsSinceInput() > 2 * TExchangeLink::QuietMs() &&
               !FormModProc->Session().Awaiting();
    }
    QString Log() const { return LogLines().join('\n'); }
    bool ImageEqualsPanel(int lastBlock) const
    {
        for (int i = 0; i < 16 * (lastBlock + 1); ++i)
            if (PanelImage[i] != std::uint8_t(panel.Image[i]) || PanelImageRef[i] != std::uint8_t(panel.Image[i]))
                return false;
        return true;
    }
    int Reads() const { return int(panel.Runs.filter(QRegularExpression("^u ")).size()); }
    // A read with nothing repeated: runs of 8 blocks up to 48, then the shortened ones; every run twice.
    static QStringList ReadRuns(int last)
    {
        QStringList want;
        for (int nb = 0; nb <= last;) {
            const int wb = LimitRunSize(nb, 3);
            const QString r =
                QStringLiteral("u %1 %2").arg(QString::number(nb, 16).rightJustified(2, QLatin1Char('0')).toUpper()).arg(wb);
            want << r << r;
            nb += 1 << wb;
        }
        return want;
    }
    // The gauge's mark at each frame the program sends, and whether it was full at each deferred message.
    void RecordGauge(TPty &p)
    {
        auto prev = p.OnData;
        p.OnData = [this, prev](const QByteArray &b) {
            if (b.startsWith(QByteArray("\x01\x01\x01", 3))) marks << SerialPort->G1.Tag;
            if (prev) prev(b);
        };
        auto shownBefore = ModemHost().ShowDeferredMessage;
        ModemHost().ShowDeferredMessage = [this, shownBefore] {
            full << (SerialPort->G1.Position == SerialPort->G1.Max && SerialPort->G1.Max > 0);
            if (shownBefore) shownBefore();
        };
    }
    // Answers the new-passwords dialog when the idle handler shows it: notes what it offers, then
    // saves or cancels.
    struct TOffer {
        bool seen = false, keep = false, computerEnabled = true;
        QString panelId, computerId;
    };
    void AnswerNewPasswords(TOffer &o, bool save)
    {
        answerTimer.setInterval(10);
        QObject::connect(&answerTimer, &QTimer::timeout, [this, &o, save] {
            if (!FormNewPswd || !FormNewPswd->isVisible()) return;
            answerTimer.stop();
            o.seen = true;
            o.keep = FormNewPswd->KeepComputerId;
            o.computerEnabled = FormNewPswd->Edit3->isEnabled();
            o.panelId = FormNewPswd->Edit2->text();
            o.computerId = FormNewPswd->Edit3->text();
            KeepShot(FormNewPswd, QStringLiteral("i13-newpswd-keep%1.png").arg(int(o.keep)));
            (save ? FormNewPswd->BitBtn1 : FormNewPswd->BitBtn2)->click();
        });
        answerTimer.start();
    }
    // Another stored installation carries the identifier: the panel identifier is refused.
    static void StoredElsewhere(int type, const QString &kv)
    {
        DataFileIndex << IntToHexEven(std::uint32_t(type)) + kv.leftJustified(16, QLatin1Char('0')) +
                             QString(16, QLatin1Char('0')) + QStringLiteral("Inny.K") + IntToHexEven(std::uint32_t(type));
    }
    QList<int> marks;
    QList<bool> full;
    QTimer answerTimer;

    TAtModem modem{pty, &panel};
};

struct ModemReadCase {
    int type;
    int last;
};
class ModemDataRead : public ModemTransfer, public ::testing::WithParamInterface<ModemReadCase> {};
}  // namespace

TEST_P(ModemDataRead, ReadsEveryBlockTwiceAndTakesTheImage)
{
    const ModemReadCase c = GetParam();
    Prepare(c.type);
    Connected();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("Odczytano dane centrali."));
    EXPECT_EQ(LastImageBlock, c.last);
    EXPECT_TRUE(ImageEqualsPanel(c.last));
    EXPECT_TRUE(DataReadDone);
    if (c.type < 80) {
        EXPECT_EQ(PanelRevDate, std::uint8_t(panel.Image[pv::_rev_date.a + 1]));  // as after an RS-232 read
    }
    EXPECT_EQ(panel.Runs, ReadRuns(c.last));
    EXPECT_EQ(FormModProc->Memo1->Lines().List(), QStringList{"Odczytano dane centrali."});
}

INSTANTIATE_TEST_SUITE_P(Types, ModemDataRead,
                         ::testing::Values(ModemReadCase{4, 47}, ModemReadCase{6, 51}, ModemReadCase{102, 31}),
                         [](const auto &i) { return "Type" + std::to_string(i.param.type); });

// In data mode the line's bytes are the panel's: a modem text arriving as data in
// the middle of a read changes no step, repeats nothing and hangs nothing up.
class TextAsData : public ModemTransfer, public ::testing::WithParamInterface<const char *> {
protected:
    void TearDown() override
    {
        if (inner) pty.OnData = inner;
        ModemTransfer::TearDown();
    }
    std::function<void(const QByteArray &)> inner;
};

TEST_P(TextAsData, ChangesNoStepOfARead)
{
    Prepare(4);
    Connected();
    const int hangups = modem.Hangups;
    const QByteArray text = QByteArray("\r\n") + GetParam() + "\r\n";
    // The text comes before the panel's reply to the read's third frame.
    int frames = 0;
    inner = pty.OnData;
    pty.OnData = [this, text, &frames](const QByteArray &b) {
        if (b.startsWith(QByteArray("\x01\x01\x01", 3)) && ++frames == 3) pty.Write(text);
        inner(b);
    };
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_GE(frames, 3);
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_TRUE(ImageEqualsPanel(47));
    EXPECT_EQ(panel.Runs, ReadRuns(47));
    EXPECT_EQ(FormModProc->Memo1->Lines().List(), QStringList{"Odczytano dane centrali."});
    EXPECT_EQ(FormModProc->SessionStep, 8);
    EXPECT_EQ(ModemPhase, 3);
    EXPECT_EQ(modem.Hangups, hangups);
    EXPECT_TRUE(modem.DataMode());
    pty.OnData = inner;
}

INSTANTIATE_TEST_SUITE_P(Texts, TextAsData,
                         ::testing::Values("RING", "OK", "ERROR", "BUSY", "NO DIALTONE", "CONNECT 2400"),
                         [](const auto &i) {
                             std::string n;
                             for (const char *c = i.param; *c; ++c)
                                 if (*c != ' ') n += *c;
                             return n;
                         });

TEST_F(ModemTransfer, MismatchingReadingsShortenTheRunWhichNeverGrowsAgain)
{
    Prepare(4);
    Connected();
    panel.SpoilAt = {1, 2, 3};  // three readings of block 0 in a row, each spoiled its own way
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_TRUE(ImageEqualsPanel(47));
    ASSERT_GE(panel.Runs.size(), 9);
    // The third error halves the run; the good reading then agrees with the first half of the last one.
    EXPECT_EQ(panel.Runs.mid(0, 6), QStringList(4, "u 00 3") + QStringList({"u 00 2", "u 04 2"}));
    for (int i = 4; i < panel.Runs.size(); ++i) EXPECT_FALSE(panel.Runs[i].endsWith(" 3")) << i;
    EXPECT_TRUE(Log().contains("RD2<>RD1 !!!"));
}

TEST_F(ModemTransfer, WrongEchoNgAndSilenceAreRetried)
{
    Prepare(102);
    Connected();
    ModemXferHooks().readTimeoutMs = 150;
    panel.WrongEchoAt = {0};
    panel.EchoWb3 = true;  // WB 3 at NB 127
    panel.NgAt = {2};
    panel.SilentAt = {4};
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_TRUE(ImageEqualsPanel(31));
    // Wrong echo and NG repeat the run; silence resends it after "Brak odpowiedzi.".
    EXPECT_EQ(panel.Runs.mid(0, 7), QStringList(4, "u 00 3") + QStringList(3, "u 08 3"));
    EXPECT_EQ(FormModProc->Memo1->Lines().List(), QStringList{"Odczytano dane centrali."});
    EXPECT_TRUE(Log().contains("ODCZYT - inny blok"));
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});

    // Silence from then on: five resends, then the sixth expiry ends it.
    shown.clear();
    for (int k = 0; k < 20; ++k) panel.SilentAt << panel.Transfers + k;
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 5000)) << Log().toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("Centrala alarmowa nie odpowiada."));
    EXPECT_EQ(CommState, modem_);
    EXPECT_GE(FormModProc->Memo1->Lines().List().count("Brak odpowiedzi."), 5);
}

// A copy of the panel's last reply (a late twin of it) that arrives while the next
// request waits for its write answers nothing of it: dropped, nothing asked again.
// Rows: the same run's second reading (a twin alike), the next run (another echo).
class ModemStaleReply : public ModemTransfer, public ::testing::WithParamInterface<int> {};

TEST_P(ModemStaleReply, BeforeARequestsWriteAnswersNothingOfIt)
{
    const int after = GetParam();  // the panel's transfer after whose reply the twin comes
    Prepare(102);
    Connected();
    const auto last = std::make_shared<QByteArray>();
    const auto out = panel.Output;
    panel.Output = [last, out](const QList<QByteArray> &pieces) {
        last->clear();
        for (const QByteArray &p : pieces) *last += p;
        out(pieces);
    };
    SerialPort->SetWriterPauses(150, 0);
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitFor([&] { return panel.Transfers == after + 1 && !SerialPort->WriterIdle(); }, 8000)) << Log().toStdString();
    pty.Write(*last);
    SerialPort->SetWriterPauses(0, 0);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_TRUE(ImageEqualsPanel(31));
    EXPECT_EQ(panel.Runs, ReadRuns(31)) << Log().toStdString();
    EXPECT_TRUE(Log().contains("from before the request dropped")) << Log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Replies, ModemStaleReply, ::testing::Values(0, 1),
    [](const ::testing::TestParamInfo<int> &i) { return i.param == 0 ? "TwinOfTheSameRun" : "BeforeTheNextRun"; });

// The block read's answer as an exchange: one fault on the answer to the panel's k-th
// "u" (k = 1, the second reading of block 0). The read ends with the panel's image;
// an answer it could take is taken and nothing is asked again; one it must not take
// (cut, a byte its form forbids, a refusal of another run) is never counted: the
// same is asked again. Left out here: the data's own bytes (they carry no check; the
// two readings that must agree guard them, see the mismatch rows above).
namespace {
enum class ReadFault { LateWithin, LatePast, Doubled, Cut, ErrorBitInOk, RefusalOfAnotherRun, ZeroInHeader };
struct ReadFaultRow {
    const char *name;
    ReadFault fault;
    bool askedAgain;
};
void PrintTo(const ReadFaultRow &r, std::ostream *os) { *os << r.name; }
class ModemReadAnswer : public ModemTransfer, public ::testing::WithParamInterface<ReadFaultRow> {};
}  // namespace

TEST_P(ModemReadAnswer, IsTakenWholeAndConfirmingOrAskedAgain)
{
    const ReadFaultRow row = GetParam();
    Prepare(102);
    Connected();
    ModemXferHooks().readTimeoutMs = 400;
    const auto out = panel.Output;
    int k = 0;
    QObject late;  // a late answer still due when the test ends is never sent
    panel.Output = [&, out](const QList<QByteArray> &pieces) {
        QByteArray r;
        for (const QByteArray &p : pieces) r += p;
        if (k++ != 1) {
            out(pieces);
            return;
        }
        switch (row.fault) {
        case ReadFault::LateWithin: QTimer::singleShot(150, &late, [out, r] { out({r}); }); break;
        case ReadFault::LatePast: QTimer::singleShot(700, &late, [out, r] { out({r}); }); break;
        case ReadFault::Doubled: out({r, r}); break;
        case ReadFault::Cut: out({r.left(40)}); break;
        case ReadFault::ErrorBitInOk: {
            QByteArray b = r;
            b[4] = char(std::uint8_t(b[4]) | 0x80);
            out({b});
            break;
        }
        case ReadFault::RefusalOfAnotherRun: {
            // The refusal of the first reading of block 8, then the answer asked for.
            const QByteArray ng = panel.Header("NG", 'u', 0x80 | 9, 3, 8);
            out({ng, r});
            break;
        }
        case ReadFault::ZeroInHeader: {
            QByteArray b = r;
            b.insert(9, '\0');
            out({b.left(int(r.size()))});
            break;
        }
        }
    };
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == modem_ready_; }, 20000)) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_TRUE(ImageEqualsPanel(31));
    const QStringList plain = ReadRuns(31);
    if (row.askedAgain) {
        EXPECT_EQ(panel.Runs.mid(0, 3), QStringList(3, "u 00 3")) << panel.Runs.join(',').toStdString();
    } else {
        EXPECT_EQ(panel.Runs, plain) << panel.Runs.join(',').toStdString();
    }
    panel.Output = out;
}

INSTANTIATE_TEST_SUITE_P(Faults, ModemReadAnswer,
                         ::testing::Values(ReadFaultRow{"LateWithinItsInterval", ReadFault::LateWithin, false},
                                           ReadFaultRow{"LatePastItsInterval", ReadFault::LatePast, true},
                                           ReadFaultRow{"Doubled", ReadFault::Doubled, false},
                                           ReadFaultRow{"Cut", ReadFault::Cut, true},
                                           ReadFaultRow{"ErrorBitInAnOk", ReadFault::ErrorBitInOk, true},
                                           ReadFaultRow{"RefusalOfAnotherRun", ReadFault::RefusalOfAnotherRun, false},
                                           ReadFaultRow{"ZeroInItsHeader", ReadFault::ZeroInHeader, true}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(ModemTransfer, WriteOfOneChangedByteSendsOneRunAndTheEnd)
{
    Prepare(102);
    Connected();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done());
    shown.clear();
    panel.Runs.clear();
    PanelImage[16 * 20 + 5] ^= 0x11;
    ChangedBlocks[40] = ChangedBlocks[63] = 1;  // marks beyond the KV-6 image: cleared at the start
    const QByteArray before = panel.Image;
    // The test window's table at each frame: block 20 marked and chosen ("!") until it is written.
    QStringList cell;
    auto prev = pty.OnData;
    pty.OnData = [&cell, prev](const QByteArray &b) {
        if (b.startsWith(QByteArray("\x01\x01\x01", 3))) cell << FormTesty->SG1->item(2, 4)->text();
        prev(b);
    };
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Zapisano dane do centrali."});
    EXPECT_EQ(panel.Runs, (QStringList{"A5 14 0", "Z 14 0", "u 14 0", "R"}));
    EXPECT_EQ(cell, (QStringList{"X!", "X!", "X!", " "}));
    EXPECT_EQ(ChangedBlocks[40] + ChangedBlocks[63], 0);
    EXPECT_EQ(panel.Stored, QList<int>{20});
    EXPECT_EQ(std::uint8_t(panel.Image[16 * 20 + 5]), PanelImage[16 * 20 + 5]);
    EXPECT_EQ(panel.Image.left(320), before.left(320));
    EXPECT_EQ(PanelImageRef[16 * 20 + 5], PanelImage[16 * 20 + 5]);
    EXPECT_EQ(CountChangedBlocks(), 0);
    KeepShot(FormModProc, QStringLiteral("i13-modproc-write.png"));

    // Identical data: the question; No leaves the state at modem_ready_ and sends nothing.
    shown.clear();
    panel.Runs.clear();
    answer = T10Dlg::No;
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.first(), QStringLiteral("Dane w komputerze i w centrali są identyczne.\rWykonać zapis wszystkich danych?"));
    EXPECT_EQ(CommState, modem_ready_);
    EXPECT_TRUE(panel.Runs.isEmpty());
}

// The answer of another step of a write (a late or doubled acknowledgement, or the
// end's) coming just before a step's own: dropped, it moves no step and repeats none.
// Left out: a late "u" with its data (a reply of the read steps: the read's own rows).
struct OtherStepCase {
    const char *name;
    const char *late;  // the command answered: "R", 165, "Z"
    int at;            // before the reply to this write frame (0 165, 1 "Z", 2 "u", 3 "R")
};
void PrintTo(const OtherStepCase &c, std::ostream *os) { *os << c.name; }
class WriteOtherStep : public ModemTransfer, public ::testing::WithParamInterface<OtherStepCase> {};

TEST_P(WriteOtherStep, IsDroppedAndTheWriteGoesOnOnce)
{
    const OtherStepCase c = GetParam();
    Prepare(102);
    Connected();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done());
    shown.clear();
    panel.Reset();
    panel.Runs.clear();
    PanelImage[16 * 20 + 5] ^= 0x11;
    panel.LateSessionAt[c.at] = QByteArray(c.late);
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    // Failed before: the end's answer ahead of 165's ended the write as done with nothing
    // stored; another step's acknowledgement sent "Z" or "u" once more.
    EXPECT_EQ(shown, QStringList{"Zapisano dane do centrali."});
    EXPECT_EQ(panel.Runs, (QStringList{"A5 14 0", "Z 14 0", "u 14 0", "R"}));
    EXPECT_EQ(panel.Stored, QList<int>{20});
    EXPECT_EQ(std::uint8_t(panel.Image[16 * 20 + 5]), PanelImage[16 * 20 + 5]);
    EXPECT_TRUE(Log().contains(QStringLiteral("SESJA - spóźniona odpowiedź ") + QString::fromLatin1(c.late)))
        << Log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, WriteOtherStep,
                         ::testing::Values(OtherStepCase{"EndBeforeWrite1", "R", 0},
                                           OtherStepCase{"EndBeforeWrite2", "R", 1},
                                           OtherStepCase{"EndBeforeVerify", "R", 2},
                                           OtherStepCase{"Write1BeforeWrite2", "\xA5", 1},
                                           OtherStepCase{"Write1BeforeVerify", "\xA5", 2},
                                           OtherStepCase{"Write2BeforeVerify", "Z", 2},
                                           OtherStepCase{"Write2BeforeEnd", "Z", 3}),
                         [](const auto &i) { return std::string(i.param.name); });

// Every step of a write (165, "Z", the read-back "u", "R") × what its answer can be on the
// line: late within and past its interval, doubled, cut, a bit or a 0x00 its form forbids,
// refused once, and never whole. A step's answer counts only whole and confirming it; a
// "Z" whose answer did not come whole is read back, never sent again (failed before: "Z"
// went out again, Write2Cut, Write2LatePast, Write2ZeroInHeader, Write2NeverWhole); the
// write ends well with
// the panel holding the block, or, never answered, says the panel may hold part of it.
// Left out: another step's answers (the rows above) and the read-back's data (the
// comparison with what was sent guards them).
namespace {
enum class StepFault { LateWithin, LatePast, Doubled, Cut, ErrorBit, ZeroInHeader, Refused, NeverWhole };
struct WriteStepRow {
    const char *name;
    int step;  // 0 165, 1 "Z", 2 "u", 3 "R"
    StepFault fault;
    int zSent;  // "Z" frames the panel gets
};
void PrintTo(const WriteStepRow &r, std::ostream *os) { *os << r.name; }
class WriteStepAnswer : public ModemTransfer, public ::testing::WithParamInterface<WriteStepRow> {};

std::vector<WriteStepRow> WriteStepRows()
{
    std::vector<WriteStepRow> v;
    const std::pair<const char *, StepFault> faults[] = {
        {"LateWithin", StepFault::LateWithin}, {"LatePast", StepFault::LatePast}, {"Doubled", StepFault::Doubled},
        {"Cut", StepFault::Cut}, {"ErrorBit", StepFault::ErrorBit}, {"ZeroInHeader", StepFault::ZeroInHeader},
        {"Refused", StepFault::Refused}, {"NeverWhole", StepFault::NeverWhole}};
    const char *const steps[] = {"Write1", "Write2", "Verify", "End"};
    static std::vector<std::string> names;
    names.reserve(64);
    for (int step = 0; step < 4; ++step)
        for (const auto &[name, fault] : faults) {
            // A refused "Z" or read-back, and the read-back's damaged header (a 0x00 moves the
            // WB: read again), bring the run again from 165; a step never answered ends the write.
            int z = 1;
            if (fault == StepFault::Refused && (step == 1 || step == 2)) z = 2;
            if (fault == StepFault::NeverWhole && step == 0) z = 0;
            names.push_back(std::string(steps[step]) + name);
            v.push_back({names.back().c_str(), step, fault, z});
        }
    return v;
}
}  // namespace

TEST_P(WriteStepAnswer, CountsOnlyItsOwnWholeAnswerAndNeverSendsZAgainBlindly)
{
    const WriteStepRow row = GetParam();
    Prepare(102);
    Connected();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done());
    shown.clear();
    panel.Reset();
    panel.Runs.clear();
    ModemXferHooks().writeTimeoutMs = 400;
    PanelImage[16 * 20 + 5] ^= 0x11;
    if (row.fault == StepFault::Refused) panel.NgAt << row.step;
    const auto out = panel.Output;
    int k = 0;
    int due = 0;   // late answers not yet sent
    QObject late;  // a late answer still due when the test ends is never sent
    panel.Output = [&, out](const QList<QByteArray> &pieces) {
        QByteArray r;
        for (const QByteArray &p : pieces) r += p;
        const int at = k++;
        if (row.fault == StepFault::Refused || (at != row.step && !(row.fault == StepFault::NeverWhole && at > row.step))) {
            out(pieces);
            return;
        }
        switch (row.fault) {
        case StepFault::LateWithin:
        case StepFault::LatePast:
            ++due;
            QTimer::singleShot(row.fault == StepFault::LateWithin ? 150 : 700, &late, [&due, out, r] {
                out({r});
                --due;
            });
            break;
        case StepFault::Doubled: out({r, r}); break;
        case StepFault::Cut:
        case StepFault::NeverWhole: out({r.left(9)}); break;
        case StepFault::ErrorBit: {
            QByteArray b = r;
            b[4] = char(std::uint8_t(b[4]) | 0x80);
            out({b});
            break;
        }
        case StepFault::ZeroInHeader: {
            QByteArray b = r;
            b.insert(9, '\0');
            out({b.left(int(r.size()))});
            break;
        }
        case StepFault::Refused: break;
        }
    };
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState != modem_zapis_; }, 30000)) << Log().toStdString();
    ASSERT_TRUE(WaitFor([&] { return LineSettled(due); }, 10000)) << Log().toStdString();  // late and doubled answers in
    panel.Output = out;
    EXPECT_EQ(panel.Runs.filter("Z 14 0").size(), row.zSent) << panel.Runs.join(',').toStdString();
    if (row.fault == StepFault::NeverWhole) {
        const QString partly = row.step > 0 ? QStringLiteral("\r") + Tekst(txt::mtZapisCzesciowy) : QString();
        EXPECT_EQ(shown, QStringList{Tekst(txt::txNieOdpowiada) + partly});
        return;
    }
    EXPECT_EQ(shown, QStringList{"Zapisano dane do centrali."}) << panel.Runs.join(',').toStdString();
    EXPECT_EQ(std::uint8_t(panel.Image[16 * 20 + 5]), PanelImage[16 * 20 + 5]);
    // A refused "Z" stored nothing.
    const int stored = row.zSent - (row.fault == StepFault::Refused && row.step == 1 ? 1 : 0);
    EXPECT_EQ(panel.Stored, QList<int>(stored, 20)) << panel.Runs.join(',').toStdString();
    EXPECT_EQ(panel.Runs.last(), "R");
    EXPECT_EQ(CountChangedBlocks(), 0);
    // The session goes on: a read after it holds the panel's bytes.
    shown.clear();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_TRUE(ImageEqualsPanel(31));
}

INSTANTIATE_TEST_SUITE_P(Steps, WriteStepAnswer, ::testing::ValuesIn(WriteStepRows()),
                         [](const auto &i) { return std::string(i.param.name); });

// Every command of the session itself (the start, a keep-alive, the end, the suspension)
// × its answer late within and past its interval, doubled, cut, with a bit or a 0x00 its
// form forbids, for each family of the session (KV-10, KV-6): taken once, whole and
// confirming, or asked again; the window says what the panel did, once; a late copy
// after the line is hung up ends nothing, and the next operation (a read, the next call)
// is unaffected. Left out: refusals (the password rows) and another command's answers
// (StartLateReply, LateSessionReply).
namespace {
enum class SessionKind { Start, KeepAlive, End, Suspend };
struct SessionAnswerRow {
    const char *name;
    int type;
    SessionKind kind;
    StepFault fault;
};
void PrintTo(const SessionAnswerRow &r, std::ostream *os) { *os << r.name; }
class SessionAnswer : public ModemTransfer, public ::testing::WithParamInterface<SessionAnswerRow> {
protected:
    bool AtRest() const { return FormModProc->SessionStep == 6 && ModemPhase == 2 && CommState == modem_; }
    int MemoCount(const QString &text) const
    {
        const QStringList memo = FormModProc->Memo1->Lines().List();
        return int(std::count_if(memo.begin(), memo.end(), [&](const QString &l) { return l.startsWith(text); }));
    }
};

std::vector<SessionAnswerRow> SessionAnswerRows()
{
    std::vector<SessionAnswerRow> v;
    const std::pair<const char *, StepFault> faults[] = {
        {"LateWithin", StepFault::LateWithin}, {"LatePast", StepFault::LatePast}, {"Doubled", StepFault::Doubled},
        {"Cut", StepFault::Cut}, {"ErrorBit", StepFault::ErrorBit}, {"ZeroInHeader", StepFault::ZeroInHeader}};
    const std::pair<const char *, SessionKind> kinds[] = {
        {"Start", SessionKind::Start}, {"KeepAlive", SessionKind::KeepAlive}, {"End", SessionKind::End}, {"Suspend", SessionKind::Suspend}};
    static std::vector<std::string> names;
    names.reserve(64);
    for (const auto &[family, type] : {std::pair<const char *, int>{"Kv10", 4}, {"Kv6", 102}})
        for (const auto &[kind, k] : kinds)
            for (const auto &[fault, f] : faults) {
                names.push_back(std::string(family) + kind + fault);
                v.push_back({names.back().c_str(), type, k, f});
            }
    return v;
}
}  // namespace

TEST_P(SessionAnswer, IsTakenOnceWholeAndTheNextIsUnaffected)
{
    const SessionAnswerRow row = GetParam();
    Prepare(row.type);
    FormModProc->Times.StartModem = 400;
    FormModProc->Times.EndRepeat = 400;
    const auto out = panel.Output;
    bool armed = row.kind == SessionKind::Start, done = false;
    int due = 0;   // late answers not yet sent
    QObject late;  // a late answer still due when the test ends is never sent
    panel.Output = [&, out](const QList<QByteArray> &pieces) {
        QByteArray r;
        for (const QByteArray &p : pieces) r += p;
        // The start's answer is the first "ST"; another command's the first answer after it is sent.
        if (!armed || done || (row.kind == SessionKind::Start && !r.startsWith(QByteArray("\x01ST", 3)))) {
            out(pieces);
            return;
        }
        done = true;
        switch (row.fault) {
        case StepFault::LateWithin:
        case StepFault::LatePast:
            ++due;
            QTimer::singleShot(row.fault == StepFault::LateWithin ? 150 : 700, &late, [&due, out, r] {
                out({r});
                --due;
            });
            break;
        case StepFault::Doubled: out({r, r}); break;
        case StepFault::ErrorBit: {
            QByteArray b = r;
            b[4] = char(std::uint8_t(b[4]) | 0x80);
            out({b});
            break;
        }
        case StepFault::ZeroInHeader: {
            QByteArray b = r;
            b.insert(9, '\0');
            out({b.left(int(r.size()))});
            break;
        }
        default: out({r.left(9)}); break;
        }
    };
    Connected();
    ASSERT_FALSE(HasFatalFailure());
    panel.Commands.clear();
    switch (row.kind) {
    case SessionKind::Start: break;
    case SessionKind::KeepAlive:
        armed = true;
        FormModProc->Times.KeepAliveIdle = FormModProc->Times.KeepAliveRepeat = 300;
        FormModProc->ResetKeepAlive();
        ASSERT_TRUE(WaitFor([&] { return panel.Commands.count("AA") >= 4; }, 10000)) << Log().toStdString();
        FormModProc->Times.KeepAliveIdle = 60000;
        FormModProc->ResetKeepAlive();
        break;
    case SessionKind::End:
    case SessionKind::Suspend:
        armed = true;
        if (row.kind == SessionKind::End) FormModProc->BitBtnNieClick();
        else FormModProc->BitBtnSuspClick();
        ASSERT_TRUE(WaitFor([&] { return AtRest(); }, 20000)) << Log().toStdString();
        break;
    }
    ASSERT_TRUE(WaitFor([&] { return LineSettled(due); }, 10000)) << Log().toStdString();  // late and doubled answers in
    EXPECT_TRUE(done);
    if (row.kind == SessionKind::End || row.kind == SessionKind::Suspend) {
        // Said once, the other never; a copy after the hang-up ends nothing again.
        const bool end = row.kind == SessionKind::End;
        EXPECT_EQ(MemoCount(end ? Tekst(txt::mdZakonczono) : Tekst(txt::mdZawieszono)), 1);
        EXPECT_EQ(MemoCount(end ? Tekst(txt::mdZawieszono) : Tekst(txt::mdZakonczono)), 0);
        EXPECT_TRUE(panel.Commands.contains(end ? "A" : "&")) << panel.Commands.join(',').toStdString();
        EXPECT_FALSE(panel.Commands.contains("1"));
        EXPECT_TRUE(AtRest());
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        // The next call comes through.
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_ && FormModProc->SessionStep == 8; }, StateWaitMs))
            << Log().toStdString();
        panel.Reset();
    } else {
        // The session stands, said once, the panel's answer taken for no call-back.
        EXPECT_EQ(CommState, modem_ready_);
        EXPECT_EQ(FormModProc->SessionStep, 8);
        EXPECT_EQ(MemoCount(Tekst(txt::mdJestPolaczenie)), 1);
        EXPECT_EQ(MemoCount(Tekst(txt::mdOddzwaniac)), 0);
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    }
    panel.Output = out;
    // A read on the same line holds the panel's bytes.
    shown.clear();
    panel.Runs.clear();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_TRUE(ImageEqualsPanel(LastImageBlockOf(row.type)));
}

INSTANTIATE_TEST_SUITE_P(Commands, SessionAnswer, ::testing::ValuesIn(SessionAnswerRows()),
                         [](const auto &i) { return std::string(i.param.name); });

// A panel that refuses every step: the write ends within its bound, saying that part
// may be written once a data frame went out (failed before: it never ended).
TEST_F(ModemTransfer, WriteRefusedForEverEndsAndSaysPartMayBeWritten)
{
    Prepare(102);
    Connected();
    DataReadDone = true;
    PanelImageRef = PanelImage;
    PanelImage[16 * 20 + 5] ^= 0x11;
    for (int k = 1; k < 400; ++k) panel.NgAt << k;  // 165 taken, then every frame refused
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && CommState == modem_ready_; }, 60000)) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Błędy transmisji\rZapis nie został zakończony - część danych mogła zostać zapisana do centrali."});
    EXPECT_LE(panel.Runs.size(), 2 * (ModemWriteErrorLimit + 2));
}

TEST_F(ModemTransfer, Kv10WriteWithoutReadMarksAllAndKeepsThePanelsAdrMan)
{
    Prepare(6);
    Connected();
    const int am = pv::adr_man.a;
    ASSERT_GE(am, 240);
    panel.Image[am] = char(0x42);
    panel.Image[am + 1] = char(0x43);
    panel.NgAt = {4};  // the first run's read-back is refused once
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done(2)) << Log().toStdString() << shown.join('|').toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("Wykonać zapis wszystkich danych?"));
    EXPECT_EQ(shown.last(), QStringLiteral("Zapisano dane do centrali."));
    EXPECT_EQ(panel.Runs.mid(0, 2), (QStringList{"u 0F 0", "u 0F 0"}));
    EXPECT_EQ(PanelImage[am], 0x42);
    EXPECT_EQ(PanelImage[am + 1], 0x43);
    EXPECT_EQ(PanelImage[826], 0x33);
    EXPECT_EQ(PanelImage[827], 0x33);
    QList<int> all;
    for (int b = 0; b <= 51; ++b) all << b;
    QList<int> stored = panel.Stored;
    std::sort(stored.begin(), stored.end());
    stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
    EXPECT_EQ(stored, all);
    EXPECT_EQ(panel.Image.left(832), QByteArray(reinterpret_cast<const char *>(PanelImage.data()), 832));
    EXPECT_EQ(panel.Runs.last(), QStringLiteral("R"));
    EXPECT_TRUE(Log().contains("Powtarzam") || FormModProc->Memo1->Lines().List().contains("Zapisano dane do centrali."));
}

// ---- event reads ---------------------------------------------------------------------------

namespace {
void PutModemEvent(TPanelSession &p, int slot, int minute)
{
    p.Events[slot * 4 + 0] = char((3 << 4) | (minute >> 8));
    p.Events[slot * 4 + 1] = char(minute & 0xFF);
    p.Events[slot * 4 + 2] = char((5 << 5) | 12);
    p.Events[slot * 4 + 3] = char(1 + slot % 40);
}
}  // namespace

TEST_F(ModemTransfer, EventReadsContinueWhereTheStoredListEnds)
{
    Prepare(4);
    Connected();
    DataFileName = DataDir + "Obiekt.K04";
    EventFileName = "Obiekt.E04";
    for (int s = 0; s < 10; ++s) PutModemEvent(panel, s, 600 + s);
    auto readEvents = [&] {
        shown.clear();
        panel.Runs.clear();
        Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
        return Done();
    };
    // Nothing stored: the whole ring once.
    ASSERT_TRUE(readEvents()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano listę zdarzeń centrali."});
    EXPECT_EQ(Reads(), 16);
    EXPECT_EQ(panel.Runs.first(), QStringLiteral("u 40 3"));
    EXPECT_EQ(panel.Runs.last(), QStringLiteral("u 78 3"));
    ASSERT_TRUE(FormEV);
    EXPECT_EQ(FormEV->AllEvents.size(), 11);  // the gap record and ten events

    // Two new events: the read starts at the newest stored one's block and stops once the newest is found.
    PutModemEvent(panel, 10, 700);
    PutModemEvent(panel, 11, 701);
    ASSERT_TRUE(readEvents()) << Log().toStdString();
    EXPECT_EQ(panel.Runs, (QStringList{"u 42 3", "u 42 3"}));
    EXPECT_TRUE(Log().contains("ZDARZENIA - jast znacznik, koniec odczytu"));
    EXPECT_EQ(FormEV->AllEvents.size(), 13);

    // Newest entry near the ring's end: the read wraps from block 127 to 64.
    for (int s = 12; s < 254; ++s) PutModemEvent(panel, s, 800 + s);
    ASSERT_TRUE(readEvents()) << Log().toStdString();
    EXPECT_EQ(panel.Runs.first(), QStringLiteral("u 42 3"));
    EXPECT_EQ(shown, QStringList{"Odczytano listę zdarzeń centrali."});
    EXPECT_EQ(FormEV->AllEvents.size(), 255);
}

TEST_F(ModemTransfer, LostContinuityWithTheNewestAtTheRingStartReadsOneFullRound)
{
    Prepare(4);
    Connected();
    DataFileName = DataDir + "Obiekt.K04";
    EventFileName = "Obiekt.E04";
    for (int s = 0; s < 3; ++s) PutModemEvent(panel, s, 100 + s);
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(Done()) << Log().toStdString();
    ASSERT_EQ(FormEV->NewestEventAddress(), 8);  // block 64: the stop block of the next read
    // The list window the read showed is kept when the user closes it.
    TFormEV *list = FormEV;
    CloseForm(list);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(FormEV, list);
    EXPECT_FALSE(FormShowing(FormEV));

    // The panel's memory no longer holds the stored newest event.
    panel.Events.fill('\0');
    for (int s = 0; s < 5; ++s) PutModemEvent(panel, s, 300 + s);
    shown.clear();
    panel.Runs.clear();
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_TRUE(Log().contains("ZDARZENIA - brak ciągłości"));
    EXPECT_EQ(Reads(), 16);  // blocks 64..127 once, then the end
    EXPECT_EQ(shown, QStringList{"Odczytano listę zdarzeń centrali."});

    // Erased memory: nothing stored, the user is told.
    const int before = FormEV->AllEvents.size();
    panel.Events.fill(char(0xFF));
    shown.clear();
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_TRUE(shown.first().contains("nie zapisano")) << shown.first().toStdString();
    EXPECT_EQ(FormEV->AllEvents.size(), before);
}

// ---- KV-5 -------------------------------------------------------------------------------------

TEST(Kv5BlockOrder, ReadOrderSkipsBlock14AndWrapsTheEventRing)
{
    const std::pair<int, int> cases[] = {{0, 1}, {12, 13}, {13, 15}, {32, 33}, {62, 63}, {63, 32}};
    for (const auto &[b, next] : cases) EXPECT_EQ(NextKv5ReadBlock(b), next) << b;
}

TEST(Kv5Queries, RepliesFillTheKeypadFields)
{
    QByteArray r(38, '\0');
    auto put = [&](int i, int v) { r[i] = char(v); };
    TKv5QueryState s;
    put(4, 'A');
    put(7, 0x81);
    put(10, 0x12);
    put(13, 0x20);  // bit 5: trouble bit 8
    put(15, 1);
    put(16, 0x40);
    put(18, 0xFF);
    put(19, 0xFF);
    put(23, 3);
    put(24, 4);
    put(25, 5);
    put(26, 6);
    put(27, 7);
    ASSERT_TRUE(DecodeKv5Query(r, 8, s));
    EXPECT_EQ(s.SystemFlags, 0x81);
    EXPECT_EQ(s.OutputBits1, 0x12);
    EXPECT_EQ(s.OutputBits2, 0x20);
    EXPECT_TRUE(s.TroubleMemoryValid);
    EXPECT_TRUE(s.Output1Mode);
    EXPECT_EQ(s.Kv5TroubleWord, 0xE1FF);
    EXPECT_EQ(s.TamperMemoryMask, 3);
    EXPECT_EQ(s.AlarmMemoryMask, 4);
    EXPECT_EQ(s.FireFlag, 5);
    EXPECT_EQ(s.AlarmFlag, 6);
    EXPECT_EQ(s.ExitTimeFlag, 7);
    ASSERT_TRUE(DecodeKv5Query(r, 7, s));  // below version 8 both flags are off
    EXPECT_FALSE(s.TroubleMemoryValid);
    EXPECT_FALSE(s.Output1Mode);

    put(4, 'C');
    put(11, 0xFF);
    put(12, 0xFF);
    ASSERT_TRUE(DecodeKv5Query(r, 8, s));
    EXPECT_EQ(s.Kv5TroubleMemory, 0xE0FF);

    put(4, 'E');
    for (int i = 0; i < 5; ++i) {
        put(16 + i, 0x10 + i);
        put(21 + i, 0x20 + i);
    }
    ASSERT_TRUE(DecodeKv5Query(r, 8, s));
    EXPECT_EQ(s.ZoneStates[4], 0x14);
    EXPECT_EQ(s.ZoneEntry[0], 0x20);

    // Clock digits are read as decimal: 0x5A counts 5, 0xA5 counts 0.
    put(4, 'G');
    const std::tuple<int, int, int, int> clocks[] = {
        {0x59, 0x59, 0x23, (59 + 60 * 59 + 3600 * 23 + 2) % 86400}, {0x5A, 0x00, 0x00, 7}, {0xA5, 0x01, 0x00, 62}};
    for (const auto &[sec, min, hour, want] : clocks) {
        put(32, sec);
        put(33, min);
        put(34, hour);
        put(35, 0x15);
        put(36, 0x12);
        ASSERT_TRUE(DecodeKv5Query(r, 8, s));
        EXPECT_EQ(s.PanelSeconds, want) << sec;
        EXPECT_EQ(s.Kv5Clock, (std::array<std::uint8_t, 4>{std::uint8_t(hour), std::uint8_t(min), 0x15, 0x12}));
    }
    put(4, 'X');
    EXPECT_FALSE(DecodeKv5Query(r, 8, s));
}

namespace {
QList<int> Range(int from, int to)
{
    QList<int> r;
    for (int b = from; b <= to; ++b) r << b;
    return r;
}
// The list with each run of equal neighbours once: the blocks a KV-5 read asked for, in order
// (every block is read until two readings agree), or the gauge marks as they moved.
QList<int> Runs(const QList<int> &v)
{
    QList<int> r;
    for (int x : v)
        if (r.isEmpty() || r.last() != x) r << x;
    return r;
}
// The fewest readings any block of the list got in a run.
int FewestReadings(const QList<int> &v)
{
    int fewest = v.isEmpty() ? 0 : int(v.size()), run = 0;
    for (int i = 0; i < v.size(); ++i) {
        run = i > 0 && v[i] == v[i - 1] ? run + 1 : 1;
        if (i + 1 == v.size() || v[i + 1] != v[i]) fewest = std::min(fewest, run);
    }
    return fewest;
}

// A KV-5 on the direct line after a local connect.
class Kv5Transfer : public ModemTransfer {
protected:
    void Local(const QByteArray &panelId = QByteArray::fromHex("0102030405060708"),
               const QByteArray &computerId = QByteArray::fromHex("1112131415161718"))
    {
        ASSERT_TRUE(line.Ok());
        line.Attach("Com2");
        kv5.Type = 80;
        kv5.Kv5Table = 2;
        kv5.Identifier = panelId;
        kv5.Password = computerId;
        ASSERT_TRUE(SelectPanelType(80));
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = std::uint8_t(i * 3 + 1);
        for (int i = 0; i < 2048; ++i) kv5.Image5[i] = char(i * 11 + 7);
        ASSERT_NO_FATAL_FAILURE(StartKv5Local(line, kv5, 20));
    }
    bool Kv5ImageEqual(int block) const
    {
        return QByteArray(reinterpret_cast<const char *>(&PanelImage[32 * block]), 32) == kv5.Image5.mid(32 * block, 32) &&
               QByteArray(reinterpret_cast<const char *>(&PanelImageRef[32 * block]), 32) == kv5.Image5.mid(32 * block, 32);
    }
    TPty line;
    TPanelSession kv5{SessionKeyFile()};
};
}  // namespace

TEST_F(Kv5Transfer, ReadTakesBlocks0To13And15AndAWriteSendsOnlyTheChangedBlock)
{
    Local();
    kv5.Kv5BadCheckAt = {3};  // block 1's second reading: asked again
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    // Every block until two readings agree.
    EXPECT_EQ(Runs(kv5.Kv5Reads), Range(0, 13) << 15);
    EXPECT_GE(FewestReadings(kv5.Kv5Reads), 2);
    EXPECT_EQ(kv5.Kv5Reads.mid(0, 5), (QList<int>{0, 0, 1, 1, 1}));
    for (int b : {0, 1, 5, 13, 15}) EXPECT_TRUE(Kv5ImageEqual(b)) << b;
    EXPECT_TRUE(DataReadDone);

    shown.clear();
    PanelImage[70] ^= 0x01;  // block 2
    kv5.Commands.clear();
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Zapisano dane do centrali."});
    EXPECT_EQ(kv5.Kv5Written, QList<int>{2});
    // The 0xFF hand-shake, the block, then its read-back before it counts.
    EXPECT_EQ(kv5.Commands, (QStringList{"WR", "WR", "RD"}));
    EXPECT_EQ(kv5.Kv5Reads.last(), 2);
    EXPECT_TRUE(Kv5ImageEqual(2));

    // An edit made while the block's last frame is on its way stays changed: the reference takes what was sent.
    shown.clear();
    kv5.Kv5Written.clear();
    PanelImage[100] ^= 0x01;  // block 3
    int frames = 0;
    auto prev = line.OnData;
    line.OnData = [&frames, prev](const QByteArray &b) {
        prev(b);
        if (b.startsWith(QByteArray("\x01\x01\x01", 3)) && ++frames == 2) PanelImage[101] ^= 0x80;
    };
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(kv5.Kv5Written, QList<int>{3});
    EXPECT_EQ(PanelImageRef[100], std::uint8_t(kv5.Image5[100]));
    EXPECT_EQ(PanelImageRef[101], std::uint8_t(kv5.Image5[101]));
    EXPECT_NE(PanelImage[101], PanelImageRef[101]);
}

TEST_F(Kv5Transfer, WriteWithoutReadCoversBlocks0To12Only)
{
    Local();
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done(2)) << Log().toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("Wykonać zapis wszystkich danych?"));
    QList<int> want;
    for (int b = 0; b <= 12; ++b) want << b;
    EXPECT_EQ(kv5.Kv5Written, want);
}

TEST_F(Kv5Transfer, EndlessHandShakeIsRetriedUntilTheTimerGivesUp)
{
    Local();
    ModemXferHooks().kv5WriteTimeoutMs = 100;
    kv5.Kv5EndlessFF = true;
    for (int k = 0; k < 200; ++k) kv5.Kv5SilentAt << 10 + k;  // then silence
    DataReadDone = true;
    PanelImage[5] ^= 1;
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 6000)) << Log().toStdString();
    // The frames carried data: the panel may hold some of them, and the box says so.
    EXPECT_EQ(shown.first(), QStringLiteral("Centrala alarmowa nie odpowiada.\r"
                                            "Zapis nie został zakończony - część danych mogła zostać zapisana do centrali."));
    EXPECT_TRUE(kv5.Kv5Written.isEmpty());
    EXPECT_TRUE(FormModProc->Memo1->Lines().List().contains("Brak odpowiedzi."));
}

TEST_F(Kv5Transfer, EraseWritesTheEventMemoryWithFFAfterItsQuestion)
{
    Local();
    ASSERT_TRUE(FormTesty);
    FormTesty->BitBtn5Click();
    ASSERT_TRUE(Done(2)) << Log().toStdString();
    EXPECT_EQ(shown.last(), QStringLiteral("Zapisano dane do centrali."));
    QList<int> want;
    for (int b = 32; b <= 63; ++b) want << b;
    EXPECT_EQ(kv5.Kv5Written, want);
    EXPECT_EQ(kv5.Image5.mid(1024), QByteArray(1024, char(0xFF)));
    EXPECT_EQ(kv5.Image5.left(1024).count(char(0xFF)) < 1024, true);  // settings untouched
    // No settings were read or written: a data write after it asks and covers blocks 0..12 only.
    EXPECT_FALSE(DataReadDone);
    shown.clear();
    kv5.Kv5Written.clear();
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done(2)) << Log().toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("Wykonać zapis wszystkich danych?"));
    QList<int> settings;
    for (int b = 0; b <= 12; ++b) settings << b;
    EXPECT_EQ(kv5.Kv5Written, settings);

    // No: nothing is sent.
    answer = T10Dlg::No;
    kv5.Kv5Written.clear();
    FormTesty->BitBtn5Click();
    EXPECT_EQ(CommState, modem_ready_);
    EXPECT_TRUE(kv5.Kv5Written.isEmpty());

    // A user without the write right is told and nothing is asked or sent.
    answer = T10Dlg::Yes;
    shown.clear();
    ProgUsers[1].Rights = std::uint16_t(0xFFFF & ~(1u << urWriteData));
    const int commands = int(kv5.Commands.size());
    FormTesty->BitBtn5Click();
    EXPECT_EQ(shown, QStringList{"Brak uprawnień do zapisu danych do centrali."});
    EXPECT_EQ(CommState, modem_ready_);
    Pump(100);
    EXPECT_EQ(kv5.Commands.size(), commands);
}

// ---- the test window's block-choice tools ----------------------------------------------------

TEST_F(ModemTransfer, NextAndShowWriteTableShowTheBlockChoice)
{
    ASSERT_TRUE(FormTesty);
    QTableWidget *g = FormTesty->SG1;
    FormTesty->BitBtn3Click();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) g->item(r, c)->setText(" ");
    g->item(0, 1)->setText("X");
    g->item(0, 3)->setText("X");
    FormTesty->BitBtn2Click();
    EXPECT_EQ(FormTesty->ST1->text(), QStringLiteral("1: 33% 2: 25% 4: 33% 8: 20%"));
    QStringList row;
    for (int c = 0; c < 8; ++c) row << g->item(0, c)->text();
    EXPECT_EQ(row, (QStringList{" ", "X!", " !", "X!", " !", " ", " ", " "}));

    // The write's choice: the marks still to write, the chosen run with "!".
    std::fill(std::begin(ChangedBlocks), std::end(ChangedBlocks), 0);
    ChangedBlocks[9] = ChangedBlocks[10] = 1;
    ChangedBlocks[47] = 1;
    LastImageBlock = 47;
    WrSizeLimit = 3;
    NextWriteBlock();
    EXPECT_EQ(WrBlock, 9);
    EXPECT_EQ(WrSize, 1);
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("X!"));
    EXPECT_EQ(g->item(1, 2)->text(), QStringLiteral("X!"));
    EXPECT_EQ(g->item(1, 3)->text(), QStringLiteral(" "));
    EXPECT_EQ(g->item(5, 7)->text(), QStringLiteral("X"));
    EXPECT_EQ(FormTesty->ST1->text(), QStringLiteral("1: 33% 2: 50% 4: 33% 8: 20%"));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(g->item(6, c)->text(), QStringLiteral(" "));
    FormTesty->PageControl1->setCurrentIndex(3);
    KeepShot(FormTesty, QStringLiteral("i13-testy-wrtbl.png"));
}

// ---- progress ----------------------------------------------------------------------------------

TEST_F(ModemTransfer, GaugeMarksFollowTheAcceptedRepliesAndEndFull)
{
    Prepare(102);
    Connected();
    RecordGauge(pty);
    DataFileName = DataDir + "Obiekt.K66";
    EventFileName = "Obiekt.E66";

    // A KV-6 read: runs of 8 blocks at 0, 8, 16, 24; each reading moves the mark by its bytes.
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(marks, (QList<int>{0, 128, 256, 384, 512, 640, 768, 896}));
    EXPECT_EQ(full, QList<bool>{true});

    // One changed block: 48 per block (16 bytes, three passes); 165 and "Z" both mark 16.
    marks.clear();
    full.clear();
    shown.clear();
    PanelImage[16 * 3] ^= 0x01;
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(marks, (QList<int>{0, 16, 16, 48}));
    EXPECT_EQ(full, QList<bool>{true});

    // The whole event ring from block 64: 32 for each block since the start, per reading.
    marks.clear();
    full.clear();
    shown.clear();
    for (int s = 0; s < 9; ++s) PutModemEvent(panel, s, 100 + s);
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(Done()) << Log().toStdString();
    QList<int> want;
    for (int k = 0; k < 8; ++k) want << 256 * k << 256 * k + 128;
    EXPECT_EQ(marks, want);
    EXPECT_EQ(full, QList<bool>{true});

    // Started mid-ring (the newest stored at address 32, block 66): the marks count from the start block.
    marks.clear();
    full.clear();
    shown.clear();
    panel.Runs.clear();
    ASSERT_EQ(FormEV->NewestEventAddress(), 32);
    for (int s = 9; s < 255; ++s) PutModemEvent(panel, s, 200 + s);
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(Done()) << Log().toStdString();
    ASSERT_EQ(panel.Runs.mid(0, 3), (QStringList{"u 42 3", "u 42 3", "u 4A 2"}));
    EXPECT_EQ(marks.mid(0, 4), (QList<int>{0, 128, 256, 320}));
    for (int i = 1; i < marks.size(); ++i) EXPECT_GE(marks[i], marks[i - 1]) << i;
    EXPECT_EQ(marks.last(), 32 * (120 - 66) + 128);  // the last run (120..127), second reading
    EXPECT_EQ(full, QList<bool>{true});
}

// ---- new passwords -----------------------------------------------------------------------------

TEST_F(ModemTransfer, RefusedPanelIdentifierOffersNewOnesKeepingTheComputersAndWritesThem)
{
    Prepare(4);
    Connected();
    StoredElsewhere(4, QStringLiteral("123456"));
    TOffer offer;
    AnswerNewPasswords(offer, true);
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("Odczytano dane centrali."));
    ASSERT_TRUE(NewPasswordsNeeded);
    Form1->AppIdle();  // the idle handler shows the dialog
    ASSERT_TRUE(offer.seen);
    // Over the session the computer identifier in use stays: shown, not editable.
    EXPECT_TRUE(offer.keep);
    EXPECT_FALSE(offer.computerEnabled);
    EXPECT_EQ(offer.computerId, IdentifierDisplayOrder(QStringLiteral("9ABCDE")));
    ASSERT_EQ(offer.panelId.size(), 6);
    EXPECT_NE(IdentifierDisplayOrder(offer.panelId), QStringLiteral("123456"));
    EXPECT_FALSE(FormNewPswd->KeepComputerId);  // cleared when the dialog closes

    // "Zapisz" writes at once: the KV-10 write reads block 15, then only the identifier's block.
    ASSERT_TRUE(WaitFor([&] { return shown.size() >= 2 && CommState == modem_ready_; }, 8000)) << Log().toStdString();
    EXPECT_EQ(shown.last(), QStringLiteral("Zapisano dane do centrali."));
    const int kvBlock = pv::has_cent.a / 16;
    EXPECT_EQ(panel.Stored.size(), 1);
    EXPECT_EQ(panel.Stored.value(0), kvBlock);
    EXPECT_EQ(QString::fromLatin1(panel.Image.mid(pv::has_cent.a, 3).toHex().toUpper()),
              IdentifierDisplayOrder(offer.panelId));
    EXPECT_EQ(panel.Image.mid(pv::has_komp.a, 3), QByteArray::fromHex("9ABCDE"));
    EXPECT_FALSE(NewPasswordsNeeded);  // the new identifier is allowed: no second offer
}

// ---- KV-5 event reads, offers and the modem road ------------------------------------------------

namespace {
void PutEvent5(TPanelSession &p, int slot, int minute)
{
    char *e = p.Image5.data() + 1024 + slot * 4;
    e[0] = char((3 << 4) | (minute >> 8));
    e[1] = char(minute & 0xFF);
    e[2] = char((5 << 5) | 12);
    e[3] = char(1 + slot % 40);
}
}  // namespace

TEST_F(Kv5Transfer, EventReadsGoRoundTheRingOnceOrStopAtThePanelsNewest)
{
    Local();
    RecordGauge(line);
    DataFileName = DataDir + "Obiekt.K50";
    EventFileName = "Obiekt.E50";
    kv5.Image5.replace(1024, 1024, QByteArray(1024, '\0'));
    for (int s = 0; s < 10; ++s) PutEvent5(kv5, s, 600 + s);
    auto readEvents = [&] {
        shown.clear();
        marks.clear();
        kv5.Kv5Reads.clear();
        Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
        return Done();
    };
    // Nothing stored: blocks 32..63 once; the read ends at 64.
    ASSERT_TRUE(readEvents()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano listę zdarzeń centrali."});
    EXPECT_EQ(Runs(kv5.Kv5Reads), Range(32, 63));
    EXPECT_GE(FewestReadings(kv5.Kv5Reads), 2);
    ASSERT_TRUE(FormEV);
    EXPECT_EQ(FormEV->AllEvents.size(), 11);  // the gap record and ten events
    QList<int> want{0};
    for (int k = 0; k < 31; ++k) want << 32 * k;
    EXPECT_EQ(Runs(marks), Runs(want));
    EXPECT_EQ(full.last(), true);

    // Two new events: the read starts at the newest stored one's block (address 36: block 33) and
    // stops once the panel's newest is found there.
    PutEvent5(kv5, 10, 700);
    PutEvent5(kv5, 11, 701);
    ASSERT_TRUE(readEvents()) << Log().toStdString();
    EXPECT_EQ(Runs(kv5.Kv5Reads), QList<int>{33});
    EXPECT_EQ(FormEV->AllEvents.size(), 13);

    // The panel's newest in block 63: found when the next block would be 64; no second round.
    for (int s = 12; s < 251; ++s) PutEvent5(kv5, s, 800 + s);
    ASSERT_TRUE(readEvents()) << Log().toStdString();
    EXPECT_EQ(Runs(kv5.Kv5Reads), Range(33, 63));
    EXPECT_GE(FewestReadings(kv5.Kv5Reads), 2);
    EXPECT_EQ(shown, QStringList{"Odczytano listę zdarzeń centrali."});
    EXPECT_EQ(FormEV->AllEvents.size(), 252);
}

TEST_F(Kv5Transfer, LostContinuityAtBlock32ReadsOneRoundAndErasedMemoryStoresNothing)
{
    Local();
    DataFileName = DataDir + "Obiekt.K50";
    EventFileName = "Obiekt.E50";
    kv5.Image5.replace(1024, 1024, QByteArray(1024, '\0'));
    for (int s = 0; s < 4; ++s) PutEvent5(kv5, s, 100 + s);
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(Done()) << Log().toStdString();
    ASSERT_EQ(FormEV->NewestEventAddress(), 12);  // block 32: start and stop of the next read

    // The memory no longer holds the stored newest event: the whole ring once, then the end.
    kv5.Image5.replace(1024, 1024, QByteArray(1024, '\0'));
    for (int s = 0; s < 6; ++s) PutEvent5(kv5, s, 300 + s);
    shown.clear();
    kv5.Kv5Reads.clear();
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_TRUE(Log().contains("ZDARZENIA - brak ciągłości"));
    EXPECT_EQ(Runs(kv5.Kv5Reads), Range(32, 63));
    EXPECT_EQ(shown, QStringList{"Odczytano listę zdarzeń centrali."});

    // Erased memory: nothing stored, the user is told.
    const int before = FormEV->AllEvents.size();
    kv5.Image5.replace(1024, 1024, QByteArray(1024, char(0xFF)));
    shown.clear();
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_TRUE(shown.first().contains("nie zapisano")) << shown.first().toStdString();
    EXPECT_EQ(FormEV->AllEvents.size(), before);
}

TEST_F(Kv5Transfer, LateRepliesDropAndTheTransferGoesOnWithItsGauge)
{
    Local();
    RecordGauge(line);
    kv5.QueryReplies['A'] = QByteArray(32, char(0x5A));
    kv5.Kv5LateQueryAt = {{4, 'A'}};  // in the batch of block 2's first reply
    kv5.Kv5LateWrAt = {7};            // block 3's second reply lost, a late write answer comes instead:
    kv5.Kv5SilentAt = {7};            // the response timer must still ask again
    ModemXferHooks().kv5ReadTimeoutMs = 200;
    Kv5Query() = TKv5QueryState();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_EQ(Runs(kv5.Kv5Reads), Range(0, 13) << 15);
    EXPECT_EQ(kv5.Kv5Reads.mid(0, 9), (QList<int>{0, 0, 1, 1, 2, 2, 3, 3, 3}));  // block 3 again after the silence
    EXPECT_EQ(kv5.Kv5Reads.count(3), 3);  // nothing else repeated for it
    EXPECT_TRUE(Log().contains(QStringLiteral("ODCZYT - spóźniona odpowiedź A")));
    EXPECT_TRUE(Log().contains(QStringLiteral("ZAPIS - spóźniona odpowiedź")));
    EXPECT_EQ(Kv5Query().SystemFlags, 0);  // the keypad's fields are not touched
    for (int b : {4, 13, 15}) EXPECT_TRUE(Kv5ImageEqual(b)) << b;
    // Max 480: 32 per block read so far (both readings of a block), the same mark for the first blocks.
    QList<int> marksWant{0};
    for (int b = 1; b <= 13; ++b) marksWant << 32 * b;
    EXPECT_EQ(Runs(marks), marksWant);
    EXPECT_EQ(marks.mid(0, 4), (QList<int>{0, 0, 0, 0}));
    EXPECT_EQ(full, QList<bool>{true});

    // Write of block 2: the 0xFF hand-shake marks 7·(2k - 1), then the gauge is full. A late block
    // reply in the batch of the hand-shake's answer drops; the write goes on at once.
    marks.clear();
    full.clear();
    shown.clear();
    PanelImage[70] ^= 0x01;
    kv5.Kv5LateQueryAt = {{kv5.Kv5Transfers, 13}};
    ModemXferHooks().kv5WriteTimeoutMs = 60000;  // far longer than the case: a time-out waited for shows
    QElapsedTimer t;
    t.start();
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_LT(t.elapsed(), ModemXferHooks().kv5WriteTimeoutMs);  // no time-out waited for
    EXPECT_EQ(kv5.Kv5Written, QList<int>{2});
    EXPECT_EQ(kv5.Commands.count("WR"), 2);
    EXPECT_TRUE(Log().contains(QStringLiteral("spóźniona odpowiedź 13")));
    EXPECT_EQ(marks, (QList<int>{0, 21, 21}));  // the hand-shake, the block, its read-back
    EXPECT_EQ(full, QList<bool>{true});
}

// A reply whose one check byte holds over wrong bytes (on the line: a byte lost and another
// inserted in one reply) is never taken alone: a block counts once two readings agree, a written
// block once it reads back as sent. Rows: every KV-5 reply that carries a block's fate, forged at
// each reading (a settings block's first and second reading, block 15, an event block), the write's
// acknowledgement (the 0xFF hand-shake said as stored, the stored block said as 0xFF) and its
// read-back. Left out: the queries of the on-line keypad (a state shown until the next poll, no
// data kept) and the erase of the event memory (what an erased memory reads back is the panel's).
// Before the double reading and the read-back, the four read rows stored the forged bytes and
// "HandShakeSaidAsStored" said written a block the panel never stored (failed before).
namespace {
struct Kv5ForgedCase {
    const char *name;
    bool write, events;
    int at;  // the transfer frame whose reply is forged
};
void PrintTo(const Kv5ForgedCase &c, std::ostream *os) { *os << c.name; }
class Kv5Forged : public Kv5Transfer, public ::testing::WithParamInterface<Kv5ForgedCase> {};
}  // namespace

TEST_P(Kv5Forged, IsNeverTakenAloneAndTheTransferHoldsThePanelsBytes)
{
    const Kv5ForgedCase c = GetParam();
    Local();
    kv5.Kv5ForgedAt = {c.at};
    if (c.events) {
        DataFileName = DataDir + "Obiekt.K50";
        EventFileName = "Obiekt.E50";
        kv5.Image5.replace(1024, 1024, QByteArray(1024, '\0'));
        for (int s = 0; s < 10; ++s) PutEvent5(kv5, s, 600 + s);
        Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
        ASSERT_TRUE(Done()) << Log().toStdString();
        EXPECT_EQ(shown, QStringList{"Odczytano listę zdarzeń centrali."});
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&Rd5EventArea[0]), 1024).toHex(), kv5.Image5.mid(1024).toHex());
        EXPECT_TRUE(Log().contains("RD2<>RD1")) << Log().toStdString();
        return;
    }
    if (!c.write) {
        Form1->ToolButtonRdClick(Form1->ToolButtonRd);
        ASSERT_TRUE(Done()) << Log().toStdString();
        EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
        for (int b = 0; b <= 15; ++b) {
            if (b == 14) continue;
            EXPECT_TRUE(Kv5ImageEqual(b)) << b;
        }
        EXPECT_TRUE(Log().contains("RD2<>RD1")) << Log().toStdString();
        return;
    }
    DataReadDone = true;
    PanelImage[70] ^= 0x01;  // block 2
    const QByteArray sent(reinterpret_cast<const char *>(&PanelImage[64]), 32);
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Zapisano dane do centrali."});
    EXPECT_EQ(kv5.Image5.mid(64, 32).toHex(), sent.toHex());  // the panel holds the block
    EXPECT_FALSE(kv5.Kv5Written.isEmpty());
    EXPECT_EQ(PanelImageRef[70], PanelImage[70]);
}

INSTANTIATE_TEST_SUITE_P(Replies, Kv5Forged,
                         ::testing::Values(Kv5ForgedCase{"BlockFirstReading", false, false, 4},
                                           Kv5ForgedCase{"BlockSecondReading", false, false, 5},
                                           Kv5ForgedCase{"Block15", false, false, 28},
                                           Kv5ForgedCase{"EventBlock", false, true, 0},
                                           Kv5ForgedCase{"HandShakeSaidAsStored", true, false, 0},
                                           Kv5ForgedCase{"StoredSaidAsHandShake", true, false, 1},
                                           Kv5ForgedCase{"ReadBack", true, false, 2}),
                         [](const auto &i) { return std::string(i.param.name); });

// The answer of each KV-5 request, as an exchange: taken only from bytes after its request was
// written, whole, well formed and confirming what was asked; another request's answer (late,
// doubled, given up) drops whole and is never counted for the next. Rows: a block read ("RD"), a
// write's hand-shake ("WR"), the session's end ("SP") and suspension ("SZ") × the answer late
// within and past the request's interval, sent twice, cut (its rest never comes), behind another
// request's answer, and replaced by a refusal ("ng") that comes only once the request was given
// up. The keypad's queries and commands have their own table (test_keypad5.cpp). Left out: the
// start and the keep-alive (their answer starts the session or only keeps it: the session chaos
// test covers them).
namespace {
enum class Kv5Op { Read, Write, End, Suspend };
enum class Kv5Fault { LateWithin, LatePast, Twice, Cut, Other, LateNg };
struct Kv5OpCase {
    const char *name;
    Kv5Op op;
    const char *answer;  // the letters of the answer the fault hits
};
struct Kv5FaultCase {
    const char *name;
    Kv5Fault fault;
};
void PrintTo(const Kv5OpCase &c, std::ostream *os) { *os << c.name; }
void PrintTo(const Kv5FaultCase &c, std::ostream *os) { *os << c.name; }
const Kv5OpCase Kv5OpCases[] = {{"Read", Kv5Op::Read, "rd"},
                                {"Write", Kv5Op::Write, "wr"},
                                {"End", Kv5Op::End, "sp"},
                                {"Suspend", Kv5Op::Suspend, "sz"}};
const Kv5FaultCase Kv5FaultCases[] = {{"LateWithin", Kv5Fault::LateWithin}, {"LatePast", Kv5Fault::LatePast},
                                      {"Twice", Kv5Fault::Twice},           {"Cut", Kv5Fault::Cut},
                                      {"Other", Kv5Fault::Other},           {"LateNg", Kv5Fault::LateNg}};
class Kv5AnswerFault : public Kv5Transfer, public ::testing::WithParamInterface<std::tuple<Kv5OpCase, Kv5FaultCase>> {};
}  // namespace

TEST_P(Kv5AnswerFault, IsTakenOnlyForItsRequestAndTheOperationEndsTrue)
{
    const auto [op, fault] = GetParam();
    Local();
    constexpr int interval = 400;
    ModemXferHooks().kv5ReadTimeoutMs = ModemXferHooks().kv5WriteTimeoutMs = interval;
    FormModProc->Times.EndRepeat = interval;
    const auto write = kv5.Output;
    const QByteArray head = QByteArray("\x01", 1) + op.answer;
    bool armed = true;
    QObject pending;  // the answers still on their way go with the test
    const auto restore = qScopeGuard([&, write] { kv5.Output = write; });
    kv5.Output = [&, write](const QList<QByteArray> &pieces) {
        QByteArray all;
        for (const QByteArray &p : pieces) all += p;
        const int at = all.indexOf(head);
        if (!armed || at < 0) {
            write(pieces);
            return;
        }
        armed = false;
        const auto later = [&pending, write](int ms, const QByteArray &b) {
            QTimer::singleShot(ms, &pending, [write, b] { write({b}); });
        };
        switch (fault.fault) {
        case Kv5Fault::LateWithin:
            later(interval / 4, all);
            break;
        case Kv5Fault::LatePast:
            later(interval * 3 / 2, all);
            break;
        case Kv5Fault::Twice:
            write({all + all});
            break;
        case Kv5Fault::Cut:
            write({all.left(at + 7)});
            break;
        case Kv5Fault::Other:
            // The answer of another request first: a late keep-alive's for the transfers, the
            // other of end and suspension for the session's commands.
            write({kv5.SessionReply(op.op == Kv5Op::End ? "sz" : op.op == Kv5Op::Suspend ? "sp" : "st") + all});
            break;
        case Kv5Fault::LateNg:
            later(interval * 3 / 2, kv5.SessionReply("ng"));
            break;
        }
    };
    if (op.op == Kv5Op::Read) {
        Form1->ToolButtonRdClick(Form1->ToolButtonRd);
        ASSERT_TRUE(Done()) << Log().toStdString();
        EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
        for (int b = 0; b <= 15; ++b) {
            if (b == 14) continue;
            EXPECT_TRUE(Kv5ImageEqual(b)) << b;
        }
    } else if (op.op == Kv5Op::Write) {
        DataReadDone = true;
        PanelImage[70] ^= 0x01;  // block 2
        const QByteArray sent(reinterpret_cast<const char *>(&PanelImage[64]), 32);
        Form1->ToolButtonWRClick(Form1->ToolButtonWR);
        ASSERT_TRUE(Done()) << Log().toStdString();
        EXPECT_EQ(shown, QStringList{"Zapisano dane do centrali."});
        EXPECT_EQ(kv5.Image5.mid(64, 32).toHex(), sent.toHex());
        EXPECT_EQ(PanelImageRef[70], PanelImage[70]);
        // Every block the panel stored was read back after it was stored.
        EXPECT_EQ(QSet<int>(kv5.Kv5Written.begin(), kv5.Kv5Written.end()), QSet<int>{2});
        EXPECT_EQ(kv5.Commands.last(), QStringLiteral("RD")) << kv5.Commands.join(',').toStdString();
    } else {
        const bool end = op.op == Kv5Op::End;
        kv5.Commands.clear();
        if (end) FormModProc->BitBtnNieClick();
        else FormModProc->BitBtnSuspClick();
        const QString done = end ? Tekst(txt::mdZakonczono) : Tekst(txt::mdZawieszono);
        const QString other = end ? Tekst(txt::mdZawieszono) : Tekst(txt::mdZakonczono);
        ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 6; }, 10000)) << Log().toStdString();
        const QStringList memo = FormModProc->Memo1->Lines().List();
        EXPECT_TRUE(std::any_of(memo.begin(), memo.end(), [&](const QString &l) { return l.startsWith(done); }))
            << memo.join('|').toStdString();
        EXPECT_FALSE(std::any_of(memo.begin(), memo.end(), [&](const QString &l) { return l.startsWith(other); }))
            << memo.join('|').toStdString();
        EXPECT_FALSE(kv5.Commands.contains(QStringLiteral("ST"))) << kv5.Commands.join(',').toStdString();
    }
    // A late answer still on its way reaches nothing, and the next operation on a clean line is unaffected.
    Pump(interval * 2);
    if (op.op == Kv5Op::Read || op.op == Kv5Op::Write) {
        EXPECT_EQ(CommState, modem_ready_);
        shown.clear();
        kv5.Kv5Reads.clear();
        Form1->ToolButtonRdClick(Form1->ToolButtonRd);
        ASSERT_TRUE(Done()) << Log().toStdString();
        EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
        EXPECT_EQ(Runs(kv5.Kv5Reads), Range(0, 13) << 15);
        EXPECT_EQ(FewestReadings(kv5.Kv5Reads), 2);
    } else {
        EXPECT_FALSE(InModemStates(CommState));
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, Kv5AnswerFault, ::testing::Combine(::testing::ValuesIn(Kv5OpCases), ::testing::ValuesIn(Kv5FaultCases)),
                         [](const auto &i) { return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name; });

// ---- late session replies ----------------------------------------------------------------

namespace {
// A start, end or suspension sent again after a time-out and answered twice, or a keep-alive's
// late answer, in the batch of a transfer reply (before it, or behind it).
struct ModemLateCase {
    int type;
    const char *reply;
    bool behind;
};
class LateSessionReply : public Kv5Transfer, public ::testing::WithParamInterface<ModemLateCase> {};
}  // namespace

TEST_P(LateSessionReply, NeitherEndsNorStopsARead)
{
    const ModemLateCase c = GetParam();
    TPanelSession &p = c.type == 80 ? kv5 : panel;
    if (c.type == 80) {
        Local();
    } else {
        Prepare(c.type);
        Connected();
    }
    p.LateSessionAt = {{3, c.reply}};
    p.LateSessionBehind = c.behind;
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    // Nothing asked again: no reply was lost and no time-out waited for.
    if (c.type == 80) {
        EXPECT_EQ(Runs(kv5.Kv5Reads), Range(0, 13) << 15);
        EXPECT_TRUE(LocalLink);
    } else {
        EXPECT_EQ(panel.Runs, ReadRuns(47));
        EXPECT_TRUE(ImageEqualsPanel(47));
    }
    EXPECT_TRUE(PanelConnected);
    EXPECT_EQ(FormModProc->SessionStep, 8);
    EXPECT_FALSE(FormModProc->BitBtnSusp->isHidden());
    const QString late = QStringLiteral("SESJA - spóźniona odpowiedź ") + QString::fromLatin1(c.reply);
    // A KV-5 "st" is dropped as another request's answer too (no keep-alive awaits it).
    const bool logged = !c.behind && QByteArray(c.reply) != "AA" && (QByteArray(c.reply) != "st" || c.type == 80);
    // A KV-10/KV-6 block read's exchange drops it as another request's answer, with its own line.
    const bool dropped = c.type != 80 && Log().contains(QStringLiteral("an answer of another request dropped"));
    EXPECT_EQ(Log().contains(late) || (logged && dropped), logged);
}

INSTANTIATE_TEST_SUITE_P(Replies, LateSessionReply,
                         ::testing::Values(ModemLateCase{4, "ST", false}, ModemLateCase{4, "ST", true}, ModemLateCase{4, "A", false},
                                           ModemLateCase{4, "&", false}, ModemLateCase{4, "AA", false}, ModemLateCase{80, "st", false},
                                           ModemLateCase{80, "st", true}, ModemLateCase{80, "sd", false},
                                           ModemLateCase{80, "sp", false}, ModemLateCase{80, "sz", false}),
                         [](const auto &i) {
                             const QByteArray r(i.param.reply);
                             const std::string name = r == "&" ? "Amp" : r == "AA" ? "KeepAlive" : r.toStdString();
                             return "Type" + std::to_string(i.param.type) + "_" + name + (i.param.behind ? "_Behind" : "");
                         });

// A late start reply ahead of the suspension's confirmation neither brings the session back nor
// hides the confirmation.
namespace {
class LateStartBeforeSuspension : public Kv5Transfer, public ::testing::WithParamInterface<int> {};
}  // namespace

TEST_P(LateStartBeforeSuspension, TheSuspensionIsTaken)
{
    const int type = GetParam();
    TPanelSession &p = type == 80 ? kv5 : panel;
    if (type == 80) {
        Local();
    } else {
        Prepare(type);
        Connected();
    }
    p.Leader = p.SessionReply(type == 80 ? "st" : "ST");
    FormModProc->BitBtnSuspClick();
    ASSERT_TRUE(MemoStartsWith("Zawieszono połączenie.")) << Log().toStdString();
    const QStringList memo = FormModProc->Memo1->Lines().List();
    ASSERT_EQ(memo.size(), 2) << memo.join('|').toStdString();
    EXPECT_EQ(memo[0], "Wysłano polecenie zawieszenia łączności.");
    EXPECT_TRUE(memo[1].startsWith("Zawieszono połączenie.")) << memo[1].toStdString();
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_EQ(CommState, modem_);
    EXPECT_FALSE(FormModProc->SuspensionTime.isNull());
}

INSTANTIATE_TEST_SUITE_P(Types, LateStartBeforeSuspension, ::testing::Values(4, 80),
                         [](const auto &i) { return "Type" + std::to_string(i.param); });

namespace {
struct Kv5OfferCase {
    const char *name;
    bool panelRefused, computerRefused, write;
    bool offered, keep;
};
class Kv5Offer : public Kv5Transfer, public ::testing::WithParamInterface<Kv5OfferCase> {};
}  // namespace

// The computer identifier is kept when it is allowed; a new one is proposed only when it is not.
TEST_P(Kv5Offer, NewPasswordsAfterAReadOrWrite)
{
    const Kv5OfferCase c = GetParam();
    const QByteArray pc = c.computerRefused ? QByteArray::fromHex("A4E1C90000000001") : QByteArray::fromHex("1112131415161718");
    Local(QByteArray::fromHex("0102030405060708"), pc);
    DefaultComputerPassword = QStringLiteral("0123456789ABCDEF");
    if (c.panelRefused) StoredElsewhere(80, QStringLiteral("0102030405060708"));
    TOffer offer;
    AnswerNewPasswords(offer, false);
    if (c.write) Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    else Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done(c.write ? 2 : 1)) << Log().toStdString();
    EXPECT_EQ(shown.last(), c.write ? QStringLiteral("Zapisano dane do centrali.") : QStringLiteral("Odczytano dane centrali."));
    EXPECT_EQ(NewPasswordsNeeded, c.offered);
    Form1->AppIdle();
    EXPECT_EQ(offer.seen, c.offered);
    if (!c.offered) return;
    EXPECT_EQ(offer.keep, c.keep);
    EXPECT_EQ(offer.computerEnabled, !c.keep);
    EXPECT_EQ(offer.computerId, c.keep ? QStringLiteral("1112131415161718") : QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(offer.panelId.size(), 16);
    EXPECT_EQ(ReadIdentifier(PanelImage, "PC"), QString::fromLatin1(pc.toHex().toUpper()));  // cancelled: nothing stored
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Kv5Offer,
    ::testing::Values(Kv5OfferCase{"PanelRefused", true, false, false, true, true},
                      Kv5OfferCase{"ComputerRefused", false, true, false, true, false},
                      Kv5OfferCase{"BothRefused", true, true, false, true, false},
                      Kv5OfferCase{"BothAllowed", false, false, false, false, false},
                      Kv5OfferCase{"PanelRefusedAfterWrite", true, false, true, true, true},
                      Kv5OfferCase{"ComputerRefusedAfterWrite", false, true, true, true, false}),
    [](const auto &i) { return std::string(i.param.name); });

TEST_F(ModemTransfer, Kv5ReadAndWriteOverTheModem)
{
    PrepareKv5();
    Connected();
    ASSERT_EQ(panel.Commands, QStringList{"ST"});
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_EQ(Runs(panel.Kv5Reads), Range(0, 13) << 15);
    EXPECT_GE(FewestReadings(panel.Kv5Reads), 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()), 448), panel.Image5.left(448));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImageRef.data()) + 480, 32), panel.Image5.mid(480, 32));
    EXPECT_EQ(FormModProc->Memo1->Lines().List(), QStringList{"Odczytano dane centrali."});

    shown.clear();
    PanelImage[32 * 7 + 3] ^= 0x20;
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Zapisano dane do centrali."});
    EXPECT_EQ(panel.Kv5Written, QList<int>{7});
    EXPECT_EQ(std::uint8_t(panel.Image5[32 * 7 + 3]), PanelImage[32 * 7 + 3]);
    EXPECT_EQ(PanelImageRef[32 * 7 + 3], PanelImage[32 * 7 + 3]);
    EXPECT_EQ(panel.Commands.count("WR"), 2);
    EXPECT_EQ(panel.Commands.last(), "RD");  // the block read back
}

// The direct line's adapter is pulled out during a read: the read and the local
// session end with the data as before, and the loss is said once.
TEST_F(Kv5Transfer, LineGoneDuringAReadEndsTheLocalSession)
{
    Local();
    const TPanelImage image = PanelImage, ref = PanelImageRef;
    kv5.Output = [&](const QList<QByteArray> &pieces) {
        if (kv5.Kv5Reads.size() > 4) QTimer::singleShot(0, &line, [&] { line.CloseMaster(); });
        else line.WriteChunks(pieces, 20);
    };
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 5000)) << Log().toStdString();
    Pump(300);
    EXPECT_EQ(shown, QStringList{Tekst(txt::PortLostText).arg("Com2")});
    EXPECT_EQ(kv5.Kv5Reads.size(), 5);
    EXPECT_TRUE(PanelImage == image);
    EXPECT_TRUE(PanelImageRef == ref);
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(LocalLink);
    EXPECT_FALSE(PanelConnected);
    EXPECT_NE(ModemPhase, 3);
}

// ---- the carrier lost during a transfer ------------------------------------------------------------

namespace {
// How the modem reports the loss: its text alone (no modem lines), its DCD line alone, or both.
enum class Loss { Text, Line, Both };
struct CarrierCase {
    const char *name;
    int type;
    bool write;
    int lostAt;  // the transfer frame whose reply never comes
    Loss loss;
};
class CarrierLost : public ModemTransfer, public ::testing::WithParamInterface<CarrierCase> {
protected:
    void TearDown() override
    {
        if (SerialPort) SerialPort->Comm().SetModemStatusSource(nullptr);
        ModemTransfer::TearDown();
    }
    // The port reads the stand-in's modem lines (a pseudo-terminal has none).
    void Report(Loss loss)
    {
        modem.CarrierText = loss != Loss::Line;
        if (loss != Loss::Text) SerialPort->Comm().SetModemStatusSource([this] { return modem.Lines(); });
    }
};
}  // namespace

TEST_P(CarrierLost, EndsTheTransferAtOnceWithTheDataAsBeforeAndTheModemReady)
{
    const CarrierCase c = GetParam();
    if (c.type == 80) PrepareKv5();
    else Prepare(c.type);
    Report(c.loss);
    Connected();
    // The line watch has seen the carrier come on.
    if (c.loss != Loss::Text) {
        ASSERT_TRUE(WaitFor([] { return SerialPort->Comm().Carrier(); }));
    }
    DataReadDone = true;  // a KV-5 write asks nothing
    if (c.write) {
        PanelImage[16 * 20 + 1] ^= 0x04;
        // The write's first read takes the panel's adr_man bytes: the same as ours here.
        for (int k = 0; k < 2; ++k) panel.Image[pv::adr_man.a + k] = char(PanelImage[pv::adr_man.a + k]);
    }
    const TPanelImage image = PanelImage, ref = PanelImageRef;
    // The time-outs alone would take minutes: the loss must be seen from the modem's text or line.
    ModemXferHooks().readTimeoutMs = ModemXferHooks().writeTimeoutMs = 60000;
    ModemXferHooks().kv5ReadTimeoutMs = ModemXferHooks().kv5WriteTimeoutMs = 60000;
    modem.NoCarrierAtRun = c.lostAt;
    QElapsedTimer t;
    t.start();
    if (c.write) Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    else Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 20000)) << Log().toStdString();
    EXPECT_LT(t.elapsed(), 20000);
    // A write lost after its data frame ("Z") went out says that part may be written.
    EXPECT_EQ(shown, QStringList{c.write ? QStringLiteral("Połączenie z centralą zostało utracone - transmisję przerwano.\r"
                                                          "Zapis nie został zakończony - część danych mogła zostać "
                                                          "zapisana do centrali.")
                                         : QStringLiteral("Połączenie z centralą zostało utracone - transmisję przerwano.")});
    EXPECT_EQ(int(panel.Runs.size() + panel.Kv5Reads.size()), c.lostAt + 1);  // nothing repeated into the dead line
    const QStringList memo = FormModProc->Memo1->Lines().List();
    EXPECT_FALSE(memo.contains("Brak odpowiedzi.")) << memo.join('|').toStdString();
    EXPECT_EQ(memo.last(), QStringLiteral("Rozłączono."));
    // Text and line together end the session once (the transfer cleared the memo).
    EXPECT_EQ(memo.count(QStringLiteral("Rozłączono.")), 1) << memo.join('|').toStdString();
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
    EXPECT_EQ(FormModProc->BitBtnNie->Caption(), QStringLiteral("&Zamknij"));
    EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
    EXPECT_FALSE(FormModProc->BitBtnSusp->Visible());
    EXPECT_EQ(CommState, modem_);
    EXPECT_EQ(ModemPhase, 2);
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_TRUE(PanelImage == image);
    if (!c.write) {
        EXPECT_TRUE(PanelImageRef == ref);
    }
    EXPECT_TRUE(WaitFor([&] { return modem.Hangups > 0; }));

    // "Połącz" calls again.
    modem.NoCarrierAtRun = -1;
    shown.clear();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 5000)) << Log().toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    EXPECT_TRUE(FormModProc->Caption().startsWith("Połączenie"));
    // The hang-up's own carrier drop ended nothing: the new session stands.
    Pump(300);
    EXPECT_EQ(CommState, modem_ready_);
}

INSTANTIATE_TEST_SUITE_P(Transfers, CarrierLost,
                         ::testing::Values(CarrierCase{"Kv10Read", 4, false, 5, Loss::Text},
                                           CarrierCase{"Kv6Read", 102, false, 3, Loss::Text},
                                           CarrierCase{"Kv10Write", 4, true, 3, Loss::Text},
                                           CarrierCase{"Kv5Read", 80, false, 4, Loss::Text},
                                           CarrierCase{"Kv10ReadByDcd", 4, false, 5, Loss::Line},
                                           CarrierCase{"Kv10WriteByDcd", 4, true, 3, Loss::Line},
                                           CarrierCase{"Kv5ReadByDcd", 80, false, 4, Loss::Line},
                                           CarrierCase{"Kv6ReadByDcdAndText", 102, false, 3, Loss::Both}),
                         [](const auto &i) { return std::string(i.param.name); });

class CarrierLostIdle : public CarrierLost {};

TEST_P(CarrierLostIdle, HangsUpAndTheModemIsReady)
{
    const Loss loss = GetParam().loss;
    Prepare(4);
    Report(loss);
    Connected();
    if (loss != Loss::Text) {
        ASSERT_TRUE(WaitFor([] { return SerialPort->Comm().Carrier(); }));
    }
    const TPanelImage image = PanelImage;
    modem.DropCarrier();
    ASSERT_TRUE(WaitFor([] { return CommState == modem_ && ModemPhase == 2; })) << Log().toStdString();
    EXPECT_EQ(FormModProc->Memo1->Lines().List().last(), QStringLiteral("Rozłączono."));
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
    EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(PanelImage == image);
}

INSTANTIATE_TEST_SUITE_P(Session, CarrierLostIdle,
                         ::testing::Values(CarrierCase{"ByText", 4, false, 0, Loss::Text},
                                           CarrierCase{"ByDcd", 4, false, 0, Loss::Line}),
                         [](const auto &i) { return std::string(i.param.name); });

// ---- the line lost in any step after CONNECT ------------------------------------------------

// Whatever the step after CONNECT (the wait for the hello, the idle session, a read, an
// event read, a write, the on-line mode), a line that is gone ends it at once: the modem's
// "NO CARRIER", its DCD line dropping, the modem switched off (CTS, DSR and DCD off, not
// a word more) hang up and leave the modem ready with "Rozłączono."; a transfer also says
// that the connection was lost and keeps the data as before; the modem's port gone says so
// once. Every step's own time-out is far beyond the wait: only the line can end it.
// The modem's text may come in pieces, each read on its own, on a port without modem
// lines (a pseudo-terminal): the pieces together end the step as the whole text does.
namespace {
enum class LostStep { Hello, Session, Read, EventRead, Write, Online };
enum class LineLoss { NoCarrier, DcdOff, ModemOff, PortGone };
struct LineLostCase {
    std::string name;
    LostStep step;
    LineLoss loss;
    QList<int> cuts{};  // "\r\nNO CARRIER\r\n" cut at these offsets
};
void PrintTo(const LineLostCase &c, std::ostream *os) { *os << c.name; }
class LineLost : public ModemTransfer, public ::testing::WithParamInterface<LineLostCase> {
protected:
    void TearDown() override
    {
        if (SerialPort) SerialPort->Comm().SetModemStatusSource(nullptr);
        ModemTransfer::TearDown();
    }
};
}  // namespace

TEST_P(LineLost, EndsTheStepAtOnceAndHangsUp)
{
    const LineLostCase c = GetParam();
    const bool lines = c.loss == LineLoss::DcdOff || c.loss == LineLoss::ModemOff;
    const bool transfer = c.step == LostStep::Read || c.step == LostStep::EventRead || c.step == LostStep::Write;
    const int far = 120000;
    Prepare(4);
    // The port reads the stand-in's modem lines (a pseudo-terminal has none).
    if (lines) SerialPort->Comm().SetModemStatusSource([this] { return modem.Lines(); });
    modem.CarrierText = c.loss == LineLoss::NoCarrier;
    modem.CarrierTextCuts = c.cuts;
    FormModProc->Times.ConnectWait = far;
    ModemXferHooks().readTimeoutMs = ModemXferHooks().writeTimeoutMs = far;
    const auto lose = [&] {
        switch (c.loss) {
        case LineLoss::NoCarrier:
        case LineLoss::DcdOff:
            modem.DropCarrier();
            break;
        case LineLoss::ModemOff:
            modem.PowerOff();
            break;
        case LineLoss::PortGone:
            pty.CloseMaster();
            break;
        }
    };
    // A transfer loses the line instead of the panel's reply to its third frame.
    const auto loseAtRun = [&] {
        if (c.loss == LineLoss::ModemOff) modem.OffAtRun = 2;
        else if (c.loss == LineLoss::PortGone) modem.GoneAtRun = 2;
        else modem.NoCarrierAtRun = 2;
    };
    qsizetype mark = 0;
    if (c.step == LostStep::Hello) {
        modem.NoHello = true;
        Form1->Modem1Click(Form1->Modem1);
        ASSERT_TRUE(WaitFor([] { return FormModProc->Memo1->Lines().List().contains("*** MODEM ZAINICJOWANY ***"); }, 20000));
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 2 && modem.DataMode(); })) << Log().toStdString();
    } else {
        ASSERT_NO_FATAL_FAILURE(Connected());
    }
    if (lines) {
        ASSERT_TRUE(WaitFor([] { return SerialPort->Comm().Carrier(); }));  // the line watch has seen it on
    }
    if (c.step == LostStep::Write) {
        DataReadDone = true;
        PanelImage[16 * 20 + 1] ^= 0x04;
        // The write's first read takes the panel's adr_man bytes: the same as ours here.
        for (int k = 0; k < 2; ++k) panel.Image[pv::adr_man.a + k] = char(PanelImage[pv::adr_man.a + k]);
    }
    if (c.step == LostStep::EventRead) {
        DataFileName = DataDir + "Obiekt.K04";
        EventFileName = "Obiekt.E04";
        for (int k = 0; k < 200; ++k) PutModemEvent(panel, k, 600 + k);
    }
    if (c.step == LostStep::Online) Form1->TmrRsTout->setInterval(far);
    const TPanelImage image = PanelImage, ref = PanelImageRef;
    // Where the port's count of bytes taken stands once it has taken each piece of the text.
    const auto taken = std::make_shared<std::uint64_t>(0);
    modem.OnCarrierPiece = [taken](const QByteArray &piece) {
        *taken = SerialPort->Taken() + std::uint64_t(SerialPort->Comm().InQueueWithDriver() + piece.size());
    };
    mark = pty.Received().size();
    switch (c.step) {
    case LostStep::Hello:
    case LostStep::Session:
        lose();
        break;
    case LostStep::Read:
        loseAtRun();
        Form1->ToolButtonRdClick(Form1->ToolButtonRd);
        break;
    case LostStep::EventRead:
        loseAtRun();
        Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
        break;
    case LostStep::Write:
        loseAtRun();
        Form1->ToolButtonWRClick(Form1->ToolButtonWR);
        break;
    case LostStep::Online:
        Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn);
        ASSERT_TRUE(WaitFor([&] { return panel.Onlines >= 2; })) << Log().toStdString();
        ASSERT_EQ(CommState, modem_online_);
        lose();
        break;
    }
    // Each piece of the text is taken by the port (read, or dropped unread before a
    // request) before the next goes out; a part of the text ends nothing, the whole
    // text hangs up (its line end then comes behind).
    const auto hungUp = [&] { return pty.Received().mid(mark).contains("ATH\r"); };
    for (qsizetype k = 0; k < c.cuts.size(); ++k) {
        ASSERT_TRUE(WaitFor([&] {
            return modem.PieceHeld() && *taken > 0 && (SerialPort->Taken() >= *taken || hungUp()) && !SerialPort->Dispatching();
        }, 10000))
            << k << ' ' << modem.CarrierTextOut().toStdString() << Log().toStdString();
        if (!modem.CarrierTextOut().contains("NO CARRIER")) {
            ASSERT_FALSE(hungUp()) << "ended by " << modem.CarrierTextOut().toStdString();
        } else if (hungUp()) {
            break;
        }
        modem.WriteHeldPiece();
    }
    while (modem.PieceHeld()) modem.WriteHeldPiece();
    const QStringList before = FormModProc->Memo1->Lines().List();
    if (c.loss == LineLoss::PortGone) {
        ASSERT_TRUE(WaitFor([&] { return FormModProc->Caption() == QStringLiteral("Modem odłączony") && !shown.isEmpty(); },
                            10000))
            << Log().toStdString();
        EXPECT_EQ(shown, QStringList{Tekst(txt::PortLostText).arg("Com4")});
        EXPECT_EQ(FormModProc->Memo1->Lines().List().last(), QStringLiteral("*** MODEM ODŁĄCZONY ***"));
        EXPECT_EQ(CommState, stop_);
    } else {
        ASSERT_TRUE(WaitFor([&] {
            return FormModProc->SessionStep == 6 && CommState == modem_ && FormModProc->BitBtnCall->Visible() &&
                   (!transfer || !shown.isEmpty());
        }, 10000))
            << FormModProc->Memo1->Lines().List().join('|').toStdString() << Log().toStdString();
        const QStringList memo = FormModProc->Memo1->Lines().List();
        EXPECT_EQ(memo.last(), QStringLiteral("Rozłączono.")) << memo.join('|').toStdString();
        EXPECT_FALSE(memo.contains("BRAK ZGŁOSZENIA CENTRALI")) << memo.join('|').toStdString();
        EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
        EXPECT_EQ(FormModProc->BitBtnNie->Caption(), QStringLiteral("&Zamknij"));
        EXPECT_EQ(ModemPhase, 2);
        // Hung up: the ATH went out after the line was gone.
        EXPECT_TRUE(WaitFor([&] { return pty.Received().mid(mark).contains("ATH\r"); }));
        if (transfer) {
            EXPECT_EQ(shown, QStringList{"Połączenie z centralą zostało utracone - transmisję przerwano."});
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        }
    }
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_FALSE(PanelConnected);
    EXPECT_FALSE(FormModProc->BitBtnSusp->Visible());
    EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
    EXPECT_FALSE(FormKeypad && FormKeypad->isVisible());
    EXPECT_TRUE(PanelImage == image);
    if (c.step != LostStep::Write) {
        EXPECT_TRUE(PanelImageRef == ref);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LineLost,
    ::testing::Values(LineLostCase{"HelloNoCarrier", LostStep::Hello, LineLoss::NoCarrier},
                      LineLostCase{"HelloDcdOff", LostStep::Hello, LineLoss::DcdOff},
                      LineLostCase{"HelloModemOff", LostStep::Hello, LineLoss::ModemOff},
                      LineLostCase{"HelloPortGone", LostStep::Hello, LineLoss::PortGone},
                      LineLostCase{"SessionNoCarrier", LostStep::Session, LineLoss::NoCarrier},
                      LineLostCase{"SessionDcdOff", LostStep::Session, LineLoss::DcdOff},
                      LineLostCase{"SessionModemOff", LostStep::Session, LineLoss::ModemOff},
                      LineLostCase{"SessionPortGone", LostStep::Session, LineLoss::PortGone},
                      LineLostCase{"ReadNoCarrier", LostStep::Read, LineLoss::NoCarrier},
                      LineLostCase{"ReadDcdOff", LostStep::Read, LineLoss::DcdOff},
                      LineLostCase{"ReadModemOff", LostStep::Read, LineLoss::ModemOff},
                      LineLostCase{"ReadPortGone", LostStep::Read, LineLoss::PortGone},
                      LineLostCase{"EventReadNoCarrier", LostStep::EventRead, LineLoss::NoCarrier},
                      LineLostCase{"EventReadDcdOff", LostStep::EventRead, LineLoss::DcdOff},
                      LineLostCase{"EventReadModemOff", LostStep::EventRead, LineLoss::ModemOff},
                      LineLostCase{"EventReadPortGone", LostStep::EventRead, LineLoss::PortGone},
                      LineLostCase{"WriteNoCarrier", LostStep::Write, LineLoss::NoCarrier},
                      LineLostCase{"WriteDcdOff", LostStep::Write, LineLoss::DcdOff},
                      LineLostCase{"WriteModemOff", LostStep::Write, LineLoss::ModemOff},
                      LineLostCase{"WritePortGone", LostStep::Write, LineLoss::PortGone},
                      LineLostCase{"OnlineNoCarrier", LostStep::Online, LineLoss::NoCarrier},
                      LineLostCase{"OnlineDcdOff", LostStep::Online, LineLoss::DcdOff},
                      LineLostCase{"OnlineModemOff", LostStep::Online, LineLoss::ModemOff},
                      LineLostCase{"OnlinePortGone", LostStep::Online, LineLoss::PortGone}),
    [](const auto &i) { return i.param.name; });

// Every step × the text cut: after its first letter, in the middle, before its last
// letter, in three pieces, a byte at a time. The whole text is the Steps cases' NoCarrier.
namespace {
std::vector<LineLostCase> SplitTextCases()
{
    static const std::pair<const char *, LostStep> steps[] = {
        {"Hello", LostStep::Hello}, {"Session", LostStep::Session}, {"Read", LostStep::Read},
        {"EventRead", LostStep::EventRead}, {"Write", LostStep::Write}, {"Online", LostStep::Online}};
    const std::pair<const char *, QList<int>> cuts[] = {
        {"AfterN", {3}}, {"NoCarRier", {8}}, {"BeforeLastR", {11}}, {"ThreePieces", {6, 9}},
        {"ByteByByte", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}}};
    std::vector<LineLostCase> cases;
    for (const auto &[step, kind] : steps)
        for (const auto &[cut, at] : cuts) cases.push_back({std::string(step) + "Cut" + cut, kind, LineLoss::NoCarrier, at});
    return cases;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(SplitText, LineLost, ::testing::ValuesIn(SplitTextCases()),
                         [](const auto &i) { return i.param.name; });

// The modem's device goes away during a read: the read ends with the data as before,
// the port's loss is said once, and the modem window says the modem is gone.
TEST_F(ModemTransfer, ModemGoneDuringAReadEndsItWithTheDataAsBefore)
{
    Prepare(4);
    Connected();
    const TPanelImage image = PanelImage, ref = PanelImageRef;
    ModemXferHooks().readTimeoutMs = 60000;
    modem.GoneAtRun = 5;
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 5000)) << Log().toStdString();
    Pump(300);
    EXPECT_EQ(shown, QStringList{Tekst(txt::PortLostText).arg("Com4")});
    EXPECT_EQ(int(panel.Runs.size()), 6);
    EXPECT_TRUE(PanelImage == image);
    EXPECT_TRUE(PanelImageRef == ref);
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem odłączony"));
    EXPECT_EQ(FormModProc->Memo1->Lines().List().last(), QStringLiteral("*** MODEM ODŁĄCZONY ***"));
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(PanelConnected);
    EXPECT_FALSE(FormModProc->BitBtnSusp->Visible());
    EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
}

// ---- benchmark (reported, not asserted) ---------------------------------------------------------

namespace {

// Runs one transfer against a paced stand-in and prints its time against the line's own time
// (bytes each way × bits per byte ÷ rate) plus the mandated pauses (the pause before each send
// and the pause at the transfer's end).
void Measure(const char *what, const char *line, TPanelSession &p, int pauseMs, const std::function<void()> &start,
             const std::function<bool()> &done)
{
    const qint64 in0 = p.BytesIn, out0 = p.BytesOut;
    const int sends0 = int(p.Commands.size());
    QElapsedTimer t;
    t.start();
    start();
    ASSERT_TRUE(done()) << what << "\n" << LogLines().mid(std::max(0, int(LogLines().size()) - 40)).join('\n').toStdString();
    const double ms = double(t.elapsed());
    const qint64 sent = p.BytesIn - in0, received = p.BytesOut - out0;  // as the program sees them
    const int sends = int(p.Commands.size()) - sends0;
    const double lineMs = double(sent + received) * p.BitsPerByte * 1000.0 / p.BitRate;
    const double pauses = double(sends) * pauseMs + ModemXferHooks().settleMs;
    PrintLineRatio(what, line, sends, sent, received, ms, lineMs, pauses);
}

struct BenchCase {
    const char *name;
    int rate;
    bool kv5;
};
class ModemBench : public ModemTransfer, public ::testing::WithParamInterface<BenchCase> {};
}  // namespace

TEST_P(ModemBench, TransfersAgainstTheLinesOwnTime)
{
    if (!BenchmarkWanted()) GTEST_SKIP() << "set T10_BENCHMARK=1 to run the benchmark";
    const BenchCase c = GetParam();
    // The session is set up at full speed; the transfers run with the line's pauses and pace.
    auto paced = [&] {
        SerialPort->SetWriterPauses(50, 300);
        ModemXferHooks().settleMs = 500;
        panel.BitRate = c.rate;
    };
    const QString lineName = QStringLiteral("modem %1 bit/s").arg(c.rate);
    const QByteArray ln = lineName.toLatin1();
    auto done = [&] { return WaitFor([&] { return !shown.isEmpty() && CommState == modem_ready_; }, 60000); };
    if (c.kv5) {
        PrepareKv5();
        Connected();
        paced();
        Measure("KV-5 read", ln.constData(), panel, 350, [] { Form1->ToolButtonRdClick(Form1->ToolButtonRd); }, done);
        return;
    }
    Prepare(6);
    Connected();
    paced();
    DataFileName = DataDir + "Obiekt.K06";
    EventFileName = "Obiekt.E06";
    for (int s = 0; s < 200; ++s) PutModemEvent(panel, s, 100 + s);
    Measure("KV-10 type 6 read", ln.constData(), panel, 350, [] { Form1->ToolButtonRdClick(Form1->ToolButtonRd); }, done);
    shown.clear();
    Measure("event read (256)", ln.constData(), panel, 350, [] { Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv); },
            done);
    shown.clear();
    PanelImage[16 * 20 + 1] ^= 0x04;
    Measure("one-run write", ln.constData(), panel, 350, [] { Form1->ToolButtonWRClick(Form1->ToolButtonWR); }, done);
}

INSTANTIATE_TEST_SUITE_P(Lines, ModemBench,
                         ::testing::Values(BenchCase{"Modem2400", 2400, false}, BenchCase{"Modem9600", 9600, false},
                                           BenchCase{"Modem2400Kv5", 2400, true}, BenchCase{"Modem9600Kv5", 9600, true}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(Kv5Transfer, BenchmarkReadOnTheTtlLinkAt4800)
{
    if (!BenchmarkWanted()) GTEST_SKIP() << "set T10_BENCHMARK=1 to run the benchmark";
    Local();
    LocalLink = true;  // a direct line: no modem pause
    SerialPort->SetWriterPauses(50, 300);
    ModemXferHooks().settleMs = 500;
    kv5.BitRate = 4800;
    Measure("KV-5 read", "TTL 4800 bit/s", kv5, 50, [] { Form1->ToolButtonRdClick(Form1->ToolButtonRd); },
            [&] { return WaitFor([&] { return !shown.isEmpty() && CommState == modem_ready_; }, 60000); });
}

// ---- a begun reply in the session ------------------------------------------------------

// In the session and its transfers the first byte of a step's reply, or a reply cut
// short, is awaited only as long as the rest of the step's longest reply takes on the
// line (plus a margin), once; then the step times out as a silent one does: the
// frame goes again and the step goes on.
namespace {
enum class SessionStepKind { Start, End, Read, WriteFirst, WriteVerify, WriteFinish, Online, Kv5Start, Kv5Read, Kv5Write };
struct SessionBegunCase {
    const char *name;
    SessionStepKind step;
    QByteArray bytes;  // what arrives of the reply (a header cut short: under 16 bytes)
    int longest;       // the step's longest reply, in the bytes its handler needs
    bool begun = true; // false: noise that can begin no reply (no answer at all)
};
class SessionBegunReply : public ModemTransfer, public ::testing::WithParamInterface<SessionBegunCase> {};
}  // namespace

TEST_P(SessionBegunReply, IsAwaitedForItsRestOnlyThenTheFrameGoesAgain)
{
    const SessionBegunCase &c = GetParam();
    using K = SessionStepKind;
    const int interval = 1000;
    const bool kv5 = c.step == K::Kv5Start || c.step == K::Kv5Read || c.step == K::Kv5Write;
    if (kv5) PrepareKv5();
    else Prepare(102);
    TModemTimes &t = FormModProc->Times;
    t.StartModem = interval;
    t.EndRepeat = interval;
    ModemXferHooks().readTimeoutMs = ModemXferHooks().writeTimeoutMs = interval;
    ModemXferHooks().kv5ReadTimeoutMs = ModemXferHooks().kv5WriteTimeoutMs = interval;
    const bool start = c.step == K::Start || c.step == K::Kv5Start;
    if (start) {
        panel.IgnoreStarts = true;
        Form1->Modem1Click(Form1->Modem1);
        ASSERT_TRUE(WaitFor([] { return FormModProc->Memo1->Lines().List().contains("*** MODEM ZAINICJOWANY ***"); }, 20000));
    } else {
        ASSERT_NO_FATAL_FAILURE(Connected());
    }
    // Our frames to the panel, when each went out (and the time the loop had lost to a busy
    // machine by then), and the memo behind the second.
    QElapsedTimer clock;
    clock.start();
    TLoopGaps loop(10);
    QList<qint64> at, lost;
    QStringList memoAtResend;
    const auto conn = QObject::connect(SerialPort, &TSerialPort::Written, [&](const QByteArray &b) {
        if (!b.startsWith(QByteArray("\x01\x01\x01", 3))) return;
        at << clock.elapsed();
        lost << loop.LostMs();
        if (at.size() == 1) {
            LogClear();
            QTimer::singleShot(100, [&] { pty.Write(c.bytes); });
        } else if (at.size() == 2) {
            memoAtResend = FormModProc->Memo1->Lines().List();
            panel.IgnoreStarts = false;
        }
    });
    switch (c.step) {
    case K::Start:
    case K::Kv5Start:
        FormModProc->BitBtnCallClick();
        break;
    case K::End:
        panel.IgnoreEnds = 1;
        FormModProc->BitBtnNieClick();
        break;
    case K::Read:
        panel.SilentAt = {0};
        Form1->ToolButtonRdClick(Form1->ToolButtonRd);
        break;
    case K::Kv5Read:
        panel.Kv5SilentAt = {0};
        Form1->ToolButtonRdClick(Form1->ToolButtonRd);
        break;
    case K::Online:
        Form1->TmrRsTout->setInterval(interval);
        panel.OnlineSilentAt = {0};
        Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn);
        break;
    case K::Kv5Write:
    case K::WriteFirst:
    case K::WriteVerify:
    case K::WriteFinish:
        // One changed block of data read before.
        DataReadDone = true;
        PanelImage[16 * 20 + 5] ^= 0x11;
        if (kv5) panel.Kv5SilentAt = {0};
        else panel.SilentAt = {c.step == K::WriteFirst ? 0 : c.step == K::WriteVerify ? 2 : 3};
        // The frames before the silent one are answered: time the silent one.
        if (!kv5 && c.step != K::WriteFirst) {
            QObject::disconnect(conn);
            const int silent = *panel.SilentAt.begin();
            QObject::connect(SerialPort, &TSerialPort::Written, [&, silent](const QByteArray &b) {
                if (!b.startsWith(QByteArray("\x01\x01\x01", 3)) || panel.Transfers < silent) return;
                at << clock.elapsed();
                lost << loop.LostMs();
                if (at.size() == 1) {
                    LogClear();
                    QTimer::singleShot(100, [&] { pty.Write(c.bytes); });
                } else if (at.size() == 2) {
                    memoAtResend = FormModProc->Memo1->Lines().List();
                }
            });
        }
        Form1->ToolButtonWRClick(Form1->ToolButtonWR);
        break;
    }
    ASSERT_TRUE(WaitFor([&] { return at.size() >= 2; }, 20 * interval)) << Log().toStdString();  // room for a busy machine
    const QString log = Log();
    QObject::disconnect(SerialPort, &TSerialPort::Written, nullptr, nullptr);
    const qint64 gap = at[1] - at[0], late = lost[1] - lost[0];
    EXPECT_GE(gap, interval - 20);
    // The rest's line time, the margin, a loaded machine's late timers and what the loop lost to
    // it meanwhile; a whole further interval is far beyond it.
    EXPECT_LT(gap, interval + LineMs(SerialPort->Comm(), c.longest) + 100 + 400 + late) << "lost " << late << "\n" << log.toStdString();
    EXPECT_EQ(LogLines().filter(QStringLiteral("answer arriving")).size(), c.begun ? 1 : 0) << log.toStdString();
    // The step timed out as a silent one and goes on from the frame sent again.
    switch (c.step) {
    case K::Start:
    case K::Kv5Start:
        EXPECT_TRUE(log.contains("MODEM Time Out")) << log.toStdString();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_ && FormModProc->SessionStep == 8; }, 5000))
            << Log().toStdString();
        EXPECT_EQ(panel.Commands.mid(0, 2), QStringList(2, kv5 ? "ST" : "1"));
        break;
    case K::End:
        ASSERT_TRUE(WaitFor([] { return FormModProc->Memo1->Lines().List().contains("Zakończono połączenie."); }, 5000));
        EXPECT_EQ(panel.Commands.count("A"), 2);
        break;
    case K::Online:
        EXPECT_TRUE(log.contains("Rs Timeout, cnt=")) << log.toStdString();
        EXPECT_TRUE(WaitFor([&] { return panel.OnlinePolls.size() >= 3; }, 5000));
        EXPECT_EQ(CommState, modem_online_);
        break;
    default:
        EXPECT_TRUE(memoAtResend.contains("Brak odpowiedzi.")) << memoAtResend.join('|').toStdString();
        ASSERT_TRUE(Done()) << Log().toStdString();
        EXPECT_EQ(shown.first(), c.step == K::Read || c.step == K::Kv5Read ? QStringLiteral("Odczytano dane centrali.")
                                                                           : QStringLiteral("Zapisano dane do centrali."));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SessionBegunReply,
    ::testing::Values(
        SessionBegunCase{"StartFirstByte", SessionStepKind::Start, QByteArray("\x01", 1), ModemReplyHeader},
        SessionBegunCase{"StartCutShort", SessionStepKind::Start, QByteArray("\x01ST\x00\x12\x34", 6), ModemReplyHeader},
        SessionBegunCase{"EndFirstByte", SessionStepKind::End, QByteArray("\x01", 1), ModemReplyHeader},
        SessionBegunCase{"EndCutShort", SessionStepKind::End, QByteArray("\x01OK\x00\x12\x34\x56", 7), ModemReplyHeader},
        SessionBegunCase{"ReadFirstByte", SessionStepKind::Read, QByteArray("\x01", 1), ModemReplyHeader + 128 + 1},
        SessionBegunCase{"ReadNoise", SessionStepKind::Read, QByteArray("\x5A\x0D\xA5", 3), 0, false},
        SessionBegunCase{"OnlineNoise", SessionStepKind::Online, QByteArray("\x5A\x0D\xA5", 3), 0, false},
        SessionBegunCase{"ReadCutShort", SessionStepKind::Read, QByteArray("\x01OK").append(QByteArray(12, '\x33')),
                         ModemReplyHeader + 128 + 1},
        SessionBegunCase{"WriteFirstByte", SessionStepKind::WriteFirst, QByteArray("\x01", 1), ModemReplyHeader},
        SessionBegunCase{"WriteCutShort", SessionStepKind::WriteFirst, QByteArray("\x01OK\x00\x12", 5), ModemReplyHeader},
        SessionBegunCase{"VerifyFirstByte", SessionStepKind::WriteVerify, QByteArray("\x01", 1), ModemReplyHeader + 16 + 1},
        SessionBegunCase{"VerifyCutShort", SessionStepKind::WriteVerify, QByteArray("\x01OK").append(QByteArray(12, '\x33')),
                         ModemReplyHeader + 16 + 1},
        SessionBegunCase{"FinishFirstByte", SessionStepKind::WriteFinish, QByteArray("\x01", 1), ModemReplyHeader},
        SessionBegunCase{"OnlineFirstByte", SessionStepKind::Online, QByteArray("\x01", 1), 45},
        SessionBegunCase{"OnlineCutShort", SessionStepKind::Online, QByteArray("\x01OK").append(QByteArray(12, '\x33')), 45},
        SessionBegunCase{"Kv5StartFirstByte", SessionStepKind::Kv5Start, QByteArray("\x01", 1), Kv5ReplySize},
        SessionBegunCase{"Kv5StartCutShort", SessionStepKind::Kv5Start, QByteArray("\x01st\x10\x20", 5), Kv5ReplySize},
        SessionBegunCase{"Kv5ReadFirstByte", SessionStepKind::Kv5Read, QByteArray("\x01", 1), 38},
        SessionBegunCase{"Kv5ReadCutShort", SessionStepKind::Kv5Read, QByteArray("\x01rd").append(QByteArray(20, '\x33')), 38},
        SessionBegunCase{"Kv5WriteFirstByte", SessionStepKind::Kv5Write, QByteArray("\x01", 1), Kv5ReplySize},
        SessionBegunCase{"Kv5WriteCutShort", SessionStepKind::Kv5Write, QByteArray("\x01wr\x10", 4), Kv5ReplySize}),
    [](const ::testing::TestParamInfo<SessionBegunCase> &i) { return std::string(i.param.name); });
