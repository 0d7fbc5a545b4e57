// The pure rules of the on-line mode: LED patterns, lamp colours, output
// inversions, trouble texts, clock requests and key queues.
#include <gtest/gtest.h>
#include "comm/Online.h"

TEST(OnlineLeds, RsLinkFollowsTheSelectedPartitionsLedBytes)
{
    TOnlineState s;
    s.PartitionStates = {0x40, 0x80, 0x10, 0x20};  // armed, exit time, silent armed, entry time
    for (int n = 1; n <= 16; ++n) s.InputStates[n] = 0x80;  // every input violated
    s.InputStates[13] = 0x08;                               // blocked
    s.InputStates[14] = 0x40;                               // tamper
    s.InputStates[15] = 0x10;                               // tamper memory
    s.InputStates[16] = 0x20;                               // alarm memory
    s.PartitionBytes[5][2] = 0x55;  // LEDs 1, 3 on, trouble on, own partition off, alarm on
    s.PartitionBytes[6][2] = 0x81;  // LEDs 5 and 12
    s.PartitionBytes[2][2] = 0x80;  // service
    TKeypadLeds l;
    RsLeds(s, 2, l);
    const std::array<std::uint8_t, 16> want = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xF0, 0x3F, 0x30, 0x33};
    EXPECT_EQ(l.Input, want);
    EXPECT_EQ(l.Partition, (std::array<std::uint8_t, 4>{0xFF, 0x0F, 0, 0x0F}));  // C from its LED byte
    EXPECT_EQ(l.Trouble, 0xFF);
    EXPECT_EQ(l.Alarm, 0xFF);
    EXPECT_TRUE(l.Service);
}

TEST(OnlineLeds, ModemLinkBlinksAndKeepsInputStatesWithoutBit7)
{
    TOnlineState s;
    s.PartitionStates = {0xA0, 0, 0, 0};
    s.InputStates[1] = 0x40;
    TKeypadLeds l;
    ModemLeds(s, 1, l);
    EXPECT_EQ(l.Input[0], 0x3F);  // bit 7 of byte 1 clear: LEDs follow the inputs
    EXPECT_EQ(l.Partition[0], 0x33);

    s.PartitionBytes[1][1] = 0x81 | 0x40;  // LED 1 blinks, trouble blinks
    s.PartitionBytes[2][1] = 0x02 | 0x80;  // LED 2 on, service
    s.PartitionBytes[4][1] = 0x01;         // LED 5 on
    s.PartitionBytes[3][1] = 0x02;         // LED 6 blinks
    ModemLeds(s, 1, l);
    EXPECT_EQ(l.Input[0], 0x0F);
    EXPECT_EQ(l.Input[1], 0xFF);
    EXPECT_EQ(l.Input[4], 0xFF);
    EXPECT_EQ(l.Input[5], 0x0F);
    EXPECT_EQ(l.Trouble, 0x33);
    EXPECT_TRUE(l.Service);
    EXPECT_EQ(l.Alarm, 0x33);
    EXPECT_EQ(l.Partition[1], 0xCC);
}

