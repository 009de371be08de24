// The carving path operations service.
#include "paths/ops/PathOpsService.h"

#include "paths/ops/Offset.h"
#include "paths/ops/Simplify.h"

// Forwards a carving's offset and simplify requests to the free functions of the same names, and
// reports a returned carving as true and null as false.
bool PathOpsService::offsetCarving(Carving* carving, double distance, int cornerStyle)
{
    return ::offsetCarving(carving, distance, cornerStyle) != nullptr;
}

bool PathOpsService::simplifyCarving(Carving* carving, double tolerance, double cornerAngle)
{
    return ::simplifyCarving(carving, tolerance, cornerAngle) != nullptr;
}

void PathOpsService::install()
{
    // Static, so the registered pointer stays valid after install returns.
    static PathOpsService service;
    CarvingPathOps::setInstance(&service);
}
