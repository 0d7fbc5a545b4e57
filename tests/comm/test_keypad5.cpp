// KV-5 on-line keypad: the key-entry rules, the query order, the caption
// clock, the buzzer and the PC speaker; and the keypad end to end through the
// real On-line command, the session window and the port against the KV-5
// stand-in on a pseudo-terminal.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>
#include <QCoreApplication>
#include "comm/Online.h"
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitKeypad5.h"
#include "comm/UnitRdModem.h"
#include "comm/UnitZegar.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/UiInput.h"
#include "tests/comm/OnlineFixture.h"
#include "tests/comm/SessionFixture.h"
#include "tests/devices/PanelSession.h"
#include "tests/devices/Pty.h"
#include "tests/common/Shots.h"

namespace {
constexpr const char *UnknownClock = "  ?\?/?\?  ?\?:?\?:?\?";
QString Unknown() { return QString::fromLatin1(UnknownClock); }
QByteArray Codes(const char *keys)
{
    QByteArray q;
    for (const char *c = keys; *c; ++c) q += char(*c == '#' ? KeyHash : *c == '*' ? KeyStar : *c - '0');
    return q;
}
}  // namespace

// ---- key entry -----------------------------------------------------------------------------

TEST(Kv5BuildCommand, ModesOverflowAndRefusedQueues)
{
    struct Case {
        int mode;
        std::uint8_t mask;
        const char *keys;
        bool beeps;
        const char *command;  // after one build
        const char *left;     // codes still queued
        int beep;
        int modeAfter;
    };
    const Case cases[] = {
        // normal mode
        {0, 0, "1234#", true, "F71234AAAAAAAAAAAA", "", -1, 0},
        {0, 0, "12345678#", false, "F712345678AAAAAAAA", "", -1, 0},
        {0, 0, "5#", true, "FD000005AAAAAAAAAA", "", -1, 0},
        {0, 0, "123#", true, "FD010203AAAAAAAAAA", "", -1, 0},
        {0, 0, "#", true, "EF", "", -1, 0},
        {0, 0, "*", false, "EF", "", -1, 0},
        {0, 0, "12345*", true, "FB12345AAAAAAAAAAA", "", -1, 0},
        {0, 0, "123", true, "", "123", int(BeepClick), 0},
        {0, 0, "123", false, "", "123", -1, 0},
        {0, 0, "123456789", true, "", "", int(BeepError), 0},
        {0, 0, "12*", true, "", "", int(BeepError), 0},
        {0, 0, "12*", false, "", "", -1, 0},
        // typed faster than the polls: nothing anybody typed is sent
        {0, 0, "12#34#", false, "", "", -1, 0},
        {0, 0, "12*3", true, "", "", int(BeepError), 0},
        {0, 0, "123456789#", false, "", "", -1, 0},
        // function mode: one key a command
        {1, 0, "#5", true, "DF0B", "5", -1, 1},
        {1, 0, "*", true, "DF0A", "", -1, 1},
        {1, 0, "7", true, "DF07", "", -1, 1},
        // option-bit mode
        {2, 0, "1", true, "", "", -1, 2},
        {2, 0x05, "#", true, "BF05", "", -1, 0},
        {2, 0x05, "*12", true, "EF", "", -1, 0},
        {2, 0x05, "9", true, "", "", -1, 2},
    };
    for (const Case &c : cases) {
        TKv5Entry e;
        e.Mode = std::uint8_t(c.mode);
        e.BitMask = c.mask;
        e.PgmLed = 0xCC;
        e.Queue = Codes(c.keys);
        const int beep = Kv5BuildCommand(e, c.beeps);
        SCOPED_TRACE(std::string(c.keys) + " mode " + std::to_string(c.mode));
        EXPECT_EQ(e.Command, QString::fromLatin1(c.command));
        EXPECT_EQ(e.Queue, Codes(c.left));
        EXPECT_EQ(beep, c.beep);
        EXPECT_EQ(e.Mode, c.modeAfter);
        if (QByteArray(c.command).startsWith("EF") || QByteArray(c.command).startsWith("BF")) {
            EXPECT_EQ(e.PgmLed, 0);
        }
    }

    // Option-bit mode: 1, 3 and "#" from a clear mask send BF 05.
    TKv5Entry e;
    e.Mode = 2;
    e.Queue = Codes("13#");
    for (int i = 0; i < 3; ++i) Kv5BuildCommand(e, false);
    EXPECT_EQ(e.Command, QStringLiteral("BF05"));
    EXPECT_EQ(Kv5CommandBytes(e.Command), QByteArray::fromHex("BF05AAAAAAAAAAAAAA"));

    // A command still pending: the queue waits; the eleventh code is refused.
    e = TKv5Entry{};
    e.Command = QStringLiteral("EF");
    e.Queue = Codes("5#");
    EXPECT_EQ(Kv5BuildCommand(e, true), -1);
    EXPECT_EQ(e.Command, QStringLiteral("EF"));
    EXPECT_EQ(e.Queue, Codes("5#"));
    QByteArray q = Codes("1234567890");
    EXPECT_FALSE(QueueKey(q, 1));
    EXPECT_EQ(q.size(), 10);
}

TEST(Kv5Queries, OrderByVersionAndTroubleMemory)
{
    struct Case {
        int version;
        bool valid;
        const char *letters;  // from step 0, 18 polls
    };
    const Case cases[] = {
        {8, true, "GGACAECEACAECEACAG"},
        {11, true, "GGACAECEACAECEACAG"},
        {8, false, "GGAEAEAEAEAEAEAEAG"},
        {7, true, "GGAEAEAEAEAEAEAEAG"},
    };
    for (const Case &c : cases) {
        int step = 0;
        QString got;
        for (int i = 0; i < 18; ++i) got += QLatin1Char(Kv5NextQuery(step, c.version, c.valid));
        EXPECT_EQ(got, QString::fromLatin1(c.letters)) << c.version << c.valid;
    }
}