TEST(OnlineLamps, OutputInversionPerTypeAndOption)
{
    struct Case {
        int type, k;
        std::uint8_t option, state, shown;
    } cases[] = {
        {2, 3, 0, 0x00, 0x00}, {2, 4, 0, 0x00, 0x10}, {2, 6, 0, 0x00, 0x10}, {5, 4, 0, 0x00, 0x00},
        {5, 5, 0, 0x00, 0x10}, {5, 1, 0x80, 0x10, 0x00}, {5, 6, 0x80, 0x10, 0x10}, {100, 6, 0, 0x10, 0x10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OutputShownState(c.state, c.type, c.k, c.option), c.shown) << c.type << "/" << c.k;
}

TEST(OnlineLamps, OutputLampTextsAndWarningAlternation)
{
    TOutputLamp o = OutputLampStep(0x10, true, clBtnFace);
    EXPECT_EQ(o.Lamp, clRed);
    EXPECT_EQ(o.Text, QStringLiteral("włączone"));
    EXPECT_EQ(o.Legend, clBtnFace);
    o = OutputLampStep(0x00, true, clRed);
    EXPECT_EQ(o.Lamp, clGreen);
    EXPECT_EQ(o.Text, QStringLiteral("wyłączone"));
    // Overload and no load at once: "brak obciążenia", yellow and fuchsia in turn.
    TColor lamp = clGreen;
    QList<TColor> seen;
    for (int i = 0; i < 4; ++i) {
        o = OutputLampStep(0x05, true, lamp);
        EXPECT_EQ(o.Text, QStringLiteral("brak obciążenia"));
        EXPECT_EQ(o.Legend, clYellow);
        seen << (lamp = o.Lamp);
    }
    EXPECT_EQ(seen, (QList<TColor>{clYellow, clFuchsia, clYellow, clFuchsia}));
    // Overload alone alternates with the on/off colour.
    EXPECT_EQ(OutputLampStep(0x14, true, clYellow).Lamp, clRed);
    EXPECT_EQ(OutputLampStep(0x14, true, clYellow).Text, QStringLiteral("przeciążone"));
    o = OutputLampStep(0x14, false, clRed);
    EXPECT_EQ(o.Lamp, clBtnFace);
    EXPECT_TRUE(o.Text.isEmpty());
}

TEST(OnlineLamps, RowColours)
{
    EXPECT_EQ(InputRowColor(1, 0x80), clLime);
    EXPECT_EQ(InputRowColor(5, 0x08), clBlue);
    EXPECT_EQ(InputRowColor(3, 0xDF), clBtnFace);
    EXPECT_EQ(PartitionRowColor(2, 0x40), clGreen);
    EXPECT_EQ(PartitionRowColor(8, 0x80), clLime);
    EXPECT_EQ(PartitionRowColor(9, 0x20), clYellow);
    EXPECT_EQ(PartitionRowColor(7, 0xFE), clBtnFace);
}

TEST(OnlineTroubles, TextsByBitAndType)
{
    struct Case {
        std::uint16_t word;
        int type;
        QStringList lines;
    } cases[] = {
        {0x0081, 5, {"Nienaładowany akumulator", "Awaria zasilania AC"}},
        {0x8000, 5, {"Awaria wyjścia 4"}},
        {0x8000, 100, {"Błąd pamięci RAM"}},
        {0x2000, 5, {"Tel. - sygnał przerywany po podniesieniu słuchawki."}},
        {0x2000, 6, {"Tel. - sygnał przer./problem z monitoringiem(dla KV10v4.8)"}},
        {0x4008, 6, {"Awaria drukarki", "Tel. - brak sygnału/sygnał przerywany"}},
        {0x0008, 98, {"Problemy z monitorowaniem "}},
        {0x0F00, 5, {}},
    };
    for (const Case &c : cases) EXPECT_EQ(TroubleLines(c.word, c.type), c.lines) << c.word << "/" << c.type;
}

TEST(OnlineClock, RequestsCarryTheGivenTime)
{
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 5, 41));
    const QByteArray want = QByteArray("\x01WR.RTCK\r", 9) + QByteArray("\x09\x05\x14\x12\x20\x26", 6).repeated(2);
    EXPECT_EQ(BuildClockRequest(t), want);
    EXPECT_EQ(BuildKv5ClockRequest(t), QByteArray("FF0509141226AAAAAA"));
}

TEST(OnlineKeys, QueueTakesTenCodesAndShowsThem)
{
    QByteArray q;
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, KeyHash, KeyStar}) EXPECT_TRUE(QueueKey(q, c));
    EXPECT_FALSE(QueueKey(q, 0));
    EXPECT_EQ(q.size(), 10);
    EXPECT_EQ(KeyQueueText(q), QStringLiteral("12345678#*"));
    EXPECT_EQ(BuildRsPoll(1, 0xFF), QByteArray("\x01ON.LN1\xFF\r", 9));
}
