// Offsets of chains of splines, computed with OpenCASCADE's planar offset of wires.
#include "platform/nurbs/OffsetBuilder.h"

#include "platform/nurbs/CurveQueries.h"
#include "platform/nurbs/OcctConvert.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

namespace nurbs {

namespace {

bool ccwOf(const std::vector<Spline>& chain)
{
    std::vector<const Spline*> ptrs;
    for (const Spline& s : chain)
        ptrs.push_back(&s);
    return CurveQueries::loopNormal(ptrs).z > 0;
}

} // namespace

Spline OffsetBuilder::offsetCurve(const Spline& s, double signedDistance)
{
    if (!s.isValid())
        return {};
    if (signedDistance == 0.0)
        return s;
    try {
        Handle(Geom_BSplineCurve) base = OcctConvert::toGeom(s);
        if (base.IsNull())
            return {};
        Handle(Geom_OffsetCurve) off = new Geom_OffsetCurve(base, signedDistance, gp_Dir(0, 0, 1));
        GeomConvert_ApproxCurve approx(off, 1e-4, GeomAbs_C1, 200, 8);
        if (!approx.HasResult())
            return {};
        // The offset runs beside the source in its xy plane, so it keeps the source's sense and z.
        return OcctConvert::fromGeom(approx.Curve());
    } catch (const Standard_Failure&) {
        return {};
    }
}

std::vector<Spline> OffsetBuilder::offsetChain(const std::vector<Spline>& chainIn, bool towardNormal,
                                               Corner corner, double distance)
{
    std::vector<Spline> out;
    std::vector<Spline> chain;
    for (const Spline& s : chainIn)
        if (s.isValid())
            chain.push_back(s);
    if (chain.empty())
        return out;
    // Snap the ends of neighbours together so that the wire is connected.
    for (size_t i = 1; i < chain.size(); ++i) {
        Vec3 e = chain[i - 1].endPoint();
        if (chain[i].startPoint().distanceTo(e) < 1e-3)
            chain[i].setControlPoint(0, e, chain[i].weight(0));
    }
    bool closed = chain.front().startPoint().distanceTo(chain.back().endPoint()) < 1e-3;
    if (closed) {
        Spline& last = chain.back();
        last.setControlPoint(last.controlPointCount() - 1, chain.front().startPoint(),
                             last.weight(last.controlPointCount() - 1));
    }
    double sign = towardNormal ? 1.0 : -1.0;
    auto rawPieces = [&]() {
        std::vector<Spline> raw;
        for (const Spline& s : chain) {
            Spline o = offsetCurve(s, sign * distance);
            if (o.isValid())
                raw.push_back(std::move(o));
        }
        return raw;
    };
    if (!closed)
        return rawPieces();
    if (distance == 0.0)
        return chain;
    // When the planar offset cannot handle a loop, its raw pieces still give the caller's
    // clean-up something to chain. A loop that shrinks away gives nothing.
    if (!closedOffset(chain, sign, corner, distance, out))
        out = rawPieces();
    return out;
}

bool OffsetBuilder::closedOffset(const std::vector<Spline>& chain, double sign, Corner corner,
                                 double distance, std::vector<Spline>& out)
{
    out.clear();
    // The loop's sense, taken once: it is sampled along the whole chain.
    const bool ccw = ccwOf(chain);
    try {
        BRepBuilderAPI_MakeWire mw;
        for (const Spline& s : chain) {
            // Straight pieces and circular arcs go in as what they are: the planar offset
            // handles them exactly and meets their corners more reliably.
            Vec3 a = s.startPoint(), b = s.endPoint();
            if (s.isLinear(1e-9)) {
                BRepBuilderAPI_MakeEdge me(gp_Pnt(a.x, a.y, a.z), gp_Pnt(b.x, b.y, b.z));
                if (!me.IsDone())
                    return false;
                mw.Add(me.Edge());
                if (!mw.IsDone())
                    return false;
                continue;
            }
            Vec3 centre;
            double radius;
            if (a.distanceTo(b) > 1e-6 && s.isCircularArc(1e-9, &centre, &radius)) {
                Vec3 m = s.point(0.5 * (s.startParam() + s.endParam()));
                GC_MakeArcOfCircle arc(gp_Pnt(a.x, a.y, a.z), gp_Pnt(m.x, m.y, m.z), gp_Pnt(b.x, b.y, b.z));
                if (arc.IsDone()) {
                    BRepBuilderAPI_MakeEdge me(arc.Value());
                    if (me.IsDone()) {
                        mw.Add(me.Edge());
                        if (!mw.IsDone())
                            return false;
                        continue;
                    }
                }
            }
            Handle(Geom_BSplineCurve) c = OcctConvert::toGeom(s);
            if (c.IsNull())
                return false;
            BRepBuilderAPI_MakeEdge me(c);
            if (!me.IsDone())
                return false;
            mw.Add(me.Edge());
            if (!mw.IsDone())
                return false;
        }
        TopoDS_Wire wire = mw.Wire();
        BRepBuilderAPI_MakeFace mf(wire, true);
        if (!mf.IsDone())
            return false;
        // A positive offset of a face grows it; toward the side normal is outward for a
        // counter-clockwise loop.
        double value = distance * sign * (ccw ? 1.0 : -1.0);
        BRepOffsetAPI_MakeOffset mo(mf.Face(), corner == Sharp ? GeomAbs_Intersection : GeomAbs_Arc);
        mo.Perform(value);
        if (!mo.IsDone())
            return false;
        for (TopExp_Explorer wx(mo.Shape(), TopAbs_WIRE); wx.More(); wx.Next()) {
            TopoDS_Wire w = TopoDS::Wire(wx.Current());
            std::vector<Spline> loop;
            for (BRepTools_WireExplorer ex(w); ex.More(); ex.Next()) {
                TopoDS_Edge e = ex.Current();
                // BRepAdaptor_Curve rather than BRep_Tool: Debian's headers for the latter are
                // incomplete.
                BRepAdaptor_Curve ad(e);
                Handle(Geom_Curve) c = ad.Curve().Curve();
                if (c.IsNull())
                    continue;
                c = Handle(Geom_Curve)::DownCast(c->Transformed(ad.Trsf()));
                Spline s = OcctConvert::fromCurve(c, ad.FirstParameter(), ad.LastParameter());
                if (!s.isValid())
                    continue;
                if (e.Orientation() == TopAbs_REVERSED)
                    s.reverse();
                loop.push_back(std::move(s));
            }
            // Keep the sense of the source loop.
            std::vector<const Spline*> lp;
            for (const Spline& s : loop)
                lp.push_back(&s);
            if (!loop.empty() && (CurveQueries::loopNormal(lp).z > 0) != ccw) {
                std::reverse(loop.begin(), loop.end());
                for (Spline& s : loop)
                    s.reverse();
            }
            for (Spline& s : loop)
                out.push_back(std::move(s));
        }
    } catch (const Standard_Failure&) {
        out.clear();
        return false;
    }
    // Past the point where a loop shrinks away the planar offset answers pieces outside it: a
    // shrunken loop must stay inside the source's box and a grown one must hold it.
    Box source, result;
    for (const Spline& s : chain)
        source.add(s.sampledBox(s.startParam(), s.endParam(), 16));
    for (const Spline& s : out)
        result.add(s.sampledBox(s.startParam(), s.endParam(), 16));
    double slack = 1e-6 * (1.0 + (source.max - source.min).length());
    bool shrinking = sign * (ccw ? 1.0 : -1.0) < 0;
    if (!out.empty() && (shrinking ? !result.isInside(source, slack) : !source.isInside(result, slack)))
        out.clear();
    return true;
}

} // namespace nurbs
