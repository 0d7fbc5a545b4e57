// Line chaos on the controller link: each round a random controller and random window data,
// one operation started as the main window starts it (read, write of the changes, write of
// everything, the status polling, a new device through its dialog) with seeded line faults,
// then the invariants: it ends within its bound; ended well, the window holds the controller's
// bytes (read, polling) or the controller holds the window's (write, every block); ended badly,
// the box says so, the window's data are as before (read), and a controller left with part of
// the new data is said to be; the next read on a clean line is the controller's.
// The poll tick is 50 ms for the test (200 ms in the program): the link counts as lost after
// 500 ms of silence, so late replies up to 300 ms are late past the tick and within the link's
// time-out, and rounds stay short.
// T10_CHAOS_ROUNDS / T10_CHAOS_SEED / T10_CHAOS_BASE: see tests/devices/ChaosRounds.h.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <QElapsedTimer>
#include <QThread>
#include "tests/devices/ChaosRounds.h"
#include "tests/devices/LineChaos.h"
#include "tests/wireless/RbzFixture.h"
#include "wireless/UnitNowaCz.h"

namespace {
enum class Op { Read, WriteChanges, WriteAll, Polling, NewDevice };

const QString NotRead = QStringLiteral("Nie odczytano danych");
const QString NotWritten = QStringLiteral("Nie zapisano danych.");
const QString PartWritten = QStringLiteral("Kontroler ma zapisaną tylko część danych.");
const QString MayBePartWritten = QStringLiteral("Kontroler może mieć zapisaną tylko część danych.");

class RbzChaos : public RbzTest {
protected:
    void SetUp() override
    {
        RbzTest::SetUp();
        if (HasFatalFailure()) return;
        chaos.SetSpecials({QByteArray("\xFF\xFF", 2), QByteArray("\xFF"), QByteArray("\xFF\xFF\x0B", 3), QByteArray(1, '\0')});
        dev.Status = {};
        dev.Counters = {};
        OpenAndRead();
        if (HasFatalFailure()) return;
        FormRbz->Session().TickMs = 50;
        FormRbz->Timer1->SetInterval(50);
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            if (!atBox.taken && (t.startsWith(NotRead) || t.startsWith(NotWritten))) {
                atBox.taken = true;
                atBox.work = PanelImage;
                atBox.ref = PanelImageRef;
                atBox.names = Names(false);
                atBox.namesRef = Names(true);
                atBox.device = dev.Memory;
            }
            shown << t;
            return int(t.contains(QStringLiteral("Zapisać wszystko?")) ? T10Dlg::Yes : T10Dlg::No);
        });
    }
    void TearDown() override
    {
        chaos.Quiet();
        RbzTest::TearDown();
    }
    static QByteArray Names(bool reference)
    {
        QByteArray b;
        for (int i = 0; i < 768; ++i) b += char(RbzNameByte(i, reference));
        return b;
    }
    QByteArray DeviceNames() const { return QByteArray(reinterpret_cast<const char *>(dev.Memory.data()) + 648, 768); }
    // Bit 3 of the jamming state is the controller's live synchronisation, not its memory.
    bool WindowIsDevices() const
    {
        TPanelImage w = PanelImage;
        w[112] = std::uint8_t((w[112] & 0xF7) | (dev.Memory[112] & 0x08));
        return std::memcmp(w.data(), dev.Memory.data(), 648) == 0 && Names(false) == DeviceNames();
    }
    // Status and counters as the controller answers them: those of its own records.
    void StatusFrom(const std::uint8_t *image)
    {
        for (int p = 1; p <= 48; ++p) {
            dev.Status[std::size_t((p - 1) / 8)][std::size_t((p - 1) % 8)] = image[256 + 8 * (p - 1) + 5];
            dev.Counters[std::size_t((p - 1) / 8)][std::size_t((p - 1) % 8)] = image[256 + 8 * (p - 1) + 6];
        }
    }
    static void Randomise(std::mt19937_64 &rng, std::uint8_t *bytes, int n)
    {
        for (int i = 0; i < n; ++i) bytes[i] = std::uint8_t(rng());
    }
    // A random controller; the identifier stays the window's (zeros).
    void RandomController(std::mt19937_64 &rng)
    {
        Randomise(rng, dev.Memory.data(), int(dev.Memory.size()));
        std::memset(dev.Memory.data() + 224, 0, 8);
        dev.Memory[0] = std::uint8_t(rng() % 3);
    }
    void WindowHolds(const std::array<std::uint8_t, 177 * 8> &m)
    {
        std::memcpy(PanelImage.data(), m.data(), 648);
        PanelImageRef = PanelImage;
        for (int i = 0; i < 768; ++i) RbzNameByte(i) = RbzNameByte(i, true) = m[std::size_t(648 + i)];
        FormRbz->ShowDevices();
        FormRbz->ShowSettings();
    }
    bool Idle() const
    {
        return FormRbz && CommState == stop_ && RbzReadBlockNo == RbzNoPass && RbzWriteBlockNo == RbzNoPass &&
               !T10Dlg::BoxShowing();
    }
    // The line clean again: the link back, any reconnect read done, then a read of our own.
    // Its waits are far longer than a clean read takes (a second or two): a starved
    // process (a soak at the lowest priority beside a loaded suite) took over 30 s.
    void CleanReadIsTheControllers()
    {
        constexpr int CleanMs = 120000;
        chaos.Quiet();
        // Replies the round held back (late ones) are on the line first.
        ASSERT_TRUE(WaitFor([this] { return chaos.Idle(); }, CleanMs));
        ASSERT_TRUE(WaitFor([this] { return Idle() && !FormRbz->ControllerVersion.isEmpty(); }, CleanMs))
            << "link not back on a clean line";
        Pump(150);
        ASSERT_TRUE(WaitFor([this] { return Idle(); }, CleanMs));
        shown.clear();
        DataReadDone = false;
        Form1->ToolButtonRdClick(nullptr);
        ASSERT_TRUE(WaitFor([this] { return Idle() && DataReadDone; }, CleanMs)) << shown.join('|').toStdString();
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        EXPECT_TRUE(WindowIsDevices()) << "the clean read after the round";
    }
    void Round(Op op, std::uint64_t seed, const QList<TChaosKind> &kinds);

    struct {
        bool taken = false;
        TPanelImage work{}, ref{};
        QByteArray names, namesRef;
        std::array<std::uint8_t, 177 * 8> device{};
    } atBox;
    TLineChaos chaos{pty};
};

