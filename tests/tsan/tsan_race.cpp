// A deliberate race for the thread checker's own set-up: an int written by a
// thread of ours and by a timer's lambda on the UI thread. The checker must
// report it with the suppressions in use (the UI thread's stack runs through
// Qt's libraries, as every timer, event and slot of ours does).
#include <atomic>
#include <thread>
#include <QCoreApplication>
#include <QTimer>

namespace {
int g_racy = 0;
std::atomic<bool> g_written{false};  // relaxed only: no order for the checker

void WriteOnWorker()
{
    g_racy = 1;
    g_written.store(true, std::memory_order_relaxed);
}

void WriteOnUiThread()
{
    while (!g_written.load(std::memory_order_relaxed)) std::this_thread::yield();
    g_racy = 2;
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::thread worker(WriteOnWorker);
    QTimer::singleShot(0, &app, [] {
        WriteOnUiThread();
        QCoreApplication::quit();
    });
    app.exec();
    worker.join();
    return g_racy == 2 ? 0 : 1;
}
