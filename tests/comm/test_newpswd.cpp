// The new-passwords dialog: its proposals, the program's computer identifier
// and the store-and-write through the main window against the panel stand-in.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QValidator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include "comm/Kv10Rs.h"
#include "comm/SerialLink.h"
#include "comm/UnitNewPswd.h"
#include "core/AccessId.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/devices/Kv10Panel.h"
#include "tests/devices/Pty.h"

namespace {
class NewPswd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        ASSERT_TRUE(pty.Ok());
        // The name attached here has to be the one given to PortRS below, or OpenPort would not
        // reach the pseudo-terminal.
        pty.Attach("Com2");
        CreateStartupWindows();
        DataDir = dir.path() + QLatin1Char('/');
        DataFileIndex.clear();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        // Every message is answered Ok at once, so none waits for a user. The tests also use
        // `shown` as their signal that a transfer has ended.
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            shown << t;
            return int(T10Dlg::Ok);
        });
        Kv10RsHooks().settleMs = 0;
        SerialPort->SetWriterPauses(5, 0);
        SerialPort->SetHangUpDelays(0, 0);
        Form1->TmrRsTout->setInterval(150);
        Form1->PortRS.SetName("Com2");
        ASSERT_TRUE(Form1->OpenPort(Form1->PortRS, false));
        // Ignores the requested range and counts up from 0x21: the first calls give 33, 34, 35.
        // The remainder keeps each value within 0 to 254.
        IdentifierRandom = [this](std::uint32_t) { return next++ % 255; };
    }
    void TearDown() override
    {
        IdentifierRandom = systemRandom;  // the lambda above dies with the fixture
        T10Dlg::SetAnswerer(nullptr);
        Kv10RsHooks() = TKv10RsHooks{};
        DestroyStartupWindows();
    }
    TPty pty;
    // Declared after `pty` because it is built on it; members are destroyed in reverse order, so
    // the panel goes first.
    TKv10Panel panel{pty};
    QTemporaryDir dir;
    QStringList shown;
    std::uint32_t next = 0x21;
    // Copied while the fixture is constructed, before SetUp installs its own generator, so it
    // holds the one to restore.
    const std::function<std::uint32_t(std::uint32_t)> systemRandom = IdentifierRandom;
};
}  // namespace

TEST_F(NewPswd, ReadOfAPanelWithAnotherFilesIdentifierOffersNewOnesAndWritesThem)
{
    ASSERT_TRUE(SelectPanelType(6));
    for (int i = 0; i < 1024; ++i) panel.Image[i] = std::uint8_t(i * 5);
    const char ver[] = "VER.06";
    // Copies six characters without the terminating zero, over the pattern in bytes 0 to 5. The
    // pattern itself wraps at a byte: i = 52 gives 260, stored as 4.
    std::copy(ver, ver + 6, panel.Image.begin());
    const std::uint8_t kv[3] = {0x12, 0x34, 0x56}, pc[3] = {0x9A, 0xBC, 0xDE};
    std::copy(kv, kv + 3, panel.Image.begin() + 216);
    std::copy(pc, pc + 3, panel.Image.begin() + 219);
    // Another stored installation carries this panel identifier.
    DataFileIndex << QStringLiteral("06123456") + QString(10, '0') + QStringLiteral("000000") + QString(10, '0') +
                         "Inny.K06";
    Form1->ToolButtonRdClick(Form1->ToolButtonRd);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown[0], QStringLiteral("Odczytano dane centrali."));
    ASSERT_TRUE(NewPasswordsNeeded);

    QString proposedKv, proposedPc;
    QTimer answer;
    answer.setInterval(10);
    // exec() blocks in its own event loop, so the dialog has to be answered from a timer started
    // beforehand. It ticks every 10 ms until the form is visible, and stops before the click so
    // that it answers once.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!FormNewPswd->isVisible()) return;
        answer.stop();
        proposedKv = FormNewPswd->Edit2->text();
        proposedPc = FormNewPswd->Edit3->text();
        FormNewPswd->BitBtn1->click();
    });
    answer.start();
    // Drops what the read left behind, so that the first command and the first message checked
    // below belong to the write.
    panel.Commands.clear();
    shown.clear();
    FormNewPswd->exec();
    EXPECT_FALSE(NewPasswordsNeeded);
    EXPECT_EQ(proposedKv.size(), 6);
    EXPECT_NE(IdentifierDisplayOrder(proposedKv), QStringLiteral("123456"));
    EXPECT_EQ(proposedPc, IdentifierDisplayOrder(QStringLiteral("9ABCDE")));  // allowed: kept
    EXPECT_EQ(FormNewPswd->Edit3->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown[0], QStringLiteral("Zapisano dane."));
    EXPECT_EQ(panel.Commands.first(), QStringLiteral("RD.PCF0"));
    QString written;
    // Two padded upper-case digits per byte, 0x0A giving "0A", since the string comparison below
    // is case-sensitive.
    for (int i = 216; i < 219; ++i) written += QStringLiteral("%1").arg(panel.Image[i], 2, 16, QChar('0')).toUpper();
    EXPECT_EQ(written, IdentifierDisplayOrder(proposedKv));
}

