// The installed shape operations of the carving tree.
#include "carving/CarvingShapeOps.h"

#include <atomic>

namespace {
std::atomic<CarvingShapeOps*> s_ops{nullptr};
}

CarvingShapeOps::~CarvingShapeOps()
{
    // The exchange writes to its expected value, so it needs a variable. It clears the pointer
    // only if this object is still installed; a successor stays in place.
    CarvingShapeOps* self = this;
    s_ops.compare_exchange_strong(self, nullptr);
}

CarvingShapeOps* CarvingShapeOps::instance()
{
    return s_ops;
}

// Doesn't take ownership: a replaced object isn't deleted, and null uninstalls.
void CarvingShapeOps::setInstance(CarvingShapeOps* ops)
{
    s_ops = ops;
}

void CarvingShapeOps::setTrajectoryDirty(PatternTrajectory*)
{
}

Pattern CarvingShapeOps::envelopePattern(Envelope*)
{
    return Pattern();
}

SplineData* CarvingShapeOps::deformedSplines(Envelope*)
{
    return nullptr;
}

Pattern CarvingShapeOps::trajectoryPattern(PatternTrajectory*, int* x, int* y)
{
    // Either pointer may be null.
    if (x)
        *x = 0;
    if (y)
        *y = 0;
    return Pattern();
}

void CarvingShapeOps::refreshTrajectory(PatternTrajectory*)
{
}

void CarvingShapeOps::checkTrajectoryBoard(CarvingBoard*)
{
}
