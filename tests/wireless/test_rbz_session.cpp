// The controller session on its own: no controller window, a host of the test's that
// records what it is told to show and ticks the session with a timer of its own, the real
// link on a pseudo-terminal with the TRU-100 stand-in.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <QTimer>
#include "comm/CommHost.h"
#include "comm/Exchange.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "platform/T10Dlg.h"
#include "tests/comm/LinkFixture.h"
#include "tests/devices/Tru100.h"
#include "tests/shell/ShellTestUtil.h"
#include "wireless/RbzImage.h"
#include "wireless/RbzLink.h"
#include "wireless/RbzSession.h"

namespace {
class RbzSession : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        if (HasFatalFailure()) return;
        link.SetWriterPauses(1, 0);
        DeviceType = 225;
        // The stand-in writes each reply whole at once: a reply is taken after a short quiet.
        TExchangeLink::QuietMarginMs = 3;
        SessionHost().PortRSReadyOrSay = [] { return true; };
        // The read a new version starts offers unsaved data for saving first: not saved.
        IoUi.SaveQuestion = [](const QString &) { return TSaveAnswer::No; };
        // The session's boxes are its host's: none of the dialogs' own may come.
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            Note(QStringLiteral("dialog ") + t);
            return int(T10Dlg::No);
        });
        for (int i = 0; i < int(dev.Memory.size()); ++i) dev.Memory[std::size_t(i)] = std::uint8_t(i * 37 + 11);
        std::memset(dev.Memory.data() + 224, 0, 8);  // the identifier of new data
        dev.Memory[0] = 1;
        dev.Memory[112] &= 0xF7;  // not synchronising
        // Status and counters as the controller answers them: those of its own records.
        for (int p = 1; p <= 48; ++p) {
            dev.Status[std::size_t((p - 1) / 8)][std::size_t((p - 1) % 8)] = dev.Memory[std::size_t(256 + 8 * (p - 1) + 5)];
            dev.Counters[std::size_t((p - 1) / 8)][std::size_t((p - 1) % 8)] = dev.Memory[std::size_t(256 + 8 * (p - 1) + 6)];
        }
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            if (session) session->Tick();
        });
        TRbzHost h;
        h.TickEnabled = [this] { return tick.isActive(); };
        h.SetTickEnabled = [this](bool on) {
            if (!on) tick.stop();
            else if (!tick.isActive()) tick.start();
        };
        h.TickInterval = [this] { return tick.interval(); };
        h.SetTickInterval = [this](int ms) { tick.setInterval(ms); };
        h.ShowLinkState = [this](const QString &t, TColor, TColor) { Note(QStringLiteral("link ") + t); };
        h.ShowVoltage = [this](std::optional<double> v) {
            if (!v) Note(QStringLiteral("voltage ??"));
        };
        h.ShowIdentifier = [this] { Note(QStringLiteral("identifier")); };
        h.ShowDevices = [this] { Note(QStringLiteral("devices")); };
        h.ShowData = [this] { Note(QStringLiteral("data")); };
        h.DataRead = [this] { Note(QStringLiteral("data read")); };
        h.DataWritten = [this] { Note(QStringLiteral("written")); };
        h.Error = [this](const QString &t) { Note(QStringLiteral("error ") + t); };
        h.Confirm = [this](const QString &t) {
            Note(QStringLiteral("confirm ") + t);
            return true;
        };
        session = std::make_unique<TRbzSession>(h, RbzExchangeLink);
        session->InstallRoute({});
        session->TickMs = 50;
        session->EndPauseMs = 20;
        tick.setInterval(session->TickMs);
    }
    void TearDown() override
    {
        tick.stop();
        session.reset();
        SessionHost().PortRSReadyOrSay = nullptr;
        IoUi.SaveQuestion = nullptr;
        T10Dlg::SetAnswerer(nullptr);
        TExchangeLink::QuietMarginMs = 20;
        LinkTest::TearDown();
    }
    void Note(const QString &call)
    {
        // A state shown again as it was is no new call.
        if (calls.isEmpty() || calls.back() != call) calls << call;
    }
    bool Idle() const { return CommState == stop_ && !session->ReadRunning() && !session->WriteRunning(); }
    // The session's first tick asks the version; the version starts the read.
    bool Connect()
    {
        tick.start();
        return WaitFor([this] { return !session->ControllerVersion.isEmpty() && Idle() && DataReadDone; }, 60000);
    }
    bool ImageIsControllers() const
    {
        for (int i = 0; i < 768; ++i)
            if (RbzNameByte(i) != dev.Memory[std::size_t(648 + i)]) return false;
        return std::memcmp(PanelImage.data(), dev.Memory.data(), 648) == 0;
    }
    // The blocks of the requests with this code, a request asked again in a row once.
    QList<int> Blocks(std::uint8_t cmd, int from = 0) const
    {
        QList<int> b;
        for (int i = from; i < dev.Requests.size(); ++i) {
            const QByteArray &f = dev.Requests.at(i);
            if (std::uint8_t(f[3]) != cmd || f.size() < 6) continue;
            if (b.isEmpty() || b.back() != std::uint8_t(f[4])) b << std::uint8_t(f[4]);
        }
        return b;
    }
    static QList<int> Once(QList<int> l)
    {
        l.erase(std::unique(l.begin(), l.end()), l.end());
        return l;
    }

    TTru100 dev{pty};
    QTimer tick;
    std::unique_ptr<TRbzSession> session;
    QStringList calls;
};

