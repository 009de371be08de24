// One cubic Bezier piece: start point, two control points, end point.
#pragma once

#include "dxf/DXFEntity.h"

class DXFBezierSpline : public DXFEntity {
public:
    static constexpr unsigned short kMagic = 0x4253; // "BS"
    static constexpr unsigned short kVersion = 1;

    DXFBezierSpline();
    DXFBezierSpline(const DoublePoint& p0, const DoublePoint& p1, const DoublePoint& p2, const DoublePoint& p3);
    DXFBezierSpline(const DXFBezierSpline&) = default;

    // Only the pieces of an elliptic arc are validated (as polyline members): their points
    // must be usable numbers.
    void validateEntityData() override;
    void _dump(QTextStream* out) override;
    DoubleRect getBoundingBox() override;
    // Elliptic arcs reach the drawing's mirroring as pieces, so the piece mirrors like the rest.
    void flipY() override;
    void rotate(const DoublePoint& centre, double angle) override;
    void flip(double v, DoublePoint::Axis axis) override;
    void scale(double sx, double sy) override;
    void translate(double dx, double dy) override;
    std::pair<DoublePoint, DoublePoint> getEndPoints() override { return {_cpts[0], _cpts[3]}; }
    void setEndPoint(bool first, DoublePoint p) override;
    void swapEndPoints() override;
    bool hit(DoublePoint p, double* distance, double tolerance) override;
    // Cuts off the part up to the smallest crossing parameter; this piece keeps the rest. Null
    // when the ends meet (a piece whose ends meet is never cut).
    DXFEntity* split(DoubleRect rect) override;
    bool findFirstIntersection(DoubleRect rect, double* t);
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;

    DoublePoint _cpts[4];
};
