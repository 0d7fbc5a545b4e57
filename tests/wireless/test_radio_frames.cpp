// Receiver frames: requests, record addresses and the answer handler's rules
// on the receive ring (sum, split answers, unknown codes, addresses).
#include "tests/wireless/RadioFixture.h"

namespace {
QByteArray Hex(const char *h) { return QByteArray::fromHex(h); }
}

TEST(RadioFrames, Requests)
{
    const std::uint8_t six[6] = {0x12, 0x34, 0x56, 0x78, 0x00, 0x10};
    const struct { QByteArray got; QByteArray want; } cases[] = {
        {RadioReadRequest(0), Hex("5500000055")},
        {RadioReadRequest(1), Hex("550000085D")},
        {RadioReadRequest(2), Hex("5500000E63")},
        {RadioReadRequest(340), Hex("550007FA56")},
        {RadioLearningPoll(), Hex("5500FFFF53")},
        {RadioWriteRequest(1, six), Hex("5501000812345678001082")},
    };
    for (const auto &c : cases) EXPECT_EQ(QString(c.got.toHex()), QString(c.want.toHex()));
    EXPECT_THROW(RadioReadRequest(341), ERangeError);
}

TEST(RadioFrames, AddressesToRecords)
{
    const struct { int address, record; } cases[] = {
        {0, 0}, {8, 1}, {14, 2}, {2042, 340}, {2048, 341}, {1, -1}, {7, -1}, {9, -1}, {0xFFFF, -1}};
    for (const auto &c : cases) EXPECT_EQ(RadioRecordNumber(std::uint16_t(c.address)), c.record) << c.address;
}

TEST(RadioFrames, SerialAndNames)
{
    TRemoteRecord r{};
    r.fill(0);
    r[0] = 0x3A;  // option 3, serial bits 27-24 = 0xA
    r[1] = 0x01;
    r[2] = 0x02;
    r[3] = 0x03;
    UpdateSerial(r);
    EXPECT_EQ(RemoteSerial(r), 0x0A010203u);
    SetRemoteRecordName(r, QStringLiteral("Brama żółta"));
    EXPECT_EQ(RemoteRecordName(r), QStringLiteral("Brama żółta"));
    EXPECT_EQ(r[rr::Name], 11);
    r[rr::Name] = 200;  // a length above 32 reads as 32
    EXPECT_EQ(RemoteRecordName(r).size(), 32);
    EXPECT_EQ(TFormRadio::DefaultRemoteName(0), QStringLiteral(" - - -"));
    EXPECT_EQ(TFormRadio::DefaultRemoteName(4660), QStringLiteral("Pilot nr  4660"));
}

// The handler on hand-made input in the ring (no device answers).
class RadioAnswerTest : public RadioTest {
protected:
    void Feed(const QByteArray &b)
    {
        pty.Write(b);
        ASSERT_TRUE(WaitFor([&] { return SerialPort->Comm().InQueue() == 0 && !SerialPort->Dispatching(); }, 2000));
        // A record answer is taken once the line is quiet after it.
        Pump(30 + TExchangeLink::QuietMs());
    }
    // The record's request goes out (as the rest poll sends it) and leaves the line.
    void Ask(int n)
    {
        FormRadio->Session().RequestRecord(n);
        ASSERT_TRUE(WaitFor([] { return SerialPort->WriterIdle() && !SerialPort->RequestWaiting(); }, 2000));
        Pump(20);
    }
    QByteArray Record(std::uint8_t code, int address, const char *six)
    {
        QByteArray e;
        e += char(address >> 8);
        e += char(address & 0xFF);
        e += QByteArray::fromHex(six);
        return dev.Answer(code, e);
    }
};

// An answer counts only for the request it answers: each is fed after its request has gone
// out; an answer that no request awaits, or that answers another record, stores nothing.
TEST_F(RadioAnswerTest, RecordAnswersStoreByAddressAndKind)
{
    pty.OnData = nullptr;  // nobody answers
    Open();
    FormRadio->Session().PassDone = true;
    const auto unasked = RemoteTable;
    Feed(Record(0xC4, 0x0008, "000100000005"));
    EXPECT_TRUE(RemoteTable == unasked);
    Ask(1);
    Feed(Record(0xC4, 0x0008, "000100000005"));
    // Taken once the line is quiet after it: later on a loaded machine.
    EXPECT_TRUE(WaitFor([] { return RemoteTable[1][rr::Read] == 1; }, StateWaitMs));
    EXPECT_TRUE(FormRadio->Session().FourChannel);
    EXPECT_EQ(RemoteSerial(RemoteTable[1]), 0x00010000u);
    EXPECT_EQ(RemoteTable[1][rr::Read], 1);
    EXPECT_EQ(FormRadio->Label2->Caption(), QStringLiteral("Rx:1"));
    Ask(0);
    Feed(Record(0xC2, 0x0000, "0A0B0C0D0500"));
    EXPECT_TRUE(WaitFor([] { return !FormRadio->Session().FourChannel; }, StateWaitMs));
    EXPECT_EQ(RemoteTable[0][3], 0x0D);
    // Addresses between records, beyond record 340, and of another record store nothing.
    const auto before = RemoteTable;
    Ask(2);
    Feed(Record(0xC4, 0x0001, "FFFFFFFFFFFF"));
    Feed(Record(0xC4, 0x0800, "FFFFFFFFFFFF"));
    Feed(Record(0xC4, 0x0008, "FFFFFFFFFFFF"));
    EXPECT_TRUE(RemoteTable == before);
}

TEST_F(RadioAnswerTest, BadSumSplitAndUnknownCodes)
{
    pty.OnData = nullptr;
    Open();
    FormRadio->T1->SetInterval(2000);
    FormRadio->T1->SetEnabled(true);
    Ask(1);
    QByteArray bad = Record(0xC4, 0x0008, "010203040506");
    bad[9] = char(bad[9] ^ 1);
    const auto before = RemoteTable;
    Feed(bad + QByteArray(1, char(0xC4)));
    EXPECT_TRUE(RemoteTable == before);
    // The rest poll goes on whatever came.
    EXPECT_TRUE(FormRadio->T1->Enabled());
    // Four bytes, then six: handled when all ten are there.
    Ask(2);
    const QByteArray good = Record(0xC4, 0x000E, "010203040506");
    Feed(good.left(4));
    EXPECT_TRUE(FormRadio->T1->Enabled());
    EXPECT_EQ(RemoteTable[2][rr::Read], 0);
    Feed(good.mid(4));
    EXPECT_TRUE(WaitFor([] { return RemoteTable[2][rr::Read] == 1; }, StateWaitMs));
    EXPECT_TRUE(FormRadio->T1->Enabled());
    // An unknown code is consumed and changes nothing.
    Ask(3);
    const auto mid = RemoteTable;
    Feed(dev.Answer(0x0D, QByteArray::fromHex("0014010203040506")));
    EXPECT_TRUE(RemoteTable == mid);
    EXPECT_EQ(SerialPort->Available(), 0);
}
