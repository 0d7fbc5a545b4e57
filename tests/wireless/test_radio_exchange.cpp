// The receiver's requests against its answers as the line brings them: a stray
// piece of an answer, answers late, doubled, early, cut or damaged, each through
// the real port component against the stand-in.
#include <QDebug>
#include <QTimer>
#include "comm/LineWatch.h"
#include "core/CommLog.h"
#include "tests/devices/LineChaos.h"
#include "tests/wireless/RadioFixture.h"
#include "wireless/UnitNewPlt.h"

namespace {
int CountOps(const TWrReceiver &dev, char kind, int from = 0)
{
    int n = 0;
    for (int i = from; i < dev.Ops.size(); ++i) n += dev.Ops[i].Kind == kind;
    return n;
}

// A stray piece shorter than an answer: the first bytes of an answer of each kind (a
// record's, a press's status, a press's code), or bytes that begin none.
struct StrayCase {
    bool learning;  // the learning dialog polls, else the window at rest
    std::uint8_t code;
    int length;     // 1 .. answer length - 1
};
std::string StrayName(const ::testing::TestParamInfo<StrayCase> &i)
{
    return std::string(i.param.learning ? "Learning" : "Rest") + "Code" + QByteArray(1, char(i.param.code)).toHex().toStdString() +
           "Bytes" + std::to_string(i.param.length);
}
std::vector<StrayCase> StrayCases()
{
    std::vector<StrayCase> v;
    for (bool learning : {true, false})
        for (std::uint8_t code : {std::uint8_t(0xB4), std::uint8_t(0xC4), std::uint8_t(0xA4), std::uint8_t(0x55)})
            for (int len = 1; len < RadioAnswerLen; ++len)
                if (code != 0x55 || len == 4) v.push_back({learning, code, len});
    return v;
}

class RadioStray : public RadioTest, public ::testing::WithParamInterface<StrayCase> {
protected:
    // The stray piece as it would begin an answer of its code.
    QByteArray Piece() const
    {
        const StrayCase c = GetParam();
        QByteArray eight(8, '\0');
        eight[0] = char(c.code == 0xB4 ? 0xFF : 0x00);
        if (c.code == 0xC4) eight[1] = 0x08;
        return dev.Answer(c.code, eight).left(c.length);
    }
};
}  // namespace

// The piece is awaited for the rest of its line time, then dropped; the polls go on, two
// presses are learned, and the next learning (after another piece) polls again.
TEST_P(RadioStray, APieceShorterThanAnAnswerStopsNoPolling)
{
    const StrayCase c = GetParam();
    dev.Records[0] = {1, 2, 3, 4, 0x02, 0};
    Open();
    if (!c.learning) {
        FormRadio->T1->SetInterval(150);  // the rest poll
        ASSERT_TRUE(WaitFor([&] { return CountOps(dev, 'R') >= 2; }, 10000));
        const int before = int(dev.Ops.size());
        pty.Write(Piece());
        ASSERT_TRUE(WaitFor([&] { return CountOps(dev, 'R', before) >= 4; }, 20000))
            << "polls after the piece: " << CountOps(dev, 'R', before);
        // The rest poll still refreshes the channel modes.
        dev.Records[0][4] = 0x01;
        ASSERT_TRUE(WaitFor([] { return FormRadio->SG_kan->Cells(2, 1) == QStringLiteral("BI"); }, 20000));
        return;
    }
    FormRadio->Session().FourChannel = true;
    FormNewPlt->Timer1->SetInterval(60);
    FormNewPlt->show();
    ASSERT_TRUE(WaitFor([&] { return CountOps(dev, 'P') >= 2; }, 10000));
    int before = int(dev.Ops.size());
    pty.Write(Piece());
    ASSERT_TRUE(WaitFor([&] { return CountOps(dev, 'P', before) >= 3; }, 20000))
        << "polls after the piece: " << CountOps(dev, 'P', before);
    ASSERT_TRUE(Press(0x0345678, 0x0100, [] { return FormRadio->Session().LearnStep == 3; }));
    ASSERT_TRUE(Press(0x0345678, 0x0101, [] { return FormNewPlt->BitBtnNext->isEnabled(); })) << FormRadio->Session().LearnStep;
    EXPECT_EQ(FormNewPlt->Memo1->toPlainText().split('\n').last(), QStringLiteral("Pilot wczytany."));
    EXPECT_EQ(RemoteSerial(RemoteTable[FormRadio->Session().LearnedSlot]), 0x0345678u);
    FormNewPlt->BitBtn1Click();
    // Another piece while the dialog is closed; the next "Nowy pilot" polls at once.
    pty.Write(Piece());
    Pump(50);
    before = int(dev.Ops.size());
    FormNewPlt->show();
    ASSERT_TRUE(WaitFor([&] { return CountOps(dev, 'P', before) >= 2; }, 20000));
    FormNewPlt->reject();
}

