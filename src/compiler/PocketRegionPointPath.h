// The tool path that clears a region to its floor with a pocketing bit: the
// bit's centre runs in concentric loops one stepover apart from the wall
// inward, the loops of each separate area are linked into one path, and the
// path is repeated once per depth pass.
#pragma once

#include "compiler/PocketGeometry.h"
#include "curves/PointPath.h"

#include <QString>

class Bit;

class PocketRegionPointPath : public PointPath {
public:
    // 0: each linked path is reversed, so cutting starts at the innermost
    // loop and ends on the wall; any other value starts on the wall.
    using Strategy = qint32;

    // How the last rebuild linked its loops (diagnostics and tests).
    struct LinkReport {
        int loops = 0;
        int connectors = 0;
        int bowed = 0;
        int straight = 0;
        int lifted = 0;
        int notTangent = 0;
        QString lastReason;
    };

    PocketRegionPointPath(const Polylines& loops, Bit* bit, double depth, double maxPassDepth, double stepOver,
                          Strategy strategy);
    ~PocketRegionPointPath() override;

    PointPath* clone() const override { return new PocketRegionPointPath(*this); }

    // The depth passes of the clearing paths (a copy of the cached list):
    // x and y in board units, z the depth below the surface in board units,
    // 0 for a move at the surface. Rebuilt when dirty or at another scale.
    // Empty, with a log line, without a live bit or for a region too large
    // to grid.
    PathList getPaths(int scale, double unitsPerInch, bool multiPass, bool ccw, bool roughing) const override;

    // A new path of the scale through the path's points from last to first.
    static Path* reversePath(const Path* path, int scale);

    void markDirty() { m_dirty = true; }
    const LinkReport& linkReport() const { return m_report; }

    mutable Bit* bit = nullptr;  // not owned; dropped when the bit is deleted
    double depth = 0;            // inches
    double maxPassDepth = 0;     // inches; 0: one pass
    double stepOver = 0;         // percent of the bit's radius
    double outlineOffset = 0;    // inches; 0 derives the clearance from the bit
    Strategy strategy = 0;
    Polylines wallLoops;         // exact walls offered by the owner, board units
    double wallAllowance = 0;    // inches left on the wall by a roughing pass

protected:
    PocketRegionPointPath(const PocketRegionPointPath&) = default;

private:
    Pocket::Loop exactWall(const Polylines& walls, const Pocket::Loop& traced, bool ccw) const;
    Pocket::Loop link(std::vector<Pocket::Loop>& loops, unsigned label, double res,
                      const Pocket::Grid& area) const;

    mutable LinkReport m_report;
};