TEST_F(NewPswd, ComputerEditOfSixteenCharactersBecomesTheProgramsIdentifier)
{
    ASSERT_TRUE(SelectPanelType(80));
    DefaultComputerPassword = "0123456789ABCDEF";
    // KV5 identifiers of the working image refused (reserved computer value).
    WriteIdentifier("PC", "A4E1C90000000000");
    QTimer answer;
    answer.setInterval(10);
    QString proposal;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!FormNewPswd->isVisible()) return;
        answer.stop();
        proposal = FormNewPswd->Edit3->text();
        // Setting sixteen digits is enough to change the program's identifier; no confirming
        // button is needed, and the cancel that follows does not undo it.
        FormNewPswd->Edit3->setText("FEDCBA9876543210");
        FormNewPswd->BitBtn2->click();  // cancelled all the same
    });
    answer.start();
    FormNewPswd->exec();
    EXPECT_EQ(proposal, QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(DefaultComputerPassword, QStringLiteral("FEDCBA9876543210"));
    EXPECT_EQ(ReadIdentifier(PanelImage, "PC"), QStringLiteral("A4E1C90000000000"));  // nothing stored
}

// Only hexadecimal digits are taken: typed other characters are refused and
// an edit holding any is stored as little as one of the wrong length.
TEST_F(NewPswd, IdentifiersOtherThanHexadecimalDigitsAreNotStored)
{
    ASSERT_TRUE(SelectPanelType(6));
    WriteIdentifier("KV", "123456");
    WriteIdentifier("PC", "9ABCDE");
    int pos = 0;
    for (QLineEdit *e : {FormNewPswd->Edit2, FormNewPswd->Edit3}) {
        ASSERT_NE(e->validator(), nullptr);
        QString typed = "12G";
        EXPECT_EQ(e->validator()->validate(typed, pos), QValidator::Invalid);
        typed = "a1F";
        // Three digits of mixed case are already acceptable, so the validator does not enforce the
        // length; that is left to the storing step tested below.
        EXPECT_EQ(e->validator()->validate(typed, pos), QValidator::Acceptable);
    }
    // setText places text that the validator would refuse when typed. This one has the right
    // length but wrong characters, the next has proper digits but is one short, so each rule is
    // tried alone.
    FormNewPswd->Edit2->setText("12 45Z");
    FormNewPswd->Edit3->setText("9ABCD");
    FormNewPswd->BitBtn1Click();
    EXPECT_EQ(ReadIdentifier(PanelImage, "KV"), QStringLiteral("123456"));
    EXPECT_EQ(ReadIdentifier(PanelImage, "PC"), QStringLiteral("9ABCDE"));
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }, 5000));  // the write has ended

    // Sixteen characters that are not all digits do not become the program's identifier.
    DefaultComputerPassword = "0123456789ABCDEF";
    ASSERT_TRUE(SelectPanelType(80));
    // QLineEdit cuts text to its maximum length, so there must be room for all sixteen characters
    // before the texts are set.
    FormNewPswd->Edit3->setMaxLength(16);
    FormNewPswd->Edit3->setText("0123456789ABCDEX");
    EXPECT_EQ(DefaultComputerPassword, QStringLiteral("0123456789ABCDEF"));
    // Lower-case digits count too and are kept as entered, not converted to capitals.
    FormNewPswd->Edit3->setText("0123456789abcdee");
    EXPECT_EQ(DefaultComputerPassword, QStringLiteral("0123456789abcdee"));
}
