/*
 * Builds the frames that poll a panel for its live state, decodes the replies and turns them into
 * keypad LEDs, lamp and row colours and trouble texts. Queued keys and pending clock or trouble
 * requests feed the next modem poll; TakeRsStateReply and TakeModemStateReply store an accepted
 * reply in TOnlineState, which the LED functions then read, so a reply has to be taken before they
 * show it. The pending requests and the modem's partition rotation live in globals shared by all
 * callers. Timing, sending and reply length are left to the callers, since the decoders receive
 * bare pointers.
 */
#include "comm/Online.h"
#include <utility>
#include "core/Teksty.h"

TOnlineState OnlineState;
TPendingRequest TroubleRequest;
TPendingRequest ClockRequest;
std::uint8_t RsLastPartition = 0;
std::uint8_t RsNgCount = 0;
std::uint8_t ModemLastPartition = 0;
// Polls still to spend on the current partition after a key, before the rotation goes on.
std::uint8_t ModemStayCount = 0;

void ClearOnlineRequests()
{
    // Only Pending is dropped; Sent, Waited and the request bytes keep their values.
    TroubleRequest.Pending = false;
    ClockRequest.Pending = false;
}

void QueueRequest(TPendingRequest &r)
{
    // Asking again while a request is still pending does not restart its wait count.
    if (!r.Pending) r.Waited = 0;
    r.Pending = true;
}

// Returns false and leaves the queue unchanged when it is full or the code is outside 0..KeyStar.
bool QueueKey(QByteArray &queue, int code)
{
    if (queue.size() >= KeyQueueMax || code < 0 || code > KeyStar) return false;
    queue.append(char(code));
    return true;
}

QString KeyQueueText(const QByteArray &queue)
{
    QString s;
    for (char c : queue) {
        const int k = static_cast<std::uint8_t>(c);
        s += k == KeyHash ? QChar('#') : k == KeyStar ? QChar('*') : QChar('0' + k);
    }
    return s;
}

QByteArray BuildRsPoll(int partition, int key)
{
    // The partition travels as an ASCII digit but the key as its raw code, so partition 2 is sent
    // as '2' and key 5 as byte 5.
    QByteArray f("\x01ON.LN", 6);
    f += char('0' + partition);
    f += char(key);
    f += '\r';
    return f;
}

QByteArray RsTroubleRequest() { return RsEndCommand("RD.TRBL"); }

QByteArray RsEndCommand(const char *letters)
{
    QByteArray f("\x01", 1);
    f += letters;
    f += '\r';
    return f;
}

// The reply must hold at least 41 bytes, as the last one read is r[40]. Inputs, outputs and
// partition bytes are stored from index 1, while partition p itself counts from 0.
void TakeRsStateReply(TOnlineState &s, const std::uint8_t *r, int p)
{
    s.PanelClock = {r[9], r[10]};
    for (int n = 1; n <= 16; ++n) s.InputStates[n] = r[11 + n];
    for (int n = 1; n <= 6; ++n) s.OutputStates[n] = r[27 + n];
    for (int j = 1; j <= 6; ++j) s.PartitionBytes.at(j).at(p) = r[34 + j];
    s.PartitionStates.at(p) = r[34];
}

// Picks one job per poll: an unsent clock setting first, then the trouble request, then a queued
// key or the partition rotation. Keys stay queued while a request goes ahead of them.
TModemPoll ChooseModemPoll(TOnlineState &s, int partition, bool kv6)
{
    TModemPoll p;
    p.Partition = std::uint8_t(partition);
    // Once sent, a clock request may still be pending for its confirmation, so testing Sent too
    // lets other polls go on meanwhile.
    if (ClockRequest.Pending && !ClockRequest.Sent) {
        p.Command = 0x96;
    } else if (TroubleRequest.Pending) {
        p.Command = 'i';
    } else if (kv6) {
        ModemStayCount = 0;
        if (!s.Kv6KeyQueue.isEmpty()) {
            p.Key = static_cast<std::uint8_t>(s.Kv6KeyQueue.at(0));
            s.Kv6KeyQueue.remove(0, 1);
        }
        // KV-6 polls alternate between partitions 0 and 1, with or without a key.
        p.Partition = std::uint8_t((partition + 1) % 2);
    } else {
        QByteArray &q = s.KeyQueues.at(partition & 3);
        if (!q.isEmpty()) {
            p.Key = static_cast<std::uint8_t>(q.at(0));
            q.remove(0, 1);
            // The two polls after a key stay on the same partition. After a key on partition 1 the
            // idle polls go 1, 1, then 2, 3, 0.
            ModemStayCount = 2;
        } else if (ModemStayCount == 0) {
            p.Partition = std::uint8_t((ModemLastPartition + 1) % 4);
        } else {
            --ModemStayCount;
        }
    }
    ModemLastPartition = p.Partition;
    return p;
}

