// The pure rules of the on-line mode: LED patterns, lamp colours, output
// inversions, trouble texts, clock requests and key queues.
#include <gtest/gtest.h>
#include "comm/Online.h"

// These tests call the on-line rules directly, with no port or window: each builds a TOnlineState,
// a poll or a raw reply by hand and compares the result with literal bytes, colours or texts. A
// reply is filed into the state, the LED rules turn that state into blink patterns, and the poll
// rules choose and frame the next request. Most rules depend on their arguments alone. The poll
// choice also reads and changes globals that outlive a test, so its test sets them first and
// clears the requests at the end.
TEST(OnlineLeds, RsLinkFollowsTheSelectedPartitionsLedBytes)
{
    TOnlineState s;
    s.PartitionStates = {0x40, 0x80, 0x10, 0x20};  // armed, exit time, silent armed, entry time
    // Violated inputs behind LEDs 1 to 12 must not show: LEDs 2 and 4 are expected dark although
    // their inputs hold 0x80.
    for (int n = 1; n <= 16; ++n) s.InputStates[n] = 0x80;  // every input violated
    s.InputStates[13] = 0x08;                               // blocked
    s.InputStates[14] = 0x40;                               // tamper
    s.InputStates[15] = 0x10;                               // tamper memory
    s.InputStates[16] = 0x20;                               // alarm memory
    s.PartitionBytes[5][2] = 0x55;  // LEDs 1, 3 on, trouble on, own partition off, alarm on
    // Bit 0 gives LED 5 and bit 7 LED 12, so this byte continues where the low bits of byte 5 end.
    // LEDs 13 to 16 come from the input states instead.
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

    // Bit 7 switches the LEDs from the input states to the LED bytes. Input 1 still holds 0x40,
    // yet LED 1 changes from 0x3F to 0x0F. Bytes 1 and 3 make LEDs blink, bytes 2 and 4 light them
    // steadily.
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
    // 0xCC is the complement of the alarm's 0x33, so in service the two LEDs light in turn.
    EXPECT_EQ(l.Partition[1], 0xCC);
}

TEST(OnlineLamps, OutputInversionPerTypeAndOption)
{
    // Inversion flips bit 4, so 0x00 is shown as 0x10. For type 2 outputs 4 and 6 are inverted but
    // 3 is not; for type 5 output 5 is and 4 is not. Option 0x80 inverts output 1 of type 5.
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

// The last argument is the colour the lamp has now. The step keeps no memory of its own, so the
// caller must pass the previous result back for a warning to alternate.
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
        // 0x05 is 0x04, overload, with 0x01, no load; the no-load text wins when both are set.
        o = OutputLampStep(0x05, true, lamp);
        EXPECT_EQ(o.Text, QStringLiteral("brak obciążenia"));
        EXPECT_EQ(o.Legend, clYellow);
        // The new colour feeds the next call. Without this assignment each step would start from
        // green and give yellow again.
        seen << (lamp = o.Lamp);
    }
    EXPECT_EQ(seen, (QList<TColor>{clYellow, clFuchsia, clYellow, clFuchsia}));
    // Overload alone alternates with the on/off colour.
    EXPECT_EQ(OutputLampStep(0x14, true, clYellow).Lamp, clRed);
    EXPECT_EQ(OutputLampStep(0x14, true, clYellow).Text, QStringLiteral("przeciążone"));
    // With the second argument false the state byte no longer matters: 0x14 gives neither a
    // warning nor a text.
    o = OutputLampStep(0x14, false, clRed);
    EXPECT_EQ(o.Lamp, clBtnFace);
    EXPECT_TRUE(o.Text.isEmpty());
}