TEST(Kv5Caption, ClockOrTheUnknownClock)
{
    struct Case {
        std::array<std::uint8_t, 4> clock;  // hour, minute, day, month
        int seconds;
        const char *text;
    };
    const Case cases[] = {
        {{0x12, 0x34, 0x14, 0x12}, 45298, "  12/14  12:34:58"},
        {{0, 0, 0x01, 0x01}, 0, "  01/01  00:00:00"},
        {{0, 0, 0x31, 0x12}, 86399, "  12/31  23:59:59"},
        {{0, 0, 0x00, 0x05}, 100, UnknownClock},
        {{0, 0, 0x32, 0x05}, 100, UnknownClock},
        {{0, 0, 0x10, 0x13}, 100, UnknownClock},
        {{0, 0, 0x10, 0x00}, 100, UnknownClock},
        {{0, 0, 0x10, 0x05}, 86400, UnknownClock},
    };
    for (const Case &c : cases) EXPECT_EQ(Kv5ClockCaption(c.clock, c.seconds), QString::fromLatin1(c.text)) << c.text;
}

TEST(Kv5Leds, StateRepliesGivePatterns)
{
    TKv5QueryState q;
    q.ZoneStates = {0x80, 0x20, 0x40, 0x00, 0x00};
    q.TamperMemoryMask = 0x08;
    q.AlarmMemoryMask = 0x18;  // zone 4 shows the tamper memory first
    q.SystemFlags = 0x10;
    q.Kv5TroubleMemory = 0x0004;
    q.TroubleMemoryValid = false;
    TKv5Leds l;
    std::uint8_t pgm = 0xAA;
    Kv5StateLeds(q, 8, l, pgm);
    EXPECT_EQ(l.Zone, (std::array<std::uint8_t, 5>{0xF0, 0xFF, 0x3F, 0x30, 0x33}));
    EXPECT_EQ(l.Al, 0x33);
    EXPECT_EQ(l.CZ, 0);
    EXPECT_EQ(l.Aw, 0);  // a memory the panel does not keep counts nothing
    EXPECT_EQ(q.Kv5TroubleMemory, 0);
    EXPECT_EQ(pgm, 0xAA);

    q.SystemFlags = 0x09;  // armed, service
    q.TroubleMemoryValid = true;
    q.Kv5TroubleMemory = 0x0004;
    Kv5StateLeds(q, 8, l, pgm);
    EXPECT_EQ(l.CZ, 0xFF);
    EXPECT_EQ(l.Zone[0], 0);  // blocked is not shown while armed
    EXPECT_EQ(l.Aw, 0xF0);
    EXPECT_TRUE(l.Service);
    EXPECT_EQ(pgm, 0xFF);
    q.ExitTimeFlag = 1;
    Kv5StateLeds(q, 7, l, pgm);
    EXPECT_EQ(l.CZ, 0xF0);
    EXPECT_EQ(l.Zone[0], 0xF0);
    EXPECT_FALSE(q.TroubleMemoryValid);
    EXPECT_EQ(l.Aw, 0);
}

TEST(Kv5TroubleList, CurrentTroublesThenTheMemoryOfTroublesThatAreOver)
{
    TFormAwarie list;
    Kv5Version = 8;
    TKv5QueryState &q = Kv5Query();
    q.Kv5TroubleWord = 0x2100;
    q.Kv5TroubleMemory = 0x4100;
    list.ShowKv5Troubles();
    EXPECT_EQ(list.M1->toPlainText(), QStringLiteral("Brak obecności manipulatora\nAwaria akumulatora\n"
                                                     "Pamięć awarii: Problem z monitorowaniem - brak potwierdzeń"));
    EXPECT_EQ(list.LinesColor, clRed);
    EXPECT_EQ(q.Kv5TroubleMemory, 0x4000);
    EXPECT_EQ(list.StaticText1->text(), BitsToText(0x2100, 16));

    // A panel below version 8 keeps no memory.
    Kv5Version = 7;
    q.Kv5TroubleWord = 0;
    q.Kv5TroubleMemory = 0x0003;
    list.ShowKv5Troubles();
    EXPECT_EQ(list.M1->toPlainText(), QStringLiteral("Nie zgłoszono awarii."));
    EXPECT_EQ(list.LinesColor, clGreen);
    EXPECT_EQ(q.Kv5TroubleMemory, 0);
}

// ---- buzzer ------------------------------------------------------------------------------

