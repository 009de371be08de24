// An ordered chain of curves treated as one outline.
#include "curves/SmCompositeCurve.h"

#include "curves/SmCurve.h"
#include "curves/SmMap.h"
#include "platform/nurbs/CurveQueries.h"
#include "core/RowThreads.h"
#include "platform/nurbs/OffsetBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

using nurbs::CurveQueries;
using nurbs::Spline;
using nurbs::Vec3;

namespace {

// Treats an ordered list of curves as one outline and derives joined curves, offsets, swept height
// grids and centre lines from it. Most operations first align the stored curves head to tail,
// which changes them in place, then cut them at breaks into smooth pieces grouped in chains. The
// chains are offset side by side on threads; a plain offset relinks the raw pieces into one clean
// chain, while the profile sweep maps them straight into the grid. The centre line shrinks the
// outline step by step, follows its corners inward and returns the traces both flat and at depth.
void moveFirst(Spline& s, const Vec3& p)
{
    s.setControlPoint(0, p, s.weight(0));
}

void moveLast(Spline& s, const Vec3& p)
{
    int i = s.controlPointCount() - 1;
    s.setControlPoint(i, p, s.weight(i));
}

Vec3 tangentAt(const Spline& s, double t)
{
    Vec3 d;
    s.derivatives(t, nullptr, &d);
    return d;
}

// Joins the current piece c with the next piece x; a bridge, when one is needed, goes to bridge.
bool joinPieces(Spline& c, Spline& x, Spline& bridge, bool& bridged)
{
    bridged = false;
    // Tries four cases in order: nearly touching ends are pulled to their midpoint, crossing
    // pieces are cut at the crossing, overlapping ones are cut back and bridged, and a plain gap
    // under 75 is bridged. A wider gap gives false.
    Vec3 E = c.endPoint(), S = x.startPoint();
    double g = E.distanceTo(S);
    if (g < 0.1) {
        Vec3 m = (E + S) * 0.5;
        moveLast(c, m);
        moveFirst(x, m);
        return true;
    }
    std::vector<nurbs::Intersection> xs = CurveQueries::intersect(c, x, 1.0);
    if (!xs.empty()) {
        double s = xs.front().first, t = xs.front().second;
        double ca = c.startParam(), cb = c.endParam(), xa = x.startParam(), xb = x.endParam();
        // The longer part of each piece survives. With c running from 0 to 10 and a crossing at s
        // = 8, 8 exceeds 2 and c keeps 0 to 8; if x is crossed at 1 it keeps 1 to 10. The inner
        // tests avoid trimming to the interval the piece already has.
        if (s - ca > cb - s) {
            if (s < cb)
                c.trim(ca, s);
        } else if (s > ca) {
            c.trim(s, cb);
        }
        if (t - xa > xb - t) {
            if (t < xb)
                x.trim(xa, t);
        } else if (t > xa) {
            x.trim(t, xb);
        }
        return true;
    }
    // S being nearer to c's start than c's own end means that x begins behind the end of c. This
    // case is taken whatever the size of the gap.
    if (c.startPoint().distanceTo(E) > c.startPoint().distanceTo(S)) {
        // The pieces overlap: cut each back to the other's end, then bridge.
        double t, d;
        if (CurveQueries::closestPoint(c, S, &t, &d) && t > c.startParam())
            c.trim(c.startParam(), t);
        if (CurveQueries::closestPoint(x, E, &t, &d) && t < x.endParam())
            x.trim(t, x.endParam());
    } else if (g >= 75.0) {
        return false;
    }
    // Ends and tangents are read again because the cuts above may have moved them; E and S still
    // hold the old ends. The inner control points lie along the two tangents, so the bridge leaves
    // c and enters x without a kink.
    Vec3 e = c.endPoint(), T = tangentAt(c, c.endParam());
    Vec3 s = x.startPoint(), U = tangentAt(x, x.startParam());
    bridge = Spline::cubicBezier(e, e + T, s - U, s);
    if (!bridge.isValid() || !bridge.reparametrizeByArcLength())
        return false;
    bridged = true;
    return true;
}

} // namespace

void SmCompositeCurve::addCurve(const Spline* curve)
{
    // The curve is copied in, and null or invalid curves are passed over, so callers may hand over
    // the results of failed constructions unchecked.
    if (curve && curve->isValid())
        m_curves.push_back(*curve);
}

SmCurve* SmCompositeCurve::getCurve(unsigned long i) const
{
    if (i >= m_curves.size() || !m_curves[i].isValid())
        return nullptr;
    // Caller owns the returned curve, which holds its own copy of the spline: changing it does not
    // touch this outline.
    SmCurve* c = new SmCurve;
    c->setCurve(new Spline(m_curves[i]));
    return c;
}

void SmCompositeCurve::alignCurveChain()
{
    if (m_curves.size() < 2)
        return;
    // Works forward in pairs: once a curve has been turned it serves as the fixed reference for
    // the next. Only neighbours are treated; the gap between the last curve and the first is left
    // as it is.
    for (size_t i = 0; i + 1 < m_curves.size(); ++i) {
        Spline& a = m_curves[i];
        Spline& b = m_curves[i + 1];
        Vec3 A0 = a.startPoint(), A1 = a.endPoint(), B0 = b.startPoint(), B1 = b.endPoint();
        if (i == 0) {
            // Only the first curve has no predecessor to settle its direction. It is turned when
            // its start is nearer to the second curve than its end is: with a from (10,0) to (0,0)
            // and b from (10,0) to (10,5), a's end is 10 and 11.2 away from b's ends but its start
            // is 0 away, so a is reversed.
            double d10 = A1.distanceTo(B0), d11 = A1.distanceTo(B1);
            if ((d10 > A0.distanceTo(B0) && d11 > A0.distanceTo(B0)) ||
                (d10 > A0.distanceTo(B1) && d11 > A0.distanceTo(B1))) {
                a.reverse();
                std::swap(A0, A1);
            }
        }
        if (A1.distanceTo(B0) > A1.distanceTo(B1)) {
            b.reverse();
            std::swap(B0, B1);
        }
        // B0 was swapped along with the reversal above, so this measures the gap that remains.
        // Under 1.0 it is closed by moving b's first control point alone, which bends the start of
        // b slightly.
        if (A1.distanceTo(B0) < 1.0)
            b.setControlPoint(0, A1, 1.0);
    }
}

