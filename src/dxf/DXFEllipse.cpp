/*
 * Keeps an ellipse as its centre, one absolute end point of the major axis and a ratio, and works
 * out half-lengths and rotation from these whenever a box or a hit is asked for. Transforms
 * therefore move both points together, and only scaling has to measure a new ratio. Validation
 * belongs before measuring, because degenerate shapes leave the formulas without a usable divisor.
 * Records go through the base class for the heads and shared members, then carry nine numbers in a
 * fixed order.
 */
#include "dxf/DXFEllipse.h"

#include "core/Fio.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

DXFEllipse::DXFEllipse() : DXFEntity(E_DXF_ENTITY_TYPE_ELLIPSE) {}

DXFEllipse::DXFEllipse(DxfEllipseData d)
    : DXFEntity(E_DXF_ENTITY_TYPE_ELLIPSE), _centerPoint(d.cx, d.cy), _centerPointZ(d.cz),
      _majorAxisEndPoint(d.mx, d.my), _majorAxisEndPointZ(d.mz), _ratio(d.ratio)
{
    // Taken from the raw angles, before _angles.set receives them, so validation can report them
    // whatever the range object then holds.
    _anglesOutOfRange = !inRange(d.angle1) || !inRange(d.angle2);
    _angles.set(d.angle1, d.angle2, true);
}

// The direction runs from the axis point to the centre, because the stored point lies opposite the
// DXF direction. Centre (0, 0) with axis point (-2, 0) gives atan2(0, 2) = 0, not pi.
double DXFEllipse::getRotationAngleInRadians() const
{
    return std::atan2(_centerPoint.y - _majorAxisEndPoint.y, _centerPoint.x - _majorAxisEndPoint.x);
}

void DXFEllipse::validateEntityData()
{
    if (_anglesOutOfRange ||
        !_checkRange({_centerPoint.x, _centerPoint.y, _centerPointZ, _majorAxisEndPoint.x, _majorAxisEndPoint.y,
                      _majorAxisEndPointZ, _ratio, _angles.start(), _angles.end()})) {
        // With the flag set, the || above skips _checkRange, so the code is added here. Testing
        // _valid keeps a second validation from adding it again.
        if (_anglesOutOfRange && _valid)
            addError(E_DXF_ERROR_NOT_FINITE);
        return;
    }
    // Whatever the z values: a major axis seen end-on has no extent in the drawing's plane,
    // and its box and hit test would divide by its length.
    if (std::fabs(_centerPoint.x - _majorAxisEndPoint.x) < 1e-6 &&
        std::fabs(_centerPoint.y - _majorAxisEndPoint.y) < 1e-6)
        addError(E_DXF_ERROR_ELLIPSE_MAJOR_POINT_AT_CENTER);
    if (_ratio == 0.0)
        addError(E_DXF_ERROR_ELLIPSE_ZERO_RATIO);
    if (_angles.range() == 0.0)
        addError(E_DXF_ERROR_ELLIPSE_EQUAL_ANGLES);
}

void DXFEllipse::_dump(QTextStream* out)
{
    _dumpHead(out, "DXFEllipse");
    *out << "\t_centerPoint = " << _centerPoint.x << ", " << _centerPoint.y << "\n\t_centerPointZ = " << _centerPointZ
         << "\n\t_majorAxisEndPoint = " << _majorAxisEndPoint.x << ", " << _majorAxisEndPoint.y
         << "\n\t_majorAxisEndPointZ = " << _majorAxisEndPointZ << "\n\t_ratio = " << _ratio
         << "\n\t_angles = " << _angles.start() << ", " << _angles.end() << "\n";
    _dumpBox(out);
}

