// What a save killed half way leaves beside its file, and the clean-up that
// removes it at the next start without touching anything else.
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "core/SaveTemps.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"

namespace {
bool Put(const QString &path, const QByteArray &b)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// A process that opens and fills a temporary as a save does, says so, then
// waits to be killed (the save that never finished).
pid_t StartSaveInOtherProcess(const QString &tmp)
{
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = CreateSaveTemp(tmp);
        const bool ok = fd >= 0 && ::write(fd, "complete file", 13) == 13;
        ::write(ready[1], ok ? "1" : "0", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    const bool ok = ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
    if (!ok && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}
}  // namespace

TEST(SaveTemps, NamesOfOurOwnOnly)
{
    const QString made = QFileInfo(SaveTempName(QStringLiteral("/x/Obiekt 1.K04"))).fileName();
    EXPECT_TRUE(made.startsWith(QStringLiteral("Obiekt 1.K04.tmp-t10-"))) << qPrintable(made);
    EXPECT_TRUE(IsSaveTempName(made));
    EXPECT_NE(SaveTempName(QStringLiteral("a")), SaveTempName(QStringLiteral("a")));
    const struct { const char *name; bool ours; } cases[] = {
        {"a.K04.tmp-t10-0123abcd", true},
        {"a.K04.BAK.tmp-t10-ffffffff", true},
        {".tmp-t10-0123abcd", false},        // no file it was written for
        {"a.K04.tmp-t10-0123abc", false},    // seven digits
        {"a.K04.tmp-t10-0123abcde", false},  // nine
        {"a.K04.tmp-t10-0123ABCD", false},
        {"a.K04.tmp0123abcd", false},
        {"a.K04.tmp", false},
        {"raport.tmp-t10-0123abcd.txt", false},
    };
    for (const auto &c : cases) EXPECT_EQ(IsSaveTempName(QString::fromLatin1(c.name)), c.ours) << c.name;
}

TEST(SaveTemps, CleanUpRemovesWhatAKilledSaveLeftAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("Obiekt.K04"));
    ASSERT_TRUE(Put(data, "old"));
    // Left by a save killed after its temporary was complete.
    const QString killed = SaveTempName(data);
    const pid_t saver = StartSaveInOtherProcess(killed);
    ASSERT_GT(saver, 0);
    // A save still writing (another instance of the program on the same folder).
    const QString writing = SaveTempName(data);
    const pid_t other = StartSaveInOtherProcess(writing);
    ASSERT_GT(other, 0);
    // Files that are not ours: the user's names, a folder, a link to a user's file.
    const QStringList foreign = {QStringLiteral("Obiekt.K04.tmp1a2b"), QStringLiteral("Obiekt.K04.tmp-t10-1234567"),
                                 QStringLiteral("notatki.tmp-t10-0123abcd.txt"), QStringLiteral("Obiekt.K04.tmp-t10-0123ABCD")};
    for (const QString &f : foreign) ASSERT_TRUE(Put(dir.filePath(f), "user's"));
    const QString folder = SaveTempName(data), link = SaveTempName(data);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(dir.filePath(foreign[0]), link));

    EXPECT_EQ(RemoveStaleSaveTemps(dir.path()), 0);  // both saves still hold theirs
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    EXPECT_EQ(RemoveStaleSaveTemps(dir.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(writing));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    for (const QString &f : foreign) EXPECT_TRUE(QFileInfo::exists(dir.filePath(f))) << qPrintable(f);
    EXPECT_TRUE(QFileInfo::exists(data));
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_EQ(RemoveStaleSaveTemps(dir.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(writing));
}

// Every temporary a save makes (the new file and the backup's) is of the
// naming the clean-up knows, and none stays.
TEST(SaveTemps, SavesUseTheNaming)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ResetSharedData();
    DataDir = dir.path();
    CurrentUser = 1;
    ProgUsers[1].Rights = 0xFFFF;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE), 0);
    const QString path = dir.filePath(QStringLiteral("plik.K04"));
    auto rec = std::make_unique<TDataFileRecord>();
    ASSERT_TRUE(WriteFileSafely(path, "first"));
    ASSERT_TRUE(WriteDataFile(path, *rec, QStringLiteral("haslo12")));  // renews the backup too
    QStringList created;
    alignas(inotify_event) char buf[8192];
    for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
        for (char *p = buf; p < buf + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(p);
            if (e->len) created << QFile::decodeName(e->name);
            p += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    QStringList temps;
    for (const QString &f : created)
        if (f != QStringLiteral("plik.K04") && f != QStringLiteral("plik.K04.BAK")) temps << f;
    EXPECT_EQ(temps.size(), 3) << qPrintable(created.join(' '));
    for (const QString &t : temps) EXPECT_TRUE(IsSaveTempName(t)) << qPrintable(t);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("plik.K04"), QStringLiteral("plik.K04.BAK")}));
}