bool SmCompositeCurve::buildCompositeCurve(std::vector<KernelComposite>& out)
{
    out.clear();
    alignCurveChain();
    std::vector<Spline> pieces;
    // Cuts each curve first where its tangent breaks, then at repeated inner knots, so that the
    // offset builder receives smooth pieces.
    for (const Spline& curve : m_curves) {
        for (const Spline& piece : CurveQueries::splitAtTangentBreaks(curve, 5.0)) {
            std::vector<int> mult;
            std::vector<double> knots = piece.distinctKnots(&mult);
            if (knots.size() < 2)
                continue;
            double lastCut = knots.front();
            // Inner knots of multiplicity 1 are passed over, while the last knot always closes a
            // piece. Knots 0, 2, 5 and 9 with multiplicities 4, 1, 2 and 4 give the pieces 0 to 5
            // and 5 to 9.
            for (size_t k = 1; k < knots.size(); ++k) {
                if (k + 1 < knots.size() && mult[k] < 2)
                    continue;
                Spline copy = piece;
                // The second half of the test keeps a piece that needs no cutting even if trim
                // reports false for its full interval; without it such a curve would vanish from
                // the outline.
                if (copy.trim(lastCut, knots[k]) ||
                    (lastCut == copy.startParam() && knots[k] == copy.endParam()))
                    pieces.push_back(std::move(copy));
                lastCut = knots[k];
            }
        }
    }
    // Group the pieces into head-to-tail chains.
    for (Spline& p : pieces) {
        // A new chain is started with one piece in it, so out.back() is never empty when its last
        // piece is read here.
        if (!out.empty() && out.back().back().endPoint().distanceTo(p.startPoint()) < 0.1)
            out.back().push_back(std::move(p));
        else
            out.push_back({std::move(p)});
    }
    return true;
}

bool SmCompositeCurve::join(SmCurve*& curve)
{
    alignCurveChain();
    if (m_curves.empty())
        return false;
    // Joining is done on a copy, so a failure part of the way leaves the stored curves aligned but
    // not merged, and the caller's curve untouched.
    Spline joined = m_curves.front();
    for (size_t i = 1; i < m_curves.size(); ++i)
        if (!joined.join(m_curves[i]))
            return false;
    if (!joined.isValid())
        return false;
    if (!curve)
        curve = new SmCurve;
    // The curve object takes over the new spline; the raw pointer is kept just to inspect the
    // shape below.
    Spline* s = new Spline(std::move(joined));
    curve->setCurve(s);
    if (m_curves.size() == 4) {
        nurbs::Box box = s->sampledBox(s->startParam(), s->endParam(), 64);
        auto eq = [](double u, double v) {
            return std::fabs(u - v) < (std::max(std::fabs(u), std::fabs(v)) + 1) * 1e-12;
        };
        // Four curves form a rectangle when each control point sits on a corner of the box, so
        // both its x and its y must match a side. In a box from (0,0) to (100,50) a control point
        // at (50,0) fails on x. The tolerance grows with the values: about 1e-10 at 100.
        bool rect = true;
        for (const Vec3& p : s->controlPoints())
            if (!(eq(p.x, box.min.x) || eq(p.x, box.max.x)) || !(eq(p.y, box.min.y) || eq(p.y, box.max.y)))
                rect = false;
        if (rect)
            curve->setType(SmCurve::KindRectangle);
    }
    return true;
}