TEST(Kv5Buzzer, PatternsGiveToneAndPauseLengths)
{
    using S = std::vector<TBeepSegment>;
    struct Case {
        std::uint32_t pattern;
        S segments;
    };
    const Case cases[] = {
        {BeepClick, S{{true, 128}}},
        {BeepError, S{{true, 384}, {false, 128}, {true, 384}}},
        {BeepBitMode, S{{true, 128}, {false, 128}, {true, 128}, {false, 128}, {true, 128}}},
        {0, S{}},
        {0x000001, S{{false, 23 * 64}, {true, 64}}},
        {0xFFFFFF, S{{true, 24 * 64}}},
        {0x7F000000 | 0x800000, S{{true, 64}}},  // only the low 24 bits count
    };
    for (const Case &c : cases) EXPECT_EQ(BeepSegments(c.pattern), c.segments) << std::hex << c.pattern;

    // One buffer: tone, silence, tone at 2800 Hz.
    const TWaveData w = BeepWave(BeepError);
    ASSERT_GT(w.Rate, 0);
    EXPECT_NEAR(w.Frames(), w.Rate * 896 / 1000, 3);
    const auto *pcm = reinterpret_cast<const qint16 *>(w.Pcm.constData());
    const int toneEnd = w.Rate * 384 / 1000, pauseEnd = w.Rate * 512 / 1000;
    bool silent = true, sounding = false;
    for (int i = toneEnd + 2; i < pauseEnd - 2; ++i) silent = silent && pcm[i] == 0;
    for (int i = 0; i < toneEnd; ++i) sounding = sounding || std::abs(pcm[i]) > 1000;
    EXPECT_TRUE(silent);
    EXPECT_TRUE(sounding);
    // Zero crossings over the first tone: 2 per period.
    int crossings = 0;
    for (int i = 1; i < toneEnd; ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
    EXPECT_NEAR(crossings, 2 * 2800 * 384 / 1000, 6);
    EXPECT_EQ(BeepWave(0).Frames(), 0);
}

TEST(Kv5Buzzer, PcSpeakerWritesThroughTheRecordingPorts)
{
    using W = std::vector<std::pair<std::uint16_t, std::uint8_t>>;
    TPortIo ports;
    TPCSpeaker spk(ports);
    spk.ToneOn(18);
    EXPECT_TRUE(ports.Writes().empty());
    spk.ToneOn(2800);  // divisor 426 = 0x01AA
    EXPECT_EQ(ports.Writes(), (W{{0x61, 0x03}, {0x43, 0xB6}, {0x42, 0xAA}, {0x42, 0x01}}));
    ports.ClearWrites();
    spk.ToneOn(1000);  // the gate is open already: only the divisor
    EXPECT_EQ(ports.Writes(), (W{{0x42, 0xA9}, {0x42, 0x04}}));
    ports.ClearWrites();
    spk.ToneOff();
    EXPECT_EQ(ports.Writes(), (W{{0x61, 0x00}}));

    // The beeper plays a pattern bit by bit (0x900000: on, off, off, on).
    ports.ClearWrites();
    {
        TLCDBip bip(true, ports);
        bip.SetPattern(0x900000);
        EXPECT_TRUE(bip.SpeakerTimer.isActive());
        for (int i = 0; i < 3; ++i) bip.PlaySpeaker();
        bip.PlaySpeaker();  // pattern empty: off and the timer stops
        EXPECT_FALSE(bip.SpeakerTimer.isActive());
        EXPECT_EQ(bip.Pattern(), 0u);
    }
    QList<int> gate;  // the gate bits after each step
    int on = 0;
    for (const auto &[port, v] : ports.Writes())
        if (port == 0x61) gate << (v & 3);
        else if (port == 0x42) ++on;
    EXPECT_EQ(gate, (QList<int>{3, 0, 0, 3, 0, 0}));  // on, off, off, on, off at the end, off at destruction
    EXPECT_EQ(on, 4);  // two tones, two divisor bytes each

    // Without the speaker the pattern goes to the sound output whole.
    TLCDBip snd(false);
    snd.SetPattern(BeepClick);
    EXPECT_EQ(snd.Pattern(), 0u);
    EXPECT_FALSE(snd.SpeakerTimer.isActive());
}

// ---- end to end ----------------------------------------------------------------------------

namespace {
class Keypad5 : public SessionTest {
protected:
    void SetUp() override
    {
        StartUp("Com2");
        if (HasFatalFailure()) return;
        SerialPort->SetWriterPauses(0, 0);
        ModemXferHooks().settleMs = 0;
        ModemXferHooks().kv5ReadTimeoutMs = 400;
        Form1->Tag = 0;
        panel.Type = 80;
        panel.Kv5Table = 8;
        panel.Identifier = QByteArray::fromHex("0102030405060708");
        panel.Password = QByteArray::fromHex("1112131415161718");
        ASSERT_TRUE(SelectPanelType(80));
        for (int i = 0; i < 1024; ++i) PanelImage[i] = PanelImageRef[i] = 0;
        for (int z = 0; z < 5; ++z) PanelImage[pv::TypCzWe0.a + 4 * z] = z < 4 ? 0x10 : 0;  // zone 5 not in use
        ASSERT_NO_FATAL_FAILURE(StartKv5Local(pty, panel, 5));
        ASSERT_EQ(Kv5Version, 8);
        FormKeypad5->OnBeep = [this](std::uint32_t p) { beeps << p; };
    }
    void TearDown() override
    {
        ModemXferHooks() = TModemXferHooks();
        SessionTest::TearDown();
    }
    QString Log() const { return LogLines().join('\n'); }
    void Open()
    {
        Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn);
        ASSERT_TRUE(FormKeypad5->isVisible());
    }
    void Press(const char *keys)
    {
        for (const char *c = keys; *c; ++c) {
            const int code = *c == '#' ? KeyHash : *c == '*' ? KeyStar : *c - '0';
            for (TZShape *k : FormKeypad5->Keys)
                if (k->Tag == code) ui::Click(k);
        }
    }
    // Waits until the panel has taken n more queries.
    bool Polls(int n)
    {
        const int want = int(panel.Kv5Reads.size()) + n;
        return WaitFor([&] { return panel.Kv5Reads.size() >= want; }, 6000);
    }
    QString Letters(int from = 0) const
    {
        QString s;
        for (int i = from; i < panel.Kv5Reads.size(); ++i) s += QChar(panel.Kv5Reads[i]);
        return s;
    }

    QList<std::uint32_t> beeps;
};
}  // namespace

