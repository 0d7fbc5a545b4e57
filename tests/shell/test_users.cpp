// Program users: the login rule, rights texts, the users block, the dialogs.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QStyle>
#include "core/UnitConst.h"
#include "kv10/UnitDane10.h"
#include "tests/common/UiInput.h"
#include "tests/shell/ShellTestUtil.h"
#include "platform/T10Settings.h"
#include "shell/AppIdle.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "shell/UnitProgUser.h"

namespace {
// Runs the real start-up windows for each test. The users table, CurrentUser and the dialogs are
// globals, so SetUp builds the windows afresh and TearDown undoes what a test leaves in the
// settings.
struct UsersTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        AppIdle::Remove();  // the dialogs run without the first-idle login
        // The delay is static and outlives a test;
        // LoginClosedDuringThePauseLeavesTheNextShowingAlone raises it to 150 ms, so it is set
        // again here each time.
        TFormHaslo::ConfirmDelayMs = 0;
    }
    void TearDown() override
    {
        // Some tests install an answerer that captures a local message list by reference. That
        // list is gone once the test body ends, so the answerer is dropped before the windows are
        // destroyed.
        T10Dlg::SetAnswerer(nullptr);
        {
            TRegistry r(RegistryKey);
            r.Remove("Data");  // the next test starts with the default users
        }
        DestroyStartupWindows();
    }
    // Fills the table in memory only; nothing reaches the settings until SaveProgUsers. Rights is
    // a bit mask, one bit for each right: 0x0014 sets bits 2 and 4.
    static void AddUser(int n, const QString &name, const QString &pw, std::uint16_t rights)
    {
        SetProgUserName(n, name);
        SetProgUserPassword(n, pw);
        ProgUsers[n].Rights = rights;
    }
};
}

TEST_F(UsersTest, LoginRule)
{
    // Fresh start: user 1 alone with the default password and name.
    EXPECT_EQ(ProgUserPassword(1), QStringLiteral("7395"));
    EXPECT_EQ(ProgUserName(1), QStringLiteral("Użytkownik Główny"));
    EXPECT_EQ(ProgUsers[1].Rights, 0xFFFF);
    AddUser(3, "Ala", "abc", 4);
    AddUser(4, "Ola", "abc", 4);
    AddUser(5, "Ewa", "xy", 4);
    struct Case { const char *entry; int user; };
    // The user expected for each entry, -1 for no login. Users 3 and 4 share "abc" and the lower
    // number wins; "ABC" fails because case counts; "xy" is user 5's exact password but is refused
    // with its two characters. The empty entry works only while user 1 still has the default
    // password.
    const Case withDefault[] = {{"", 1}, {"7395", 1}, {"abc", 3}, {"ABC", -1}, {"xy", -1}, {"zzzz", -1}};
    for (const Case &c : withDefault) EXPECT_EQ(LoginUserFor(QString::fromLatin1(c.entry)), c.user) << c.entry;
    SetProgUserPassword(1, "main1");
    EXPECT_EQ(LoginUserFor(QString()), -1);  // an empty entry no longer logs in
    EXPECT_EQ(LoginUserFor("main1"), 1);
}

TEST_F(UsersTest, RightsTexts)
{
    // A bit without a meaning gives a single space, not an empty text.
    const std::pair<int, const char *> rows[] = {
        {0, " "}, {1, "dostęp do haseł komunikacji"}, {2, "odczyt danych z centrali"},
        {3, "zapis/odczyt danych centrali"}, {4, "odczyt pamięci zdarzeń"}, {5, "łączność telefoniczna"},
        {6, "zapis danych na dysk"}, {7, "wydruki"}, {8, " "}, {14, " "}, {15, "konfigurowanie portów i modemu"}};
    for (const auto &[bit, text] : rows) EXPECT_EQ(UserRightText(bit), QString::fromUtf8(text)) << bit;
}

