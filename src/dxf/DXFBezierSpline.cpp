/*
 * Holds a cubic curve as four points and does nearly all its work on them directly: the transforms
 * map each point, and the curve follows. Evaluation, bounds, root finding and cutting are left to
 * SplineUtil. For clipping, split() asks findFirstIntersection() for the smallest crossing
 * parameter and hands out the part before it, so repeated calls walk the curve from start to end
 * until a null comes back.
 */
#include "dxf/DXFBezierSpline.h"

#include "core/Fio.h"
#include "curves/SplineUtil.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

DXFBezierSpline::DXFBezierSpline() : DXFEntity(E_DXF_ENTITY_TYPE_BEZIER_SPLINE) {}

DXFBezierSpline::DXFBezierSpline(const DoublePoint& p0, const DoublePoint& p1, const DoublePoint& p2,
                                 const DoublePoint& p3)
    : DXFEntity(E_DXF_ENTITY_TYPE_BEZIER_SPLINE), _cpts{p0, p1, p2, p3}
{
}

void DXFBezierSpline::validateEntityData()
{
    _checkRange({_cpts[0].x, _cpts[0].y, _cpts[1].x, _cpts[1].y, _cpts[2].x, _cpts[2].y, _cpts[3].x, _cpts[3].y});
}

void DXFBezierSpline::_dump(QTextStream* out)
{
    _dumpHead(out, "DXFBezierSpline");
    for (int i = 0; i < 4; ++i)
        *out << "\t_cpts[" << i << "] = " << _cpts[i].x << ", " << _cpts[i].y << "\n";
    _dumpBox(out);
}

DoubleRect DXFBezierSpline::getBoundingBox()
{
    return SplineUtil::bezierBoundingBox(_cpts);
}

void DXFBezierSpline::flipY()
{
    for (DoublePoint& p : _cpts)
        p.y = -p.y;
}

void DXFBezierSpline::rotate(const DoublePoint& centre, double angle)
{
    for (DoublePoint& p : _cpts)
        p.rotate(centre, angle);
}

void DXFBezierSpline::flip(double v, DoublePoint::Axis axis)
{
    for (DoublePoint& p : _cpts)
        p.flip(v, axis);
}

void DXFBezierSpline::scale(double sx, double sy)
{
    for (DoublePoint& p : _cpts)
        p.scale(sx, sy);
}

void DXFBezierSpline::translate(double dx, double dy)
{
    for (DoublePoint& p : _cpts) {
        p.x += dx;
        p.y += dy;
    }
}

void DXFBezierSpline::setEndPoint(bool first, DoublePoint p)
{
    // Only the end moves; the control points stay, so the curve bends differently near the new
    // end.
    _cpts[first ? 0 : 3] = p;
}

void DXFBezierSpline::swapEndPoints()
{
    std::swap(_cpts[0], _cpts[3]);
    // The control points must swap along with the ends. The curve then keeps its shape and is only
    // run backwards, the old parameter t becoming 1 - t.
    std::swap(_cpts[1], _cpts[2]);
}

bool DXFBezierSpline::hit(DoublePoint p, double* distance, double tolerance)
{
    if (!distance)
        return false;
    // 100 samples from t = 0 in steps of 0.01; the end point itself is not among them.
    double best = tolerance;
    // Since best starts at the tolerance, a miss reports the tolerance itself as the distance, not
    // how far away the curve really is.
    for (int i = 0; i < 100; ++i) {
        const DoublePoint q = SplineUtil::eval(_cpts, i * 0.01);
        best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
    }
    *distance = best;
    return tolerance > best;
}

bool DXFBezierSpline::save(Fio* fio) const
{
    bool already = false;
    if (!DXFEntity::save(fio, kMagic, kVersion, &already))
        return false;
    // The entity is already in the stream, so its points are not written again.
    if (already)
        return true;
    for (const DoublePoint& p : _cpts)
        if (!fio->writeFloat(p.x) || !fio->writeFloat(p.y))
            return false;
    return true;
}

bool DXFBezierSpline::load(Fio* fio)
{
    if (!_loadHead(fio, kMagic, kVersion))
        return false;
    // Same order as save(). Values go straight into the members, so a failed load can leave some
    // points replaced.
    for (DoublePoint& p : _cpts)
        if (!_readFinite(fio, &p.x) || !_readFinite(fio, &p.y))
            return false;
    return true;
}

bool DXFBezierSpline::findFirstIntersection(DoubleRect rect, double* t)
{
    const struct {
        SplineUtil::Axis axis;
        double v;
    } edges[] = {{SplineUtil::Y, rect.minY}, {SplineUtil::Y, rect.maxY}, {SplineUtil::X, rect.minX},
                 {SplineUtil::X, rect.maxX}};
    bool found = false;
    for (const auto& edge : edges) {
        double roots[3];
        SplineUtil::findIntersection(edge.axis, edge.v, _cpts, roots);
        for (double r : roots) {
            // Zero marks an unused root, so a crossing exactly at the start point is not reported
            // either.
            if (r == 0.0)
                continue; // an empty slot
            const DoublePoint p = SplineUtil::eval(_cpts, r);
            // The roots are for the endless line through an edge; this keeps those that lie on the
            // rectangle itself, give or take 1e-6.
            const bool within = p.x >= rect.minX - 1e-6 && p.x <= rect.maxX + 1e-6 && p.y >= rect.minY - 1e-6 &&
                                p.y <= rect.maxY + 1e-6;
            // *t is compared only once it has been set here, so the caller's starting value has no
            // influence. Roots 0.7 and 0.3 on different edges give 0.3.
            if (within && (!found || r < *t)) {
                *t = r;
                found = true;
            }
        }
    }
    return found;
}

DXFEntity* DXFBezierSpline::split(DoubleRect rect)
{
    if (std::fabs(_cpts[0].x - _cpts[3].x) <= 1e-6 && std::fabs(_cpts[0].y - _cpts[3].y) <= 1e-6)
        return nullptr;
    // The caller receives a new object that it has to delete.
    auto* piece = new DXFBezierSpline(*this);
    double t = 0.0;
    if (findFirstIntersection(rect, &t))
        SplineUtil::splitBezier(piece->_cpts, _cpts, t);
    else
        _cpts[0] = _cpts[3];
    return piece;
}
