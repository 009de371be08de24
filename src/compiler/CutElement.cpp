/*
 * Identifies bits for a piece's bit table and gathers the points of vector elements. Points arrive
 * in runs that share one depth and offset, and each run extends the length, box and depth extremes
 * left by the run before it. The start and end are not kept up along the way: setEnds takes them
 * from the points once these are in.
 */
#include "compiler/CutElement.h"

#include "bits/Bit.h"
#include "core/BestEncoding.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

uint16_t BitEntry::typeCodeFor(int bitType)
{
    // Indexed by bit type: 5, 7 and 9 share the edge rout code, and a type outside 0 to 13 gets 0
    // like the gaps in the table.
    static constexpr uint16_t codes[14] = {BIT_TYPE_STRAIGHT, BIT_TYPE_BALLNOSE, BIT_TYPE_VGROOVE, 0, 0,
                                           BIT_TYPE_EDGEROUT, 0, BIT_TYPE_EDGEROUT, 0, BIT_TYPE_EDGEROUT, 0, 0, 0,
                                           BIT_TYPE_KEYHOLE};
    return bitType >= 0 && bitType < 14 ? codes[bitType] : 0;
}

BitEntry::BitEntry(Bit* b) : bit(b)
{
    if (!bit) {
        qDebug("BitEntry: No bit allocated!");
        return;
    }
    typeCode = typeCodeFor(int(bit->type()));
    width = bit->width();
    angle = float(bit->description.angle);
}

bool BitEntry::isLaser() const
{
    return bit && bit->description.toolType == Bit::Laser;
}

bool BitEntry::sameTool(const BitEntry* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (!bit || !other->bit)
        return false;
    // Two lasers match here whatever their ids and widths.
    if (isLaser() && other->isLaser())
        return true;
    // Only the low ten bits of the ids count, so ids 5 and 1029 are the same base bit.
    return (quint32(bit->description.id) & 0x3FF) == (quint32(other->bit->description.id) & 0x3FF) &&
           typeCode == other->typeCode && width == other->width && spare == other->spare && angle == other->angle;
}

void VectorElement::addPoint(double x, double y, double z, double offset)
{
    addPoints(&x, &y, 1, 0, z, offset);
}

void VectorElement::addPoints(const double* xs, const double* ys, int n, double shiftY, double z, double offset)
{
    if (n <= 0)
        return;
    const bool boxed = kind == Vector || kind == Pocket;
    // A compile feeds every step of every outline here: the running values
    // stay in registers over the run, the distance worked out in line in the
    // order Point3d::distanceTo takes.
    // The points are written in place into room taken once.
    double run = length;
    int x0 = xMin, x1 = xMax, y0 = yMin, y1 = yMax;
    const bool first = points.isEmpty();
    // Copied rather than referenced, because the resize below may move the points.
    const TykMath::Point3d last = first ? TykMath::Point3d() : points.last();
    const qsizetype at = points.size();
    points.resize(at + n);
    // The first nonzero offset fills in zeros for the points before it: three points at 0, then
    // two at 5, give 0, 0, 0, 5, 5.
    if (offset != 0 || !depthOffsets.isEmpty()) {
        depthOffsets.resize(at, 0.0);
        depthOffsets.resize(at + n, offset);
    }
    TykMath::Point3d* const to = points.data() + at;
    inBestEncoding([&]() HB_IN_CLONE {
        TykMath::Point3d q = last;
        for (int i = 0; i < n; ++i) {
            const TykMath::Point3d p(xs[i] * scaleX, (ys[i] + shiftY) * scaleY, z);
            // The very first point of an element has no predecessor and adds no length.
            if (i > 0 || !first) {
                const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
                run += std::sqrt(dx * dx + dy * dy + dz * dz);
            }
            to[i] = p;
            if (boxed) {
                // The conversion cuts toward zero, so a point at 10.9 takes the box to 10.
                x0 = std::min(x0, int(p.x));
                x1 = std::max(x1, int(p.x));
                y0 = std::min(y0, int(p.y));
                y1 = std::max(y1, int(p.y));
            }
            q = p;
        }
    });
    length = run;
    xMin = x0;
    xMax = x1;
    yMin = y0;
    yMax = y1;
    maxCut = std::max(maxCut, z - offset);
    maxZ = std::max(maxZ, z);
}

void VectorElement::setEnds()
{
    if (points.isEmpty())
        return;
    const auto& a = points.first();
    const auto& b = points.last();
    start = {int(a.x), int(a.y), int(a.z)};
    end = {int(b.x), int(b.y), int(b.z)};
}
