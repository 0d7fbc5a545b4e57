// Saving through the main window: Save of data without a file name, and what
// a failed save leaves on disk and says.
#include <gtest/gtest.h>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "shell/AppIdle.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
struct SaveStateTest : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        CreateStartupWindows();
        AppIdle::Remove();
        Form1->Tag = 0;
        ASSERT_TRUE(tmp.isValid());
        DataDir = tmp.path() + QStringLiteral("/");
        CurrentUser = 1;
        ProgUsers[1].Rights = 0xFFFF;
        T10Dlg::SetAnswerer([this](const QString &t, T10Dlg::Kind k) {
            if (k == T10Dlg::Error) errors << t;
            return int(T10Dlg::No);
        });
        T10Dlg::SetFileAnswerer([this](const T10Dlg::TFileQuery &q) {
            queries << q.Title;
            return fileAnswer;
        });
        Form1->KV10V4plus1Click(Form1->KV10V4plus1);
    }
    void TearDown() override
    {
        T10Dlg::SetAnswerer(nullptr);
        T10Dlg::SetFileAnswerer(nullptr);
        DestroyStartupWindows();
    }
    QString Path(const QString &name) const { return QDir(tmp.path()).filePath(name); }
    static QByteArray Get(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Leftovers() const
    {
        return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp"));
    }
    QTemporaryDir tmp;
    QStringList errors, queries;
    QString fileAnswer;
};

// The size limit of files this process writes, for the scope (a full disk for the writer).
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = old;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
};

// File access checked as an ordinary user for the scope (the tests may run as root).
struct AsOrdinaryUser {
    AsOrdinaryUser() { wasRoot = ::geteuid() == 0 && ::seteuid(65534) == 0; }
    ~AsOrdinaryUser()
    {
        if (wasRoot && ::seteuid(0) != 0) std::abort();
    }
    bool wasRoot = false;
};
}  // namespace

TEST_F(SaveStateTest, SaveOfUnnamedDataStaysOffAndRunsSaveAs)
{
    ASSERT_TRUE(DataFileName.isEmpty());
    EXPECT_EQ(EventFileName, QStringLiteral("tmp.ev"));
    // The File menu opens; the idle handler runs while it is open.
    emit Form1->Plik1->aboutToShow();
    EXPECT_FALSE(Form1->Zapisz1->isEnabled());
    Form1->AppIdle();
    EXPECT_FALSE(Form1->Zapisz1->isEnabled());
    EXPECT_TRUE(Form1->Zapiszjako1->isEnabled());

    // Reached anyway (F2 through another way in): it asks for a name and saves.
    fileAnswer = Path(QStringLiteral("obiekt"));
    Form1->Zapisz1Click(Form1->Zapisz1);
    EXPECT_EQ(queries, QStringList{QStringLiteral("Zapisz jako...")});
    EXPECT_EQ(DataFileName, QStringLiteral("obiekt.K04"));
    EXPECT_EQ(EventFileName, QStringLiteral("obiekt.E04"));
    EXPECT_EQ(Get(Path(QStringLiteral("obiekt.K04"))).size(), DataFileRecordSize);
    Form1->AppIdle();
    EXPECT_TRUE(Form1->Zapisz1->isEnabled());

    // Cancelled Save As: nothing written, no name.
    Form1->KV10V4plus1Click(Form1->KV10V4plus1);
    fileAnswer.clear();
    Form1->Zapisz1Click(Form1->Zapisz1);
    EXPECT_TRUE(DataFileName.isEmpty());
    EXPECT_EQ(EventFileName, QStringLiteral("tmp.ev"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

// A save that cannot complete leaves the file and its backup as they were,
// and says why.
TEST_F(SaveStateTest, AFailedSaveKeepsTheBackupAndNamesTheCause)
{
    fileAnswer = Path(QStringLiteral("x"));
    Form1->Zapiszjako1Click();
    ASSERT_EQ(DataFileName, QStringLiteral("x.K04"));
    PanelImage[300] ^= 0x11;
    Form1->Zapisz1Click(Form1->Zapisz1);
    const QByteArray file = Get(Path(QStringLiteral("x.K04"))), backup = Get(Path(QStringLiteral("x.K04.BAK")));
    ASSERT_EQ(backup.size(), DataFileRecordSize);
    ASSERT_NE(file, backup);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();

    PanelImage[301] ^= 0x22;
    {
        const FileSizeLimit full(4096);
        Form1->Zapisz1Click(Form1->Zapisz1);
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), QStringLiteral("Nie zapisano pliku \"") + Path(QStringLiteral("x.K04")) +
                                  QStringLiteral("\".\rFile too large"));
    EXPECT_EQ(Get(Path(QStringLiteral("x.K04"))), file);
    EXPECT_EQ(Get(Path(QStringLiteral("x.K04.BAK"))), backup);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(',').toStdString();

    // A folder the user may not write: the message says so.
    errors.clear();
    const QString ro = Path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(ro));
    ASSERT_TRUE(QFile::copy(Path(QStringLiteral("x.K04")), ro + QStringLiteral("/x.K04")));
    QFile::setPermissions(tmp.path(), QFile::permissions(tmp.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
    DataDir = ro + QStringLiteral("/");
    {
        const AsOrdinaryUser user;
        Form1->Zapisz1Click(Form1->Zapisz1);
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral("\rPermission denied"))) << errors.first().toStdString();
    EXPECT_FALSE(QFile::exists(ro + QStringLiteral("/x.K04.BAK")));
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// On a system whose messages are Polish the cause is the system's own Polish
// text. The messages stay Polish after the test: the test entry sets them back.
TEST_F(SaveStateTest, TheCauseIsInTheSystemsLanguage)
{
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    qputenv("LANGUAGE", "pl");
    const QString cause = QString::fromLocal8Bit(std::strerror(EFBIG));
    if (cause == QLatin1String("File too large")) GTEST_SKIP() << "the C library has no Polish messages here";
    fileAnswer = Path(QStringLiteral("x"));
    Form1->Zapiszjako1Click();
    ASSERT_EQ(DataFileName, QStringLiteral("x.K04"));
    PanelImage[300] ^= 0x11;
    {
        const FileSizeLimit full(4096);
        Form1->Zapisz1Click(Form1->Zapisz1);
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), QStringLiteral("Nie zapisano pliku \"") + Path(QStringLiteral("x.K04")) +
                                  QStringLiteral("\".\r") + cause);
}
