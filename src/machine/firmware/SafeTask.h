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
    // High loads reported by the board, and stops of the safety task; a
    // run starts them at 0.
    static inline unsigned _overloadCount = 0;
    static inline unsigned _stopCount = 0;
};
