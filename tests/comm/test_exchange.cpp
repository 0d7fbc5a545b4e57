// The one answer rule: what the bytes after a request hold for it.
#include <gtest/gtest.h>
#include "comm/Exchange.h"

namespace {
// A KV-10-like exchange: a 9-byte acknowledgement of block 0 or a refusal; a
// 266-byte block reply may still come (an earlier request's).
QByteArray Ack(char d) { return QByteArray("\x01OK.PCF", 7) + d + '\r'; }
QByteArray Ng(char d) { return QByteArray("\x01NG.PCF", 7) + d + '\r'; }
QByteArray Block(char d, char fill = 'A')
{
    QByteArray data(256, fill);
    QByteArray r = Ack(d) + data;
    r += char(XorOf(data, 0, 256));
    return r;
}

TAnswerForm AckForm()
{
    TAnswerForm f;
    f.Name = "OK";
    f.Begin = QByteArray("\x01OK.PCF", 7);
    f.FixedLength = 9;
    f.WellFormed = [](const QByteArray &b) { return b[7] >= '0' && b[7] <= '9' && b[8] == '\r'; };
    return f;
}
TAnswerForm NgForm()
{
    TAnswerForm f = AckForm();
    f.Name = "NG";
    f.Begin = QByteArray("\x01NG.PCF", 7);
    return f;
}
TAnswerForm BlockForm()
{
    TAnswerForm f = AckForm();
    f.Name = "block";
    f.FixedLength = 266;
    f.WellFormed = [](const QByteArray &b) { return b[8] == '\r' && XorOf(b, 9, 266) == 0; };
    return f;
}

TExchange AckExchange(char digit)
{
    TExchange x;
    x.Name = "WR.PCF";
    x.Forms = {AckForm(), NgForm()};
    x.Foreign = {BlockForm()};
    x.Confirms = [digit](int, const QByteArray &f) { return f[7] == digit; };
    return x;
}

TExchange BlockExchange(char digit)
{
    TExchange x;
    x.Name = "RD.PCF";
    x.Forms = {BlockForm(), NgForm()};
    x.Confirms = [digit](int, const QByteArray &f) { return f[7] == digit; };
    return x;
}

// A CMX-like exchange: "$", hexadecimal digits, a sum and CR LF.
QByteArray Hex(const QByteArray &payload)
{
    QByteArray d = payload.toHex().toUpper();
    int sum = 0;
    for (char c : d) sum = (sum + std::uint8_t(c)) & 0xFF;
    return '$' + d + QByteArray::number(255 - sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}
TExchange HexExchange(std::uint8_t code, int payload)
{
    TAnswerForm f;
    f.Name = "frame";
    f.Begin = "$";
    f.Longest = 1 + 2 * payload + 2 + 2;
    f.Length = [](const QByteArray &head) {
        const int end = int(head.indexOf("\r\n"));
        return end < 0 ? 0 : end + 2;
    };
    f.WellFormed = [](const QByteArray &b) {
        const QByteArray digits = b.mid(1, b.size() - 3);
        if (!AllHexDigits(digits) || !b.endsWith("\r\n")) return false;
        int sum = 0;
        for (int i = 0; i < digits.size() - 2; ++i) sum = (sum + std::uint8_t(digits[i])) & 0xFF;
        return sum + digits.right(2).toInt(nullptr, 16) == 255;
    };
    TExchange x;
    x.Name = "CMX";
    x.Forms = {f};
    x.Confirms = [code](int, const QByteArray &b) { return b.mid(1, 2).toInt(nullptr, 16) == code; };
    return x;
}
}  // namespace

struct TScanRow {
    const char *name;
    QByteArray in;
    bool quiet;
    TAnswerScan::TKind kind;
    QByteArray frame;  // Taken: the frame
    int consumed;      // -1: the whole input
};

TEST(Exchange, AnAcknowledgementIsTakenOnlyWholeConfirmedAndNotPartOfALongerAnswer)
{
    const TExchange x = AckExchange('1');
    const QByteArray junk("\x00\xFF\r", 3);
    const QList<TScanRow> rows = {
        {"whole, quiet", Ack('1'), true, TAnswerScan::Taken, Ack('1'), 9},
        {"whole, more may come", Ack('1'), false, TAnswerScan::Settling, {}, 0},
        {"after junk", junk + Ack('1'), true, TAnswerScan::Taken, Ack('1'), 12},
        {"refusal", Ng('1'), true, TAnswerScan::Taken, Ng('1'), 9},
        {"cut", Ack('1').left(5), true, TAnswerScan::Begun, {}, 0},
        {"another block's", Ack('2'), true, TAnswerScan::Nothing, {}, -1},
        {"another block's, then ours", Ack('2') + Ack('1'), true, TAnswerScan::Taken, Ack('1'), 18},
        {"a late block reply is no acknowledgement", Block('1'), false, TAnswerScan::Nothing, {}, -1},
        {"a late block reply, then ours", Block('1') + Ack('1'), true, TAnswerScan::Taken, Ack('1'), 275},
        {"the start of a late block reply waits", Block('1').left(40), false, TAnswerScan::Begun, {}, 0},
        {"the start of a late block reply, quiet", Block('1').left(40), true, TAnswerScan::Begun, {}, 0},
        {"a late block reply cut, then ours", Block('1').left(40) + Ack('1'), true, TAnswerScan::Taken, Ack('1'), 49},
        {"a late block reply cut, then a refusal", Block('1').left(40) + Ng('1'), true, TAnswerScan::Taken, Ng('1'), 49},
        // It may yet be the start of a block reply: awaited (for its line time at most).
        {"a damaged last byte", Ack('1').left(8) + 'x', true, TAnswerScan::Begun, {}, 0},
        {"nothing", QByteArray("abc"), true, TAnswerScan::Nothing, {}, -1},
    };
    for (const TScanRow &row : rows) {
        SCOPED_TRACE(row.name);
        const TAnswerScan s = ScanAnswer(x, row.in, row.quiet);
        EXPECT_EQ(s.Kind, row.kind);
        if (row.kind == TAnswerScan::Taken) {
            EXPECT_EQ(s.Frame, row.frame);
        }
        EXPECT_EQ(s.Consumed, row.consumed < 0 ? int(row.in.size()) : row.consumed);
    }
}

TEST(Exchange, ABlockReplyCutAndFollowedByAnotherIsNeverJoinedWithIt)
{
    const TExchange x = BlockExchange('0');
    const QByteArray whole = Block('0', 'B');
    for (int cut : {1, 8, 9, 10, 31, 200, 265}) {
        SCOPED_TRACE(cut);
        const QByteArray in = Block('0', 'A').left(cut) + whole;
        const TAnswerScan s = ScanAnswer(x, in, true);
        ASSERT_EQ(s.Kind, TAnswerScan::Taken);
        EXPECT_EQ(s.Frame, whole);
        EXPECT_EQ(s.Start, cut);
        // The second only begun: nothing is taken yet.
        EXPECT_EQ(ScanAnswer(x, Block('0', 'A').left(cut) + whole.left(100), true).Kind, TAnswerScan::Begun);
    }
    // A frame whose check holds by chance still holds another answer's header: cut.
    QByteArray joined = Block('0').left(31) + Block('0').left(235);
    joined[265] = char(XorOf(joined, 9, 265));
    EXPECT_NE(ScanAnswer(x, joined, true).Kind, TAnswerScan::Taken);
}

TEST(Exchange, AHexFrameTakesOnlyDigitsAndItsOwnCode)
{
    const TExchange x = HexExchange(0x83, 17);
    const QByteArray good = Hex(QByteArray("\x83", 1) + QByteArray(16, '\x5A'));
    // A 0x00 or another byte among the digits leaves the sum as it is: the frame is damaged.
    for (int at : {1, 10, 30, int(good.size()) - 4}) {
        SCOPED_TRACE(at);
        QByteArray bad = good;
        bad.insert(at, '\0');
        bad.chop(1);
        EXPECT_NE(ScanAnswer(x, bad, true).Kind, TAnswerScan::Taken);
        // Followed by a whole frame, that one is taken.
        EXPECT_EQ(ScanAnswer(x, bad + good, true).Frame, good);
    }
    const QByteArray other = Hex(QByteArray("\x84\x00", 2));
    EXPECT_EQ(ScanAnswer(x, good, true).Frame, good);
    // An answer of another command is dropped, not counted.
    EXPECT_EQ(ScanAnswer(x, other, true).Kind, TAnswerScan::Nothing);
    EXPECT_EQ(ScanAnswer(x, other + good, true).Frame, good);
    EXPECT_EQ(ScanAnswer(x, "$83" + good, true).Frame, good);
}

namespace {
// A binary frame FF FF LEN CMD data SUM whose data may hold any byte.
QByteArray BinFrame(char cmd, const QByteArray &data)
{
    QByteArray f("\xFF\xFF", 2);
    f += char(data.size() + 2);
    f += cmd;
    f += data;
    unsigned s = 0;
    for (char c : f) s += std::uint8_t(c);
    f += char(s & 0xFF);
    return f;
}
TExchange BinExchange(char cmd, char arg)
{
    TAnswerForm f;
    f.Name = "reply";
    f.Begin = QByteArray("\xFF\xFF", 2);
    f.Longest = 14;
    f.Length = [cmd](const QByteArray &h) {
        if (h.size() < 4) return 0;
        return std::uint8_t(h[2]) == 11 && h[3] == cmd ? 14 : -1;
    };
    f.WellFormed = [](const QByteArray &b) {
        unsigned s = 0;
        for (int i = 0; i + 1 < b.size(); ++i) s += std::uint8_t(b[i]);
        return std::uint8_t(s) == std::uint8_t(b.back());
    };
    TExchange x;
    x.Name = "Rd";
    x.Forms = {f};
    x.Confirms = [arg](int, const QByteArray &b) { return b[4] == arg; };
    x.InnerAnswerMustBeWhole = true;
    return x;
}
}  // namespace

// Binary data may hold a header: a frame is cut only by an answer that is whole inside it, and
// waits for a quiet line while one that began inside it may still become whole.
TEST(Exchange, BinaryDataWithAHeaderInsideIsTakenOnceTheLineIsQuiet)
{
    const TExchange x = BinExchange(0, 21);
    // Block 21 whose data begin a frame of block 22.
    const QByteArray framey = BinFrame(0, QByteArray("\x15\xFF\xFF\x0B\x00\x16\xFF\xFF\x03", 9));
    TAnswerScan a = ScanAnswer(x, framey, false);
    EXPECT_EQ(a.Kind, TAnswerScan::Settling);
    a = ScanAnswer(x, framey, true);
    ASSERT_EQ(a.Kind, TAnswerScan::Taken);
    EXPECT_EQ(a.Frame, framey);
    // A cut answer's head, then the whole answer of the repeat: the cut head and the
    // repeat's first bytes never make one frame, whatever their sum, while the repeat comes.
    const QByteArray good = BinFrame(0, QByteArray("\x15\x01\x02\x03\x04\x05\x06\x07\x08", 9));
    QByteArray head = good.left(6);
    for (int k = 0; k < 256; ++k) {
        head[5] = char(k);
        const QByteArray in = head + good;
        // Only the first 14 bytes so far: at most a frame that settles, never one taken.
        const TAnswerScan early = ScanAnswer(x, in.left(14), false);
        EXPECT_NE(early.Kind, TAnswerScan::Taken) << k;
        const TAnswerScan all = ScanAnswer(x, in, false);
        ASSERT_EQ(all.Kind, TAnswerScan::Taken) << k;
        EXPECT_EQ(all.Frame, good) << k;
    }
}

// A pause on the line inside an answer: the bytes on either side are never one
// answer (the device sends an answer back to back). Rows over the block reply
// and the acknowledgement; the pause given as the offset of the byte after it.
TEST(Exchange, NoAnswerIsJoinedAcrossAPauseOnTheLine)
{
    struct TPauseRow {
        const char *name;
        TExchange x;
        QByteArray in;
        QList<int> pauses;
        TAnswerScan::TKind kind;
        QByteArray frame;  // Taken: the frame
        int damaged;
    };
    QByteArray data(256, 'C');
    data[91] = '\0';
    const QByteArray block = Ack('0') + data + char(XorOf(data, 0, 256));
    // The 0x00 lost inside the block and a noise 0x00 after the pause: the check still holds.
    QByteArray shifted = block;
    shifted.remove(100, 1);
    shifted += '\0';
    ASSERT_EQ(XorOf(shifted, 9, 266), 0);
    ASSERT_NE(shifted, block);
    const QList<TPauseRow> rows = {
        {"block, no pause", BlockExchange('0'), block, {}, TAnswerScan::Taken, block, 0},
        {"block cut by a pause, the rest after it", BlockExchange('0'), block, {100}, TAnswerScan::Nothing, {}, 1},
        {"a lost 0x00 and a noise 0x00 after a pause", BlockExchange('0'), shifted, {265}, TAnswerScan::Nothing, {}, 1},
        {"block begun, the line quiet since", BlockExchange('0'), block.left(200), {200}, TAnswerScan::Nothing, {}, 1},
        {"block begun, no pause yet", BlockExchange('0'), block.left(200), {}, TAnswerScan::Begun, {}, 0},
        {"a cut block, a pause, the whole block", BlockExchange('0'), block.left(120) + block, {120}, TAnswerScan::Taken, block, 1},
        {"the whole block, a pause, noise", BlockExchange('0'), block + "\x00\x01", {266}, TAnswerScan::Taken, block, 0},
        {"a pause before the block", BlockExchange('0'), QByteArray("\x00", 1) + block, {1}, TAnswerScan::Taken, block, 0},
        {"acknowledgement cut by a pause", AckExchange('1'), Ack('1'), {5}, TAnswerScan::Nothing, {}, 1},
        {"acknowledgement, a pause, a late block", AckExchange('1'), Ack('1') + Block('1'), {9}, TAnswerScan::Taken, Ack('1'), 0},
    };
    for (const TPauseRow &row : rows) {
        SCOPED_TRACE(row.name);
        const TAnswerScan s = ScanAnswer(row.x, row.in, true, row.pauses);
        EXPECT_EQ(s.Kind, row.kind);
        if (row.kind == TAnswerScan::Taken) {
            EXPECT_EQ(s.Frame, row.frame);
        } else if (row.kind == TAnswerScan::Nothing) {
            EXPECT_EQ(s.Consumed, int(row.in.size()));
        }
        EXPECT_EQ(s.Damaged, row.damaged);
    }
}
