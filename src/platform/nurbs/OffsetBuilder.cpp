// Offsets of chains of splines: closed loops by our own planar offset, open chains and what it
// declines (mitres that meet only far out, answers it does not trust) by the geometric kernel's
// planar offset of wires.
#include "platform/nurbs/OffsetBuilder.h"

#include "platform/nurbs/CurveKernel.h"
#include "platform/nurbs/CurveQueries.h"
#include "platform/nurbs/PlanarOffset.h"

#include <algorithm>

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
    const CurveKernel* kernel = CurveKernel::instance();
    KernelCurve c;
    if (!kernel || !kernel->offsetCurve(KernelCurve::of(s), signedDistance, &c))
        return {};
    // The offset runs beside the source in its xy plane, so it keeps the source's sense and z.
    return c.toSpline();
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

bool OffsetBuilder::kernelOffset(const std::vector<Spline>& chain, Corner corner, double value,
                                 std::vector<std::vector<Spline>>& loops)
{
    loops.clear();
    const CurveKernel* kernel = CurveKernel::instance();
    if (!kernel)
        return false;
    std::vector<KernelEdge> edges;
    for (const Spline& s : chain) {
        // Straight pieces and circular arcs go in as what they are: the planar offset handles
        // them exactly and meets their corners more reliably.
        KernelEdge e;
        e.a = s.startPoint();
        e.b = s.endPoint();
        if (s.isLinear(1e-9)) {
            e.kind = KernelEdge::Line;
        } else {
            Vec3 centre;
            double radius;
            if (e.a.distanceTo(e.b) > 1e-6 && s.isCircularArc(1e-9, &centre, &radius)) {
                e.kind = KernelEdge::Arc;
                e.m = s.point(0.5 * (s.startParam() + s.endParam()));
            } else {
                e.kind = KernelEdge::Curve;
            }
            e.curve = KernelCurve::of(s);
        }
        edges.push_back(std::move(e));
    }
    std::vector<std::vector<KernelLoopEdge>> found;
    if (!kernel->offsetLoop(edges, corner == Round, value, &found))
        return false;
    for (const std::vector<KernelLoopEdge>& pieces : found) {
        std::vector<Spline> loop;
        for (const KernelLoopEdge& p : pieces) {
            Spline s = p.curve.toSpline();
            if (!s.isValid())
                continue;
            if (p.trim && (p.first > s.startParam() || p.last < s.endParam()))
                s.trim(p.first, p.last);
            if (p.reversed)
                s.reverse();
            loop.push_back(std::move(s));
        }
        loops.push_back(std::move(loop));
    }
    return true;
}

bool OffsetBuilder::closedOffset(const std::vector<Spline>& chain, double sign, Corner corner,
                                 double distance, std::vector<Spline>& out)
{
    out.clear();
    // The loop's sense, taken once: it is sampled along the whole chain.
    const bool ccw = ccwOf(chain);
    // A positive offset of a face grows it; toward the side normal is outward for a
    // counter-clockwise loop.
    double value = distance * sign * (ccw ? 1.0 : -1.0);
    // Our own offset first; what it does not take (a mitre that meets only far out), or does not trust
    // its answer for, goes to the kernel's.
    std::vector<std::vector<Spline>> loops;
    if (!PlanarOffset::offsetLoop(chain, ccw, value, corner == Round, loops) &&
        !kernelOffset(chain, corner, value, loops))
        return false;
    for (std::vector<Spline>& loop : loops) {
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
    // Past the point where a loop shrinks away the planar offset answers pieces outside it: a
    // shrunken loop must stay inside the source's box and a grown one must hold it.
    // Where the samples sit along a curve does not matter to this test, so they are spread over
    // each curve's polynomial pieces (no length lookup per sample).
    auto sampled = [](const std::vector<Spline>& curves) {
        Box box;
        for (const Spline& s : curves) {
            const double a = s.toInner(s.startParam()), b = s.toInner(s.endParam());
            for (int k = 0; k <= 16; ++k)
                box.add(s.innerPoint(a + (b - a) * k / 16));
        }
        return box;
    };
    const Box source = sampled(chain), result = sampled(out);
    double slack = 1e-6 * (1.0 + (source.max - source.min).length());
    // The value's sign says which way the loop went; a negative distance turns it around.
    bool shrinking = value < 0;
    if (!out.empty() && (shrinking ? !result.isInside(source, slack) : !source.isInside(result, slack)))
        out.clear();
    return true;
}

} // namespace nurbs
