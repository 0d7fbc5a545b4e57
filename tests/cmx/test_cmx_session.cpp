// The CMX module session end to end: the real main window and port component,
// the module stand-in on a pseudo-terminal.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "cmx/CmxLink.h"
#include "comm/LineWatch.h"
#include "comm/SerialLink.h"
#include "platform/FieldBinding.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/EditorInfo.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitTbl.h"
#include "tests/cmx/CmxLineFixture.h"
#include "tests/cmx/CmxReferenceClient.h"
#include "tests/common/UiInput.h"
#include "tests/devices/CmxModule.h"
#include "tests/shell/ShellTestUtil.h"
#include "tests/common/LoopGaps.h"
#include "tests/common/PortWrites.h"
#include "tests/common/Shots.h"

namespace {
struct CmxSession : CmxLineFixture {
    void SetUp() override
    {
        CmxLineFixture::SetUp();
        TFormCMX4::TickMs = 100;
        FilePassword = QStringLiteral("7395");
        // No block equal to another: a block that carries the bytes of one read before is
        // asked again (its answer may be that one's doubled or late answer), which the counts
        // leave out.
        for (int i = 0; i < 1024; ++i) module.Image[std::size_t(i)] = std::uint8_t(((i * 7 + 3) ^ (i >> 4)) & 0xFF);
    }
    // New CMX module: the editor opens the port and the session starts.
    void Start() { Form1->ModuCMX41Click(nullptr); }
    bool ReadDone(int ms = StateWaitMs)
    {
        return WaitFor([&] { return FormCMX4 && FormCMX4->Session().ReadBlock == -1 && CommState == stop_ &&
                                    TFormCMX4::DataVersion == QString::fromLatin1(module.Version) && Count(0x03) >= Blocks() &&
                                    !FormCMX4->Session().EndPauseRunning(); }, ms);
    }
    bool ImageEqualsModule(int blocks) const
    {
        return std::memcmp(PanelImage.data(), module.Image.data(), size_t(blocks * 16)) == 0 &&
               std::memcmp(PanelImageRef.data(), module.Image.data(), size_t(blocks * 16)) == 0;
    }
};

struct FamilyCase {
    const char *version;
    const char *access;  // the module's access code
    int baud;
};
struct CmxFamilyE2E : CmxSession, ::testing::WithParamInterface<FamilyCase> {};
}

TEST_P(CmxFamilyE2E, NewReadWriteSaveOpen)
{
    const FamilyCase c = GetParam();
    module.Version = c.version;
    module.AccessCode = c.access;
    module.Baud = c.baud;
    // A CMX-4 logs in with the download password held in the data (756..761, empty in the template).
    if (module.Version.startsWith('4')) std::memcpy(module.Image.data() + 756, "4321ab", 6);
    Start();
    ASSERT_NE(FormCMX4, nullptr);
    // The user's data carry the password before the module answers.
    if (module.Version.startsWith('4')) std::memcpy(PanelImage.data() + 756, "4321ab", 6);
    const bool done = ReadDone();
    if (!done) for (const auto &r : module.Requests) std::printf("req %d baud %d ans %d\n", r.Code, r.Baud, r.Answered);
    ASSERT_TRUE(done);
    const int blocks = Blocks();
    EXPECT_TRUE(ImageEqualsModule(blocks));
    EXPECT_EQ(Count(0x03), blocks);
    EXPECT_TRUE(FormCMX4->Session().LoggedIn);
    EXPECT_EQ(CmxLastBlock, blocks - 1);
    EXPECT_EQ(BaudRates[ModuleBaudIndex], c.baud);
    // Secrets never reach the log: the CMX-4 password 4321 read back, the LT access code sent.
    const QString log = LogLines().join('\n');
    EXPECT_FALSE(log.contains(QStringLiteral("34 33 32 31"))) << "payload dump";
    EXPECT_FALSE(log.contains(QStringLiteral("33 34 33 33 33 32 33 31"))) << "frame dump";
    if (!module.Version.startsWith('4')) {
        EXPECT_FALSE(log.contains(QStringLiteral("30 30 30 30 30 30 30 30 30 30 30 30")));
    }

    // A byte changed in the hex table (address 20: row 3, column 6), written back: the module
    // holds it and the reference copy follows.
    {
        TFormTbl tbl;
        FormTbl = &tbl;
        tbl.Show();
        tbl.SG1SetEditText(tbl.SG1, 6, 3, QStringLiteral("5A"));
        FormTbl = nullptr;
    }
    ASSERT_EQ(PanelImage[20], 0x5A);
    ASSERT_NE(module.Image[20], 0x5A);
    const std::uint8_t changed = PanelImage[20];
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return module.BlocksWritten >= blocks && FormCMX4->Session().WriteBlock == -1 && CommState == stop_; }, 8000));
    EXPECT_EQ(module.Image[20], changed);
    EXPECT_EQ(PanelImageRef[20], changed);

    // Save, other data, Open: the family and version come back.
    fileAnswer = QDir(tmp.path()).filePath(QStringLiteral("modul"));
    answer = T10Dlg::No;
    ASSERT_TRUE(Form1->SaveDataAs());
    const QByteArray saved(reinterpret_cast<const char *>(PanelImage.data()), 1024);
    Form1->KV10V4plus1Click(Form1->KV10V4plus1);
    EXPECT_TRUE(WaitFor([] { return FormCMX4 == nullptr; }));  // another family closes the module editor
    fileAnswer = QDir(tmp.path()).filePath(QStringLiteral("modul.KF4"));
    Form1->Otwrz1Click(nullptr);
    EXPECT_EQ(int(DeviceType), 244);
    ASSERT_NE(FormCMX4, nullptr);
    EXPECT_EQ(TFormCMX4::DataVersion, QString::fromLatin1(module.Version));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()), 1024), saved);
    EXPECT_EQ(CmxFamilyOf(TFormCMX4::DataVersion) == TCmxFamily::Cmx4, FormCMX4->TabSheet1->TabVisible());
    EXPECT_EQ(CmxFamilyOf(TFormCMX4::DataVersion) == TCmxFamily::Lt2, FormCMX4->TabSheet_GPRS->TabVisible());
    EXPECT_EQ(CmxLastBlock, blocks - 1);
}

INSTANTIATE_TEST_SUITE_P(Families, CmxFamilyE2E,
                         ::testing::Values(FamilyCase{"4.09", "4321ab", 19200}, FamilyCase{"1.09", "000000", 4800},
                                           FamilyCase{"2.10", "000000", 9600}),
                         [](const ::testing::TestParamInfo<FamilyCase> &i) {
                             return std::string("v") + QString::fromLatin1(i.param.version).remove('.').toStdString();
                         });

TEST_F(CmxSession, SpeedHuntingAsksFourTimesPerSpeed)
{
    module.Baud = 19200;
    module.Version = "1.09";
    Start();
    ASSERT_TRUE(ReadDone());
    // Ticks 1-3 at 4800, 4-6 at 9600, then 19200 is answered.
    QList<int> speeds;
    for (const auto &r : module.Requests)
        if (!r.Answered) speeds << r.Baud;
    ASSERT_GE(speeds.size(), 6);
    EXPECT_EQ(speeds.mid(0, 3), (QList<int>{4800, 4800, 4800}));
    EXPECT_EQ(speeds.mid(3, 3), (QList<int>{9600, 9600, 9600}));
    EXPECT_EQ(module.Requests.first().Code, 0x00);
    for (const auto &r : module.Requests)
        if (r.Answered) {
            EXPECT_EQ(r.Baud, 19200);
        }
}

namespace {
struct BegunCase {
    const char *name;
    std::uint8_t code;  // the request left unanswered
    int cutChars;       // characters of its answer that come (0: none)
    bool noise;         // a noise trickle meanwhile (after a begun answer: it can be that answer no more)
};
struct CmxBegunAnswer : CmxSession, ::testing::WithParamInterface<BegunCase> {};
}

// A request whose answer does not come whole is asked again on the next tick after its last byte
// left; an answer begun since then lengthens that once, by its longest rest's line time and the
// margin. Noise is no answer: it neither lengthens the wait nor keeps the module from being lost.
TEST_P(CmxBegunAnswer, IsAwaitedForItsRestOnlyThenTheRequestGoesAgain)
{
    const BegunCase c = GetParam();
    module.Version = "2.10";
    Start();
    ASSERT_TRUE(ReadDone());
    TFormCMX4::TickMs = 1000;
    module.FaultCode = c.code;
    module.CutChars = c.cutChars;
    if (c.noise) module.Trickle(20);
    const int before = int(module.Requests.size());
    LogClear();
    // The program's writes on the module's clock, and the time its loop lost to a busy machine.
    TPortWrites written;
    written.Watch(SerialPort, [&] { return module.NowUs(); });
    TLoopGaps loop(10);
    TPortWrites lostAt;
    lostAt.Watch(SerialPort, [&] { return loop.LostMs(); });
    if (c.code == CmxReadBlockCmd) FormCMX4->BBrdClick();
    else if (c.code == CmxWriteBlockCmd) FormCMX4->BBwrClick();
    else {
        FormCMX4->Session().ModuleVersion.clear();
        FormCMX4->Session().ModuleIdentification.clear();
    }
    // The asked request, sent twice at the module's speed.
    auto asked = [&] {
        QList<TCmxModule::TRequest> r;
        for (int i = before; i < module.Requests.size(); ++i)
            if (module.Requests[i].Code == c.code && module.Requests[i].Baud == module.Baud) r << module.Requests[i];
        return r;
    };
    ASSERT_TRUE(WaitFor([&] { return asked().size() >= 2; }, 15000));
    const int arriving = int(LogLines().filter(QStringLiteral("Answer arriving")).size());
    const QList<TCmxModule::TRequest> r = asked();
    const int requestMs = LineMs(SerialPort->Comm(), std::int32_t(CmxFrameChars(r[0].Payload).size()));
    const int restMs = c.cutChars > 0 ? BegunAnswerWaitMs(SerialPort->Comm(), CmxLongestAnswerChars(c.code) - c.cutChars) : 0;
    // The tick runs from the request's write, not from the module's receipt of it.
    const QByteArray frame = CmxFrameChars(r[0].Payload);
    const QList<qint64> at = written.AllAt(frame), lost = lostAt.AllAt(frame);
    ASSERT_GE(at.size(), 2);
    const double gapMs = double(at[1] - at[0]) / 1000.0;
    EXPECT_GE(gapMs, 1000 - 20);
    // The rest's line time, the margin and what the loop lost meanwhile: a further tick is beyond it.
    EXPECT_LT(gapMs, 1000 + requestMs + restMs + 400 + (lost[1] - lost[0])) << "rest " << restMs << ", lost " << lost[1] - lost[0];
    EXPECT_EQ(arriving, c.cutChars > 0 && !c.noise ? 1 : 0);
    // The fourth tick without a good frame changes the speed, noise or not.
    qint64 changedUs = -1;
    ASSERT_TRUE(WaitFor([&] {
        for (int i = before; i < module.Requests.size() && changedUs < 0; ++i)
            if (module.Requests[i].Baud != module.Baud) changedUs = module.Requests[i].AtUs;
        return changedUs >= 0;
    }, 15000));
    EXPECT_LT(double(changedUs - at[0]) / 1000.0, 4 * (1000 + requestMs + restMs) + 600 + (loop.LostMs() - lost[0]));
    module.Trickle(0);
}

INSTANTIATE_TEST_SUITE_P(Rows, CmxBegunAnswer,
                         ::testing::Values(BegunCase{"ReadNoise", CmxReadBlockCmd, 0, true},
                                           BegunCase{"ReadDollarThenSilence", CmxReadBlockCmd, 1, false},
                                           BegunCase{"ReadDollarThenNoise", CmxReadBlockCmd, 1, true},
                                           BegunCase{"ReadCutShort", CmxReadBlockCmd, 20, false},
                                           BegunCase{"WriteNoise", CmxWriteBlockCmd, 0, true},
                                           BegunCase{"WriteDollarThenSilence", CmxWriteBlockCmd, 1, false},
                                           BegunCase{"WriteDollarThenNoise", CmxWriteBlockCmd, 1, true},
                                           BegunCase{"WriteCutShort", CmxWriteBlockCmd, 3, false},
                                           BegunCase{"IdentifyNoise", CmxIdentify, 0, true},
                                           BegunCase{"IdentifyDollarThenSilence", CmxIdentify, 1, false},
                                           BegunCase{"IdentifyDollarThenNoise", CmxIdentify, 1, true},
                                           BegunCase{"IdentifyCutShort", CmxIdentify, 8, false}),
                         [](const ::testing::TestParamInfo<BegunCase> &i) { return std::string(i.param.name); });

namespace {
struct PollCase {
    const char *name;
    std::uint8_t code;  // the poll left unanswered
};
struct CmxPollResend : CmxSession, ::testing::WithParamInterface<PollCase> {};
}

