// A data folder for the file dialogs, and what a dialog does with it: the files of it that
// were opened, and when the dialog's model has read it whole.
#pragma once
#include <sys/inotify.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>
#include <QStringList>

// The files of the folder that were opened while the watch lived (the folder itself not counted).
class TOpenWatch {
public:
    explicit TOpenWatch(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0) m_wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~TOpenWatch()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Ok() const { return m_fd >= 0 && m_wd >= 0; }
    QStringList Opened()
    {
        alignas(inotify_event) char buf[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto *ev = reinterpret_cast<const inotify_event *>(buf + at);
                if (!(ev->mask & IN_ISDIR) && ev->len > 0) m_opened << QFile::decodeName(ev->name);
                at += ssize_t(sizeof(inotify_event) + ev->len);
            }
        }
        return m_opened;
    }

private:
    int m_fd;
    int m_wd = -1;
    QStringList m_opened;
};

// Every file dialog that shows: the folders its model has read whole. Attached at the show,
// before the dialog's loop turns, so no end of a reading goes unseen.
class TLoadedFolders : public QObject {
public:
    TLoadedFolders() { qApp->installEventFilter(this); }
    ~TLoadedFolders() override { qApp->removeEventFilter(this); }
    bool Loaded(const QString &folder) const { return m_loaded.contains(QDir::cleanPath(folder)); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *d = qobject_cast<QFileDialog *>(o))
                if (auto *model = d->findChild<QFileSystemModel *>(); model && !m_models.contains(model)) {
                    m_models << model;
                    connect(model, &QFileSystemModel::directoryLoaded, this,
                            [this](const QString &path) { m_loaded << QDir::cleanPath(path); });
                }
        return false;
    }

private:
    QList<QPointer<QFileSystemModel>> m_models;
    QStringList m_loaded;
};

// A technician's data folder: data files of every kind the program writes (content no system
// knows), backups, printed reports, files without an extension.
inline void FillDataFolder(const QString &folder, int dataFiles)
{
    QDir().mkpath(folder);
    const QByteArray bytes("\x4b\x56\x10\x04\x00\xff\x13\x37 dane centrali \x01\x02\x03", 24);
    const auto write = [&](const QString &name) {
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    };
    static const char *const exts[] = {"K04", "K5A", "K62", "vld", "KF1", "k04.BAK", "WR2", "log"};
    for (int i = 0; i < dataFiles; ++i)
        write(QStringLiteral("obiekt%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(exts[i % 8])));
    for (int i = 0; i < 5; ++i) {
        write(QStringLiteral("raport%1.pdf").arg(i));
        write(QStringLiteral("bez rozszerzenia %1").arg(i));
    }
    QDir(folder).mkdir(QStringLiteral("archiwum"));
}