INSTANTIATE_TEST_SUITE_P(Pieces, RadioStray, ::testing::ValuesIn(StrayCases()), StrayName);

// Faults on one answer of a read pass, armed on the line: whatever comes, each record
// stored is the receiver's, and the pass ends with its own report.
namespace {
struct ReadFaultCase {
    const char *name;
    QList<TChaosFault> faults;  // on the answer of record 3 (the line's fourth reply)
    int extraMs = 0;            // a piece of bytes at this time after record 2's request, or 0
};
class RadioReadFault : public RadioTest, public ::testing::WithParamInterface<ReadFaultCase> {};
}  // namespace

TEST_P(RadioReadFault, EveryStoredRecordIsTheReceivers)
{
    const ReadFaultCase c = GetParam();
    Fill(8);
    TLineChaos chaos(pty);
    chaos.SetSpecials({QByteArray(1, char(0xC4)), QByteArray(1, char(0xB4)), QByteArray(1, char(0xA4))});
    chaos.Begin(1, {});
    for (const TChaosFault &f : c.faults) chaos.Arm(3, f);
    Open();
    if (c.extraMs > 0) {
        // An answer for record 3 with other bytes, before record 3's request was written.
        SerialPort->SetWriterPauses(150, 0);
        dev.OnRequest = [&](const QByteArray &f) {
            if (TWrReceiver::RecordOf(std::uint8_t(f[2]) << 8 | std::uint8_t(f[3])) != 2) return;
            QByteArray eight = QByteArray::fromHex("0014") + QByteArray::fromHex("112233445566");
            QTimer::singleShot(c.extraMs, FormRadio, [&, eight] { pty.WriteRaw(dev.Answer(0xC4, eight)); });
        };
    }
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"), 60000)) << chaos.Journal().toStdString();
    Pump(300);  // a late answer would be taken for another record now
    dev.OnRequest = nullptr;
    EXPECT_TRUE(TableEqualsDevice(8)) << chaos.Journal().toStdString();
    EXPECT_EQ(shown.count(QStringLiteral("Koniec zapisu/odczytu")), 1);
    QList<int> asked;
    for (const auto &op : dev.Ops) asked << op.Record;
    EXPECT_EQ(asked.last(), 9);
    EXPECT_TRUE(asked.contains(3));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RadioReadFault,
    ::testing::Values(ReadFaultCase{"LatePastTheInterval", {TChaosFault(TChaosKind::Late, 0, 700)}},
                      ReadFaultCase{"LateWithinTheInterval", {TChaosFault(TChaosKind::Late, 0, 120)}},
                      ReadFaultCase{"Doubled", {TChaosFault(TChaosKind::Twice, 0, 0)}},
                      ReadFaultCase{"DoubledLater", {TChaosFault(TChaosKind::Twice, 0, 150)}},
                      ReadFaultCase{"LateAndDoubled", {TChaosFault(TChaosKind::Late, 0, 400), TChaosFault(TChaosKind::Twice, 0, 300)}},
                      ReadFaultCase{"CutAfter4", {TChaosFault(TChaosKind::Cut, 4)}},
                      ReadFaultCase{"CutAfter9", {TChaosFault(TChaosKind::Cut, 9)}},
                      ReadFaultCase{"ZeroInside", {TChaosFault(TChaosKind::Insert, 5, 0, 0, QByteArray(1, '\0'))}},
                      ReadFaultCase{"RecordCodeInside", {TChaosFault(TChaosKind::Insert, 3, 0, 0, QByteArray(1, char(0xC4)))}},
                      ReadFaultCase{"ByteFlipped", {TChaosFault(TChaosKind::Flip, 6, 0, 0x10)}},
                      ReadFaultCase{"ByteLost", {TChaosFault(TChaosKind::Lose, 2)}},
                      ReadFaultCase{"Silent", {TChaosFault(TChaosKind::Silence)}},
                      ReadFaultCase{"EarlyOtherBytes", {}, 20}),
    [](const auto &i) { return std::string(i.param.name); });