// A poll the module leaves unanswered (identify, log-in, status) goes again a whole tick after
// its own last byte, however long the first one waited for a quiet line: the tick restarts at
// the write, as for the block requests.
TEST_P(CmxPollResend, GoesAgainATickAfterItsOwnLastByte)
{
    const PollCase c = GetParam();
    module.Version = "2.10";
    Start();
    ASSERT_TRUE(ReadDone());
    TFormCMX4::TickMs = 1000;
    SerialPort->SetWriterPauses(400, 0);
    TPortWrites written;
    written.Watch(SerialPort, [&] { return module.NowUs(); });
    const QByteArray start = "$" + IntToHexEven(c.code).toLatin1();
    module.FaultCode = c.code;
    module.CutChars = 0;
    // Noise keeps the line busy: the first poll waits out the whole writer pause, the next one,
    // on a quiet line, goes at once.
    module.Trickle(20);
    if (c.code == CmxIdentify) {
        FormCMX4->Session().ModuleVersion.clear();
        FormCMX4->Session().ModuleIdentification.clear();
    } else if (c.code == CmxLogin) {
        FormCMX4->Session().LoggedIn = false;
    }
    written.Clear();
    ASSERT_TRUE(WaitFor([&] { return !written.AllAt(start).isEmpty(); }, 10000));
    module.Trickle(0);
    ASSERT_TRUE(WaitFor([&] { return written.AllAt(start).size() >= 2; }, 10000));
    const QList<qint64> at = written.AllAt(start);
    const int requestMs = LineMs(SerialPort->Comm(), std::int32_t(CmxFrameChars(QByteArray(1, char(c.code))).size()));
    EXPECT_GE(double(at[1] - at[0]) / 1000.0, 1000 + requestMs - 20);
    module.FaultCode = -1;
}

INSTANTIATE_TEST_SUITE_P(Rows, CmxPollResend,
                         ::testing::Values(PollCase{"Identify", CmxIdentify}, PollCase{"LogIn", CmxLogin},
                                           PollCase{"Status", CmxStatus}),
                         [](const ::testing::TestParamInfo<PollCase> &i) { return std::string(i.param.name); });

TEST_F(CmxSession, LineFaultsLeaveTheImageUnshifted)
{
    module.Version = "2.10";
    Start();
    ASSERT_TRUE(WaitFor([&] { return FormCMX4 && FormCMX4->Session().ReadBlock >= 2; }, 5000));
    module.NoiseCount = 2;
    module.SplitCount = 2;
    module.LowerCaseCount = 2;
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().ReadBlock >= 10; }, 5000));
    module.BadChecksumCount = 1;
    module.JoinCount = 1;
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().ReadBlock >= 20; }, 5000));
    module.LateCount = 1;
    module.LateMs = 60;  // after the repeated request: two answers for one block
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().ReadBlock >= 30; }, 5000));
    module.DropCount = 1;
    module.UnknownCount = 1;
    module.ShortCount = 1;
    ASSERT_TRUE(ReadDone());
    EXPECT_TRUE(ImageEqualsModule(49));
    EXPECT_GT(Count(0x03), 49);  // repeated requests
    EXPECT_TRUE(LogLines().join('\n').contains(QStringLiteral("a damaged answer dropped")));
}

// The module goes silent in the middle of a read and another one answers at another speed: the
// read is abandoned with the link's failure text, the images are as before it, and the new module
// is identified and read whole; no block of the first one stays in the image.
TEST_F(CmxSession, AModuleLostMidReadIsAbandonedAndTheNextOneIsReadWhole)
{
    module.Version = "2.10";
    module.Baud = 9600;
    Start();
    const TPanelImage before = PanelImage, beforeRef = PanelImageRef;
    ASSERT_TRUE(WaitFor([&] { return FormCMX4 && FormCMX4->Session().ReadBlock >= 10; }, 8000));
    module.Silent = true;
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().ReadBlock == -1 && !shown.isEmpty(); }, 8000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Centrala alarmowa nie odpowiada.")});
    EXPECT_EQ(CommState, stop_);
    EXPECT_TRUE(PanelImage == before);
    EXPECT_TRUE(PanelImageRef == beforeRef);
    EXPECT_EQ(TFormCMX4::DataVersion, QStringLiteral("4.09"));  // the template's: nothing was read

    // A CMX-4 at 19200 with other settings is on the line now.
    module.Replace();
    module.Version = "4.09";
    module.AccessCode = "";
    module.Baud = 19200;
    for (int i = 0; i < 1024; ++i) module.Image[std::size_t(i)] = std::uint8_t((i * 13 + 101) & 0xFF);
    const int first = int(module.Requests.size());
    module.Silent = false;
    ASSERT_TRUE(WaitFor([&] { return TFormCMX4::DataVersion == QStringLiteral("4.09") && FormCMX4->Session().ReadBlock == -1 &&
                                     Count(0x03) > 64 && CommState == stop_ && !FormCMX4->Session().EndPauseRunning(); }, 15000));
    EXPECT_TRUE(ImageEqualsModule(64));
    QList<int> addresses;
    int firstAnswered = -1;
    for (int i = first; i < module.Requests.size(); ++i) {
        const auto &r = module.Requests[i];
        if (r.Answered && firstAnswered < 0) firstAnswered = r.Code;
        if (r.Answered && r.Code == 0x03) addresses << r.Address;
    }
    EXPECT_EQ(firstAnswered, 0x00);  // identified first
    ASSERT_FALSE(addresses.isEmpty());
    EXPECT_EQ(addresses.first(), 0);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    EXPECT_EQ(addresses.size(), 64);
    EXPECT_EQ(shown.size(), 1);  // no save question: the data were never changed
}

// Data as read from the module are no unsaved work: a glitch on the line and the log-in after it
// read again without a question. Once the data are edited, the read asks first.
TEST_F(CmxSession, OnlyEditedDataAreOfferedForSavingBeforeTheReadAfterAGlitch)
{
    module.Version = "1.09";
    Start();
    ASSERT_TRUE(ReadDone());
    auto glitch = [&] {
        const int reads = Count(0x03);
        module.Silent = true;
        EXPECT_TRUE(WaitFor([&] { return ModuleBaudIndex != 4; }, 5000));
        module.Silent = false;
        return reads;
    };
    int reads = glitch();
    ASSERT_TRUE(WaitFor([&] { return Count(0x03) >= reads + 10 && FormCMX4->Session().ReadBlock == -1 && CommState == stop_ &&
                                     !FormCMX4->Session().EndPauseRunning(); }, 10000));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(ImageEqualsModule(10));

    PanelImage[5] ^= 1;  // an edit
    answer = T10Dlg::Cancel;
    reads = glitch();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 10000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Dane nie zostały zapisane w pliku. Zapisać je?")});
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().LoggedIn; }, 5000));
    ASSERT_TRUE(PollsAgain());
    EXPECT_EQ(Count(0x03), reads);  // Cancel keeps the edit
    EXPECT_NE(PanelImage[5], module.Image[5]);
}

namespace {
// A block request whose answer is delayed on the program's side or on the module's.
struct TwinCase {
    const char *name;
    bool stallBeforeWrite;  // the program stalls between the request and its write
    bool lateAnswer;        // the module answers after the deadline: asked again, two answers
    bool slowAnswer;        // the answer's second half comes after the deadline
    int requests;           // requests for the block
};
struct CmxTwins : CmxSession, ::testing::WithParamInterface<TwinCase> {};
}

TEST_P(CmxTwins, EachBlockIsTakenOnceAndTheNextAskedAtOnce)
{
    const TwinCase c = GetParam();
    TFormCMX4::TickMs = 200;  // room for a loaded machine
    module.Version = "1.09";
    const QString target = QStringLiteral("Rd : 50?");  // block 5
    bool armed = true;
    SetLogSink([&](const QString &line) {
        if (!armed || line != target) return;
        armed = false;
        if (c.stallBeforeWrite)  // a repaint on a loaded machine, after the request was handed to the port
            QTimer::singleShot(0, [] { QThread::msleep(700); });
        if (c.lateAnswer) {
            module.LateCount = 1;
            module.LateMs = 300;
        }
        if (c.slowAnswer) {
            module.SplitCount = 1;
            module.SplitMs = 300;
        }
    });
    Start();
    const bool done = ReadDone(15000);
    SetLogSink(nullptr);
    ASSERT_TRUE(done);
    EXPECT_TRUE(ImageEqualsModule(10));
    QMap<int, int> perBlock;
    for (const auto &r : module.Requests) {
        if (r.Code == 0x03) ++perBlock[r.Address];
    }
    EXPECT_EQ(perBlock.value(0x50), c.requests);
    for (int a = 0; a < 160; a += 16) {
        if (a != 0x50) {
            EXPECT_EQ(perBlock.value(a), 1) << a;
        }
    }
    // After the answer taken (and its twin dropped) the next block is asked without a tick between.
    const QStringList log = LogLines();
    const int next = int(log.indexOf(QStringLiteral("Rd : 60?")));
    ASSERT_GE(next, 0);
    int from = next;
    while (from > 0 && !log[from - 1].startsWith(QStringLiteral("Rx RD: "))) --from;
    EXPECT_FALSE(log.mid(from, next - from).contains(QStringLiteral("Time out")));
    if (c.requests > 1) {
        // Its other answer was dropped while the line was let quiet before the next block.
        EXPECT_FALSE(log.filter(QStringLiteral("late answer dropped, the line let quiet")).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, CmxTwins,
                         ::testing::Values(TwinCase{"ProgramStalledBeforeTheWrite", true, false, false, 1},
                                           TwinCase{"AnswerBeganBeforeTheDeadline", false, false, true, 1},
                                           TwinCase{"AnswerAfterTheDeadline", false, true, false, 2}),
                         [](const ::testing::TestParamInfo<TwinCase> &i) { return std::string(i.param.name); });

// A refused access code: five log-in requests from each identification, all with the one code.
// An identification asked twice (its answer came after the next tick) is answered twice: the
// second answer does not start the count again.
TEST_F(CmxSession, RefusedCodeIsAskedFiveTimesThenIdentifiedAgain)
{
    struct Case {
        const char *version;
        QByteArray code;  // what the program sends
        int lateMs;       // the first two identification answers come this late
    };
    // Ticks and the lateness with room for a loaded machine: three ticks without an answer
    // start the speed hunt, which would identify again early.
    TFormCMX4::TickMs = 200;
    for (const Case &c : {Case{"1.09", "000000", 0}, Case{"4.05", "AB    ", 0}, Case{"4.05", "AB    ", 300}}) {
        SCOPED_TRACE(std::string(c.version) + " late " + std::to_string(c.lateMs));
        if (FormCMX4) CloseForm(FormCMX4);
        // No request of the closed session comes after the count starts.
        ASSERT_TRUE(WaitFor([&] { return SessionGone(); }));
        module.Requests.clear();
        module.Version = c.version;
        module.AccessCode = "999999";
        module.LateCount = c.lateMs ? 2 : 0;
        module.LateMs = c.lateMs;
        Start();
        std::memcpy(PanelImage.data() + 756, "AB\0", 3);  // a CMX-4's download password, padded below 4.09
        // Between the identifications: runs of log-in requests, each with the same code.
        auto cycles = [&] {
            QList<int> perCycle;
            int run = 0;
            for (const auto &r : module.Requests) {
                if (r.Code == 0x01) {
                    ++run;
                } else if (r.Code == 0x00 && run > 0) {
                    perCycle << run;
                    run = 0;
                }
            }
            return perCycle;
        };
        ASSERT_TRUE(WaitFor([&] { return cycles().size() >= 2; }, 15000));
        const QList<int> perCycle = cycles();
        for (const auto &r : module.Requests) {
            if (r.Code == 0x01) {
                EXPECT_EQ(r.Payload.mid(1), c.code);
            }
        }
        EXPECT_EQ(Count(0x03), 0);
        EXPECT_FALSE(FormCMX4->Session().LoggedIn);
        EXPECT_EQ(BaudRates[ModuleBaudIndex], 4800);  // good frames keep the speed
        QString sent;
        for (const auto &r : module.Requests) sent += QString::number(r.Code, 16) + QLatin1Char(' ');
        for (int n : perCycle) EXPECT_EQ(n, 5) << "requests: " << sent.toStdString() << "\nlog:\n"
                                               << LogLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(FormCMX4->ST1->Caption().contains(QStringLiteral("sprawdzam hasło komunikacji...")) ||
                    FormCMX4->Session().ModuleVersion.isEmpty());
    }
}

TEST_F(CmxSession, UnsupportedVersionIsShownNeverApplied)
{
    module.Version = "2.11";
    Start();
    QStringList captions;
    bool greyed = false;  // the data are never hidden behind a module that is not applied
    WaitFor([&] {
        captions << FormCMX4->ST1->Caption();
        greyed = greyed || !FormCMX4->TabSheet1->isEnabled();
        return Count(0x00) >= 4;
    }, 5000);
    EXPECT_FALSE(greyed);
    EXPECT_FALSE(captions.filter(QStringLiteral("program nie obsługuje tej wersji.")).isEmpty());
    EXPECT_EQ(Count(0x01), 0);
    EXPECT_EQ(CmxCurrentFamily, TCmxFamily::Cmx4);  // the template's layout stays
    EXPECT_TRUE(FormCMX4->TabSheet1->TabVisible());
}

TEST_F(CmxSession, CancelReadRefusalsAndVersionMismatch)
{
    module.Version = "4.09";
    module.AccessCode = "";
    Start();
    ASSERT_TRUE(WaitFor([&] { return FormCMX4 && FormCMX4->Session().ReadBlock >= 6; }, 5000));
    const TPanelImage before = PanelImage;
    Form1->ToolButtonCancelClick(nullptr);
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(FormCMX4->Session().ReadBlock, -1);
    // A request already handed to the port still goes out.
    ASSERT_TRUE(WaitFor([&] { return SerialPort->WriterIdle(); }));
    ASSERT_TRUE(PollsAgain());
    const int got = Count(0x03);
    ASSERT_TRUE(PollsAgain());
    EXPECT_EQ(Count(0x03), got);  // no further block requests
    EXPECT_EQ(std::memcmp(PanelImage.data(), module.Image.data(), 6 * 16), 0);
    EXPECT_EQ(std::memcmp(PanelImage.data() + 20 * 16, before.data() + 20 * 16, 1024 - 20 * 16), 0);

    // Write refused during a read, Read during a write.
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_EQ(FormCMX4->Session().ReadBlock, 0);
    FormCMX4->BBwrClick();
    EXPECT_EQ(FormCMX4->Session().WriteBlock, -1);
    ASSERT_TRUE(ReadDone());
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(FormCMX4->Session().WriteBlock, 0);
    FormCMX4->BBrdClick();
    EXPECT_EQ(FormCMX4->Session().ReadBlock, -1);
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().WriteBlock == -1 && CommState == stop_; }, 8000));

    // Data of another version are neither shown nor written.
    TFormCMX4::DataVersion = QStringLiteral("4.05");
    FormCMX4->PageControl1Change();
    EXPECT_FALSE(FormCMX4->TabSheet1->isEnabled());
    const int written = module.BlocksWritten;
    shown.clear();
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Wersja danych różni się od aktualnej wersji centrali.\r(CMX4.05 - CMX4.09)\rZapis niemożliwy."));
    ASSERT_TRUE(PollsAgain());
    EXPECT_EQ(module.BlocksWritten, written);
    EXPECT_EQ(FormCMX4->Session().WriteBlock, -1);
}

