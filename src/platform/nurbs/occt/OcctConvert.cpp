// Conversion between the kernel's plain curves and OpenCASCADE curves.
#include "platform/nurbs/occt/OcctConvert.h"

#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

namespace nurbs {

namespace {

bool consistent(const KernelCurve& c)
{
    return c.degree >= 1 && !c.poles.empty() && !c.knots.empty() &&
           c.knots.size() == c.multiplicities.size() &&
           (c.weights.empty() || c.weights.size() == c.poles.size());
}

void knotRuns(const KernelCurve& c, TColStd_Array1OfReal& values, TColStd_Array1OfInteger& mults)
{
    for (size_t i = 0; i < c.knots.size(); ++i) {
        values.SetValue(int(i) + 1, c.knots[i]);
        mults.SetValue(int(i) + 1, c.multiplicities[i]);
    }
}

} // namespace

Handle(Geom_BSplineCurve) OcctConvert::toGeom(const KernelCurve& c)
{
    if (!consistent(c))
        return nullptr;
    try {
        int n = int(c.poles.size());
        TColgp_Array1OfPnt poles(1, n);
        for (int i = 0; i < n; ++i) {
            const Vec3& p = c.poles[size_t(i)];
            poles.SetValue(i + 1, gp_Pnt(p.x, p.y, p.z));
        }
        int d = int(c.knots.size());
        TColStd_Array1OfReal values(1, d);
        TColStd_Array1OfInteger mults(1, d);
        knotRuns(c, values, mults);
        if (!c.weights.empty()) {
            TColStd_Array1OfReal w(1, n);
            for (int i = 0; i < n; ++i)
                w.SetValue(i + 1, c.weights[size_t(i)]);
            return new Geom_BSplineCurve(poles, w, values, mults, c.degree);
        }
        return new Geom_BSplineCurve(poles, values, mults, c.degree);
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

Handle(Geom2d_BSplineCurve) OcctConvert::toGeom2d(const KernelCurve& c)
{
    if (!consistent(c))
        return nullptr;
    try {
        int n = int(c.poles.size());
        TColgp_Array1OfPnt2d poles(1, n);
        for (int i = 0; i < n; ++i) {
            const Vec3& p = c.poles[size_t(i)];
            poles.SetValue(i + 1, gp_Pnt2d(p.x, p.y));
        }
        int d = int(c.knots.size());
        TColStd_Array1OfReal values(1, d);
        TColStd_Array1OfInteger mults(1, d);
        knotRuns(c, values, mults);
        if (!c.weights.empty()) {
            TColStd_Array1OfReal w(1, n);
            for (int i = 0; i < n; ++i)
                w.SetValue(i + 1, c.weights[size_t(i)]);
            return new Geom2d_BSplineCurve(poles, w, values, mults, c.degree);
        }
        return new Geom2d_BSplineCurve(poles, values, mults, c.degree);
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

bool OcctConvert::fromGeom(const Handle(Geom_BSplineCurve) & c, KernelCurve* out)
{
    if (c.IsNull())
        return false;
    try {
        if (c->IsPeriodic()) {
            Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
            copy->SetNotPeriodic();
            return fromGeom(copy, out);
        }
        KernelCurve k;
        k.degree = c->Degree();
        for (int i = 1; i <= c->NbPoles(); ++i) {
            gp_Pnt p = c->Pole(i);
            k.poles.emplace_back(p.X(), p.Y(), p.Z());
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
