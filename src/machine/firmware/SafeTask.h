// Records the firmware operation currently running, process-wide.
#pragma once

#include "machine/stream/StreamFormat.h"

#include <cstdint>

class SafeTask {
public:
    // Stores the operation and returns the one it replaces.
    static OperationsEnum setOp(OperationsEnum op)
    {
        auto previous = OperationsEnum(_op);
        _op = op;
        return previous;
    }
    static OperationsEnum op() { return OperationsEnum(_op); }

    static inline uint16_t _op = OP_NONE;
};