const QList<TChaosKind> ReplyFaults = {TChaosKind::Cut,   TChaosKind::Lose,  TChaosKind::Flip,    TChaosKind::Insert,
                                       TChaosKind::Twice, TChaosKind::Late,  TChaosKind::Silence, TChaosKind::Noise,
                                       TChaosKind::ReqLose, TChaosKind::ReqFlip, TChaosKind::ReqDrop};

void RbzChaos::Round(Op op, std::uint64_t seed, const QList<TChaosKind> &kinds)
{
    std::mt19937_64 rng(ChaosMix(seed, 0x7255));
    ASSERT_TRUE(WaitFor([this] { return Idle() && !FormRbz->ControllerVersion.isEmpty(); }, 20000));
    RandomController(rng);
    if (op == Op::NewDevice) {
        // Room for the new device: a few positions free, their status and counter nought.
        for (int k = 0; k < 3; ++k) {
            const int p = 1 + int(rng() % 48);
            std::memset(dev.Memory.data() + 256 + 8 * (p - 1), 0, 8);
        }
    }
    std::array<std::uint8_t, 177 * 8> window = dev.Memory;
    if (op == Op::Read || op == Op::WriteAll) {
        Randomise(rng, window.data(), int(window.size()));
        std::memset(window.data() + 224, 0, 8);
        window[0] = dev.Memory[0];
    }
    // Neither is synchronising (bit 3 of the jamming state).
    dev.Memory[112] &= 0xF7;
    window[112] &= 0xF7;
    StatusFrom(op == Op::WriteAll ? window.data() : dev.Memory.data());
    WindowHolds(window);
    if (op == Op::WriteChanges) {
        // A few edits, never of the identifier, nor of what the status poll stores.
        const int edits = 3 + int(rng() % 20);
        for (int e = 0; e < edits; ++e) {
            int a = int(rng() % (648 + 768));
            const bool poll = a >= 256 && a < 640 && ((a - 256) % 8 == 5 || (a - 256) % 8 == 6);
            if ((a >= 224 && a < 240) || poll) continue;
            if (a < 648) PanelImage[a] = std::uint8_t(PanelImage[a] + 1 + rng() % 200);
            else RbzNameByte(a - 648) = std::uint8_t('A' + rng() % 26);
        }
    }
    const TPanelImage work = PanelImage, ref = PanelImageRef;
    const QByteArray names = Names(false), namesRef = Names(true);
    const auto device = dev.Memory;
    const int syncs = dev.SyncCount;
    dev.Written.clear();
    atBox = {};
    shown.clear();
    DataReadDone = false;
    const TChaosRates rates = TChaosRates::Pick(seed, kinds, op == Op::WriteChanges || op == Op::NewDevice ? 0.3 : 0.15,
                                                seed % 3 == 0 ? 3000 : 300);  // a third of the rounds late past the link's time-out
    TChaosRound round(chaos, seed, rates);
    QElapsedTimer took;
    took.start();
    // Bound: the operation's blocks each at most the no-progress bound of ticks, the faults' delays.
    const int boundMs = 60000;
    bool passRuns = true;  // the operation ends in a pass whose end is seen
    switch (op) {
    case Op::Read: Form1->ToolButtonRdClick(nullptr); break;
    case Op::WriteChanges:
    case Op::WriteAll: Form1->ToolButtonWRClick(nullptr); break;
    case Op::Polling: {
        // The window's data kept while the controller is polled: every value stored is the controller's.
        const std::uint8_t level = std::uint8_t(rng()), output = std::uint8_t(rng());
        for (auto &g : dev.Levels) g.fill(level);
        dev.Outputs.fill(output);
        const auto oldLevels = RbzLevels;
        const std::uint8_t oldOutput = FormRbz->Session().Outputs[0];
        bool wrong = false;
        while (took.elapsed() < 1500) {
            Pump(5);
            for (int i = 0; i < 48; ++i)
                if (RbzLevels[std::size_t(i)] != level && RbzLevels[std::size_t(i)] != oldLevels[std::size_t(i)]) wrong = true;
            if (FormRbz->Session().Outputs[0] != output && FormRbz->Session().Outputs[0] != oldOutput) wrong = true;
            for (int p = 1; p <= 48; ++p)
                if (PanelImage[256 + 8 * (p - 1) + 6] != dev.Counters[std::size_t((p - 1) / 8)][std::size_t((p - 1) % 8)]) wrong = true;
        }
        EXPECT_FALSE(wrong) << "a value no answer of the controller carried";
        EXPECT_EQ(std::memcmp(PanelImage.data(), work.data(), 256), 0) << "the poll changed the settings";
        EXPECT_TRUE(Names(false) == names);
        EXPECT_TRUE(dev.Written.isEmpty() || dev.Memory == device) << "the poll wrote to the controller";
        if (std::getenv("T10_CHAOS_VERBOSE"))
            std::printf("chaos seed %llu op %d: polled, %d faults\n", static_cast<unsigned long long>(seed), int(op),
                        int(chaos.Faults().size()));
        return CleanReadIsTheControllers();
    }
    case Op::NewDevice: {
        const int p = FindFreeDeviceSlot(1);
        if (p > 48) return;  // no room: nothing to register
        const std::uint32_t serial = 0x10000 + std::uint32_t(rng() % 0xEFFFF);
        dev.OnRequest = [&](const QByteArray &f) {
            if (std::uint8_t(f[3]) == 0x06) dev.ViolateTamper(serial, 1);
        };
        FormRbz->BitBtn5Click();
        ASSERT_TRUE(WaitFor([] { return FormNowaCz && FormNowaCz->isVisible(); }, 3000));
        FormNowaCz->Timer1->SetInterval(20);
        FormNowaCz->Edit3->SetText(QString::number(serial & 0xFFFFF));
        const bool accepted = WaitFor([] { return FormNowaCz->Accepted; }, 8000);
        dev.OnRequest = nullptr;
        if (accepted) {
            EXPECT_EQ(FormNowaCz->ReceivedSerial & 0xFFFFF, serial & 0xFFFFF) << "a report the controller never sent";
            FormNowaCz->BitBtn1Click();  // registered, closed: the write of the changes follows
        } else {
            FormNowaCz->BitBtn3Click();
            passRuns = false;  // nothing registered: nothing to write
        }
        break;
    }
    }
    const QByteArray wantNames = op == Op::Read ? DeviceNames() : Names(false);
    // Its end as it is reached: the read's data taken, or a write with no failure said or
    // about to be (the write's full gauge is cleared as soon as the port's state is shown
    // idle, so it is no sign of the end; the controller's memory is checked below).
    bool endedWell = false;
    ASSERT_TRUE(WaitFor([&] {
        if (!Idle()) return false;
        endedWell = op == Op::Read ? DataReadDone : !atBox.taken && ErrorMessage.isEmpty();
        return true;
    }, boundMs)) << "the operation did not end";
    // Else the failure's box, which comes once the pass has stopped.
    if (passRuns) {
        EXPECT_TRUE(endedWell || WaitFor([&] { return atBox.taken; }, StateWaitMs))
            << "neither the end of the operation nor its failure said";
    }
    const bool failed = atBox.taken;
    if (std::getenv("T10_CHAOS_VERBOSE"))
        std::printf("chaos seed %llu op %d: %s, %d faults, %lld ms\n", static_cast<unsigned long long>(seed), int(op),
                    failed ? "ended badly" : "ended well", int(chaos.Faults().size()), static_cast<long long>(took.elapsed()));
    if (std::getenv("T10_CHAOS_VERBOSE") && std::getenv("T10_CHAOS_SEED"))
        std::printf("%s\n%s\n", qPrintable(LogLines().mid(std::max(0, int(LogLines().size()) - 80)).join(QLatin1Char('\n'))),
                    qPrintable(chaos.Journal().right(6000) + QStringLiteral("\nfaults:\n") + chaos.Faults().join(QLatin1Char('\n'))));
    if (op == Op::Read) {
        if (!failed) {
            EXPECT_TRUE(DataReadDone);
            EXPECT_TRUE(WindowIsDevices()) << "a read that ended well holds other bytes";
            EXPECT_TRUE(PanelImage == PanelImageRef);
        } else {
            EXPECT_EQ(shown.filter(NotRead).size(), 1) << shown.join('|').toStdString();
            EXPECT_TRUE(atBox.work == work) << "a failed read changed the data";
            EXPECT_TRUE(atBox.ref == ref) << "a failed read changed the reference";
            EXPECT_TRUE(atBox.names == names && atBox.namesRef == namesRef) << "a failed read changed the names";
        }
    } else {
        const TPanelImage sent = failed ? atBox.work : PanelImage;
        const bool anyWrite = !dev.Written.isEmpty();
        if (!failed) {
            // Ended well: the controller holds the window's data (a write dropped unsaid fails here).
            if (anyWrite || op == Op::WriteAll || passRuns) {
                EXPECT_EQ(std::memcmp(dev.Memory.data(), sent.data(), 648), 0) << "the controller holds other bytes";
                EXPECT_TRUE(DeviceNames() == wantNames) << "the controller holds other names";
            }
        } else {
            EXPECT_TRUE(shown.filter(NotWritten).size() == 1) << shown.join('|').toStdString();
            const bool changed = atBox.device != device;
            const bool said = !shown.filter(PartWritten).isEmpty() || !shown.filter(MayBePartWritten).isEmpty();
            if (changed) { EXPECT_TRUE(said) << "part of the controller written, not said"; }
            EXPECT_TRUE(atBox.work == work || op == Op::NewDevice) << "a failed write changed the window's data";
        }
        // Every block the controller holds is either its own or the window's.
        for (int b = 0; b < 177; ++b) {
            const std::uint8_t *d = dev.Memory.data() + 8 * b;
            const bool own = std::memcmp(d, device.data() + 8 * b, 8) == 0;
            const bool windows = b < 81 ? std::memcmp(d, sent.data() + 8 * b, 8) == 0
                                        : std::memcmp(d, wantNames.constData() + 8 * (b - 81), 8) == 0;
            EXPECT_TRUE(own || windows) << "block " << b << " holds bytes of neither: "
                                        << QByteArray(reinterpret_cast<const char *>(d), 8).toHex().toStdString() << " own "
                                        << QByteArray(reinterpret_cast<const char *>(device.data()) + 8 * b, 8).toHex().toStdString()
                                        << " window's "
                                        << (b < 81 ? QByteArray(reinterpret_cast<const char *>(sent.data()) + 8 * b, 8)
                                                   : wantNames.mid(8 * (b - 81), 8)).toHex().toStdString();
        }
    }
    CleanReadIsTheControllers();
    // The synchronisation a write of everything asks for reaches the controller once at most.
    EXPECT_LE(dev.SyncCount - syncs, 1) << "the synchronisation went twice";
}
}  // namespace

