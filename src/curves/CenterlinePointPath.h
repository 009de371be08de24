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

    // The centre-line raster paths (a copy of the cached list); none, with
    // lastError() set, when there is no bit or the bit has no depth for a width.
    PathList getPaths(int scale, double unitsPerInch, bool, bool, bool) const override;
    // The chains inside the regions of one group of doubled polylines, in
    // board units again; the caller owns them. Empty when there is no bit.
    virtual QList<Voronoi::SegmentChain*> genCenterlines(const Polylines& doubled) const;

    void initGroupCounts(const SplineData* data);
    const QList<int>& groupCounts() const { return m_groupCounts; }
    Bit* bit() const { return m_bit; }

protected:
    QList<int> m_groupCounts;
    Bit* m_bit = nullptr; // not owned
    mutable PathList m_centerlinePaths;
};
