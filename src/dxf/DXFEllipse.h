// A DXF ellipse (a circle arrives as one): centre, the end of the major axis opposite the
// DXF direction, the ratio of minor to major axis and the parameter range. The workspace
// draws and converts it whole; the reader turns elliptic arcs into Bezier pieces.
#pragma once

#include "dxf/DXFArcRange.h"
#include "dxf/DXFEntity.h"
#include "dxf/DxfRecords.h"

class DXFEllipse : public DXFEntity {
public:
    static constexpr unsigned short kMagic = 0x454C; // "EL"
    static constexpr unsigned short kVersion = 1;

    DXFEllipse();
    // The record's (mx, my, mz) is taken as the absolute axis point here; the reader hands in
    // the centre minus the DXF major-axis vector.
    explicit DXFEllipse(DxfEllipseData data);
    DXFEllipse(const DXFEllipse&) = default;

    void validateEntityData() override;
    void _dump(QTextStream* out) override;
    DoubleRect getBoundingBox() override;
    void flipY() override;
    void rotate(const DoublePoint& centre, double angle) override;
    void flip(double v, DoublePoint::Axis axis) override;
    void scale(double sx, double sy) override;
    void translate(double dx, double dy) override;
    bool hit(DoublePoint p, double* distance, double tolerance) override;
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;

    bool isRotated() const { return _centerPoint.y != _majorAxisEndPoint.y; }
    double getRotationAngleInRadians() const;

    DoublePoint _centerPoint;
    double _centerPointZ = 0.0;
    DoublePoint _majorAxisEndPoint;
    double _majorAxisEndPointZ = 0.0;
    double _ratio = 0.0;
    DXFArcRange _angles;
    bool _anglesOutOfRange = false;
};