TEST_F(UsersTest, UsersBlockRoundTripAndDamagedBlocks)
{
    AddUser(2, "Serwis Łódź", "tajne1", 0x0014);
    AddUser(16, "Ostatni", "qwerty", 0x8000);
    SaveProgUsers();
    QByteArray stored;
    {
        TRegistry r(RegistryKey);
        stored = r.ReadBinary("Data");
    }
    ASSERT_EQ(stored.size(), 720);
    EXPECT_FALSE(stored.contains("tajne1"));
    // Users 2 to 16 are blanked in memory, so the values checked after the load can only have come
    // from the stored block.
    for (int n = 2; n <= 16; ++n) AddUser(n, "", "", 0);
    EXPECT_TRUE(LoadProgUsers());
    EXPECT_EQ(ProgUserName(2), QStringLiteral("Serwis Łódź"));
    EXPECT_EQ(ProgUserPassword(2), QStringLiteral("tajne1"));
    EXPECT_EQ(ProgUsers[2].Rights, 0x0014);
    EXPECT_EQ(ProgUserName(16), QStringLiteral("Ostatni"));
    EXPECT_EQ(ProgUsers[16].Rights, 0x8000);

    QByteArray changed = stored;
    // One flipped bit leaves the size at 720, so only a check of the contents can reject this
    // block; the other two bad blocks have a wrong size.
    changed[100] = char(changed[100] ^ 0x01);
    for (const QByteArray &bad : {changed, stored.left(719), QByteArray()}) {
        {
            TRegistry r(RegistryKey);
            r.WriteBinary("Data", bad);
        }
        EXPECT_FALSE(LoadProgUsers());
        // On the first pass the table still holds user 2 from the good load. An empty name
        // therefore shows that a failed load resets the table instead of leaving the old users,
        // while user 1 keeps full rights.
        EXPECT_EQ(ProgUserName(2), QString());
        EXPECT_EQ(ProgUsers[1].Rights, 0xFFFF);
    }
}

TEST_F(UsersTest, LoginDialogDefaultPasswordAndThreeFailures)
{
    // Empty entry with the default password: user 1, "Hasło domyślne" shown.
    QString shown;
    // AskPassword blocks until the dialog closes, so the entry is queued first and runs inside the
    // dialog's own event loop. The text is read there too, right after the click.
    QTimer::singleShot(0, [&] {
        FormHaslo->Edit1->clear();
        FormHaslo->BitBtn1Click();
        shown = FormHaslo->Edit1->text();
    });
    EXPECT_EQ(AskPassword(QString(), 0), 1);
    EXPECT_EQ(shown, QStringLiteral("Hasło domyślne"));
    // Three wrong entries close the dialog with -1.
    int failuresSeen = 0;
    QTimer::singleShot(0, [&] {
        // The third failure hides the dialog; the visibility test keeps the loop from clicking a
        // closed one.
        for (int i = 0; i < 3 && FormHaslo->isVisible(); ++i) {
            FormHaslo->Edit1->setText("wrong");
            FormHaslo->BitBtn1Click();
            failuresSeen = FormHaslo->Failures;
            EXPECT_TRUE(FormHaslo->Edit1->text().isEmpty());
        }
    });
    EXPECT_EQ(AskPassword(QString(), 0), -1);
    EXPECT_EQ(failuresSeen, 3);
}

