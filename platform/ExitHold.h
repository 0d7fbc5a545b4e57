// Work on threads of our own that the process waits for at its end, however
// it ends: a return from main as well as exit() (a lost display), which runs
// no application post routine but destroys the statics such work may use.
#pragma once

// Held while a job runs; the process's end waits until no hold is left.
class TExitHold {
public:
    TExitHold();
    ~TExitHold();
    TExitHold(const TExitHold &) = delete;
    TExitHold &operator=(const TExitHold &) = delete;
};

// Waits until every hold is released (also run at exit).
void WaitExitHolds();
