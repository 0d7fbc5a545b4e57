/*
 * Checks that a lock file admits one holder at a time, using real processes made with fork. The
 * parent holds the lock while a child tries it, or a child holds it while the parent tries. Exit
 * codes and a pipe carry the results back.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>
#include "platform/SingleInstance.h"

namespace {

// Runs the guard in a child process: its exit code 0 means granted, 1 refused.
int TryInChild(const QString &lockPath)
{
    const QByteArray path = lockPath.toLocal8Bit();
    const pid_t pid = fork();
    if (pid == 0) {
        TSingleInstance g;
        // _exit ends the child without running the test program's exit handlers or flushing output
        // buffers copied from the parent.
        _exit(g.AcquirePath(QString::fromLocal8Bit(path)) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SingleInstance, SecondProcessRefusedWhileFirstHolds)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath("Tovra10.lock");
    TSingleInstance first;
    ASSERT_TRUE(first.AcquirePath(lock));
    EXPECT_EQ(TryInChild(lock), 1);
    // A second guard in the same process is refused too, so the lock belongs to the object and not
    // to the process.
    TSingleInstance sameProcess;
    EXPECT_FALSE(sameProcess.AcquirePath(lock));
    first.Release();
    EXPECT_EQ(TryInChild(lock), 0);
}

TEST(SingleInstance, GrantedAfterHolderDies)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath("Tovra10.lock");
    const QByteArray path = lock.toLocal8Bit();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        TSingleInstance g;
        const char ok = g.AcquirePath(QString::fromLocal8Bit(path)) ? 'y' : 'n';
        // The byte tells the parent that the lock has been tried; without it the parent could get
        // there first.
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        for (;;) pause();
    }
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    ASSERT_EQ(got, 'y');
    TSingleInstance second;
    EXPECT_FALSE(second.AcquirePath(lock));
    kill(holder, SIGKILL);  // a crash: nothing is cleaned up
    // Waiting until the child is gone ensures that the kernel has closed its files before the next
    // attempt.
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(second.AcquirePath(lock));
    close(ready[0]);
    close(ready[1]);
}

TEST(SingleInstance, LockPathInRuntimeFolder)
{
    const QString p = TSingleInstance::LockPath("Tovra10");
    EXPECT_TRUE(p.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR"))) << p.toStdString();
    EXPECT_TRUE(p.endsWith("/Tovra10.lock"));
    QString error;
    TSingleInstance g;
    EXPECT_FALSE(g.AcquirePath("/nonexistent-dir/x.lock", &error));
    EXPECT_FALSE(error.isEmpty());
}