TEST_F(UsersTest, PasswordChangeNeedsFourCharactersTwiceAlike)
{
    CurrentUser = 1;
    QStringList messages;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) { messages << t; return T10Dlg::Ok; });
    // Answers each showing of the dialog with the next entry: login, new, again.
    QStringList pending;
    // Zmianahasa1Click blocks through three showings, so this reposts itself every millisecond
    // until the entries run out. A tick that finds the dialog hidden or its button disabled uses
    // up no entry.
    std::function<void()> feed = [&] {
        if (pending.isEmpty()) return;
        if (FormHaslo->isVisible() && FormHaslo->BitBtn1->isEnabled()) {
            FormHaslo->Edit1->setText(pending.takeFirst());
            FormHaslo->BitBtn1Click();
        }
        // Bound to the dialog: no call outlives this test.
        if (!pending.isEmpty()) QTimer::singleShot(1, FormHaslo, feed);
    };
    auto run = [&](const QStringList &entries) {
        pending = entries;
        QTimer::singleShot(0, FormHaslo, feed);
        Form1->Zmianahasa1Click();
        // An empty list proves that all three showings took place: even a new password that is too
        // short is asked for twice before the refusal.
        EXPECT_TRUE(pending.isEmpty());
    };
    run({"7395", "abc", "abc"});
    EXPECT_EQ(messages.last(), QStringLiteral("Nie zmieniono hasła."));
    EXPECT_EQ(ProgUserPassword(1), QStringLiteral("7395"));
    run({"7395", "nowe1", "nowe2"});
    EXPECT_EQ(messages.last(), QStringLiteral("Nie zmieniono hasła."));
    run({"7395", "nowe1", "nowe1"});
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Zmieniono hasło.\rUżytkownik: ")));
    EXPECT_EQ(ProgUserPassword(1), QStringLiteral("nowe1"));
    // User 1's password also packs the data files, so FilePassword has to follow the change.
    EXPECT_EQ(FilePassword, QStringLiteral("nowe1"));
    ProgUserPassword(1);
    // Reloading replaces the table from the settings, which shows that the change was stored and
    // not just held in memory.
    EXPECT_TRUE(LoadProgUsers());
    EXPECT_EQ(ProgUserPassword(1), QStringLiteral("nowe1"));
}

TEST_F(UsersTest, UsersDialogNeverShowsARealPassword)
{
    AddUser(2, "Jan", "sekret", 0x0004);
    CurrentUser = 1;
    FormProgUser->show();
    // The row is the user's number and column 1 the name. User 2 already has a password, so the
    // entry is disabled even for user 1, while the rights stay open to change.
    FormProgUser->StringGrid1->setCurrentCell(2, 1);
    EXPECT_NE(FormProgUser->Edit1->text(), QStringLiteral("sekret"));
    EXPECT_FALSE(FormProgUser->Edit1->isEnabled());
    EXPECT_TRUE(FormProgUser->RightBoxes[2]->isChecked());
    EXPECT_TRUE(FormProgUser->GroupBox1->isEnabled());
    FormProgUser->hide();
    // Another user sees masked entries and can change nothing.
    CurrentUser = 2;
    FormProgUser->show();
    FormProgUser->StringGrid1->setCurrentCell(1, 1);
    EXPECT_NE(FormProgUser->Edit1->text(), ProgUserPassword(1));
    EXPECT_FALSE(FormProgUser->Edit1->isEnabled());
    EXPECT_FALSE(FormProgUser->GroupBox1->isEnabled());
    // User 2 cannot rename even himself: this is his own row.
    EXPECT_FALSE(FormProgUser->StringGrid1->item(2, 1)->flags() & Qt::ItemIsEditable);
    FormProgUser->hide();
}

