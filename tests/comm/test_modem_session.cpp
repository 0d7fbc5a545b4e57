// The modem link end to end: the real main window's Modem command, the modem
// session window and the port component against the Hayes modem and panel
// stand-ins on a pseudo-terminal; the modem profile dialog over modem.ini.
#include <gtest/gtest.h>
#include <cstring>
#include <tuple>
#include <optional>
#include <sys/ioctl.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include "comm/LinkNames.h"
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitIdList.h"
#include "comm/UnitModem.h"
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "platform/IniFile.h"
#include "platform/T10Settings.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/AtModem.h"
#include "tests/devices/Pty.h"
#include "tests/comm/SessionFixture.h"
#include "tests/common/LoopGaps.h"
#include "tests/common/PortWrites.h"
#include "tests/common/Shots.h"

namespace {
// How long a wait's outcome may take to show, its intervals included, on a machine busy with
// other work (a bound for the wait, not a measure of it).
constexpr int OutcomeWaitMs = 20000;

class ModemSession : public SessionTest {
protected:
    void SetUp() override
    {
        StartUp("Com4");
        if (HasFatalFailure()) return;
        SerialPort->SetWriterPauses(5, 0);
        ShortModem();
        TModemTimes &t = FormModProc->Times;
        t.Established = 5000;
        t.KeepAliveIdle = 5000;
        t.KeepAliveRepeat = 20;
        t.EndRepeat = 2000;
        // Working data: a KV-10 layout 4 with the panel's identifier and computer password.
        ASSERT_TRUE(SelectPanelType(4));
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = std::uint8_t(i * 7 + 3);
        SetBoth(pv::has_cent.a, QByteArray::fromHex("123456"));
        SetBoth(pv::has_komp.a, QByteArray::fromHex("9ABCDE"));
        PanelImage[pv::ee_swtch2.a] &= 0xFE;
        PanelPhone = "0D12";
        Form1->Tag = 0;  // the RS-232 port's first opening happened long ago
        written.Watch(SerialPort, [this] { return modem.Elapsed(); });
    }
    qint64 WrittenAt(const QByteArray &bytes) const { return written.LastAt(bytes); }
    bool MemoHas(const QString &line, int ms = 4000)
    {
        return WaitFor([&] { return FormModProc->Memo1->Lines().List().contains(line); }, ms);
    }
    QString Memo() const { return FormModProc->Memo1->Lines().List().join(" | "); }
    // Modem command and initialisation up to "*** MODEM ZAINICJOWANY ***".
    void Init()
    {
        Form1->Modem1Click(Form1->Modem1);
        // A state's wait: on a loaded machine a process's first window and port take seconds.
        ASSERT_TRUE(MemoHas("*** MODEM ZAINICJOWANY ***", 20000)) << Memo().toStdString();
        EXPECT_EQ(CommState, modem_);
        EXPECT_EQ(ModemPhase, 2);
        EXPECT_EQ(FormModProc->SessionStep, 6);
    }
    void Connected()
    {
        Init();
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString() << LogLines().join("\n").toStdString() << modem.Commands.join(",").toStdString() << pty.Received().toHex().toStdString();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }));
    }
    bool WaitShown(int n = 1, int ms = StateWaitMs) { return WaitFor([&] { return shown.size() >= n; }, ms); }
    // The modem initialised and the call made, until a message shows.
    void CallSaysSomething()
    {
        ASSERT_NO_FATAL_FAILURE(Init());
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitShown()) << Memo().toStdString() << LogLines().join('\n').toStdString();
    }
    // After a hello the session refused: nothing went to the panel, the modem hung up and is
    // ready again, and no secret is in the log.
    void ExpectHungUpUntouched()
    {
        EXPECT_TRUE(panel.Commands.isEmpty());
        EXPECT_TRUE(WaitFor([&] { return !modem.DataMode(); }));
        EXPECT_EQ(FormModProc->SessionStep, 6);
        EXPECT_EQ(CommState, modem_);
        EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
        ExpectNoSecrets();
    }
    // KV-5 working data loaded, and that KV-5 behind the modem speaking the table.
    void Kv5Panel(int table)
    {
        ASSERT_TRUE(SelectPanelType(80));
        SetBoth(pv::HasCent.a, QByteArray::fromHex("0102030405060708"));
        SetBoth(pv::HasKomp.a, QByteArray::fromHex("1112131415161718"));
        PanelImage[pv::iOpcjeT1.a + 1] &= ~2;  // no double call
        panel.Type = 80;
        panel.Kv5Table = table;
        panel.Identifier = QByteArray::fromHex("0102030405060708");
        panel.Password = QByteArray::fromHex("1112131415161718");
    }
    // No log line shows the panel identifier or the computer password.
    void ExpectNoSecrets()
    {
        const QString log = LogLines().join('\n');
        for (const char *s : {"12 34 56", "9A BC DE", "123456", "9ABCDE", "01 02 03 04 05 06 07 08",
                              "\x12\x34\x56", "\x9A\xBC\xDE"})
            EXPECT_FALSE(log.contains(QString::fromLatin1(s), Qt::CaseInsensitive)) << s;
    }

    // A stored data file with the image (and the same reference copy), listed
    // in the data-file index; a KV-5 file gets the version text given.
    void StoreFile(const QString &name, const QByteArray &img, const char *kv5Version = nullptr)
    {
        auto rec = std::make_unique<TDataFileRecord>();
        rec->fill(0);
        std::copy(img.begin(), img.end(), rec->begin() + DfOfs::Image);
        std::copy(img.begin(), img.end(), rec->begin() + DfOfs::ImageRef);
        if (kv5Version) {
            std::uint8_t *v = rec->data() + DfOfs::Kv5Version;
            v[0] = std::uint8_t(std::strlen(kv5Version));
            std::memcpy(v + 1, kv5Version, v[0]);
        }
        const QString path = dir.filePath(name);
        ASSERT_TRUE(WriteDataFile(path, *rec, FilePassword));
        AddDataFileIndexEntry(DataFileIndex, path);
    }
    TAtModem modem{pty, &panel};
    TPortWrites written;  // on the modem stand-in's clock
    TLoopGaps loop{10};   // what the loop lost to a busy machine
};
}  // namespace

// ---- initialisation ----------------------------------------------------------------

TEST_F(ModemSession, InitialisationSendsTheRecordsCommandsInOrder)
{
    Init();
    EXPECT_EQ(modem.Commands, (QStringList{"ATH", "ATZ", "ATX4M1L2", "ATE0V1Q0", "ATS0=0"}));
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
    EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
    EXPECT_TRUE(FormModProc->isVisible());
    EXPECT_TRUE(Form1->Modem1->isChecked());
}

// The hang-up's OK comes late, while the reset command waits for its write: it
// answers the ATH, not the reset, which goes out and gets its own answer.
TEST_F(ModemSession, LateAnswerOfTheHangUpIsNotTheResetsAnswer)
{
    SerialPort->SetWriterPauses(60, 0);
    modem.HangUpAnswerDelayMs = 40;  // the reset wait is 20 ms
    Init();
    EXPECT_EQ(modem.Commands, (QStringList{"ATH", "ATZ", "ATX4M1L2", "ATE0V1Q0", "ATS0=0"}));
}

TEST_F(ModemSession, InitialisationErrorAndSilence)
{
    modem.ErrorAt = 3;  // the Ini1 command
    Form1->Modem1Click(Form1->Modem1);
    ASSERT_TRUE(MemoHas("*** BŁĘDNE POLECENIE ***")) << Memo().toStdString();
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(FormModProc->BitBtnNie->Caption(), QStringLiteral("&Zamknij"));
    FormModProc->BitBtnNieClick();  // closes: no end command to the modem
    EXPECT_FALSE(FormModProc->isVisible());
    EXPECT_FALSE(EndCommandSent);
    EXPECT_FALSE(Form1->ModemRS.Open);

    modem.ErrorAt = -1;
    modem.Silent = true;
    FormModProc->Tag = 0;
    Form1->Modem1Click(Form1->Modem1);
    ASSERT_TRUE(MemoHas("*** MODEM NIE ODPOWIADA ***", 4000)) << Memo().toStdString();
    EXPECT_FALSE(Form1->ModemRS.Open);
}

// ---- calls ------------------------------------------------------------------------------

TEST_F(ModemSession, PlainCallStartsTheSessionWithTheLoadedDataAndEndsIt)
{
    Connected();
    EXPECT_TRUE(modem.Commands.contains("ATM1DT0W12;")) << modem.Commands.join(',').toStdString();
    EXPECT_TRUE(modem.Commands.contains("ATA"));
    EXPECT_EQ(panel.Commands, QStringList{"1"});
    EXPECT_EQ(panel.WrongPasswords, 0);
    EXPECT_TRUE(PanelConnected);
    EXPECT_EQ(FormModProc->SessionStep, 8);
    EXPECT_TRUE(FormModProc->Caption().startsWith("Połączenie"));
    EXPECT_EQ(FormModProc->BitBtnNie->Caption(), QStringLiteral("&Zakończ"));
    EXPECT_TRUE(FormModProc->BitBtnSusp->Visible());

    // The main window refuses to close during the session.
    EXPECT_FALSE(Form1->close());
    EXPECT_TRUE(FormModProc->isVisible());
    EXPECT_TRUE(shown.isEmpty());

    FormModProc->BitBtnNieClick();
    EXPECT_TRUE(FormModProc->Memo1->Lines().List().contains("Wysłano polecenie rozłączenia"));
    ASSERT_TRUE(MemoHas("Zakończono połączenie.")) << Memo().toStdString();
    EXPECT_EQ(panel.Commands, (QStringList{"1", "A"}));
    EXPECT_EQ(CommState, modem_);
    EXPECT_EQ(ModemPhase, 2);
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_FALSE(EndCommandSent);
    EXPECT_TRUE(WaitFor([&] { return !modem.DataMode(); }));  // hung up
    ExpectNoSecrets();
}

TEST_F(ModemSession, DialFailuresEndTheCallAtOnce)
{
    for (const char *fail : {"BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER"}) {
        SCOPED_TRACE(fail);
        modem.DialFailure = fail;
        if (!Form1->ModemRS.Open) Init();
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(MemoHas("BRAK SYGNAŁÓW CENTRALI", 1000)) << Memo().toStdString();
        EXPECT_TRUE(FormModProc->Memo1->Lines().List().contains("Rozłączono."));
        EXPECT_EQ(FormModProc->SessionStep, 6);
        EXPECT_EQ(CommState, modem_);
        EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
    }
}

TEST_F(ModemSession, DoubleCallPausesThenCallsAgain)
{
    PanelImage[pv::ee_swtch2.a] |= 1;
    PanelImage[pv::ee_ilrng.a] = 3;
    Init();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(WaitFor([&] { return modem.FarEndRings == 1; }));
    EXPECT_EQ(modem.Commands.last(), QStringLiteral("ATM2DT0W12"));
    EXPECT_TRUE(FormModProc->Memo1->Lines().List().contains("Po 3 dzwonkach naciśnij \"Rozłącz\" lub spację"));
    EXPECT_EQ(FormModProc->SessionStep, 9);
    FormModProc->BitBtnNieClick();  // "Rozłącz" ends the first call
    EXPECT_EQ(FormModProc->SessionStep, 10);
    EXPECT_TRUE(FormModProc->Memo1->Lines().List().contains("Pauza: 8 sek."));
    ASSERT_TRUE(MemoHas("Jest połączenie.", 4000)) << Memo().toStdString();
    EXPECT_TRUE(modem.Commands.contains("ATM1DT0W12;"));
}

TEST_F(ModemSession, EmptyNumberIsAskedForAndKeepsDigitsEAndF)
{
    PanelPhone.clear();
    QStringList asked;
    T10Dlg::SetInputAnswerer([&](const QString &title, const QString &, QString &v) {
        asked << title;
        v = asked.size() == 1 ? "-x-" : "12-D3E F";
        return true;
    });
    Init();
    FormModProc->BitBtnCallClick();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(PanelPhone, QStringLiteral("123EF"));
    ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATM1DT123,,,,;"); }));
}

