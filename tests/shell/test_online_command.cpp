// The On-Line, Odczyt and Zapis commands with KV-5 and KV-6 data: these panels are reached over
// a panel session only, so without one each command says what is missing and does nothing else.
#include <gtest/gtest.h>
#include <functional>
#include <QAction>
#include <QApplication>
#include "comm/UnitKeypad5.h"
#include "comm/UnitKeypad6.h"
#include "core/UnitConst.h"
#include "shell/AppIdle.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/common/UiInput.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
// Runs the On-Line, read and write commands of the main window for KV-5 and KV-6 data. The
// parameter names a menu item that starts new data; each test triggers it first, since it sets
// DeviceType, then leaves or sets the session state in CommState and LocalLink, and gives the
// command. The fixture shows the main window, gives the user all rights and replaces the message
// box with a recorder, so the tests can check the text and kind of each message.
struct OnlineCommandTest : ::testing::TestWithParam<const char *> {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        AppIdle::Remove();
        Form1->show();
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind k) {
            shown << t;
            kinds << k;
            return int(T10Dlg::Ok);
        });
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    QWidget *Keypad() const
    {
        // The choice follows DeviceType at the time of the call, so the parameter's menu item must
        // have been triggered before.
        return DeviceType == 80 ? static_cast<QWidget *>(FormKeypad5) : static_cast<QWidget *>(FormKeypad6);
    }
    QStringList shown;
    QList<T10Dlg::Kind> kinds;
};
}  // namespace

TEST_P(OnlineCommandTest, WithoutASessionTheCommandSaysWhatIsMissing)
{
    FindAction(QString::fromLatin1(GetParam()))->trigger();
    // Keypad takes every type but 80 for a KV-6, so this must hold before its answer means
    // anything.
    ASSERT_TRUE(DeviceType == 80 || IsKv6(DeviceType)) << int(DeviceType);
    ASSERT_EQ(CommState, stop_);
    ASSERT_FALSE(LocalLink);
    Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(kinds[0], T10Dlg::Error);
    EXPECT_EQ(shown[0], QStringLiteral("Tryb On-Line tej centrali działa przez jej własne połączenie: modem albo "
                                       "połączenie lokalne (Komunikacja - Połącz lokalnie z...). Nie ma teraz "
                                       "takiego połączenia - najpierw połącz się z centralą."));
    QApplication::processEvents();
    EXPECT_FALSE(Keypad()->isVisible());
    EXPECT_EQ(CommState, stop_);
}

TEST_P(OnlineCommandTest, OverALocalSessionTheKeypadOpens)
{
    FindAction(QString::fromLatin1(GetParam()))->trigger();
    // These two values together stand for an open local session, with no device needed.
    LocalLink = true;
    CommState = modem_ready_;
    Form1->ToolButtonOnLnClick(Form1->ToolButtonOnLn);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    EXPECT_TRUE(Keypad()->isVisible());
    Keypad()->close();
}

// Every way to Odczyt and Zapis: the menu items, the tool buttons and their keys.
TEST_P(OnlineCommandTest, ReadAndWriteWithoutASessionSayWhatIsMissing)
{
    FindAction(QString::fromLatin1(GetParam()))->trigger();
    ASSERT_EQ(CommState, stop_);
    // Qt delivers shortcuts to the active window, so without this the Ctrl+O and Ctrl+Z entries
    // could fail to fire.
    QApplication::setActiveWindow(Form1);
    Form1->activateWindow();
    const QString read = QStringLiteral("Dane tej centrali odczytuje się przez jej własne połączenie: modem albo "
                                        "połączenie lokalne (Komunikacja - Połącz lokalnie z...). Nic nie wysłano do centrali.");
    const QString write = QStringLiteral("Dane do tej centrali zapisuje się przez jej własne połączenie: modem albo "
                                         "połączenie lokalne (Komunikacja - Połącz lokalnie z...). Nic nie wysłano do centrali.");
    // A copy from before all six commands; the comparison at the end shows that none of them
    // altered the data.
    const auto image = PanelImage;
    const struct {
        const char *how;
        std::function<void()> run;
        const QString &text;
    } ways[] = {
        {"menu Odczyt", [] { Form1->Odczyt1->trigger(); }, read},
        {"tool button Odczyt", [] { Form1->ToolButtonRd->trigger(); }, read},
        {"Ctrl+O", [] { ui::ShortcutKey(Form1, Qt::Key_O, Qt::ControlModifier); }, read},
        {"menu Zapis", [] { Form1->Zapis1->trigger(); }, write},
        {"tool button Zapis", [] { Form1->ToolButtonWR->trigger(); }, write},
        {"Ctrl+Z", [] { ui::ShortcutKey(Form1, Qt::Key_Z, Qt::ControlModifier); }, write},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.how);
        // Cleared for each way, so a size of 1 means that this way alone spoke, and once.
        shown.clear();
        kinds.clear();
        w.run();
        QApplication::processEvents();
        ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
        EXPECT_EQ(kinds[0], T10Dlg::Information);
        EXPECT_EQ(shown[0], w.text);
        EXPECT_EQ(CommState, stop_);
        // No pending write and no running timeout show that the command stopped at the message.
        EXPECT_FALSE(WritePending);
        EXPECT_FALSE(Form1->TmrRsTout->isActive());
    }
    EXPECT_EQ(PanelImage, image);
}

// Four items with three tests each give twelve runs; a name must match an action's object name for
// FindAction.
INSTANTIATE_TEST_SUITE_P(Families, OnlineCommandTest, ::testing::Values("KV51", "KV5V1081", "KV6V4plus1", "KV6v61"));
