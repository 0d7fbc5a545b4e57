// KV-6/KV-10 transfers over a panel session: the block choice and run limits,
// and reads, writes and event reads through the real main-window commands,
// the modem session window and the port component against the Hayes modem and
// panel stand-ins on a pseudo-terminal.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitRd5.h"
#include "comm/UnitRdModem.h"
#include "comm/UnitWrModem.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "shell/UnitTesty.h"
#include <QLabel>
#include <QTableWidget>
#include <QTabWidget>
#include "tests/devices/AtModem.h"
#include "tests/devices/Pty.h"
#include "tests/comm/SessionFixture.h"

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
    void Connected()
    {
        Form1->Modem1Click(Form1->Modem1);
        ASSERT_TRUE(WaitFor([] { return FormModProc->Memo1->Lines().List().contains("*** MODEM ZAINICJOWANY ***"); }));
        FormModProc->BitBtnCallClick();
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; }, 5000)) << LogLines().join('\n').toStdString();
        panel.Reset();
        panel.Runs.clear();
    }
    bool Done(int n = 1) { return WaitFor([&] { return shown.size() >= n && CommState == modem_ready_; }, 8000); }
    QString Log() const { return LogLines().join('\n'); }
    bool ImageEqualsPanel(int lastBlock) const
    {
        for (int i = 0; i < 16 * (lastBlock + 1); ++i)
            if (PanelImage[i] != std::uint8_t(panel.Image[i]) || PanelImageRef[i] != std::uint8_t(panel.Image[i]))
                return false;
        return true;
    }
    int Reads() const { return int(panel.Runs.filter(QRegularExpression("^u ")).size()); }

    TAtModem modem{pty, &panel};
};

struct ReadCase {
    int type;
    int last;
};
class ModemDataRead : public ModemTransfer, public ::testing::WithParamInterface<ReadCase> {};
}  // namespace

TEST_P(ModemDataRead, ReadsEveryBlockTwiceAndTakesTheImage)
{
    const ReadCase c = GetParam();
    Prepare(c.type);
    Connected();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("Odczytano dane centrali."));
    EXPECT_EQ(LastImageBlock, c.last);
    EXPECT_TRUE(ImageEqualsPanel(c.last));
    EXPECT_TRUE(DataReadDone);
    // Runs of 8 blocks up to 48, then the shortened ones; every run twice.
    QStringList want;
    for (int nb = 0; nb <= c.last;) {
        const int wb = LimitRunSize(nb, 3);
        const QString r =
            QStringLiteral("u %1 %2").arg(QString::number(nb, 16).rightJustified(2, QLatin1Char('0')).toUpper()).arg(wb);
        want << r << r;
        nb += 1 << wb;
    }
    EXPECT_EQ(panel.Runs, want);
    EXPECT_EQ(FormModProc->Memo1->Lines().List(), QStringList{"Odczytano dane centrali."});
}

INSTANTIATE_TEST_SUITE_P(Types, ModemDataRead,
                         ::testing::Values(ReadCase{4, 47}, ReadCase{6, 51}, ReadCase{102, 31}),
                         [](const auto &i) { return "Type" + std::to_string(i.param.type); });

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

