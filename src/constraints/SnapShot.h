// The values a successful solve of a drag moved, so that the next solve of the
// same drag starts from them.
#pragma once

#include "constraints/DynList.h"

class ConsVar;
class Solver;

class SnapShot {
public:
    struct Edit {
        ConsVar* var = nullptr;
        double x = 0.0; // or the value
        double y = 0.0;
    };

    SnapShot() = default;
    void clear() { used = 0; }
    void record(const Solver* solver);

    DynList<Edit> edits{true, false};
    int used = 0;
};
