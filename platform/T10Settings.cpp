#include "platform/T10Settings.h"
#include "platform/ExitHold.h"
#include "platform/QueuedCall.h"
#include "platform/SysFile.h"
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSettings>
#include <QThread>
#include <QTimer>

namespace {
// Nobody but the owner reads the file; the owner's own bits stay as they are
// (a file he made read-only stays read-only).
void Restrict(const QString &file)
{
    if (!QFileInfo::exists(file)) return;
    const QFileDevice::Permissions p = QFile::permissions(file);
    const QFileDevice::Permissions own = p & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser);
    if (own != p) QFile::setPermissions(file, own);
}

// Creates the file empty with mode 0600 before the first write, so that it is
// never readable by others, even for a moment.
void CreatePrivate(const QString &file)
{
    if (QFileInfo::exists(file)) {
        Restrict(file);
        return;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    const int fd = ::open(QFile::encodeName(file).constData(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    if (fd >= 0) ::close(fd);
}

// The system's reason why the file cannot be written: the file itself, then a
// new file beside it (the write goes through one), then room for the content.
QString WhyNotWritable(const QString &file)
{
    const QByteArray name = QFile::encodeName(file);
    if (QFileInfo(file).isDir()) return SysError(EISDIR);
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) return SysError(errno);
    if (fd >= 0) ::close(fd);
    QByteArray probe = QFile::encodeName(QFileInfo(file).absolutePath()) + "/.t10-probe-XXXXXX";
    fd = ::mkstemp(probe.data());
    if (fd < 0) return SysError(errno);
    const QByteArray room(int(QFileInfo(file).size()) + 4096, '\n');
    const int err = WriteAllSynced(fd, room.constData(), room.size());
    ::close(fd);
    ::unlink(probe.constData());
    return SysError(err != 0 ? err : EIO);
}

// The key as QSettings keeps it: no empty parts, no leading or trailing slash.
QString NormalKey(const QString &key)
{
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return k.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool WithinKey(const QString &key, const QString &prefix)
{
    return prefix.isEmpty() || key == prefix ||
           (key.size() > prefix.size() && key.startsWith(prefix) && key.at(prefix.size()) == QLatin1Char('/'));
}

struct TOp {
    QString key;
    QVariant value;  // invalid: remove the key and everything below it
};

int g_delayMs = 150;
std::mutex g_observerMutex;
std::function<void()> g_writeObserver;

void ObserveWrite()
{
    std::function<void()> observer;
    {
        std::lock_guard lock(g_observerMutex);
        observer = g_writeObserver;
    }
    if (observer) observer();
}
}  // namespace

// One settings file of the process. Every member is guarded by m_mutex; the
// disk is written under m_ioMutex only, one write at a time.
class TSettingsStore : public QObject {
public:
    TSettingsStore(const QString &org, const QString &app) : m_org(org), m_app(app)
    {
        const QSettings s(QSettings::NativeFormat, QSettings::UserScope, org, app);
        m_file = s.fileName();
        CreatePrivate(m_file);
        for (const QString &k : s.allKeys()) m_values.insert(k, s.value(k));
        if (auto *a = QCoreApplication::instance()) moveToThread(a->thread());
        m_timer.moveToThread(thread());
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { StartWrite(); });
    }

    static TSettingsStore *Of(const QString &org, const QString &app);
    static std::vector<TSettingsStore *> All();

    QString FileName() const { return m_file; }

    bool Contains(const QString &key) const
    {
        std::lock_guard lock(m_mutex);
        return m_values.contains(key);
    }
    QVariant Value(const QString &key) const
    {
        std::lock_guard lock(m_mutex);
        return m_values.value(key);
    }
    QStringList ChildKeys(const QString &group) const
    {
        std::lock_guard lock(m_mutex);
        QStringList out;
        const QString prefix = group.isEmpty() ? QString() : group + QLatin1Char('/');
        for (auto it = m_values.lowerBound(prefix); it != m_values.cend() && it.key().startsWith(prefix); ++it)
            if (it.key().indexOf(QLatin1Char('/'), prefix.size()) < 0) out << it.key().mid(prefix.size());
        return out;
    }

    void Set(const QString &key, const QVariant &value)
    {
        {
            std::lock_guard lock(m_mutex);
            if (value.isValid()) {
                m_values.insert(key, value);
            } else {
                for (auto it = m_values.begin(); it != m_values.end();)
                    it = WithinKey(it.key(), key) ? m_values.erase(it) : std::next(it);
            }
            Queue(m_pending, {key, value});
        }
        Changed();
    }

    // The write of every pending change, on the calling thread.
    bool WriteNow(QString *reason)
    {
        std::lock_guard io(m_ioMutex);
        std::vector<TOp> ops;
        {
            std::lock_guard lock(m_mutex);
            ops.swap(m_pending);
        }
        QString why;
        const bool ok = WriteOps(ops, why);
        if (!ok) Requeue(ops);
        if (reason) *reason = why;
        return ok;
    }

    void StartWrite()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_writing || m_pending.empty()) return;
            m_writing = true;
        }
        // The process's end waits for the write (it may use what exit() destroys).
        std::thread([this, hold = std::make_shared<TExitHold>()]() mutable {
            std::unique_lock io(m_ioMutex);
            std::vector<TOp> ops;
            {
                std::lock_guard lock(m_mutex);
                ops.swap(m_pending);
            }
            QString why;
            const bool ok = ops.empty() || WriteOps(ops, why);
            if (!ok) NoteFailure(m_file, why);
            bool again = false;
            {
                // Still under m_ioMutex: no later write can come before the failed changes.
                std::lock_guard lock(m_mutex);
                if (!ok) Requeue(ops, false);
                m_writing = false;
                // Changes made meanwhile get their own write; a failed one waits for the next change.
                again = ok && !m_pending.empty();
            }
            io.unlock();
            m_idle.notify_all();
            if (again) PostToThreadOf(this, [this] { Changed(); });
            hold.reset();
        }).detach();
    }

    void WaitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_writing; });
    }

    // Drops what is not yet written and writes nothing more (the store is forgotten).
    void Abandon()
    {
        m_timer.stop();
        std::lock_guard lock(m_mutex);
        m_pending.clear();
    }

    bool HasPending() const
    {
        std::lock_guard lock(m_mutex);
        return !m_pending.empty();
    }

    static void NoteFailure(const QString &file, const QString &reason);