TEST_F(ModemSession, AutoAnswerAfterTheRingsAndRingingThatStops)
{
    Init();
    modem.Ring(1);
    ASSERT_TRUE(MemoHas("Odebrano sygnał dzwonka..."));
    EXPECT_EQ(FormModProc->SessionStep, 1);
    // One ring and silence: ready again.
    ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 6; }, 2000));
    EXPECT_FALSE(modem.Commands.contains("ATA"));
    // Two rings: answered, the hello comes and the session starts.
    modem.Ring(2);
    ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
    EXPECT_TRUE(modem.Commands.contains("ATA"));
    EXPECT_EQ(panel.Commands, QStringList{"1"});
}

TEST_F(ModemSession, RingWhileWeDialIsDropped)
{
    modem.RingWhileDialing = true;
    modem.ConnectWithHello = false;
    Connected();
    EXPECT_FALSE(FormModProc->Memo1->Lines().List().contains("Odebrano sygnał dzwonka..."));
}

TEST_F(ModemSession, SplitConnectIsHandledOnItsLineEnd)
{
    modem.SplitConnect = true;
    Connected();
    EXPECT_TRUE(FormModProc->Memo1->Lines().List().contains("(CONNECT 2400)"));
}

TEST_F(ModemSession, NoHelloAfterConnect)
{
    modem.NoHello = true;
    FormModProc->Times.ConnectWait = 200;
    Init();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("BRAK ZGŁOSZENIA CENTRALI")) << Memo().toStdString();
    EXPECT_EQ(FormModProc->SessionStep, 6);
}

// ---- the modem's own waits --------------------------------------------------------------
// Each wait lasts its interval once: the LF that ends a line the window took up to
// its CR, and rings already counted, are no answer arriving.

enum class WaitKind { NoHelloLfWithConnect, NoHelloLfApart, SingleRing };
struct ModemWaitCase {
    const char *name;
    WaitKind kind;
};
class ModemWait : public ModemSession, public ::testing::WithParamInterface<ModemWaitCase> {};

TEST_P(ModemWait, LastsItsIntervalOnce)
{
    const int interval = 1000;
    const WaitKind kind = GetParam().kind;
    TModemTimes &t = FormModProc->Times;
    modem.NoHello = true;
    modem.LfApart = kind == WaitKind::NoHelloLfApart;
    Init();
    LogClear();
    qint64 from = -1, to = -1, lostFrom = 0, lostTo = 0;  // and the time the loop lost by then
    if (kind == WaitKind::SingleRing) {
        t.RingGap = interval;
        from = modem.Elapsed();
        lostFrom = loop.LostMs();
        modem.Ring(1);
        ASSERT_TRUE(MemoHas("Odebrano sygnał dzwonka..."));
        ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 6; }, OutcomeWaitMs)) << Memo().toStdString();
        to = modem.Elapsed();
        lostTo = loop.LostMs();
        EXPECT_FALSE(modem.Commands.contains("ATA"));
    } else {
        t.ConnectWait = interval;
        const int hangups = modem.Hangups;
        lostFrom = loop.LostMs();  // by the call, before the connection
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(MemoHas("BRAK ZGŁOSZENIA CENTRALI", OutcomeWaitMs)) << Memo().toStdString();
        ASSERT_TRUE(WaitFor([&] { return modem.Hangups > hangups; }));
        from = modem.ConnectAt;
        to = modem.Times.last();  // the hang-up's ATH
        lostTo = loop.LostMs();
        EXPECT_EQ(FormModProc->SessionStep, 6);
    }
    const QString log = LogLines().join('\n');
    EXPECT_EQ(LogLines().filter(QStringLiteral("answer arriving")).size(), 0) << log.toStdString();
    EXPECT_GE(to - from, interval - 20);
    EXPECT_LT(to - from, interval * 19 / 10 + (lostTo - lostFrom)) << "lost " << lostTo - lostFrom << "\n" << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, ModemWait,
    ::testing::Values(ModemWaitCase{"NoHelloLfWithConnect", WaitKind::NoHelloLfWithConnect},
                      ModemWaitCase{"NoHelloLfApart", WaitKind::NoHelloLfApart},
                      ModemWaitCase{"SingleRing", WaitKind::SingleRing}),
    [](const ::testing::TestParamInfo<ModemWaitCase> &i) { return std::string(i.param.name); });

// Bytes that no step takes are no answer arriving: a ring dropped after the ATA or
// during a dial (with every line end), the echo of a command.
enum class TextKind { RingAfterAta, RingDuringDial, EchoOnly };
struct ModemTextCase {
    const char *name;
    TextKind kind;
    const char *lineEnd;
};
class ModemTextWait : public ModemSession, public ::testing::WithParamInterface<ModemTextCase> {};

TEST_P(ModemTextWait, IsNoAnswerAndTheWaitLastsOnce)
{
    const int interval = 1000;
    const ModemTextCase &c = GetParam();
    TModemTimes &t = FormModProc->Times;
    qint64 from = -1, to = -1, lostFrom = 0, lostTo = 0;  // and the time the loop lost by then
    if (c.kind == TextKind::EchoOnly) {
        t.InitAnswer = interval;
        modem.Silent = true;
        modem.Echo = true;
        Form1->Modem1Click(Form1->Modem1);
        ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATZ"); }));
        from = WrittenAt("ATZ\r");
        lostFrom = loop.LostMs();
        ASSERT_TRUE(MemoHas("*** MODEM NIE ODPOWIADA ***", OutcomeWaitMs)) << Memo().toStdString();
        to = modem.Elapsed();
        lostTo = loop.LostMs();
    } else {
        Init();
        LogClear();
        const int hangups = modem.Hangups;
        if (c.kind == TextKind::RingAfterAta) {
            t.ConnectWait = interval;
            modem.NoConnect = true;
            modem.Ring(2);
            ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATA"); }));
        } else {
            t.DialOk = interval;
            modem.NoDialAnswer = true;
            FormModProc->BitBtnCallClick();
            ASSERT_TRUE(WaitFor([&] { return modem.Commands.last() == QStringLiteral("ATM1DT0W12;"); }));
        }
        // The wait starts at the write of the ATA or the dial.
        from = WrittenAt(c.kind == TextKind::RingAfterAta ? QByteArray("ATA\r") : QByteArray("ATM1DT0W12;\r"));
        lostFrom = loop.LostMs();
        modem.Ring(1, 30, c.lineEnd);
        ASSERT_TRUE(MemoHas("BRAK SYGNAŁÓW CENTRALI", OutcomeWaitMs)) << Memo().toStdString();
        ASSERT_TRUE(WaitFor([&] { return modem.Hangups > hangups; }));
        to = modem.Times.last();  // the hang-up's ATH
        lostTo = loop.LostMs();
        EXPECT_EQ(FormModProc->SessionStep, 6);
        if (c.kind == TextKind::RingDuringDial) {
            EXPECT_FALSE(FormModProc->Memo1->Lines().List().contains("Odebrano sygnał dzwonka..."));
        }
    }
    const QString log = LogLines().join('\n');
    EXPECT_EQ(LogLines().filter(QStringLiteral("answer arriving")).size(), 0) << log.toStdString();
    ASSERT_GE(from, 0);
    EXPECT_GE(to - from, interval - 20);
    EXPECT_LT(to - from, interval * 19 / 10 + (lostTo - lostFrom)) << "lost " << lostTo - lostFrom << "\n" << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ModemTextWait,
    ::testing::Values(ModemTextCase{"RingAfterAtaCrLf", TextKind::RingAfterAta, "\r\n"},
                      ModemTextCase{"RingAfterAtaCr", TextKind::RingAfterAta, "\r"},
                      ModemTextCase{"RingAfterAtaLf", TextKind::RingAfterAta, "\n"},
                      ModemTextCase{"RingAfterAtaLfCr", TextKind::RingAfterAta, "\n\r"},
                      ModemTextCase{"RingDuringDialCrLf", TextKind::RingDuringDial, "\r\n"},
                      ModemTextCase{"RingDuringDialCr", TextKind::RingDuringDial, "\r"},
                      ModemTextCase{"RingDuringDialLf", TextKind::RingDuringDial, "\n"},
                      ModemTextCase{"RingDuringDialLfCr", TextKind::RingDuringDial, "\n\r"},
                      ModemTextCase{"EchoOfTheResetCommand", TextKind::EchoOnly, ""}),
    [](const ::testing::TestParamInfo<ModemTextCase> &i) { return std::string(i.param.name); });

// The modem switched off, or one of its own lines (CTS, DSR) going off, during a wait of
// the modem's (the dial's OK, CONNECT after the dial's ATA, CONNECT after answering a
// call) ends the wait at once: the modem does not answer, the window is ready again. Each
// wait's own time-out is far beyond the case. The lines come through the port's status
// source (a pseudo-terminal has none). Left out: the double call's wait for the user's
// key (the modem only rings the far end there; the user ends it).
enum class ModemOffWait { DialOk, DialConnect, AnswerConnect };
enum class ModemLineOff { Cts, Dsr, PowerOff };
struct ModemOffCase {
    const char *name;
    ModemOffWait wait;
    ModemLineOff off;
};
class ModemOffInWait : public ModemSession, public ::testing::WithParamInterface<ModemOffCase> {
protected:
    void TearDown() override
    {
        if (SerialPort) SerialPort->Comm().SetModemStatusSource(nullptr);
        ModemSession::TearDown();
    }
};

TEST_P(ModemOffInWait, EndsTheWaitAtOnce)
{
    const ModemOffCase &c = GetParam();
    TModemTimes &t = FormModProc->Times;
    const int far = 120000;
    t.DialOk = t.DialConnect = t.ConnectWait = far;
    ASSERT_NO_FATAL_FAILURE(Init());
    bool ctsOff = false, dsrOff = false;
    SerialPort->Comm().SetModemStatusSource([&]() -> std::optional<int> {
        std::optional<int> l = modem.Lines();
        if (l && ctsOff) *l &= ~TIOCM_CTS;
        if (l && dsrOff) *l &= ~TIOCM_DSR;
        return l;
    });
    Pump(300);  // the line watch has seen the lines on
    const int hangups = modem.Hangups;
    switch (c.wait) {
    case ModemOffWait::DialOk:
        modem.NoDialAnswer = true;
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([&] { return modem.Commands.last() == QStringLiteral("ATM1DT0W12;"); }));
        ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 11; }));
        break;
    case ModemOffWait::DialConnect:
        modem.NoConnect = true;
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATA"); }));
        ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 7; }));
        break;
    case ModemOffWait::AnswerConnect:
        modem.NoConnect = true;
        modem.Ring(2);
        ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATA"); }));
        ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 7; }));
        break;
    }
    Pump(200);
    EXPECT_FALSE(MemoHas("*** MODEM NIE ODPOWIADA ***", 0));
    switch (c.off) {
    case ModemLineOff::Cts: ctsOff = true; break;
    case ModemLineOff::Dsr: dsrOff = true; break;
    case ModemLineOff::PowerOff: modem.PowerOff(); break;
    }
    ASSERT_TRUE(MemoHas("*** MODEM NIE ODPOWIADA ***", 20000)) << Memo().toStdString();
    ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 6; })) << Memo().toStdString();
    const QStringList memo = FormModProc->Memo1->Lines().List();
    EXPECT_EQ(memo.last(), QStringLiteral("Rozłączono.")) << memo.join('|').toStdString();
    EXPECT_FALSE(memo.contains("BRAK SYGNAŁÓW CENTRALI")) << memo.join('|').toStdString();
    EXPECT_EQ(CommState, modem_);
    EXPECT_EQ(ModemPhase, 2);
    EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
    EXPECT_TRUE(LogLines().join('\n').contains("CTS/DSR off"));
    if (c.off != ModemLineOff::PowerOff) {
        EXPECT_TRUE(WaitFor([&] { return modem.Hangups > hangups; }));
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ModemOffInWait,
    ::testing::Values(ModemOffCase{"DialOkCtsOff", ModemOffWait::DialOk, ModemLineOff::Cts},
                      ModemOffCase{"DialOkDsrOff", ModemOffWait::DialOk, ModemLineOff::Dsr},
                      ModemOffCase{"DialOkPowerOff", ModemOffWait::DialOk, ModemLineOff::PowerOff},
                      ModemOffCase{"DialConnectCtsOff", ModemOffWait::DialConnect, ModemLineOff::Cts},
                      ModemOffCase{"DialConnectDsrOff", ModemOffWait::DialConnect, ModemLineOff::Dsr},
                      ModemOffCase{"DialConnectPowerOff", ModemOffWait::DialConnect, ModemLineOff::PowerOff},
                      ModemOffCase{"AnswerConnectCtsOff", ModemOffWait::AnswerConnect, ModemLineOff::Cts},
                      ModemOffCase{"AnswerConnectDsrOff", ModemOffWait::AnswerConnect, ModemLineOff::Dsr},
                      ModemOffCase{"AnswerConnectPowerOff", ModemOffWait::AnswerConnect, ModemLineOff::PowerOff}),
    [](const auto &i) { return std::string(i.param.name); });