// The editor closed in the middle of a read: the transfer ends with it and Read is offered again.
TEST_F(CmxSession, ClosingTheEditorDuringAReadEndsTheTransfer)
{
    module.Version = "1.09";
    module.Pace = true;
    Start();
    ASSERT_TRUE(WaitFor([&] { return FormCMX4 && FormCMX4->Session().ReadBlock >= 2; }, 8000));
    EXPECT_EQ(CommState, odczyt_);
    FormCMX4->close();
    ASSERT_TRUE(WaitFor([] { return FormCMX4 == nullptr; }));
    EXPECT_EQ(CommState, stop_);
    Form1->ApplyUserRights();
    EXPECT_TRUE(Form1->ToolButtonRd->isEnabled());
}

TEST_F(CmxSession, ChangedDataAreOfferedBeforeTheAutomaticRead)
{
    module.Version = "1.09";
    module.Silent = true;
    Start();
    PanelImage[5] ^= 1;  // an edit before the module answers
    answer = T10Dlg::Cancel;
    module.Silent = false;
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().LoggedIn; }, 8000));
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    ASSERT_TRUE(PollsAgain());
    EXPECT_EQ(Count(0x03), 0);  // Cancel skips the read
    EXPECT_NE(PanelImage[5], module.Image[5]);
}

// ---- benchmark (reported, not asserted; T10_BENCHMARK=1 runs it) -------------------------------

namespace {
bool BenchmarkWanted() { return qEnvironmentVariableIsSet("T10_BENCHMARK"); }

struct BenchCase {
    const char *version;
    int baud;
};
// Reply to next request, in ms: median, mean and max of the module's gaps (microseconds).
struct TGapStats {
    double Median = 0, Mean = 0, Max = 0;
};
TGapStats GapStats(QList<qint64> us)
{
    TGapStats g;
    if (us.isEmpty()) return g;
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (qint64 v : us) sum += double(v);
    g.Median = double(us[us.size() / 2]) / 1000.0;
    g.Mean = sum / double(us.size()) / 1000.0;
    g.Max = double(us.last()) / 1000.0;
    return g;
}

struct CmxBench : CmxSession, ::testing::WithParamInterface<BenchCase> {
    // One transfer against the module paced at the line rate: its time against the line's own time
    // (characters each way × 10 bits ÷ rate) plus the mandated pauses (the writer pause before each
    // request and the pause at the transfer's end).
    void Measure(const char *what, const std::function<void()> &start, const std::function<bool()> &done, double &ms)
    {
        const qint64 in0 = module.CharsIn, out0 = module.CharsOut;
        const int req0 = int(module.Requests.size()), gap0 = int(module.Gaps.size());
        QElapsedTimer t;
        t.start();
        start();
        ASSERT_TRUE(WaitInLoop(done, 60000)) << what;
        ms = double(t.nsecsElapsed()) / 1e6;
        const int requests = int(module.Requests.size()) - req0;
        const double line = double((module.CharsIn - in0) + (module.CharsOut - out0)) * 10.0 * 1000.0 / GetParam().baud;
        const double pauses = requests * 50.0 + 500.0;
        const TGapStats g = GapStats(module.Gaps.mid(gap0 + 1));  // the first follows an idle line
        std::printf("CMX %s %-5s at %5d: %3d requests, %7.0f ms; line %6.0f ms + pauses %6.0f ms, ratio %.3f; "
                    "answer to request median %.2f ms, mean %.2f, max %.1f\n",
                    GetParam().version, what, GetParam().baud, requests, ms, line, pauses, ms / (line + pauses), g.Median,
                    g.Mean, g.Max);
        std::fflush(stdout);
    }
};
}  // namespace

TEST_P(CmxBench, ReadAndWriteAgainstTheLinesOwnTime)
{
    if (!BenchmarkWanted()) GTEST_SKIP() << "set T10_BENCHMARK=1 to run the benchmark";
    const BenchCase c = GetParam();
    TFormCMX4::TickMs = 500;
    TFormCMX4::EndPauseMs = 500;
    SerialPort->SetWriterPauses(50, 0);
    module.Version = c.version;
    module.AccessCode = QByteArray(c.version).startsWith('4') ? QByteArray() : QByteArray("000000");
    module.Baud = c.baud;
    module.Pace = true;
    ModuleBaudIndex = c.baud == 4800 ? 4 : c.baud == 9600 ? 5 : 6;
    Start();
    ASSERT_TRUE(ReadDone(60000));  // the automatic read after the log-in
    const int blocks = Blocks();
    auto idle = [&] { return FormCMX4->Session().ReadBlock == -1 && FormCMX4->Session().WriteBlock == -1 && CommState == stop_ && !FormCMX4->Session().EndPauseRunning(); };
    // The smallest client of the same frames and pauses, beside the program on a module of its own.
    TPty refLine;
    ASSERT_TRUE(refLine.Ok());
    TCmxModule refModule{refLine};
    refModule.Image = module.Image;
    const auto original = module.Image;
    refModule.Version = module.Version;
    refModule.AccessCode = module.AccessCode;
    refModule.Baud = c.baud;
    refModule.Pace = true;
    TCmxReferenceClient ref(refLine.SlavePath(), c.baud);
    ASSERT_TRUE(ref.Ok());
    ASSERT_TRUE(ref.LogIn(refModule.AccessCode));
    ref.Image = QByteArray(reinterpret_cast<const char *>(module.Image.data()), int(module.Image.size()));
    double programMs[2] = {0, 0}, refMs[2] = {0, 0};
    const auto side = [&](int k, const char *what, bool write) {
        const int gap0 = int(refModule.Gaps.size());
        const double ms = ref.Pass(write, blocks);
        ASSERT_GT(ms, 0) << what;
        refMs[k] += ms;
        const TGapStats g = GapStats(refModule.Gaps.mid(gap0 + 1));
        std::printf("CMX %s %-5s at %5d: reference client %3d requests, %7.0f ms; answer to request median %.2f ms, mean %.2f, "
                    "max %.1f\n",
                    c.version, what, c.baud, ref.Sends, ms, g.Median, g.Mean, g.Max);
        std::fflush(stdout);
    };
    for (int round = 0; round < 2; ++round) {
        const int reads = Count(0x03), writes = module.BlocksWritten;
        double ms = 0;
        const double refBefore[2] = {refMs[0], refMs[1]};
        Measure("read", [] { Form1->ToolButtonRdClick(nullptr); }, [&] { return Count(0x03) >= reads + blocks && idle(); }, ms);
        programMs[0] += ms;
        const double readMs = ms;
        side(0, "read", false);
        Measure("write", [] { Form1->ToolButtonWRClick(nullptr); }, [&] { return module.BlocksWritten >= writes + blocks && idle(); },
                ms);
        programMs[1] += ms;
        side(1, "write", true);
        // Each round apart: a stall of the whole machine shows in one round, not in both.
        std::printf("CMX %s round %d at %5d: program / reference client read %.3f, write %.3f\n", c.version, round + 1, c.baud,
                    readMs / (refMs[0] - refBefore[0]), ms / (refMs[1] - refBefore[1]));
    }
    // Each side wrote back what it read: a block taken for another shows here, on its side.
    const auto otherBlock = [&](const std::array<std::uint8_t, 1024> &img) {
        for (int b = 0; b < 64; ++b)
            if (std::memcmp(img.data() + b * 16, original.data() + b * 16, 16) != 0) return b;
        return -1;
    };
    EXPECT_EQ(otherBlock(module.Image), -1) << "the program's module";
    EXPECT_EQ(otherBlock(refModule.Image), -1) << "the reference client's module";
    EXPECT_EQ(std::memcmp(refModule.Image.data(), module.Image.data(), module.Image.size()), 0);
    std::printf("CMX %s read  at %5d: program / reference client %.3f\n", c.version, c.baud, programMs[0] / refMs[0]);
    std::printf("CMX %s write at %5d: program / reference client %.3f\n", c.version, c.baud, programMs[1] / refMs[1]);
    RecordProperty("read_vs_reference_permille", int(1000 * programMs[0] / refMs[0]));
    RecordProperty("write_vs_reference_permille", int(1000 * programMs[1] / refMs[1]));
    // The closing fill of each page of the family, as it runs when that page is active.
    QStringList fills;
    for (int i = 0; i < FormCMX4->PageControl1->PageCount(); ++i) {
        TTabSheet *p = FormCMX4->PageControl1->Pages(i);
        if (!p->TabVisible()) continue;
        FormCMX4->PageControl1->SetActivePage(p);
        QElapsedTimer f;
        f.start();
        FormCMX4->PageControl1Change();
        FormCMX4->grab();
        fills << QStringLiteral("%1 %2 ms").arg(p->objectName()).arg(double(f.nsecsElapsed()) / 1e6, 0, 'f', 1);
    }
    std::printf("    fill and paint: %s\n", qPrintable(fills.join(QStringLiteral(", "))));
}

INSTANTIATE_TEST_SUITE_P(Speeds, CmxBench,
                         ::testing::Values(BenchCase{"4.09", 4800}, BenchCase{"4.09", 9600}, BenchCase{"4.09", 19200},
                                           BenchCase{"2.10", 4800}, BenchCase{"2.10", 9600}, BenchCase{"2.10", 19200},
                                           BenchCase{"1.09", 19200}),
                         [](const ::testing::TestParamInfo<BenchCase> &i) {
                             return std::string("v") + QString::fromLatin1(i.param.version).remove('.').toStdString() +
                                    "at" + std::to_string(i.param.baud);
                         });

TEST_F(CmxSession, AnotherFamilyClosesTheEditorAndTheDataVersionOutlivesIt)
{
    module.Silent = true;
    Start();
    ASSERT_NE(FormCMX4, nullptr);
    EXPECT_EQ(TFormCMX4::DataVersion, QStringLiteral("4.09"));  // the template's
    EXPECT_EQ(Form1->LoadDataFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kv10v6.wzr"))), 1);
    EXPECT_TRUE(WaitFor([] { return FormCMX4 == nullptr; }));
    EXPECT_EQ(int(DeviceType), 6);

    // Back to CMX data of an LT-2, the editor closed before the save: the device string keeps the version.
    Start();
    TFormCMX4::DataVersion = QStringLiteral("2.10");
    CloseForm(FormCMX4);
    ASSERT_TRUE(WaitFor([] { return FormCMX4 == nullptr; }));
    fileAnswer = QDir(tmp.path()).filePath(QStringLiteral("lt2"));
    ASSERT_TRUE(Form1->SaveDataAs());
    TDataFileRecord rec{};
    ASSERT_TRUE(ReadDataFile(QDir(tmp.path()).filePath(QStringLiteral("lt2.KF4")), rec, FilePassword, false));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(rec.data() + DfOfs::DeviceString + 1), 7), QByteArray("CMX2.10"));
    // A new editor shows the file under its own version from its first show.
    Form1->Dane1Click(nullptr);
    ASSERT_NE(FormCMX4, nullptr);
    EXPECT_TRUE(FormCMX4->TabSheet_GPRS->TabVisible());
    EXPECT_FALSE(FormCMX4->TabSheet1->TabVisible());
}

