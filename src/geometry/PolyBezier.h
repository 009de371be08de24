// A run of cubic Bezier pieces taken as one segment; it owns its pieces.
#pragma once

#include "geometry/Bezier.h"

#include <QList>

namespace TykMath {

class PolyBezier : public Segment {
public:
    QList<Bezier*> pieces;
    // The piece in which the last intersection query involving this curve
    // found its point; queries set it although they take the curve as const.
    mutable int hitPiece = -1;

    PolyBezier() : Segment(PolyBezierKind, {}, {}) {}
    ~PolyBezier() override;
    PolyBezier(const PolyBezier&) = delete;
    PolyBezier& operator=(const PolyBezier&) = delete;

    Point2d startPt() const override;
    Point2d endPt() const override;
    void setStartPt(const Point2d& p) override;
    void setEndPt(const Point2d& p) override;
    Tangent getStartTangent() const override;
    Tangent getEndTangent() const override;
};

} // namespace TykMath
