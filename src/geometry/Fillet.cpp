/*
 * Joins two segments using only the end point and direction of the first and the start point and
 * direction of the second; an unknown type gives an empty list.
 */
#include "geometry/Fillet.h"

#include "geometry/Arc.h"
#include "geometry/Line.h"

#include <cmath>

namespace TykMath {

QList<Segment*> makeFillet(const Segment* first, const Segment* second, int type)
{
    const Tangent t1 = first->getEndTangent();
    const Tangent t2 = second->getStartTangent();
    const Point2d P1 = t1.point, P2 = t2.point;
    const Vector2d D1 = t1.direction, D2 = t2.direction;
    const Vector2d w = P2 - P1;
    const double k = D1.x * D2.y - D1.y * D2.x;
    switch (type) {
    case FilletCorner: {
        if (std::abs(k) <= 1e-12)
            return {};
        // Distance factor along D1 to where the two tangent lines meet; negative means behind P1.
        const double s = (D2.y * w.x - D2.x * w.y) / k;
        if (s < 0)
            return {};
        const Point2d Q = P1 + D1 * s;
        return {new Line(P1, Q), new Line(Q, P2)};
    }
    case FilletStraight: return {new Line(P1, P2)};
    case FilletRound: {
        if (k == 0.0)
            return {};
        // Signed offset of the centre along P1's left normal, where it meets P2's normal: from (0,
        // 0) heading +x to (2, 2) heading +y it is 2, centre (0, 2).
        const double lambda = (w.x * D2.x + w.y * D2.y) / k;
        const double mu = (w.x * D1.x + w.y * D1.y) / k;
        if (lambda < 0 && mu < 0)
            return {};
        const Point2d C = P1 + Vector2d(-D1.y, D1.x) * lambda;
        return {new Arc(P1, P2, C, k > 0)};
    }
    default: return {};
    }
}

} // namespace TykMath