TEST_F(CmxSession, AnswersWithoutStatusDropTheLogInButKeepTheSpeed)
{
    module.Version = "1.09";
    Start();
    ASSERT_TRUE(ReadDone());
    const int reads = Count(0x03);
    module.UnknownCount = 8;  // good frames, none acted on
    ASSERT_TRUE(WaitFor([&] { return !FormCMX4->Session().LoggedIn; }, 3000));
    EXPECT_EQ(FormCMX4->Session().LoginCountdown, 5);
    EXPECT_EQ(ModuleBaudIndex, 4);
    // Logged in again after the refusals: a new full read.
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().LoggedIn && Count(0x03) >= reads + 10 && CommState == stop_; }, 8000));
    EXPECT_EQ(ModuleBaudIndex, 4);
    EXPECT_TRUE(ImageEqualsModule(10));
}

// Typed on the pages of a read CMX-4, written back: the module holds the bytes, the colour is normal again.
TEST_F(CmxSession, Cmx4PagesEditedAndWritten)
{
    module.Version = "4.09";
    module.AccessCode = "4321ab";
    module.Baud = 19200;
    std::memcpy(module.Image.data() + 756, "4321ab", 6);
    module.Image[762] = 0x12;
    module.Image[763] = 0x34;
    module.Image[764] = module.Image[765] = 0xFF;
    module.Image[866] = 0xFF;
    Start();
    ASSERT_NE(FormCMX4, nullptr);
    std::memcpy(PanelImage.data() + 756, "4321ab", 6);
    ASSERT_TRUE(ReadDone());
    TFormCMX4 *f = FormCMX4;
    f->PageControl1->SetActivePage(f->TabSheet1);
    f->PageControl1Change();
    EXPECT_EQ(f->EditHS->Text(), QStringLiteral("1234"));
    f->EditHS->setFocus();
    f->EditHS->SelectAll();
    ui::Type(f->EditHS, QStringLiteral("98"));
    EXPECT_EQ(f->EditHS->Color(), clChanged);
    f->PageControl1->SetActivePage(f->TabSheet2);
    f->PageControl1Change();
    ASSERT_TRUE(f->SG_pow->FocusCell(3, 5));
    f->SG_pow->setFocus();
    ui::Key(f->SG_pow, Qt::Key_S, QStringLiteral("s"));
    EXPECT_EQ(PanelImage[866], 0xEF);
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return module.BlocksWritten >= Blocks() && FormCMX4->Session().WriteBlock == -1 && CommState == stop_; }, 30000));
    EXPECT_EQ(module.Image[762], 0x98);
    EXPECT_EQ(module.Image[763], 0xFF);
    EXPECT_EQ(module.Image[866], 0xEF);
    ASSERT_TRUE(WaitFor([&] { return !FormCMX4->Session().EndPauseRunning(); }, 2000));
    f->PageControl1->SetActivePage(f->TabSheet1);
    f->PageControl1Change();
    EXPECT_EQ(f->EditHS->Color(), clWindow);
}

TEST_F(CmxSession, Lt2PagesEditedAndWritten)
{
    module.Version = "2.10";
    module.AccessCode = "000000";
    module.Baud = 9600;
    module.Image[150] = 0xFF;                                     // input 2 violated: no telephone
    std::memcpy(module.Image.data() + 656, "internet\0\0\0\0", 12);  // APN
    Start();
    ASSERT_NE(FormCMX4, nullptr);
    ASSERT_TRUE(ReadDone());
    TFormCMX4 *f = FormCMX4;
    f->PageControl1->SetActivePage(f->Tab_LT_pow);
    f->PageControl1Change();
    ASSERT_TRUE(f->SG_POW_LT4->FocusCell(2, 3));
    f->SG_POW_LT4->setFocus();
    ui::Key(f->SG_POW_LT4, Qt::Key_S, QStringLiteral("s"));
    EXPECT_EQ(PanelImage[150], 0xFB);
    EXPECT_TRUE(f->PageFields(f->Tab_LT_pow).FindCell(f->SG_POW_LT4, 2, 3)->Changed());
    f->PageControl1->SetActivePage(f->TabSheet_GPRS);
    f->PageControl1Change();
    EXPECT_EQ(f->Edit8->Text(), QStringLiteral("internet"));
    f->Edit8->setFocus();
    f->Edit8->SelectAll();
    ui::Type(f->Edit8, QStringLiteral("apn.pl"));
    EXPECT_EQ(f->Edit8->Color(), clChanged);
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return module.BlocksWritten >= Blocks() && FormCMX4->Session().WriteBlock == -1 && CommState == stop_; }, 8000));
    EXPECT_EQ(module.Image[150], 0xFB);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(module.Image.data()) + 656, 24), QByteArray("apn.pl").leftJustified(24, '\0'));
    ASSERT_TRUE(WaitFor([&] { return !FormCMX4->Session().EndPauseRunning(); }, 2000));
    f->PageControl1Change();
    EXPECT_EQ(f->Edit8->Color(), clWindow);
    EXPECT_FALSE(f->PageFields(f->Tab_LT_pow).FindCell(f->SG_POW_LT4, 2, 3)->Changed());
}

// A user's tour after a read: every page of the family shown in turn changes no byte and asks
// no save question; each page is painted (and kept as a picture when asked).
TEST_F(CmxSession, ViewingEveryPageAfterAReadKeepsTheImage)
{
    for (const char *v : {"4.09", "4.03", "1.09", "2.10"}) {
        SCOPED_TRACE(v);
        module.Version = v;
        module.AccessCode = "000000";
        module.Baud = 9600;
        module.Requests.clear();
        if (module.Version.startsWith('4')) std::memcpy(module.Image.data() + 756, "000000", 6);
        Start();
        ASSERT_NE(FormCMX4, nullptr);
        if (module.Version.startsWith('4')) std::memcpy(PanelImage.data() + 756, "000000", 6);
        const bool done = ReadDone();
        if (!done) for (const auto &r : module.Requests) std::printf("req %d baud %d ans %d\n", r.Code, r.Baud, r.Answered);
        if (!done) std::printf("%s\n", qPrintable(LogLines().mid(LogLines().size()-30).join('\n')));
        ASSERT_TRUE(done);
        shown.clear();
        TFormCMX4 *f = FormCMX4;
        f->resize(1000, 720);
        const QByteArray before(reinterpret_cast<const char *>(PanelImage.data()), 1024);
        int page = 0;
        for (int i = 0; i < f->PageControl1->PageCount(); ++i) {
            TTabSheet *t = f->PageControl1->Pages(i);
            if (!t->TabVisible()) continue;
            f->PageControl1->SetActivePage(t);
            f->PageControl1Change();
            Pump(5);
            KeepShot(f, QStringLiteral("cmx_tour_%1_%2.png").arg(QString::fromLatin1(v).remove('.')).arg(++page));
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data()), 1024), before) << t->objectName().toStdString();
        }
        EXPECT_EQ(page, module.Version.startsWith('1') ? 1 : 3);
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        f->close();
        ASSERT_TRUE(WaitFor([&] { return SessionGone(); }));
    }
}

// CMX LT-1 and the CMX-4 control page as a user works them: read, type, Write, Save, Open.
TEST_F(CmxSession, LtAndControlPagesTypedWrittenSavedAndOpened)
{
    for (const char *v : {"1.09", "4.09"}) {
        SCOPED_TRACE(v);
        module.Version = v;
        module.AccessCode = "000000";
        module.Baud = 4800;
        module.Requests.clear();
        module.BlocksWritten = 0;
        const bool lt = module.Version.startsWith('1');
        if (!lt) std::memcpy(module.Image.data() + 756, "000000", 6);
        Start();
        ASSERT_NE(FormCMX4, nullptr);
        if (!lt) std::memcpy(PanelImage.data() + 756, "000000", 6);
        ASSERT_TRUE(ReadDone());
        TFormCMX4 *f = FormCMX4;
        TMaskEdit *phone = f->LtPhone[0];
        if (lt) {
            f->PageControl1->SetActivePage(f->TabSheet3);
            f->PageControl1Change();
            phone->setFocus();
            phone->SelectAll();
            ui::Key(phone, Qt::Key_Delete);
            ui::Type(phone, QStringLiteral("#12x3"));  // "x" is no number key
            EXPECT_EQ(phone->Text(), QStringLiteral("#123"));
            EXPECT_EQ(phone->Color(), clChanged);
            f->MaskEdit6->setFocus();
            f->MaskEdit6->SelectAll();
            ui::Key(f->MaskEdit6, Qt::Key_Delete);
            ui::Type(f->MaskEdit6, QStringLiteral("9876"));
            EXPECT_EQ(f->MaskEdit6->Color(), clChanged);
        } else {
            f->PageControl1->SetActivePage(f->TabSheet4);
            f->PageControl1Change();
            ASSERT_TRUE(f->SG_ster->FocusCell(2, 3));
            f->SG_ster->setFocus();
            f->SG_ster->ShowEditor();
            ASSERT_TRUE(f->SG_ster->EditorMode());
            f->SG_ster->InplaceEditor()->SelectAll();
            ui::Key(f->SG_ster->InplaceEditor(), Qt::Key_Delete);
            ui::Type(f->SG_ster->InplaceEditor(), QStringLiteral("12"));
            f->SG_ster->HideEditor();
            EXPECT_TRUE(f->PageFields(f->TabSheet4).FindCell(f->SG_ster, 2, 3)->Changed());
        }
        Form1->ToolButtonWRClick(nullptr);
        ASSERT_TRUE(WaitFor([&] { return module.BlocksWritten >= Blocks() && FormCMX4->Session().WriteBlock == -1 && CommState == stop_ &&
                                         !FormCMX4->Session().EndPauseRunning(); }, 15000));
        if (lt) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(module.Image.data()) + 40, 3), QByteArray::fromHex("A123FF"));
            EXPECT_EQ(module.Image[30], 0x98);
            EXPECT_EQ(module.Image[31], 0x76);
            EXPECT_EQ(phone->Color(), clWindow);
        } else {
            EXPECT_EQ(module.Image[818], 0x12);
            EXPECT_EQ(module.Image[819], 0xFF);
            EXPECT_FALSE(f->PageFields(f->TabSheet4).FindCell(f->SG_ster, 2, 3)->Changed());
        }
        // Saved and opened again: the family, version and typed values come back, unchanged.
        fileAnswer = QDir(tmp.path()).filePath(QStringLiteral("lt%1").arg(lt));
        answer = T10Dlg::No;
        ASSERT_TRUE(Form1->SaveDataAs());
        Form1->KV10V4plus1Click(Form1->KV10V4plus1);
        ASSERT_TRUE(WaitFor([] { return FormCMX4 == nullptr; }));
        fileAnswer = QDir(tmp.path()).filePath(QStringLiteral("lt%1.KF4").arg(lt));
        Form1->Otwrz1Click(nullptr);
        ASSERT_NE(FormCMX4, nullptr);
        f = FormCMX4;
        EXPECT_EQ(TFormCMX4::DataVersion, QString::fromLatin1(module.Version));
        EXPECT_EQ(f->TabSheet3->TabVisible(), lt);
        if (lt) {
            f->PageControl1->SetActivePage(f->TabSheet3);
            f->PageControl1Change();
            EXPECT_EQ(f->LtPhone[0]->Text(), QStringLiteral("#123"));
            EXPECT_EQ(f->LtPhone[0]->Color(), clWindow);
        } else {
            f->PageControl1->SetActivePage(f->TabSheet4);
            f->PageControl1Change();
            EXPECT_EQ(f->SG_ster->Cells(2, 3), QStringLiteral("12"));
        }
        f->close();
        ASSERT_TRUE(WaitFor([&] { return SessionGone(); }));
    }
}

