// A call handed from one thread to the event loop of another.
#pragma once
#include <functional>

class QObject;

// Runs job on the thread of context at a turn of its event loop (a queued call), from any
// thread; dropped when context is destroyed first.
void PostToThreadOf(QObject *context, std::function<void()> job);