// A begun answer is awaited only for what its rest takes on the line: a letter of
// a text the step takes, a taken text without its line end, or bytes that can begin
// the panel's hello after CONNECT keep each wait within a margin of its interval,
// once; noise that can begin nothing there is no answer at all.
enum class BegunAt { Init, AutoAnswer, Dial, Hello };
struct BegunCase {
    const char *name;
    BegunAt at;
    QByteArray bytes;
    bool begun;  // the bytes begin an answer of the wait
};
class BegunAnswerWait : public ModemSession, public ::testing::WithParamInterface<BegunCase> {};

TEST_P(BegunAnswerWait, LastsItsIntervalWithinTheMargin)
{
    const int interval = 1000;
    // The rest's line time, the 100 ms margin and a loaded machine's late timers (and what the
    // loop lost to it meanwhile); a whole further interval is far beyond it.
    const int margin = 600;
    const BegunCase &c = GetParam();
    TModemTimes &t = FormModProc->Times;
    qint64 from = -1, to = -1, lostFrom = 0, lostTo = 0;  // and the time the loop lost by then
    if (c.at == BegunAt::Init) {
        t.InitAnswer = interval;
        modem.Silent = true;
        Form1->Modem1Click(Form1->Modem1);
        ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATZ"); }));
        from = WrittenAt("ATZ\r");
        lostFrom = loop.LostMs();
        LogClear();
        pty.Write(c.bytes);
        ASSERT_TRUE(MemoHas("*** MODEM NIE ODPOWIADA ***", OutcomeWaitMs)) << Memo().toStdString();
        to = modem.Elapsed();
        lostTo = loop.LostMs();
        EXPECT_FALSE(Form1->ModemRS.Open);
    } else {
        ASSERT_NO_FATAL_FAILURE(Init());
        const int hangups = modem.Hangups;
        switch (c.at) {
        case BegunAt::AutoAnswer:
            t.ConnectWait = interval;
            modem.NoConnect = true;
            modem.Ring(2);
            ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATA"); }));
            from = WrittenAt("ATA\r");
            lostFrom = loop.LostMs();
            break;
        case BegunAt::Dial:
            t.DialOk = interval;
            modem.NoDialAnswer = true;
            FormModProc->BitBtnCallClick();
            ASSERT_TRUE(WaitFor([&] { return modem.Commands.last() == QStringLiteral("ATM1DT0W12;"); }));
            from = WrittenAt("ATM1DT0W12;\r");
            lostFrom = loop.LostMs();
            break;
        default:
            t.ConnectWait = interval;
            modem.NoHello = true;
            FormModProc->BitBtnCallClick();
            ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 2; }));
            from = modem.ConnectAt;
            lostFrom = loop.LostMs();
            break;
        }
        LogClear();
        pty.Write(c.bytes);
        ASSERT_TRUE(MemoHas(c.at == BegunAt::Hello ? "BRAK ZGŁOSZENIA CENTRALI" : "BRAK SYGNAŁÓW CENTRALI", OutcomeWaitMs))
            << Memo().toStdString();
        ASSERT_TRUE(WaitFor([&] { return modem.Hangups > hangups; }));
        to = modem.Times.last();  // the hang-up's ATH
        lostTo = loop.LostMs();
        EXPECT_EQ(FormModProc->SessionStep, 6);
        EXPECT_EQ(CommState, modem_);
        EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
        EXPECT_FALSE(modem.DataMode());
    }
    const QString log = LogLines().join('\n');
    EXPECT_EQ(LogLines().filter(QStringLiteral("answer arriving")).size(), c.begun ? 1 : 0) << log.toStdString();
    ASSERT_GE(from, 0);
    EXPECT_GE(to - from, interval - 20);
    EXPECT_LT(to - from, interval + margin + (lostTo - lostFrom)) << "lost " << lostTo - lostFrom << "\n" << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BegunAnswerWait,
    ::testing::Values(BegunCase{"InitO", BegunAt::Init, "\r\nO", true},
                      BegunCase{"InitE", BegunAt::Init, "E", true},
                      BegunCase{"InitOkWithoutLineEnd", BegunAt::Init, "\r\nOK", true},
                      BegunCase{"InitErrorBegun", BegunAt::Init, "\r\nERR", true},
                      BegunCase{"InitNoise", BegunAt::Init, QByteArray("\x5A\x0D\x01", 3), false},
                      BegunCase{"AutoAnswerC", BegunAt::AutoAnswer, "\r\nC", true},
                      BegunCase{"AutoAnswerE", BegunAt::AutoAnswer, "E", true},
                      BegunCase{"AutoAnswerB", BegunAt::AutoAnswer, "B", true},
                      BegunCase{"AutoAnswerN", BegunAt::AutoAnswer, "N", true},
                      BegunCase{"AutoAnswerConn", BegunAt::AutoAnswer, "\r\nCONN", true},
                      BegunCase{"AutoAnswerConnectWithoutLineEnd", BegunAt::AutoAnswer, "\r\nCONNECT 2400", true},
                      BegunCase{"AutoAnswerNoise", BegunAt::AutoAnswer, QByteArray("\x5A\x0D\x01", 3), false},
                      BegunCase{"DialO", BegunAt::Dial, "\r\nO", true},
                      BegunCase{"DialC", BegunAt::Dial, "C", true},
                      BegunCase{"DialB", BegunAt::Dial, "B", true},
                      BegunCase{"DialN", BegunAt::Dial, "N", true},
                      BegunCase{"DialOkWithoutLineEnd", BegunAt::Dial, "\r\nOK", true},
                      BegunCase{"DialConnectWithoutLineEnd", BegunAt::Dial, "\r\nCONNECT 2400", true},
                      BegunCase{"DialNoise", BegunAt::Dial, QByteArray("\x5A\x0D\x01", 3), false},
                      BegunCase{"HelloFrameStart", BegunAt::Hello, QByteArray("\x01", 1), true},
                      BegunCase{"HelloNoiseThenFrameStart", BegunAt::Hello, QByteArray("\x5A\x0D\x01", 3), true},
                      BegunCase{"HelloHeaderBegun", BegunAt::Hello, QByteArray("\x01HI\x04\x00\x12", 6), true},
                      BegunCase{"Kv5HelloHeaderBegun", BegunAt::Hello, QByteArray("\x01" "c5", 3), true},
                      BegunCase{"HelloNoise", BegunAt::Hello, QByteArray("\x5A\x0D", 2), false},
                      BegunCase{"HelloFrameStartOfNoHello", BegunAt::Hello, QByteArray("\x01ZZ", 3), false},
                      BegunCase{"HelloRingAsData", BegunAt::Hello, "\r\nRING\r\n", false}),
    [](const ::testing::TestParamInfo<BegunCase> &i) { return std::string(i.param.name); });

// In data mode the line's bytes are the panel's: a modem text arriving during the
// hello wait or the session changes no step, and the session goes on.
enum class DataAt { Hello, Session };
struct DataTextCase {
    const char *name;
    DataAt at;
    const char *text;
};
class DataModeText : public ModemSession, public ::testing::WithParamInterface<DataTextCase> {};

TEST_P(DataModeText, ChangesNoStep)
{
    const DataTextCase &c = GetParam();
    const QByteArray text = QByteArray("\r\n") + c.text + "\r\n";
    ASSERT_NO_FATAL_FAILURE(Init());
    const int hangups = modem.Hangups;
    if (c.at == DataAt::Hello) {
        modem.ConnectWithHello = false;
        modem.HelloDelayMs = 300;
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 2; })) << Memo().toStdString();
        pty.Write(text);
        ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
    } else {
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }));
        const std::uint64_t before = SerialPort->Received();
        pty.Write(text);
        ASSERT_TRUE(WaitFor([&] { return SerialPort->Received() >= before + std::uint64_t(text.size()); }));
    }
    const QStringList memo = FormModProc->Memo1->Lines().List();
    EXPECT_FALSE(memo.contains("Odebrano sygnał dzwonka...")) << Memo().toStdString();
    EXPECT_EQ(memo.count("Odebrano sygnał z centrali."), 1) << Memo().toStdString();
    EXPECT_EQ(FormModProc->SessionStep, 8);
    EXPECT_EQ(ModemPhase, 3);
    EXPECT_EQ(CommState, modem_ready_);
    EXPECT_EQ(modem.Hangups, hangups);
    EXPECT_TRUE(modem.DataMode());
    EXPECT_EQ(panel.Commands, QStringList{"1"});
    // The session still answers: its end is confirmed.
    FormModProc->BitBtnNieClick();
    ASSERT_TRUE(MemoHas("Zakończono połączenie.")) << Memo().toStdString();
    EXPECT_EQ(panel.Commands, (QStringList{"1", "A"}));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DataModeText,
    ::testing::Values(DataTextCase{"HelloRing", DataAt::Hello, "RING"}, DataTextCase{"HelloOk", DataAt::Hello, "OK"},
                      DataTextCase{"HelloError", DataAt::Hello, "ERROR"}, DataTextCase{"HelloBusy", DataAt::Hello, "BUSY"},
                      DataTextCase{"HelloNoDialtone", DataAt::Hello, "NO DIALTONE"},
                      DataTextCase{"HelloConnect", DataAt::Hello, "CONNECT 2400"},
                      DataTextCase{"SessionRing", DataAt::Session, "RING"},
                      DataTextCase{"SessionOk", DataAt::Session, "OK"},
                      DataTextCase{"SessionError", DataAt::Session, "ERROR"},
                      DataTextCase{"SessionBusy", DataAt::Session, "BUSY"},
                      DataTextCase{"SessionNoDialtone", DataAt::Session, "NO DIALTONE"},
                      DataTextCase{"SessionConnect", DataAt::Session, "CONNECT 2400"}),
    [](const ::testing::TestParamInfo<DataTextCase> &i) { return std::string(i.param.name); });

// Whatever ends a data-mode step hangs the line up before the window is back at
// its ready step: when the modem takes the ATH the window still shows the call.
enum class DataEnd {
    HelloTimeout, HelloInterrupted, NewerKv5Hello, StartUnanswered, CallBack, Ended, Suspended,
    EndUnconfirmed, KeepAliveLost, CarrierLost
};
struct DataEndCase {
    const char *name;
    DataEnd end;
};
class DataModeEnd : public ModemSession, public ::testing::WithParamInterface<DataEndCase> {
protected:
    void TearDown() override
    {
        if (inner) pty.OnData = inner;
        ModemSession::TearDown();
    }
    std::function<void(const QByteArray &)> inner;
    int athSeen = 0;
    bool readyAtAth = false;  // the window was at its ready step when the modem took an ATH
};

