// Circular arcs from two points and a DXF bulge, and distances from a point to a segment and
// to an arc, for the reader's polyline arcs and the entities' hit tests.
#pragma once

#include "curves/DoublePoint.h"
#include "dxf/DXFArcRange.h"

class DXFGeometry {
public:
    // The arc a DXF polyline draws from p1 to p2 with p1's bulge (the tangent of a quarter of
    // the included angle; positive counter-clockwise). The range always runs counter-clockwise,
    // so for a negative bulge it starts at p2.
    static void calculateCircularArcData(const DoublePoint& p1, double bulge, const DoublePoint& p2,
                                         DoublePoint* centre, double* z, double* radius, DXFArcRange* range);
    static void _findArcCenter(const DoublePoint& p1, double bulge, const DoublePoint& p2, DoublePoint* centre);
    static double distanceToLine(const DoublePoint& a, const DoublePoint& b, const DoublePoint& p);
    static double distanceToArc(const DoublePoint& centre, double radius, const DXFArcRange& range,
                                const DoublePoint& p);
};