// A damaged answer, then (or before it) an answer that is wrong and yet well formed, as a
// program held up reads it in one piece: the pause inside it unseen, nothing in its form or
// its sum shows it. The read that met the damaged answer keeps each record only when two
// readings agree: every record stored is the receiver's.
// Left out: a wrong, well-formed answer on a line that damaged no other answer of the read
// (nothing tells it from the receiver's own).
namespace {
enum class TDoubtTrigger { Cut, BadSum, ByteAfter };
enum class TWrongAnswer { ByteLostAndNoise, FlippedWithItsSum, NoiseInsideCutAtItsEnd };
struct DoubtCase {
    const char *name;
    TDoubtTrigger trigger;
    TWrongAnswer wrong;
    bool wrongFirst;  // the wrong answer before the damaged one
};
std::vector<DoubtCase> DoubtCases()
{
    static const char *triggers[] = {"Cut", "BadSum", "ByteAfter"};
    static const char *wrongs[] = {"ByteLostAndNoise", "FlippedWithItsSum", "NoiseInsideCutAtItsEnd"};
    static std::vector<std::string> names;
    std::vector<DoubtCase> v;
    names.reserve(18);
    for (int t = 0; t < 3; ++t)
        for (int w = 0; w < 3; ++w)
            for (bool first : {false, true}) {
                names.push_back(std::string(first ? "Wrong" : "Damaged") + (first ? wrongs[w] : triggers[t]) + "Then" +
                                (first ? triggers[t] : wrongs[w]));
                v.push_back({names.back().c_str(), TDoubtTrigger(t), TWrongAnswer(w), first});
            }
    return v;
}
class RadioDoubtfulRead : public RadioTest, public ::testing::WithParamInterface<DoubtCase> {};

QByteArray Damaged(const QByteArray &a, TDoubtTrigger t)
{
    switch (t) {
    case TDoubtTrigger::Cut: return a.left(4);
    case TDoubtTrigger::BadSum: return a.left(9) + char(std::uint8_t(a[9]) ^ 0x10);
    case TDoubtTrigger::ByteAfter: return a + char(0x00);
    }
    return a;
}
// The receiver's answer a as the line spoilt it, its sum holding.
QByteArray WellFormedWrong(const QByteArray &a, TWrongAnswer w)
{
    const auto sum = [](const QByteArray &b) { return char(RadioSum(reinterpret_cast<const std::uint8_t *>(b.constData()), 9)); };
    QByteArray f;
    switch (w) {
    case TWrongAnswer::ByteLostAndNoise:  // byte 5 lost, a noise byte after the rest: the one its sum needed
        f = a.left(5) + a.mid(6, 4);
        f += sum(f);
        break;
    case TWrongAnswer::FlippedWithItsSum:
        f = a;
        f[6] = char(std::uint8_t(f[6]) ^ 0x01);
        f[9] = sum(f);
        break;
    case TWrongAnswer::NoiseInsideCutAtItsEnd: {  // a noise byte after byte 3, the answer cut before its sum
        f = a.left(4) + char(0) + a.mid(4, 5);
        const std::uint8_t rest = std::uint8_t(std::uint8_t(f[9]) - std::uint8_t(sum(f)));
        f[4] = char(rest);
        break;
    }
    }
    return f;
}
}  // namespace

