// A background task that only gathers children, so that a board can cancel,
// wait on and report the progress of its render tasks as one.
#pragma once

#include "core/OfflineTask.h"

class TaskGroup : public OfflineTask {
public:
    explicit TaskGroup(OfflineTask* parent = nullptr);
    ~TaskGroup() override;

    // Sums the children; the text of a running child becomes the group's text.
    // Takes the pool lock, so a group never sits under another group.
    void progress(unsigned* done, unsigned* total, QString* text) const override;
    bool run() override;

    // Cancels the group, releases every descendant and makes the group New
    // again so it can be filled and submitted anew.
    void clear();
};