QByteArray BuildModemOnlineFrame(const TModemPoll &p, std::uint8_t random, const std::uint8_t password[3],
                                 const QByteArray &clockRequest)
{
    const bool clock = p.Command == 0x96;
    // 18 bytes up to the marker plus three 0xFF make 21; the clock's 12 bytes raise that to 33.
    QByteArray f(clock ? 33 : 21, '\0');
    f[0] = f[1] = f[2] = 0x01;
    f[3] = char(p.Command);
    f[4] = char(p.Partition);
    f[5] = char(p.Key);
    f[6] = char(random % 127);
    for (int i = 0; i < 3; ++i) f[7 + i] = char(password[i]);
    // The seven bytes from command to password are sent twice, at 3..9 and again at 10..16.
    for (int i = 0; i < 7; ++i) f[10 + i] = f[3 + i];
    f[17] = clock ? '=' : '!';
    int end = 18;
    if (clock) {
        // Skips the 9-byte "WR.RTCK" command head (0x01, seven letters, CR) and copies both sets
        // of clock values; a shorter request is padded with zeros.
        for (int i = 0; i < 12; ++i) f[18 + i] = 9 + i < clockRequest.size() ? clockRequest[9 + i] : '\0';
        end = 30;
    }
    for (int i = 0; i < 3; ++i) f[end + i] = char(0xFF);
    return f;
}

bool TakeModemStateReply(TOnlineState &s, const std::uint8_t *r, bool kv6, int &partition)
{
    // Set even when the reply is refused, so the caller must check the result before using it as
    // an index.
    partition = r[9];
    if (r[4] != r[11] || r[9] > 3) return false;
    const int p = r[9];
    s.PanelClock = {r[12], r[13]};
    for (int n = 1; n <= 16; ++n) s.InputStates[n] = r[15 + n];
    for (int n = 1; n <= 6; ++n) s.OutputStates[n] = r[31 + n];
    for (int j = 1; j <= 4; ++j) {
        s.PartitionBytes[j][p] = r[38 + j];
        // KV-6 partition bytes are also kept in slot 0, whichever partition answered, because
        // Kv6Leds reads only that slot.
        if (kv6) s.PartitionBytes[j][0] = r[38 + j];
    }
    if (!kv6 || p < 2) s.PartitionStates[p] = r[38];
    return true;
}

namespace {
// Packs two decimal digits into one byte, 47 becoming 0x47; hundreds are lost, which is why the
// year is split in two.
std::uint8_t Bcd(int v) { return std::uint8_t(((v / 10) % 10) << 4 | (v % 10)); }
QByteArray Two(int v) { return QByteArray::number(v % 100).rightJustified(2, '0'); }
}

QByteArray BuildClockRequest(const QDateTime &t)
{
    QByteArray f = RsEndCommand("WR.RTCK");
    const QDate d = t.date();
    QByteArray v;
    v += char(Bcd(t.time().hour()));
    v += char(Bcd(t.time().minute()));
    v += char(Bcd(d.day()));
    v += char(Bcd(d.month()));
    v += char(Bcd(d.year() / 100));
    v += char(Bcd(d.year() % 100));
    // The six values go out twice, giving 21 bytes with the hour at index 9 and the minute at 10,
    // where ClockShowsSent looks for them.
    return f + v + v;
}

// Decimal text rather than BCD, with the minute before the hour and only the last two digits of
// the year.
QByteArray BuildKv5ClockRequest(const QDateTime &t)
{
    const QDate d = t.date();
    return "FF" + Two(t.time().minute()) + Two(t.time().hour()) + Two(d.day()) + Two(d.month()) + Two(d.year()) +
           "AAAAAA";
}