TEST_P(RadioDoubtfulRead, EveryRecordKeptIsTheReceivers)
{
    const DoubtCase c = GetParam();
    Fill(6);
    Open();
    const int damagedAt = c.wrongFirst ? 4 : 2, wrongAt = c.wrongFirst ? 2 : 4;
    QList<int> spoilt;
    dev.OnRequest = [&](const QByteArray &f) {
        if (f.size() != RadioRequestLen || f[1] != 0) return;
        const int n = TWrReceiver::RecordOf(std::uint8_t(f[2]) << 8 | std::uint8_t(f[3]));
        if ((n != damagedAt && n != wrongAt) || spoilt.contains(n)) return;
        spoilt << n;
        const QByteArray eight = QByteArray(f.mid(2, 2)) +
                                 QByteArray(reinterpret_cast<const char *>(dev.Records[std::size_t(n)].data()), 6);
        const QByteArray a = dev.Answer(0xC4, eight);
        const QByteArray bytes = n == damagedAt ? Damaged(a, c.trigger) : WellFormedWrong(a, c.wrong);
        ASSERT_EQ(bytes.size(), n == damagedAt ? Damaged(a, c.trigger).size() : RadioAnswerLen);
        dev.SilentCount = 1;
        QTimer::singleShot(5, &dev, [&, bytes] { pty.WriteRaw(bytes); });
    };
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"), 60000)) << shown.join('|').toStdString();
    Pump(300);
    dev.OnRequest = nullptr;
    EXPECT_EQ(spoilt, (QList<int>{std::min(damagedAt, wrongAt), std::max(damagedAt, wrongAt)}));
    EXPECT_TRUE(TableEqualsDevice(6));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Koniec zapisu/odczytu")});
    // Read once more from the first record, the list's end included; then nothing.
    QList<int> asked;
    for (const auto &op : dev.Ops) asked << op.Record;
    EXPECT_GE(asked.count(0), 2) << QDebug::toString(asked).toStdString();
    EXPECT_GE(asked.count(7), 2) << QDebug::toString(asked).toStdString();
    EXPECT_EQ(asked.last(), 7) << QDebug::toString(asked).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, RadioDoubtfulRead, ::testing::ValuesIn(DoubtCases()),
                         [](const auto &i) { return std::string(i.param.name); });

// The table of a read that did not end is the table of before, and the reason is said.
TEST_F(RadioTest, ASilentReceiverEndsTheReadWithItsReasonAndTheTableAsBefore)
{
    Fill(5);
    Open();
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu")));
    const TRemoteTable before = RemoteTable;
    shown.clear();
    dev.SilentCount = 1000;
    FormRadio->BitBtnCancelClick();
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitFor([] { return FormRadio->Session().PassDone; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, StateWaitMs));
    EXPECT_EQ(shown.last(), QStringLiteral("Sterownik nie odpowiada.\rNie odczytano danych."));
    EXPECT_EQ(CountOps(dev, 'R'), 7 + TRadioSession::RadioAttempts);  // records 0-6 before
    EXPECT_TRUE(RemoteTable == before);
    EXPECT_EQ(CommState, stop_);
    EXPECT_TRUE(FormRadio->BitBtnOdczyt->isEnabled());
}

// A write whose read-backs stop: the records written are said, the others keep their mark.
TEST_F(RadioTest, AWriteThatStopsHalfwaySaysWhatWasWritten)
{
    Fill(5);
    Open();
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu")));
    FormRadio->BitBtnCancelClick();
    shown.clear();
    for (int n = 1; n <= 5; ++n) {
        RemoteTable[n][0] ^= 0x10;
        RemoteTable[n][rr::InSync] = 0;
    }
    int reads = 0;
    dev.OnRequest = [&](const QByteArray &f) {
        if (f[1] == 0 && ++reads == 3) dev.SilentCount = 1000;  // from the third read-back on
    };
    FormRadio->BitBtnZapisClick();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && FormRadio->Session().PassDone; }, 90000));
    dev.OnRequest = nullptr;
    EXPECT_EQ(shown.last(), QStringLiteral("Sterownik nie odpowiada.\rZapisano tylko część pilotów - pozostałe mają na liście uwagę "
                                           "\"do zapisania\"."));
    EXPECT_EQ(RemoteTable[1][rr::InSync], 1);
    EXPECT_EQ(RemoteTable[2][rr::InSync], 1);
    EXPECT_EQ(RemoteTable[3][rr::InSync], 0);
    EXPECT_EQ(FormRadio->UnsyncedCount(), 3);
    EXPECT_EQ(FormRadio->SG_PLT->Cells(4, 3), QStringLiteral("Zmienione, do zapisania"));
    EXPECT_FALSE(FormRadio->Session().WritePass);
    EXPECT_EQ(CommState, stop_);
}