bool SmCompositeCurve::updateBoundingBox(double& minX, double& minY, double& maxX, double& maxY) const
{
    // Grows the limits the caller passes in and never resets them, so several outlines can share
    // one box. The caller must start with limits that any point will widen, or with a box that is
    // to be included.
    auto grow = [&](const Vec3& p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    for (const Spline& c : m_curves) {
        double a = c.startParam(), b = c.endParam();
        if (c.isLinear(0.1)) {
            grow(c.startPoint());
            grow(c.endPoint());
            continue;
        }
        double len = c.lengthBetween(a, b);
        if (!(b > a) || !(len > 0.0))
            continue;
        // The parameter step that covers about one unit of length. A length of 12.5 over the
        // interval 0 to 1 gives h = 0.08 and 13 samples, k = 0 to 12. The small term in the next
        // line keeps a quotient just below a whole number from losing a step.
        double h = (b - a) / len;
        long steps = long(std::floor((b - a) / h + 1e-9));
        for (long k = 0; k <= steps; ++k)
            grow(c.point(std::min(b, a + k * h)));
    }
    return true;
}

void SmCompositeCurve::chainOffsetPieces(std::vector<Spline>& P)
{
    if (P.size() < 3)
        return; // so few pieces are not cleaned
    {
        auto tiny = [](const Spline& s) { return s.startPoint().distanceTo(s.endPoint()) < 0.1; };
        // Pieces whose two ends nearly coincide have no usable direction, and the first piece is
        // the one the chain grows from. Short pieces further inside are left for the search to
        // judge. The list may end up empty here.
        while (!P.empty() && tiny(P.front()))
            P.erase(P.begin());
        while (!P.empty() && tiny(P.back()))
            P.pop_back();
        if (!P.empty()) {
            const size_t n = P.size();
            std::vector<bool> present(n, true);
            std::vector<Spline> C;
            C.push_back(P[0]);
            present[0] = false;
            // Index of the piece linked last. Exact matches are accepted only below L + 15, so the
            // chain cannot jump far ahead along the outline to a piece that merely passes through
            // the same point.
            size_t L = 0;
            // The search below looks at every remaining piece's ends for each link of the chain;
            // the pieces themselves do not change while it runs, so their ends are taken once.
            std::vector<Vec3> starts(n), ends(n);
            for (size_t i = 0; i < n; ++i) {
                starts[i] = P[i].startPoint();
                ends[i] = P[i].endPoint();
            }
            size_t left = n - 1;
            auto take = [&](size_t i) {
                if (present[i]) {
                    present[i] = false;
                    --left;
                }
            };
            // No coordinate differs by more than the distance: a piece whose ends are both
            // this far in one coordinate can be passed over unmeasured (the margin covers the
            // rounding of the measured distance).
            auto farAlong = [](const Vec3& a, const Vec3& b, double limit) {
                const double d = std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
                return d > limit * (1 + 1e-12);
            };
            for (;;) {
                const Spline& cur = C.back();
                Vec3 E = cur.endPoint(), T = tangentAt(cur, cur.endParam());
                std::vector<long> candidates;
                // Indices carry a sign: positive when a piece meets the chain with its start,
                // negative when with its end. Piece 0 is already in the chain and the search
                // begins at 1, so 0 is free to mean that nothing was found.
                long fbIndex = 0;
                double fbDist = 9999.9;
                for (size_t i = 1; i < n; ++i) {
                    if (!present[i])
                        continue;
                    // Ends no nearer than 0.1 and than the best fallback so far change nothing.
                    const double limit = std::max(0.1, fbDist);
                    if (farAlong(E, starts[i], limit) && farAlong(E, ends[i], limit))
                        continue;
                    const Spline& p = P[i];
                    double d0 = E.distanceTo(starts[i]), d1 = E.distanceTo(ends[i]);
                    if (d0 < 0.1 && d0 < d1) {
                        fbIndex = long(i);
                        fbDist = d0;
                        // The tangents must not oppose each other, which rejects a piece that
                        // would fold the chain back on itself.
                        if (i < L + 15 && T.dot(tangentAt(p, p.startParam())) >= 0)
                            candidates.push_back(long(i));
                    } else if (d1 < 0.1 && d1 < d0) {
                        if (i < L + 15 && T.dot(tangentAt(p, p.endParam())) >= 0)
                            candidates.push_back(-long(i));
                    } else if (d0 < d1) {
                        if (d0 < fbDist) {
                            fbIndex = long(i);
                            fbDist = d0;
                        }
                    } else if (d1 < fbDist) {
                        fbIndex = -long(i);
                        fbDist = d1;
                    }
                }
                long choice = 0;
                bool fromFallback = false;
                if (!candidates.empty()) {
                    // The highest index wins, which skips the small loops an offset forms at tight
                    // corners: with candidates 3 and 6 the chain goes on with 6, and the pieces
                    // between are bypassed.
                    choice = candidates.back();
                    // At the very start the last piece of the list can touch the chain too,
                    // because it is the one that closes the outline. Taking it would end the chain
                    // at once, so the first candidate is used and the others are dropped: of
                    // candidates 1 and 9 among 10 pieces, 1 is taken.
                    if ((C.size() == 1 || C.size() == 2) && size_t(std::labs(choice)) == n - 1) {
                        choice = candidates.front();
                        for (size_t k = 1; k < candidates.size(); ++k)
                            take(size_t(std::labs(candidates[k])));
                    }
                } else if (fbIndex != 0) {
                    choice = fbIndex;
                    fromFallback = true;
                }
                if (choice == 0)
                    break; // no piece qualifies: the chain stays as built
                size_t idx = size_t(std::labs(choice));
                // A piece that meets the chain backwards, or a fallback 10 or more away, is
                // discarded and the search repeats from the same end. Each round retires one
                // piece, here or below, and that is why the loop ends.
                if (choice < 0 || (fromFallback && fbDist >= 10.0)) {
                    take(idx);
                } else {
                    // A copy is joined, because joinPieces may trim it while the ends cached for
                    // the search belong to the piece as it was.
                    Spline next = P[idx];
                    Spline bridge;
                    bool bridged = false;
                    if (joinPieces(C.back(), next, bridge, bridged)) {
                        if (bridged)
                            C.push_back(std::move(bridge));
                        C.push_back(std::move(next));
                        L = idx;
                    }
                    take(idx);
                }
                // These references are taken after the pushes above, which can move the chain's
                // storage.
                Spline& F = C.front();
                Spline& Z = C.back();
                // The chain is complete once its end is back at its start. A gap under 0.2 is
                // shared between both ends so that they coincide exactly.
                double g = F.startPoint().distanceTo(Z.endPoint());
                if (g == 0.0)
                    break;
                if (g < 0.2) {
                    Vec3 m = (F.startPoint() + Z.endPoint()) * 0.5;
                    moveFirst(F, m);
                    moveLast(Z, m);
                    break;
                }
                // A chain of one piece is kept as it is rather than emptied by this rule.
                if (C.size() >= 2 && F.endPoint().distanceTo(Z.endPoint()) < 0.2) {
                    // The chain has come back to the end of its first piece rather than its start,
                    // so that piece is a loose tail: the last end is fixed to the loop and the
                    // tail removed.
                    moveLast(Z, F.endPoint());
                    C.erase(C.begin());
                    break;
                }
                if (left == 0)
                    break;
            }
            P = std::move(C);
        }
    }
}

std::vector<Spline> SmCompositeCurve::offsetEach(const std::vector<KernelComposite>& composites,
                                                 bool towardSideNormal, nurbs::OffsetBuilder::Corner corner,
                                                 double distance)
{
    // The chains' offsets do not depend on each other: they run side by side, each chain's
    // pieces kept in its place. One offset piece costs about what half a million relief cells
    // do, the unit the thread share is reckoned in.
    std::vector<std::vector<Spline>> each(composites.size());
    long long pieces = 0;
    for (const KernelComposite& k : composites)
        pieces += static_cast<long long>(k.size());
    // Shared work counter: each increment gives one chain to exactly one worker, so long and short
    // chains even out. The result list is sized beforehand, which lets the workers write to their
    // own slots without a lock.
    std::atomic<size_t> next{0};
    const int workers = int(std::min<size_t>(composites.size(), RowThreads::hardwareThreads()));
    // The shift turns pieces into the work estimate: 6 pieces count as 6 x 524288 = 3145728 cells.
    RowThreads::run(workers, pieces << 19, [&](int first, int last) {
        for (int w = first; w < last; ++w)
            for (size_t k = next++; k < composites.size(); k = next++)
                each[k] = nurbs::OffsetBuilder::offsetChain(composites[k], towardSideNormal, corner, distance);
    });
    // Gathered in chain order, not in the order the workers finished, so the result does not
    // depend on the number of threads.
    std::vector<Spline> out;
    for (std::vector<Spline>& chain : each)
        for (Spline& p : chain)
            out.push_back(std::move(p));
    return out;
}

long long SmCompositeCurve::offset(double distance, bool side, bool corner, SmCompositeCurve* result)
{
    if (m_curves.empty())
        return 0;
    std::vector<KernelComposite> K;
    buildCompositeCurve(K);
    std::vector<const Spline*> all;
    for (const Spline& c : m_curves)
        all.push_back(&c);
    // The normal is taken after buildCompositeCurve, since the alignment in there may have
    // reversed curves.
    Vec3 N = CurveQueries::loopNormal(all);
    // Every canonical curve runs forward, so the side value is 2 (toward T x N) when side is
    // clear and 1 when it is set. With N = -z, T x N is the other side of the side normal.
    bool towardSideNormal = !side;
    if (N.z < 0)
        towardSideNormal = !towardSideNormal;
    std::vector<Spline> P = offsetEach(
        K, towardSideNormal, corner ? nurbs::OffsetBuilder::Sharp : nurbs::OffsetBuilder::Round, distance);
    // Works on the whole list at once, so pieces from several chains may be linked into one. The
    // return value counts the pieces after this clean-up, and a null result just asks for that
    // count.
    chainOffsetPieces(P);
    if (result)
        for (const Spline& p : P)
            result->addCurve(&p);
    return static_cast<long long>(P.size());
}

int SmCompositeCurve::sweep(const std::vector<KernelComposite>& composites, double distance, bool side,
                            bool cornerStyle, std::vector<Spline>& out)
{
    // Canonical curves all run forward: side value 2 (toward the side normal) when side is clear.
    out = offsetEach(composites, !side,
                     cornerStyle ? nurbs::OffsetBuilder::Sharp : nurbs::OffsetBuilder::Round, distance);
    return int(out.size());
}

bool SmCompositeCurve::sweepOffset(SmCurve* profile, bool cornerStyle, double position, int depth, bool side,
                                   double*& grid, int& x0, int& y0, int& w, int& h)
{
    if (!profile || !profile->getCurve() || !grid)
        return false;
    Spline& prof = *profile->getCurve();
    // Changes the caller's profile itself, not a copy: its parameter measures length afterwards.
    prof.reparametrizeByArcLength();
    double t0 = prof.startParam(), t1 = prof.endParam();
    double xa = prof.startPoint().x, xb = prof.endPoint().x;
    double xmin = std::min(xa, xb), xmax = std::max(xa, xb);
    std::vector<KernelComposite> K;
    buildCompositeCurve(K);
    // One pass every two units of profile width. A width of 7 gives n = 3 and passes at 0, 2, 4
    // and 6 from the left end.
    int n = std::max(0, int(std::ceil(xmax - xmin) / 2));
    // A profile narrower than two units takes one pass; its step is the whole interval.
    double pstep = n > 0 ? (t1 - t0) / n : (t1 - t0);
    double x = xmin, d = xmin - position;
    double last = t0;
    SmMap map;
    std::vector<Spline> offsets;
    for (int pass = 0; pass <= n; ++pass, x += 2, d += 2) {
        // The signed distance d picks the side: profile points left of position are offset to one
        // side of the outline and points right of it to the other. With the profile from 0 to 8
        // and position 4, the passes lie at -4, -2, 0, 2 and 4.
        if (sweep(K, std::fabs(d), (d <= 0) != side, cornerStyle, offsets) == 0)
            continue;
        double t;
        // The search starts from the previous crossing, so the profile is followed forward.
        // Without a crossing the pass uses the profile's end if more than one step is left, and is
        // skipped otherwise.
        if (nurbs::CurveQueries::crossingAtX(prof, x, last, &t))
            last = t;
        else if (t1 > last + pstep)
            t = last = t1;
        else
            continue;
        // Height above the profile's floor, held between 0 and the depth: at depth 10 a profile y
        // of 3 gives 7, -2 gives 10 and 12 gives 0. The inner max keeps the upper bound from
        // falling below the lower one for a negative depth.
        double v = std::clamp(depth - prof.point(t).y, 0.0, double(std::max(depth, 0)));
        for (Spline& o : offsets)
            map.mapCurve(&o, v, grid, x0, y0, w, h);
    }
    return true;
}

bool SmCompositeCurve::sweepNormal(SmCurve* profile, bool cornerFill, double position, int depth, bool,
                                   double*& grid, int& x0, int& y0, int& w, int& h)
{
    if (!profile || !profile->getCurve() || !grid || w <= 0 || h <= 0)
        return false;
    Spline& prof = *profile->getCurve();
    double fullDepth = std::max(depth, 0);
    double xa = prof.startPoint().x, xb = prof.endPoint().x;
    double xmin = std::min(xa, xb), xmax = std::max(xa, xb);
    long count = std::lround(xmax - xmin);
    // A profile less than a unit wide has no table; nothing is written.
    if (count < 1)
        return true;
    // Stretches the unit step to fit the width exactly: a width of 7.3 gives 7 steps of about
    // 1.043 and 8 entries. Entries the profile does not cross stay 0.
    double step = (xmax - xmin) / double(count);
    std::vector<double> table(size_t(count) + 1, 0.0);
    double start = prof.startParam();
    for (long i = 0; i <= count; ++i) {
        double t;
        if (nurbs::CurveQueries::crossingAtX(prof, xmin + double(i) * step, start, &t))
            table[size_t(i)] = std::clamp(depth - prof.point(t).y, 0.0, fullDepth);
    }
    auto tableAt = [&](double x) {
        // The ends themselves count as outside, so a position at or beyond the profile's edge
        // reads 0. Inside, the entry to the left is used without blending: 2.5 steps in reads
        // entry 2.
        if (!(x > xmin && x < xmax))
            return 0.0;
        size_t i = size_t((x - xmin) / step);
        return i < table.size() ? table[i] : 0.0;
    };
    SmCurve* joined = nullptr;
    // Joining aligns the curves and so may reverse them and move their ends; the copy keeps this
    // outline as it was.
    SmCompositeCurve copy = *this;
    if (!copy.join(joined) || !joined)
        return false;
    std::unique_ptr<SmCurve> owner(joined);
    Spline& path = *joined->getCurve();
    path.reparametrizeByArcLength();
    Vec3 V = CurveQueries::loopNormal({&path});
    if (V.z == 1.0)
        path.reverse();
    // Distance from the outline at which each cell was last written, -1 for not yet. It lets the
    // nearest ray win wherever rays from different parts of the outline overlap.
    std::vector<double> dist(size_t(w) * size_t(h), -1.0);
    // a and b are the reaches of the profile on either side of position. Rays run to the larger
    // one on both sides, so on the shorter side they write 0 beyond the profile's edge.
    double a = std::max(0.0, position - xmin), b = std::max(0.0, xmax - position), R = std::max(a, b);
    auto cellIndex = [&](const Vec3& p, size_t& idx) {
        int i = SmMap::roundCell(p.x) - x0, j = SmMap::roundCell(p.y) - y0;
        if (i < 0 || j < 0 || i >= w || j >= h)
            return false;
        idx = size_t(j) * size_t(w) + size_t(i);
        return true;
    };
    auto cast = [&](const Vec3& P, const Vec3& N, int sideSign) {
        // Half-unit steps keep a ray from jumping over cells. It starts at 1 because the outline's
        // own cells are marked separately, with distance 0 that no ray can beat.
        for (double o = 1.0; o <= R; o += 0.5) {
            size_t idx;
            if (!cellIndex(P + N * (sideSign * o), idx))
                continue;
            if (dist[idx] < 0 || dist[idx] > o) {
                // The two sides read the table in opposite directions from position: with position
                // 4 and o = 1.5 the positive side takes the value at 2.5 and the negative side the
                // value at 5.5.
                grid[idx] = tableAt(sideSign > 0 ? position - o : position + o);
                dist[idx] = o;
            }
        }
    };
    double t0 = path.startParam(), t1 = path.endParam();
    double t = t0;
    Vec3 prevP, prevN;
    bool havePrev = false;
    for (int guard = 0; guard < 10000000; ++guard) {
        Vec3 P, T;
        path.derivatives(t, &P, &T);
        size_t idx;
        if (cellIndex(P, idx)) {
            grid[idx] = -1.0;
            dist[idx] = 0.0;
        }
        Vec3 N = T.cross(V).normalized();
        cast(P, N, 1);
        cast(P, N, -1);
        // Fill the wedge on the outside of a turn from the previous normal to this one.
        if (havePrev) {
            double turn = std::atan2(prevN.cross(N).z, prevN.dot(N));
            double deg = std::fabs(turn) * 180.0 / M_PI;
            if (deg > 1e-6) {
                for (int sideSign : {1, -1}) {
                    // More rays per degree go to the negative side: a turn of 2 degrees is split
                    // in 16 on the positive side and 50 on the other. The end directions are left
                    // out, as the rays along both normals are cast already.
                    int sub = int(std::ceil(deg * (sideSign > 0 ? 8 : 25)));
                    for (int k = 1; k < sub; ++k) {
                        double ang = turn * k / sub;
                        Vec3 n(prevN.x * std::cos(ang) - prevN.y * std::sin(ang),
                               prevN.x * std::sin(ang) + prevN.y * std::cos(ang), 0);
                        cast(prevP, n, sideSign);
                    }
                }
            }
        }
        prevP = P;
        prevN = N;
        havePrev = true;
        // Tested after the point has been handled, so the end of the path casts its rays too.
        if (t >= t1)
            break;
        double next = std::min(t + 0.9, t1);
        // The path measures length, so on a straight stretch a step of 0.9 travels 0.9, exceeds
        // 0.8 and is halved to 0.45. On tight bends the chord is shorter and the full step can
        // stand.
        if (path.point(next).distanceTo(P) > 0.8)
            next = 0.5 * (t + next);
        t = next;
    }
    // Corners: round arcs or mitred lines of the table's values around each break.
    for (double tb : CurveQueries::tangentBreaks(path, 1.0)) {
        Vec3 B, Tin, Tout;
        // Both calls use the same parameter but differ in the last flag, which selects the side of
        // the break: one gives the tangent arriving at the corner, the other the tangent leaving
        // it.
        path.derivatives(tb, &B, &Tin, nullptr, true);
        path.derivatives(tb, nullptr, &Tout, nullptr, false);
        Tin = Tin.normalized();
        Tout = Tout.normalized();
        double turn = std::atan2(Tin.cross(Tout).z, Tin.dot(Tout));
        bool ccw = turn > 0;
        // The outer side of a left turn is on the right of the path, and the reverse for a right
        // turn; the gap between the rays opens there.
        auto outside = [&](const Vec3& tv) { return ccw ? Vec3(tv.y, -tv.x, 0) : Vec3(-tv.y, tv.x, 0); };
        Vec3 n1 = outside(Tin), n2 = outside(Tout);
        double a1 = std::atan2(n1.y, n1.x), a2 = std::atan2(n2.y, n2.x);
        // Keeps the arc on the short way round: from 170 to -170 degrees the second angle becomes
        // 190, a sweep of 20 instead of -340.
        if (a2 - a1 > M_PI)
            a2 -= 2 * M_PI;
        else if (a1 - a2 > M_PI)
            a2 += 2 * M_PI;
        double reach = ccw ? a : b;
        auto put = [&](const Vec3& p, double value) {
            int i = int(p.x - x0), j = int(p.y - y0);
            if (i < 0 || j < 0 || i >= w || j >= h)
                return;
            double& cell = grid[size_t(j) * size_t(w) + size_t(i)];
            // Only cells that hold the -1 mark are filled, so values written by the rays stand.
            // Since a filled cell loses the mark, the smallest radius that reaches it decides its
            // value.
            if (cell == -1.0)
                cell = value;
        };
        for (int r = 1; r <= int(reach); ++r) {
            double value = tableAt(ccw ? position - r : position + r);
            if (cornerFill) {
                // The turn is in radians, so mitres are drawn only for corners sharper than about
                // 57 degrees.
                if (std::fabs(turn) <= 1.0)
                    continue;
                Vec3 bis = (n1 + n2).normalized();
                // Half the corner's opening on each side of the bisector. The mitre leg at radius
                // r is r times its tangent: a right-angled corner gives 45 degrees, so at r = 5
                // each leg is 5 long. The clamp keeps rounding from pushing acos out of its
                // domain.
                double phi1 = std::acos(std::clamp(n1.dot(bis), -1.0, 1.0));
                double phi2 = std::acos(std::clamp(n2.dot(bis), -1.0, 1.0));
                Vec3 s1 = B + Vec3(std::cos(a1), std::sin(a1), 0) * r;
                // Held to the reach: a turn of nearly half a circle would run the mitre far away.
                long k1 = std::min(std::lround(r * std::tan(phi1)), long(4 * R) + 4);
                for (long k = 0; k <= k1; ++k)
                    put(s1 + Tin * double(k), value);
                // The second leg runs backwards along the leaving tangent, to meet the first one
                // at the mitre's tip.
                Vec3 s2 = B + Vec3(std::cos(a2), std::sin(a2), 0) * r;
                long k2 = std::min(std::lround(r * std::tan(phi2)), long(4 * R) + 4);
                for (long k = 0; k <= k2; ++k)
                    put(s2 - Tout * double(k), value);
            } else {
                for (int k = 0; k < r; ++k) {
                    // One point per unit of radius: at r = 4 a quarter turn is sampled at 0, 22.5,
                    // 45 and 67.5 degrees from the first normal.
                    double ang = a1 + (a2 - a1) * k / r;
                    put(B + Vec3(std::cos(ang), std::sin(ang), 0) * r, value);
                }
            }
        }
    }
    return true;
}

namespace {

using Vein = std::vector<Vec3>;

bool coincide(const Vec3& p, const Vec3& q)
{
    // The tolerance is relative to the largest coordinate, plus one so that it does not shrink to
    // nothing near the origin. This catches equal points that differ by rounding, not points that
    // are merely close.
    double big = std::max(
        {std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
    return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z) < (1.0 + big) * 1e-12;
}

bool holds(const Vein& v, const Vec3& p)
{
    for (const Vec3& q : v)
        if (coincide(q, p))
            return true;
    return false;
}

// Corner points of a curve: its ends (a closed curve's seam only when it is not smooth) and the
// knots where its tangent turns.
void cornerPoints(const Spline& c, std::vector<Vec3>& out)
{
    // Adds to whatever the list already holds, so one list can collect the corners of several
    // loops without repeats.
    auto add = [&](const Vec3& p) {
        for (const Vec3& q : out)
            if (coincide(q, p))
                return;
        out.push_back(p);
    };
    bool closed = c.isClosed(0.01);
    bool smoothSeam = false;
    if (closed) {
        Vec3 a, b;
        c.derivatives(c.startParam(), nullptr, &a);
        c.derivatives(c.endParam(), nullptr, &b, nullptr, true);
        double dot = a.normalized().dot(b.normalized());
        // The tangents at both ends of the seam agree within about 8 degrees, so the seam is just
        // where the parameter starts and no corner.
        smoothSeam = dot > 0.99 && dot < 1.01;
    }
    if (!(closed && smoothSeam))
        add(c.startPoint());
    for (double t : CurveQueries::tangentBreaks(c, 1.0))
        add(c.point(t));
    if (!closed)
        add(c.endPoint());
}

// A curve through a vein, its parameter measuring length (so that its interval is its length).
Spline veinCurve(const Vein& v)
{
    if (v.size() < 2)
        return {};
    // Two or three points give a straight line between the ends, dropping a middle point; from
    // four on a curve is fitted. Fewer than two points, or ends that coincide, give an invalid
    // curve, which addCurve and addFlat pass over.
    Spline c;
    if (v.size() <= 3)
        c = v.front().distanceTo(v.back()) > 0.0 ? Spline::line(v.front(), v.back()) : Spline();
    else
        c = CurveQueries::approximate(v);
    if (c.isValid())
        c.reparametrizeByArcLength();
    return c;
}

Spline veinDepthCurve(const Spline& outline, Vein& v)
{
    for (Vec3& p : v) {
        double t, d;
        Vec3 flat(p.x, p.y, 0);
        if (CurveQueries::closestPoint(outline, flat, &t, &d))
            p.z = -outline.point(t).distanceTo(flat);
    }
    return veinCurve(v);
}

// Orders offset pieces into chains head to tail and drops duplicates.
void chainPieces(std::vector<Spline>& pieces)
{
    std::vector<Spline> ordered;
    std::vector<bool> used(pieces.size(), false);
    auto meet = [](const Vec3& a, const Vec3& b) { return a.distanceTo(b) < 0.1; };
    auto mid = [](const Spline& s) { return s.point(0.5 * (s.startParam() + s.endParam())); };
    for (size_t seed = 0; seed < pieces.size(); ++seed) {
        if (used[seed])
            continue;
        used[seed] = true;
        std::vector<Spline> chain = {pieces[seed]};
        // One pass in list order for each seed: a piece that would fit only after a later one has
        // been added is left to start a chain of its own.
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (used[i])
                continue;
            Spline p = pieces[i];
            Vec3 cs = chain.front().startPoint(), ce = chain.back().endPoint();
            Vec3 ps = p.startPoint(), pe = p.endPoint();
            // Matching both ends is not enough to call a piece a duplicate, since the piece that
            // closes a loop does so as well. Two half circles share their ends but not their
            // midpoints, and both are kept.
            bool dupEnds = (meet(ps, cs) && meet(pe, ce)) || (meet(ps, ce) && meet(pe, cs));
            if (dupEnds) {
                bool atEnd = meet(ps, ce) || meet(pe, ce);
                const Spline& ref = atEnd ? chain.back() : chain.front();
                if (meet(mid(p), mid(ref))) {
                    used[i] = true; // a duplicate
                    continue;
                }
            }
            if (meet(ps, ce)) {
                chain.push_back(p);
            } else if (meet(pe, ce)) {
                // Turned before it is added, so that all pieces of a chain run the same way and
                // joinRuns can match end to start.
                p.reverse();
                chain.push_back(p);
            } else if (meet(pe, cs)) {
                chain.insert(chain.begin(), p);
            } else if (meet(ps, cs)) {
                p.reverse();
                chain.insert(chain.begin(), p);
            } else {
                continue;
            }
            used[i] = true;
        }
        for (Spline& s : chain)
            ordered.push_back(std::move(s));
    }
    pieces = std::move(ordered);
}

// Groups ordered pieces into head-to-tail runs and joins each run into one loop.
std::vector<Spline> joinRuns(const std::vector<Spline>& pieces)
{
    std::vector<Spline> loops;
    for (const Spline& p : pieces) {
        // Expects the pieces in the order chainPieces gives. A piece that touches but cannot be
        // joined starts a new loop instead of being lost.
        if (!loops.empty() && loops.back().endPoint().distanceTo(p.startPoint()) < 0.1) {
            if (!loops.back().join(p))
                loops.push_back(p);
        } else {
            loops.push_back(p);
        }
    }
    return loops;
}

std::vector<Spline> innerOffset(const std::vector<SmCompositeCurve::KernelComposite>& K, bool clockwise,
                                double d)
{
    std::vector<Spline> pieces;
    // The clockwise flag is what steers the offset to the inside, so it must come from the normal
    // of the same curves that K was built from.
    for (const SmCompositeCurve::KernelComposite& k : K)
        for (Spline& p : nurbs::OffsetBuilder::offsetChain(k, clockwise, nurbs::OffsetBuilder::Round, d))
            pieces.push_back(std::move(p));
    return pieces;
}

// The nearest and second nearest outline points of p with their distances (9999 when missing).
void twoNearest(const Spline& outline, const Vec3& p, double& d1, Vec3& q1, double& d2, Vec3& q2)
{
    auto all = CurveQueries::nearestPoints(outline, p);
    // The large placeholder makes a missing second point look very far away, so the balance tests
    // in centerline fail and the march stops there. The matching point is then left as passed in.
    d1 = d2 = 9999.0;
    if (!all.empty()) {
        d1 = all[0].first;
        q1 = outline.point(all[0].second);
    }
    if (all.size() > 1) {
        d2 = all[1].first;
        q2 = outline.point(all[1].second);
    }
}

} // namespace

int SmCompositeCurve::centerline(double a, SmCompositeCurve* flat, SmCompositeCurve* deep)
{
    // The veins are this call's own: curves may be processed on several threads at once.
    std::vector<Vein> veins, leafVeins, stemVeins;
    // A depth of 0 or less would never shrink the outline.
    if (m_curves.empty() || !(a > 0.0) || !flat || !deep)
        return 0;
    const double s = a / 5.0;
    // Search radius for a vein's next corner. At a square corner an inward step of s moves the
    // corner by 1.41 s, and half as much again is allowed: for a = 10, s is 2, the corner moves
    // 2.83 and r is 4.24.
    const double r = std::sqrt(2.0 * s * s) * 1.5;
    std::vector<const Spline*> all;
    for (const Spline& c : m_curves)
        all.push_back(&c);
    bool clockwise = CurveQueries::loopNormal(all).z == -1.0;
    std::vector<KernelComposite> K;
    buildCompositeCurve(K);
    Spline outline;
    for (const KernelComposite& k : K) {
        std::vector<Spline> joined = joinRuns(k);
        if (joined.empty())
            continue;
        outline = joined.front();
        std::vector<Vec3> corners;
        cornerPoints(outline, corners);
        // Each corner of the outline starts a vein holding that single point, listed in outline
        // order. The meeting test further down relies on that order, because it compares
        // neighbours in the list.
        for (const Vec3& p : corners)
            veins.push_back({p});
    }
    if (!outline.isValid())
        return 0;

    double d = s;
    std::vector<Spline> loops;
    for (;;) {
        // Every step is offset anew from the original chains rather than from the last loop, so
        // errors do not build up as d grows.
        std::vector<Spline> pieces = innerOffset(K, clockwise, d);
        chainPieces(pieces);
        loops = joinRuns(pieces);
        // Grow the veins toward the corners of the shrunken loops.
        for (const Spline& loop : loops) {
            std::vector<Vec3> corners;
            cornerPoints(loop, corners);
            for (const Vec3& p : corners) {
                int first = -1, second = -1;
                for (size_t i = 0; i < veins.size(); ++i) {
                    if (veins[i].back().distanceTo(p) > r)
                        continue;
                    if (first < 0)
                        first = int(i);
                    else
                        second = int(i);
                }
                for (int idx : {first, second}) {
                    if (idx < 0)
                        continue;
                    Vein& v = veins[size_t(idx)];
                    // A vein of one point has no direction yet and accepts any corner that differs
                    // from it. Later points must lie within about 25 degrees of the last segment,
                    // be no more than 1.0 longer than it and not be in the vein already.
                    if (v.size() == 1) {
                        if (!coincide(v[0], p))
                            v.push_back(p);
                        continue;
                    }
                    Vec3 seg = v.back() - v[v.size() - 2];
                    Vec3 toP = p - v.back();
                    double dot = seg.normalized().dot(toP.normalized());
                    if (toP.length() <= seg.length() + 1.0 && dot > 0.9 && dot < 1.1 && !holds(v, p))
                        v.push_back(p);
                }
            }
        }
        // Neighbouring veins that run into each other meet and stop.
        for (size_t i = 0; d < a && veins.size() >= 2 && i < veins.size();) {
            // The list is treated as a ring, so the last vein is paired with the first.
            Vein& v1 = veins[i];
            Vein& v2 = veins[(i + 1) % veins.size()];
            if (&v1 == &v2 || v1.size() < 2 || v2.size() < 2)
                break;
            double lastSeg = v1.back().distanceTo(v1[v1.size() - 2]);
            // Tips still far apart: this pair has not met yet, but a later pair may have (on a
            // long outline the veins of its short sides meet first, wherever they are listed).
            if (!(2.0 * lastSeg > v1.back().distanceTo(v2.back()))) {
                ++i;
                continue;
            }
            Vec3 meetPoint;
            bool met = false;
            if (v1.back() == v2.back()) {
                meetPoint = v1.back();
                met = true;
            } else {
                Spline c1 = veinCurve(v1), c2 = veinCurve(v2);
                if (!c1.isValid() || !c2.isValid())
                    break;
                // The pair of ends nearest each other.
                Vec3 e1[2] = {c1.startPoint(), c1.endPoint()}, e2[2] = {c2.startPoint(), c2.endPoint()};
                int b1 = 0, b2 = 0;
                double best = 1e300;
                for (int x = 0; x < 2; ++x)
                    for (int y = 0; y < 2; ++y)
                        if (e1[x].distanceTo(e2[y]) < best) {
                            best = e1[x].distanceTo(e2[y]);
                            b1 = x;
                            b2 = y;
                        }
                if (best < 1e-6) {
                    meetPoint = e1[b1];
                    met = true;
                } else {
                    // Each curve is lengthened by its own length at the tip facing the other, so
                    // that veins which have not touched yet can still be intersected.
                    c1.extend(c1.endParam() - c1.startParam(), b1 == 0);
                    c2.extend(c2.endParam() - c2.startParam(), b2 == 0);
                    for (const nurbs::Intersection& x : CurveQueries::intersect(c1, c2, 0.1))
                        if (x.kind == 1) {
                            meetPoint = x.point;
                            met = true;
                        }
                }
            }
            if (!met)
                break;
            // The meeting point ends both veins as leaves and becomes the seed of a stem, the
            // ridge that goes on between the remaining sides. The leaves are copied out before the
            // erasures, which invalidate v1 and v2.
            v1.push_back(meetPoint);
            v2.push_back(meetPoint);
            size_t j = (i + 1) % veins.size();
            leafVeins.push_back(v1);
            leafVeins.push_back(v2);
            stemVeins.push_back({meetPoint});
            // The higher index goes first, or the lower erasure would shift it. The index i is not
            // advanced, because the next pair now sits there.
            veins.erase(veins.begin() + long(std::max(i, j)));
            veins.erase(veins.begin() + long(std::min(i, j)));
            // The pair wrapped round from the last vein to the first, so the whole ring has been
            // tested.
            if (j < i)
                break;
        }
        // Advanced before the exit test, so after the loop d lies one step beyond the last offset
        // made. With a = 10 the offsets are 2, 4, 6, 8 and 10, and d ends at 12.
        d += s;
        if (loops.empty() || veins.empty() || !(d <= a))
            break;
    }

    int count = 0;
    auto addFlat = [&](const Spline& c) {
        if (c.isValid()) {
            flat->addCurve(&c);
            ++count;
        }
    };
    for (const Vein& v : veins)
        addFlat(veinCurve(v));
    for (const Vein& v : leafVeins)
        addFlat(veinCurve(v));

    // Starts one step beyond the last offset, which is why the loops are lowered by D - s at the
    // end.
    double D = d;
    if (d - s < a) {
        // The outline collapsed early: the last loops lie at the stems' distance.
        for (const Vein& v : stemVeins) {
            double t, dist;
            if (CurveQueries::closestPoint(outline, v.front(), &t, &dist))
                D = std::max(D, dist);
        }
        std::vector<Spline> pieces = innerOffset(K, clockwise, D);
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [](const Spline& p) {
                                        return CurveQueries::length(p, p.startParam(), p.endParam(), 0.1) <
                                               2.0;
                                    }),
                     pieces.end());
        chainPieces(pieces);
        // From here on the loops are single pieces rather than joined runs, so the corner search
        // below joins them again first.
        loops = std::move(pieces);
        // Where two corner veins met, the ridge between the corners ends: a stem that reaches such
        // a point stops there, and the stem starting at it would only run back along the same ridge.
        std::vector<Vec3> meetings, reached;
        for (const Vein& stem : stemVeins)
            if (stem.size() == 1)
                meetings.push_back(stem.front());
        std::vector<Vein> kept;
        for (Vein& stem : stemVeins) {
            if (stem.size() != 1)
                continue;
            if (holds(reached, stem.front()))
                continue;
            bool nearLoop = false;
            for (const Spline& l : loops) {
                double t, dist;
                if (CurveQueries::closestPoint(l, stem.front(), &t, &dist) && dist < 4.0)
                    nearLoop = true;
            }
            // A stem seed this close to a remaining loop is dropped, as the loop already describes
            // that spot.
            if (nearLoop)
                continue;
            Vec3 S = stem.front();
            bool endsAtMeeting = false;
            // Where more than two leaves end (all corners of a square), the outline shrank to a
            // point there and no ridge goes on from it.
            std::vector<const Vein*> leaves;
            for (const Vein& l : leafVeins)
                if (l.size() >= 2 && l.back().distanceTo(S) <= 1.0)
                    leaves.push_back(&l);
            if (leaves.size() == 2) {
                // The ridge continues between the two leaves: the sum of their last segments gives
                // its direction, and half the first leaf's opening segment the length of a step.
                Vec3 dir =
                    ((S - (*leaves[0])[leaves[0]->size() - 2]) + (S - (*leaves[1])[leaves[1]->size() - 2]))
                        .normalized();
                double h = 0.5 * (*leaves[0])[0].distanceTo((*leaves[0])[1]);
                Vec3 X = S + dir * h;
                // The meeting point the step from the stem's tip to X passes within 1.0 of.
                auto meetingOnStep = [&](const Vec3& from, const Vec3& to, Vec3& hit) {
                    Vec3 step = to - from;
                    double len2 = step.dot(step);
                    for (const Vec3& m : meetings) {
                        // Leaves out the stem's own seed, which would otherwise stop the march at
                        // its first step.
                        if (m.distanceTo(S) <= 1.0)
                            continue;
                        // Nearest point of the step to the meeting, as a fraction held within the
                        // step. A step of zero length is treated as its starting point.
                        double u = len2 > 0.0 ? std::clamp((m - from).dot(step) / len2, 0.0, 1.0) : 0.0;
                        if ((from + step * u).distanceTo(m) <= 1.0) {
                            hit = m;
                            return true;
                        }
                    }
                    return false;
                };
                for (int stepCount = 0; h > 0.0 && stepCount < 1000; ++stepCount) {
                    Vec3 hit;
                    if (meetingOnStep(stem.back(), X, hit)) {
                        stem.push_back(hit);
                        reached.push_back(hit);
                        endsAtMeeting = true;
                        break;
                    }
                    double d1, d2;
                    Vec3 q1, q2;
                    twoNearest(outline, X, d1, q1, d2, q2);
                    double sum = d1 + d2;
                    for (int tries = 0; d2 - d1 > 1.0 && tries < 20; ++tries) {
                        // Recentres the step between the two sides: at distances 3 and 5 the point
                        // moves 1 toward the farther side, which makes them about equal. If their
                        // sum changes by more than a tenth, the nearest points have switched to
                        // another part of the outline and the correction ends.
                        X = X + (q2 - X).normalized() * ((d2 - d1) / 2);
                        twoNearest(outline, X, d1, q1, d2, q2);
                        if (std::fabs(d1 + d2 - sum) > 0.1 * sum)
                            break;
                    }
                    if (d2 - d1 > 1.0)
                        break;
                    // Asked again because the recentring may have moved X since the first test.
                    if (meetingOnStep(stem.back(), X, hit)) {
                        stem.push_back(hit);
                        reached.push_back(hit);
                        endsAtMeeting = true;
                        break;
                    }
                    // A stem stays inside the outline. Past a corner the two nearest outline
                    // points stay equally far, so without this the march would only end at its
                    // step limit, leaving a run of a thousand points to fit.
                    Vec3 from = stem.back();
                    if (from.distanceTo(X) > 0.0 &&
                        !CurveQueries::intersect(Spline::line(from, X), outline, 0.001).empty())
                        break;
                    stem.push_back(X);
                    bool crossed = false;
                    if (stem.front().distanceTo(stem.back()) > 0.0) {
                        Spline chord = Spline::line(stem.front(), stem.back());
                        for (const Spline& l : loops)
                            for (const nurbs::Intersection& x : CurveQueries::intersect(chord, l, 0.001))
                                if (x.kind == 1 && !crossed) {
                                    // The stem has run into a remaining loop and is cut at the
                                    // crossing with it, so it does not go on inside the flat area.
                                    stem.back() = x.point;
                                    crossed = true;
                                }
                    }
                    if (crossed)
                        break;
                    Vec3 last = stem.back(), prev = stem[stem.size() - 2];
                    // The next step keeps the direction of the last one, so the stem follows a
                    // bend as the recentring turns it.
                    X = last + (last - prev).normalized() * h;
                }
            }
            // A stem that stopped short is tied to the nearest loop corner. Without any loop there
            // is no corner, the placeholder stays and the stem ends where it is.
            if (stem.size() >= 2 && !endsAtMeeting) {
                std::vector<Vec3> corners;
                for (const Spline& l : joinRuns(loops))
                    cornerPoints(l, corners);
                double best = 9999.0;
                Vec3 nearest;
                for (const Vec3& c : corners)
                    if (c.distanceTo(stem.back()) < best) {
                        best = c.distanceTo(stem.back());
                        nearest = c;
                    }
                if (best < 9999.0)
                    stem.push_back(nearest);
            }
            kept.push_back(stem);
        }
        stemVeins = std::move(kept);
    }
    for (const Spline& l : loops)
        addFlat(l);
    for (const Vein& v : stemVeins)
        addFlat(veinCurve(v));

    // Runs after the flat curves are made, because veinDepthCurve overwrites the z of the vein
    // points.
    for (std::vector<Vein>* list : {&veins, &leafVeins, &stemVeins})
        for (Vein& v : *list) {
            Spline c = veinDepthCurve(outline, v);
            deep->addCurve(&c);
        }
    for (const Spline& l : loops) {
        Spline low = l;
        // Brings the loops to the depth of the last offset step: in a full run with a = 10, D is
        // 12 and s is 2, so they go down by 10.
        low.translate({0, 0, -(D - s)});
        deep->addCurve(&low);
    }
    // Counts only the valid curves added to flat; those added to deep are not included.
    return count;
}
