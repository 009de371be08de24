// The centre lines a V-bit carves in spline outlines drawn as centre lines
// (text and vector patterns): the Voronoi chains inside each group of outlines
// (one group per character), turned into raster tool paths with depths.
#pragma once

#include "curves/PointPath.h"
#include "geometry/SegmentChain.h"

#include <QList>

class Bit;

class CenterlinePointPath : public PointPath {
public:
    CenterlinePointPath(const SplineData* data, Bit* bit);
    // The polylines as one group.
    CenterlinePointPath(const Polylines& polylines, Bit* bit);
    ~CenterlinePointPath() override;

    // The centre-line raster paths (a copy of the cached list). None, with
    // lastError() saying why, when there is no bit or the bit has no depth
    // for a width the strokes need.
    PathList getPaths(int scale, double unitsPerInch, bool, bool, bool) const override;
    // The chains inside the regions of one group of doubled polylines, in
    // board units again; the caller owns them. Empty, with lastError() set,
    // when there is no bit. A vector group's region is judged by its mask
    // alone: a chain survives when no tested point lies outside the region
    // and at least one lies inside it.
    virtual QList<Voronoi::SegmentChain*> genCenterlines(const Polylines& doubled) const;

    void initGroupCounts(const SplineData* data);
    const QList<int>& groupCounts() const { return m_groupCounts; }
    Bit* bit() const { return m_bit; }

protected:
    CenterlinePointPath(const CenterlinePointPath&) = default;

    // A polyline in doubled coordinates with midpoints between its points;
    // with everyPoint clear, points closer than one doubled unit are skipped.
    static QList<TykMath::Point2d> doubled(const QList<TykMath::Point2d>& line, bool everyPoint);
    bool missingBit() const;

    QList<int> m_groupCounts;
    mutable Bit* m_bit = nullptr; // not owned; dropped when the bit is deleted
    double m_depthLimit = 0;      // inches; 0 for the bit's full depth
    bool m_vectorGroup = false;
    mutable PathList m_centerlinePaths;
};