// The learning dialog's status and code × the faults of one answer: a remote learned is
// the remote pressed, whatever the line did; a lost or damaged press is pressed again.
namespace {
struct LearnFaultCase {
    const char *name;
    int reply;  // 0: the first press's status, 1: its code
    TChaosFault fault;
};
class RadioLearnFault : public RadioTest, public ::testing::WithParamInterface<LearnFaultCase> {};
}  // namespace

TEST_P(RadioLearnFault, TheRemoteLearnedIsTheOnePressed)
{
    const LearnFaultCase c = GetParam();
    TLineChaos chaos(pty);
    chaos.Begin(1, {});
    chaos.Arm(c.reply, c.fault);
    Open();
    FormRadio->Session().FourChannel = true;
    FormNewPlt->Timer1->SetInterval(60);
    FormRadio->Session().CodeWaitMs = 300;
    FormNewPlt->show();
    std::uint16_t counter = 0x200;
    dev.Press(0x0222333, counter);
    // The user presses again while the dialog still asks for the first or the second press.
    int lastStep = -1;
    QElapsedTimer sinceStep;
    sinceStep.start();
    const bool done = WaitFor(
        [&] {
            if (FormNewPlt->BitBtnNext->isEnabled()) return true;
            if (FormRadio->Session().LearnStep != lastStep) {
                lastStep = FormRadio->Session().LearnStep;
                sinceStep.restart();
                if (lastStep == 3) dev.Press(0x0222333, ++counter);
            } else if ((lastStep == 0 || lastStep == 3) && sinceStep.elapsed() > 1500) {
                dev.Press(0x0222333, ++counter);
                sinceStep.restart();
            }
            return false;
        },
        30000);
    ASSERT_TRUE(done) << chaos.Journal().toStdString();
    const QString last = FormNewPlt->Memo1->toPlainText().split('\n').last();
    ASSERT_EQ(last, QStringLiteral("Pilot wczytany.")) << chaos.Journal().toStdString();
    EXPECT_EQ(RemoteSerial(RemoteTable[FormRadio->Session().LearnedSlot]), 0x0222333u);
    FormNewPlt->reject();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RadioLearnFault,
    ::testing::Values(LearnFaultCase{"StatusCut", 0, TChaosFault(TChaosKind::Cut, 4)},
                      LearnFaultCase{"StatusLost", 0, TChaosFault(TChaosKind::Silence)},
                      LearnFaultCase{"StatusDoubled", 0, TChaosFault(TChaosKind::Twice, 0, 0)},
                      LearnFaultCase{"StatusLate", 0, TChaosFault(TChaosKind::Late, 0, 600)},
                      LearnFaultCase{"StatusZeroInside", 0, TChaosFault(TChaosKind::Insert, 3, 0, 0, QByteArray(1, '\0'))},
                      LearnFaultCase{"CodeCut", 1, TChaosFault(TChaosKind::Cut, 6)},
                      LearnFaultCase{"CodeLost", 1, TChaosFault(TChaosKind::Silence)},
                      LearnFaultCase{"CodeFlipped", 1, TChaosFault(TChaosKind::Flip, 4, 0, 0x01)},
                      LearnFaultCase{"CodeDoubled", 1, TChaosFault(TChaosKind::Twice, 0, 30)},
                      LearnFaultCase{"CodeLate", 1, TChaosFault(TChaosKind::Late, 0, 700)}),
    [](const auto &i) { return std::string(i.param.name); });

// The learning poll's answers as a read brings them: a press's status and its code in one
// read, a status doubled right before its code, a code of another remote with no status of
// its own: each press, pressed once, is taken, and the remote learned is the one pressed.
// (Faults of one answer are the rows above.)
namespace {
struct LearnReadCase {
    const char *name;
    bool oneRead[2];     // the first / second press: its status and its code come in one write
    bool doubledStatus;  // the first press's status twice, back to back, before its code
    bool strayCode;      // another remote's code comes after the first poll, before any press
};
class RadioLearnRead : public RadioTest, public ::testing::WithParamInterface<LearnReadCase> {};
}  // namespace