TEST_F(ModemTransfer, WriteOfOneChangedByteSendsOneRunAndTheEnd)
{
    Prepare(102);
    Connected();
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done());
    shown.clear();
    panel.Runs.clear();
    PanelImage[16 * 20 + 5] ^= 0x11;
    const QByteArray before = panel.Image;
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Zapisano dane do centrali."});
    EXPECT_EQ(panel.Runs, (QStringList{"A5 14 0", "Z 14 0", "u 14 0", "R"}));
    EXPECT_EQ(panel.Stored, QList<int>{20});
    EXPECT_EQ(std::uint8_t(panel.Image[16 * 20 + 5]), PanelImage[16 * 20 + 5]);
    EXPECT_EQ(panel.Image.left(320), before.left(320));
    EXPECT_EQ(PanelImageRef[16 * 20 + 5], PanelImage[16 * 20 + 5]);
    EXPECT_EQ(CountChangedBlocks(), 0);
    FormModProc->grab().save("/tmp/i13-modproc-write.png");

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
void PutEvent(TPanelSession &p, int slot, int minute)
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
    for (int s = 0; s < 10; ++s) PutEvent(panel, s, 600 + s);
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
    PutEvent(panel, 10, 700);
    PutEvent(panel, 11, 701);
    ASSERT_TRUE(readEvents()) << Log().toStdString();
    EXPECT_EQ(panel.Runs, (QStringList{"u 42 3", "u 42 3"}));
    EXPECT_TRUE(Log().contains("ZDARZENIA - jast znacznik, koniec odczytu"));
    EXPECT_EQ(FormEV->AllEvents.size(), 13);

    // Newest entry near the ring's end: the read wraps from block 127 to 64.
    for (int s = 12; s < 254; ++s) PutEvent(panel, s, 800 + s);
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
    for (int s = 0; s < 3; ++s) PutEvent(panel, s, 100 + s);
    Form1->ToolButtonRdEvClick(Form1->ToolButtonRdEv);
    ASSERT_TRUE(Done()) << Log().toStdString();
    ASSERT_EQ(FormEV->NewestEventAddress(), 8);  // block 64: the stop block of the next read

    // The panel's memory no longer holds the stored newest event.
    panel.Events.fill('\0');
    for (int s = 0; s < 5; ++s) PutEvent(panel, s, 300 + s);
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
// A KV-5 on the direct line after a local connect.
class Kv5Transfer : public ModemTransfer {
protected:
    void Local()
    {
        ASSERT_TRUE(line.Ok());
        line.Attach("Com2");
        kv5.Type = 80;
        kv5.Kv5Table = 2;
        kv5.Identifier = QByteArray::fromHex("0102030405060708");
        kv5.Password = QByteArray::fromHex("1112131415161718");
        kv5.Output = [&](const QList<QByteArray> &pieces) { line.WriteChunks(pieces, 20); };
        line.OnData = [&](const QByteArray &b) { kv5.Input(b); };
        ASSERT_TRUE(SelectPanelType(80));
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = std::uint8_t(i * 3 + 1);
        for (int i = 0; i < 2048; ++i) kv5.Image5[i] = char(i * 11 + 7);
        SetBoth(pv::HasCent.a, kv5.Identifier);
        SetBoth(pv::HasKomp.a, kv5.Password);
        kv5.Image5.replace(pv::HasCent.a, 8, kv5.Identifier);
        kv5.Image5.replace(pv::HasKomp.a, 8, kv5.Password);
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        CommState = start_rs_kv6_;
        line.Write(kv5.Hello());
        ASSERT_TRUE(WaitFor([] { return CommState == modem_ready_; })) << Log().toStdString();
        ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
        shown.clear();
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
    kv5.Kv5BadCheckAt = {3};  // block 3's first reply: asked again
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Odczytano dane centrali."});
    EXPECT_EQ(kv5.Kv5Reads, (QList<int>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}));
    for (int b : {0, 1, 5, 13, 15}) EXPECT_TRUE(Kv5ImageEqual(b)) << b;
    EXPECT_TRUE(DataReadDone);

    shown.clear();
    PanelImage[70] ^= 0x01;  // block 2
    Form1->ToolButtonWRClick(Form1->ToolButtonWR);
    ASSERT_TRUE(Done()) << Log().toStdString();
    EXPECT_EQ(shown, QStringList{"Zapisano dane do centrali."});
    EXPECT_EQ(kv5.Kv5Written, QList<int>{2});
    EXPECT_EQ(kv5.Commands.count("WR"), 2);  // the 0xFF hand-shake, then the block
    EXPECT_TRUE(Kv5ImageEqual(2));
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
    EXPECT_EQ(shown.first(), QStringLiteral("Centrala alarmowa nie odpowiada."));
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

    // No: nothing is sent.
    answer = T10Dlg::No;
    kv5.Kv5Written.clear();
    FormTesty->BitBtn5Click();
    EXPECT_EQ(CommState, modem_ready_);
    EXPECT_TRUE(kv5.Kv5Written.isEmpty());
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
    FormTesty->grab().save("/tmp/i13-testy-wrtbl.png");
}
