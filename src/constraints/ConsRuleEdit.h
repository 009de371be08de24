// One variable's change inside a candidate move of the solver; recycled
// through a process-wide free list rather than freed.
#pragma once

#include "constraints/DynList.h"

class ConsVar;

class ConsRuleEdit {
public:
    enum Axis { Both = 0, XOnly = 1, YOnly = 2 };

    static ConsRuleEdit* alloc();
    static DynList<ConsRuleEdit>& freeEdits();

    ConsVar* var = nullptr;
    int axis = Both;
    double newX = 0.0; // or the new value
    double newY = 0.0;
    double oldX = 0.0; // or the old value
    double oldY = 0.0;
    int oldLockX = 0; // or the value's old lock
    int oldLockY = 0;
};

template <> struct DynListDeleter<ConsRuleEdit> {
    // Owned edits go back to the free list.
    static void destroy(ConsRuleEdit* edit);
};