TEST_P(DataModeEnd, HangsUpBeforeTheWindowIsReady)
{
    const DataEnd end = GetParam().end;
    TModemTimes &t = FormModProc->Times;
    switch (end) {
    case DataEnd::HelloTimeout:
        modem.NoHello = true;
        t.ConnectWait = 300;
        break;
    case DataEnd::HelloInterrupted:
        modem.NoHello = true;
        break;
    case DataEnd::NewerKv5Hello:
        panel.Type = 80;
        panel.Kv5Table = -1;
        panel.Identifier = QByteArray(8, '\x21');
        break;
    case DataEnd::StartUnanswered:
        panel.IgnoreStarts = true;
        break;
    case DataEnd::CallBack:
        panel.CallBack = true;
        break;
    case DataEnd::EndUnconfirmed:
        t.EndRepeat = 60;
        panel.IgnoreEnds = 100;
        break;
    case DataEnd::KeepAliveLost:
        t.KeepAliveIdle = 60;
        break;
    default:
        break;
    }
    ASSERT_NO_FATAL_FAILURE(Init());
    // The hang-up's pause after ATH: the modem takes the ATH while the window still hangs up.
    SerialPort->SetHangUpDelays(200, 0);
    inner = pty.OnData;
    pty.OnData = [this](const QByteArray &b) {
        if (b.contains("ATH\r")) {
            ++athSeen;
            if (FormModProc->SessionStep == 6 || FormModProc->BitBtnCall->Visible()) readyAtAth = true;
        }
        inner(b);
    };
    const int hangups = modem.Hangups;
    FormModProc->BitBtnCallClick();
    const bool session = end == DataEnd::Ended || end == DataEnd::Suspended || end == DataEnd::EndUnconfirmed ||
                         end == DataEnd::KeepAliveLost || end == DataEnd::CarrierLost;
    if (session) {
        ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }));
    } else {
        ASSERT_TRUE(WaitFor([&] { return modem.DataMode() || modem.Hangups > hangups; }));
    }
    switch (end) {
    case DataEnd::HelloInterrupted:
        ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 2; }));
        FormModProc->BitBtnNieClick();
        break;
    case DataEnd::Ended:
    case DataEnd::EndUnconfirmed:
        FormModProc->BitBtnNieClick();
        break;
    case DataEnd::Suspended:
        FormModProc->BitBtnSuspClick();
        break;
    case DataEnd::KeepAliveLost:
        panel.IgnoreKeepAlives = true;
        break;
    case DataEnd::CarrierLost:
        modem.DropCarrier();
        break;
    default:
        break;
    }
    ASSERT_TRUE(WaitFor([&] { return FormModProc->SessionStep == 6 && FormModProc->BitBtnCall->Visible(); }, 8000))
        << Memo().toStdString();
    ASSERT_TRUE(WaitFor([&] { return modem.Hangups > hangups; })) << Memo().toStdString();
    EXPECT_GE(athSeen, 1);
    EXPECT_FALSE(readyAtAth) << Memo().toStdString();
    EXPECT_FALSE(modem.DataMode());
    EXPECT_EQ(ModemPhase, 2);
    EXPECT_EQ(CommState, modem_);
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DataModeEnd,
    ::testing::Values(DataEndCase{"HelloTimeout", DataEnd::HelloTimeout},
                      DataEndCase{"HelloInterrupted", DataEnd::HelloInterrupted},
                      DataEndCase{"NewerKv5Hello", DataEnd::NewerKv5Hello},
                      DataEndCase{"StartUnanswered", DataEnd::StartUnanswered},
                      DataEndCase{"CallBack", DataEnd::CallBack}, DataEndCase{"Ended", DataEnd::Ended},
                      DataEndCase{"Suspended", DataEnd::Suspended},
                      DataEndCase{"EndUnconfirmed", DataEnd::EndUnconfirmed},
                      DataEndCase{"KeepAliveLost", DataEnd::KeepAliveLost},
                      DataEndCase{"CarrierLost", DataEnd::CarrierLost}),
    [](const ::testing::TestParamInfo<DataEndCase> &i) { return std::string(i.param.name); });

// The modem's device goes away: whatever the window was doing (initialising,
// ready for a ring, dialling, in a session), it shows no connection within a
// tick, says the modem is gone, and "Połącz" opens the port again or says it cannot.
enum class LostAt { Initialising, Ready, Dialling, Session };
struct PortLostCase {
    const char *name;
    LostAt at;
};
class ModemPortLost : public ModemSession, public ::testing::WithParamInterface<PortLostCase> {};

TEST_P(ModemPortLost, EndsTheCallAndPolaczOpensThePortAgain)
{
    TModemTimes &t = FormModProc->Times;
    t.InitAnswer = t.DialOk = 20000;
    switch (GetParam().at) {
    case LostAt::Initialising:
        modem.Silent = true;
        Form1->Modem1Click(Form1->Modem1);
        ASSERT_TRUE(WaitFor([&] { return modem.Commands.contains("ATZ"); }));
        break;
    case LostAt::Ready:
        ASSERT_NO_FATAL_FAILURE(Init());
        break;
    case LostAt::Dialling:
        modem.NoDialAnswer = true;
        ASSERT_NO_FATAL_FAILURE(Init());
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([&] { return modem.Commands.last() == QStringLiteral("ATM1DT0W12;"); }));
        ASSERT_EQ(FormModProc->SessionStep, 11);
        break;
    case LostAt::Session:
        ASSERT_NO_FATAL_FAILURE(Connected());
        break;
    }
    shown.clear();
    const QString gone = QStringLiteral("Modem odłączony");
    QElapsedTimer clock;
    clock.start();
    const qint64 lostFrom = loop.LostMs();
    pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return FormModProc->Caption() == gone; }, 4000)) << FormModProc->Caption().toStdString();
    EXPECT_LT(clock.elapsed(), 1000 + (loop.LostMs() - lostFrom));  // the window's own tick (and what the loop lost)
    ASSERT_TRUE(WaitShown());
    // A while later: nothing counts on, nothing more is said.
    Pump(20 * t.Tick);
    EXPECT_EQ(FormModProc->Caption(), gone);
    EXPECT_EQ(FormModProc->Memo1->Lines().List().last(), QStringLiteral("*** MODEM ODŁĄCZONY ***")) << Memo().toStdString();
    EXPECT_EQ(shown, QStringList{Tekst(txt::PortLostText).arg("Com4")});
    EXPECT_EQ(FormModProc->BitBtnNie->Caption(), QStringLiteral("&Zamknij"));
    EXPECT_FALSE(FormModProc->BitBtnSusp->Visible());
    EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(PanelConnected);
    EXPECT_FALSE(Form1->TmrRsTout->isActive());
    EXPECT_FALSE(Form1->ModemRS.Open);
    EXPECT_FALSE(Form1->Modem1->isChecked());

    // No device: "Połącz" says the port cannot be opened.
    shown.clear();
    FormModProc->BitBtnCallClick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("niedostępny"))) << shown.first().toStdString();
    EXPECT_EQ(FormModProc->Caption(), gone);
    EXPECT_FALSE(Form1->ModemRS.Open);

    // The device is back: "Połącz" opens the port and initialises the modem, and the next call connects.
    TPty again;
    ASSERT_TRUE(again.Ok());
    again.Attach("Com4");
    TAtModem back{again, &panel};
    panel.Reset();
    shown.clear();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("*** MODEM ZAINICJOWANY ***")) << Memo().toStdString();
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
    EXPECT_TRUE(Form1->ModemRS.Open);
    EXPECT_TRUE(Form1->Modem1->isChecked());
    FormModProc->BitBtnCallClick();
    EXPECT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
    EXPECT_TRUE(shown.isEmpty());
    Form1->ClosePort(Form1->ModemRS);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ModemPortLost,
    ::testing::Values(PortLostCase{"Initialising", LostAt::Initialising}, PortLostCase{"Ready", LostAt::Ready},
                      PortLostCase{"Dialling", LostAt::Dialling}, PortLostCase{"Session", LostAt::Session}),
    [](const ::testing::TestParamInfo<PortLostCase> &i) { return std::string(i.param.name); });

TEST_F(ModemSession, DoubleCallCountsEightTicksFromTheHangUpThenCalls)
{
    PanelImage[pv::ee_swtch2.a] |= 1;
    TModemTimes &t = FormModProc->Times;
    t.Tick = 100;
    Init();
    FormModProc->Timer1->SetInterval(t.Tick);
    // The memo's last line at every tick of the pause, and whether that tick dialled.
    QStringList lines;
    int dialTick = -1;
    const auto tick = FormModProc->Timer1->OnTimer;
    FormModProc->Timer1->OnTimer = [&](TObject *sender) {
        const bool pausing = FormModProc->SessionStep == 10;
        tick(sender);
        if (!pausing) return;
        if (FormModProc->SessionStep == 10) lines << FormModProc->Memo1->Lines().List().last();
        else dialTick = int(lines.size()) + 1;
    };
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(WaitFor([&] { return modem.FarEndRings == 1; }));
    const int hangups = modem.Hangups;
    FormModProc->BitBtnNieClick();
    // The pause counts from the hang-up's end, when the click returns; the dial is timed
    // at its write (the stand-in may read either late on a loaded machine).
    const qint64 hungUp = modem.Elapsed(), lostFrom = loop.LostMs();
    ASSERT_TRUE(WaitFor([&] { return modem.Hangups > hangups; }));
    ASSERT_TRUE(WaitFor([&] { return modem.Commands.last() == QStringLiteral("ATM1DT0W12;"); }, 4000))
        << modem.Commands.join(',').toStdString();
    const qint64 dialled = WrittenAt("ATM1DT0W12;\r");
    EXPECT_EQ(lines, (QStringList{"Pauza: 8 sek.", "Pauza: 7 sek.", "Pauza: 6 sek.", "Pauza: 5 sek.",
                                  "Pauza: 4 sek.", "Pauza: 3 sek.", "Pauza: 2 sek.", "Pauza: 1 sek."}));
    EXPECT_EQ(dialTick, 9);
    // 8 to 9 ticks: the first tick of the running timer comes within one tick of the hang-up.
    // The ticks are counted exactly above; the upper bound only checks that the dial follows
    // them, with room for late timers on a loaded machine and what the loop lost to it.
    EXPECT_GE(dialled - hungUp, 8 * t.Tick - 20);
    EXPECT_LT(dialled - hungUp, 9 * t.Tick + 5 * t.Tick + (loop.LostMs() - lostFrom)) << dialled - hungUp;
    FormModProc->Timer1->OnTimer = tick;
}

// ---- the panel's hello ------------------------------------------------------------------

TEST_F(ModemSession, Kv5HelloSelectsItsTable)
{
    ASSERT_TRUE(SelectPanelType(80));
    SetBoth(pv::HasCent.a, QByteArray::fromHex("0102030405060708"));
    SetBoth(pv::HasKomp.a, QByteArray::fromHex("1112131415161718"));
    PanelImage[pv::iOpcjeT1.a + 1] &= ~2;  // no double call
    panel.Type = 80;
    panel.Kv5Table = 11;
    panel.Identifier = QByteArray::fromHex("0102030405060708");
    panel.Password = QByteArray::fromHex("1112131415161718");
    panel.Noise = QByteArray::fromHex("33010101");
    Connected();
    EXPECT_EQ(Kv5Version, 11);
    EXPECT_EQ(panel.Commands, QStringList{"ST"});
    FormModProc->BitBtnSuspClick();
    ASSERT_TRUE(MemoStartsWith("Zawieszono połączenie.")) << Memo().toStdString();
    EXPECT_EQ(panel.Commands, (QStringList{"ST", "SZ"}));
    KeepShot(FormModProc, QStringLiteral("i12-modproc-kv5.png"));
    const QString log = LogLines().join('\n');
    EXPECT_FALSE(log.contains("01 02 03 04 05 06 07 08"));
    EXPECT_FALSE(log.contains("11 12 13 14 15 16 17 18"));
}

struct RejectCase {
    const char *name;
    std::function<void(TPanelSession &)> arm;
    const char *message;
};

