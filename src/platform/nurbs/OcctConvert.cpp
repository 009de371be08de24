// Conversion between the curve kernel layer's splines and OpenCASCADE curves.
#include "platform/nurbs/OcctConvert.h"

#include <GeomConvert.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

namespace nurbs {

namespace {

// Carries B-splines both ways between Spline and the OpenCASCADE curve classes, moving poles,
// weights, degree and knots. Spline keeps its knots as one flat list with repeats, while the Geom
// constructors take distinct values with multiplicities, so both outgoing conversions count the
// distinct knots, size their arrays from that count and then fill them. On the way back, fromCurve
// brings its input to a B-spline and leaves the rebuilding to fromGeom. The kernel arrays count
// from 1 and the spline's from 0. A Standard_Failure ends as a null handle or an empty spline
// instead of reaching the caller.
void knotRuns(const Spline& s, TColStd_Array1OfReal& values, TColStd_Array1OfInteger& mults)
{
    const std::vector<double>& k = s.innerKnots();
    int idx = 0;
    for (size_t i = 0; i < k.size(); ++i) {
        // The comparison is exact, so knots that differ only by rounding stay separate. Knots 0,
        // 0, 0, 1, 2, 2, 2 give values 0, 1, 2 with multiplicities 3, 1, 3.
        if (i > 0 && k[i] == k[i - 1]) {
            mults.ChangeValue(idx) += 1;
            continue;
        }
        ++idx;
        values.SetValue(idx, k[i]);
        mults.SetValue(idx, 1);
    }
}

// Must tell knots apart by the same test as knotRuns: a different count would leave array slots
// unset or send writes past the end.
int distinctCount(const Spline& s)
{
    const std::vector<double>& k = s.innerKnots();
    int n = 0;
    for (size_t i = 0; i < k.size(); ++i)
        if (i == 0 || k[i] != k[i - 1])
            ++n;
    return n;
}

} // namespace

Handle(Geom_BSplineCurve) OcctConvert::toGeom(const Spline& s)
{
    if (!s.isValid())
        return nullptr;
    try {
        int n = s.controlPointCount();
        TColgp_Array1OfPnt poles(1, n);
        for (int i = 0; i < n; ++i) {
            const Vec3& p = s.controlPoints()[size_t(i)];
            poles.SetValue(i + 1, gp_Pnt(p.x, p.y, p.z));
        }
        int d = distinctCount(s);
        TColStd_Array1OfReal values(1, d);
        TColStd_Array1OfInteger mults(1, d);
        knotRuns(s, values, mults);
        if (s.isRational()) {
            TColStd_Array1OfReal w(1, n);
            for (int i = 0; i < n; ++i)
                w.SetValue(i + 1, s.weight(i));
            return new Geom_BSplineCurve(poles, w, values, mults, s.degree());
        }
        return new Geom_BSplineCurve(poles, values, mults, s.degree());
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

Handle(Geom2d_BSplineCurve) OcctConvert::toGeom2d(const Spline& s)
{
    if (!s.isValid())
        return nullptr;
    try {
        int n = s.controlPointCount();
        TColgp_Array1OfPnt2d poles(1, n);
        for (int i = 0; i < n; ++i) {
            const Vec3& p = s.controlPoints()[size_t(i)];
            // Dropping z from the poles projects the whole curve exactly, since weights and knots
            // do not change under a parallel projection.
            poles.SetValue(i + 1, gp_Pnt2d(p.x, p.y));
        }
        int d = distinctCount(s);
        TColStd_Array1OfReal values(1, d);
        TColStd_Array1OfInteger mults(1, d);
        knotRuns(s, values, mults);
        if (s.isRational()) {
            TColStd_Array1OfReal w(1, n);
            for (int i = 0; i < n; ++i)
                w.SetValue(i + 1, s.weight(i));
            return new Geom2d_BSplineCurve(poles, w, values, mults, s.degree());
        }
        return new Geom2d_BSplineCurve(poles, values, mults, s.degree());
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

Spline OcctConvert::fromGeom(const Handle(Geom_BSplineCurve) & c)
{
    if (c.IsNull())
        return {};
    try {
        std::vector<Vec3> pts;
        std::vector<double> w;
        for (int i = 1; i <= c->NbPoles(); ++i) {
            gp_Pnt p = c->Pole(i);
            pts.emplace_back(p.X(), p.Y(), p.Z());
            w.push_back(c->Weight(i));
        }
        std::vector<double> values;
        std::vector<int> mults;
        for (int i = 1; i <= c->NbKnots(); ++i) {
            values.push_back(c->Knot(i));
            mults.push_back(c->Multiplicity(i));
        }
        // A periodic curve lists its poles and knots without the wrapped-round ones, so the lists
        // gathered above are dropped. Opening a copy leaves the caller's curve untouched, and the
        // recursion goes one level deep.
        if (c->IsPeriodic()) {
            Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
            copy->SetNotPeriodic();
            return fromGeom(copy);
        }
        return Spline::fromKnotRuns(c->Degree(), std::move(pts), values, mults,
                                    c->IsRational() ? std::move(w) : std::vector<double>{});
    } catch (const Standard_Failure&) {
        return {};
    }
}

Spline OcctConvert::fromCurve(const Handle(Geom_Curve) & c, double first, double last)
{
    // Written as a negated comparison so that a NaN bound is refused along with an empty or
    // backward range.
    if (c.IsNull() || !(first < last))
        return {};
    try {
        Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c);
        if (!b.IsNull()) {
            Spline s = fromGeom(b);
            // Trims only when the range cuts into the spline: for one over [0, 1], [0.25, 1] trims
            // and [0, 1] returns it whole.
            if (s.isValid() && (first > s.startParam() || last < s.endParam()))
                s.trim(first, last);
            return s;
        }
        // Lines and other unbounded curves need finite ends before they can become a B-spline.
        Handle(Geom_TrimmedCurve) t = new Geom_TrimmedCurve(c, first, last);
        return fromGeom(GeomConvert::CurveToBSplineCurve(t));
    } catch (const Standard_Failure&) {
        return {};
    }
}

} // namespace nurbs