TEST_F(UsersTest, UsersDialogNamesAUserAndRefusesAShortPassword)
{
    QStringList messages;
    T10Dlg::SetAnswerer([&](const QString &t, T10Dlg::Kind) { messages << t; return T10Dlg::Ok; });
    CurrentUser = 1;
    FormProgUser->show();
    FormProgUser->StringGrid1->setCurrentCell(3, 1);
    FormProgUser->StringGrid1->item(3, 1)->setText("Piotr");
    EXPECT_EQ(ProgUserName(3), QStringLiteral("Piotr"));
    ASSERT_TRUE(FormProgUser->Edit1->isEnabled());
    // What the user types, then leaving the entry.
    FormProgUser->Edit1->setText("ab");
    FormProgUser->Edit1Change("ab");
    // Typed text goes into the table at once, so a password that is too short does sit there until
    // Edit1Exit clears it and tells the user.
    EXPECT_EQ(ProgUserPassword(3), QStringLiteral("ab"));
    FormProgUser->Edit1Exit();
    EXPECT_EQ(ProgUserPassword(3), QString());
    EXPECT_EQ(messages.value(0), QStringLiteral("Hasło musi mieć co najmniej 3 znaki."));
    FormProgUser->Edit1->setText("abc");
    FormProgUser->Edit1Change("abc");
    FormProgUser->Edit1Exit();
    EXPECT_EQ(ProgUserPassword(3), QStringLiteral("abc"));
    EXPECT_FALSE(FormProgUser->Edit1->isEnabled());  // once typed, only clearing the name reopens it
    EXPECT_NE(FormProgUser->Edit1->text(), QStringLiteral("abc"));
    FormProgUser->RightBoxClick(4, true);
    EXPECT_EQ(ProgUsers[3].Rights, 1 << 4);
    // Accepting the dialog stores the users; the load that follows would otherwise lose Piotr and
    // his right.
    FormProgUser->accept();
    EXPECT_TRUE(LoadProgUsers());
    EXPECT_EQ(ProgUserName(3), QStringLiteral("Piotr"));
    EXPECT_EQ(ProgUsers[3].Rights, 1 << 4);
    // A user named but left without a password disappears at the next showing.
    SetProgUserName(4, "Bez hasła");
    FormProgUser->show();
    EXPECT_EQ(ProgUserName(4), QString());
    EXPECT_EQ(ProgUserName(3), QStringLiteral("Piotr"));
    FormProgUser->hide();
}

TEST_F(UsersTest, UsersDialogKeepsTheShownUserWhenAFixedCellIsClicked)
{
    AddUser(3, "Jan", "sekret", 0);
    AddUser(5, "Ewa", "tajne5", 0);
    CurrentUser = 1;
    FormProgUser->show();
    QTableWidget *g = FormProgUser->StringGrid1;
    g->setCurrentCell(3, 1);
    // The number of row 5 and the heading are fixed cells: mouse and keys cannot select them.
    ui::Click(g->viewport(), g->visualItemRect(g->item(5, 0)).center());
    ui::Click(g->viewport(), g->visualItemRect(g->item(0, 1)).center());
    ui::Key(g, Qt::Key_Left);
    EXPECT_EQ(g->currentRow(), 3);
    EXPECT_EQ(g->currentColumn(), 1);
    ui::Key(g, Qt::Key_Down);
    ui::Key(g, Qt::Key_Down);
    ASSERT_EQ(g->currentRow(), 5);
    ui::Key(g, Qt::Key_Up);
    ui::Key(g, Qt::Key_Up);
    // The boxes show user 3, and a click on one changes user 3 only.
    FormProgUser->RightBoxClick(urReadData, true);
    // The selection went from 3 to 5 and back, so a right landing on user 5 would mean that the
    // boxes had not followed the current row.
    EXPECT_EQ(ProgUsers[3].Rights, 1 << urReadData);
    EXPECT_EQ(ProgUsers[5].Rights, 0);
    g->setCurrentCell(1, 1);
    // Row 0 is the heading, so Up from row 1 must stay where it is.
    ui::Key(g, Qt::Key_Up);
    EXPECT_EQ(g->currentRow(), 1);
    FormProgUser->hide();
}

TEST_F(UsersTest, PasswordEntriesShowStars)
{
    FormHaslo->show();
    EXPECT_EQ(FormHaslo->Edit1->echoMode(), QLineEdit::Password);
    // The echo mode only hides the text; which character stands in for it is the style's choice,
    // asked for this very widget.
    EXPECT_EQ(FormHaslo->Edit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, FormHaslo->Edit1), '*');
    FormHaslo->hide();
    AddUser(2, "Jan", "sekret", 0);
    CurrentUser = 1;
    FormProgUser->show();
    FormProgUser->StringGrid1->setCurrentCell(2, 1);
    QLineEdit *e = FormProgUser->Edit1;
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_EQ(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), '*');
    FormProgUser->hide();
}

