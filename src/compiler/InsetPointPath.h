// The wall pass of a region: one loop of the bit's centre along every wall
// of every area the bit can reach, just inside the band of one bit radius
// plus one cell that its centre must not enter.
#pragma once

#include "compiler/PocketGeometry.h"
#include "curves/PointPath.h"

class Bit;

class InsetPointPath : public PointPath {
public:
    InsetPointPath(const Polylines& loops, Bit* bit, double depth, double maxPassDepth);
    ~InsetPointPath() override;

    PointPath* clone() const override { return new InsetPointPath(*this); }

    // The depth passes of the wall loops (a copy of the cached list), in
    // board units, rebuilt when dirty or at another scale; the last two
    // arguments are not used. Empty, with a log line, without a live bit or
    // for a region too large to grid.
    PathList getPaths(int scale, double unitsPerInch, bool multiPass, bool, bool) const override;

    void markDirty() { m_dirty = true; }

    mutable Bit* bit = nullptr; // not owned; dropped when the bit is deleted
    double depth = 0;        // inches
    double maxPassDepth = 0; // inches; 0: one pass

protected:
    InsetPointPath(const InsetPointPath&) = default;

private:
    Pocket::Loop link(const std::vector<Pocket::Loop>& loops) const;
};