class ModemHello : public ModemSession, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(ModemHello, RejectedHelloHangsUpWithItsMessage)
{
    GetParam().arm(panel);
    ASSERT_NO_FATAL_FAILURE(CallSaysSomething());
    EXPECT_TRUE(shown.first().contains(QString::fromUtf8(GetParam().message))) << shown.first().toStdString();
    ExpectHungUpUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Hellos, ModemHello,
    ::testing::Values(
        RejectCase{"Kv64", [](TPanelSession &p) { p.LowerHi = true; }, "Użyj programu TOVRA64"},
        RejectCase{"Unserved", [](TPanelSession &p) { p.Type = 7; }, "PROGRAM NIE OBSŁUGUJE TEJ WERSJI CENTRALI."},
        RejectCase{"OtherId", [](TPanelSession &p) { p.Identifier = QByteArray::fromHex("654321"); },
                   "W KATALOGU DANYCH NIE MA CENTRALI W TEJ WERSJI"},
        RejectCase{"SameIdOtherType", [](TPanelSession &p) { p.Type = 5; },
                   "Aktualnie wpisany identyfikator centrali jest poprawny"},
        RejectCase{"Kv5Armed",
                   [](TPanelSession &p) {
                       p.Type = 80;
                       p.Kv5Header = "a5";
                       p.Identifier = QByteArray(8, '\x21');
                   },
                   "Centrala KV5 czuwa"},
        RejectCase{"Kv5Locked",
                   [](TPanelSession &p) {
                       p.Type = 80;
                       p.Kv5Header = "b5";
                       p.Identifier = QByteArray(8, '\x21');
                   },
                   "trzykrotnie przesłano niepoprawne hasło komputera."},
        RejectCase{"Kv5Newer",
                   [](TPanelSession &p) {
                       p.Type = 80;
                       p.Kv5Table = -1;
                       p.Identifier = QByteArray(8, '\x21');
                   },
                   "nowszej niż KV5V1.11."}),
    [](const auto &info) { return std::string(info.param.name); });

// An earlier table can pass a KV-5 hello's check by chance; the panel is the one
// a passing table names among the panels known here. Every version whose hello an
// earlier table can pass (a version where none can is skipped, with its reason).
class Kv5HelloTable : public ModemSession, public ::testing::WithParamInterface<int> {};

TEST_P(Kv5HelloTable, AnEarlierTablePassingByChanceStillStartsTheLoadedPanel)
{
    const int table = GetParam();
    ASSERT_NO_FATAL_FAILURE(Kv5Panel(table));
    int random = -1, earlier = -1;
    for (int r = 0; r < 256 && random < 0; ++r) {
        panel.HelloRandom = r;
        const QByteArray h = panel.Hello();
        for (int t = 0; t < table && random < 0; ++t)
            if (panel.Kv5HelloPasses(h, t)) {
                random = r;
                earlier = t;
            }
    }
    if (random < 0) GTEST_SKIP() << "no random byte lets an earlier table pass a hello of table " << table;
    panel.HelloRandom = random;
    Connected();
    EXPECT_EQ(int(Kv5Version), table) << "an earlier table passed too: " << earlier;
    // The session starts (its start asked again where a busy machine made the answer late).
    EXPECT_FALSE(panel.Commands.isEmpty());
    EXPECT_EQ(panel.Commands.count("ST"), panel.Commands.size()) << panel.Commands.join(' ').toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    ExpectNoSecrets();
}

INSTANTIATE_TEST_SUITE_P(Versions, Kv5HelloTable, ::testing::Range(1, 12),
                         [](const auto &i) { return "Table" + std::to_string(i.param); });

// A KV-5 hello that no table decodes: a known panel's hello changed on the line (any
// byte after its 0x01: a letter, the random byte, the identifier, the check byte) says
// it arrived damaged and that the call can be repeated; a hello that is whole under a
// table this program lacks is a newer panel's. A header letter changed into no header
// ("c5" as "C5", "c4") is a damaged hello whatever panel it is. Left out: a damaged hello
// of a panel known here by no data with its header whole (nothing tells it from a newer
// panel's) says "newer"; a changed 0x01 begins no hello.
struct UndecodedCase {
    const char *name;
    int table;        // the panel's table (-1: one this program lacks)
    int at;           // the hello byte changed on the line, -1 none
    std::uint8_t mask;
    bool knownPanel;  // the panel's data are loaded
    bool damaged;     // the box says the hello arrived damaged (else: a newer panel)
};
class Kv5UndecodedHello : public ModemSession, public ::testing::WithParamInterface<UndecodedCase> {};

TEST_P(Kv5UndecodedHello, HangsUpSayingWhy)
{
    const UndecodedCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Kv5Panel(c.table));
    if (!c.knownPanel) panel.Identifier = QByteArray(8, '\x21');
    panel.HelloDamageAt = c.at;
    panel.HelloDamage = c.mask;
    ASSERT_NO_FATAL_FAILURE(CallSaysSomething());
    if (c.damaged) {
        EXPECT_EQ(shown, QStringList{Tekst(txt::mdKv5Uszkodzone)});
    } else {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains("nowszej niż KV5V1.11.")) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains("Dalsza komunikacja jest niemożliwa.")) << shown.first().toStdString();
    }
    EXPECT_TRUE(FormModProc->Memo1->Lines().List().contains("KV5 - odebrano błędny nagłówek.")) << Memo().toStdString();
    ExpectHungUpUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Hellos, Kv5UndecodedHello,
    ::testing::Values(UndecodedCase{"LetterBecomesAnotherHeader", 8, 1, 0x01, true, true},
                      UndecodedCase{"RandomByte", 8, 3, 0x10, true, true},
                      UndecodedCase{"RandomByteOfTable0", 0, 3, 0x80, true, true},
                      UndecodedCase{"FirstIdentifierByte", 8, 4, 0x80, true, true},
                      UndecodedCase{"MiddleIdentifierByteTwoBits", 8, 7, 0x21, true, true},
                      UndecodedCase{"LastIdentifierByteOfTable11", 11, 11, 0x40, true, true},
                      UndecodedCase{"CheckByte", 8, 12, 0x02, true, true},
                      // A header letter changed into no header at all: a damaged hello, known panel or not.
                      UndecodedCase{"FirstHeaderLetterCase", 8, 1, 0x20, true, true},
                      UndecodedCase{"SecondHeaderLetter", 8, 2, 0x01, true, true},
                      UndecodedCase{"FirstHeaderLetterCaseUnknownPanel", 8, 1, 0x20, false, true},
                      UndecodedCase{"SecondHeaderLetterUnknownPanel", 8, 2, 0x01, false, true},
                      UndecodedCase{"SecondHeaderLetterOfTable0", 0, 2, 0x10, true, true},
                      UndecodedCase{"WholeUnderAnUnknownTable", -1, -1, 0, true, false},
                      UndecodedCase{"WholeUnderAnUnknownTableUnknownPanel", -1, -1, 0, false, false}),
    [](const auto &i) { return std::string(i.param.name); });

// A KV-5 panel known here by no data and no index entry: the refusal names the version of
// its hello's table only where one table alone passes it; where another table passes it
// too (by chance), it names no version. Every version, with a random byte that one table
// alone passes and one that several pass (a version without such a byte is skipped).
class Kv5UnknownVersion : public ModemSession, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(Kv5UnknownVersion, RefusalNamesNoVersionSeveralTablesGive)
{
    const auto [table, several] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Kv5Panel(table));
    panel.Identifier = QByteArray(8, '\x21');
    int random = -1;
    for (int r = 0; r < 256 && random < 0; ++r) {
        panel.HelloRandom = r;
        const QByteArray h = panel.Hello();
        int passing = 0;
        for (int t = 0; t <= 11; ++t) passing += panel.Kv5HelloPasses(h, t);
        if ((passing > 1) == several && passing >= 1) random = r;
    }
    if (random < 0) GTEST_SKIP() << "no random byte gives this case for table " << table;
    panel.HelloRandom = random;
    const QString label = Kv5TableLabel(table);
    ASSERT_EQ(label.size(), 3);
    const QString named = QStringLiteral("KV5v") + label.left(1) + QLatin1Char('.') + label.mid(1);
    ASSERT_NO_FATAL_FAILURE(CallSaysSomething());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains("W KATALOGU DANYCH NIE MA CENTRALI W TEJ WERSJI")) << shown.first().toStdString();
    if (!several) {
        EXPECT_TRUE(shown.first().contains(QStringLiteral(" w wersji ") + named + QLatin1Char('.'))) << shown.first().toStdString();
    } else {
        EXPECT_TRUE(shown.first().contains(QStringLiteral(" w wersji KV5."))) << shown.first().toStdString();
        EXPECT_FALSE(shown.first().contains(QStringLiteral("KV5v"))) << shown.first().toStdString();
    }
    ExpectHungUpUntouched();
}

INSTANTIATE_TEST_SUITE_P(Versions, Kv5UnknownVersion, ::testing::Combine(::testing::Range(0, 12), ::testing::Bool()),
                         [](const auto &i) {
                             return "Table" + std::to_string(std::get<0>(i.param)) +
                                    (std::get<1>(i.param) ? "SeveralTablesPass" : "OneTablePasses");
                         });

TEST_F(ModemSession, SpoiltCopyByteIsWaitedPast)
{
    panel.SpoilCopy = true;
    FormModProc->Times.ConnectWait = 300;
    Init();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("BRAK ZGŁOSZENIA CENTRALI")) << Memo().toStdString();
    EXPECT_TRUE(FormModProc->Memo1->Lines().List().contains("KV6/10 - odebrano błędny nagłówek."));
    EXPECT_TRUE(panel.Commands.isEmpty());
}

TEST_F(ModemSession, ChooserOffersTheFilesAndSendsNothingBeforeTheChoice)
{
    panel.Identifier = QByteArray::fromHex("ABCDEF");
    DataFileIndex << "04ABCDEF00000000009ABCDE0000000000ALFA.K04"
                  << "04ABCDEF00000000001111110000000000BETA.K04";
    QStringList offered;
    int commandsWhenShown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!FormIdList->isVisible()) return;
        for (int i = 0; i < FormIdList->ListBox1->count(); ++i) offered << FormIdList->ListBox1->item(i)->text();
        commandsWhenShown = static_cast<int>(panel.Commands.size());
        FormIdList->reject();
    });
    poll.start(20);
    Init();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(WaitShown()) << Memo().toStdString();
    EXPECT_EQ(offered, (QStringList{"ALFA", "BETA"}));
    EXPECT_EQ(commandsWhenShown, 0);
    EXPECT_TRUE(panel.Commands.isEmpty());
    EXPECT_TRUE(shown.first().contains("W KATALOGU DANYCH NIE MA CENTRALI W TEJ WERSJI"));
    EXPECT_FALSE(shown.first().contains("Aktualnie wpisany"));
    ASSERT_TRUE(WaitFor([] { return FormModProc->SessionStep == 6; }));
}

// ---- the session ------------------------------------------------------------------------

TEST_F(ModemSession, FourStartsThenNoAnswer)
{
    panel.IgnoreStarts = true;
    Init();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("BRAK ODPOWIEDZI CENTRALI", 5000)) << Memo().toStdString();
    EXPECT_EQ(panel.Commands, (QStringList{"1", "1", "1", "1"}));
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_EQ(CommState, modem_);
    ExpectNoSecrets();
}

TEST_F(ModemSession, WrongPasswordIsRefusedAndLogged)
{
    SetBoth(pv::has_komp.a, QByteArray::fromHex("000001"));
    Init();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("BRAK ODPOWIEDZI CENTRALI", 5000)) << Memo().toStdString();
    EXPECT_EQ(panel.WrongPasswords, 4);
    EXPECT_TRUE(LogLines().contains("Hasło komputera niepoprawne!!!"));
}

