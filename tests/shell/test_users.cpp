// Program users: the login rule, rights texts, the users block, the dialogs.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include "core/UnitConst.h"
#include "tests/shell/ShellTestUtil.h"
#include "platform/T10Settings.h"
#include "shell/AppIdle.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "shell/UnitProgUser.h"

namespace {
struct UsersTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        AppIdle::Remove();  // the dialogs run without the first-idle login
        TFormHaslo::ConfirmDelayMs = 0;
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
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
    const Case withDefault[] = {{"", 1}, {"7395", 1}, {"abc", 3}, {"ABC", -1}, {"xy", -1}, {"zzzz", -1}};
    for (const Case &c : withDefault) EXPECT_EQ(LoginUserFor(QString::fromLatin1(c.entry)), c.user) << c.entry;
    SetProgUserPassword(1, "main1");
    EXPECT_EQ(LoginUserFor(QString()), -1);  // an empty entry no longer logs in
    EXPECT_EQ(LoginUserFor("main1"), 1);
}

TEST_F(UsersTest, RightsTexts)
{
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
    for (int n = 2; n <= 16; ++n) AddUser(n, "", "", 0);
    EXPECT_TRUE(LoadProgUsers());
    EXPECT_EQ(ProgUserName(2), QStringLiteral("Serwis Łódź"));
    EXPECT_EQ(ProgUserPassword(2), QStringLiteral("tajne1"));
    EXPECT_EQ(ProgUsers[2].Rights, 0x0014);
    EXPECT_EQ(ProgUserName(16), QStringLiteral("Ostatni"));
    EXPECT_EQ(ProgUsers[16].Rights, 0x8000);

    QByteArray changed = stored;
    changed[100] = char(changed[100] ^ 0x01);
    for (const QByteArray &bad : {changed, stored.left(719), QByteArray()}) {
        {
            TRegistry r(RegistryKey);
            r.WriteBinary("Data", bad);
        }
        EXPECT_FALSE(LoadProgUsers());
        EXPECT_EQ(ProgUserName(2), QString());
        EXPECT_EQ(ProgUsers[1].Rights, 0xFFFF);
    }
}

TEST_F(UsersTest, LoginDialogDefaultPasswordAndThreeFailures)
{
    // Empty entry with the default password: user 1, "Hasło domyślne" shown.
    QString shown;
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
    std::function<void()> feed = [&] {
        if (pending.isEmpty()) return;
        if (FormHaslo->isVisible() && FormHaslo->BitBtn1->isEnabled()) {
            FormHaslo->Edit1->setText(pending.takeFirst());
            FormHaslo->BitBtn1Click();
        }
        QTimer::singleShot(1, feed);
    };
    auto run = [&](const QStringList &entries) {
        pending = entries;
        QTimer::singleShot(0, feed);
        Form1->Zmianahasa1Click();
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
    EXPECT_EQ(FilePassword, QStringLiteral("nowe1"));
    ProgUserPassword(1);
    EXPECT_TRUE(LoadProgUsers());
    EXPECT_EQ(ProgUserPassword(1), QStringLiteral("nowe1"));
}

TEST_F(UsersTest, UsersDialogNeverShowsARealPassword)
{
    AddUser(2, "Jan", "sekret", 0x0004);
    CurrentUser = 1;
    FormProgUser->show();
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
