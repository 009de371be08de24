// The curve kernel on OpenCASCADE: the module's one entry point and the operations behind it.
// Every OpenCASCADE failure (its exceptions included) ends here as a false answer.
#include "platform/nurbs/occt/OcctConvert.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dInt_GInter.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>

namespace nurbs {

namespace {

gp_Pnt pnt(const Vec3& v)
{
    return gp_Pnt(v.x, v.y, v.z);
}

// Turns a finished intersection into a list: kind 1 for a single point, kind 2 for a stretch where
// the curves overlap. No crossings is a success with an empty list; false means that the
// computation itself did not finish.
bool crossings(const Geom2dAPI_InterCurveCurve& inter, std::vector<KernelCrossing>* out)
{
    const Geom2dInt_GInter& g = inter.Intersector();
    if (!g.IsDone())
        return false;
    std::vector<KernelCrossing> found;
    for (int i = 1; i <= g.NbPoints(); ++i) {
        const IntRes2d_IntersectionPoint& ip = g.Point(i);
        found.push_back({1, true, ip.ParamOnFirst(), ip.ParamOnSecond()});
    }
    for (int i = 1; i <= g.NbSegments(); ++i) {
        const IntRes2d_IntersectionSegment& seg = g.Segment(i);
        // An overlap is reported by its first point only. Without one, hasParams is false and the
        // zeros are placeholders, not parameters.
        KernelCrossing x{2, seg.HasFirstPoint(), 0.0, 0.0};
        if (x.hasParams) {
            x.first = seg.FirstPoint().ParamOnFirst();
            x.second = seg.FirstPoint().ParamOnSecond();
        }
        found.push_back(x);
    }
    *out = std::move(found);
    return true;
}

// An edge of an offset loop as a B-spline over [first, last] of the edge's curve.
bool loopEdge(const Handle(Geom_Curve) & c, double first, double last, KernelLoopEdge* out)
{
    // The negated test also refuses a NaN bound, besides an empty or backward range.
    if (c.IsNull() || !(first < last))
        return false;
    try {
        Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c);
        // A B-spline is handed over whole, with the edge's range beside it, so the caller has to
        // apply first and last. Other curves, such as lines and circles, are cut to the range
        // before conversion and need no further trim.
        if (!b.IsNull()) {
            out->trim = true;
            out->first = first;
            out->last = last;
            return OcctConvert::fromGeom(b, &out->curve);
        }
        Handle(Geom_TrimmedCurve) t = new Geom_TrimmedCurve(c, first, last);
        return OcctConvert::fromGeom(GeomConvert::CurveToBSplineCurve(t), &out->curve);
    } catch (const Standard_Failure&) {
        return false; // the loop goes on without this edge
    }
}

// Adds the edge as an exact circular arc; false (nothing added) when OpenCASCADE cannot make it.
bool arcEdge(const KernelEdge& e, BRepBuilderAPI_MakeWire* mw)
{
    // The circle passes through e.a, e.m and e.b in that order. Three points on a line define no
    // circle, and then the caller falls back to the edge's B-spline.
    GC_MakeArcOfCircle arc(pnt(e.a), pnt(e.m), pnt(e.b));
    if (!arc.IsDone())
        return false;
    BRepBuilderAPI_MakeEdge me(arc.Value());
    if (!me.IsDone())
        return false;
    mw->Add(me.Edge());
    return true;
}

// Holds no data: each operation converts its curves afresh, so nothing carries over from one call
// to the next. Answers are gathered in locals where they are lists and handed over on success,
// which keeps the caller's old list when an operation fails.
class OcctKernel : public CurveKernel {
public:
    bool intersect(const KernelCurve& a, const KernelCurve& b, double tolerance,
                   std::vector<KernelCrossing>* out) const override
    {
        try {
            // Both curves are flattened to the xy plane, so curves that pass over each other at
            // different z still count as crossing. The first parameter of each result belongs to
            // a, the second to b.
            Handle(Geom2d_BSplineCurve) ca = OcctConvert::toGeom2d(a);
            Handle(Geom2d_BSplineCurve) cb = OcctConvert::toGeom2d(b);
            if (ca.IsNull() || cb.IsNull())
                return false;
            return crossings(Geom2dAPI_InterCurveCurve(ca, cb, tolerance), out);
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool intersectSelf(const KernelCurve& c, double tolerance,
                       std::vector<KernelCrossing>* out) const override
    {
        try {
            Handle(Geom2d_BSplineCurve) g = OcctConvert::toGeom2d(c);
            if (g.IsNull())
                return false;
            // Given one curve, the intersector looks for places where that curve meets itself;
            // both parameters then lie on c.
            return crossings(Geom2dAPI_InterCurveCurve(g, tolerance), out);
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool project(const KernelCurve& c, const Vec3& p, std::vector<double>* params) const override
    {
        try {
            Handle(Geom_BSplineCurve) g = OcctConvert::toGeom(c);
            if (g.IsNull())
                return false;
            // Finds the feet of perpendiculars from p, which may be several or none. The result
            // can therefore be an empty list with a true answer, and the parameters are not
            // limited to the nearest foot.
            GeomAPI_ProjectPointOnCurve proj(pnt(p), g);
            std::vector<double> found;
            for (int i = 1; i <= proj.NbPoints(); ++i)
                found.push_back(proj.Parameter(i));
            *params = std::move(found);
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool length(const KernelCurve& c, double a, double b, double tolerance, double* out) const override
    {
        try {
            Handle(Geom_BSplineCurve) g = OcctConvert::toGeom(c);
            if (g.IsNull())
                return false;
            // The bounds are sorted below, so the order of a and b does not matter: 5 to 2
            // measures the same as 2 to 5, and the length is not negative.
            GeomAdaptor_Curve ad(g);
            *out = std::fabs(GCPnts_AbscissaPoint::Length(ad, std::min(a, b), std::max(a, b), tolerance));
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool tightBox(const KernelCurve& c, Vec3* min, Vec3* max) const override
    {
        try {
            Handle(Geom_BSplineCurve) g = OcctConvert::toGeom(c);
            if (g.IsNull())
                return false;
            GeomAdaptor_Curve ad(g);
            Bnd_Box b;
            // Works from the curve itself rather than from its control polygon, so the box can be
            // much smaller than the hull of the poles.
            BndLib_Add3dCurve::AddOptimal(ad, 0.0, b);
            // A void box has no corners to read, and Get would throw on it.
            if (b.IsVoid())
                return false;
            // Get widens the box by its gap on each side, so the gap is cleared first.
            b.SetGap(0.0);
            b.Get(min->x, min->y, min->z, max->x, max->y, max->z);
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool crossingsAtX(const KernelCurve& c, double x, std::vector<double>* params) const override
    {
        try {
            Handle(Geom_BSplineCurve) g = OcctConvert::toGeom(c);
            if (g.IsNull())
                return false;
            // The plane through (x, 0, 0) with its normal along the x axis holds the points with
            // that x, whatever their y and z.
            Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(x, 0, 0), gp_Dir(1, 0, 0));
            GeomAPI_IntCS inter(g, plane);
            if (!inter.IsDone())
                return false;
            std::vector<double> found;
            for (int i = 1; i <= inter.NbPoints(); ++i) {
                double u, v, w;
                // u and v are the place on the plane, w is the parameter on the curve. Only w is
                // of use to the caller.
                inter.Parameters(i, u, v, w);
                found.push_back(w);
            }
            for (int i = 1; i <= inter.NbSegments(); ++i) {
                double u1, v1, u2, v2;
                inter.Parameters(i, u1, v1, u2, v2);
                found.push_back(u1);
            }
            *params = std::move(found);
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool interpolate(const std::vector<Vec3>& points, const Vec3* startTangent, const Vec3* endTangent,
                     KernelCurve* out) const override
    {
        try {
            Handle(TColgp_HArray1OfPnt) arr = new TColgp_HArray1OfPnt(1, int(points.size()));
            for (size_t i = 0; i < points.size(); ++i)
                arr->SetValue(int(i) + 1, pnt(points[i]));
            // The curve is open (not periodic) and passes through the points in order. Consecutive
            // points closer than 1e-9 are refused by an exception, which ends as false.
            GeomAPI_Interpolate interp(arr, false, 1e-9);
            // Tangents are used only as a pair; one alone is ignored. The final true lets
            // OpenCASCADE scale them, so their direction matters rather than their length. They
            // must be loaded before Perform.
            if (startTangent && endTangent)
                interp.Load(gp_Vec(startTangent->x, startTangent->y, startTangent->z),
                            gp_Vec(endTangent->x, endTangent->y, endTangent->z), true);
            interp.Perform();
            if (!interp.IsDone())
                return false;
            return OcctConvert::fromGeom(interp.Curve(), out);
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool approximate(const std::vector<Vec3>& points, KernelCurve* out) const override
    {
        try {
            TColgp_Array1OfPnt arr(1, int(points.size()));
            for (size_t i = 0; i < points.size(); ++i)
                arr.SetValue(int(i) + 1, pnt(points[i]));
            // A cubic with continuous second derivative, fitted within 1e-3 of the points. Unlike
            // interpolate, it need not pass through them.
            GeomAPI_PointsToBSpline fit(arr, 3, 3, GeomAbs_C2, 1e-3);
            if (!fit.IsDone())
                return false;
            return OcctConvert::fromGeom(fit.Curve(), out);
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool offsetCurve(const KernelCurve& c, double signedDistance, KernelCurve* out) const override
    {
        try {
            Handle(Geom_BSplineCurve) base = OcctConvert::toGeom(c);
            if (base.IsNull())
                return false;
            // The shift follows tangent cross z: for a curve running along +x, a positive distance
            // moves it towards -y and a negative one towards +y.
            Handle(Geom_OffsetCurve) off = new Geom_OffsetCurve(base, signedDistance, gp_Dir(0, 0, 1));
            // An offset of a B-spline is in general not a B-spline, so it is approximated:
            // tolerance 1e-4, continuous first derivative, at most 200 pieces of degree up to 8.
            GeomConvert_ApproxCurve approx(off, 1e-4, GeomAbs_C1, 200, 8);
            // HasResult asks only whether a curve came out, which is a weaker condition than
            // having met the tolerance.
            if (!approx.HasResult())
                return false;
            return OcctConvert::fromGeom(approx.Curve(), out);
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool offsetLoop(const std::vector<KernelEdge>& loop, bool roundCorners, double value,
                    std::vector<std::vector<KernelLoopEdge>>* loops) const override
    {
        try {
            // The steps build on each other: edges make a wire, the wire a flat face, the face its
            // offset, and the offset's wires are read back as loops. Edges must come in an order
            // where each one touches the wire made so far.
            BRepBuilderAPI_MakeWire mw;
            for (const KernelEdge& e : loop) {
                if (e.kind == KernelEdge::Line) {
                    BRepBuilderAPI_MakeEdge me(pnt(e.a), pnt(e.b));
                    if (!me.IsDone())
                        return false;
                    mw.Add(me.Edge());
                } else if (e.kind == KernelEdge::Arc && arcEdge(e, &mw)) {
                    // added as the exact arc
                } else {
                    // Reached by curve edges and also by arcs that arcEdge could not make, so an
                    // arc needs a usable e.curve as well. A failed arcEdge has added nothing, so
                    // the edge cannot enter the wire twice.
                    Handle(Geom_BSplineCurve) c = OcctConvert::toGeom(e.curve);
                    if (c.IsNull())
                        return false;
                    BRepBuilderAPI_MakeEdge me(c);
                    if (!me.IsDone())
                        return false;
                    mw.Add(me.Edge());
                }
                // Tested after each edge, because an edge that does not connect puts the wire
                // builder in a failed state.
                if (!mw.IsDone())
                    return false;
            }
            // An empty loop has no wire; asking for it throws, and the answer is false.
            TopoDS_Wire wire = mw.Wire();
            // The true admits flat wires only, so a loop that lies in no single plane is refused.
            BRepBuilderAPI_MakeFace mf(wire, true);
            if (!mf.IsDone())
                return false;
            // On a plane the edges' curves in the face are not stored but projected afresh at
            // every ask, and the offset asks for them thousands of times (its medial axis, its
            // trimming, its inside tests): store each once. It is the very curve the plane gives,
            // so the offset does not change.
            TopTools_ListOfShape faceEdges;
            for (TopExp_Explorer ex(mf.Face(), TopAbs_EDGE); ex.More(); ex.Next())
                faceEdges.Append(ex.Current());
            BRepLib::BuildPCurveForEdgesOnPlane(faceEdges, mf.Face());
            // The join type decides how a gap at a corner is closed: with an arc around the
            // corner, or by lengthening the neighbouring edges until they meet.
            BRepOffsetAPI_MakeOffset mo(mf.Face(), roundCorners ? GeomAbs_Arc : GeomAbs_Intersection);
            mo.Perform(value);
            if (!mo.IsDone())
                return false;
            std::vector<std::vector<KernelLoopEdge>> found;
            // One loop can give several: shrinking a dumbbell shape far enough closes its neck and
            // leaves two separate wires.
            for (TopExp_Explorer wx(mo.Shape(), TopAbs_WIRE); wx.More(); wx.Next()) {
                TopoDS_Wire w = TopoDS::Wire(wx.Current());
                std::vector<KernelLoopEdge> pieces;
                // The wire explorer follows the edges as they connect, whereas a plain shape
                // explorer would give them in storage order.
                for (BRepTools_WireExplorer ex(w); ex.More(); ex.Next()) {
                    TopoDS_Edge e = ex.Current();
                    // BRepAdaptor_Curve rather than BRep_Tool: Debian's headers for the latter
                    // are incomplete.
                    BRepAdaptor_Curve ad(e);
                    Handle(Geom_Curve) c = ad.Curve().Curve();
                    if (c.IsNull())
                        continue;
                    // The adaptor keeps the curve without the edge's placement, so the placement
                    // is applied here. Transformed returns a new curve and leaves the one shared
                    // with the shape alone.
                    c = Handle(Geom_Curve)::DownCast(c->Transformed(ad.Trsf()));
                    KernelLoopEdge p;
                    // An edge that cannot be converted is left out while the rest of its loop is
                    // kept, so neighbouring pieces in the result need not touch.
                    if (!loopEdge(c, ad.FirstParameter(), ad.LastParameter(), &p))
                        continue;
                    // The parameter range follows the curve, not the walk round the loop. When
                    // reversed is set, the loop runs through this piece from its last parameter to
                    // its first.
                    p.reversed = e.Orientation() == TopAbs_REVERSED;
                    pieces.push_back(std::move(p));
                }
                found.push_back(std::move(pieces));
            }
            *loops = std::move(found);
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }
};

} // namespace

} // namespace nurbs

// C linkage keeps the symbol name plain, so it can be looked up by that name, and the visibility
// attribute exports it even when the module hides its symbols by default.
extern "C" __attribute__((visibility("default"))) const nurbs::CurveKernel* hb_curve_kernel(int version)
{
    // Built on the first call and shared by all callers. The module owns it, so a caller must not
    // delete it.
    static const nurbs::OcctKernel kernel;
    // Callers pass the interface version they were built with. A mismatch gives null, since
    // calling virtual methods through a different class layout would be undefined.
    return version == nurbs::CurveKernel::InterfaceVersion ? &kernel : nullptr;
}
