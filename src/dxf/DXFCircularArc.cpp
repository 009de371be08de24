/*
 * Stores an arc as centre, radius and a counter-clockwise angle range, plus a flag for the
 * direction in which it is walked. The range itself never runs clockwise, so end points, crossings
 * and cuts choose their side by that flag. Points are derived from the angles when needed, which
 * is why moving an end point means solving for centre, radius and range again. For clipping,
 * split() cuts the range at the crossing that findFirstIntersection() meets first in walking
 * order.
 */
#include "dxf/DXFCircularArc.h"

#include "core/Fio.h"
#include "dxf/DXFGeometry.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

DXFCircularArc::DXFCircularArc() : DXFEntity(E_DXF_ENTITY_TYPE_CIRCULAR_ARC) {}

DXFCircularArc::DXFCircularArc(DxfArcData d)
    : DXFEntity(E_DXF_ENTITY_TYPE_CIRCULAR_ARC), _centerPoint(d.cx, d.cy), _centerPointZ(d.cz), _radius(d.radius)
{
    // Tested on the raw values, because set() folds even a huge angle into the normal range and
    // the evidence would be gone.
    _anglesOutOfRange = !inRange(d.angle1) || !inRange(d.angle2);
    _angles.set(d.angle1, d.angle2, false);
}

void DXFCircularArc::validateEntityData()
{
    if (_anglesOutOfRange || !_checkRange({_centerPoint.x, _centerPoint.y, _centerPointZ, _radius, _angles.start(),
                                           _angles.end()})) {
        // With bad angles the range check above is skipped, so the error is added here, and only
        // if the entity still counts as valid.
        if (_anglesOutOfRange && _valid)
            addError(E_DXF_ERROR_NOT_FINITE);
        return;
    }
    // Catches a record such as 30 to 30 degrees. A circle written as 0 to 360 has a range of 2 pi
    // and passes.
    if (_angles.range() == 0.0)
        addError(E_DXF_ERROR_ARC_EQUAL_ANGLES);
}

void DXFCircularArc::_dump(QTextStream* out)
{
    _dumpHead(out, "DXFCircularArc");
    *out << "\t_centerPoint = " << _centerPoint.x << ", " << _centerPoint.y << "\n\t_centerPointZ = " << _centerPointZ
         << "\n\t_radius = " << _radius << "\n\t_angles = " << _angles.start() << ", " << _angles.end()
         << "\n\t_reversed = " << _reversed << "\n";
    _dumpBox(out);
}

DoubleRect DXFCircularArc::getBoundingBox()
{
    const DoublePoint s = _angles.startPoint(_radius, _centerPoint), e = _angles.endPoint(_radius, _centerPoint);
    DoubleRect r{std::min(s.x, e.x), std::min(s.y, e.y), std::max(s.x, e.x), std::max(s.y, e.y)};
    // The extremes of a circle lie at multiples of 90 degrees. They are tried over two turns since
    // the range may end above 2 pi: an arc from 350 to 370 degrees reaches its rightmost point at
    // 360, which is k = 4.
    for (int k = 0; k <= 8; ++k) {
        const double a = k * M_PI / 2.0;
        if (_angles.start() <= a && a <= _angles.end()) {
            const double x = _centerPoint.x + _radius * std::cos(a), y = _centerPoint.y + _radius * std::sin(a);
            r.minX = std::min(r.minX, x);
            r.minY = std::min(r.minY, y);
            r.maxX = std::max(r.maxX, x);
            r.maxY = std::max(r.maxY, y);
        }
    }
    return r;
}

void DXFCircularArc::flipY()
{
    _centerPoint.y = -_centerPoint.y;
    _angles.flip(DoublePoint::Y);
}

void DXFCircularArc::rotate(const DoublePoint& centre, double angle)
{
    _centerPoint.rotate(centre, angle);
    _angles.rotate(angle);
}

void DXFCircularArc::flip(double v, DoublePoint::Axis axis)
{
    _centerPoint.flip(v, axis);
    // The range's flip exchanges start and end; toggling the flag makes up for it, so
    // getEndPoints() still gives the image of the old first point first.
    _reversed = !_reversed;
    _angles.flip(axis);
}

void DXFCircularArc::scale(double sx, double sy)
{
    _centerPoint.scale(sx, sy);
    // One radius has to serve both directions, so the larger factor is used; the absolute values
    // keep it from turning negative.
    _radius *= std::max(std::fabs(sx), std::fabs(sy));
}

void DXFCircularArc::translate(double dx, double dy)
{
    _centerPoint.x += dx;
    _centerPoint.y += dy;
}

std::pair<DoublePoint, DoublePoint> DXFCircularArc::getEndPoints()
{
    const DoublePoint s = _angles.startPoint(_radius, _centerPoint), e = _angles.endPoint(_radius, _centerPoint);
    return _reversed ? std::make_pair(e, s) : std::make_pair(s, e);
}

