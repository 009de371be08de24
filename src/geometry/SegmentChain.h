// A centre line: a polyline of Voronoi edge pieces whose ends carry as z their
// distance to the nearest outline, the depth a V-bit follows.
#pragma once

#include <QList>

namespace Voronoi {

struct Segment {
    double startX = 0, startY = 0, startZ = 0;
    double endX = 0, endY = 0, endZ = 0;
    double leftX = 0, leftY = 0;   // left site
    double rightX = 0, rightY = 0; // right site

    Segment reversed() const;
    double length() const;
};

struct ChainPoint {
    double x, y, z;
};

class SegmentChain {
public:
    double length = 0.0;
    bool flag = false; // for the chain-joining tools
    QList<Segment> segments;

    bool isEmpty() const { return segments.isEmpty(); }
    // On an empty chain these stop the program: callers never ask one.
    ChainPoint startPoint() const;
    ChainPoint endPoint() const;

    void addSegment(const Segment& s);
    void prependSegment(const Segment& s);
    void append(const SegmentChain* other);
    void appendReversed(const SegmentChain* other);
    void prepend(const SegmentChain* other);
    void prependReversed(const SegmentChain* other);
    void reverse();
};

double distance(const ChainPoint& a, const ChainPoint& b);

} // namespace Voronoi