TEST_F(Keypad5, QueryCycleFillsTheKeypadAndTheTroubleList)
{
    auto &st = panel.Kv5State;
    st.Zones = {0x20, 0x40, 0x80, 0, 0x20};
    st.Entry = {0, 0, 0, 1, 0};
    st.AlarmMemory = 0x01;
    st.SystemFlags = 0x08;
    st.OutputBits1 = 0x02;
    st.OutputBits2 = 0x01;
    st.Byte15 = 0x01;  // the panel keeps a trouble memory
    st.Byte16 = 0x40;  // output 1 is a plain output
    st.TroubleWord = 0x0001;
    st.TroubleMemory = 0x0003;
    Open();
    FormAwarie->show();
    ASSERT_TRUE(Polls(18)) << Log().toStdString();
    // The "C" of step 3 is sent before the first "A" reply says the memory is kept.
    EXPECT_EQ(Letters().left(18), QStringLiteral("GGAEAECEACAECEACAG"));
    EXPECT_EQ(CommState, modem_online_);
    EXPECT_GE(FormKeypad5->AliveTicks(), 28);  // set to 30 by each answer; a tick may have passed since

    const TKv5QueryState &q = Kv5Query();
    EXPECT_EQ(q.ZoneStates, (std::array<std::uint8_t, 5>{0x20, 0x40, 0x80, 0, 0x20}));
    EXPECT_TRUE(q.Output1Mode);
    EXPECT_EQ(FormKeypad5->Leds.CZ, 0xFF);
    EXPECT_EQ(FormKeypad5->Leds.Zone[0], 0xFF);
    EXPECT_EQ(FormKeypad5->Leds.Aw, 0xF0);
    // The caption clock: 12:34:56 + 2 s on 14 December.
    EXPECT_TRUE(FormKeypad5->windowTitle().startsWith(QStringLiteral("  12/14  12:3"))) << FormKeypad5->windowTitle().toStdString();
    // Details: "A" bytes 5.. and 21.. in columns 1, 2; "E" in 3, 4 (zone 1 at byte 16 = row 11).
    EXPECT_EQ(FormKeypad5->SG1->Cells(0, 11), QStringLiteral("0B"));
    EXPECT_EQ(FormKeypad5->SG1->Cells(3, 11), BitsToTextMsbFirst(0x20, 8));
    EXPECT_EQ(FormKeypad5->SG1->Cells(1, 2), BitsToTextMsbFirst(0x08, 8));  // byte 7: SystemFlags
    // The trouble list is redrawn after "A" and "C" while it shows.
    EXPECT_EQ(FormAwarie->M1->toPlainText(),
              QStringLiteral("Awaria zasilania AC\nPamięć awarii: Nienaładowany akumulator"));
    EXPECT_EQ(q.Kv5TroubleMemory, 0x0002);
    EXPECT_TRUE(TroubleRequest.Pending);

    FormKeypad5->Timer1Timer();
    EXPECT_EQ(FormKeypad5->ZoneLamps[0][1]->Brush().Color(), clLime);
    EXPECT_EQ(FormKeypad5->ZoneLamps[1][2]->Brush().Color(), clGreen);
    EXPECT_EQ(FormKeypad5->ZoneLamps[0][3]->Brush().Color(), clRed);   // alarm memory
    EXPECT_EQ(FormKeypad5->ZoneLamps[2][5]->Brush().Color(), clBlue);
    EXPECT_EQ(FormKeypad5->ZoneLamps[3][6]->Brush().Color(), clYellow);
    EXPECT_EQ(FormKeypad5->ZoneLamps[4][1]->Brush().Color(), clBtnFace);  // zone 5 not in use
    EXPECT_EQ(FormKeypad5->SST[0]->Color(), clLime);
    EXPECT_EQ(FormKeypad5->OutputLamps[0]->Brush().Color(), clRed);
    EXPECT_EQ(FormKeypad5->SW[0]->text(), QStringLiteral("włączone"));
    EXPECT_EQ(FormKeypad5->SW[1]->text(), QStringLiteral("wyłączone"));
    EXPECT_EQ(FormKeypad5->SW[2]->text(), QStringLiteral("włączone"));
    EXPECT_EQ(FormKeypad5->Leds.Za, 0);  // AC trouble (bit 0)

    FormKeypad5->TimerLEDTimer();
    FormKeypad5->PaintLeds(0x80);
    QWidget *w = FormKeypad5;
    w->resize(458, 561);
    KeepShot(w, QStringLiteral("kv5_keypad.png"));
    KeepShot(FormAwarie, QStringLiteral("kv5_troubles.png"));

    // No frame of the poll is in the log.
    EXPECT_FALSE(Log().contains(QStringLiteral("01 01 01")));
}