QString ConnectedTo(const QString &v) { return QStringLiteral("link ") + Tekst(txt::rbPolaczenie) + v + QLatin1Char(' '); }

TEST_F(RbzSession, ReadsAndWritesTheChangesWithoutItsWindow)
{
    ASSERT_TRUE(Connect()) << LogLines().mid(std::max(0, int(LogLines().size()) - 30)).join("\n").toStdString();
    // The read: every block asked in order, the controller's bytes held, the reference the same.
    QList<int> all;
    for (int n = 0; n <= 176; ++n) all << n;
    EXPECT_EQ(Blocks(0x00).mid(0, 177), all);  // the poll asks block 14 once the read is over
    EXPECT_TRUE(ImageIsControllers());
    EXPECT_TRUE(PanelImage == PanelImageRef);
    // The first tick finds no link (its strip yellow), then says none is connected.
    const QStringList read = {QStringLiteral("link "), QStringLiteral("link ") + Tekst(txt::rbNiePolaczono), QStringLiteral("voltage ??"),
                              ConnectedTo(QStringLiteral("1.06")), QStringLiteral("data read")};
    ASSERT_GE(calls.size(), read.size());
    EXPECT_EQ(calls.mid(0, read.size()), read);

    // The write of the changes: a setting and a name, blocks 0 and 29 with every write; each
    // block written is read back.
    PanelImage[16] = std::uint8_t(PanelImage[16] + 1);
    RbzNameByte(3) = 'Q';
    calls.clear();
    const int requestsBefore = int(dev.Requests.size());
    dev.Written.clear();
    session->StartWrite();
    ASSERT_TRUE(WaitFor([this] { return Idle() && calls.contains(QStringLiteral("written")); }, 60000));
    EXPECT_EQ(Once(dev.Written), (QList<int>{0, 2, 29, 81}));
    EXPECT_EQ(Blocks(0x01, requestsBefore), (QList<int>{0, 2, 29, 81}));
    EXPECT_EQ(Blocks(0x00, requestsBefore), (QList<int>{0, 2, 29, 81})) << "the read-back";
    EXPECT_TRUE(ImageIsControllers()) << "the controller holds what the program sent";
    for (int n : {2, 29, 81}) EXPECT_FALSE(RbzBlockChanged(n)) << n;
    EXPECT_EQ(calls, (QStringList{QStringLiteral("devices"), QStringLiteral("written")}));
}

// A reply late past the tick (the request asked again meanwhile, both answered) or sent
// twice: the answer is the request's once, the late or second one answers none and is never
// taken for the next block's. Left out: the other faults of the line (the chaos rounds).
TEST_F(RbzSession, ALateOrDoubledAnswerIsNeverTheNextBlocks)
{
    ASSERT_TRUE(Connect());
    struct Row {
        const char *name;
        bool write;
        bool late;  // else doubled
    };
    const Row rows[] = {{"read, late", false, true}, {"read, doubled", false, false},
                        {"write, late", true, true}, {"write, doubled", true, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WaitFor([this] { return Idle(); }, 20000));
        Pump(100);
        // Another controller image; the program's data as they were.
        for (int i = 0; i < 648 + 768; ++i)
            if (i < 224 || i >= 240) dev.Memory[std::size_t(i)] = std::uint8_t(dev.Memory[std::size_t(i)] * 5 + 3);
        dev.Memory[112] &= 0xF7;
        for (int p = 1; p <= 48; ++p) {
            dev.Status[std::size_t((p - 1) / 8)][std::size_t((p - 1) % 8)] = dev.Memory[std::size_t(256 + 8 * (p - 1) + 5)];
            dev.Counters[std::size_t((p - 1) / 8)][std::size_t((p - 1) % 8)] = dev.Memory[std::size_t(256 + 8 * (p - 1) + 6)];
        }
        if (row.write) {
            std::memcpy(PanelImage.data(), dev.Memory.data(), 648);
            PanelImageRef = PanelImage;
            for (int i = 0; i < 768; ++i) RbzNameByte(i) = RbzNameByte(i, true) = dev.Memory[std::size_t(648 + i)];
            PanelImage[17] = std::uint8_t(PanelImage[17] + 1);  // block 2
            PanelImage[40] = std::uint8_t(PanelImage[40] + 1);  // block 5
        }
        const std::uint8_t cmd = row.write ? 0x01 : 0x00;
        const int faulty = row.write ? 2 : 5;
        bool armed = false;
        dev.LateMs = 120;  // past the 50 ms tick, within the link's time-out
        dev.OnRequest = [&](const QByteArray &f) {
            if (armed || std::uint8_t(f[3]) != cmd || std::uint8_t(f[4]) != faulty) return;
            armed = true;
            if (row.late) dev.LateCount = 1;
            else dev.DuplicateCount = 1;
        };
        calls.clear();
        dev.Written.clear();
        DataReadDone = false;
        if (row.write) session->StartWrite();
        else session->StartRead();
        ASSERT_TRUE(WaitFor([&] { return Idle() && (row.write ? calls.contains(QStringLiteral("written")) : DataReadDone); }, 60000))
            << calls.join('|').toStdString();
        dev.OnRequest = nullptr;
        EXPECT_TRUE(armed);
        EXPECT_TRUE(calls.filter(QStringLiteral("error")).isEmpty()) << calls.join('|').toStdString();
        EXPECT_TRUE(ImageIsControllers()) << (row.write ? "the controller holds other bytes" : "the program holds other bytes");
        if (row.write) {
            EXPECT_EQ(Once(dev.Written), (QList<int>{0, 2, 5, 29}));
        }
    }
}
}  // namespace
