#include "core/SaveTemps.h"
#include <fcntl.h>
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
    const qsizetype at = fileName.size() - kMarker.size() - kDigits;
    if (at <= 0 || fileName.mid(at, kMarker.size()) != kMarker) return false;
    for (qsizetype i = at + kMarker.size(); i < fileName.size(); ++i) {
        const QChar c = fileName[i];
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

void HoldSaveTemp(int fd)
{
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
}

int RemoveStaleSaveTemps(const QString &folder)
{
    if (folder.isEmpty()) return 0;
    const QDir dir(folder);
    int removed = 0;
    const QStringList names =
        dir.entryList({QLatin1Char('*') + kMarker + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!IsSaveTempName(name)) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        // Still the same file under that name once the lock is ours.
        const bool stale = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 &&
                           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
        if (stale && ::unlink(path.constData()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}