private:
    QString m_org, m_app, m_file;
    mutable std::mutex m_mutex;
    std::mutex m_ioMutex;
    std::condition_variable m_idle;
    QMap<QString, QVariant> m_values;
    std::vector<TOp> m_pending;
    bool m_writing = false;
    QTimer m_timer;

    // A change of a value replaces an earlier change of the same value; a
    // removal stays, since it may also have removed what lies below the key.
    static void Queue(std::vector<TOp> &ops, TOp op)
    {
        std::erase_if(ops, [&](const TOp &o) { return o.key == op.key && o.value.isValid(); });
        ops.push_back(std::move(op));
    }

    // Changes whose write failed go before those made since.
    void Requeue(const std::vector<TOp> &failed, bool lock = true)
    {
        std::unique_lock guard(m_mutex, std::defer_lock);
        if (lock) guard.lock();
        std::vector<TOp> later;
        later.swap(m_pending);
        for (const TOp &o : failed) Queue(m_pending, o);
        for (const TOp &o : later) Queue(m_pending, o);
    }

    void Changed()
    {
        if (QThread::currentThread() != thread()) {
            PostToThreadOf(this, [this] { Changed(); });
            return;
        }
        if (!m_timer.isActive()) m_timer.start(g_delayMs);
    }

    bool WriteOps(const std::vector<TOp> &ops, QString &why) const
    {
        ObserveWrite();
        CreatePrivate(m_file);
        bool ok = true;
        {
            QSettings s(QSettings::NativeFormat, QSettings::UserScope, m_org, m_app);
            for (const TOp &o : ops) {
                if (o.value.isValid())
                    s.setValue(o.key, o.value);
                else
                    s.remove(o.key);
            }
            s.sync();
            ok = s.status() == QSettings::NoError;
        }
        Restrict(m_file);
        if (!ok) why = WhyNotWritable(m_file);
        return ok;
    }
};