TEST_F(Keypad5, MouseTypedCodeGoesOutAsOneCommandAndAnswersSetTheBuzzer)
{
    Open();
    ASSERT_TRUE(Polls(3));
    panel.OlAnswers = {QByteArray::fromHex("08ABCDEF")};
    Press("1234#");
    ASSERT_TRUE(WaitFor([&] { return beeps.size() >= 5; }, 5000)) << Log().toStdString();
    ASSERT_TRUE(Polls(3));
    EXPECT_EQ(panel.OnlineCommands, QList<QByteArray>{QByteArray::fromHex("F71234AAAAAAAAAAAA")});
    EXPECT_EQ(beeps, (QList<std::uint32_t>{BeepClick, BeepClick, BeepClick, BeepClick, 0xABCDEF}));
    EXPECT_TRUE(Log().contains(QStringLiteral("ON LINE ? F7")));
    EXPECT_TRUE(Log().contains(QStringLiteral("ON LINE OK 08")));
    EXPECT_FALSE(Log().contains(QStringLiteral("1234")));
    EXPECT_FALSE(Log().contains(QStringLiteral("01 01 01")));  // no frame dumped

    // The answers move the keypad through its modes.
    beeps.clear();
    panel.OnlineCommands.clear();
    panel.OlAnswers = {QByteArray::fromHex("09112233"), QByteArray::fromHex("0A05A0B0C0"), QByteArray::fromHex("0FF00000"),
                     QByteArray::fromHex("1003"), QByteArray::fromHex("FF")};
    struct Step {
        const char *keys;
        int mode;
        std::uint8_t pgm;
        std::uint32_t beep;
    };
    const Step steps[] = {
        {"#", 0, 0xCC, 0x112233},    // EF, answered 9
        {"#", 1, 0xAA, 0xA0B0C0},    // EF, answered 10: function mode, mask 5
        {"#", 0, 0x00, 0xF00000},    // DF 0B, answered 15
        {"#", 2, 0xCC, BeepBitMode}, // EF, answered 16: option-bit mode, mask 3
    };
    for (const Step &s : steps) {
        const int n = int(panel.OnlineCommands.size());
        Press(s.keys);
        ASSERT_TRUE(WaitFor([&] { return !beeps.isEmpty() && panel.OnlineCommands.size() > n; }, 5000));
        ASSERT_TRUE(WaitFor([&] { return FormKeypad5->Unanswered().isEmpty(); }, 5000));
        EXPECT_EQ(FormKeypad5->Entry.Mode, s.mode) << s.beep;
        EXPECT_EQ(FormKeypad5->Entry.PgmLed, s.pgm) << s.beep;
        EXPECT_EQ(beeps.takeFirst(), s.beep);
    }
    EXPECT_EQ(FormKeypad5->Entry.BitMask, 3);
    Press("1#");  // bit 0 off: BF 02, answered 255
    ASSERT_TRUE(WaitFor([&] { return panel.OnlineCommands.size() == 5; }, 5000));
    ASSERT_TRUE(WaitFor([&] { return FormKeypad5->Unanswered().isEmpty(); }, 5000));
    EXPECT_EQ(FormKeypad5->Entry.Mode, 0);
    QList<QByteArray> first;
    for (const QByteArray &c : panel.OnlineCommands) first << c.left(2);
    EXPECT_EQ(first, (QList<QByteArray>{QByteArray::fromHex("EFAA"), QByteArray::fromHex("EFAA"), QByteArray::fromHex("DF0B"),
                                        QByteArray::fromHex("EFAA"), QByteArray::fromHex("BF02")}));
    EXPECT_TRUE(beeps.isEmpty()) << beeps.size();  // no click for keys of the option modes

    // Paint in function mode shows the mask on the zone LEDs.
    FormKeypad5->Entry.Mode = 1;
    FormKeypad5->Entry.BitMask = 0x02;
    FormKeypad5->PaintLeds(0x01);
    EXPECT_EQ(FormKeypad5->ZoneLeds[1]->Brush().Color(), clRed);
    EXPECT_EQ(FormKeypad5->ZoneLeds[0]->Brush().Color(), FormKeypad5->Panel2->Color());
}

TEST_F(Keypad5, AQueryIsAskedAgainAndACommandGoesOnce)
{
    Open();
    ASSERT_TRUE(Polls(3));
    // A query refused, spoilt or lost: the spoilt one is asked again, the cycle goes on.
    const int k = panel.Kv5Transfers;
    panel.Kv5NgAt << k + 1;
    panel.Kv5BadCheckAt << k + 2;
    panel.Kv5SilentAt << k + 3;
    ASSERT_TRUE(Polls(7));
    EXPECT_EQ(panel.Kv5Reads.at(k + 2), panel.Kv5Reads.at(k + 3));
    EXPECT_NE(panel.Kv5Reads.at(k + 3), panel.Kv5Reads.at(k + 4));
    EXPECT_EQ(CommState, modem_online_);
    EXPECT_GE(FormKeypad5->AliveTicks(), 28);

    // A command refused ("ng"), or whose answer came spoilt or never came, goes once (the
    // refused one went again byte for byte before; the table below has every fault × key), and
    // the polls go on.
    for (const char *fault : {"ng", "check", "silent"}) {
        SCOPED_TRACE(fault);
        const int before = int(panel.OnlineCommands.size());
        panel.OlFaults = {QString::fromLatin1(fault)};
        Press("5#");
        ASSERT_TRUE(WaitFor([&] { return panel.OnlineCommands.size() > before; }, 8000)) << Log().toStdString();
        ASSERT_TRUE(Polls(3));
        EXPECT_EQ(panel.OnlineCommands.size(), before + 1);
        EXPECT_EQ(CommState, modem_online_);
    }
    EXPECT_TRUE(shown.isEmpty());

    // Keys typed faster than the polls that form no command are dropped silently.
    beeps.clear();
    const int n = int(panel.OnlineCommands.size());
    ui::Type(FormKeypad5, QStringLiteral("12#34"));
    ui::Key(FormKeypad5, Qt::Key_Return);
    ASSERT_TRUE(Polls(3));
    EXPECT_EQ(panel.OnlineCommands.size(), n);
    EXPECT_TRUE(FormKeypad5->Entry.Queue.isEmpty());
    EXPECT_TRUE(beeps.isEmpty());
    // A code typed on the keyboard goes at the next poll, without clicks.
    ui::Type(FormKeypad5, QStringLiteral("4321"));
    ui::Key(FormKeypad5, Qt::Key_Enter);
    ASSERT_TRUE(WaitFor([&] { return panel.OnlineCommands.size() == n + 1; }, 5000));
    EXPECT_EQ(panel.OnlineCommands.last(), QByteArray::fromHex("F74321AAAAAAAAAAAA"));
    ASSERT_TRUE(WaitFor([&] { return !beeps.isEmpty(); }, 5000));
    EXPECT_EQ(beeps, QList<std::uint32_t>{BeepClick});  // the panel's own answer only
}