// A byte inserted into a reply, chosen so that the frame's first 14 bytes keep their sum: the
// reply's last byte is then left behind the frame, which is no reply (failed before: the shifted
// bytes were stored). A block read of the settings and of the names area at several places of
// the insert, and the counters of the status poll. Left out: the insert before the block number
// (the frame then confirms another block) and right before the sum (the frame stays the reply).
// Block 1's cut reply is dropped by the session (unread when the tick asks again) or by the
// port (it came once block 1 was asked again, before that request's write: failed before, the
// read kept the damaged block 3). Left out: a cut reply still unread at the request's send (the
// tick drops what the ring holds itself, and waits while part of a reply is in the port).
TEST_F(RbzChaos, AByteInsertedThatKeepsTheSumIsNoReply)
{
    struct Row {
        const char *name;
        std::uint8_t cmd, arg;
        int at;
        bool cutComesLate = false;  // block 1's cut reply comes as block 1 is asked again
    };
    // at < 0: byte -at lost and the byte put back two places on, so that the sum holds and no
    // byte is left behind; the reply of block 1 is cut, which shows the line damages replies.
    const Row rows[] = {{"block 3, first data byte", 0x00, 3, 5}, {"block 3, last data byte", 0x00, 3, 12},
                        {"block 100, third data byte", 0x00, 100, 7}, {"counters of group 0", 0x0B, 0, 8},
                        {"block 3, a byte lost and one inserted", 0x00, 3, -6},
                        {"block 3, a byte lost and one inserted, block 1's cut reply dropped by the port", 0x00, 3, -6, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WaitFor([this] { return Idle() && !FormRbz->ControllerVersion.isEmpty(); }, 20000));
        std::mt19937_64 rng(ChaosMix(row.at, row.arg));
        for (int i = 0; i < 648 + 768; ++i)
            if (i < 224 || i >= 232) dev.Memory[std::size_t(i)] = std::uint8_t(rng());
        dev.Memory[0] = 1;
        dev.Memory[112] &= 0xF7;
        for (auto &c : dev.Counters[0]) c = std::uint8_t(rng());
        chaos.Begin(row.at, TChaosRates{});
        int armed = 0, asked = 0;
        dev.OnRequest = [&](const QByteArray &f) {
            if (std::uint8_t(f[3]) != row.cmd || std::uint8_t(f[4]) != row.arg) return;
            if (row.cmd == 0x00 && CommState != odczyt_) return;
            ++asked;
            if (armed++ > 0) return;
            const QByteArray r = dev.Reply(f);
            if (row.at < 0) {
                chaos.Arm(-1, TChaosFault(TChaosKind::Lose, -row.at));
                chaos.Arm(-1, TChaosFault(TChaosKind::Insert, 2 - row.at, 0, 0, r.mid(-row.at, 1)));
                return;
            }
            std::uint8_t x = std::uint8_t(r[12]);
            for (int i = 0; i < 12; ++i) x = std::uint8_t(x - std::uint8_t(r[i]));
            chaos.Arm(-1, TChaosFault(TChaosKind::Insert, row.at, 0, 0, QByteArray(1, char(x))));
        };
        bool cut = row.at >= 0;
        QByteArray late;  // block 1's cut reply, not yet on the line
        auto onBlock3 = dev.OnRequest;
        dev.OnRequest = [&, onBlock3](const QByteArray &f) {
            if (!cut && std::uint8_t(f[3]) == 0 && std::uint8_t(f[4]) == 1 && CommState == odczyt_) {
                cut = true;
                if (row.cutComesLate) {
                    late = dev.Reply(f).left(7);
                    chaos.Arm(-1, TChaosFault(TChaosKind::Silence));
                } else {
                    chaos.Arm(-1, TChaosFault(TChaosKind::Cut, 7));
                }
            }
            onBlock3(f);
        };
        // The program stalled while the cut reply came: it waits in the port, unread, when the
        // tick asks for block 1 again, and goes before that request is written.
        bool cameLate = false, portDropped = false;
        const struct SinkOff {
            ~SinkOff() { SetLogSink(nullptr); }
        } sinkOff;
        if (row.cutComesLate)
            SetLogSink([&](const QString &line) {
                if (cameLate && line.startsWith(QStringLiteral("Rx: 7 bytes from before the request dropped"))) portDropped = true;
                if (late.isEmpty() || line != QStringLiteral("Rd : 01?")) return;
                pty.WriteRaw(late);
                late.clear();
                cameLate = true;
                QElapsedTimer t;
                t.start();
                while (SerialPort->Comm().InQueueWithDriver() < 7 && t.elapsed() < 10000) QThread::usleep(500);
            });
        if (row.cmd == 0x00) {
            shown.clear();
            DataReadDone = false;
            Form1->ToolButtonRdClick(nullptr);
            ASSERT_TRUE(WaitFor([this] { return Idle() && DataReadDone; }, 30000)) << shown.join('|').toStdString();
            EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
            EXPECT_TRUE(WindowIsDevices()) << "a reply with an inserted byte stored";
            if (row.cutComesLate) { EXPECT_TRUE(portDropped) << "the cut reply was not dropped by the port"; }
        } else {
            bool wrong = false;
            const auto before = PanelImage;
            // Until the counters asked again are stored.
            EXPECT_TRUE(WaitFor([&] {
                bool all = true;
                for (int k = 0; k < 8; ++k) {
                    const std::uint8_t v = PanelImage[std::size_t(256 + 8 * k + 6)];
                    if (v != dev.Counters[0][std::size_t(k)] && v != before[std::size_t(256 + 8 * k + 6)]) wrong = true;
                    all = all && v == dev.Counters[0][std::size_t(k)];
                }
                return asked >= 2 && all;
            }, 30000));
            EXPECT_FALSE(wrong) << "a counter no reply carried";
        }
        dev.OnRequest = nullptr;
        EXPECT_EQ(armed >= 2, true) << "the reply with the insert was asked again";
        chaos.Quiet();
    }
}

