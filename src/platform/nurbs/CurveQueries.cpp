// Geometric questions about the curve kernel layer's splines, answered with OpenCASCADE where
// it does the work well and with our own code for the rest.
#include "platform/nurbs/CurveQueries.h"

#include "platform/nurbs/OcctConvert.h"

#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dInt_GInter.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Plane.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <algorithm>
#include <cmath>

namespace nurbs {

namespace {

gp_Pnt pnt(const Vec3& v)
{
    return gp_Pnt(v.x, v.y, v.z);
}

} // namespace

std::vector<Intersection> CurveQueries::intersect(const Spline& a, const Spline& b, double tolerance)
{
    std::vector<Intersection> out;
    try {
        Handle(Geom2d_BSplineCurve) ca = OcctConvert::toGeom2d(a);
        Handle(Geom2d_BSplineCurve) cb = OcctConvert::toGeom2d(b);
        if (ca.IsNull() || cb.IsNull())
            return out;
        // Crossings are located precisely whatever the caller's tolerance: a loose tolerance
        // would report near misses as crossings and place true ones roughly.
        Geom2dAPI_InterCurveCurve inter(ca, cb, std::min(tolerance, 1e-6));
        const Geom2dInt_GInter& g = inter.Intersector();
        if (!g.IsDone())
            return out;
        for (int i = 1; i <= g.NbPoints(); ++i) {
            const IntRes2d_IntersectionPoint& ip = g.Point(i);
            Intersection s;
            s.kind = 1;
            s.first = a.toOuter(ip.ParamOnFirst());
            s.second = b.toOuter(ip.ParamOnSecond());
            s.point = a.point(s.first);
            out.push_back(s);
        }
        for (int i = 1; i <= g.NbSegments(); ++i) {
            const IntRes2d_IntersectionSegment& seg = g.Segment(i);
            Intersection s;
            s.kind = 2;
            if (seg.HasFirstPoint()) {
                s.first = a.toOuter(seg.FirstPoint().ParamOnFirst());
                s.second = b.toOuter(seg.FirstPoint().ParamOnSecond());
            }
            s.point = a.point(s.first);
            out.push_back(s);
        }
    } catch (const Standard_Failure&) {
        out.clear();
    }
    return out;
}

std::vector<Intersection> CurveQueries::intersectSelf(const Spline& s, double tolerance)
{
    std::vector<Intersection> out;
    try {
        Handle(Geom2d_BSplineCurve) c = OcctConvert::toGeom2d(s);
        if (c.IsNull())
            return out;
        Geom2dAPI_InterCurveCurve inter(c, std::min(tolerance, 1e-6));
        const Geom2dInt_GInter& g = inter.Intersector();
        if (!g.IsDone())
            return out;
        double a = s.startParam(), b = s.endParam();
        double span = b - a;
        for (int i = 1; i <= g.NbPoints(); ++i) {
            const IntRes2d_IntersectionPoint& ip = g.Point(i);
            Intersection x;
            x.first = s.toOuter(ip.ParamOnFirst());
            x.second = s.toOuter(ip.ParamOnSecond());
            // The two ends of a closed curve meeting is no crossing.
            double lo = std::min(x.first, x.second), hi = std::max(x.first, x.second);
            if (lo - a <= 1e-9 * (1 + span) && b - hi <= 1e-9 * (1 + span))
                continue;
            if (std::fabs(x.first - x.second) <= 1e-9 * (1 + span))
                continue;
            x.point = s.point(x.first);
            out.push_back(x);
        }
        for (int i = 1; i <= g.NbSegments(); ++i) {
            Intersection x;
            x.kind = 2;
            const IntRes2d_IntersectionSegment& seg = g.Segment(i);
            if (!seg.HasFirstPoint())
                continue;
            x.first = s.toOuter(seg.FirstPoint().ParamOnFirst());
            x.second = s.toOuter(seg.FirstPoint().ParamOnSecond());
            // The curve running along itself is no crossing.
            if (std::fabs(x.first - x.second) <= 1e-9 * (1 + span))
                continue;
            x.point = s.point(x.first);
            out.push_back(x);
        }
    } catch (const Standard_Failure&) {
        out.clear();
    }
    return out;
}

std::vector<std::pair<double, double>> CurveQueries::nearestPoints(const Spline& s, const Vec3& p)
{
    std::vector<std::pair<double, double>> out; // (distance, parameter)
    if (!s.isValid())
        return out;
    out.emplace_back(s.startPoint().distanceTo(p), s.startParam());
    out.emplace_back(s.endPoint().distanceTo(p), s.endParam());
    try {
        Handle(Geom_BSplineCurve) c = OcctConvert::toGeom(s);
        if (!c.IsNull()) {
            GeomAPI_ProjectPointOnCurve proj(pnt(p), c);
            for (int i = 1; i <= proj.NbPoints(); ++i) {
                double t = s.toOuter(proj.Parameter(i));
                out.emplace_back(s.point(t).distanceTo(p), t);
            }
        }
    } catch (const Standard_Failure&) {
        // The ends still answer.
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool CurveQueries::closestPoint(const Spline& s, const Vec3& p, double* param, double* distance)
{
    std::vector<std::pair<double, double>> all = nearestPoints(s, p);
    if (all.empty())
        return false;
    if (param)
        *param = all.front().second;
    if (distance)
        *distance = all.front().first;
    return true;
}

bool CurveQueries::localClosestPoint(const Spline& s, const Vec3& p, double start, double* param,
                                     double* distance)
{
    if (!s.isValid())
        return false;
    double a = s.startParam(), b = s.endParam();
    double t = std::clamp(start, a, b);
    for (int iter = 0; iter < 20; ++iter) {
        Vec3 c, d1, d2;
        s.derivatives(t, &c, &d1, &d2);
        Vec3 r = c - p;
        double f = r.dot(d1);
        double fp = d1.dot(d1) + r.dot(d2);
        if (!(fp > 0.0))
            return false;
        double next = std::clamp(t - f / fp, a, b);
        if (std::fabs(next - t) <= 1e-10 * (1.0 + std::fabs(b - a))) {
            t = next;
            if (param)
                *param = t;
            if (distance)
                *distance = s.point(t).distanceTo(p);
            return true;
        }
        t = next;
    }
    return false;
}

double CurveQueries::length(const Spline& s, double a, double b, double tolerance)
{
    if (!s.isValid())
        return 0.0;
    try {
        Handle(Geom_BSplineCurve) c = OcctConvert::toGeom(s);
        if (c.IsNull())
            return 0.0;
        GeomAdaptor_Curve ad(c);
        double ua = s.toInner(a), ub = s.toInner(b);
        return std::fabs(GCPnts_AbscissaPoint::Length(ad, std::min(ua, ub), std::max(ua, ub), tolerance));
    } catch (const Standard_Failure&) {
        return s.lengthBetween(a, b);
    }
}

bool CurveQueries::tightBox(const Spline& s, Box* box)
{
    if (!s.isValid())
        return false;
    try {
        Handle(Geom_BSplineCurve) c = OcctConvert::toGeom(s);
        if (c.IsNull())
            return false;
        GeomAdaptor_Curve ad(c);
        Bnd_Box b;
        BndLib_Add3dCurve::AddOptimal(ad, 0.0, b);
        if (b.IsVoid())
            return false;
        b.SetGap(0.0);
        double x0, y0, z0, x1, y1, z1;
        b.Get(x0, y0, z0, x1, y1, z1);
        *box = Box();
        box->add({x0, y0, z0});
        box->add({x1, y1, z1});
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

bool CurveQueries::crossingAtX(const Spline& s, double c, double start, double* param)
{
    if (!s.isValid())
        return false;
    try {
        Handle(Geom_BSplineCurve) g = OcctConvert::toGeom(s);
        if (g.IsNull())
            return false;
        Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(c, 0, 0), gp_Dir(1, 0, 0));
        GeomAPI_IntCS inter(g, plane);
        if (!inter.IsDone())
            return false;
        std::vector<double> ts;
        for (int i = 1; i <= inter.NbPoints(); ++i) {
            double u, v, w;
            inter.Parameters(i, u, v, w);
            ts.push_back(s.toOuter(w));
        }
        for (int i = 1; i <= inter.NbSegments(); ++i) {
            double u1, v1, u2, v2;
            inter.Parameters(i, u1, v1, u2, v2);
            ts.push_back(s.toOuter(u1));
        }
        // Ends lying on the plane are crossings too.
        if (std::fabs(s.startPoint().x - c) < 1e-9)
            ts.push_back(s.startParam());
        if (std::fabs(s.endPoint().x - c) < 1e-9)
            ts.push_back(s.endParam());
        if (ts.empty())
            return false;
        std::sort(ts.begin(), ts.end());
        auto it = std::lower_bound(ts.begin(), ts.end(), start - 1e-12);
        *param = it != ts.end() ? *it : ts.back();
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

Spline CurveQueries::interpolate(const std::vector<Vec3>& pointsIn, const Vec3* startTangent,
                                 const Vec3* endTangent)
{
    std::vector<Vec3> points;
    for (const Vec3& p : pointsIn)
        if (points.empty() || points.back().distanceTo(p) > 1e-9)
            points.push_back(p);
    if (points.size() < 2)
        return {};
    if (points.size() == 2)
        return Spline::line(points[0], points[1]);
    try {
        Handle(TColgp_HArray1OfPnt) arr = new TColgp_HArray1OfPnt(1, int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            arr->SetValue(int(i) + 1, pnt(points[i]));
        GeomAPI_Interpolate interp(arr, false, 1e-9);
        if (startTangent && endTangent && startTangent->squaredLength() > 1e-24 &&
            endTangent->squaredLength() > 1e-24)
            interp.Load(gp_Vec(startTangent->x, startTangent->y, startTangent->z),
                        gp_Vec(endTangent->x, endTangent->y, endTangent->z), true);
        interp.Perform();
        if (!interp.IsDone())
            return {};
        return OcctConvert::fromGeom(interp.Curve());
    } catch (const Standard_Failure&) {
        return {};
    }
}

Spline CurveQueries::approximate(const std::vector<Vec3>& pointsIn)
{
    std::vector<Vec3> points;
    for (const Vec3& p : pointsIn)
        if (points.empty() || points.back().distanceTo(p) > 1e-9)
            points.push_back(p);
    if (points.size() < 2)
        return {};
    if (points.size() == 2)
        return Spline::line(points[0], points[1]);
    try {
        TColgp_Array1OfPnt arr(1, int(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            arr.SetValue(int(i) + 1, pnt(points[i]));
        GeomAPI_PointsToBSpline fit(arr, 3, 3, GeomAbs_C2, 1e-3);
        if (!fit.IsDone())
            return {};
        return OcctConvert::fromGeom(fit.Curve());
    } catch (const Standard_Failure&) {
        return {};
    }
}

std::vector<double> CurveQueries::tangentBreaks(const Spline& s, double angleDeg)
{
    std::vector<double> out;
    if (!s.isValid())
        return out;
    std::vector<int> mult;
    std::vector<double> values = s.distinctKnots(&mult);
    double limit = std::cos(angleDeg * M_PI / 180.0);
    for (size_t i = 1; i + 1 < values.size(); ++i) {
        if (mult[i] < s.degree())
            continue; // the curve is at least tangent-continuous there
        Vec3 l, r;
        s.derivatives(values[i], nullptr, &l, nullptr, true);
        s.derivatives(values[i], nullptr, &r, nullptr, false);
        Vec3 a = l.normalized(), b = r.normalized();
        if (a.squaredLength() < 0.5 || b.squaredLength() < 0.5 || a.dot(b) < limit)
            out.push_back(values[i]);
    }
    return out;
}

std::vector<Spline> CurveQueries::splitAtTangentBreaks(const Spline& s, double angleDeg)
{
    std::vector<Spline> out;
    if (!s.isValid())
        return out;
    Spline rest = s;
    for (double t : tangentBreaks(s, angleDeg)) {
        Spline after;
        if (rest.split(t, after)) {
            out.push_back(rest);
            rest = std::move(after);
        }
    }
    out.push_back(rest);
    return out;
}

Vec3 CurveQueries::loopNormal(const std::vector<const Spline*>& curves)
{
    // Twice the signed area of the polygon through samples of all curves in order.
    double area = 0.0;
    std::vector<Vec3> pts;
    for (const Spline* c : curves) {
        if (!c || !c->isValid())
            continue;
        int n = 8 * std::max(1, int(c->distinctKnots().size()));
        double a = c->startParam(), b = c->endParam();
        for (int k = 0; k <= n; ++k)
            pts.push_back(c->point(a + (b - a) * k / n));
    }
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3& p = pts[i];
        const Vec3& q = pts[(i + 1) % pts.size()];
        area += p.x * q.y - q.x * p.y;
    }
    if (std::fabs(area) < 1e-12)
        return {0, 0, 1};
    return {0, 0, area > 0 ? 1.0 : -1.0};
}

} // namespace nurbs
