// A DXF polyline: the lines and arcs its vertices and bulges make (or the Bezier pieces of an
// elliptic arc), owned by it until a workspace shape takes them over.
#pragma once

#include "dxf/DXFEntity.h"
#include "dxf/DXFEntityList.h"

class DXFPolyline : public DXFEntity {
public:
    static constexpr unsigned short kMagic = 0x504C; // "PL": never written

    DXFPolyline();
    ~DXFPolyline() override;
    DXFPolyline(const DXFPolyline&) = delete;
    DXFPolyline& operator=(const DXFPolyline&) = delete;

    // A new polyline with the base members and a copy of every member.
    DXFPolyline* copy() const;

    void validateEntityData() override;
    DoubleRect getBoundingBox() override;
    void flipY() override;
    void rotate(const DoublePoint& centre, double angle) override;
    void flip(double v, DoublePoint::Axis axis) override;
    void scale(double sx, double sy) override;
    void translate(double dx, double dy) override;
    std::pair<DoublePoint, DoublePoint> getEndPoints() override;
    void setEndPoint(bool first, DoublePoint p) override;
    void swapEndPoints() override;
    bool hit(DoublePoint p, double* distance, double tolerance) override;
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;

    // Takes the segment over.
    void append(DXFEntity* segment) { _entityList.append(segment); }

    DXFEntityList _entityList;
};
