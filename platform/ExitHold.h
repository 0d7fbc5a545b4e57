// Work on threads of our own that the process waits for at its end, however
// it ends: a return from main as well as exit() (a lost display), which runs
// no application post routine, leaves the frames under it as they are and
// destroys the statics such work may use.
#pragma once
#include <thread>

// Held while a detached job runs; the process's end waits until no hold is left.
class TExitHold {
public:
    TExitHold();
    ~TExitHold();
    TExitHold(const TExitHold &) = delete;
    TExitHold &operator=(const TExitHold &) = delete;
};

// While it lives, the thread (owned by a frame that exit() may leave) is
// joined at exit if it still is joinable then; its owner joins it as usual.
class TExitJoin {
public:
    explicit TExitJoin(std::thread &thread);
    ~TExitJoin();
    TExitJoin(const TExitJoin &) = delete;
    TExitJoin &operator=(const TExitJoin &) = delete;

private:
    std::thread &m_thread;
};

// What ends held work at once (a helper's kill): run at the start of every wait for the holds,
// before the wait, whatever order the stops and the holds were made in.
void AddExitStop(void (*stop)());

// Runs the stops, waits until every hold is released and joins the threads registered (also
// run at exit). What the holds and stops use lives on after it: a thread still ending its
// work after its hold touches nothing destroyed.
void WaitExitHolds();