// Returned by reference so that the time source can be replaced.
std::function<QDateTime()> &PcClock()
{
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

// Rebuilds a waiting request with the present time, so a delay before sending does not set an old
// time. The leading "FF" tells the KV-5 form from the other, which starts with 0x01.
void RefreshClockRequest()
{
    if (!ClockRequest.Pending) return;
    const QDateTime t = PcClock()();
    ClockRequest.Request = ClockRequest.Request.startsWith("FF") ? BuildKv5ClockRequest(t) : BuildClockRequest(t);
}

bool BcdAtMost(std::uint8_t b, int max)
{
    // Both digits are checked before converting: 0x5A is refused for its low digit whatever the
    // maximum.
    return (b & 0x0F) <= 9 && (b >> 4) <= 9 && BcdToByte(b) <= max;
}

bool ClockShowsSent(std::uint8_t hour, std::uint8_t minute)
{
    const QByteArray &q = ClockRequest.Request;
    if (q.size() <= 10) return false;
    const int sent = BcdToByte(std::uint8_t(q[9])) * 60 + BcdToByte(std::uint8_t(q[10]));
    const int shown = BcdToByte(hour) * 60 + BcdToByte(minute);
    // The panel's clock may have moved on a minute since the setting; the modulo lets 23:59 sent
    // match 00:00 shown.
    return shown == sent || shown == (sent + 1) % (24 * 60);
}

QStringList TroubleLines(std::uint16_t word, int t)
{
    const bool kv6 = IsKv6(t);
    const int ids[16] = {txt::aw0, txt::aw1, txt::aw2, kv6 ? txt::aw3Kv6 : txt::aw3, txt::aw4, txt::aw5,
                         txt::aw6, txt::aw7, 0, 0, 0, 0, txt::aw12, t < 6 ? txt::aw13 : txt::aw13v6,
                         t < 6 ? txt::aw14 : txt::aw14v6, t <= 96 ? txt::aw15 : txt::aw15Kv6};
    QStringList l;
    for (int b = 0; b < 16; ++b)
        if ((word >> b & 1) && ids[b]) l << Tekst(ids[b]);
    return l;
}

QStringList Kv5TroubleLines(std::uint16_t word, std::uint16_t memory)
{
    const int ids[16] = {txt::aw7,   txt::aw0,   txt::aw5b2, txt::aw5b3, txt::aw2, txt::aw12,
                         txt::aw5b6, txt::aw5b7, txt::aw5b8, 0,          0,        0,
                         0,          txt::vtOutType26, txt::aw5b14, txt::aw5b15};
    QStringList l;
    for (int b = 0; b < 16; ++b)
        if ((word >> b & 1) && ids[b]) l << Tekst(ids[b]);
    // Remembered troubles follow the current ones, each with the memory prefix, so one trouble can
    // appear in both forms.
    for (int b = 0; b < 16; ++b)
        if ((memory >> b & 1) && ids[b]) {
            QString line = Tekst(txt::aw5Pamiec) + QStringLiteral(": ") + Tekst(ids[b]);
            line[0] = line[0].toUpper();
            l << line;
        }
    return l;
}

// The first matching bit wins, so the order of the tests is the priority: 0x90 gives 0xFF, not
// 0x30.
std::uint8_t InputLedPattern(std::uint8_t st)
{
    if (st & 0x08) return 0xF0;
    if (st & 0x80) return 0xFF;
    if (st & 0x40) return 0x3F;
    if (st & 0x10) return 0x30;
    if (st & 0x20) return 0x33;
    return 0;
}

namespace {
std::uint8_t On(std::uint8_t b, int bit) { return (b >> bit & 1) ? 0xFF : 0; }

void CommonLeds(const TOnlineState &s, std::uint8_t blink, TKeypadLeds &leds)
{
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t st = s.PartitionStates[i];
        leds.Partition[i] = (st & 0x50) ? 0xFF : (st & 0xA0) ? blink : 0;
    }
    for (int n = 1; n <= 16; ++n) leds.Input[n - 1] = InputLedPattern(s.InputStates[n]);
}
}

void RsLeds(const TOnlineState &s, int p, TKeypadLeds &leds)
{
    // Must come first: the lines below overwrite inputs 1 to 12 and partition p, while inputs 13
    // to 16 keep the pattern set here.
    CommonLeds(s, 0x0F, leds);
    const std::uint8_t b5 = s.PartitionBytes[5].at(p), b6 = s.PartitionBytes[6].at(p);
    for (int j = 0; j < 8; ++j) leds.Input[4 + j] = On(b6, j);
    for (int j = 0; j < 4; ++j) leds.Input[j] = On(b5, j);
    leds.Trouble = On(b5, 6);
    leds.Partition[p] = On(b5, 5);
    leds.Alarm = On(b5, 4);
    leds.Service = s.PartitionBytes[2].at(p) & 0x80;
}

void ModemLeds(const TOnlineState &s, int p, TKeypadLeds &leds)
{
    CommonLeds(s, 0x33, leds);
    const std::uint8_t b1 = s.PartitionBytes[1].at(p), b2 = s.PartitionBytes[2].at(p), b3 = s.PartitionBytes[3].at(p),
                       b4 = s.PartitionBytes[4].at(p);
    // Without this bit the input LEDs keep the patterns CommonLeds made from the input states.
    if (b1 & 0x80) {
        for (int j = 0; j < 8; ++j) leds.Input[4 + j] = (b3 >> j & 1) ? 0x0F : On(b4, j);
        for (int j = 0; j < 4; ++j) leds.Input[j] = (b1 >> j & 1) ? 0x0F : On(b2, j);
    }
    leds.Trouble = (b1 & 0x40) ? 0x33 : On(b2, 6);
    leds.Partition[p] = (b1 & 0x20) ? 0x33 : On(b2, 5);
    leds.Alarm = (b1 & 0x10) ? 0x33 : On(b2, 4);
    leds.Service = b2 & 0x80;
    // Service mode overrides the alarm and partition LEDs, so it has to be applied last.
    if (leds.Service) {
        leds.Alarm = 0x33;
        leds.Partition[p] = 0xCC;
    }
}

