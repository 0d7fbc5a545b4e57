// The port lost and plugged in again: the first pass on the reopened port is a pass like any
// other. It gets the whole link time-out, its repeats come before the version question, and
// a late first reply is taken; the data are then the controller's.
#include <memory>
#include <QDebug>
#include <QTimer>
#include "tests/wireless/RbzFixture.h"

namespace {
enum class LostWhen { Idle, DuringRead };
enum class Pass { Read, WriteChanges, WriteAll };
struct ReopenCase {
    LostWhen lost;
    Pass pass;
    int lateMs;  // the first reply of the pass comes this much late
};
std::string CaseName(const ReopenCase &c)
{
    const char *lost = c.lost == LostWhen::Idle ? "LostIdle" : "LostInRead";
    const char *pass = c.pass == Pass::Read ? "Read" : c.pass == Pass::WriteChanges ? "WriteChanges" : "WriteAll";
    return std::string(lost) + "_" + pass + "_Late" + std::to_string(c.lateMs);
}
class RbzReopened : public RbzTest, public ::testing::WithParamInterface<ReopenCase> {};

bool NamesAre(const TTru100 &d)
{
    for (int i = 0; i < 768; ++i)
        if (RbzNameByte(i) != d.Memory[std::size_t(648 + i)]) return false;
    return true;
}
}  // namespace

TEST_P(RbzReopened, TheFirstPassCompletesAndTheDataAreTheControllers)
{
    const ReopenCase c = GetParam();
    dev.Status = {};
    OpenAndRead();
    // Yes to "Zapisać wszystko?"; No to the save question of the read that follows a write.
    T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
        shown << t;
        return int(t.contains(QStringLiteral("Zapisać wszystko?")) ? T10Dlg::Yes : T10Dlg::No);
    });
    if (c.lost == LostWhen::Idle) {
        pty.CloseMaster();
    } else {
        bool cut = false;
        dev.OnRequest = [&](const QByteArray &f) {
            if (cut || std::uint8_t(f[3]) != 0 || std::uint8_t(f[4]) != 100 || CommState != odczyt_) return;
            cut = true;
            QTimer::singleShot(0, [this] { pty.CloseMaster(); });
        };
        Form1->ToolButtonRdClick(nullptr);
        ASSERT_TRUE(WaitFor([&] { return shown.contains(QStringLiteral("Nie odczytano danych")); }, 60000))
            << shown.join('|').toStdString();
        dev.OnRequest = nullptr;
    }
    // The loss is said, and the link counts as lost.
    ASSERT_TRUE(WaitFor([] { return !SerialPort->Comm().Opened() && FormRbz->ControllerVersion.isEmpty() && CommState == stop_; },
                        10000));
    ASSERT_TRUE(WaitFor([&] { return shown.contains(QStringLiteral("Port: Com2 został odłączony - transmisję przerwano.")); }, 5000))
        << shown.join('|').toStdString();

    // Plugged in again: a new device node with the same controller, a byte of which changed meanwhile.
    TPty back;
    ASSERT_TRUE(back.Ok());
    TTru100 again{back};
    again.Memory = dev.Memory;
    again.Status = {};
    again.Memory[40] = 7;
    back.Attach("Com2");
    if (c.pass == Pass::WriteChanges) {
        PanelImage[17] = 33;                         // block 2
        RbzSetName(2, QStringLiteral("Edytowana"));  // blocks 83, 84
    }
    const std::uint8_t passCmd = c.pass == Pass::Read ? 0 : 1;
    bool lateSet = false;
    again.OnRequest = [&](const QByteArray &f) {
        if (lateSet || std::uint8_t(f[3]) != passCmd || c.lateMs == 0) return;
        lateSet = true;
        again.LateCount = 1;
        again.LateMs = c.lateMs;
    };
    shown.clear();
    DataReadDone = false;
    if (c.pass == Pass::Read) Form1->ToolButtonRdClick(nullptr);
    else Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(CommState, c.pass == Pass::Read ? odczyt_ : zapis_) << shown.join('|').toStdString();
    // A read ends the pass; a write is followed by the read of the controller found again.
    ASSERT_TRUE(WaitRead(180000)) << shown.join('|').toStdString() << "\n"
                                 << LogLines().mid(std::max(0, int(LogLines().size()) - 40)).join("\n").toStdString();
    again.OnRequest = nullptr;
    EXPECT_TRUE(shown.filter(QStringLiteral("Nie odczytano")).isEmpty()) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.filter(QStringLiteral("Nie zapisano")).isEmpty()) << shown.join('|').toStdString();

    // No version question between the pass's first request and its last.
    int first = -1, last = -1;
    for (int i = 0; i < again.Requests.size(); ++i) {
        const QByteArray &f = again.Requests[i];
        if (std::uint8_t(f[3]) != passCmd) continue;
        if (first < 0) first = i;
        if (passCmd == 1 || std::uint8_t(f[4]) == 176) last = i;  // a write's last block, a read's block 176
    }
    ASSERT_GE(first, 0);
    ASSERT_GT(last, first);
    for (int i = first; i < last; ++i) EXPECT_NE(std::uint8_t(again.Requests[i][3]), 0x08) << "request " << i;
    if (c.lateMs > 0) { EXPECT_TRUE(lateSet); }

    switch (c.pass) {
    case Pass::Read: break;
    case Pass::WriteChanges:
        for (int n : {0, 2, 29, 83, 84}) EXPECT_TRUE(again.Written.contains(n)) << n;
        EXPECT_EQ(again.Memory[17], 33);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(again.Memory.data()) + 648 + 16, 9), QByteArray("Edytowana"));
        break;
    case Pass::WriteAll:
        for (int n = 0; n <= 176; ++n) EXPECT_TRUE(again.Written.contains(n)) << n;
        break;
    }
    // The window holds what the controller holds.
    if (c.pass != Pass::WriteAll) { EXPECT_EQ(PanelImage[40], 7); }  // a write of everything sends the window's
    // A read while the controller still synchronises shows bit 3 of block 14's first byte,
    // which its memory does not hold.
    QByteArray shownBytes(reinterpret_cast<const char *>(PanelImage.data()), 648);
    QByteArray held(reinterpret_cast<const char *>(again.Memory.data()), 648);
    shownBytes[14 * 8] = char(std::uint8_t(shownBytes[14 * 8]) & ~0x08);
    held[14 * 8] = char(std::uint8_t(held[14 * 8]) & ~0x08);
    EXPECT_EQ(shownBytes.toHex(), held.toHex());
    EXPECT_TRUE(NamesAre(again));
    EXPECT_TRUE(PanelImage == PanelImageRef);
}

namespace {
std::vector<ReopenCase> ReopenCases()
{
    std::vector<ReopenCase> v;
    for (LostWhen l : {LostWhen::Idle, LostWhen::DuringRead})
        for (Pass p : {Pass::Read, Pass::WriteChanges, Pass::WriteAll})
            for (int late : {0, 150, 300}) v.push_back({l, p, late});
    return v;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(Cases, RbzReopened, ::testing::ValuesIn(ReopenCases()),
                         [](const auto &i) { return CaseName(i.param); });
