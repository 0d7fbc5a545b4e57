/*
 * Opens or creates a lock file and keeps an exclusive flock on it through m_fd, which is -1 while
 * nothing is held. Acquire works out the path and leaves the rest to AcquirePath; Release, which
 * the destructor also runs, does nothing when called again. The file itself stays on disk.
 */
#include "platform/SingleInstance.h"
#include "platform/SysFile.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

TSingleInstance::~TSingleInstance() { Release(); }

QString TSingleInstance::LockPath(const QString &name)
{
    QString safe = name;
    safe.replace(QChar('/'), QChar('_'));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(safe + QStringLiteral(".lock"));
    return QDir(QDir::tempPath()).filePath(safe + QStringLiteral("-") + QString::number(getuid()) + QStringLiteral(".lock"));
}

bool TSingleInstance::Acquire(const QString &name, QString *error)
{
    return AcquirePath(LockPath(name), error);
}

bool TSingleInstance::AcquirePath(const QString &lockPath, QString *error)
{
    if (m_fd >= 0) return true;
    const QByteArray path = QFile::encodeName(lockPath);
    // Without O_CLOEXEC a program started from here would inherit the descriptor and keep the lock
    // alive; O_NOFOLLOW makes a symbolic link at this path an error.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error) *error = SysError(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        // An empty error text means that another holder has the lock.
        if (error) *error = e == EWOULDBLOCK ? QString() : SysError(e);
        return false;
    }
    // The holder's process number, for whoever looks.
    const QByteArray pid = QByteArray::number(static_cast<qlonglong>(getpid())) + '\n';
    // Emptied only under the lock, so a losing instance never wipes the holder's number.
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t w = ::write(fd, pid.constData(), static_cast<size_t>(pid.size()));
        (void)w;
    }
    m_fd = fd;
    return true;
}

void TSingleInstance::Release()
{
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
