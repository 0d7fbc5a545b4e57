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
#include "comm/UnitRdModem.h"
#include "comm/UnitWrModem.h"
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitEV.h"
#include "tests/devices/AtModem.h"
#include "tests/devices/Pty.h"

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
QString KeyFile() { return QDir(QCoreApplication::applicationDirPath()).filePath("linkkeys.bin"); }

class ModemTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        LogClear();
        ASSERT_TRUE(pty.Ok());
        ASSERT_TRUE(panel.KeysOk());
        ASSERT_TRUE(LoadLinkKeys());
        pty.Attach("Com4");
        CreateStartupWindows();
        ASSERT_TRUE(dir.isValid());
        DataDir = dir.path() + QLatin1Char('/');
        DataFileIndex.clear();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            shown << t;
            return answer;
        });
        SerialPort->SetWriterPauses(0, 0);
        SerialPort->SetHangUpDelays(0, 0);
        ModemXferHooks().settleMs = 0;
        TPortRecord &m = Form1->ModemRS;
        m.SetName("Com4");
        TPortRecord::SetFieldText(m.ModemName, 30, "Velmo KMD56");
        TPortRecord::SetFieldText(m.Reset, 30, "ATZ");
        TPortRecord::SetFieldText(m.Init1, 100, "E0V1Q0");
        TPortRecord::SetFieldText(m.Init2, 100, "S0=0");
        m.AutoAnswer = 1;
        m.Rings = 2;
        TModemTimes &t = FormModProc->Times;
        t.ResetWait = 20;
        t.InitAnswer = 1500;
        t.RingGap = 400;
        t.ConnectWait = 20000;
        t.DialConnect = 1500;
        t.DialOk = 1500;
        t.StartModem = 150;
        t.KeepAliveIdle = 60000;
        t.Tick = 20;
        Form1->Tag = 0;
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        ModemXferHooks() = TModemXferHooks();
        DestroyStartupWindows();
    }
    static void SetBoth(int a, const QByteArray &b)
    {
        for (int i = 0; i < b.size(); ++i) PanelImage[a + i] = PanelImageRef[a + i] = std::uint8_t(b[i]);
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

    TPty pty;
    TPanelSession panel{KeyFile()};
    TAtModem modem{pty, &panel};
    QTemporaryDir dir;
    QStringList shown;
    int answer = T10Dlg::Yes;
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