namespace {
// Ctrl+Z pressed in the service-password edit is the menu's Write: the module gets the
// password as read and the edit keeps it.
TEST_F(CmxSession, WriteShortcutInTheServicePasswordEditWritesThePasswordAsRead)
{
    module.Version = "4.09";
    module.AccessCode = "4321ab";
    module.Baud = 19200;
    std::memcpy(module.Image.data() + 756, "4321ab", 6);
    const std::uint8_t password[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(module.Image.data() + 762, password, 4);
    Start();
    ASSERT_NE(FormCMX4, nullptr);
    std::memcpy(PanelImage.data() + 756, "4321ab", 6);
    ASSERT_TRUE(ReadDone());
    TFormCMX4 *f = FormCMX4;
    f->PageControl1->SetActivePage(f->TabSheet1);
    f->PageControl1Change();
    ASSERT_EQ(f->EditHS->Text(), QStringLiteral("12345678"));
    Form1->activateWindow();
    f->EditHS->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Form1 && f->EditHS->hasFocus(); }, 5000));
    std::memset(module.Image.data() + 762, 0, 4);  // what the write brings back is seen
    // The item as the menu's last opening left it, before the data came: the key brings it up to date.
    Form1->Zapis1->setEnabled(false);
    const int written = module.BlocksWritten;
    EXPECT_TRUE(ui::ShortcutKey(f->EditHS, Qt::Key_Z, Qt::ControlModifier));
    ASSERT_TRUE(WaitFor([&] { return module.BlocksWritten >= written + Blocks() && FormCMX4->Session().WriteBlock == -1 &&
                                     CommState == stop_; }, 30000));
    EXPECT_EQ(std::memcmp(module.Image.data() + 762, password, 4), 0);
    EXPECT_EQ(f->EditHS->Text(), QStringLiteral("12345678"));
    EXPECT_EQ(std::memcmp(PanelImage.data() + 762, password, 4), 0);
}
}  // namespace

namespace {
// A field edited around reads: the toolbar's read and write, each waited for to its end, and
// the focus in a field of the main window.
struct CmxFieldSession : CmxSession {
    bool ReadAgain()
    {
        const int reads = Count(0x03);
        Form1->ToolButtonRdClick(nullptr);
        return WaitFor([&] { return Count(0x03) >= reads + Blocks() && FormCMX4->Session().ReadBlock == -1 && CommState == stop_ &&
                                    !FormCMX4->Session().EndPauseRunning(); }, 20000);
    }
    bool Write()
    {
        const int written = module.BlocksWritten;
        Form1->ToolButtonWRClick(nullptr);
        return WaitFor([&] { return module.BlocksWritten >= written + Blocks() && FormCMX4->Session().WriteBlock == -1 &&
                                    CommState == stop_; }, 30000);
    }
    bool Focused(QWidget *w)
    {
        Form1->activateWindow();
        w->setFocus();
        return WaitFor([&] { return QApplication::activeWindow() == Form1 && w->hasFocus(); }, 5000);
    }
};

// The module's data changed and read twice while the focus stays in a field; Esc, then
// Write: the module gets what was read last, not what the field had before the reads.
struct CmxReadsUnderFocus : CmxFieldSession {
    void SetUp() override
    {
        CmxSession::SetUp();
        module.Version = "4.09";
        module.AccessCode = "4321ab";
        module.Baud = 19200;
        std::memcpy(module.Image.data() + 756, "4321ab", 6);
    }
    // The service password read (from first, the module's bytes at 762) and its field focused;
    // the editor started and read whole first when it is not open.
    bool ServicePasswordFocused(const std::uint8_t *first, const char *text)
    {
        std::memcpy(module.Image.data() + 762, first, 4);
        if (!FormCMX4) {
            Start();
            if (!FormCMX4) return false;
            std::memcpy(PanelImage.data() + 756, "4321ab", 6);
            if (!ReadDone()) return false;
        } else if (!ReadAgain()) {
            return false;
        }
        TFormCMX4 *f = FormCMX4;
        f->PageControl1->SetActivePage(f->TabSheet1);
        f->PageControl1Change();
        EXPECT_EQ(f->EditHS->Text(), QString::fromLatin1(text));
        return f->EditHS->Text() == QString::fromLatin1(text) && Focused(f->EditHS);
    }
};
}  // namespace

TEST_F(CmxReadsUnderFocus, EscapeInTheServicePasswordAfterTwoReadsWritesTheLastRead)
{
    const std::uint8_t first[4] = {0x12, 0x34, 0x56, 0x78}, second[4] = {0x87, 0x65, 0x43, 0x21},
                       third[4] = {0x11, 0x22, 0x33, 0x44};
    ASSERT_TRUE(ServicePasswordFocused(first, "12345678"));
    TFormCMX4 *f = FormCMX4;
    for (const std::uint8_t *v : {second, third}) {
        std::memcpy(module.Image.data() + 762, v, 4);
        ASSERT_TRUE(ReadAgain());
        ASSERT_TRUE(f->EditHS->hasFocus());
    }
    ASSERT_EQ(f->EditHS->Text(), QStringLiteral("11223344"));
    ui::Key(f->EditHS, Qt::Key_Escape, QString(QChar(27)));
    EXPECT_EQ(f->EditHS->Text(), QStringLiteral("11223344"));
    std::memset(module.Image.data() + 762, 0, 4);
    ASSERT_TRUE(Write());
    EXPECT_EQ(std::memcmp(module.Image.data() + 762, third, 4), 0);
}

// The service password typed, then a read that brings exactly what was typed: the read value
// is the field's original, so Escape (or Ctrl+Z) keeps it and Write sends it, never the text
// from before the typing.
TEST_F(CmxReadsUnderFocus, EscapeOrUndoAfterAReadThatConfirmsTheTypingWritesTheRead)
{
    const std::uint8_t first[4] = {0x12, 0x34, 0x56, 0x78}, typed[4] = {0x87, 0x65, 0x43, 0x21};
    for (bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "Ctrl+Z" : "Escape");
        ASSERT_TRUE(ServicePasswordFocused(first, "12345678"));
        TFormCMX4 *f = FormCMX4;
        f->EditHS->SelectAll();
        ui::Type(f->EditHS, QStringLiteral("87654321"));
        ASSERT_EQ(std::memcmp(PanelImage.data() + 762, typed, 4), 0);
        std::memcpy(module.Image.data() + 762, typed, 4);
        answer = T10Dlg::No;
        ASSERT_TRUE(ReadAgain());
        ASSERT_TRUE(f->EditHS->hasFocus());
        if (undo)
            ui::Key(f->EditHS, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
        else
            ui::Key(f->EditHS, Qt::Key_Escape, QString(QChar(27)));
        EXPECT_EQ(f->EditHS->Text(), QStringLiteral("87654321"));
        std::memset(module.Image.data() + 762, 0, 4);
        ASSERT_TRUE(Write());
        EXPECT_EQ(std::memcmp(module.Image.data() + 762, typed, 4), 0);
    }
}

// The modem-format list open while a read brings another format, then closed by a click on the
// toolbar's Zapis: the module gets the format read.
TEST_F(CmxReadsUnderFocus, AListOpenAcrossAReadThenZapisWritesTheValueRead)
{
    module.Image[882] = 5;
    Start();
    ASSERT_NE(FormCMX4, nullptr);
    std::memcpy(PanelImage.data() + 756, "4321ab", 6);
    ASSERT_TRUE(ReadDone());
    TFormCMX4 *f = FormCMX4;
    f->PageControl1->SetActivePage(f->TabSheet1);
    f->PageControl1Change();
    TComboBox *c = f->ComboBox1;
    ASSERT_EQ(c->ItemIndex(), 5);
    ASSERT_TRUE(Focused(c));
    c->showPopup();
    ASSERT_TRUE(WaitFor([&] { return c->view()->isVisible(); }, 5000));
    module.Image[882] = 7;
    ASSERT_TRUE(ReadAgain());
    ASSERT_TRUE(c->view()->isVisible());
    EXPECT_EQ(c->view()->currentIndex().row(), 7);
    // The press on the toolbar closes the list first.
    QWidget *popup = c->view()->window();
    const QPoint g = Form1->mapToGlobal(QPoint(10, 10));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(popup->mapFromGlobal(g)), QPointF(g), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(popup, &press);
    ASSERT_TRUE(WaitFor([&] { return !c->view()->isVisible(); }, 5000));
    EXPECT_EQ(c->ItemIndex(), 7);
    module.Image[882] = 0xAA;
    ASSERT_TRUE(Write());
    EXPECT_EQ(module.Image[882], 7);
}

// An SMS command word typed into its cell, the word read anew with the editor open: the
// editor shows what was read, and Esc then Write send it.
TEST_F(CmxReadsUnderFocus, EscapeInAnOpenCellEditorAfterAReadWritesTheRead)
{
    const int at = CmxCommandCodeAddress(1, 1);
    ASSERT_NE(at, 65535);
    std::memcpy(module.Image.data() + at, "ALARM1", 6);
    Start();
    ASSERT_NE(FormCMX4, nullptr);
    std::memcpy(PanelImage.data() + 756, "4321ab", 6);
    ASSERT_TRUE(ReadDone());
    TFormCMX4 *f = FormCMX4;
    f->PageControl1->SetActivePage(f->TabSheet4);
    f->PageControl1Change();
    ASSERT_TRUE(f->SG_ster->FocusCell(1, 1));
    ASSERT_TRUE(Focused(f->SG_ster));
    ui::Key(f->SG_ster, Qt::Key_F2);
    ASSERT_TRUE(f->SG_ster->EditorMode());
    TInplaceEdit *ed = f->SG_ster->InplaceEditor();
    ed->SetSelStart(0);
    ui::Type(ed, QStringLiteral("Q"));
    ASSERT_EQ(std::memcmp(PanelImage.data() + at, "QLARM1", 6), 0);
    std::memcpy(module.Image.data() + at, "BRAVO1", 6);
    answer = T10Dlg::No;  // the typed change is not saved first
    ASSERT_TRUE(ReadAgain());
    ASSERT_TRUE(f->SG_ster->EditorMode());
    EXPECT_EQ(ed->Text(), QStringLiteral("BRAVO1"));
    ui::Key(QApplication::focusWidget(), Qt::Key_Escape, QString(QChar(27)));
    EXPECT_EQ(std::memcmp(PanelImage.data() + at, "BRAVO1", 6), 0);
    std::memset(module.Image.data() + at, 0, 6);
    ASSERT_TRUE(Write());
    EXPECT_EQ(std::memcmp(module.Image.data() + at, "BRAVO1", 6), 0);
}

namespace {
// A field with a rule for leaving it after a change, changed by the user; the module's value
// then read with the focus still in the field is one the rule would change. Leaving the field
// (a click elsewhere, Tab, Enter) and writing give the module what was read.
enum class TLeave { Click, Tab, Enter };
struct LeftAfterReadCase {
    const char *name;
    const char *version, *access;
    int baud;
    TTabSheet *TFormCMX4::*page;
    std::function<QWidget *(TFormCMX4 *)> field, elsewhere;
    int at;
    QByteArray before, typed, read;  // the module's bytes, the user's keys, the bytes read then
    QByteArray afterTyping;
};
using TLeftAfterRead = std::tuple<LeftAfterReadCase, TLeave>;
struct CmxLeftAfterRead : CmxFieldSession, ::testing::WithParamInterface<TLeftAfterRead> {
    bool StartAndRead(const LeftAfterReadCase &c)
    {
        module.Version = c.version;
        module.AccessCode = c.access;
        module.Baud = c.baud;
        const bool cmx4 = module.Version.startsWith('4');
        if (cmx4) std::memcpy(module.Image.data() + 756, "4321ab", 6);
        std::memcpy(module.Image.data() + c.at, c.before.constData(), size_t(c.before.size()));
        Start();
        if (!FormCMX4) return false;
        if (cmx4) std::memcpy(PanelImage.data() + 756, "4321ab", 6);
        return ReadDone();
    }
    // The user's keys: digits over the field's first places, or a new number in a spin edit.
    void TypeInto(QWidget *w, const QString &keys)
    {
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) spin->selectAll();
        else if (auto *e = dynamic_cast<TMaskEdit *>(w)) e->SetSelStart(0);
        ui::Type(w, keys);
    }
    void Leave(TLeave how, QWidget *w, QWidget *elsewhere)
    {
        switch (how) {
        case TLeave::Click: ui::Click(elsewhere, elsewhere->rect().center()); break;
        case TLeave::Tab: ui::Key(w, Qt::Key_Tab, QStringLiteral("\t")); break;
        case TLeave::Enter: ui::Key(w, Qt::Key_Return, QString(QChar(13))); break;
        }
    }
    QByteArray Bytes(int at, int n) const { return QByteArray(reinterpret_cast<const char *>(PanelImage.data()) + at, n); }
    QByteArray ModuleBytes(int at, int n) const { return QByteArray(reinterpret_cast<const char *>(module.Image.data()) + at, n); }
};
void PrintTo(const LeftAfterReadCase &c, std::ostream *os) { *os << c.name; }
QWidget *ClickTarget(TStringGrid *g) { return g->viewport(); }
std::string LeftAfterReadName(const ::testing::TestParamInfo<TLeftAfterRead> &i)
{
    static const char *const how[] = {"Click", "Tab", "Enter"};
    return std::string(std::get<0>(i.param).name) + how[int(std::get<1>(i.param))];
}
}  // namespace