TEST_P(RadioLearnRead, EachPressIsTakenOnceAndOnlyTheRemotePressed)
{
    const LearnReadCase c = GetParam();
    TLineChaos chaos(pty);
    chaos.Begin(1, {});
    if (c.doubledStatus) chaos.Arm(0, TChaosFault(TChaosKind::Twice, 0, 0));
    Open();
    FormRadio->Session().FourChannel = true;
    FormNewPlt->Timer1->SetInterval(60);
    bool strayDue = c.strayCode;
    int presses = 0;
    dev.OnRequest = [&](const QByteArray &f) {
        if (std::uint8_t(f[2]) != 0xFF || !strayDue) return;
        strayDue = false;
        QByteArray eight("\x00\x0F\x0E\x0D\x0C\x01\x02\x00", 8);
        QTimer::singleShot(5, &dev, [&, eight] { pty.WriteRaw(dev.Answer(0xA4, eight)); });
    };
    FormNewPlt->show();
    if (c.strayCode) {
        ASSERT_TRUE(WaitFor([&] { return !strayDue; }, StateWaitMs));
        ASSERT_TRUE(WaitFor([&] { return dev.Ops.size() >= 3; }, StateWaitMs));  // polled on past it
        EXPECT_EQ(FormRadio->Session().LearnStep, 0);
    }
    int lost = 0;  // presses whose answers came before the next poll's write (a starved stand-in)
    dev.CodeWithStatus = c.oneRead[0];
    ASSERT_TRUE(Press(0x0333444, 0x0400, [] { return FormRadio->Session().LearnStep == 3; }, false, &lost))
        << "step " << FormRadio->Session().LearnStep;
    ++presses;
    dev.CodeWithStatus = c.oneRead[1];
    ASSERT_TRUE(Press(0x0333444, 0x0401, [] { return FormNewPlt->BitBtnNext->isEnabled(); }, false, &lost))
        << "step " << FormRadio->Session().LearnStep;
    ++presses;
    EXPECT_EQ(FormNewPlt->Memo1->toPlainText().split('\n').last(), QStringLiteral("Pilot wczytany."));
    ASSERT_GE(FormRadio->Session().LearnedSlot, 1);
    const TRemoteRecord &r = RemoteTable[FormRadio->Session().LearnedSlot];
    EXPECT_EQ(RemoteSerial(r), 0x0333444u);
    EXPECT_EQ(r[4] << 8 | r[5], 0x0400);
    EXPECT_EQ(presses, 2);
    FormNewPlt->reject();
}

INSTANTIATE_TEST_SUITE_P(
    Reads, RadioLearnRead,
    ::testing::Values(LearnReadCase{"FirstPressInOneRead", {true, false}, false, false},
                      LearnReadCase{"SecondPressInOneRead", {false, true}, false, false},
                      LearnReadCase{"StatusDoubledBeforeItsCode", {false, false}, true, false},
                      LearnReadCase{"StrayCodeBeforeAnyPress", {false, false}, false, true}),
    [](const auto &i) { return std::string(i.param.name); });

// Faults on the first read-back of a write pass (a write is unanswered: its read-back is
// its confirmation): the pass ends with the receiver holding what the program sent.
namespace {
struct WriteFaultCase {
    const char *name;
    TChaosFault fault;  // on the line's first reply: the read-back of the first record written
    bool writeLost = false;
};
class RadioWriteFault : public RadioTest, public ::testing::WithParamInterface<WriteFaultCase> {};
}  // namespace