namespace {
std::mutex g_storesMutex;
QHash<QString, TSettingsStore *> &Stores()
{
    static auto *stores = new QHash<QString, TSettingsStore *>;  // kept to the process's end
    return *stores;
}

std::mutex g_failureMutex;
bool g_failed = false, g_failureTaken = false;
QString g_failedFile, g_failureReason;

void WriteAtEnd() { T10Settings::WriteNow(); }

std::once_flag g_endHooks;
// The end of a normal run writes what is pending at the application's end; exit()
// (a lost display) runs no post routine, so the same is done at exit too.
void SetEndHooks()
{
    std::call_once(g_endHooks, [] {
        std::atexit(WriteAtEnd);
        qAddPostRoutine(WriteAtEnd);
    });
}

// The background writer of whole files.
std::mutex g_filesMutex;
std::condition_variable g_filesIdle;
QMap<QString, QByteArray> g_fileQueue;
bool g_fileWriting = false;

void WriteQueuedFiles(std::shared_ptr<TExitHold> hold)
{
    std::unique_lock lock(g_filesMutex);
    while (!g_fileQueue.isEmpty()) {
        const QString path = g_fileQueue.firstKey();
        const QByteArray bytes = g_fileQueue.take(path);
        lock.unlock();
        QSaveFile f(path);
        const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
        if (!ok) TSettingsStore::NoteFailure(path, f.errorString());
        lock.lock();
    }
    g_fileWriting = false;
    g_filesIdle.notify_all();
    lock.unlock();
    hold.reset();
}

void WaitForFiles()
{
    std::unique_lock lock(g_filesMutex);
    g_filesIdle.wait(lock, [] { return !g_fileWriting; });
}
}  // namespace

TSettingsStore *TSettingsStore::Of(const QString &org, const QString &app)
{
    std::lock_guard lock(g_storesMutex);
    const QString id = org + QLatin1Char('/') + app;
    TSettingsStore *&s = Stores()[id];
    if (!s) {
        s = new TSettingsStore(org, app);
        if (QCoreApplication::instance()) SetEndHooks();
    }
    return s;
}

std::vector<TSettingsStore *> TSettingsStore::All()
{
    std::lock_guard lock(g_storesMutex);
    std::vector<TSettingsStore *> out;
    for (TSettingsStore *s : Stores()) out.push_back(s);
    return out;
}

void TSettingsStore::NoteFailure(const QString &file, const QString &reason)
{
    std::lock_guard lock(g_failureMutex);
    if (g_failed) return;
    g_failed = true;
    g_failedFile = file;
    g_failureReason = reason;
}

namespace T10Settings {
void SetWriteDelayMs(int ms) { g_delayMs = ms; }
int WriteDelayMs() { return g_delayMs; }

void WriteSoon()
{
    for (TSettingsStore *s : TSettingsStore::All()) s->StartWrite();
}

void WriteFileLater(const QString &path, const QByteArray &bytes)
{
    std::lock_guard lock(g_filesMutex);
    g_fileQueue.insert(path, bytes);
    if (g_fileWriting) return;
    g_fileWriting = true;
    std::thread(WriteQueuedFiles, std::make_shared<TExitHold>()).detach();
}

bool WriteNow()
{
    WaitForFiles();
    bool ok = true;
    for (TSettingsStore *s : TSettingsStore::All()) {
        if (!s->HasPending()) {
            s->WaitIdle();
            if (!s->HasPending()) continue;
        }
        QString why;
        if (!s->WriteNow(&why)) {
            TSettingsStore::NoteFailure(s->FileName(), why);
            ok = false;
        }
    }
    return ok;
}

bool WriteNowTurning()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return WriteNow();
    std::atomic<bool> ok = true;
    QEventLoop loop;
    std::thread writer([&] {
        ok = WriteNow();
        PostToThreadOf(&loop, [&loop] { loop.quit(); });
    });
    const TExitJoin joinAtExit(writer);  // exit() inside the loop leaves this frame as it is
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    writer.join();
    return ok;
}