TEST_P(CmxLeftAfterRead, TheModuleGetsWhatWasRead)
{
    const auto &[c, how] = GetParam();
    ASSERT_TRUE(StartAndRead(c));
    TFormCMX4 *f = FormCMX4;
    f->PageControl1->SetActivePage(f->*c.page);
    f->PageControl1Change();
    QWidget *w = c.field(f);
    ASSERT_TRUE(w->isVisible() && w->isEnabled());
    ASSERT_TRUE(Focused(w));
    TypeInto(w, QString::fromLatin1(c.typed));
    ASSERT_EQ(Bytes(c.at, c.read.size()).toHex(), c.afterTyping.toHex());
    std::memcpy(module.Image.data() + c.at, c.read.constData(), size_t(c.read.size()));
    answer = T10Dlg::No;  // the typed change is not saved first
    ASSERT_TRUE(ReadAgain());
    ASSERT_TRUE(w->hasFocus());
    ASSERT_EQ(Bytes(c.at, c.read.size()).toHex(), c.read.toHex());
    QWidget *elsewhere = c.elsewhere(f);
    Leave(how, w, elsewhere);
    if (how != TLeave::Enter) {
        ASSERT_TRUE(WaitFor([&] { return !w->hasFocus(); }, 5000));
    }
    EXPECT_EQ(Bytes(c.at, c.read.size()).toHex(), c.read.toHex());
    std::memset(module.Image.data() + c.at, 0xAA, size_t(c.read.size()));
    ASSERT_TRUE(Write());
    EXPECT_EQ(ModuleBytes(c.at, c.read.size()).toHex(), c.read.toHex());
    if (how == TLeave::Enter) {
        // Enter left the focus in the field: leaving it now changes nothing either.
        ui::Key(w, Qt::Key_Tab, QStringLiteral("\t"));
        ASSERT_TRUE(WaitFor([&] { return !w->hasFocus(); }, 5000));
        EXPECT_EQ(Bytes(c.at, c.read.size()).toHex(), c.read.toHex());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, CmxLeftAfterRead,
    ::testing::Combine(
        ::testing::Values(
            // "Transmisja testowa co:": beyond the limits becomes 00 00 00 when a changed period is left.
            LeftAfterReadCase{"Cmx409Period", "4.09", "4321ab", 19200, &TFormCMX4::TabSheet2,
                              [](TFormCMX4 *f) -> QWidget * { return f->MaskEdit17; },
                              [](TFormCMX4 *f) -> QWidget * { return ClickTarget(f->SG_pow); }, 916,
                              QByteArray("\x01\x02\x03", 3), "1", QByteArray("\x32\x10\x00", 3),
                              QByteArray("\x11\x02\x03", 3)},
            // Hours and minutes: minutes above 59 become 59 when a changed period is left.
            LeftAfterReadCase{"Cmx405Period", "4.05", "4321ab", 19200, &TFormCMX4::TabSheet2,
                              [](TFormCMX4 *f) -> QWidget * { return f->MaskEdit4; },
                              [](TFormCMX4 *f) -> QWidget * { return ClickTarget(f->SG_pow); }, 916,
                              QByteArray("\x01\x02", 2), "2", QByteArray("\x12\x75", 2), QByteArray("\x21\x02", 2)},
            // A station port below 1000 becomes 1000 when a changed port is left.
            LeftAfterReadCase{"Lt2Port1", "2.10", "000000", 9600, &TFormCMX4::TabSheet_GPRS,
                              [](TFormCMX4 *f) -> QWidget * { return f->SE_Port; },
                              [](TFormCMX4 *f) -> QWidget * { return ClickTarget(f->StringGrid5); }, 636, QByteArray("\x04\xD2", 2), "81",
                              QByteArray("\x00\x50", 2), QByteArray("\x00\x51", 2)},
            LeftAfterReadCase{"Lt2Port2", "2.10", "000000", 9600, &TFormCMX4::TabSheet_GPRS,
                              [](TFormCMX4 *f) -> QWidget * { return f->SpinEdit5; },
                              [](TFormCMX4 *f) -> QWidget * { return ClickTarget(f->StringGrid5); }, 638, QByteArray("\x04\xD2", 2), "81",
                              QByteArray("\x00\x50", 2), QByteArray("\x00\x51", 2)},
            // LT "co:": beyond 31 days, 24 hours or 59 minutes becomes 00 00 00 when a changed period is left.
            LeftAfterReadCase{"Lt2Period", "2.10", "000000", 9600, &TFormCMX4::TabSheet3,
                              [](TFormCMX4 *f) -> QWidget * { return f->MaskEdit15; },
                              [](TFormCMX4 *f) -> QWidget * { return ClickTarget(f->StringGrid2); }, 37, QByteArray("\x01\x02\x03", 3), "1",
                              QByteArray("\x32\x10\x00", 3), QByteArray("\x11\x02\x03", 3)},
            // LT-1 1.06 "co:" hh:mm: a changed period left shows what is stored (here what was read).
            LeftAfterReadCase{"Lt1Period", "1.06", "000000", 4800, &TFormCMX4::TabSheet3,
                              [](TFormCMX4 *f) -> QWidget * { return f->MaskEdit11; },
                              [](TFormCMX4 *f) -> QWidget * { return ClickTarget(f->StringGrid2); }, 37, QByteArray("\x01\x02", 2), "2",
                              QByteArray("\x12\xAB", 2), QByteArray("\x21\x02", 2)}),
        ::testing::Values(TLeave::Click, TLeave::Tab, TLeave::Enter)),
    LeftAfterReadName);

// CMX 4.05: minutes typed above 59 become 59 when the period is left (the user's change); the
// rule's own refresh is no change of the user, so reading 12 75 and clicking away, with no key
// typed since, writes 12 75.
TEST_F(CmxLeftAfterRead, TheRulesOwnRefreshIsNoChangeOfTheUser)
{
    LeftAfterReadCase c{"", "4.05", "4321ab", 19200, &TFormCMX4::TabSheet2, nullptr, nullptr, 916,
                        QByteArray("\x01\x02", 2), "", QByteArray(), QByteArray()};
    ASSERT_TRUE(StartAndRead(c));
    TFormCMX4 *f = FormCMX4;
    f->PageControl1->SetActivePage(f->TabSheet2);
    f->PageControl1Change();
    ASSERT_TRUE(Focused(f->MaskEdit4));
    f->MaskEdit4->SetSelStart(0);
    ui::Type(f->MaskEdit4, QStringLiteral("0175"));
    ASSERT_EQ(Bytes(916, 2).toHex(), "0175");
    ui::Key(f->MaskEdit4, Qt::Key_Tab, QStringLiteral("\t"));
    ASSERT_TRUE(WaitFor([&] { return !f->MaskEdit4->hasFocus(); }, 5000));
    EXPECT_EQ(Bytes(916, 2).toHex(), "0159");
    EXPECT_EQ(f->MaskEdit4->Text(), QStringLiteral("0159"));
    ASSERT_TRUE(Focused(f->MaskEdit4));
    for (int pass = 0; pass < 2; ++pass) {
        module.Image[916] = 0x12;
        module.Image[917] = 0x75;
        answer = T10Dlg::No;
        ASSERT_TRUE(ReadAgain());
        ASSERT_TRUE(f->MaskEdit4->hasFocus());
        ui::Click(f->SG_pow->viewport(), f->SG_pow->viewport()->rect().center());
        ASSERT_TRUE(WaitFor([&] { return !f->MaskEdit4->hasFocus(); }, 5000));
        EXPECT_EQ(Bytes(916, 2).toHex(), "1275") << pass;
        module.Image[916] = module.Image[917] = 0xAA;
        ASSERT_TRUE(Write());
        EXPECT_EQ(ModuleBytes(916, 2).toHex(), "1275") << pass;
        ASSERT_TRUE(Focused(f->MaskEdit4));
    }
}

// A new template against a module that refuses its DWNL password: the module's own password
// typed in two parts with an identify answer between them logs in. The answer, which changes
// nothing the page shows, does not fill the page again (a byte changed behind it stays unshown).
TEST_F(CmxReadsUnderFocus, APasswordTypedInTwoPartsAroundAnIdentifyAnswerLogsIn)
{
    module.AccessCode = "PASS12";
    std::memcpy(module.Image.data() + 756, "PASS12", 6);
    Start();
    ASSERT_NE(FormCMX4, nullptr);
    TFormCMX4 *f = FormCMX4;
    const auto answered = [&](std::uint8_t code) {
        int n = 0;
        for (const auto &r : module.Requests) n += r.Code == code && r.Answered;
        return n;
    };
    // Refused: the module asks to be identified again every few ticks.
    ASSERT_TRUE(WaitFor([&] { return answered(0x01) >= 1 && !f->Session().ModuleVersion.isEmpty(); }, 10000));
    ASSERT_EQ(module.LoginsAccepted, 0);
    ASSERT_EQ(f->PageControl1->ActivePage(), f->TabSheet1);
    ASSERT_TRUE(Focused(f->EditHdwnl));
    f->EditHdwnl->SetSelStart(0);
    ui::Type(f->EditHdwnl, QStringLiteral("PA"));
    ASSERT_EQ(f->EditHdwnl->Text(), QStringLiteral("PA"));
    const QString service = f->EditHS->Text();
    const std::uint8_t behind[4] = {0x87, 0x65, 0x43, 0x21};
    std::memcpy(PanelImage.data() + 762, behind, 4);
    // An identify answer, and a log-in request sent after it was taken.
    const int identified = answered(0x00);
    ASSERT_TRUE(WaitFor([&] {
        if (answered(0x00) <= identified) return false;
        int identify = -1, login = -1;
        for (int i = 0; i < module.Requests.size(); ++i) {
            if (module.Requests[i].Code == 0x00) identify = i;
            if (module.Requests[i].Code == 0x01) login = i;
        }
        return login > identify;
    }, 15000));
    ASSERT_EQ(module.LoginsAccepted, 0);
    EXPECT_EQ(f->EditHS->Text(), service);
    ASSERT_TRUE(f->EditHdwnl->hasFocus());
    ui::Type(f->EditHdwnl, QStringLiteral("SS12"));
    EXPECT_EQ(f->EditHdwnl->Text(), QStringLiteral("PASS12"));
    EXPECT_TRUE(WaitFor([&] { return module.LoginsAccepted >= 1 && f->Session().LoggedIn; }, 15000));
    EXPECT_EQ(std::memcmp(PanelImage.data() + 756, "PASS12", 6), 0);
}

namespace {
// The module late or silent for some ticks at one step of the session.
enum class TFaultStep { Identify, LogIn, Read };
enum class TFaultKind { Late, Silent };
using FaultCase = std::tuple<const char *, TFaultStep, TFaultKind, int>;  // version, step, kind, ticks

// A module of the version at 4800 bit/s, with the access code its family logs in with, and a
// log watched for the moment to arm a fault.
struct CmxWatchedSession : CmxSession {
    void TearDown() override
    {
        SetLogSink(nullptr);
        CmxSession::TearDown();
    }
    void Module(const char *version)
    {
        module.Version = version;
        module.AccessCode = module.Version.startsWith('4') ? QByteArray() : QByteArray("000000");
        module.Baud = 4800;
    }
    // Logged in and read to the end, the images holding the module's first blocks.
    bool LoggedInAndRead(int blocks) const
    {
        return FormCMX4 && FormCMX4->Session().LoggedIn && FormCMX4->Session().ReadBlock == -1 && CommState == stop_ &&
               !FormCMX4->Session().EndPauseRunning() && ImageEqualsModule(blocks);
    }
    // The requests the module got: code, speed, "-" when unanswered.
    std::string Sent() const
    {
        QString sent;
        for (const auto &r : module.Requests)
            sent += QStringLiteral("%1@%2%3 ").arg(r.Code, 2, 16, QLatin1Char('0')).arg(r.Baud).arg(r.Answered ? "" : "-");
        return sent.toStdString();
    }
};
struct CmxLateOrSilent : CmxWatchedSession, ::testing::WithParamInterface<FaultCase> {};

const char *const kLinkFailure = "Centrala alarmowa nie odpowiada.";

std::string FaultCaseName(const FaultCase &c)
{
    static const char *const steps[] = {"Identify", "LogIn", "Read"};
    return std::string("v") + QString::fromLatin1(std::get<0>(c)).remove('.').toStdString() + "_" +
           steps[int(std::get<1>(c))] + (std::get<2>(c) == TFaultKind::Late ? "_Late" : "_Silent") +
           std::to_string(std::get<3>(c));
}
}

// Whatever the ticks without an answer do (a request asked again, the speed hunted on the fourth,
// the module forgotten, its late answers coming after that), the session ends with the module's data read whole; a read given up on the way
// says so and leaves the images as they were, and nothing else is shown.
TEST_P(CmxLateOrSilent, TheReadEndsWithTheModulesDataOrAMessage)
{
    const auto [version, step, kind, ticks] = GetParam();
    Module(version);
    auto arm = [&, kind = kind, ticks = ticks] {
        if (kind == TFaultKind::Silent) {
            module.DropCount = ticks;  // one request a tick
        } else {
            module.LateCount = 1;      // the requests asked meanwhile are answered behind it
            module.LateMs = ticks * TFormCMX4::TickMs + TFormCMX4::TickMs / 2;
        }
    };
    // Armed as the program asks: the first identification, the first log-in, block 5.
    const QString line = step == TFaultStep::LogIn ? QStringLiteral("Tx : 24 30 31 ") : QStringLiteral("Rd : 50?");
    bool armed = step == TFaultStep::Identify;
    if (armed) arm();
    SetLogSink([&](const QString &l) {
        if (armed || !l.startsWith(line)) return;
        armed = true;
        arm();
    });
    for (int i = 0; i < 1024; ++i) module.Image[std::size_t(i)] = std::uint8_t((i * 11 + 5) & 0xFF);
    Start();
    ASSERT_NE(FormCMX4, nullptr);
    const int blocks = Blocks();
    const bool done = WaitFor([&] { return TFormCMX4::DataVersion == QString::fromLatin1(module.Version) && LoggedInAndRead(blocks); },
                              20000);
    SetLogSink(nullptr);
    const std::string sent = Sent();
    ASSERT_TRUE(armed);
    ASSERT_TRUE(done) << "requests: " << sent;
    const int abandoned = int(LogLines().filter(QStringLiteral("read abandoned")).size());
    if (abandoned > 0) {
        EXPECT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    }
    for (const QString &s : shown) EXPECT_EQ(s, QString::fromLatin1(kLinkFailure));
    EXPECT_EQ(shown.isEmpty(), abandoned == 0) << "requests: " << sent;
    // Before the read no transfer runs that could be given up, whatever comes late.
    if (step != TFaultStep::Read) {
        EXPECT_EQ(abandoned, 0) << "requests: " << sent;
    }
    EXPECT_EQ(BaudRates[ModuleBaudIndex], 4800);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CmxLateOrSilent,
    ::testing::Combine(::testing::Values("4.09", "2.10", "1.09"),
                       ::testing::Values(TFaultStep::Identify, TFaultStep::LogIn, TFaultStep::Read),
                       ::testing::Values(TFaultKind::Late, TFaultKind::Silent), ::testing::Values(1, 2, 3, 5)),
    [](const ::testing::TestParamInfo<FaultCase> &i) { return FaultCaseName(i.param); });

namespace {
// A status answer that comes late, for a module this session no longer knows.
enum class TStaleWhere { ClosedEditor, SpeedChange };
struct StaleCase {
    const char *version;
    std::uint8_t answer;  // 0x85 status or 0x8D extended status
    TStaleWhere where;
};
struct CmxStaleStatus : CmxWatchedSession, ::testing::WithParamInterface<StaleCase> {};
}

// The status answer of a closed editor reaching the next one, or of a module forgotten at a
// speed change reaching the search: neither logs in, so the module found is logged in and
// read, never polled with data it did not give.
TEST_P(CmxStaleStatus, NeverTakesThePlaceOfTheLogInAndItsRead)
{
    const StaleCase c = GetParam();
    const TStaleWhere where = c.where;
    Module(c.version);
    Start();
    ASSERT_TRUE(ReadDone());
    ASSERT_TRUE(ImageEqualsModule(Blocks()));
    // Other data in the module: only a new read brings them.
    for (int i = 0; i < 1024; ++i) module.Image[std::size_t(i)] = std::uint8_t((i * 13 + 101) & 0xFF);
    if (module.Version.startsWith('4')) std::memset(module.Image.data() + 756, 0, 6);  // the password as logged in
    const int logins = Count(0x01);
    int from = 0;
    if (where == TStaleWhere::ClosedEditor) {
        // The answer to the closed editor's last status request comes once the next one has begun.
        const QString line = QStringLiteral("Tx : 24 30 ") + QLatin1String(c.answer == 0x85 ? "35" : "44");
        bool armed = false;
        SetLogSink([&](const QString &l) {
            if (armed || !l.startsWith(line)) return;
            armed = true;
            module.LateCount = 1;
            module.LateMs = 3 * TFormCMX4::TickMs;
        });
        ASSERT_TRUE(WaitFor([&] { return armed && module.LateCount == 0; }, 5000));
        SetLogSink(nullptr);
        from = int(LogLines().size());
        FormCMX4->close();
        ASSERT_TRUE(WaitFor([] { return FormCMX4 == nullptr; }));
        Start();
        ASSERT_NE(FormCMX4, nullptr);
        // The new command offers the data read for saving first.
        EXPECT_EQ(shown, QStringList{QStringLiteral("Dane nie zostały zapisane w pliku. Zapisać je?")});
        shown.clear();
    } else {
        // The module falls silent; as the hunt comes back to its speed, a status answer of the
        // module as it was comes before the module answers again.
        module.Silent = true;
        ASSERT_TRUE(WaitFor([] { return ModuleBaudIndex != 4; }, 5000));
        ASSERT_TRUE(WaitFor([] { return ModuleBaudIndex == 4; }, 10000));
        from = int(LogLines().size());
        QByteArray stale(c.answer == 0x85 ? 4 : 29, '\0');
        stale[0] = char(c.answer);
        pty.Write(TCmxModule::Frame(stale));
        module.Silent = false;
    }
    SetLogSink(nullptr);
    const bool done = WaitFor([&] { return LoggedInAndRead(Blocks()); }, 20000);
    ASSERT_TRUE(done) << "requests: " << Sent();
    EXPECT_GT(Count(0x01), logins);
    // The stale answer did reach a session that had not asked for it, and answered none of its requests.
    const QStringList log = LogLines().mid(from);
    EXPECT_FALSE(log.filter(QStringLiteral(" dropped")).isEmpty()) << log.mid(0, 40).join('\n').toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Wheres, CmxStaleStatus,
    ::testing::Values(StaleCase{"4.09", 0x85, TStaleWhere::ClosedEditor}, StaleCase{"4.09", 0x8D, TStaleWhere::ClosedEditor},
                      StaleCase{"2.10", 0x85, TStaleWhere::ClosedEditor}, StaleCase{"1.09", 0x85, TStaleWhere::ClosedEditor},
                      StaleCase{"4.09", 0x85, TStaleWhere::SpeedChange}, StaleCase{"4.09", 0x8D, TStaleWhere::SpeedChange},
                      StaleCase{"2.10", 0x85, TStaleWhere::SpeedChange}, StaleCase{"1.09", 0x85, TStaleWhere::SpeedChange}),
    [](const ::testing::TestParamInfo<StaleCase> &i) {
        return std::string("v") + QString::fromLatin1(i.param.version).remove('.').toStdString() +
               (i.param.answer == 0x8D ? "_Extended" : "_Status") +
               (i.param.where == TStaleWhere::ClosedEditor ? "_ClosedEditor" : "_SpeedChange");
    });

namespace {
// A fault in the module's answer to one block request: the bytes read and then written are the
// module's own, never an answer taken for another request or one damaged inside.
enum class TBlockFault {
    ZeroAfter3,       // a 0x00 after the answer code's digits (the digits' sum unchanged)
    ZeroAfter10,      // ... after character 10
    ZeroAfter30,      // ... after character 30
    CrInside,         // a CR inside the digits
    DoubledBackToBack,// answered twice, back to back
    DoubledAfter60,   // answered twice, the copy 60 ms later (after the next request went out)
    LatePast,         // answered 1.5 ticks late: asked again, answered twice
    LateWithin,       // answered within its interval
    CutAfter12,       // cut after 12 characters, the rest never comes
};
struct BlockFaultCase {
    TBlockFault fault;
    int address;  // the block's address
    bool write;   // the fault in a write's acknowledgement, else in a read's answer
};
struct CmxBlockFault : CmxSession, ::testing::WithParamInterface<BlockFaultCase> {
    void Arm(TBlockFault f)
    {
        switch (f) {
        case TBlockFault::ZeroAfter3:
        case TBlockFault::ZeroAfter10:
        case TBlockFault::ZeroAfter30:
            module.InsertCount = 1;
            module.InsertAt = f == TBlockFault::ZeroAfter3 ? 3 : f == TBlockFault::ZeroAfter10 ? 10 : 30;
            module.InsertBytes = QByteArray(1, '\0');
            break;
        case TBlockFault::CrInside:
            module.InsertCount = 1;
            module.InsertAt = 4;
            module.InsertBytes = "\r";
            break;
        case TBlockFault::DoubledBackToBack:
        case TBlockFault::DoubledAfter60:
            module.TwiceCount = 1;
            module.TwiceGapMs = f == TBlockFault::DoubledBackToBack ? 0 : 60;
            break;
        case TBlockFault::LatePast:
        case TBlockFault::LateWithin:
            module.LateCount = 1;
            module.LateMs = f == TBlockFault::LatePast ? TFormCMX4::TickMs * 3 / 2 : TFormCMX4::TickMs / 3;
            break;
        case TBlockFault::CutAfter12:
            break;  // armed by the caller, for one answer

        }
    }
};

std::string BlockFaultName(const ::testing::TestParamInfo<BlockFaultCase> &i)
{
    static const char *const names[] = {"ZeroAfter3", "ZeroAfter10", "ZeroAfter30", "CrInside", "DoubledBackToBack",
                                        "DoubledAfter60", "LatePast", "LateWithin", "CutAfter12"};
    return std::string(i.param.write ? "Write_" : "Read_") + names[int(i.param.fault)] + "_" +
           QString::number(i.param.address, 16).toStdString();
}
}

// Every block request × a fault of its answer: a read stores the module's bytes (never a
// shifted block, nor the block before under the next one's address), a write leaves the
// module holding every block sent, and the write after a read writes what was read.
// Left out: the identify, log-in and status requests (their answers hold no data a
// later write carries; they are in the line-chaos rounds).
TEST_P(CmxBlockFault, TheModulesOwnBytesAreStoredAndWritten)
{
    const BlockFaultCase c = GetParam();
    TFormCMX4::TickMs = 200;
    TFormCMX4::QuietBeforeNextMs = 200;
    module.Version = "4.09";
    module.AccessCode = "";
    bool armed = false;
    bool cutOnce = false;
    const std::uint8_t code = c.write ? 0x04 : 0x03;
    module.BeforeAnswer = [&](const TCmxModule::TRequest &r) {
        if (cutOnce) {
            module.FaultCode = -1;
            cutOnce = false;
        }
        if (armed || r.Code != code || r.Address != c.address) return;
        armed = true;
        Arm(c.fault);
        if (c.fault == TBlockFault::CutAfter12) {
            module.FaultCode = code;
            module.CutChars = 12;
            cutOnce = true;
        }
    };
    Start();
    ASSERT_TRUE(ReadDone(20000));
    const int blocks = Blocks();
    EXPECT_TRUE(ImageEqualsModule(blocks));
    // The program's own data, different from the module's, written.
    for (int i = 0; i < 1024; ++i) PanelImage[std::size_t(i)] = std::uint8_t((i * 13 + 1) & 0xFF);
    std::memcpy(PanelImage.data() + 756, module.Image.data() + 756, 6);  // the log-in code kept
    const TPanelImage sent = PanelImage;
    const int written = module.BlocksWritten;
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return module.BlocksWritten >= written + blocks && FormCMX4->Session().WriteBlock == -1 &&
                                     CommState == stop_ && !FormCMX4->Session().EndPauseRunning(); }, 20000));
    ASSERT_EQ(armed, true);
    EXPECT_EQ(std::memcmp(module.Image.data(), sent.data(), size_t(blocks * 16)), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    // Each block reached the module in its own frame: none of them was left out.
    QMap<int, int> perBlock;
    for (const auto &r : module.Requests)
        if (r.Code == 0x04) ++perBlock[r.Address];
    for (int b = 0; b < blocks; ++b) EXPECT_GE(perBlock.value(b * 16), 1) << b;
    // A clean read after it brings back what was written.
    module.BeforeAnswer = nullptr;
    const int reads = Count(0x03);
    Form1->ToolButtonRdClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return Count(0x03) >= reads + blocks && FormCMX4->Session().ReadBlock == -1 && CommState == stop_ &&
                                     !FormCMX4->Session().EndPauseRunning(); }, 20000));
    EXPECT_TRUE(ImageEqualsModule(blocks));
    TFormCMX4::QuietBeforeNextMs = 500;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CmxBlockFault,
    ::testing::ValuesIn([] {
        std::vector<BlockFaultCase> rows;
        for (const bool write : {false, true})
            for (int f = 0; f <= int(TBlockFault::CutAfter12); ++f) {
                // 0x00 after character 30: a write's acknowledgement is 7 characters long.
                if (write && f == int(TBlockFault::ZeroAfter30)) continue;
                // The damaged frames in each of three blocks; the other faults in one.
                const bool zero = f <= int(TBlockFault::ZeroAfter30);
                for (const int address : {0x100, 0x200, 0x300})
                    if (zero || address == 0x200) rows.push_back({TBlockFault(f), address, write});
            }
        return rows;
    }()),
    BlockFaultName);