TEST_P(RadioWriteFault, TheReceiverHoldsWhatWasSent)
{
    const WriteFaultCase c = GetParam();
    Fill(4);
    Open();
    FormRadio->BitBtnOdczytClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu")));
    FormRadio->BitBtnCancelClick();
    shown.clear();
    for (int n = 1; n <= 4; ++n) {
        RemoteTable[n][0] ^= 0x30;
        RemoteTable[n][rr::InSync] = 0;
    }
    TLineChaos chaos(pty);
    chaos.Begin(1, {});
    chaos.Arm(0, c.fault);
    if (c.writeLost) chaos.ArmRequest(TChaosFault(TChaosKind::ReqDrop, 0));
    dev.Ops.clear();
    FormRadio->BitBtnZapisClick();
    ASSERT_TRUE(WaitShown(QStringLiteral("Koniec zapisu/odczytu"), 60000)) << chaos.Journal().toStdString();
    Pump(300);
    EXPECT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(TableEqualsDevice(340));
    EXPECT_EQ(FormRadio->UnsyncedCount(), 0);
    // Each record written once more at most, and only after a read-back showed it was not there.
    for (int n = 1; n <= 4; ++n) {
        int writes = 0;
        for (const auto &op : dev.Ops) writes += op.Kind == 'W' && op.Record == n;
        EXPECT_LE(writes, n == 1 ? 2 : 1) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadBacks, RadioWriteFault,
    ::testing::Values(WriteFaultCase{"Cut", TChaosFault(TChaosKind::Cut, 5)},
                      WriteFaultCase{"Silent", TChaosFault(TChaosKind::Silence)},
                      WriteFaultCase{"Flipped", TChaosFault(TChaosKind::Flip, 7, 0, 0x04)},
                      WriteFaultCase{"ZeroInside", TChaosFault(TChaosKind::Insert, 2, 0, 0, QByteArray(1, '\0'))},
                      WriteFaultCase{"Doubled", TChaosFault(TChaosKind::Twice, 0, 0)},
                      WriteFaultCase{"LatePastTheInterval", TChaosFault(TChaosKind::Late, 0, 900)},
                      WriteFaultCase{"LateWithinTheInterval", TChaosFault(TChaosKind::Late, 0, 300)},
                      WriteFaultCase{"WriteLost", TChaosFault(TChaosKind::Late, 0, 0), true}),
    [](const auto &i) { return std::string(i.param.name); });

// The channel times' write × the receiver not storing it: the read-back is its confirmation.
// Once: it is written again and the receiver holds the times sent. Always: the pass ends with
// its reason (the receiver answers: errors), no success and no word of remotes, and the grid
// keeps the times typed, marked as not in the receiver. (The read-back's own faults are the
// write rows above.)
namespace {
struct TimesWriteCase {
    const char *name;
    int ignored;  // writes the receiver takes without storing them
    bool written;
};
class RadioTimesWrite : public RadioTest, public ::testing::WithParamInterface<TimesWriteCase> {};
}  // namespace

TEST_P(RadioTimesWrite, TheReceiverHoldsTheTimesOrTheUserIsTold)
{
    const TimesWriteCase c = GetParam();
    dev.Four = false;
    dev.Records[0] = {1, 2, 3, 4, 0x05, 0xAB};
    Open();
    FormRadio->BitBtnOdswClick();
    ASSERT_TRUE(WaitFor([] { return FormRadio->Session().PassDone && !FormRadio->Session().TimesPass; }, StateWaitMs));
    FormRadio->SG_kan->SetCells(1, 1, QStringLiteral("40 sek."));
    dev.IgnoreWriteCount = c.ignored;
    shown.clear();
    FormRadio->BitBtnTzapClick();
    ASSERT_TRUE(WaitFor([] { return FormRadio->Session().PassDone && !FormRadio->Session().TimesPass; }, StateWaitMs));
    const std::array<std::uint8_t, 6> sent{1, 2, 3, 40, 0x05, 0xAB};
    if (c.written) {
        EXPECT_EQ(dev.Records[0], sent);
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        EXPECT_EQ(RemoteTable[0][3], 40);
    } else {
        EXPECT_NE(dev.Records[0], sent);
        ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, StateWaitMs));
        EXPECT_EQ(shown.value(0), QStringLiteral("Błędy transmisji"));  // it answers, holding other times
        EXPECT_EQ(FormRadio->SG_kan->Cells(1, 1), QStringLiteral("40 sek."));
        EXPECT_EQ(RemoteTable[0][3], 4) << "the times typed are shown as in the receiver";
    }
    EXPECT_FALSE(FormRadio->Session().WritePass);
    EXPECT_EQ(CountOps(dev, 'W'), c.written ? c.ignored + 1 : 2 * TRadioSession::RadioAttempts);
}

INSTANTIATE_TEST_SUITE_P(Stores, RadioTimesWrite,
                         ::testing::Values(TimesWriteCase{"StoredAtOnce", 0, true}, TimesWriteCase{"NotStoredOnce", 1, true},
                                           TimesWriteCase{"NeverStored", 1000, false}),
                         [](const auto &i) { return std::string(i.param.name); });