TEST_F(ModemSession, KeepAliveAndLostPanel)
{
    FormModProc->Times.KeepAliveIdle = 60;
    Connected();
    ASSERT_TRUE(WaitFor([&] { return panel.Commands.count("AA") >= 3; }, 3000));
    EXPECT_EQ(CommState, modem_ready_);  // the panel answers: the session stays
    panel.IgnoreKeepAlives = true;
    ASSERT_TRUE(WaitShown(1, 5000)) << Memo().toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("Centrala nie odpowiada!"));
    EXPECT_TRUE(LogLines().contains("Podtrzymanie łączności 15"));
    EXPECT_FALSE(LogLines().contains("Podtrzymanie łączności 16"));
    EXPECT_EQ(FormModProc->SessionStep, 6);
    ExpectNoSecrets();
}

TEST_F(ModemSession, CallBackThenThePanelCallsIn)
{
    panel.CallBack = true;
    Init();
    const int hangups = modem.Hangups;
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("Centrala będzie oddzwaniać.")) << Memo().toStdString();
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_EQ(ModemPhase, 2);
    // The panel calls once the modem has hung up (its OK is in before the rings), and the second
    // ring follows once the first was seen: the gap between rings is the stand-in's pace on a
    // loaded machine, not what is tested here.
    ASSERT_TRUE(WaitFor([&] { return modem.Hangups > hangups; }));
    FormModProc->Times.RingGap = 20000;
    modem.Ring(1);
    ASSERT_TRUE(WaitFor([] { return FormModProc->SessionStep == 1; })) << Memo().toStdString();
    modem.Ring(1);
    ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
    EXPECT_EQ(panel.Commands, (QStringList{"1", "1"}));
    EXPECT_EQ(CommState, modem_ready_);
}

TEST_F(ModemSession, CancelWritesIntoTheSessionMemo)
{
    Connected();
    CommState = modem_odczyt_;
    Form1->ToolButtonCancelClick();
    EXPECT_EQ(CommState, modem_ready_);
    EXPECT_TRUE(FormModProc->Memo1->Lines().List().contains("Przerwano transmisję."));
}

TEST_F(ModemSession, WindowScreenshot)
{
    Connected();
    EXPECT_TRUE(KeepShot(FormModProc, QStringLiteral("i12-modproc.png")));
}

// ---- profiles ------------------------------------------------------------------------------

class ModemProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        Form1->Tag = 0;
        ASSERT_TRUE(dir.isValid());
        FormModem->IniPath = dir.filePath("modem.ini");
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            shown << t;
            return int(T10Dlg::Ok);
        });
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    QTemporaryDir dir;
    QStringList shown;
};

TEST_F(ModemProfiles, FreshFileGetsSixSectionsAndTheFirstIsRestored)
{
    FormModem->Show();
    const QStringList six{"Velmo KMD56", "Zoltrix FM-VSP56i3/e3", "Microcom DeskPorte", "US-Robotics",
                          "Zoltrix COBRA Bell103", "Zoltrix COBRA V.21"};
    EXPECT_EQ(TIniFile(FormModem->IniPath).ReadSections(), six);
    EXPECT_EQ(FormModem->ComboBox1->Items().List(), six);
    FormModem->hide();
    {
        TIniFile ini(FormModem->IniPath);
        ini.WriteString("Velmo KMD56", "Ini1", "changed");
        ini.WriteString("US-Robotics", "Ini1", "mine");
        ini.EraseSection("Zoltrix COBRA V.21");
    }
    FormModem->Show();
    const TIniFile ini(FormModem->IniPath);
    EXPECT_EQ(ini.ReadString("Velmo KMD56", "Ini1"), QStringLiteral("E0V1Q0&D2\\N0\\V2"));
    EXPECT_EQ(ini.ReadString("US-Robotics", "Ini1"), QStringLiteral("mine"));
    EXPECT_FALSE(ini.SectionExists("Zoltrix COBRA V.21"));
    EXPECT_EQ(ini.ReadSections().size(), 5);
    FormModem->hide();
}

TEST_F(ModemProfiles, OkCopiesTheProfileIntoModemRS)
{
    {
        TIniFile ini(FormModem->IniPath);
        ini.WriteString("Velmo KMD56", "Reset", "x");
        ini.WriteString("Mine", "Reset", "AT&F");
        ini.WriteString("Mine", "Ini1", "E0");
        ini.WriteString("Mine", "Ini2", "S0=0");
        ini.WriteInteger("Mine", "BaudRate", 12);
        ini.WriteInteger("Mine", "Com", 9);
    }
    TPortRecord::SetFieldText(Form1->ModemRS.ModemName, 30, "Mine");
    TPortRecord before = Form1->ModemRS;
    FormModem->Show();
    EXPECT_EQ(FormModem->ComboBox1->Text(), QStringLiteral("Mine"));
    EXPECT_EQ(FormModem->RadioGroup2->ItemIndex(), 8);
    EXPECT_EQ(FormModem->RadioGroup6->ItemIndex(), 5);  // "Com" read as 1..6
    FormModem->BitBtnOKClick();
    EXPECT_FALSE(FormModem->isVisible());
    TPortRecord &m = Form1->ModemRS;
    EXPECT_EQ(TPortRecord::FieldText(m.Reset, 30), QStringLiteral("AT&F"));
    EXPECT_EQ(TPortRecord::FieldText(m.Init1, 100), QStringLiteral("E0"));
    EXPECT_EQ(TPortRecord::FieldText(m.Init2, 100), QStringLiteral("S0=0"));
    EXPECT_EQ(m.Baud, 9);
    EXPECT_EQ(m.Name(), QStringLiteral("Com6"));
    // Everything else of the record stays byte for byte.
    const QByteArray a = before.ToBytes(), b = m.ToBytes();
    for (int i = 0; i < 288; ++i) {
        const bool copied = (i >= 1 && i < 2) || (i >= 4 && i < 9) || (i >= 12 && i < 276);
        if (!copied) {
            EXPECT_EQ(a[i], b[i]) << i;
        }
    }
    // A profile without "Com" selects Com 5.
    {
        TIniFile ini(FormModem->IniPath);
        ini.DeleteKey("Mine", "Com");
    }
    FormModem->Show();
    EXPECT_EQ(FormModem->RadioGroup6->ItemIndex(), 4);
    FormModem->hide();
}

TEST_F(ModemProfiles, EditModeNeedsANameAndAFailedWriteSaysSo)
{
    FormModem->Show();
    FormModem->BitBtnZmClick();
    EXPECT_TRUE(FormModem->EditReset->isEnabled());
    FormModem->Edit1->SetText("");
    FormModem->BitBtnOKClick();
    EXPECT_TRUE(FormModem->isVisible());
    FormModem->Edit1->SetText("Nowy");
    FormModem->EditI1->SetText("E1");
    FormModem->BitBtnOKClick();
    EXPECT_FALSE(FormModem->isVisible());
    EXPECT_EQ(TIniFile(FormModem->IniPath).ReadString("Nowy", "Ini1"), QStringLiteral("E1"));
    EXPECT_EQ(TPortRecord::FieldText(Form1->ModemRS.ModemName, 30), QStringLiteral("Nowy"));

    FormModem->IniPath = "/nonexistent-dir/modem.ini";
    FormModem->Show();
    FormModem->BitBtnZmClick();
    FormModem->Edit1->SetText("Inny");
    KeepShot(FormModem, QStringLiteral("i12-modem.png"));
    FormModem->BitBtnOKClick();
    EXPECT_TRUE(FormModem->isVisible());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith("Nie można zapisać profilu modemu")) << shown.first().toStdString();
    FormModem->hide();
}

namespace {
QByteArray ModemIniBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// Names with brackets and Polish capitals are stored and found again under the name typed, in a
// modem.ini that held only ASCII: one section each after three stores, its strings shown at the
// next showing. A name modem.ini cannot give back unchanged is refused with its reason first.
TEST_F(ModemProfiles, NamesAreStoredAndFoundUnderTheNameTyped)
{
    FormModem->Show();  // modem.ini holds only ASCII: the six built-in profiles
    FormModem->hide();
    // Letters that would make a modem.ini of ASCII read as UTF-8 next time, and one no code page holds.
    const QString recorded = TPortRecord::FieldText(Form1->ModemRS.ModemName, 30);
    for (const char *bad : {"Modem Ĺ‚", "Modem Ω"}) {
        SCOPED_TRACE(bad);
        const QByteArray before = ModemIniBytes(FormModem->IniPath);
        shown.clear();
        FormModem->Show();
        FormModem->BitBtnZmClick();
        FormModem->Edit1->SetText(QString::fromUtf8(bad));
        FormModem->BitBtnOKClick();
        EXPECT_TRUE(FormModem->isVisible());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], QStringLiteral("Nazwy profilu „%1” nie da się zapisać w pliku modem.ini bez zmian. "
                                           "Wpisz inną nazwę.").arg(QString::fromUtf8(bad)));
        EXPECT_EQ(ModemIniBytes(FormModem->IniPath), before);
        EXPECT_EQ(TPortRecord::FieldText(Form1->ModemRS.ModemName, 30), recorded);
        FormModem->hide();
    }

    shown.clear();
    const QStringList names{"Modem [USB]", "SPÓŁKA", "[Ń] = ;ĘŻ"};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        for (int n = 0; n < 3; ++n) {
            FormModem->Show();
            FormModem->BitBtnZmClick();
            FormModem->Edit1->SetText(name);
            FormModem->EditI1->SetText("E0V1" + QString::number(n));
            FormModem->BitBtnOKClick();
            ASSERT_FALSE(FormModem->isVisible());
        }
        EXPECT_EQ(TPortRecord::FieldText(Form1->ModemRS.ModemName, 30), name);
        FormModem->Show();
        EXPECT_EQ(FormModem->ComboBox1->Text(), name);
        EXPECT_EQ(FormModem->EditI1->Text(), "E0V12");
        EXPECT_EQ(FormModem->ComboBox1->Items().List().count(name), 1);
        FormModem->hide();
        EXPECT_EQ(TIniFile(FormModem->IniPath).ReadSections().count(name), 1);
    }
    // modem.ini stays Windows-1250.
    EXPECT_TRUE(ModemIniBytes(FormModem->IniPath).contains("\r\n[SP\xd3\xa3KA]\r\n"));
    // The same name in other capitals is the same profile, and is selected again.
    FormModem->Show();
    FormModem->BitBtnZmClick();
    FormModem->Edit1->SetText("spółka");
    FormModem->EditI1->SetText("E1");
    FormModem->BitBtnOKClick();
    ASSERT_FALSE(FormModem->isVisible());
    FormModem->Show();
    EXPECT_EQ(FormModem->ComboBox1->Text(), "SPÓŁKA");
    EXPECT_EQ(FormModem->EditI1->Text(), "E1");
    FormModem->hide();
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

