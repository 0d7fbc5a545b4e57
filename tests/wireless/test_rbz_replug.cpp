// A controller read and edited, the port lost, the cable put on a controller again: a write of
// the data read goes only to the controller they were read from. The link that came back is
// asked for the controller's identifier first; another controller gets nothing, and the box says
// that another controller answers (and which stored data files carry its identifier).
// Left out: the read on a replug onto another controller, which the read's own identifier check
// refuses (RbzTest.WrongIdentifierRestoresBothImagesAndStopsPolling).
#include <QDebug>
#include <QFile>
#include "core/MyTools.h"
#include "tests/wireless/RbzFixture.h"

namespace {
enum class Cable { SameController, OtherController, OtherWithItsFile };
enum class Write { Changes, Everything };
struct ReplugCase {
    const char *name;
    Cable cable;
    Write write;
};
class RbzReplug : public RbzTest, public ::testing::WithParamInterface<ReplugCase> {};

const char *const Refused = "Odpowiada inny kontroler, nie ten, którego dane odczytano.";
}  // namespace

TEST_P(RbzReplug, AWriteGoesOnlyToTheControllerTheDataWereReadFrom)
{
    const ReplugCase c = GetParam();
    dev.Status = {};
    OpenAndRead();
    // Controller B: its own identifier and names.
    std::array<std::uint8_t, 177 * 8> other = dev.Memory;
    for (int i = 0; i < 8; ++i) other[std::size_t(224 + i)] = std::uint8_t(0x51 + i);
    std::memcpy(other.data() + 648, "Kuchnia B       ", 16);
    if (c.cable == Cable::OtherWithItsFile) {
        // A data file of controller B stored before.
        const TPanelImage work = PanelImage, ref = PanelImageRef;
        std::memcpy(PanelImage.data() + 224, other.data() + 224, 8);
        fileAnswer = Path(QStringLiteral("kontroler B.K") + IntToHexEven(DeviceType));
        Form1->Zapiszjako1Click(nullptr);
        ASSERT_TRUE(QFile::exists(fileAnswer));
        PanelImage = work;
        PanelImageRef = ref;
    }
    // A's edits: a byte of block 2 and device name 1 (block 81).
    PanelImage[17] = 33;
    RbzSetName(1, QStringLiteral("Edycja A"));
    T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
        shown << t;
        return int(t.contains(QStringLiteral("Zapisać wszystko?")) ? T10Dlg::Yes : T10Dlg::No);
    });
    pty.CloseMaster();
    ASSERT_TRUE(WaitFor([] { return !SerialPort->Comm().Opened() && FormRbz->ControllerVersion.isEmpty(); }, 10000));

    TPty back;
    ASSERT_TRUE(back.Ok());
    TTru100 again{back};
    again.Memory = c.cable == Cable::SameController ? dev.Memory : other;
    again.Status = {};
    const auto before = again.Memory;
    back.Attach("Com2");
    if (c.write == Write::Everything) {
        // Nothing changed since the read: the question, then every block.
        PanelImage[17] = PanelImageRef[17];
        RbzSetName(1, RbzName(1, true));
    }
    const TPanelImage work = PanelImage;
    shown.clear();
    Form1->ToolButtonWRClick(nullptr);
    ASSERT_EQ(CommState, zapis_) << shown.join('|').toStdString();
    if (c.cable == Cable::SameController) {
        ASSERT_TRUE(WaitFor([&] { return CommState == stop_ && RbzWriteBlockNo == RbzNoPass && !again.Written.isEmpty(); }, 30000))
            << shown.join('|').toStdString();
        // The identifier was asked first; then the write.
        ASSERT_FALSE(again.Requests.isEmpty());
        int firstWrite = -1;
        for (int i = 0; i < again.Requests.size() && firstWrite < 0; ++i)
            if (std::uint8_t(again.Requests[i][3]) == 1) firstWrite = i;
        ASSERT_GT(firstWrite, 0);
        bool askedId = false;
        for (int i = 0; i < firstWrite; ++i)
            askedId = askedId || (std::uint8_t(again.Requests[i][3]) == 0 && std::uint8_t(again.Requests[i][4]) == 28);
        EXPECT_TRUE(askedId);
        EXPECT_EQ(again.Memory[17], work[17]);
        EXPECT_EQ(std::memcmp(again.Memory.data(), PanelImage.data(), 648), 0);
        if (c.write == Write::Everything) {
            for (int n = 0; n <= 176; ++n) EXPECT_TRUE(again.Written.contains(n)) << n;
        } else {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(again.Memory.data()) + 648, 8), QByteArray("Edycja A"));
        }
        EXPECT_TRUE(shown.filter(QString::fromUtf8(Refused)).isEmpty()) << shown.join('|').toStdString();
        return;
    }
    ASSERT_TRUE(WaitFor([&] { return !shown.filter(QString::fromUtf8(Refused)).isEmpty(); }, 30000))
        << shown.join('|').toStdString() << "\n"
        << LogLines().mid(std::max(0, int(LogLines().size()) - 30)).join("\n").toStdString();
    QString expected = QString::fromUtf8(Refused);
    if (c.cable == Cable::OtherWithItsFile) expected += QStringLiteral("\r\rJego identyfikator mają pliki danych: kontroler B");
    expected += QStringLiteral("\r\rZapis niemożliwy.");
    EXPECT_EQ(shown.filter(QString::fromUtf8(Refused)), QStringList{expected});
    // Nothing reached controller B, and the window keeps A's data with their edits.
    EXPECT_TRUE(again.Written.isEmpty()) << QDebug::toString(again.Written).toStdString();
    EXPECT_TRUE(again.Memory == before);
    EXPECT_EQ(CommState, stop_);
    EXPECT_EQ(RbzWriteBlockNo, RbzNoPass);
    EXPECT_TRUE(PanelImage == work);
    // The refusal says nothing of the identifier itself.
    for (const QString &t : shown) EXPECT_FALSE(t.contains(QStringLiteral("5152"))) << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cables, RbzReplug,
                         ::testing::Values(ReplugCase{"SameControllerChanges", Cable::SameController, Write::Changes},
                                           ReplugCase{"SameControllerEverything", Cable::SameController, Write::Everything},
                                           ReplugCase{"OtherControllerChanges", Cable::OtherController, Write::Changes},
                                           ReplugCase{"OtherControllerEverything", Cable::OtherController, Write::Everything},
                                           ReplugCase{"OtherWithItsFileChanges", Cable::OtherWithItsFile, Write::Changes}),
                         [](const auto &i) { return std::string(i.param.name); });
