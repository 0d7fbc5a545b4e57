#include "platform/QueuedCall.h"
#include <mutex>
#include <QMetaObject>
#include <QObject>

// Qt's queue of posted calls is guarded inside Qt, which the thread checker does
// not see: it takes the call's captures, written on one thread and read on the
// other, for a race. Under the checker the hand-over also takes a lock of ours:
// the call is made and queued under it, and takes it before it runs.
#if defined(__SANITIZE_THREAD__)
#define T10_VISIBLE_HANDOVER 1
#else
#define T10_VISIBLE_HANDOVER 0
#endif

namespace {
#if T10_VISIBLE_HANDOVER
std::mutex g_handover;
#endif
}  // namespace

void PostToThreadOf(QObject *context, std::function<void()> job)
{
#if T10_VISIBLE_HANDOVER
    const std::lock_guard queued(g_handover);
#endif
    QMetaObject::invokeMethod(context, [job = std::move(job)] {
#if T10_VISIBLE_HANDOVER
        { const std::lock_guard seen(g_handover); }
#endif
        job();
    }, Qt::QueuedConnection);
}
