// Conversion between the kernel's plain curves and OpenCASCADE curves.
#include "platform/nurbs/occt/OcctConvert.h"

#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

namespace nurbs {

namespace {

// Checks only the sizes that the array copies below rely on. Whether the knots and multiplicities
// suit the degree is left to OpenCASCADE's constructor.
bool consistent(const KernelCurve& c)
{
    return c.degree >= 1 && !c.poles.empty() && !c.knots.empty() &&
           c.knots.size() == c.multiplicities.size() &&
           (c.weights.empty() || c.weights.size() == c.poles.size());
}

void knotRuns(const KernelCurve& c, TColStd_Array1OfReal& values, TColStd_Array1OfInteger& mults)
{
    // OpenCASCADE arrays count from 1 here, the vectors from 0. Each knot is a distinct value with
    // its multiplicity: {0, 1} with {4, 4} describes a cubic Bezier.
    for (size_t i = 0; i < c.knots.size(); ++i) {
        values.SetValue(int(i) + 1, c.knots[i]);
        mults.SetValue(int(i) + 1, c.multiplicities[i]);
    }
}

// The curve as OpenCASCADE's B-spline in space or in the plane (the pole
// made by `pole`); null for an inconsistent curve or one OpenCASCADE refuses.
template <class Curve, class PoleArray, class MakePole>
Handle(Curve) bspline(const KernelCurve& c, MakePole pole)
{
    if (!consistent(c))
        return nullptr;
    // The OpenCASCADE constructors throw on knots, multiplicities or a degree that do not fit
    // together; the catch turns that into a null handle.
    try {
        int n = int(c.poles.size());
        PoleArray poles(1, n);
        for (int i = 0; i < n; ++i)
            poles.SetValue(i + 1, pole(c.poles[size_t(i)]));
        int d = int(c.knots.size());
        TColStd_Array1OfReal values(1, d);
        TColStd_Array1OfInteger mults(1, d);
        knotRuns(c, values, mults);
        // Weights need the rational constructor; an empty list means a polynomial curve.
        if (!c.weights.empty()) {
            TColStd_Array1OfReal w(1, n);
            for (int i = 0; i < n; ++i)
                w.SetValue(i + 1, c.weights[size_t(i)]);
            return new Curve(poles, w, values, mults, c.degree);
        }
        return new Curve(poles, values, mults, c.degree);
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

} // namespace

Handle(Geom_BSplineCurve) OcctConvert::toGeom(const KernelCurve& c)
{
    return bspline<Geom_BSplineCurve, TColgp_Array1OfPnt>(
        c, [](const Vec3& p) { return gp_Pnt(p.x, p.y, p.z); });
}

Handle(Geom2d_BSplineCurve) OcctConvert::toGeom2d(const KernelCurve& c)
{
    // z is dropped while weights and knots stay, so a parameter on the flat curve is also a
    // parameter on the curve in space.
    return bspline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(
        c, [](const Vec3& p) { return gp_Pnt2d(p.x, p.y); });
}

bool OcctConvert::fromGeom(const Handle(Geom_BSplineCurve) & c, KernelCurve* out)
{
    if (c.IsNull())
        return false;
    try {
        // KernelCurve has no periodic flag here, so the curve is opened first. That is done on a
        // copy, since SetNotPeriodic changes the curve it is called on and the handle is shared
        // with the caller. The copy is no longer periodic, so the recursion goes one level deep.
        if (c->IsPeriodic()) {
            Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
            copy->SetNotPeriodic();
            return fromGeom(copy, out);
        }
        // Filled locally and moved out at the end, so an exception halfway leaves *out untouched.
        KernelCurve k;
        k.degree = c->Degree();
        for (int i = 1; i <= c->NbPoles(); ++i) {
            gp_Pnt p = c->Pole(i);
            k.poles.emplace_back(p.X(), p.Y(), p.Z());
            // Weights are stored only for a rational curve; otherwise the list stays empty, which
            // toGeom reads as polynomial.
            if (c->IsRational())
                k.weights.push_back(c->Weight(i));
        }
        for (int i = 1; i <= c->NbKnots(); ++i) {
            k.knots.push_back(c->Knot(i));
            k.multiplicities.push_back(c->Multiplicity(i));
        }
        *out = std::move(k);
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

} // namespace nurbs
