#include "platform/ExitHold.h"
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {
struct THolds {
    std::mutex mutex;
    std::condition_variable released;
    int count = 0;
};

// Made before the exit handler is registered, so it is destroyed after it ran.
THolds &Holds()
{
    static THolds holds;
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

void WaitExitHolds()
{
    THolds &h = Holds();
    std::unique_lock lock(h.mutex);
    h.released.wait(lock, [&] { return h.count == 0; });
}
