// The closed point polylines of a spline outline with their box, handed out as
// raster paths at a requested scale; and the region mask, a grid labelled with
// the nesting level of the outline region each cell lies in.
#pragma once

#include "geometry/PathList.h"
#include "geometry/Point2d.h"
#include "geometry/Rect2d.h"
#include "geometry/Rect2di.h"

#include <QList>
#include <QString>

#include <vector>

class SplineData;

class PointPath {
public:
    using Polylines = QList<QList<TykMath::Point2d>>;

    explicit PointPath(const SplineData* data);
    explicit PointPath(const Polylines& polylines);
    virtual ~PointPath();
    PointPath& operator=(const PointPath&) = delete;

    // A copy of the same kind (region data copies its paths through this);
    // kinds that do not override it copy as a plain point path.
    virtual PointPath* clone() const;

    // The raster paths (a copy of the cached list). The number and the flags
    // serve the compiler's pocket and inset paths; the plain outline ignores them.
    virtual PathList getPaths(int scale, double unitsPerInch, bool, bool, bool) const;

    // Why the last getPaths gave no paths, empty when it did not fail.
    QString lastError() const { return m_error; }

    // The polylines of spline data: runs of items that join end to start,
    // sampled about every 0.4 units.
    static Polylines initPoints(const SplineData* data);
    static TykMath::Rect2d boundingBox(const Polylines& polylines);
    TykMath::Rect2d boundingBox() const { return m_box; }
    const Polylines& polylines() const { return m_polylines; }

    // A new array of width x height labels over the area (freed by the caller
    // with delete[]): 0 unreached, 1 an outline cell joined to no region, 2 the
    // region around everything, 3 inside the outermost outlines, 4 holes, and
    // so on. Null when checkTouching is set and two outlines touch, or the
    // area exceeds maskCellLimit() (MaxMaskCells by default).
    // Masks above this many cells (1 GiB) are refused with a log line: a
    // stray far-off point in an outline read from a file would otherwise ask
    // for an unbounded grid.
    static constexpr qint64 MaxMaskCells = qint64(1) << 28;
    // The budget genMask applies: MaxMaskCells unless a process lowered it.
    // A tool that must bound the work per input (the fuzz targets, where one
    // outline at the full budget takes a minute under the sanitizers) lowers
    // it once at start; values outside 1 to MaxMaskCells restore the default.
    static void limitMaskCells(qint64 cells);
    static qint64 maskCellLimit();
    static unsigned int* genMask(const Polylines& polylines, TykMath::Rect2di area, bool checkTouching);
    // The same labels into cells (resized to width x height); false where
    // genMask gives null. The vector form spares a caller that keeps the
    // labels in one a copy of the whole grid.
    static bool genMask(const Polylines& polylines, TykMath::Rect2di area, bool checkTouching,
                        std::vector<unsigned int>* cells);

protected:
    // Member by member; the cached paths are shared until either side rebuilds.
    PointPath(const PointPath&) = default;

    mutable PathList m_paths;
    TykMath::Rect2d m_box;
    Polylines m_polylines;
    mutable bool m_dirty = true;
    mutable int m_scale = 1;
    mutable QString m_error;
};