TEST_F(UsersTest, LoginClosedDuringThePauseLeavesTheNextShowingAlone)
{
    TFormHaslo::ConfirmDelayMs = 150;
    QTimer::singleShot(0, [] {
        FormHaslo->Edit1->clear();
        FormHaslo->BitBtn1Click();  // the default password: the pause starts
        FormHaslo->reject();        // the window closed before it ends
    });
    // Closing the window during the pause does not undo the login: the entry had already been
    // accepted.
    EXPECT_EQ(AskPassword(QString(), 0), 1);
    EXPECT_EQ(FormHaslo->Edit1->echoMode(), QLineEdit::Password);
    // The next showing stays until its own entry arrives, well after the pause.
    bool stillShowing = false;
    // At 400 ms the first showing's 150 ms pause is long over. Had its timer survived, it would
    // have closed this second dialog and left stillShowing false.
    QTimer::singleShot(400, [&] {
        stillShowing = FormHaslo->isVisible();
        FormHaslo->Edit1->setText("nowe1");
        FormHaslo->BitBtn1Click();
    });
    // This -1 is not a refused login: with a caption of its own the showing ends after one entry,
    // and the text is left in FirstEntry.
    EXPECT_EQ(AskPassword(QStringLiteral("Nowe Hasło:"), 0), -1);
    EXPECT_TRUE(stillShowing);
    EXPECT_EQ(FormHaslo->FirstEntry, QStringLiteral("nowe1"));
    EXPECT_EQ(FormHaslo->StaticText1->text(), QStringLiteral("Nowe Hasło:"));
}

TEST_F(UsersTest, FirstIdleRunLogsInAndCreatesKv10Data)
{
    QTimer::singleShot(0, [] {
        FormHaslo->Edit1->clear();
        FormHaslo->BitBtn1Click();  // the default password
    });
    ASSERT_LT(CurrentUser, 0);
    // SetUp removed the idle hook, so the first idle run is called by hand. It blocks in the login
    // dialog, which is why the entry was queued beforehand.
    Form1->AppIdle();
    EXPECT_EQ(CurrentUser, 1);
    EXPECT_EQ(int(DeviceType), 4);
    EXPECT_NE(FormDn, nullptr);
}

TEST_F(UsersTest, FirstIdleRunEndsTheProgramAfterThreeWrongPasswords)
{
    QTimer::singleShot(0, [] {
        for (int i = 0; i < 3 && FormHaslo->isVisible(); ++i) {
            FormHaslo->Edit1->setText("wrong");
            FormHaslo->BitBtn1Click();
        }
    });
    Form1->AppIdle();
    // The application's loops are ending: a new one returns at once.
    auto loopMs = [](int timerMs) {
        QElapsedTimer t;
        t.start();
        QEventLoop loop;
        // Tied to the loop, the timer dies with it; otherwise the two-minute one would stay
        // pending after a loop that returned at once.
        QTimer::singleShot(timerMs, &loop, &QEventLoop::quit);
        loop.exec();
        return t.elapsed();
    };
    // The bound is half the timer's time, so a slow machine still passes but a loop that really
    // waited for its timer fails.
    EXPECT_LT(loopMs(120000), 60000);  // not ended by its timer
    EXPECT_LT(CurrentUser, 0);
    EXPECT_EQ(FormDn, nullptr);
    TRegistry r(RegistryKey);
    EXPECT_FALSE(r.ValueExists("Data"));
    // The ending asked for stays with this test: the next loops run again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // Starting the application's loop clears the thread's quit state, and the queued quit ends it
    // again at once.
    QCoreApplication::exec();
    // 90 rather than 100, since Qt's default coarse timers may fire a little early.
    EXPECT_GE(loopMs(100), 90);
}