void SetWriteObserver(std::function<void()> observer)
{
    std::lock_guard lock(g_observerMutex);
    g_writeObserver = std::move(observer);
}

void WaitIdle()
{
    WaitForFiles();
    for (TSettingsStore *s : TSettingsStore::All()) s->WaitIdle();
}

bool TakeWriteFailure(QString &file, QString &reason)
{
    std::lock_guard lock(g_failureMutex);
    if (!g_failed || g_failureTaken) return false;
    g_failureTaken = true;
    file = g_failedFile;
    reason = g_failureReason;
    return true;
}

void ForgetStores()
{
    WaitForFiles();
    for (TSettingsStore *s : TSettingsStore::All()) s->WaitIdle();
    std::lock_guard lock(g_storesMutex);
    // Not deleted: a settings object made before may still point at one.
    for (TSettingsStore *s : Stores()) s->Abandon();
    Stores().clear();
}

void ResetWriteFailure()
{
    std::lock_guard lock(g_failureMutex);
    g_failed = g_failureTaken = false;
    g_failedFile.clear();
    g_failureReason.clear();
}
}  // namespace T10Settings

TRegistry::TRegistry(const QString &key)
{
    QStringList parts = NormalKey(key).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare("Software", Qt::CaseInsensitive) == 0) parts.removeFirst();
    const QString org = parts.value(0, QStringLiteral("Velmo"));
    const QString app = parts.value(1, QStringLiteral("Tovra10"));
    m_group = parts.mid(2).join(QLatin1Char('/'));
    m_store = TSettingsStore::Of(org, app);
}

QString TRegistry::FullKey(const QString &name) const
{
    const QString n = NormalKey(name);
    if (m_group.isEmpty()) return n;
    return n.isEmpty() ? m_group : m_group + QLatin1Char('/') + n;
}

QString TRegistry::FileName() const { return m_store->FileName(); }

bool TRegistry::ValueExists(const QString &name) const { return m_store->Contains(FullKey(name)); }

QVariant TRegistry::Read(const QString &name, const QVariant &def) const
{
    const QVariant v = m_store->Value(FullKey(name));
    return v.isValid() ? v : def;
}

QString TRegistry::ReadString(const QString &name, const QString &def) const
{
    const QVariant v = m_store->Value(FullKey(name));
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return def;
    return v.toString();
}

QByteArray TRegistry::ReadBinary(const QString &name) const
{
    const QVariant v = m_store->Value(FullKey(name));
    if (v.typeId() != QMetaType::QByteArray) return QByteArray();
    return v.toByteArray();
}

QStringList TRegistry::ChildKeys() const { return m_store->ChildKeys(m_group); }

void TRegistry::NoteOriginal(const QString &key)
{
    if (!m_original.contains(key)) m_original.insert(key, m_store->Value(key));
}

void TRegistry::Write(const QString &name, const QVariant &value)
{
    const QString key = FullKey(name);
    NoteOriginal(key);
    m_store->Set(key, value.isValid() ? value : QVariant(QString()));
}

void TRegistry::Remove(const QString &name)
{
    const QString key = FullKey(name);
    if (key.isEmpty() || !m_store->ChildKeys(key).isEmpty()) {
        // A whole key: its values are not kept for a failed write.
        m_store->Set(key, QVariant());
        return;
    }
    NoteOriginal(key);
    m_store->Set(key, QVariant());
}

bool TRegistry::Sync()
{
    const bool ok = m_store->WriteNow(nullptr);
    if (!ok) {
        for (auto it = m_original.cbegin(); it != m_original.cend(); ++it) m_store->Set(it.key(), it.value());
    }
    m_original.clear();
    return ok;
}
