// The single-instance guard: an exclusive lock (flock) on a file named after
// the program in the user's runtime folder. The lock lives as long as the
// open file, so a crashed instance leaves no stale guard behind.
#pragma once
#include <QString>

class TSingleInstance {
public:
    TSingleInstance() = default;
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance &) = delete;
    TSingleInstance &operator=(const TSingleInstance &) = delete;

    // The lock file of a guard name: <runtime folder>/<name>.lock, or, without
    // a runtime folder, <temp folder>/<name>-<uid>.lock.
    static QString LockPath(const QString &name);

    // Takes the guard; false when another process holds it (or the lock file
    // cannot be opened: then *error says why).
    bool Acquire(const QString &name, QString *error = nullptr);
    bool AcquirePath(const QString &lockPath, QString *error = nullptr);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
