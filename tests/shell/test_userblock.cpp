// The users block on disk: a password change whose settings cannot be written,
// and a damaged block found at start-up, through the real main window.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include "core/PrintTarget.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "core/crcpack.h"
#include "platform/T10Settings.h"
#include "shell/AppIdle.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "shell/UnitProgUser.h"
#include "tests/common/ReadOnlyPath.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
// The settings file, on disk, cannot be written for the scope.
QString SyncedSettingsFile()
{
    TRegistry r(RegistryKey);
    r.Sync();  // the file exists
    return r.FileName();
}

struct ReadOnlySettings {
    ReadOnlySettings() : guard(SyncedSettingsFile()), ok(guard.ok) {}
    TReadOnlyPath guard;
    bool ok;
};

struct UserBlockTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        ASSERT_TRUE(data.isValid());
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind) {
            messages << t;
            return int(T10Dlg::Ok);
        });
        TFormHaslo::ConfirmDelayMs = 0;
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        DestroyStartupWindows();
    }
    void Start()
    {
        CreateStartupWindows();
        AppIdle::Remove();
        Form1->Tag = 0;
        DataDir = data.path() + QLatin1Char('/');
    }
    QString Path(const QString &n) const { return QDir(data.path()).filePath(n); }
    static QByteArray Get(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A data file packed with a password.
    void PutDataFile(const QString &name, const QString &password)
    {
        auto rec = std::make_unique<TDataFileRecord>();
        rec->fill(0);
        std::memcpy(rec->data() + DfOfs::Image, "VER.04", 6);
        for (int i = 6; i < 1024; ++i) (*rec)[DfOfs::Image + i] = std::uint8_t(i * 3);
        PackRecord(rec->data(), DataFileRecordSize, password);
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(rec->data()), DataFileRecordSize);
        f.close();
    }
    // Answers each showing of the password dialog with the next entry.
    void ChangePassword(const QStringList &entries)
    {
        pending = entries;
        feed = [this] {
            if (pending.isEmpty()) return;
            if (FormHaslo->isVisible()) {
                FormHaslo->Edit1->setText(pending.takeFirst());
                FormHaslo->BitBtn1Click();
            }
            if (!pending.isEmpty()) QTimer::singleShot(1, FormHaslo, feed);
        };
        QTimer::singleShot(0, FormHaslo, feed);
        Form1->Zmianahasa1Click();
        EXPECT_TRUE(pending.isEmpty());
    }
    QTemporaryDir data;
    QStringList messages, pending;
    std::function<void()> feed;
};
}  // namespace

// A change whose users block or re-packing marker cannot reach the disk is a
// failure: nothing is re-packed, and nothing of it reaches the disk later.
TEST_F(UserBlockTest, APasswordChangeThatCannotBeStoredFailsAndRepacksNothing)
{
    Start();
    CurrentUser = 1;
    ASSERT_EQ(FilePassword, QStringLiteral("7395"));
    PutDataFile(QStringLiteral("x.K04"), FilePassword);
    const QByteArray file = Get(Path(QStringLiteral("x.K04")));
    const QString settings = TRegistry(RegistryKey).FileName();
    const QByteArray settingsBefore = Get(settings);
    {
        const ReadOnlySettings readOnly;
        if (!readOnly.ok) GTEST_SKIP() << "the settings file cannot be made read-only here";
        ChangePassword({QStringLiteral("7395"), QStringLiteral("nowe1"), QStringLiteral("nowe1")});
    }
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Nie zmieniono hasła.\rNie można zapisać ustawień programu w pliku ") +
                                   settings + QLatin1Char('.'));
    EXPECT_EQ(Get(Path(QStringLiteral("x.K04"))), file);
    EXPECT_EQ(ProgUserPassword(1), QStringLiteral("7395"));
    EXPECT_EQ(FilePassword, QStringLiteral("7395"));
    EXPECT_EQ(Get(settings), settingsBefore);

    // A later settings write (the shut-down's) carries nothing of the change.
    Form1->WriteSettings();
    EXPECT_TRUE(TRegistry(RegistryKey).ReadBinary(QStringLiteral("RecodePending")).isEmpty());
    EXPECT_FALSE(TRegistry(RegistryKey).ValueExists(QStringLiteral("Data")));  // still the first start's users

    // Writable again: the same change succeeds and re-packs the file.
    ChangePassword({QStringLiteral("7395"), QStringLiteral("nowe1"), QStringLiteral("nowe1")});
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Zmieniono hasło.")));
    auto rec = std::make_unique<TDataFileRecord>();
    EXPECT_TRUE(ReadDataFile(Path(QStringLiteral("x.K04")), *rec, QStringLiteral("nowe1"), false));
    EXPECT_TRUE(TRegistry(RegistryKey).ReadBinary(QStringLiteral("RecodePending")).isEmpty());
}

// Another user's change: the block that cannot be written leaves the old password.
TEST_F(UserBlockTest, AnotherUsersChangeThatCannotBeStoredKeepsTheOldPassword)
{
    Start();
    SetProgUserName(2, QStringLiteral("Serwis"));
    SetProgUserPassword(2, QStringLiteral("stare2"));
    ProgUsers[2].Rights = 0x00FF;
    ASSERT_TRUE(SaveProgUsers());
    CurrentUser = 2;
    {
        const ReadOnlySettings readOnly;
        if (!readOnly.ok) GTEST_SKIP() << "the settings file cannot be made read-only here";
        ChangePassword({QStringLiteral("stare2"), QStringLiteral("nowe22"), QStringLiteral("nowe22")});
    }
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Nie zmieniono hasła.\r"))) << messages.last().toStdString();
    EXPECT_EQ(ProgUserPassword(2), QStringLiteral("stare2"));
    Form1->WriteSettings();
    ASSERT_TRUE(LoadProgUsers());
    EXPECT_EQ(ProgUserPassword(2), QStringLiteral("stare2"));
}

