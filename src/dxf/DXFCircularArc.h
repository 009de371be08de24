// A circular DXF arc: the counter-clockwise sweep of its angle range about its centre,
// traversed backwards when reversed.
#pragma once

#include "dxf/DXFArcRange.h"
#include "dxf/DXFEntity.h"
#include "dxf/DxfRecords.h"

class DXFCircularArc : public DXFEntity {
public:
    static constexpr unsigned short kMagic = 0x4341; // "CA"
    static constexpr unsigned short kVersion = 2;    // 1 kept its angles in degrees

    DXFCircularArc();
    // Angles of the record in degrees.
    explicit DXFCircularArc(DxfArcData data);
    DXFCircularArc(const DXFCircularArc&) = default;

    void validateEntityData() override;
    void _dump(QTextStream* out) override;
    DoubleRect getBoundingBox() override;
    void flipY() override;
    void rotate(const DoublePoint& centre, double angle) override;
    void flip(double v, DoublePoint::Axis axis) override;
    void scale(double sx, double sy) override;
    void translate(double dx, double dy) override;
    std::pair<DoublePoint, DoublePoint> getEndPoints() override;
    void setEndPoint(bool first, DoublePoint p) override;
    void swapEndPoints() override { _reversed = !_reversed; }
    bool hit(DoublePoint p, double* distance, double tolerance) override;
    // Cuts off the piece up to the first crossing in traversal order; this arc keeps the rest.
    // Null once the span is no more than 1e-6.
    DXFEntity* split(DoubleRect rect) override;
    // The first crossing angle of the lines that carry the edges (over their whole length).
    bool findFirstIntersection(DoubleRect rect, double* angle);
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;

    DoublePoint _centerPoint;
    double _centerPointZ = 0.0;
    double _radius = 0.0;
    DXFArcRange _angles;
    bool _reversed = false;
    // The record's angles were not finite or beyond 1e9 degrees: normalising would hide it.
    bool _anglesOutOfRange = false;
};