TEST_F(RbzChaos, Read)
{
    // 4263473901137270325: one reply with a byte lost and another inserted, its sum holding by chance,
    // stored (found by a soak; a read that met damaged replies now takes each block once two
    // readings agree).
    for (std::uint64_t seed : ChaosSeeds({101, 102, 103, 104, 4263473901137270325ull})) {
        Round(Op::Read, seed, ReplyFaults);
        if (HasFatalFailure()) return;
    }
}

TEST_F(RbzChaos, WriteOfTheChanges)
{
    for (std::uint64_t seed : ChaosSeeds({201, 202, 203, 204})) {
        Round(Op::WriteChanges, seed, ReplyFaults);
        if (HasFatalFailure()) return;
    }
}

TEST_F(RbzChaos, WriteOfEverything)
{
    // 1885940644450548452: two bytes of a block's write changed on the way, its sum as it was: the
    // controller acknowledged other bytes (found by a soak; a write now reads every block back).
    // 3780044040518394585: block 0's write went out, its acknowledgements all held back past the
    // link's time-out: the controller held block 0 and the box said nothing of it (found by a soak;
    // an unacknowledged block request now says the controller may hold part of the data).
    for (std::uint64_t seed : ChaosSeeds({301, 302, 1885940644450548452ull, 3780044040518394585ull})) {
        Round(Op::WriteAll, seed, ReplyFaults);
        if (HasFatalFailure()) return;
    }
}

TEST_F(RbzChaos, StatusPolling)
{
    for (std::uint64_t seed : ChaosSeeds({401, 402, 403, 404})) {
        Round(Op::Polling, seed, ReplyFaults);
        if (HasFatalFailure()) return;
    }
}

TEST_F(RbzChaos, NewDevice)
{
    // 4549784928398151696: two bytes of a block's write changed on the way, its sum as it was, its
    // block number another: the controller wrote a block never asked for and acknowledged it (found
    // by a soak; that block is now read back and written again).
    // 3066369756842033852 (on a loaded machine; not alone): the link counted lost while the dialog
    // was open, the reconnect read began under it, and the registration's write was dropped
    // unsaid (a reconnect read now waits for the dialog to close).
    for (std::uint64_t seed : ChaosSeeds({501, 502, 503, 4549784928398151696ull, 3066369756842033852ull})) {
        Round(Op::NewDevice, seed, ReplyFaults);
        if (HasFatalFailure()) return;
    }
}
