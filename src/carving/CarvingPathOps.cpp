// The process-wide path operations of carvings.
#include "carving/CarvingPathOps.h"

namespace {
CarvingPathOps* installed = nullptr;
}

CarvingPathOps::~CarvingPathOps()
{
    // The check matters when another object has been installed since: destroying the old one must
    // leave its successor in place.
    if (installed == this)
        installed = nullptr;
}

CarvingPathOps* CarvingPathOps::instance()
{
    return installed;
}

void CarvingPathOps::setInstance(CarvingPathOps* ops)
{
    installed = ops;
}
