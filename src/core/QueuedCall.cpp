#include "core/QueuedCall.h"

namespace QueuedCall {

std::mutex& handOverLock()
{
    // Never destroyed: a pool thread may still finish a call while the
    // process runs its exit handlers, and the lock must outlast it.
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

} // namespace QueuedCall