TEST(OnlineLamps, RowColours)
{
    EXPECT_EQ(InputRowColor(1, 0x80), clLime);
    EXPECT_EQ(InputRowColor(5, 0x08), clBlue);
    // 0xDF is every bit except 0x20, so a plain row here proves that no other bit colours it. 0xFE
    // below does the same for bit 0x01.
    EXPECT_EQ(InputRowColor(3, 0xDF), clBtnFace);
    EXPECT_EQ(PartitionRowColor(2, 0x40), clGreen);
    EXPECT_EQ(PartitionRowColor(8, 0x80), clLime);
    EXPECT_EQ(PartitionRowColor(9, 0x20), clYellow);
    EXPECT_EQ(PartitionRowColor(7, 0xFE), clBtnFace);
}

TEST(OnlineTroubles, TextsByBitAndType)
{
    // The same bit can mean different things by type: 0x0008 is the printer for type 6 but
    // monitoring for type 98. Bits with no text, as in 0x0F00, add no line.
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
    // Each byte holds two decimal digits, so 14 December 2026 ends in 0x14 0x12 0x20 0x26. The 41
    // seconds are left out, and the six bytes are sent twice.
    const QByteArray want = QByteArray("\x01WR.RTCK\r", 9) + QByteArray("\x09\x05\x14\x12\x20\x26", 6).repeated(2);
    EXPECT_EQ(BuildClockRequest(t), want);
    EXPECT_EQ(BuildKv5ClockRequest(t), QByteArray("FF0509141226AAAAAA"));
}

TEST(OnlineKeys, QueueTakesTenCodesAndShowsThem)
{
    QByteArray q;
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, KeyHash, KeyStar}) EXPECT_TRUE(QueueKey(q, c));
    // Key 0 is a valid code; it is refused because the queue already holds ten, and the queue
    // stays as it was.
    EXPECT_FALSE(QueueKey(q, 0));
    EXPECT_EQ(q.size(), 10);
    EXPECT_EQ(KeyQueueText(q), QStringLiteral("12345678#*"));
    EXPECT_EQ(BuildRsPoll(1, 0xFF), QByteArray("\x01ON.LN1\xFF\r", 9));
}

TEST(OnlineModem, PollPartitionSequences)
{
    struct Step {
        int partition;
        const char *typed;  // keys queued before this poll in the argument's queue
        int byte4, key;
    };
    // KV-10: the cycle, a key stays two polls on its partition, then the cycle goes on.
    const Step kv10[] = {{0, "", 1, 0xFF}, {0, "", 2, 0xFF}, {1, "5", 1, 5}, {1, "", 1, 0xFF},
                         {1, "", 1, 0xFF}, {1, "", 2, 0xFF}, {1, "", 3, 0xFF}, {1, "", 0, 0xFF}};
    TOnlineState s;
    // The table's first row expects partition 1, which follows only from a last partition of 0, so
    // both globals are reset here.
    ModemLastPartition = 0;
    ModemStayCount = 0;
    // Traced: the cycle gives 1, then 2. Key 5 pulls the poll back to partition 1, the next two
    // polls stay there without a key, and then the cycle goes on with 2, 3 and 0.
    for (const Step &st : kv10) {
        for (const char *c = st.typed; *c; ++c) QueueKey(s.KeyQueues[st.partition], *c - '0');
        const TModemPoll p = ChooseModemPoll(s, st.partition, false);
        EXPECT_EQ(p.Command, 'Y');
        EXPECT_EQ(p.Partition, st.byte4);
        EXPECT_EQ(p.Key, st.key);
        EXPECT_EQ(ModemLastPartition, st.byte4);
    }
    // KV-6: the other of the two partitions, keys from its own queue.
    QueueKey(s.Kv6KeyQueue, KeyHash);
    // A leftover stay count must not hold the KV-6 on its partition: the poll still moves from 0
    // to 1 and sets the count to 0.
    ModemStayCount = 2;
    TModemPoll p = ChooseModemPoll(s, 0, true);
    EXPECT_EQ(p.Partition, 1);
    EXPECT_EQ(p.Key, KeyHash);
    EXPECT_EQ(ModemStayCount, 0);
    EXPECT_EQ(ChooseModemPoll(s, 1, true).Partition, 0);
    // Clock before trouble; both keep the argument's partition and send no key.
    QueueKey(s.KeyQueues[3], 1);
    // With both requests pending the clock command 0x96 is chosen; the trouble command 'i' comes
    // only once the clock request is cleared.
    TroubleRequest.Pending = ClockRequest.Pending = true;
    p = ChooseModemPoll(s, 3, false);
    EXPECT_EQ(p.Command, 0x96);
    EXPECT_EQ(p.Partition, 3);
    EXPECT_EQ(p.Key, 0xFF);
    ClockRequest.Pending = false;
    EXPECT_EQ(ChooseModemPoll(s, 2, false).Command, 'i');
    EXPECT_EQ(s.KeyQueues[3].size(), 1);  // the key waits for a state poll
    // The request flags are global, so one left pending would change the polls of a later test in
    // the same process.
    ClearOnlineRequests();
}