// A key entering a code or arming reaches the panel once, whatever its answer does: refused
// ("ng"), late past its interval or within it, lost, damaged. The polls (status queries, safe to
// repeat) go on and show what the panel did; an answer that comes, even late, is the panel's and
// is shown. Keys: a code, a function key, the "#" key. Left out: the clock request (sent again
// with the time of its sending, its own test) and a late "ng" (the session's dispatcher).
// Before, the "ng" rows sent the key again after each refusal (failed before).
namespace {
struct KeyFaultCase {
    const char *fault;
    int lateMs;         // "late": the answer's delay
    int answerShown;    // the panel's answer reaches the keypad: 1 always, 0 never, -1 when it comes
                        // after the next query's write (one before it drops with what came before)
};
struct KeyCase {
    const char *name, *keys;
    QByteArray command;
};
const KeyCase KeyCases[] = {{"Code", "1234#", QByteArray::fromHex("F71234AAAAAAAAAAAA")},
                            {"Function", "5#", QByteArray::fromHex("FD000005AAAAAAAAAA")},
                            {"Hash", "#", QByteArray::fromHex("EFAAAAAAAAAAAAAAAA")}};
const KeyFaultCase KeyFaultCases[] = {{"ng", 0, 0},
                                      {"late", 700, -1},   // past the 400 ms interval
                                      {"late", 150, 1},    // within it
                                      {"silent", 0, 0},
                                      {"check", 0, 0}};
class Keypad5KeyFault : public Keypad5, public ::testing::WithParamInterface<std::tuple<KeyCase, KeyFaultCase>> {};
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }
void PrintTo(const KeyFaultCase &c, std::ostream *os) { *os << c.fault << c.lateMs; }
}  // namespace

TEST_P(Keypad5KeyFault, TheKeyReachesThePanelOnceAndThePollsGoOn)
{
    const auto [key, fault] = GetParam();
    Open();
    ASSERT_TRUE(Polls(3));
    panel.OlFaults = {QString::fromLatin1(fault.fault)};
    panel.OlLateMs = fault.lateMs;
    panel.OlAnswers = {QByteArray::fromHex("08F00000")};
    beeps.clear();
    Press(key.keys);
    ASSERT_TRUE(WaitFor([&] { return !panel.OnlineCommands.isEmpty(); }, 5000)) << Log().toStdString();
    ASSERT_TRUE(Polls(4)) << Log().toStdString();
    Pump(fault.lateMs + 200);
    ASSERT_TRUE(Polls(3)) << Log().toStdString();
    EXPECT_EQ(panel.OnlineCommands, QList<QByteArray>{key.command});
    if (fault.answerShown >= 0) {
        EXPECT_EQ(beeps.count(0xF00000), fault.answerShown);
    } else {
        EXPECT_LE(beeps.count(0xF00000), 1);
    }
    EXPECT_TRUE(FormKeypad5->Unanswered().isEmpty());
    EXPECT_EQ(CommState, modem_online_);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    // The next key on a clean line goes once and is answered.
    panel.OnlineCommands.clear();
    Press(key.keys);
    ASSERT_TRUE(WaitFor([&] { return !panel.OnlineCommands.isEmpty(); }, 5000)) << Log().toStdString();
    ASSERT_TRUE(Polls(2));
    EXPECT_TRUE(Log().contains(QStringLiteral("ON LINE OK 08")));
    EXPECT_EQ(panel.OnlineCommands, QList<QByteArray>{key.command});
}

INSTANTIATE_TEST_SUITE_P(Keys, Keypad5KeyFault, ::testing::Combine(::testing::ValuesIn(KeyCases), ::testing::ValuesIn(KeyFaultCases)),
                         [](const auto &i) {
                             const KeyFaultCase &f = std::get<1>(i.param);
                             return std::string(std::get<0>(i.param).name) + "_" + f.fault +
                                    (f.lateMs ? std::to_string(f.lateMs) + "ms" : std::string());
                         });

// The keypad's requests as exchanges: a status query ("RD" A/C/E/G, safe to repeat) and a key
// command ("OL", never sent again) × its answer late within and past the 400 ms interval, sent
// twice, cut, behind another request's answer, and replaced by a refusal ("ng") that comes only
// after the request was given up. Whatever comes, the polls go on as one chain of requests: the
// panel answers each request 60 ms after it, so once the fault's answers are in, one request
// follows another no sooner than that (a second chain would send while an answer is still on its
// way, and runs on). A key reaches the panel once.
// Left out: the clock request (sent again with the time of its sending, its own test).
// Before, a late "ng" in the on-line mode ran the response timer's expiry at once, and a query's
// late answer was taken for the next query's: a second chain of queries ("Query_LateNg" and
// "Query_LatePast" failed before).
namespace {
struct Keypad5AnswerCase {
    const char *name;
    bool key;         // the key command's answer ("ol"), else a query's ("rd")
    const char *fault;
};
void PrintTo(const Keypad5AnswerCase &c, std::ostream *os) { *os << c.name; }
class Keypad5Answer : public Keypad5, public ::testing::WithParamInterface<Keypad5AnswerCase> {};
}  // namespace

