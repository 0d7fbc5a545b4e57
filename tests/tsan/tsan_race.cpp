// The thread checker's own set-up, one case per run (the argument):
//   race:     an int written by a thread of ours and by a timer's lambda on the
//             UI thread; the checker must report it with the suppressions in use
//             (the UI thread's stack runs through Qt's libraries, as every
//             timer, event and slot of ours does);
//   handover: data made on a worker and read by the call it hands to the UI
//             thread (PostToThreadOf); Qt's queue orders the two, and the checker
//             must see that order, so nothing is reported.
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include "platform/QueuedCall.h"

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

int Race(QCoreApplication &app)
{
    std::thread worker(WriteOnWorker);
    QTimer::singleShot(0, &app, [] {
        WriteOnUiThread();
        QCoreApplication::quit();
    });
    app.exec();
    worker.join();
    return g_racy == 2 ? 0 : 1;
}

// Many hand-overs while the UI thread keeps turning its loop, so that some are
// taken before the worker's wake-up of the loop.
int Handover(QCoreApplication &app)
{
    constexpr int Calls = 300;
    int taken = 0;
    long sum = 0;
    QTimer turning;  // the loop never sleeps
    turning.start(0);
    std::thread worker([&] {
        for (int i = 0; i < Calls; ++i) {
            auto made = std::make_unique<int>(i);
            PostToThreadOf(&app, [&, made = std::shared_ptr<int>(std::move(made)), text = QString::number(i)] {
                sum += *made + text.toInt();
                if (++taken == Calls) QCoreApplication::quit();
            });
        }
    });
    app.exec();
    worker.join();
    return sum == long(Calls) * (Calls - 1) ? 0 : 1;
}
}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "handover") == 0) return Handover(app);
    return Race(app);
}
