// A file or folder that cannot be written for the scope: immutable (as root,
// where the file system allows it) or without write permission (as any other
// user). Reason() is the system's reason a write then fails with.
#pragma once
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QString>

struct TReadOnlyPath {
    explicit TReadOnlyPath(const QString &p) : path(p)
    {
        dir = QFileInfo(path).isDir();
        if (::geteuid() == 0) {
            immutable = SetImmutable(true);
            ok = immutable;
        } else {
            ok = QFile::setPermissions(path, dir ? QFileDevice::ReadOwner | QFileDevice::ExeOwner : QFileDevice::ReadOwner);
        }
    }
    ~TReadOnlyPath()
    {
        if (immutable) SetImmutable(false);
        QFile::setPermissions(path, dir ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    TReadOnlyPath(const TReadOnlyPath &) = delete;
    TReadOnlyPath &operator=(const TReadOnlyPath &) = delete;

    QString Reason() const { return QString::fromLocal8Bit(std::strerror(immutable ? EPERM : EACCES)); }

    bool SetImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | (dir ? O_DIRECTORY : 0));
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString path;
    bool dir = false;
    bool immutable = false;
    bool ok = false;
};
