// Every request kind of the controller link × what the line does to its answer: an answer
// counts only when it came after its request, whole, with its sum, of its own code and its
// own block or group. A damaged answer stores nothing; a twin or a late answer of a request
// given up is never taken for the next one's. The poll ticks are held off, so that each
// request is the test's own.
// Left out here: an answer late past the tick (asked again: RbzStall, RbzReopened), the
// pass's own block requests (RbzCut, RbzLateCut, RbzStaleInput, RbzWrong, the chaos rounds).
#include <functional>
#include "tests/devices/LineChaos.h"
#include "tests/wireless/RbzFixture.h"

namespace {
struct RequestKind {
    const char *name;
    std::function<void()> send;
    // Puts value v into the stand-in where the request's answer carries it.
    std::function<void(TTru100 &, std::uint8_t)> put;
    // What the program holds of it.
    std::function<int()> held;
};

std::vector<RequestKind> Kinds()
{
    using D = TTru100;
    return {
        {"Status", [] { RbzReadStatus(0); }, [](D &d, std::uint8_t v) { d.Status[0][0] = v; },
         [] { return int(PanelImage[256 + 5]); }},
        {"Levels", [] { RbzReadLevels(1); }, [](D &d, std::uint8_t v) { d.Levels[1][2] = v; }, [] { return int(RbzLevels[10]); }},
        {"ControllerLevels", [] { RbzReadLevels(6); }, [](D &d, std::uint8_t v) { d.NoiseLevel = v; },
         [] { return int(RbzLevels[49]); }},
        {"Counters", [] { RbzReadCounters(5); }, [](D &d, std::uint8_t v) { d.Counters[5][7] = v; },
         [] { return int(RbzCounters[47]); }},
        {"Outputs", [] { RbzReadOutputs(); }, [](D &d, std::uint8_t v) { d.Outputs[3] = v; },
         [] { return int(FormRbz->Session().Outputs[3]); }},
        {"Inputs", [] { RbzReadInputs(); }, [](D &d, std::uint8_t v) { d.Inputs[1] = v; }, [] { return int(FormRbz->Session().Inputs[1]); }},
        {"Violations", [] { RbzReadViolations(); }, [](D &d, std::uint8_t v) { d.Violations[4] = v; },
         [] { return int(FormRbz->Session().Violations[4]); }},
        {"Version", [] { RbzReadVersion(); }, [](D &d, std::uint8_t v) { d.BusAddress = v & 0x3F; },
         [] { return int(FormRbz->Session().BusAddress); }},
        {"JammingBlock", [] { RbzReadBlock(14); }, [](D &d, std::uint8_t v) { d.Block(14)[3] = v; },
         [] { return int(PanelImage[8 * 14 + 3]); }},
    };
}

enum class LineDoes { Nothing, LateWithin, Twice, Early, Cut, Zero, Flip, GivenUpsAnswer };
struct ExchangeCase {
    const char *name;
    LineDoes line;
};
class RbzExchangeRule : public RbzTest, public ::testing::WithParamInterface<ExchangeCase> {
protected:
    void HoldTicks()
    {
        FormRbz->Session().TickMs = 1000000;
        FormRbz->Timer1->SetInterval(1000000);
    }
    // Sends and waits until the line is quiet again and the stand-in's replies are out.
    void Exchange(const RequestKind &k)
    {
        const int before = int(dev.Requests.size());
        k.send();
        ASSERT_TRUE(WaitFor([&] { return int(dev.Requests.size()) > before; }, StateWaitMs));
        ASSERT_TRUE(WaitFor([&] { return chaos.Idle() && SerialPort->WriterIdle(); }, StateWaitMs));
        Pump(120);
    }
    TLineChaos chaos{pty};
};
}  // namespace

TEST_P(RbzExchangeRule, OnlyTheWholeAnswerOfTheRequestCounts)
{
    const ExchangeCase c = GetParam();
    dev.Status = {};
    OpenAndRead();
    HoldTicks();
    Pump(300);  // the tick's last request answered
    std::uint8_t v = 0x20;
    for (const RequestKind &k : Kinds()) {
        SCOPED_TRACE(k.name);
        chaos.Begin(1, {});
        ++v;
        const int old = k.held();
        k.put(dev, v);
        const bool damaged = c.line == LineDoes::Cut || c.line == LineDoes::Zero || c.line == LineDoes::Flip;
        switch (c.line) {
        case LineDoes::Nothing: break;
        case LineDoes::LateWithin: chaos.Arm(-1, {TChaosKind::Late, 0, 120}); break;
        case LineDoes::Twice: chaos.Arm(-1, {TChaosKind::Twice, 0, 3}); break;
        case LineDoes::Cut: chaos.Arm(-1, {TChaosKind::Cut, 6}); break;
        case LineDoes::Zero: chaos.Arm(-1, {TChaosKind::Insert, 6, 0, 0, QByteArray(1, '\0')}); break;
        case LineDoes::Flip: chaos.Arm(-1, {TChaosKind::Flip, 5, 0, 0x10}); break;
        case LineDoes::Early: break;
        case LineDoes::GivenUpsAnswer: break;
        }
        if (c.line == LineDoes::Early) {
            // Computed from the request the kind sends: its answer with the other value.
            QByteArray request;
            {
                const int n = int(dev.Requests.size());
                dev.Silent = true;
                k.send();
                ASSERT_TRUE(WaitFor([&] { return int(dev.Requests.size()) > n; }, StateWaitMs));
                request = dev.Requests.last();
                dev.Silent = false;
                RbzExchangeLink.GiveUp();
            }
            const QByteArray early = dev.Reply(request);
            k.put(dev, v);
            const std::uint64_t taken = SerialPort->Taken();
            pty.Write(early);
            ASSERT_TRUE(WaitFor([&] { return SerialPort->Taken() >= taken + std::uint64_t(early.size()); }, StateWaitMs));
        }
        if (c.line == LineDoes::GivenUpsAnswer) {
            // The request before, answered late with another value; given up when this one goes.
            k.put(dev, std::uint8_t(v + 0x40));
            dev.LateCount = 1;
            dev.LateMs = 60;
            const int n = int(dev.Requests.size());
            k.send();
            ASSERT_TRUE(WaitFor([&] { return int(dev.Requests.size()) > n; }, StateWaitMs));
            dev.OnRequest = [&](const QByteArray &) { k.put(dev, v); };
            RbzReadStatistics();  // the next request: its own answer, then the late one on the line
            ASSERT_TRUE(WaitFor([&] { return int(dev.Requests.size()) > n + 1; }, StateWaitMs));
            dev.OnRequest = nullptr;
            Pump(200);
            EXPECT_NE(k.held(), v + 0x40) << "the late answer of a request given up was taken";
        }
        Exchange(k);
        if (damaged) {
            EXPECT_EQ(k.held(), old) << "a damaged answer stored";
            chaos.Quiet();
            Exchange(k);  // asked again on a clean line
        }
        EXPECT_EQ(k.held(), v);
        // The next request on a clean line is answered by its own answer.
        chaos.Quiet();
        ++v;
        k.put(dev, v);
        Exchange(k);
        EXPECT_EQ(k.held(), v) << "the next request's answer";
    }
}

