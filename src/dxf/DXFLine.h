// A straight DXF line from its start point to its end point (z carried, never changed).
#pragma once

#include "dxf/DXFEntity.h"
#include "dxf/DxfRecords.h"

class DXFLine : public DXFEntity {
public:
    static constexpr unsigned short kMagic = 0x4C49; // "LI"
    static constexpr unsigned short kVersion = 1;

    DXFLine();
    explicit DXFLine(DxfLineData data);
    DXFLine(const DXFLine&) = default;

    void validateEntityData() override;
    void _dump(QTextStream* out) override;
    DoubleRect getBoundingBox() override;
    void flipY() override;
    void rotate(const DoublePoint& centre, double angle) override;
    void flip(double v, DoublePoint::Axis axis) override;
    void scale(double sx, double sy) override;
    void translate(double dx, double dy) override;
    std::pair<DoublePoint, DoublePoint> getEndPoints() override { return {_startPoint, _endPoint}; }
    void setEndPoint(bool first, DoublePoint p) override;
    void swapEndPoints() override;
    bool hit(DoublePoint p, double* distance, double tolerance) override;
    // Cuts off the piece up to the first crossing of the rectangle's edges; this line keeps the
    // rest. Null once the line has shrunk to a point.
    DXFEntity* split(DoubleRect rect) override;
    // The crossing of an edge nearest the start; an end point on an edge's line is none.
    bool findFirstIntersection(DoubleRect rect, DoublePoint* point);
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;

    DoublePoint _startPoint;
    double _startPointZ = 0.0;
    DoublePoint _endPoint;
    double _endPointZ = 0.0;
};