// A block given up at its tick and acknowledged late twice (its own and the resend's): the
// late acknowledgement is never counted for the next block, whose frame reaches the module;
// every block is written, twelve writes in a row.
TEST_F(CmxSession, ALateSecondAcknowledgementIsNeverCountedForTheNextBlock)
{
    TFormCMX4::TickMs = 150;
    TFormCMX4::QuietBeforeNextMs = 150;
    module.Version = "4.09";
    module.AccessCode = "";
    Start();
    ASSERT_TRUE(ReadDone(20000));
    const int blocks = Blocks();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int address = (5 + round * 4) * 16;
        bool armed = false;
        module.BeforeAnswer = [&](const TCmxModule::TRequest &r) {
            if (armed || r.Code != 0x04 || r.Address != address) return;
            armed = true;
            module.LateCount = 1;
            module.LateMs = TFormCMX4::TickMs + TFormCMX4::TickMs / 3;
        };
        for (int i = 0; i < 1024; ++i) PanelImage[std::size_t(i)] = std::uint8_t((i * 5 + round * 17) & 0xFF);
        std::memcpy(PanelImage.data() + 756, module.Image.data() + 756, 6);
        const TPanelImage sent = PanelImage;
        QList<int> before;
        for (const auto &r : module.Requests) before << r.Address;
        const int reqs = int(module.Requests.size());
        Form1->ToolButtonWRClick(nullptr);
        ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().WriteBlock == -1 && CommState == stop_ && !FormCMX4->Session().EndPauseRunning(); },
                            20000));
        EXPECT_TRUE(armed);
        EXPECT_EQ(std::memcmp(module.Image.data(), sent.data(), size_t(blocks * 16)), 0);
        QSet<int> got;
        for (int i = reqs; i < module.Requests.size(); ++i)
            if (module.Requests[i].Code == 0x04) got << module.Requests[i].Address;
        EXPECT_EQ(int(got.size()), blocks);
        EXPECT_TRUE(shown.isEmpty());
    }
    TFormCMX4::QuietBeforeNextMs = 500;
}

