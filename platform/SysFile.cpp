/*
 * Gives errno values as text and writes buffers out whole.
 */
#include "platform/SysFile.h"
#include <cerrno>
#include <cstring>
#include <unistd.h>

QString SysError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

int WriteAllSynced(int fd, const char *data, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        // A short write moves done on and the loop sends the rest; 0 bytes written counts as EIO.
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 ? errno : EIO;
    }
    return ::fsync(fd) != 0 ? errno : 0;
}
