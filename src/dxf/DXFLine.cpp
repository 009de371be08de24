/*
 * Keeps a line as two end points and moves, mirrors, scales, tests, stores and cuts it by working
 * on them. Cutting is done in steps: split asks findFirstIntersection for the nearest crossing,
 * hands out the part before it and moves the start there. A caller repeats split until it returns
 * null, as DXFModel::splitShape does.
 */
#include "dxf/DXFLine.h"

#include "core/Fio.h"
#include "dxf/DXFGeometry.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

DXFLine::DXFLine() : DXFEntity(E_DXF_ENTITY_TYPE_LINE) {}

DXFLine::DXFLine(DxfLineData d)
    : DXFEntity(E_DXF_ENTITY_TYPE_LINE), _startPoint(d.x1, d.y1), _startPointZ(d.z1), _endPoint(d.x2, d.y2),
      _endPointZ(d.z2)
{
}

void DXFLine::validateEntityData()
{
    // Comparing the points has no use when a value is out of range.
    if (!_checkRange({_startPoint.x, _startPoint.y, _startPointZ, _endPoint.x, _endPoint.y, _endPointZ}))
        return;
    // x and y count as equal within 1e-6 but z only when identical, so points that differ in z
    // alone are not reported.
    if (std::fabs(_startPoint.x - _endPoint.x) < 1e-6 && std::fabs(_startPoint.y - _endPoint.y) < 1e-6 &&
        _startPointZ == _endPointZ)
        addError(E_DXF_ERROR_LINE_POINTS_EQUAL);
}

void DXFLine::_dump(QTextStream* out)
{
    _dumpHead(out, "DXFLine");
    *out << "\t_startPoint = " << _startPoint.x << ", " << _startPoint.y << "\n\t_startPointZ = " << _startPointZ
         << "\n\t_endPoint = " << _endPoint.x << ", " << _endPoint.y << "\n\t_endPointZ = " << _endPointZ << "\n";
    _dumpBox(out);
}

// The order of the ends does not matter; a horizontal or vertical line gives a box without height
// or width.
DoubleRect DXFLine::getBoundingBox()
{
    return DoubleRect{std::min(_startPoint.x, _endPoint.x), std::min(_startPoint.y, _endPoint.y),
                      std::max(_startPoint.x, _endPoint.x), std::max(_startPoint.y, _endPoint.y)};
}

void DXFLine::flipY()
{
    _startPoint.y = -_startPoint.y;
    _endPoint.y = -_endPoint.y;
}

void DXFLine::rotate(const DoublePoint& centre, double angle)
{
    _startPoint.rotate(centre, angle);
    _endPoint.rotate(centre, angle);
}

void DXFLine::flip(double v, DoublePoint::Axis axis)
{
    _startPoint.flip(v, axis);
    _endPoint.flip(v, axis);
}

void DXFLine::scale(double sx, double sy)
{
    _startPoint.scale(sx, sy);
    _endPoint.scale(sx, sy);
}

void DXFLine::translate(double dx, double dy)
{
    _startPoint.x += dx;
    _startPoint.y += dy;
    _endPoint.x += dx;
    _endPoint.y += dy;
}

void DXFLine::setEndPoint(bool first, DoublePoint p)
{
    DoublePoint& target = first ? _startPoint : _endPoint;
    target.x = p.x;
    target.y = p.y;
}

void DXFLine::swapEndPoints()
{
    std::swap(_startPoint.x, _endPoint.x);
    std::swap(_startPoint.y, _endPoint.y);
}

bool DXFLine::hit(DoublePoint p, double* distance, double tolerance)
{
    if (!distance)
        return false;
    *distance = DXFGeometry::distanceToLine(_startPoint, _endPoint, p);
    // False also when the distance is not a number, as for a line whose ends coincide.
    return tolerance > *distance;
}

bool DXFLine::save(Fio* fio) const
{
    bool already = false;
    if (!DXFEntity::save(fio, kMagic, kVersion, &already))
        return false;
    if (already)
        return true;
    return fio->writeFloat(_startPoint.x) && fio->writeFloat(_startPoint.y) && fio->writeFloat(_startPointZ) &&
           fio->writeFloat(_endPoint.x) && fio->writeFloat(_endPoint.y) && fio->writeFloat(_endPointZ);
}

bool DXFLine::load(Fio* fio)
{
    if (!_loadHead(fio, kMagic, kVersion))
        return false;
    // Read into a buffer first, in the order save wrote them, so that a failed read leaves the
    // line's points as they were.
    double v[6];
    for (double& x : v)
        if (!_readFinite(fio, &x))
            return false;
    _startPoint = DoublePoint(v[0], v[1]);
    _startPointZ = v[2];
    _endPoint = DoublePoint(v[3], v[4]);
    _endPointZ = v[5];
    return true;
}

bool DXFLine::findFirstIntersection(DoubleRect rect, DoublePoint* point)
{
    const double x1 = _startPoint.x, y1 = _startPoint.y, x2 = _endPoint.x, y2 = _endPoint.y;
    // While this stays false *point is not written; split relies on that for its default.
    bool found = false;
    double best = 0.0;
    // Ties go to the earlier edge: a later candidate must be strictly nearer.
    const auto offer = [&](double x, double y) {
        const double d2 = (x - x1) * (x - x1) + (y - y1) * (y - y1);
        if (!found || d2 < best) {
            *point = DoublePoint(x, y);
            best = d2;
            found = true;
        }
    };
    // Strict on both sides, so an end lying on the edge is no crossing. It also means y1 and y2
    // (or x1 and x2) differ, which keeps the divisions below from dividing by zero.
    const auto between = [](double a, double v, double b) { return (a < v && v < b) || (b < v && v < a); };
    for (double ey : {rect.minY, rect.maxY})
        if (between(y1, ey, y2)) {
            const double x = x1 + (ey - y1) * (x2 - x1) / (y2 - y1);
            if (rect.minX < x && x < rect.maxX)
                offer(x, ey);
        }
    for (double ex : {rect.minX, rect.maxX})
        if (between(x1, ex, x2)) {
            const double y = y1 + (ex - x1) * (y2 - y1) / (x2 - x1);
            if (rect.minY < y && y < rect.maxY)
                offer(ex, y);
        }
    return found;
}

DXFEntity* DXFLine::split(DoubleRect rect)
{
    // The end of the repeated cutting: the step that found no more crossings left both points
    // equal.
    if (std::fabs(_startPoint.x - _endPoint.x) <= 1e-6 && std::fabs(_startPoint.y - _endPoint.y) <= 1e-6)
        return nullptr;
    // The caller owns the returned piece.
    auto* piece = new DXFLine(*this);
    // Without a crossing the piece is the whole remainder. Example: (0,5) to (20,5) and a
    // rectangle from (5,0) to (15,10) give pieces ending at x = 5, 15 and 20, and the fourth call
    // returns null.
    DoublePoint p = _endPoint;
    findFirstIntersection(rect, &p);
    piece->_endPoint = p;
    // The new start lies exactly on the edge just crossed, so the next search does not find that
    // edge again.
    _startPoint = p;
    return piece;
}
