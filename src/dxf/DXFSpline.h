// A DXF SPLINE: a B-spline of a degree, a knot vector and control points with weights, as
// read; a workspace shape holds its cubic Bezier pieces instead (convertToBeziers).
#pragma once

#include "dxf/DXFEntity.h"
#include "dxf/DxfRecords.h"

#include <QList>

#include <memory>

namespace nurbs {
class Spline;
}
class DXFBezierSpline;

class DXFSpline : public DXFEntity {
public:
    static constexpr unsigned short kMagic = 0x5350; // "SP"
    static constexpr unsigned short kVersion = 1;

    class DXFControlPoint : public DoublePoint {
    public:
        static constexpr unsigned short kMagic = 0x4350; // "CP"
        // Version 2 adds the weight; a point of weight 1 is written as version 1.
        static constexpr unsigned short kVersion = 2;

        DXFControlPoint() = default;
        DXFControlPoint(double x_, double y_, double z_, double w_ = 1.0) : DoublePoint(x_, y_), z(z_), w(w_) {}
        void flipY() { y = -y; }
        void translate(double dx, double dy)
        {
            x += dx;
            y += dy;
        }
        DoubleRect getBoundingBox() const { return DoubleRect{x, y, x, y}; }
        void _dump(QTextStream* out) const;
        bool save(Fio* fio) const;
        static DXFControlPoint* load(Fio* fio);

        double z = 0.0;
        double w = 1.0;
    };

    DXFSpline();
    explicit DXFSpline(DxfSplineData data);
    DXFSpline(const DXFSpline&) = default;

    void addKnot(double k) { _knotValueList.append(k); }
    void addControlPoint(const DxfControlPointData& p) { _controlPointList.append(DXFControlPoint(p.x, p.y, p.z, p.w)); }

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
    void swapEndPoints() override;
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;

    // The cubic Bezier pieces of the curve in order, owned by the caller; empty when the curve
    // kernel refuses the spline (validation reports that as code 19 first). Polynomial splines
    // of degree 1 to 3 are cut exactly; higher degrees and rational ones are approximated
    // within 1e-4.
    QList<DXFBezierSpline*> convertToBeziers() const;

    unsigned int _degree = 0;
    int _flags = 0;
    unsigned int _numKnots = 0;
    unsigned int _numControlPoints = 0;
    QList<double> _knotValueList;
    QList<DXFControlPoint> _controlPointList;

private:
    // The kernel's spline of the data held; invalid when it refuses it.
    nurbs::Spline _kernelSpline() const;
    DoubleRect _controlBox() const;
};
