/*
 * Answers as one segment by asking the first and last piece. Without pieces the end points read as
 * (0, 0), the setters do nothing, and the tangents use the start and end inherited from Segment.
 */
#include "geometry/PolyBezier.h"

namespace TykMath {

PolyBezier::~PolyBezier()
{
    qDeleteAll(pieces);
}

Point2d PolyBezier::startPt() const
{
    return pieces.isEmpty() ? Point2d() : pieces.first()->start;
}

Point2d PolyBezier::endPt() const
{
    return pieces.isEmpty() ? Point2d() : pieces.last()->end;
}

// Writes into the piece only; the inherited start keeps its value.
void PolyBezier::setStartPt(const Point2d& p)
{
    if (!pieces.isEmpty())
        pieces.first()->start = p;
}

void PolyBezier::setEndPt(const Point2d& p)
{
    if (!pieces.isEmpty())
        pieces.last()->end = p;
}

Tangent PolyBezier::getStartTangent() const
{
    if (pieces.isEmpty())
        return {start, start - end};
    return pieces.first()->getStartTangent();
}

Tangent PolyBezier::getEndTangent() const
{
    if (pieces.isEmpty())
        return {end, end - start};
    return pieces.last()->getEndTangent();
}

} // namespace TykMath