// A string that modem.ini or the port record cannot give back unchanged (a character Windows-1250
// lacks) is refused with its field named, in a modem.ini of either encoding: nothing of the
// profile is stored, neither in the file nor in the record, and the field takes the focus.
// The same profile with strings that come back is then stored whole.
TEST_F(ModemProfiles, StringsThatCannotComeBackAreRefusedWithTheirField)
{
    const struct {
        const char *name;
        QByteArray file;
    } files[] = {
        {"windows-1250", "[Hayes]\r\nReset=ATZ\r\nOpis=\xa3\xf3\x64\x9f\r\n"},
        {"utf-8", "[Hayes]\r\nReset=ATZ\r\nOpis=\xc5\x81\xc3\xb3\x64\xc5\xba\r\n"},
        {"utf-8 mark", "\xef\xbb\xbf[Hayes]\r\nReset=ATZ\r\nOpis=\xc5\x81\xc3\xb3\x64\xc5\xba\r\n"},
    };
    const char *fields[] = {"Polecenie resetu", "Inicjalizacja, wiersz 1", "Inicjalizacja, wiersz 2"};
    for (const auto &f : files) {
        QFile::remove(FormModem->IniPath);
        {
            QFile out(FormModem->IniPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.file);
        }
        for (int field = 0; field < 3; ++field) {
            SCOPED_TRACE(std::string(f.name) + " " + fields[field]);
            FormModem->Show();
            const QByteArray before = ModemIniBytes(FormModem->IniPath);
            const QByteArray record = Form1->ModemRS.ToBytes();
            shown.clear();
            FormModem->BitBtnZmClick();
            FormModem->Edit1->SetText("Nowy");
            TEdit *edits[] = {FormModem->EditReset, FormModem->EditI1, FormModem->EditI2};
            edits[field]->SetText(QString::fromUtf8("E0ΩV1"));
            FormModem->BitBtnOKClick();
            EXPECT_TRUE(FormModem->isVisible());
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0], QStringLiteral("Pola „%1” nie da się zapisać w pliku modem.ini bez zmian. "
                                               "Popraw jego treść.").arg(QString::fromUtf8(fields[field])));
            EXPECT_EQ(FormModem->focusWidget(), edits[field]);
            EXPECT_EQ(ModemIniBytes(FormModem->IniPath), before);
            EXPECT_FALSE(TIniFile(FormModem->IniPath).SectionExists("Nowy"));
            EXPECT_EQ(Form1->ModemRS.ToBytes(), record);

            edits[field]->SetText("E0V1");
            FormModem->BitBtnOKClick();
            ASSERT_FALSE(FormModem->isVisible());
            const TIniFile ini(FormModem->IniPath);
            EXPECT_EQ(ini.ReadSection("Nowy"), QStringList({"Reset", "Ini1", "Ini2", "BaudRate", "Com"}));
            EXPECT_EQ(ini.ReadString("Nowy", field == 0 ? "Reset" : field == 1 ? "Ini1" : "Ini2"), "E0V1");
            EXPECT_EQ(ini.ReadString("Hayes", "Opis"), QStringLiteral("Łódź"));
            EXPECT_TRUE(ModemIniBytes(FormModem->IniPath).startsWith(f.file));
            EXPECT_EQ(TPortRecord::FieldText(Form1->ModemRS.ModemName, 30), QStringLiteral("Nowy"));
            ASSERT_TRUE(TIniFile(FormModem->IniPath).EraseSection("Nowy"));
        }
    }
}

// A profile stored in edit mode shows the same strings at the next showing
// (modem.ini read again), quotes and outer blanks included.
TEST_F(ModemProfiles, AStoredProfileReadsBackAsTyped)
{
    const struct {
        const char *reset, *ini1, *ini2;
    } cases[] = {
        {"\"ATZ\"", "\"E0V1Q0\"", "'S0=0'"},
        {" ATZ", "E0V1Q0 ", "\"S0=0"},
    };
    for (const auto &c : cases) {
        FormModem->Show();
        FormModem->BitBtnZmClick();
        FormModem->Edit1->SetText("Cudzysłowy");
        FormModem->EditReset->SetText(QString::fromUtf8(c.reset));
        FormModem->EditI1->SetText(QString::fromUtf8(c.ini1));
        FormModem->EditI2->SetText(QString::fromUtf8(c.ini2));
        FormModem->BitBtnOKClick();
        ASSERT_FALSE(FormModem->isVisible());
        TPortRecord::SetFieldText(Form1->ModemRS.ModemName, 30, "Cudzysłowy");
        FormModem->Show();
        EXPECT_EQ(FormModem->ComboBox1->Text(), QStringLiteral("Cudzysłowy"));
        EXPECT_EQ(FormModem->EditReset->Text(), QString::fromUtf8(c.reset));
        EXPECT_EQ(FormModem->EditI1->Text(), QString::fromUtf8(c.ini1));
        EXPECT_EQ(FormModem->EditI2->Text(), QString::fromUtf8(c.ini2));
        FormModem->hide();
    }
}

// "Testuj" initialises the modem of the dialog's profile in the session window, shown modally.
TEST_F(ModemProfiles, TestButtonInitialisesTheModemModally)
{
    TPty line;
    ASSERT_TRUE(line.Ok());
    line.Attach("Com5");
    TAtModem at(line, nullptr);
    SerialPort->SetWriterPauses(5, 0);
    SerialPort->SetHangUpDelays(0, 0);
    // The program's own reset wait: the stand-in's answer to the hang-up's ATH must be in
    // (and dropped) before the reset is sent, also on a loaded machine.
    FormModProc->Times.ResetWait = TModemTimes{}.ResetWait;
    FormModProc->Times.InitAnswer = 1500;
    FormModem->Show();
    FormModem->ComboBox1->SetItemIndex(0);
    FormModem->ComboBox1Change();
    FormModem->RadioGroup6->SetItemIndex(4);
    bool okShown = false, modemOpenDuring = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!FormModProc->isVisible() || !FormModProc->BitBtnOK->Visible()) return;
        okShown = true;
        modemOpenDuring = Form1->ModemRS.Open != 0;
        FormModProc->BitBtnOK->Click();
    });
    poll.start(20);
    QTimer::singleShot(5000, FormModProc, [] { FormModProc->Close(); });  // never hangs the test
    FormModem->BitBtnTestClick();
    EXPECT_TRUE(okShown);
    EXPECT_TRUE(modemOpenDuring);
    EXPECT_FALSE(Form1->ModemRS.Open);
    EXPECT_EQ(at.Commands.mid(1), (QStringList{"ATZ", "ATX4M1L2", "ATE0V1Q0&D2\\N0\\V2", "ATS0=0S9=1S7=120S10=255"}));
    EXPECT_FALSE(SerialPort->Comm().Opened());
    FormModem->hide();
}

// ---- the session on a direct line (local connect) and without key file ----------------------

TEST_F(ModemSession, LocalKv6HelloSwitchesTypeAndStartsTheSession)
{
    TPty line;
    ASSERT_TRUE(line.Ok());
    line.Attach("Com2");
    TPanelSession direct(SessionKeyFile());
    direct.Type = 102;
    direct.Output = [&](const QList<QByteArray> &pieces) { line.WriteChunks(pieces, 20); };
    line.OnData = [&](const QByteArray &b) { direct.Input(b); };
    ASSERT_TRUE(SelectPanelType(100));
    SetBoth(pv::has_cent.a, QByteArray::fromHex("123456"));
    SetBoth(pv::has_komp.a, QByteArray::fromHex("9ABCDE"));
    Form1->PortRS.SetName("Com2");
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    CommState = start_rs_kv6_;
    line.Write(direct.Hello());
    ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; })) << LogLines().join('\n').toStdString();
    EXPECT_EQ(DeviceType, 102);
    EXPECT_TRUE(LocalLink);
    EXPECT_EQ(direct.Commands, QStringList{"1"});
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(shown.first(), QStringLiteral("Odebrano zgłoszenie centrali"));
    FormModProc->SendEnd();
    ASSERT_TRUE(WaitFor([] { return CommState == stop_; }));
    EXPECT_FALSE(LocalLink);
    EXPECT_EQ(direct.Commands, (QStringList{"1", "A"}));
    ExpectNoSecrets();
}

TEST_F(ModemSession, LocalKv5EndReturnsToStop)
{
    TPty line;
    ASSERT_TRUE(line.Ok());
    line.Attach("Com2");
    TPanelSession direct(SessionKeyFile());
    direct.Type = 80;
    direct.Kv5Table = 2;
    direct.Identifier = QByteArray::fromHex("0102030405060708");
    direct.Password = QByteArray::fromHex("1112131415161718");
    direct.Output = [&](const QList<QByteArray> &pieces) { line.WriteChunks(pieces, 20); };
    line.OnData = [&](const QByteArray &b) { direct.Input(b); };
    ASSERT_TRUE(SelectPanelType(80));
    SetBoth(pv::HasCent.a, direct.Identifier);
    SetBoth(pv::HasKomp.a, direct.Password);
    Form1->PortRS.SetName("Com2");
    ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
    CommState = start_rs_kv6_;
    line.Write(direct.Hello());
    ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; })) << LogLines().join('\n').toStdString();
    EXPECT_EQ(Kv5Version, 2);
    FormModProc->SendEnd();
    ASSERT_TRUE(WaitFor([] { return CommState == stop_; })) << TransferStateName(CommState).toStdString();
    EXPECT_FALSE(LocalLink);
    EXPECT_EQ(direct.Commands, (QStringList{"ST", "SP"}));
}

TEST_F(ModemSession, NoKeyFileRefusesTheSession)
{
    Init();
    TRegistry(RegistryKey).Write(QStringLiteral("LinkKeysFile"), dir.filePath("none.bin"));
    LoadLinkKeys();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(WaitShown()) << Memo().toStdString();
    EXPECT_TRUE(shown.first().startsWith("Brak pliku kluczy transmisji")) << shown.first().toStdString();
    EXPECT_TRUE(panel.Commands.isEmpty());
    ASSERT_TRUE(WaitFor([] { return FormModProc->SessionStep == 6; }));
    TRegistry(RegistryKey).Remove(QStringLiteral("LinkKeysFile"));
    LoadLinkKeys();
}

TEST_F(ModemSession, ChosenFileIsLoadedAndItsPasswordGoesWithTheStart)
{
    panel.Identifier = QByteArray::fromHex("ABCDEF");
    panel.Password = QByteArray::fromHex("445566");
    // A stored file of the panel: its identifier and computer password.
    QByteArray img(1024, '\x07');
    img.replace(0, 6, "VER.04");
    img.replace(pv::has_cent.a, 3, QByteArray::fromHex("ABCDEF"));
    img.replace(pv::has_komp.a, 3, QByteArray::fromHex("445566"));
    StoreFile("PANEL.K04", img);
    ASSERT_EQ(DataFileIndex.size(), 1);
    T10Dlg::SetFileAnswerer([](const T10Dlg::TFileQuery &) { return QString(); });
    T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
        shown << t;
        return int(T10Dlg::No);  // the changed working data are not saved
    });
    int commandsWhenShown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!FormIdList->isVisible()) return;
        commandsWhenShown = static_cast<int>(panel.Commands.size());
        FormIdList->accept();
    });
    poll.start(20);
    Init();
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString() << LogLines().join('\n').toStdString();
    EXPECT_EQ(commandsWhenShown, 0);
    EXPECT_EQ(panel.Commands, QStringList{"1"});
    EXPECT_EQ(panel.WrongPasswords, 0);
    EXPECT_EQ(DataFileName, QStringLiteral("PANEL.K04"));
    EXPECT_TRUE(SessionComputerPassword.isEmpty());
    const QString log = LogLines().join('\n');
    EXPECT_FALSE(log.contains("AB CD EF"));
    EXPECT_FALSE(log.contains("44 55 66"));
}

// A KV-5 file chosen for the panel keeps the table the hello found: its own
// older version text does not switch the link to a table the panel cannot read.
TEST_F(ModemSession, ChosenKv5FileKeepsTheTableOfTheHello)
{
    ASSERT_TRUE(SelectPanelType(80));
    const int cent = pv::HasCent.a, komp = pv::HasKomp.a;
    ASSERT_TRUE(SelectPanelType(4));
    panel.Type = 80;
    panel.Kv5Table = 11;
    panel.Identifier = QByteArray::fromHex("0102030405060708");
    panel.Password = QByteArray::fromHex("2122232425262728");
    QByteArray img(1024, '\x05');
    img.replace(0, 6, "Kv5v00");
    img.replace(cent, 8, panel.Identifier);
    img.replace(komp, 8, panel.Password);
    StoreFile("KV5.K50", img, "1.05");
    ASSERT_EQ(DataFileIndex.size(), 1);
    T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
        shown << t;
        return int(T10Dlg::No);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (FormIdList->isVisible()) FormIdList->accept();
    });
    poll.start(20);
    Connected();
    EXPECT_EQ(DeviceType, 80);
    EXPECT_EQ(int(Kv5Version), 11);
    EXPECT_EQ(panel.Commands, QStringList{"ST"});
    EXPECT_EQ(panel.WrongPasswords, 0);
}