void Kv6Leds(const TOnlineState &s, TKv6Leds &leds)
{
    const std::uint8_t b1 = s.PartitionBytes[1][0], b2 = s.PartitionBytes[2][0], b3 = s.PartitionBytes[3][0],
                       b4 = s.PartitionBytes[4][0];
    // A set blink bit takes precedence over the steady one.
    auto led = [](std::uint8_t on, std::uint8_t blink, int bit) -> std::uint8_t {
        return (blink >> bit & 1) ? 0x0F : On(on, bit);
    };
    leds.Service = b2 & 0x80;
    for (int j = 0; j < 4; ++j) {
        leds.Led[j] = led(b2, b1, j);
        leds.Led[4 + j] = led(b4, b3, j);
        leds.Led[8 + j] = led(b4, b3, j + 4);
    }
    for (int j = 12; j < 16; ++j) leds.Led[j] = 0;
    if (leds.Service) {
        // In service mode the panel reports LEDs 11/12 where 9/10 stand.
        std::swap(leds.Led[8], leds.Led[10]);
        std::swap(leds.Led[9], leds.Led[11]);
    }
    leds.Aw = (b1 & 0x40) ? 0x33 : (b2 & 0x40) ? 0xF0 : 0;
    leds.Tel = (b1 & 0x20) ? 0x33 : On(b2, 5);
    leds.Za = (b1 & 0x10) ? 0x33 : On(b2, 4);
    if (leds.Service) {
        leds.Za = 0x33;
        leds.Tel = 0xCC;
    }
}

// Bit 4, which OutputLampStep reads as switched on, is replaced by a copy of bit 3: 0x08 becomes
// 0x18 and 0x10 becomes 0.
std::uint8_t Kv6OutputShownState(std::uint8_t st) { return std::uint8_t((st & ~0x10) | ((st & 0x08) ? 0x10 : 0)); }

TColor InputRowColor(int row, std::uint8_t st)
{
    static const int bits[6] = {0, 7, 6, 5, 4, 3};
    static const TColor colors[6] = {clAqua, clLime, clGreen, clRed, clFuchsia, clBlue};
    if (row < 1 || row > 5) return clAqua;
    return (st >> bits[row] & 1) ? colors[row] : clBtnFace;
}

TColor PartitionRowColor(int row, std::uint8_t st)
{
    // Bit number for each row, not in descending order: state 0x20 lights row 9 (bit 5) in yellow.
    static const int bits[10] = {0, 0, 6, 4, 3, 2, 1, 0, 7, 5};
    static const TColor colors[10] = {clAqua, clAqua, clGreen, clOlive, clRed, clFuchsia, clMaroon, clPurple,
                                      clLime, clYellow};
    if (row < 2 || row > 9) return clAqua;
    return (st >> bits[row] & 1) ? colors[row] : clBtnFace;
}

std::uint8_t OutputShownState(std::uint8_t st, int t, int k, std::uint8_t option)
{
    if ((IsKv10Old(t) && k >= 4) || (IsKv10Plus(t) && k >= 5)) st ^= 0x10;
    // A second inversion cancels the first, so an output inverted by both type and option shows
    // its raw state.
    if (option & 0x80) st ^= 0x10;
    return st;
}

// Called repeatedly with the lamp's present colour, it makes faults flash: an overload alone
// alternates yellow with red or green, and with a missing load too, yellow with fuchsia.
TOutputLamp OutputLampStep(std::uint8_t st, bool alive, TColor current)
{
    TOutputLamp o;
    if (!alive) return o;
    if (st & 0x04) o.Text = Tekst(txt::kpPrzeciazone);
    // Replaces the overload text when both faults are set.
    if (st & 0x01) o.Text = Tekst(txt::kpBrakObc);
    o.Legend = o.Text.isEmpty() ? clBtnFace : clYellow;
    if ((st & 0x04) && current != clYellow) {
        o.Lamp = clYellow;
    } else if ((st & 0x01) && current != clFuchsia) {
        o.Lamp = clFuchsia;
    } else if (st & 0x10) {
        o.Lamp = clRed;
        if (o.Text.isEmpty()) o.Text = Tekst(txt::kpWlaczone);
    } else {
        o.Lamp = clGreen;
        if (o.Text.isEmpty()) o.Text = Tekst(txt::kpWylaczone);
    }
    return o;
}