TEST_P(Keypad5Answer, TheRequestsStayOneChainAndAKeyGoesOnce)
{
    const Keypad5AnswerCase c = GetParam();
    constexpr int delayMs = 60, interval = 400;
    const auto write = panel.Output;
    QList<qint64> requestsAt;  // when the panel took each request, ms
    QElapsedTimer clock;
    clock.start();
    const auto input = pty.OnData;
    QObject pending;  // the answers still on their way go with the test
    const auto restore = qScopeGuard([&, write, input] {
        panel.Output = write;
        pty.OnData = input;
    });
    pty.OnData = [&, input](const QByteArray &b) {
        if (b.contains(QByteArray("\x01\x01\x01", 3))) requestsAt << clock.elapsed();
        input(b);
    };
    bool armed = false;
    const QByteArray head = QByteArray("\x01", 1) + (c.key ? "ol" : "rd");
    panel.Output = [&, write](const QList<QByteArray> &pieces) {
        QByteArray all;
        for (const QByteArray &p : pieces) all += p;
        const auto later = [&pending, write](int ms, const QByteArray &b) {
            QTimer::singleShot(ms, &pending, [write, b] { write({b}); });
        };
        const int at = all.indexOf(head);
        if (!armed || at < 0) {
            later(delayMs, all);
            return;
        }
        armed = false;
        const QByteArray f(c.fault);
        if (f == "late_within") later(interval / 4 + delayMs, all);
        else if (f == "late_past") later(interval * 3 / 2, all);
        else if (f == "twice") later(delayMs, all + all);
        else if (f == "cut") later(delayMs, all.left(at + 7));
        else if (f == "other") later(delayMs, panel.SessionReply("st") + all);
        else if (f == "late_ng") later(interval * 3 / 2, panel.SessionReply("ng"));
    };
    Open();
    ASSERT_TRUE(Polls(3));
    beeps.clear();
    armed = true;
    if (c.key) Press("5#");
    ASSERT_TRUE(WaitFor([&] { return !armed; }, 5000)) << Log().toStdString();
    ASSERT_TRUE(Polls(4)) << Log().toStdString();
    Pump(interval * 2);
    // A second chain, once begun, runs on for ever: the polls after the fault's answers are one.
    const int steady = int(requestsAt.size());
    ASSERT_TRUE(Polls(4)) << Log().toStdString();
    for (int i = steady + 1; i < requestsAt.size(); ++i)
        EXPECT_GE(requestsAt[i] - requestsAt[i - 1], delayMs - 5) << "request " << i << "\n" << Log().toStdString();
    const QList<QByteArray> keys = c.key ? QList<QByteArray>{QByteArray::fromHex("FD000005AAAAAAAAAA")} : QList<QByteArray>{};
    EXPECT_EQ(panel.OnlineCommands, keys);
    EXPECT_TRUE(FormKeypad5->Unanswered().isEmpty());
    EXPECT_EQ(CommState, modem_online_);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Requests, Keypad5Answer,
                         ::testing::Values(Keypad5AnswerCase{"Query_LateWithin", false, "late_within"},
                                           Keypad5AnswerCase{"Query_LatePast", false, "late_past"},
                                           Keypad5AnswerCase{"Query_Twice", false, "twice"},
                                           Keypad5AnswerCase{"Query_Cut", false, "cut"},
                                           Keypad5AnswerCase{"Query_Other", false, "other"},
                                           Keypad5AnswerCase{"Query_LateNg", false, "late_ng"},
                                           Keypad5AnswerCase{"Key_LateWithin", true, "late_within"},
                                           Keypad5AnswerCase{"Key_LatePast", true, "late_past"},
                                           Keypad5AnswerCase{"Key_Twice", true, "twice"},
                                           Keypad5AnswerCase{"Key_Cut", true, "cut"},
                                           Keypad5AnswerCase{"Key_Other", true, "other"},
                                           Keypad5AnswerCase{"Key_LateNg", true, "late_ng"}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(Keypad5, ClockConfirmedBy255RestartsAtGAndClosingClearsRequests)
{
    Open();
    ASSERT_TRUE(Polls(4));
    PcClock() = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 30)); };
    const auto pcClock = qScopeGuard([] { PcClock() = [] { return QDateTime::currentDateTime(); }; });
    FormZegar->BitBtn1Click();
    ASSERT_TRUE(ClockRequest.Pending);
    ASSERT_TRUE(WaitFor([&] { return !panel.OnlineCommands.isEmpty(); }, 5000));
    EXPECT_EQ(panel.OnlineCommands.first(), QByteArray::fromHex("FF0509141226AAAAAA"));
    ASSERT_TRUE(WaitFor([] { return !ClockRequest.Pending; }, 5000));
    ASSERT_TRUE(Polls(3));
    const int at = int(panel.Commands.mid(0, panel.Commands.indexOf("OL")).count("RD"));
    EXPECT_EQ(Letters(at).left(2), QStringLiteral("GG"));  // the cycle starts again
    EXPECT_EQ(panel.OnlineCommands.size(), 1);
    EXPECT_TRUE(FormKeypad5->windowTitle().startsWith(QStringLiteral("  12/14  09:05:0"))) << FormKeypad5->windowTitle().toStdString();

    // Closing: both requests cleared, the session stays, no command after a reopening.
    FormAwarie->show();
    FormZegar->BitBtn1Click();
    ASSERT_TRUE(TroubleRequest.Pending && ClockRequest.Pending);
    FormKeypad5->BitBtn3Click();
    EXPECT_FALSE(FormKeypad5->isVisible());
    EXPECT_FALSE(FormAwarie->isVisible());
    EXPECT_FALSE(ClockRequest.Pending);
    EXPECT_FALSE(TroubleRequest.Pending);
    EXPECT_EQ(CommState, modem_ready_);
    EXPECT_FALSE(FormKeypad5->Beeper);
    Open();
    ASSERT_TRUE(Polls(4));
    EXPECT_EQ(panel.OnlineCommands.size(), 1);
}