void DXFCircularArc::setEndPoint(bool first, DoublePoint p)
{
    // Both points must be computed before the call below overwrites the centre, radius and angles
    // they come from.
    DoublePoint a = _angles.startPoint(_radius, _centerPoint), b = _angles.endPoint(_radius, _centerPoint);
    // The end first in traversal order is the start, or the range's end when reversed.
    if (first != _reversed)
        a = p;
    else
        b = p;
    double z = 0.0;
    // The tangent of a quarter of the sweep is the DXF bulge, so the arc is rebuilt through the
    // new points with its old sweep: a quarter turn passes tan(22.5 degrees), about 0.414.
    DXFGeometry::calculateCircularArcData(a, std::tan(_angles.range() / 4.0), b, &_centerPoint, &z, &_radius,
                                          &_angles);
    _centerPointZ = 0.0;
}

bool DXFCircularArc::hit(DoublePoint p, double* distance, double tolerance)
{
    if (!distance)
        return false;
    *distance = DXFGeometry::distanceToArc(_centerPoint, _radius, _angles, p);
    return tolerance > *distance;
}

bool DXFCircularArc::save(Fio* fio) const
{
    bool already = false;
    if (!DXFEntity::save(fio, kMagic, kVersion, &already))
        return false;
    if (already)
        return true;
    return fio->writeFloat(_centerPoint.x) && fio->writeFloat(_centerPoint.y) && fio->writeFloat(_centerPointZ) &&
           fio->writeFloat(_radius) && fio->writeFloat(_angles.start()) && fio->writeFloat(_angles.end()) &&
           fio->writeInt(_reversed ? 1 : 0);
}

bool DXFCircularArc::load(Fio* fio)
{
    const unsigned short version = _loadHead(fio, kMagic, kVersion);
    if (!version)
        return false;
    double v[6];
    for (double& x : v)
        if (!_readFinite(fio, &x))
            return false;
    int reversed = 0;
    if (!fio->readInt(&reversed))
        return false;
    _centerPoint = DoublePoint(v[0], v[1]);
    _centerPointZ = v[2];
    _radius = v[3];
    _anglesOutOfRange = !inRange(v[4]) || !inRange(v[5]);
    // Version 1 records hold degrees and are converted here; save() writes radians, so later ones
    // are taken as they are.
    _angles.set(v[4], v[5], version >= 2);
    _reversed = reversed != 0;
    return true;
}

bool DXFCircularArc::findFirstIntersection(DoubleRect rect, double* angle)
{
    const double x0 = _centerPoint.x, y0 = _centerPoint.y, R = _radius;
    double candidates[8];
    int n = 0;
    // The strict bounds leave out lines that merely touch the circle and keep the asin argument
    // inside -1 to 1. With a zero radius no line qualifies, so nothing is divided by zero.
    for (double ey : {rect.minY, rect.maxY})
        if (y0 - R < ey && ey < y0 + R) {
            const double a = std::asin((ey - y0) / R);
            // A horizontal line meets the circle at two angles with the same sine: at half the
            // radius above the centre, 30 and 150 degrees.
            candidates[n++] = M_PI - a;
            candidates[n++] = a;
        }
    for (double ex : {rect.minX, rect.maxX})
        if (x0 - R < ex && ex < x0 + R) {
            const double a = std::acos((ex - x0) / R);
            candidates[n++] = a;
            candidates[n++] = -a;
        }
    const double s = _angles.start(), e = _angles.end();
    bool found = false;
    double best = _reversed ? s : e;
    for (int i = 0; i < n; ++i) {
        double t = candidates[i];
        if (t < 0)
            t += 2 * M_PI;
        // Each angle is also tried one turn up, because a range of 350 to 370 degrees holds a
        // crossing at 5 degrees only as 365.
        for (double c : {t, t + 2 * M_PI}) {
            // The 1e-6 margin at the walking start keeps the rest of a split arc from finding
            // again the crossing where it was just cut. Forward arcs keep the smallest match,
            // reversed ones the largest.
            if (!_reversed && s + 1e-6 < c && c <= e && c <= best) {
                best = c;
                found = true;
            } else if (_reversed && s <= c && c < e - 1e-6 && c >= best) {
                best = c;
                found = true;
            }
        }
    }
    if (found)
        *angle = best;
    return found;
}

DXFEntity* DXFCircularArc::split(DoubleRect rect)
{
    const double s = _angles.start(), e = _angles.end();
    if (e - s <= 1e-6)
        return nullptr;
    auto* piece = new DXFCircularArc(*this);
    // Preset to the far end in walking order; the search leaves it untouched when nothing crosses,
    // and the piece then takes the whole range.
    double a = _reversed ? s : e;
    findFirstIntersection(rect, &a);
    // With 0 to 90 degrees cut at 30, a forward arc hands out 0 to 30 and keeps 30 to 90. A
    // reversed one starts at 90, so it hands out 30 to 90 and keeps 0 to 30.
    if (!_reversed) {
        piece->_angles.set(s, a, true);
        _angles.set(a, e, true);
    } else {
        piece->_angles.set(a, e, true);
        _angles.set(s, a, true);
    }
    return piece;
}