DoubleRect DXFEllipse::getBoundingBox()
{
    const double l = std::hypot(_majorAxisEndPoint.x - _centerPoint.x, _majorAxisEndPoint.y - _centerPoint.y);
    const double b = _ratio * l;
    const double theta = getRotationAngleInRadians();
    const double c = std::cos(theta), s = std::sin(theta);
    const double x0 = _centerPoint.x, y0 = _centerPoint.y;
    const auto x = [&](double t) { return x0 + l * std::cos(t) * c - b * std::sin(t) * s; };
    const auto y = [&](double t) { return y0 + l * std::cos(t) * s + b * std::sin(t) * c; };
    // t1 and t2 are where the derivatives of x(t) and y(t) vanish. The opposite extreme of each
    // lies half a turn further on, hence the + M_PI below.
    const double t1 = std::atan(-b * std::tan(theta) / l);
    const double t2 = std::atan(b / (l * std::tan(theta))); // tan 0 gives pi/2 through an infinite quotient
    const double xa = x(t1), xb = x(t1 + M_PI), ya = y(t2), yb = y(t2 + M_PI);
    return DoubleRect{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

void DXFEllipse::flipY()
{
    _centerPoint.y = -_centerPoint.y;
    _majorAxisEndPoint.y = -_majorAxisEndPoint.y;
}

// Both points turn about the same centre by the same angle, so their distance is unchanged and
// _ratio still holds.
void DXFEllipse::rotate(const DoublePoint& centre, double angle)
{
    _centerPoint.rotate(centre, angle);
    _majorAxisEndPoint.rotate(centre, angle);
    _angles.rotate(angle);
}

void DXFEllipse::flip(double v, DoublePoint::Axis axis)
{
    _centerPoint.flip(v, axis);
    _majorAxisEndPoint.flip(v, axis);
    _angles.flip(axis);
}

void DXFEllipse::scale(double sx, double sy)
{
    const double wx = _majorAxisEndPoint.x - _centerPoint.x, wy = _majorAxisEndPoint.y - _centerPoint.y;
    // The end of the minor axis, a quarter turn from the major one, must be built from the
    // unscaled centre and ratio. For centre (0, 0), axis point (-2, 0) and ratio 0.5 it is (0, 1);
    // scaling by (1, 3) moves it to (0, 3), and the new ratio is 3 / 2 = 1.5.
    DoublePoint minor(_centerPoint.x + _ratio * wy, _centerPoint.y - _ratio * wx);
    _centerPoint.scale(sx, sy);
    _majorAxisEndPoint.scale(sx, sy);
    minor.scale(sx, sy);
    _ratio = std::hypot(minor.x - _centerPoint.x, minor.y - _centerPoint.y) /
             std::hypot(_majorAxisEndPoint.x - _centerPoint.x, _majorAxisEndPoint.y - _centerPoint.y);
}

void DXFEllipse::translate(double dx, double dy)
{
    _centerPoint.x += dx;
    _centerPoint.y += dy;
    _majorAxisEndPoint.x += dx;
    _majorAxisEndPoint.y += dy;
}

// The distance is measured along the ray from the centre through p, not square to the curve. With
// l = 2 and b = 1 along x, p = (0, 3) meets radius 1 and gives 2, while p = (3, 0) meets radius 2
// and gives 1.
bool DXFEllipse::hit(DoublePoint p, double* distance, double tolerance)
{
    if (!distance)
        return false;
    const double l = std::hypot(_majorAxisEndPoint.x - _centerPoint.x, _majorAxisEndPoint.y - _centerPoint.y);
    const double b = _ratio * l;
    double alpha = std::atan2(_majorAxisEndPoint.y - _centerPoint.y, _majorAxisEndPoint.x - _centerPoint.x);
    // Half a turn does not alter the squared cosine used below, so either end of the axis gives
    // the same radius.
    if (alpha < 0)
        alpha += M_PI;
    const double phi = std::atan2(p.y - _centerPoint.y, p.x - _centerPoint.x) - alpha;
    const double e2 = 1.0 - b * b / (l * l);
    const double r = std::sqrt(b * b / (1.0 - e2 * std::cos(phi) * std::cos(phi)));
    *distance = std::fabs(std::hypot(p.x - _centerPoint.x, p.y - _centerPoint.y) - r);
    // The comparison is strict: a tolerance of 0 hits nothing, even on the curve itself.
    return tolerance > *distance;
}

bool DXFEllipse::save(Fio* fio) const
{
    bool already = false;
    if (!DXFEntity::save(fio, kMagic, kVersion, &already))
        return false;
    // The stream already holds this ellipse under its tag, so a second body would put the reader
    // out of step.
    if (already)
        return true;
    return fio->writeFloat(_centerPoint.x) && fio->writeFloat(_centerPoint.y) && fio->writeFloat(_centerPointZ) &&
           fio->writeFloat(_majorAxisEndPoint.x) && fio->writeFloat(_majorAxisEndPoint.y) &&
           fio->writeFloat(_majorAxisEndPointZ) && fio->writeFloat(_ratio) && fio->writeFloat(_angles.start()) &&
           fio->writeFloat(_angles.end());
}

bool DXFEllipse::load(Fio* fio)
{
    if (!_loadHead(fio, kMagic, kVersion))
        return false;
    // Read in the order save writes them, and into a local array first, so a failed read leaves
    // the geometry members as they were.
    double v[9];
    for (double& x : v)
        if (!_readFinite(fio, &x))
            return false;
    _centerPoint = DoublePoint(v[0], v[1]);
    _centerPointZ = v[2];
    _majorAxisEndPoint = DoublePoint(v[3], v[4]);
    _majorAxisEndPointZ = v[5];
    _ratio = v[6];
    // The flag is not part of the record and is worked out again, since _readFinite accepts finite
    // values beyond 1e9.
    _anglesOutOfRange = !inRange(v[7]) || !inRange(v[8]);
    _angles.set(v[7], v[8], true);
    return true;
}
