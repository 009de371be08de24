// What the board asks of the main window: to stop following the progress of
// its render tasks once they are done. The main window implements it and
// installs it at start-up; without one there is no main window to tell.
#pragma once

class OfflineTask;

class BoardHost {
public:
    virtual ~BoardHost();

    // Not owned; null removes the registration.
    static void setInstance(BoardHost* host);
    static BoardHost* instance();

    virtual void untrackTask(const OfflineTask* task) = 0;
};
