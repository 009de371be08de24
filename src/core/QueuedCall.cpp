#include "core/QueuedCall.h"

namespace QueuedCall {

std::mutex& handOverLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace QueuedCall
