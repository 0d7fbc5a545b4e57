/*
 * Makes, recognises and clears away the temporary files of saves. A save asks for a name, then
 * creates or links the file, and the descriptor it gets back carries a file lock until it is
 * closed. The clean-up tries for that same lock and skips a file when it fails. A mutex shared by
 * creation and clean-up closes the gap between making a file and locking it within this process.
 */
#include "core/SaveTemps.h"
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {
const QString kMarker = QStringLiteral(".tmp-t10-");
constexpr int kDigits = 8;
}  // namespace

QString SaveTempName(const QString &path)
{
    return path + kMarker + QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), kDigits, 16, QLatin1Char('0'));
}

bool IsSaveTempName(const QString &fileName)
{
    // The marker has 9 characters and the number 8, so "a.K50.tmp-t10-0123abcd", 22 long, gives at
    // = 5. A name with nothing before the marker gives 0 and is refused.
    const qsizetype at = fileName.size() - kMarker.size() - kDigits;
    if (at <= 0 || fileName.mid(at, kMarker.size()) != kMarker) return false;
    for (qsizetype i = at + kMarker.size(); i < fileName.size(); ++i) {
        const QChar c = fileName[i];
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

namespace {
// A temporary is made and locked in one step as far as this process's
// clean-up can see: it never finds one made and not yet held.
std::mutex g_makeOrSweep;

int Hold(int fd)
{
    // A failed open passes through as -1 with errno untouched for the caller.
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}
}  // namespace

int CreateSaveTemp(const QString &tmp)
{
    const std::lock_guard<std::mutex> one(g_makeOrSweep);
    // O_EXCL makes the call fail when the name already exists, so no existing file is opened or
    // overwritten.
    return Hold(::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

int LinkSaveTemp(const QString &from, const QString &tmp)
{
    const QByteArray to = QFile::encodeName(tmp);
    const std::lock_guard<std::mutex> one(g_makeOrSweep);
    if (::link(QFile::encodeName(from).constData(), to.constData()) != 0) return -1;
    const int fd = ::open(to.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // unlink may change errno, and the caller needs the reason the open failed.
        const int err = errno;
        ::unlink(to.constData());
        errno = err;
    }
    return Hold(fd);
}

int RemoveStaleSaveTemps(const QString &folder)
{
    // QDir takes an empty path as the current directory, which must not be swept.
    if (folder.isEmpty()) return 0;
    const QDir dir(folder);
    int removed = 0;
    const QStringList names =
        dir.entryList({QLatin1Char('*') + kMarker + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!IsSaveTempName(name)) continue;
        // Taken anew for each file, so a save waits for one removal at most and not for the whole
        // sweep.
        const std::lock_guard<std::mutex> one(g_makeOrSweep);
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a FIFO
        // before the type is tested.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        // Still the same file under that name once the lock is ours.
        const bool stale = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 &&
                           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
        // Unlinked before the close, while the lock is still held.
        if (stale && ::unlink(path.constData()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}