INSTANTIATE_TEST_SUITE_P(Line, RbzExchangeRule,
                         ::testing::Values(ExchangeCase{"Clean", LineDoes::Nothing},
                                           ExchangeCase{"LateWithinTheTick", LineDoes::LateWithin},
                                           ExchangeCase{"Twice", LineDoes::Twice},
                                           ExchangeCase{"EarlyAnswerBeforeTheRequest", LineDoes::Early},
                                           ExchangeCase{"Cut", LineDoes::Cut},
                                           ExchangeCase{"ZeroInside", LineDoes::Zero},
                                           ExchangeCase{"FlippedByte", LineDoes::Flip},
                                           ExchangeCase{"AnswerOfARequestGivenUp", LineDoes::GivenUpsAnswer}),
                         [](const auto &i) { return std::string(i.param.name); });

// The synchronisation must not reach the controller twice: when its acknowledgement does not
// come, the controller's state (block 14, bit 3 while it synchronises) says whether it took it,
// and only a command that never got there goes again.
namespace {
enum class SyncLine { Clean, AckLost, RequestLost, AckLostAndCheckLost, AckLostAndChecksLostUntilItEnded };
struct SyncCase {
    const char *name;
    SyncLine line;
};
class RbzSyncOnce : public RbzTest, public ::testing::WithParamInterface<SyncCase> {
protected:
    TLineChaos chaos{pty};
};
}  // namespace

TEST_P(RbzSyncOnce, TheCommandReachesTheControllerOnce)
{
    const SyncCase c = GetParam();
    dev.Status = {};
    OpenAndRead();
    dev.Memory[112] = 0;
    Pump(300);
    const int before = dev.SyncCount;
    chaos.Begin(7, {});
    bool armed = false;
    int checks = 0;
    dev.OnRequest = [&](const QByteArray &f) {
        const std::uint8_t cmd = std::uint8_t(f[3]);
        if (cmd == 0x0C && !armed) {
            armed = true;
            if (c.line == SyncLine::RequestLost) dev.SilentCount = 1;  // taken as lost: not carried out
            if (c.line != SyncLine::Clean && c.line != SyncLine::RequestLost) chaos.Arm(-1, {TChaosKind::Silence});
        }
        if (cmd == 0x00 && std::uint8_t(f[4]) == 14 && armed && checks++ == 0 && c.line == SyncLine::AckLostAndCheckLost)
            chaos.Arm(-1, {TChaosKind::Silence});
        // The checks go unanswered until the synchronisation is over (no bit 3 any more).
        if (cmd == 0x00 && std::uint8_t(f[4]) == 14 && armed && dev.Syncing && c.line == SyncLine::AckLostAndChecksLostUntilItEnded)
            chaos.Arm(-1, {TChaosKind::Silence});
    };
    if (c.line == SyncLine::AckLostAndChecksLostUntilItEnded) {
        dev.SyncMs = 300;
        FormRbz->Session().SyncCheckMs = 200;
    }
    FormRbz->BitBtn4Click();  // "Zsynchronizuj"
    ASSERT_TRUE(WaitFor([] { return !FormRbz->Session().SyncPending; }, 10000));
    dev.OnRequest = nullptr;
    Pump(500);
    EXPECT_EQ(dev.SyncCount - before, 1);
    EXPECT_FALSE(FormRbz->Session().SyncPending);
    if (c.line != SyncLine::Clean) { EXPECT_GE(checks, 1); }
}

INSTANTIATE_TEST_SUITE_P(Line, RbzSyncOnce,
                         ::testing::Values(SyncCase{"Clean", SyncLine::Clean}, SyncCase{"AcknowledgementLost", SyncLine::AckLost},
                                           SyncCase{"RequestLost", SyncLine::RequestLost},
                                           SyncCase{"AcknowledgementAndCheckLost", SyncLine::AckLostAndCheckLost},
                                           SyncCase{"AcknowledgementLostChecksLostUntilItEnded",
                                                    SyncLine::AckLostAndChecksLostUntilItEnded}),
                         [](const auto &i) { return std::string(i.param.name); });
