// The outline operations a carving reaches from below (its path offset and simplify
// commands), installed at start-up.
#pragma once

#include "carving/CarvingPathOps.h"

class PathOpsService : public CarvingPathOps {
public:
    bool offsetCarving(Carving* carving, double distance, int cornerStyle) override;
    bool simplifyCarving(Carving* carving, double tolerance, double cornerAngle) override;

    // Installs the one process-wide service (idempotent).
    static void install();
};
