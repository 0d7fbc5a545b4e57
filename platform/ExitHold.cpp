/*
 * Keeps the process from ending while its own threads still work. Holds are counted, and joins and
 * stops are listed, in one shared record under one mutex. At exit, or when called directly,
 * WaitExitHolds runs the stops, waits for the count to reach zero and then joins the listed
 * threads.
 */
#include "platform/ExitHold.h"
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {
struct THolds {
    std::mutex mutex;
    std::condition_variable released;
    int count = 0;
    std::vector<std::thread *> joins;
    std::vector<void (*)()> stops;
};

// Never destroyed: a held thread may release its hold while the exit handlers run.
THolds &Holds()
{
    static THolds &holds = *new THolds;
    // Registers the wait once, at the first use of the record.
    static const bool registered = (std::atexit(WaitExitHolds), true);
    (void)registered;
    return holds;
}
}  // namespace

TExitHold::TExitHold()
{
    THolds &h = Holds();
    std::lock_guard lock(h.mutex);
    ++h.count;
}

TExitHold::~TExitHold()
{
    THolds &h = Holds();
    std::lock_guard lock(h.mutex);
    if (--h.count == 0) h.released.notify_all();
}

TExitJoin::TExitJoin(std::thread &thread) : m_thread(thread)
{
    THolds &h = Holds();
    std::lock_guard lock(h.mutex);
    h.joins.push_back(&m_thread);
}

TExitJoin::~TExitJoin()
{
    THolds &h = Holds();
    std::lock_guard lock(h.mutex);
    std::erase(h.joins, &m_thread);
}

void AddExitStop(void (*stop)())
{
    THolds &h = Holds();
    std::lock_guard lock(h.mutex);
    if (std::find(h.stops.begin(), h.stops.end(), stop) == h.stops.end()) h.stops.push_back(stop);
}

void WaitExitHolds()
{
    THolds &h = Holds();
    std::vector<void (*)()> stops;
    {
        std::lock_guard lock(h.mutex);
        stops = h.stops;
    }
    // The stops run from a copy without the mutex, since a stop may itself lead to a hold being
    // released, which needs it.
    for (void (*stop)() : stops) stop();
    std::vector<std::thread *> joins;
    {
        std::unique_lock lock(h.mutex);
        h.released.wait(lock, [&] { return h.count == 0; });
        joins = h.joins;
    }
    // Only the thread that registered them gets here with them registered (exit() left its frame).
    for (std::thread *t : joins)
        if (t->joinable() && t->get_id() != std::this_thread::get_id()) t->join();
}