TEST(OnlineModem, FramesBeforeScrambling)
{
    const std::uint8_t pw[3] = {0x11, 0x22, 0x33};
    TModemPoll p;
    p.Partition = 2;
    p.Key = 7;
    const QByteArray poll = BuildModemOnlineFrame(p, 200, pw, QByteArray());
    // The seven-byte block goes out twice between the three 0x01 and the '!'. The counter 200
    // becomes 0x49, which is 200 - 127 = 73, while the 5 in the clock frame stays 5.
    EXPECT_EQ(poll, QByteArray("\x01\x01\x01Y\x02\x07\x49\x11\x22\x33Y\x02\x07\x49\x11\x22\x33!\xFF\xFF\xFF", 21));
    p.Command = 0x96;
    p.Key = 0xFF;
    const QByteArray clock = BuildModemOnlineFrame(p, 5, pw, BuildClockRequest(QDateTime(QDate(2026, 12, 14), QTime(9, 5))));
    // 3 + 2 * 7 + 1 + 12 + 3 = 33: only the twelve time bytes of the clock request are carried,
    // without its nine-byte text header. The indexes below rely on this size.
    ASSERT_EQ(clock.size(), 33);
    EXPECT_EQ(clock.mid(3, 7), QByteArray("\x96\x02\xFF\x05\x11\x22\x33", 7));
    EXPECT_EQ(clock.mid(10, 7), clock.mid(3, 7));
    EXPECT_EQ(clock[17], '=');
    EXPECT_EQ(clock.mid(18, 12), QByteArray("\x09\x05\x14\x12\x20\x26", 6).repeated(2));
    EXPECT_EQ(clock.right(3), QByteArray("\xFF\xFF\xFF", 3));
}

TEST(OnlineModem, StateReplyIsTakenUnderItsPartition)
{
    std::uint8_t r[44] = {};
    // Bytes 4 and 11 must agree or the reply is refused; byte 9 is the partition it belongs to.
    r[4] = r[11] = 0x21;
    r[9] = 1;
    r[12] = 0x23;
    r[16] = 0x80;
    r[38] = 0x40;
    r[39] = 0x81;
    r[42] = 0x04;
    int p = -1;
    TOnlineState kv6;
    ASSERT_TRUE(TakeModemStateReply(kv6, r, true, p));
    EXPECT_EQ(p, 1);
    EXPECT_EQ(kv6.PartitionBytes[1][1], 0x81);
    // For a KV-6 the LED bytes are also stored at index 0, the only index Kv6Leds reads. The KV-10
    // case below leaves index 0 untouched.
    EXPECT_EQ(kv6.PartitionBytes[1][0], 0x81);
    EXPECT_EQ(kv6.PartitionBytes[4][0], 0x04);
    EXPECT_EQ(kv6.PartitionStates[1], 0x40);
    EXPECT_EQ(kv6.InputStates[1], 0x80);
    EXPECT_EQ(kv6.PanelClock[0], 0x23);
    r[9] = 3;
    ASSERT_TRUE(TakeModemStateReply(kv6, r, true, p));
    EXPECT_EQ(kv6.PartitionStates[3], 0);  // KV-6 keeps two partition states
    TOnlineState kv10;
    ASSERT_TRUE(TakeModemStateReply(kv10, r, false, p));
    EXPECT_EQ(kv10.PartitionStates[3], 0x40);
    EXPECT_EQ(kv10.PartitionBytes[1][0], 0);
    // Refused: a spoilt copy byte, a partition above 3.
    TOnlineState none;
    r[11] = 0x22;
    EXPECT_FALSE(TakeModemStateReply(none, r, false, p));
    r[11] = 0x21;
    r[9] = 4;
    EXPECT_FALSE(TakeModemStateReply(none, r, false, p));
    // Byte 16 still holds 0x80, so a zero here shows that a refused reply changes no input state.
    EXPECT_EQ(none.InputStates[1], 0);
}

