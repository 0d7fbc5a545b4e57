// The settings store in place of the per-user registry: a registry key such as
// "Software\Velmo\Tovra10\pos" maps to QSettings(organisation "Velmo",
// application "Tovra10") and the group "pos". The file is kept at mode 0600.
//
// One store per settings file for the process, read once. Writes change the
// store at once and reach the disk coalesced, off the calling thread (a short
// delay after the first change, and at the application's end); Sync() puts
// them on disk at once for what must be there before the program goes on.
#pragma once
#include <functional>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class TSettingsStore;

class TRegistry {
public:
    // key: "Software\<maker>\<program>[\<sub>...]" (backslashes or slashes).
    explicit TRegistry(const QString &key);

    bool ValueExists(const QString &name) const;
    QVariant Read(const QString &name, const QVariant &def = QVariant()) const;
    QString ReadString(const QString &name, const QString &def = QString()) const;
    QByteArray ReadBinary(const QString &name) const;  // empty when absent or not binary
    void Write(const QString &name, const QVariant &value);
    void WriteBinary(const QString &name, const QByteArray &value) { Write(name, QVariant(value)); }
    // An empty name removes the whole key.
    void Remove(const QString &name);
    QStringList ChildKeys() const;
    // Writes every pending change to the file now and restricts it to its
    // owner. False when the file could not be written (read-only, immutable,
    // disk full): the values written or removed through this object are then
    // as they were, in memory too, so that no later write puts them on disk.
    bool Sync();

    QString FileName() const;

private:
    TSettingsStore *m_store;
    QString m_group;
    QHash<QString, QVariant> m_original;  // values before this object changed them (invalid: absent)
    QString FullKey(const QString &name) const;
    void NoteOriginal(const QString &key);
};

namespace T10Settings {
// The delay between the first unsaved change and its background write.
void SetWriteDelayMs(int ms);
int WriteDelayMs();
// Starts the background write of every store now (at a window's close).
void WriteSoon();
// Writes every pending change on the calling thread and waits for writes in
// progress (the application's end). False when a file could not be written.
bool WriteNow();
// WriteNow on a thread of its own while the calling thread's event loop turns
// (user input held back): a window's close sees the settings on disk and told
// a failure without the thread waiting on the disk. Off the application's
// thread, or without an application, it is WriteNow.
bool WriteNowTurning();
// Runs on the writing thread before each settings file is written (tests).
void SetWriteObserver(std::function<void()> observer);
// Waits until no background write runs or waits.
void WaitIdle();
// A small file of the settings' kind (a name list) written whole, safely, on
// a thread of its own; a later write of the same file replaces one not yet
// begun. A failure counts as a failed settings write.
void WriteFileLater(const QString &path, const QByteArray &bytes);
// The first background write that failed this session, once: the file and the
// system's reason. False when there is none or it was already taken.
bool TakeWriteFailure(QString &file, QString &reason);
// Waits for writes in progress, drops changes not yet written and lets the
// next use of each settings file read it afresh (tests: a settings folder per test).
void ForgetStores();
// Forgets that a failure was taken (tests).
void ResetWriteFailure();
}