// A write whose acknowledgements never come whole ends (the module is lost to the speed
// search) and says that part of the module may be written; so does a write whose module
// stops answering after its first blocks.
TEST_F(CmxSession, AWriteThatEndsPartWaySaysSo)
{
    module.Version = "4.09";
    module.AccessCode = "";
    Start();
    ASSERT_TRUE(ReadDone(20000));
    for (const int cut : {0, 5}) {
        SCOPED_TRACE(cut);
        shown.clear();
        module.BeforeAnswer = [&](const TCmxModule::TRequest &r) {
            if (r.Code == 0x04 && r.Address == 0x30) {
                module.FaultCode = 0x04;
                module.CutChars = cut;
            }
        };
        Form1->ToolButtonWRClick(nullptr);
        ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && FormCMX4->Session().WriteBlock == -1; }, 20000));
        EXPECT_EQ(shown.first(), QStringLiteral("Centrala alarmowa nie odpowiada.\rZapis przerwany - dane w module mogą być "
                                                "zapisane tylko częściowo."));
        module.BeforeAnswer = nullptr;
        module.FaultCode = -1;
        ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().LoggedIn && FormCMX4->Session().ReadBlock == -1 && CommState == stop_ &&
                                         !FormCMX4->Session().EndPauseRunning(); }, 20000));
    }
}

namespace {
struct AckTwinCase {
    int block;   // the block whose acknowledgement comes twice
    int gapMs;   // the second one's delay
};
struct CmxAckTwin : CmxSession, ::testing::WithParamInterface<AckTwinCase> {};
}

// A block's acknowledgement doubled on the line and the next block's frame lost: the
// acknowledgements name no block, so the doubled one is taken for the next block. The write
// reads its blocks back, writes the one missing again and ends with every block in the module,
// saying nothing. Rows: the first, a middle and the last but one block × the second
// acknowledgement back to back, after the next frame's write, a half tick later. Left out: the
// last block (no block comes after it).
TEST_P(CmxAckTwin, TheWriteEndsWithEveryBlockInTheModule)
{
    const AckTwinCase c = GetParam();
    TFormCMX4::TickMs = 150;
    TFormCMX4::QuietBeforeNextMs = 150;
    module.Version = "4.09";
    module.AccessCode = "";
    Start();
    ASSERT_TRUE(ReadDone(20000));
    const int blocks = Blocks();
    const int block = c.block < 0 ? blocks + c.block : c.block;
    bool twin = false, lost = false;
    module.BeforeAnswer = [&](const TCmxModule::TRequest &r) {
        if (r.Code != 0x04) return;
        if (!twin && r.Address == block * 16) {
            twin = true;
            module.TwiceCount = 1;
            module.TwiceGapMs = c.gapMs;
        } else if (twin && !lost && r.Address == (block + 1) * 16) {
            lost = true;
            module.DropCount = 1;  // heard by none: neither written nor answered
        }
    };
    for (int i = 0; i < 1024; ++i) PanelImage[std::size_t(i)] = std::uint8_t((i * 11 + 5) & 0xFF);
    std::memcpy(PanelImage.data() + 756, module.Image.data() + 756, 6);
    const TPanelImage sent = PanelImage;
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().WriteBlock == -1 && CommState == stop_ && !FormCMX4->Session().EndPauseRunning(); },
                        30000));
    EXPECT_TRUE(twin && lost);
    EXPECT_EQ(std::memcmp(module.Image.data(), sent.data(), size_t(blocks * 16)), 0) << "a block missing";
    EXPECT_EQ(std::memcmp(PanelImageRef.data(), sent.data(), size_t(blocks * 16)), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    module.BeforeAnswer = nullptr;
    TFormCMX4::QuietBeforeNextMs = 500;
}

INSTANTIATE_TEST_SUITE_P(Rows, CmxAckTwin,
                         ::testing::Values(AckTwinCase{0, 0}, AckTwinCase{0, 60}, AckTwinCase{0, 75}, AckTwinCase{20, 0},
                                           AckTwinCase{20, 60}, AckTwinCase{20, 75}, AckTwinCase{-2, 0},
                                           AckTwinCase{-2, 60}, AckTwinCase{-2, 75}),
                         [](const ::testing::TestParamInfo<AckTwinCase> &i) {
                             return (i.param.block < 0 ? std::string("LastButOne") : "Block" + std::to_string(i.param.block)) +
                                    "_Gap" + std::to_string(i.param.gapMs);
                         });

// A write whose blocks keep reading back other than written (the module keeps none of them)
// ends after its passes, saying that the module may be written only in part, never done.
TEST_F(CmxSession, AWriteWhoseBlocksNeverReadBackAsWrittenSaysSo)
{
    TFormCMX4::TickMs = 150;
    module.Version = "4.09";
    module.AccessCode = "";
    Start();
    ASSERT_TRUE(ReadDone(20000));
    const int blocks = Blocks();
    // Block 7 acknowledged and never kept.
    const std::array<std::uint8_t, 1024> kept = module.Image;
    module.OnAnswerSent = [&](const QByteArray &p) {
        if (std::uint8_t(p[0]) == 0x84) std::memcpy(module.Image.data() + 7 * 16, kept.data() + 7 * 16, 16);
    };
    for (int i = 0; i < 1024; ++i) PanelImage[std::size_t(i)] = std::uint8_t((i * 3 + 9) & 0xFF);
    std::memcpy(PanelImage.data() + 756, module.Image.data() + 756, 6);
    const int written = module.BlocksWritten;
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && FormCMX4->Session().WriteBlock == -1; }, 30000));
    EXPECT_EQ(shown.first(), QStringLiteral("Centrala alarmowa nie odpowiada.\rZapis przerwany - dane w module mogą być "
                                            "zapisane tylko częściowo."));
    // The first pass and block 7 written again twice.
    EXPECT_EQ(module.BlocksWritten - written, blocks + 2);
    // The reference holds what the module holds.
    EXPECT_EQ(std::memcmp(PanelImageRef.data() + 7 * 16, kept.data() + 7 * 16, 16), 0);
    module.OnAnswerSent = nullptr;
}

namespace {
enum class TAwaited { ReadBlock, WriteBlock, EndPause, StatusPoll };
struct CmxIdentifyButton : CmxSession, ::testing::WithParamInterface<TAwaited> {};
}

// The identify button never replaces a request still awaited: during a read, a write or its
// end pause it is refused, as Read and Write are (no identification reaches the module and
// the transfer ends right); while a status poll is awaited the identification waits for it
// and goes once, after the poll's answer.
TEST_P(CmxIdentifyButton, NeverReplacesAnAwaitedRequest)
{
    const TAwaited c = GetParam();
    TFormCMX4::TickMs = 150;
    TFormCMX4::EndPauseMs = 300;
    module.Version = "4.09";
    module.AccessCode = "";
    Start();
    ASSERT_TRUE(ReadDone(20000));
    const int blocks = Blocks();
    for (int i = 0; i < 1024; ++i) PanelImage[std::size_t(i)] = std::uint8_t((i * 9 + 1) & 0xFF);
    std::memcpy(PanelImage.data() + 756, module.Image.data() + 756, 6);
    const TPanelImage sent = PanelImage;
    int clickedAt = -1;
    QString inputShown;  // the status strip's first input as the identification comes
    module.Inputs = 0;
    module.BeforeAnswer = [&](const TCmxModule::TRequest &r) {
        if (r.Code == 0x00 && clickedAt >= 0 && inputShown.isEmpty()) inputShown = FormCMX4->Li[0]->Caption();
        if (clickedAt >= 0) return;
        const bool here = (c == TAwaited::ReadBlock && r.Code == 0x03 && r.Address == 0x200) ||
                          (c == TAwaited::WriteBlock && r.Code == 0x04 && r.Address == 0x200) ||
                          (c == TAwaited::StatusPoll && r.Code == 0x05);
        if (!here) return;
        clickedAt = int(module.Requests.size()) - 1;
        module.Inputs = 1;  // the poll's answer shows input 1 on
        FormCMX4->BitBtn4Click();
    };
    const int before = int(module.Requests.size());
    if (c == TAwaited::ReadBlock) Form1->ToolButtonRdClick(nullptr);
    if (c == TAwaited::WriteBlock || c == TAwaited::EndPause) Form1->ToolButtonWRClick(nullptr);
    if (c == TAwaited::EndPause) {
        ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().EndPauseRunning(); }, 30000));
        clickedAt = int(module.Requests.size()) - 1;
        FormCMX4->BitBtn4Click();
    }
    ASSERT_TRUE(WaitFor([&] { return clickedAt >= 0; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return FormCMX4->Session().ReadBlock == -1 && FormCMX4->Session().WriteBlock == -1 && CommState == stop_ &&
                                     !FormCMX4->Session().EndPauseRunning(); }, 30000));
    // A status poll asked after the click (and after the transfer) has been answered.
    const int polled = int(module.Requests.size());
    ASSERT_TRUE(WaitFor([&] {
        for (int i = std::max(polled, clickedAt + 1); i < module.Requests.size(); ++i)
            if ((module.Requests[i].Code == 0x05 || module.Requests[i].Code == 0x0D) && module.Requests[i].Answered) return true;
        return false;
    }, 30000));
    QList<int> identified;
    for (int i = before; i < module.Requests.size(); ++i)
        if (module.Requests[i].Code == 0x00) identified << i;
    if (c == TAwaited::StatusPoll) {
        // Once, after the poll it waited for, which was answered (not asked again).
        ASSERT_EQ(identified.size(), 1);
        EXPECT_GT(identified.first(), clickedAt);
        EXPECT_TRUE(module.Requests[clickedAt].Answered);
        EXPECT_EQ(inputShown, QStringLiteral("I")) << "the poll's answer not taken before the identification";
        for (int i = clickedAt + 1; i < identified.first(); ++i)
            EXPECT_NE(module.Requests[i].Code, module.Requests[clickedAt].Code) << "the poll asked again";
    } else {
        EXPECT_TRUE(identified.isEmpty()) << "identified during the transfer";
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    if (c == TAwaited::ReadBlock) {
        EXPECT_TRUE(ImageEqualsModule(blocks));
    } else if (c != TAwaited::StatusPoll) {
        EXPECT_EQ(std::memcmp(module.Image.data(), sent.data(), size_t(blocks * 16)), 0);
    }
    module.BeforeAnswer = nullptr;
}

namespace {
std::string AwaitedName(const ::testing::TestParamInfo<TAwaited> &i)
{
    static const char *const n[] = {"ReadBlock", "WriteBlock", "EndPause", "StatusPoll"};
    return n[int(i.param)];
}
}

INSTANTIATE_TEST_SUITE_P(Awaited, CmxIdentifyButton,
                         ::testing::Values(TAwaited::ReadBlock, TAwaited::WriteBlock, TAwaited::EndPause, TAwaited::StatusPoll),
                         AwaitedName);