TEST_F(Keypad5, UnknownPanelDateReadsTheSameInBothPlaces)
{
    panel.Kv5State.Day = 0x00;
    Open();
    ASSERT_TRUE(Polls(3));
    EXPECT_EQ(FormKeypad5->windowTitle(), Unknown());
    int second = 0;
    FormKeypad5->Now = [&] { return QDateTime(QDate(2026, 1, 1), QTime(10, 0, second)); };
    for (second = 1; second < 4; ++second) FormKeypad5->TimerLEDTimer();
    EXPECT_EQ(FormKeypad5->windowTitle(), Unknown());
    // A valid date: the clock runs on every PC second.
    Kv5Query().Kv5Clock = {0x23, 0x59, 0x31, 0x12};
    Kv5Query().PanelSeconds = 86399;
    FormKeypad5->TimerLEDTimer();
    EXPECT_EQ(FormKeypad5->windowTitle(), QStringLiteral("  12/31  00:00:00"));
    FormKeypad5->TimerLEDTimer();  // the same second: no step
    EXPECT_EQ(Kv5Query().PanelSeconds, 0);
}

// A late start, call-back, end or suspension reply in the batch of a query's reply: the queries
// go on without a time-out, the session stands.
TEST_F(Keypad5, LateSessionRepliesLeaveTheOnlineModeRunning)
{
    LogClear();
    panel.LateSessionAt = {{3, "st"}, {5, "sd"}, {7, "sp"}, {9, "sz"}};
    Open();
    ASSERT_TRUE(Polls(12)) << Log().toStdString();
    ExpectOnlineWentOn({"sd", "sp", "sz"});
    EXPECT_TRUE(FormKeypad5->isVisible());
    EXPECT_TRUE(LocalLink);
}

// The KV-5 on-line windows over a lost port and over a silent panel (the
// on-line time-out of a session is 30 ticks).
namespace {
struct Kv5WindowCase {
    OnlineWindowKind window;
    LineFault fault;
};
class Keypad5Windows : public Keypad5, public ::testing::WithParamInterface<Kv5WindowCase> {};
}  // namespace

TEST_P(Keypad5Windows, LostPortClosesThemSilentPanelIsSaid)
{
    const Kv5WindowCase c = GetParam();
    Open();
    ASSERT_TRUE(Polls(4));
    CheckOnlineWindowFault(FormKeypad5, c.window, c.fault, pty, QStringLiteral("Com2"), shown, 30, [&] { panel.Silent = true; });
    if (c.fault == LineFault::Silent) {
        panel.Silent = false;
        ASSERT_TRUE(WaitFor([&] { return FormKeypad5->AliveTicks() > 0; }, 8000));
        EXPECT_FALSE(FormKeypad5->windowTitle().endsWith(QStringLiteral("Centrala alarmowa nie odpowiada.")));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Keypad5Windows, ::testing::ValuesIn([] {
    std::vector<Kv5WindowCase> v;
    for (auto w : {OnlineWindowKind::Keypad, OnlineWindowKind::Troubles, OnlineWindowKind::Clock})
        for (auto f : {LineFault::PortLost, LineFault::Silent}) v.push_back({w, f});
    return v;
}()), [](const ::testing::TestParamInfo<Kv5WindowCase> &i) {
    return std::string(OnlineWindowName(i.param.window)) + (i.param.fault == LineFault::PortLost ? "PortLost" : "Silent");
});

// A clock setting the panel does not answer at first goes again with the PC
// time of each sending.
TEST_F(Keypad5, UnansweredClockGoesAgainWithTheTimeOfItsSending)
{
    Open();
    ASSERT_TRUE(Polls(4));
    QDateTime now(QDate(2026, 12, 14), QTime(9, 5, 50));
    PcClock() = [&] { return now; };
    const auto pcClock = qScopeGuard([] { PcClock() = [] { return QDateTime::currentDateTime(); }; });
    panel.OnlineCommands.clear();
    for (int k = panel.Kv5Transfers; k < panel.Kv5Transfers + 40; ++k) panel.Kv5SilentAt << k;
    FormZegar->BitBtn1Click();
    ASSERT_TRUE(ClockRequest.Pending);
    ASSERT_TRUE(WaitFor([&] { return panel.OnlineCommands.size() >= 2; }, 5000));
    EXPECT_EQ(panel.OnlineCommands.first(), QByteArray::fromHex("FF0509141226AAAAAA"));
    now = QDateTime(QDate(2026, 12, 14), QTime(9, 6, 5));
    panel.Kv5SilentAt.clear();
    ASSERT_TRUE(WaitFor([] { return !ClockRequest.Pending; }, 5000));
    EXPECT_EQ(panel.OnlineCommands.last(), QByteArray::fromHex("FF0609141226AAAAAA"));
    EXPECT_TRUE(shown.isEmpty());
}