// A damaged block: told before the login, kept, and no file is re-packed
// under the default password that it leaves.
TEST_F(UserBlockTest, ADamagedUsersBlockIsToldKeptAndRepacksNothing)
{
    // What an earlier run left: user 1 with a password of his own, a re-packing
    // cut short by a crash, and then a block damaged on disk.
    RegistryKey = QStringLiteral("Software\\Velmo\\") + TForm1::ProgramName();  // as the main window takes it
    QByteArray damaged;
    {
        SetProgUserPassword(1, QStringLiteral("glowne1"));
        ProgUsers[1].Rights = 0xFFFF;
        damaged = PackProgUsersBlock(46000.5);
        damaged[200] = char(damaged[200] ^ 0x40);
        TRegistry r(RegistryKey);
        r.WriteBinary(QStringLiteral("Data"), damaged);
        r.Write(QStringLiteral("DataPath"), data.path() + QLatin1Char('/'));
        ASSERT_TRUE(r.Sync());
    }
    DataDir = data.path() + QLatin1Char('/');
    ASSERT_TRUE(NoteRecodePending(QStringLiteral("glowne0"), QStringLiteral("glowne1")));
    PutDataFile(QStringLiteral("x.K04"), QStringLiteral("glowne1"));
    PutDataFile(QStringLiteral("y.K04"), QStringLiteral("glowne0"));
    const QByteArray x = Get(Path(QStringLiteral("x.K04"))), y = Get(Path(QStringLiteral("y.K04")));

    Start();
    EXPECT_TRUE(ProgUsersBlockDamaged());
    EXPECT_EQ(FilePassword, QStringLiteral("7395"));
    EXPECT_EQ(Get(Path(QStringLiteral("x.K04"))), x);
    EXPECT_EQ(Get(Path(QStringLiteral("y.K04"))), y);
    EXPECT_EQ(TRegistry(RegistryKey).ReadBinary(QStringLiteral("DataDamaged")), damaged);
    EXPECT_FALSE(TRegistry(RegistryKey).ReadBinary(QStringLiteral("RecodePending")).isEmpty());

    // The first idle run tells it, then logs in.
    QTimer::singleShot(0, [this] {
        messages << QStringLiteral("login");
        FormHaslo->Edit1->clear();
        FormHaslo->BitBtn1Click();
    });
    Form1->AppIdle();
    ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("Zapisana lista użytkowników programu jest uszkodzona.\r"
                                          "Do czasu jej odtworzenia obowiązuje tylko Użytkownik Główny z hasłem "
                                          "domyślnym; pliki danych zapisane jego hasłem nie otworzą się.\r"
                                          "Uszkodzoną listę zachowano jako wartość DataDamaged w pliku ") +
                               TRegistry(RegistryKey).FileName() + QLatin1Char('.'));
    EXPECT_EQ(messages[1], QStringLiteral("login"));
    EXPECT_EQ(CurrentUser, 1);
    // Told once.
    CurrentUser = -1;
    QTimer::singleShot(0, [] {
        FormHaslo->Edit1->clear();
        FormHaslo->BitBtn1Click();
    });
    Form1->AppIdle();
    EXPECT_EQ(messages.size(), 2);

    // Saving the users later keeps the damaged copy.
    ASSERT_TRUE(SaveProgUsers());
    EXPECT_FALSE(ProgUsersBlockDamaged());
    EXPECT_EQ(TRegistry(RegistryKey).ReadBinary(QStringLiteral("DataDamaged")), damaged);
    EXPECT_EQ(Get(Path(QStringLiteral("x.K04"))), x);
}

// Prints an end by a signal kept in the data folder (what KeepPendingPrints left for the next
// start): told before the login, once, and then forgotten.
TEST_F(UserBlockTest, PrintsKeptAtTheLastEndAreToldBeforeTheLoginOnce)
{
    RegistryKey = QStringLiteral("Software\\Velmo\\") + TForm1::ProgramName();  // as the main window takes it
    const QStringList kept{Tekst(txt::PgKeptAtEnd).arg("KV-10 v4.6 :  Strefy", "Biuro", "/dane/Strefy.pdf"),
                           Tekst(txt::PgKeptAtEnd).arg("Lista zdarzeń", "Biuro", "/dane/Zdarzenia.pdf")};
    {
        TRegistry r(RegistryKey);
        r.Write(QStringLiteral("KeptPrints"), kept);
        ASSERT_TRUE(r.Sync());
    }
    Start();
    QTimer::singleShot(0, [this] {
        messages << QStringLiteral("login");
        FormHaslo->Edit1->clear();
        FormHaslo->BitBtn1Click();
    });
    Form1->AppIdle();
    ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
    EXPECT_EQ(messages[0], kept.join(QLatin1Char('\r')));
    EXPECT_EQ(messages[1], QStringLiteral("login"));
    EXPECT_FALSE(TRegistry(RegistryKey).ValueExists(QStringLiteral("KeptPrints")));
    EXPECT_TRUE(TakeKeptPrintsNotice().isEmpty());
    CurrentUser = -1;
    QTimer::singleShot(0, [] {
        FormHaslo->Edit1->clear();
        FormHaslo->BitBtn1Click();
    });
    Form1->AppIdle();
    EXPECT_EQ(messages.size(), 2) << messages.join('|').toStdString();
}