TEST(OnlineLeds, Kv6LedBytesAndTheServiceSwap)
{
    struct Case {
        std::uint8_t b1, b2, b3, b4;
        std::array<std::uint8_t, 12> led;  // LEDs 1..12
        std::uint8_t aw, za, tel;
        bool service;
    } cases[] = {
        // steady LEDs 1..4, no system LED
        {0x00, 0x0F, 0x00, 0x00, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, false},
        // byte 1 blinks what it names; 9/10 from the high nibble of byte 4
        {0x72, 0x32, 0x81, 0x31, {0, 0x0F, 0, 0, 0x0F, 0, 0, 0, 0xFF, 0xFF, 0, 0x0F}, 0x33, 0x33, 0x33, false},
        // service and trouble: slow trouble, power and telephone in opposite fast phases, 9/10 <-> 11/12
        {0x00, 0xC0, 0x00, 0x40, {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0}, 0xF0, 0x33, 0xCC, true},
        {0x00, 0x80, 0x10, 0x20, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0xFF}, 0, 0x33, 0xCC, true},
        {0x00, 0x30, 0x00, 0x00, {}, 0, 0xFF, 0xFF, false},
    };
    // In the second row byte 1 blinks LED 2 and byte 2 lights it steadily; blinking wins, giving
    // 0x0F. In the third row bit 0x40 of byte 4 would be LED 11, but service moves it to LED 9.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.b2));
        TOnlineState s;
        s.PartitionBytes[1][0] = c.b1;
        s.PartitionBytes[2][0] = c.b2;
        s.PartitionBytes[3][0] = c.b3;
        s.PartitionBytes[4][0] = c.b4;
        s.PartitionBytes[2][1] = 0xFF;  // only the bytes of index 0 count
        TKv6Leds l;
        // No case expects 0x55, so an LED that Kv6Leds failed to write would show up, the dark
        // ones included.
        l.Led.fill(0x55);
        Kv6Leds(s, l);
        EXPECT_TRUE(std::equal(c.led.begin(), c.led.end(), l.Led.begin()));
        for (int n = 12; n < 16; ++n) EXPECT_EQ(l.Led[n], 0);  // LEDs 13..16 stay dark
        EXPECT_EQ(l.Aw, c.aw);
        EXPECT_EQ(l.Za, c.za);
        EXPECT_EQ(l.Tel, c.tel);
        EXPECT_EQ(l.Service, c.service);
    }
}

TEST(OnlineLamps, Kv6OutputsAreOnByBit3)
{
    EXPECT_EQ(OutputLampStep(Kv6OutputShownState(0x08), true, clBtnFace).Lamp, clRed);
    EXPECT_EQ(OutputLampStep(Kv6OutputShownState(0x10), true, clBtnFace).Lamp, clGreen);
    // 0x0D is on, overload and no load together. The warning bits survive the conversion, so the
    // lamp steps from yellow to fuchsia instead of showing red.
    EXPECT_EQ(OutputLampStep(Kv6OutputShownState(0x0D), true, clYellow).Lamp, clFuchsia);
}
