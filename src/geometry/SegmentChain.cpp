/*
 * Joins polylines end to end, in either direction, and keeps a running length beside the segment
 * list. The four joins measure the gap between the facing ends first, because changing the list
 * moves those ends. No segment is inserted to bridge the gap, yet it counts towards length. Both
 * chains must be non-empty for a join, since startPoint() and endPoint() stop the program
 * otherwise.
 */
#include "geometry/SegmentChain.h"

#include "geometry/Fatal.h"

#include <algorithm>
#include <cmath>

namespace Voronoi {

Segment Segment::reversed() const
{
    Segment r = *this;
    std::swap(r.startX, r.endX);
    std::swap(r.startY, r.endY);
    std::swap(r.startZ, r.endZ);
    return r;
}

double Segment::length() const
{
    return std::sqrt((endX - startX) * (endX - startX) + (endY - startY) * (endY - startY) +
                     (endZ - startZ) * (endZ - startZ));
}

double distance(const ChainPoint& a, const ChainPoint& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

ChainPoint SegmentChain::startPoint() const
{
    if (segments.isEmpty())
        tykFatal("Attempted to get startPoint of empty SegmentChain");
    const Segment& s = segments.first();
    return {s.startX, s.startY, s.startZ};
}

ChainPoint SegmentChain::endPoint() const
{
    if (segments.isEmpty())
        tykFatal("Attempted to get endPoint of empty SegmentChain");
    const Segment& s = segments.last();
    return {s.endX, s.endY, s.endZ};
}

void SegmentChain::addSegment(const Segment& s)
{
    segments.append(s);
    // Only the segment's own length is added; a jump from the neighbouring end is not counted,
    // unlike in append().
    length += s.length();
}

void SegmentChain::prependSegment(const Segment& s)
{
    segments.prepend(s);
    length += s.length();
}

void SegmentChain::reverse()
{
    // Reversing the order alone would leave each piece running the old way, so each is flipped as
    // well; length does not change.
    std::reverse(segments.begin(), segments.end());
    for (Segment& s : segments)
        s = s.reversed();
}

void SegmentChain::append(const SegmentChain* other)
{
    const double gap = distance(endPoint(), other->startPoint());
    segments.append(other->segments);
    length += other->length + gap;
}

void SegmentChain::appendReversed(const SegmentChain* other)
{
    // Once turned round, other begins at its old end, so the gap is measured to that point. The
    // turning is done on a copy, which leaves other as it was.
    const double gap = distance(endPoint(), other->endPoint());
    SegmentChain r = *other;
    r.reverse();
    segments.append(r.segments);
    length += other->length + gap;
}

void SegmentChain::prepend(const SegmentChain* other)
{
    const double gap = distance(other->endPoint(), startPoint());
    segments = other->segments + segments;
    length += other->length + gap;
}

void SegmentChain::prependReversed(const SegmentChain* other)
{
    const double gap = distance(other->startPoint(), startPoint());
    SegmentChain r = *other;
    r.reverse();
    segments = r.segments + segments;
    length += other->length + gap;
}

} // namespace Voronoi