// A user's whole call, memo line by memo line: initialisation, a plain call,
// the session, its suspension, a second call and the end; then "&Zamknij"
// closes the window and the modem port.
TEST_F(ModemSession, UserCallsSuspendsCallsAgainAndEndsLineByLine)
{
    const auto lines = [] { return FormModProc->Memo1->Lines().List(); };
    Init();
    EXPECT_EQ(lines(), (QStringList{"ATZ", "OK", "ATX4M1L2", "OK", "ATE0V1Q0", "OK", "ATS0=0", "OK",
                                    "*** MODEM ZAINICJOWANY ***"}));
    KeepShot(FormModProc, QStringLiteral("r12-1-ready.png"));

    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
    const QStringList call{"ŁĄCZENIE Z NUMEREM: 0D12", "Wybrano numer", "Odebrano sygnał z centrali.",
                           "(CONNECT 2400)", "Start łączności...", "Jest połączenie."};
    EXPECT_EQ(lines(), call);
    KeepShot(FormModProc, QStringLiteral("r12-2-session.png"));

    FormModProc->BitBtnSuspClick();
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Zawieszenie łączności"));
    ASSERT_TRUE(WaitFor([&] { return lines().size() == 2 && lines()[1].contains("Czas: 3:59:"); })) << Memo().toStdString();
    EXPECT_EQ(lines()[0], QStringLiteral("Wysłano polecenie zawieszenia łączności."));
    EXPECT_TRUE(lines()[1].startsWith("Zawieszono połączenie.  Czas: 3:59:")) << lines()[1].toStdString();
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
    EXPECT_FALSE(FormModProc->BitBtnSusp->Visible());
    KeepShot(FormModProc, QStringLiteral("r12-3-suspended.png"));

    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
    EXPECT_EQ(lines(), call);
    FormModProc->BitBtnNieClick();
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Zakończenie łączności"));
    ASSERT_TRUE(MemoHas("Zakończono połączenie.")) << Memo().toStdString();
    EXPECT_EQ(lines(), (QStringList{"Wysłano polecenie rozłączenia", "Zakończono połączenie."}));
    EXPECT_EQ(panel.Commands, (QStringList{"1", "&", "1", "A"}));
    KeepShot(FormModProc, QStringLiteral("r12-4-ended.png"));

    FormModProc->BitBtnNieClick();
    EXPECT_FALSE(FormModProc->isVisible());
    EXPECT_EQ(CommState, stop_);
    EXPECT_FALSE(Form1->ModemRS.Open);
    EXPECT_FALSE(Form1->Modem1->isChecked());
    ExpectNoSecrets();
}

// Without auto answer the user answers with "&Odbierz", or stops the ringing
// with "&Przerwij"; an ERROR to the answer is followed by "ATDR".
TEST_F(ModemSession, ManualAnswerInterruptAndAnswerError)
{
    const auto lines = [] { return FormModProc->Memo1->Lines().List(); };
    Form1->ModemRS.AutoAnswer = 0;
    FormModProc->Times.RingGap = 20000;  // the ringing stops only by the button
    Init();
    modem.Ring(1);
    ASSERT_TRUE(MemoHas("Odebrano sygnał dzwonka..."));
    EXPECT_EQ(lines(), QStringList{"Odebrano sygnał dzwonka..."});
    EXPECT_TRUE(FormModProc->BitBtnQ->Visible());
    EXPECT_FALSE(FormModProc->BitBtnCall->Visible());
    EXPECT_EQ(FormModProc->BitBtnNie->Caption(), QStringLiteral("&Przerwij"));
    FormModProc->BitBtnNieClick();
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_FALSE(FormModProc->BitBtnQ->Visible());
    EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
    EXPECT_TRUE(FormModProc->isVisible());

    modem.ErrorAt = static_cast<int>(modem.Commands.size());  // the coming "ATA"
    modem.Ring(3);
    ASSERT_TRUE(WaitFor([&] { return FormModProc->BitBtnQ->Visible(); }));
    Pump(200);
    EXPECT_FALSE(modem.Commands.contains("ATA"));  // three rings, no answer of its own
    FormModProc->BitBtnQClick();
    EXPECT_EQ(FormModProc->BitBtnNie->Caption(), QStringLiteral("Ro&złącz"));
    ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
    EXPECT_EQ(modem.Commands.mid(modem.ErrorAt), (QStringList{"ATA", "ATDR"}));
    EXPECT_EQ(lines().mid(0, 2), (QStringList{"Odebrano sygnał dzwonka...", "Odebranie telefonu..."}));
    EXPECT_EQ(panel.Commands, QStringList{"1"});
}

// "lokalnie" and "KV6 bez manip.": the instructions of the radio buttons,
// the start through "&Połącz" (an answer, no dial), the jumper line at
// CONNECT and the KV-6 that is started at once with "TuDuDu".
TEST_F(ModemSession, LocalModemConnectionsGiveTheirInstructions)
{
    const auto lines = [] { return FormModProc->Memo1->Lines().List(); };
    ASSERT_TRUE(SelectPanelType(100));
    SetBoth(pv::has_cent.a, QByteArray::fromHex("123456"));
    SetBoth(pv::has_komp.a, QByteArray::fromHex("9ABCDE"));
    panel.Type = 100;
    struct Case {
        TRadioButton *button;
        QStringList instructions, start;
        bool jumper;
    };
    Init();
    EXPECT_TRUE(FormModProc->Panel1->isVisible());
    FormModProc->FormActivate();  // the window's activation: "KV6 bez manip." for KV-6 data
    EXPECT_TRUE(FormModProc->RB_KV6bm->isEnabled());
    const Case cases[] = {
        {FormModProc->RB_loc,
         {" ", "1) Połącz modem ze złączem telefonicznym centrali zgodnie z opisem w instrukcji.", " ",
          "2) Uruchom tryb serwisowy.", " ", "3) Naciśnij klawisz \"Połącz\"."},
         {"Uruchomienie modemu...", " ", " ", "Po usłyszeniu sygnału modemu wybierz w centrali funkcję serwisową 112"},
         false},
        {FormModProc->RB_KV6bm,
         {"1) Wyłącz zasilanie sieciowe centrali.", "2) Odłącz akumulator.", "3) Załóż zworkę na kołki RESET",
          "4) Połącz modem ze złączem telefonicznym centrali zgodnie z opisem w instrukcji.",
          "5) Naciśnij klawisz \"Połącz\"."},
         {"Uruchomienie modemu...", " ", "Po usłyszeniu sygnału modemu załącz zasilanie centrali alarmowej.", " "},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        shown.clear();
        panel.Commands.clear();
        c.button->click();
        EXPECT_EQ(lines(), c.instructions);
        FormModProc->BitBtnCallClick();
        EXPECT_EQ(lines(), c.start);
        ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
        EXPECT_TRUE(modem.Commands.filter("DT").isEmpty());  // answered, nothing dialled
        EXPECT_EQ(lines().contains("Zdejmij zworkę z kołków RESET."), c.jumper);
        EXPECT_EQ(shown, QStringList{"Połączono lokalnie z centralą KV6."});
        // Sent at once, then again as every start: the second replaces the first still pending.
        EXPECT_EQ(panel.Commands, QStringList{"1"});
        FormModProc->BitBtnNieClick();
        ASSERT_TRUE(MemoHas("Zakończono połączenie.")) << Memo().toStdString();
    }
    FormModProc->RB_zd->click();
    EXPECT_EQ(lines(), (QStringList{" ", "Aby zatelefonować do centrali naciśnij klawisz \"Połącz\"."}));
}

// The end command is repeated on each expiry until the panel confirms it;
// one never confirmed still ends the call: the sixth expiry hangs up.
TEST_F(ModemSession, EndIsRepeatedUntilConfirmedAndHungUpWhenNeverConfirmed)
{
    FormModProc->Times.EndRepeat = 60;
    panel.IgnoreEnds = 1;
    Connected();
    FormModProc->BitBtnNieClick();
    ASSERT_TRUE(MemoHas("Zakończono połączenie.")) << Memo().toStdString();
    // The start (sent again when a loaded machine passed its interval), then the end twice.
    ASSERT_FALSE(panel.Commands.isEmpty());
    EXPECT_EQ(panel.Commands.first(), "1");
    EXPECT_EQ(panel.Commands.mid(panel.Commands.lastIndexOf("1") + 1), (QStringList{"A", "A"}))
        << panel.Commands.join(',').toStdString();
    EXPECT_FALSE(EndCommandSent);

    panel.Commands.clear();
    panel.IgnoreEnds = 100;
    FormModProc->BitBtnCallClick();
    ASSERT_TRUE(MemoHas("Jest połączenie.")) << Memo().toStdString();
    FormModProc->BitBtnNieClick();
    ASSERT_TRUE(WaitShown()) << Memo().toStdString();
    EXPECT_EQ(shown, QStringList{"Centrala alarmowa nie odpowiada."});
    EXPECT_EQ(panel.Commands.count("A"), 6);
    EXPECT_EQ(FormModProc->Memo1->Lines().List(), (QStringList{"Wysłano polecenie rozłączenia", "Rozłączono."}));
    EXPECT_EQ(CommState, modem_);
    EXPECT_EQ(ModemPhase, 2);
    EXPECT_EQ(FormModProc->SessionStep, 6);
    EXPECT_FALSE(EndCommandSent);
    EXPECT_TRUE(WaitFor([&] { return !modem.DataMode(); }));  // hung up
    EXPECT_EQ(FormModProc->Caption(), QStringLiteral("Modem gotowy"));
    EXPECT_TRUE(FormModProc->BitBtnCall->Visible());
}

// An unknown reply header before a reply, in the same arrival, is passed over
// at once: the reply behind it needs no further byte from the line.
TEST_F(ModemSession, StaleHeaderBeforeAReplyIsPassedOverAtOnce)
{
    Connected();
    panel.Leader = QByteArray("\x01OK", 3) + QByteArray(13, '\0');
    LogClear();
    FormModProc->BitBtnSuspClick();
    ASSERT_TRUE(MemoStartsWith("Zawieszono połączenie.", 2000)) << LogLines().join('\n').toStdString();
    EXPECT_TRUE(LogLines().contains("Rx ???"));
    EXPECT_EQ(panel.Commands, (QStringList{"1", "&"}));
}

// The start awaits an answer to the start command: a late answer of another
// command (an earlier session's end, suspension, keep-alive or read) ahead of it
// is dropped, never taken for "the panel will call back" (failed before: the call
// was hung up and the window waited for a call-back).
namespace {
class StartLateReply : public ModemSession, public ::testing::WithParamInterface<const char *> {};
}  // namespace

TEST_P(StartLateReply, IsDroppedAndTheSessionStands)
{
    Init();
    // The first start is lost on its way; the late answer comes in its place. The
    // start's repeat is answered.
    // A read's late answer comes with its data (a header alone, WB "*", is no answer at all).
    QByteArray late = panel.SessionReply(GetParam());
    if (QByteArray(GetParam()) == "u") {
        late = panel.Header("OK", 'u', 5, 0, 0);
        panel.Modem(late, 15, 4);
        late += panel.Image.left(16);
        panel.Modem(late, 31, 4);
    }
    bool first = true;
    const auto inner = pty.OnData;
    pty.OnData = [&](const QByteArray &b) {
        if (first && b.startsWith(QByteArray("\x01\x01\x01" "1", 4))) {
            first = false;
            pty.Write(late);
            return;
        }
        inner(b);
    };
    FormModProc->BitBtnCallClick();
    const bool up = MemoHas("Jest połączenie.");
    pty.OnData = inner;
    ASSERT_TRUE(up) << Memo().toStdString() << LogLines().join('\n').toStdString();
    EXPECT_FALSE(first);
    EXPECT_TRUE(WaitFor([] { return CommState == modem_ready_; }));
    EXPECT_FALSE(FormModProc->Memo1->Lines().List().contains("Centrala będzie oddzwaniać."));
    EXPECT_TRUE(modem.DataMode());
    EXPECT_TRUE(LogLines().join('\n').contains("SESJA - spóźniona odpowiedź")) << LogLines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, StartLateReply, ::testing::Values("A", "&", "AA", "u"),
                         [](const auto &i) {
                             const std::string n = i.param;
                             return n == "A" ? std::string("End") : n == "&" ? std::string("Suspend")
                                                                  : n == "AA" ? std::string("KeepAlive")
                                                                              : std::string("Read");
                         });
