// An ordered chain of curves treated as one outline.
#include "curves/SmCompositeCurve.h"

#include "curves/SmCurve.h"
#include "curves/SmMap.h"
#include "platform/nurbs/CurveQueries.h"
#include "platform/nurbs/OffsetBuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>

using nurbs::CurveQueries;
using nurbs::Spline;
using nurbs::Vec3;

namespace {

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
    if (curve && curve->isValid())
        m_curves.push_back(*curve);
}

SmCurve* SmCompositeCurve::getCurve(unsigned long i) const
{
    if (i >= m_curves.size() || !m_curves[i].isValid())
        return nullptr;
    SmCurve* c = new SmCurve;
    c->setCurve(new Spline(m_curves[i]));
    return c;
}

void SmCompositeCurve::alignCurveChain()
{
    if (m_curves.size() < 2)
        return;
    for (size_t i = 0; i + 1 < m_curves.size(); ++i) {
        Spline& a = m_curves[i];
        Spline& b = m_curves[i + 1];
        Vec3 A0 = a.startPoint(), A1 = a.endPoint(), B0 = b.startPoint(), B1 = b.endPoint();
        if (i == 0) {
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
        if (A1.distanceTo(B0) < 1.0)
            b.setControlPoint(0, A1, 1.0);
    }
}

bool SmCompositeCurve::buildCompositeCurve(std::vector<KernelComposite>& out)
{
    out.clear();
    alignCurveChain();
    std::vector<Spline> pieces;
    for (const Spline& curve : m_curves) {
        for (const Spline& piece : CurveQueries::splitAtTangentBreaks(curve, 5.0)) {
            std::vector<int> mult;
            std::vector<double> knots = piece.distinctKnots(&mult);
            if (knots.size() < 2)
                continue;
            double lastCut = knots.front();
            for (size_t k = 1; k < knots.size(); ++k) {
                if (k + 1 < knots.size() && mult[k] < 2)
                    continue;
                Spline copy = piece;
                if (copy.trim(lastCut, knots[k]) ||
                    (lastCut == copy.startParam() && knots[k] == copy.endParam()))
                    pieces.push_back(std::move(copy));
                lastCut = knots[k];
            }
        }
    }
    // Group the pieces into head-to-tail chains.
    for (Spline& p : pieces) {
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
    Spline joined = m_curves.front();
    for (size_t i = 1; i < m_curves.size(); ++i)
        if (!joined.join(m_curves[i]))
            return false;
    if (!joined.isValid())
        return false;
    if (!curve)
        curve = new SmCurve;
    Spline* s = new Spline(std::move(joined));
    curve->setCurve(s);
    if (m_curves.size() == 4) {
        nurbs::Box box = s->sampledBox(s->startParam(), s->endParam(), 64);
        auto eq = [](double u, double v) {
            return std::fabs(u - v) < (std::max(std::fabs(u), std::fabs(v)) + 1) * 1e-12;
        };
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
        double h = (b - a) / len;
        long steps = long(std::floor((b - a) / h + 1e-9));
        for (long k = 0; k <= steps; ++k)
            grow(c.point(std::min(b, a + k * h)));
    }
    return true;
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
    Vec3 N = CurveQueries::loopNormal(all);
    // Every canonical curve runs forward, so the side value is 2 (toward T x N) when side is
    // clear and 1 when it is set. With N = -z, T x N is the other side of the side normal.
    bool towardSideNormal = !side;
    if (N.z < 0)
        towardSideNormal = !towardSideNormal;
    std::vector<Spline> P;
    for (const KernelComposite& k : K) {
        std::vector<Spline> pieces = nurbs::OffsetBuilder::offsetChain(
            k, towardSideNormal, corner ? nurbs::OffsetBuilder::Sharp : nurbs::OffsetBuilder::Round,
            distance);
        for (Spline& p : pieces)
            P.push_back(std::move(p));
    }
    if (P.size() >= 3) {
        auto tiny = [](const Spline& s) { return s.startPoint().distanceTo(s.endPoint()) < 0.1; };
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
            size_t L = 0;
            auto anyLeft = [&]() { return std::find(present.begin(), present.end(), true) != present.end(); };
            for (;;) {
                const Spline& cur = C.back();
                Vec3 E = cur.endPoint(), T = tangentAt(cur, cur.endParam());
                std::vector<long> candidates;
                long fbIndex = 0;
                double fbDist = 9999.9;
                for (size_t i = 1; i < n; ++i) {
                    if (!present[i])
                        continue;
                    const Spline& p = P[i];
                    double d0 = E.distanceTo(p.startPoint()), d1 = E.distanceTo(p.endPoint());
                    if (d0 < 0.1 && d0 < d1) {
                        fbIndex = long(i);
                        fbDist = d0;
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
                    choice = candidates.back();
                    if ((C.size() == 1 || C.size() == 2) && size_t(std::labs(choice)) == n - 1) {
                        choice = candidates.front();
                        for (size_t k = 1; k < candidates.size(); ++k)
                            present[size_t(std::labs(candidates[k]))] = false;
                    }
                } else if (fbIndex != 0) {
                    choice = fbIndex;
                    fromFallback = true;
                }
                if (choice == 0)
                    break; // no piece qualifies: the chain stays as built
                size_t idx = size_t(std::labs(choice));
                if (choice < 0 || (fromFallback && fbDist >= 10.0)) {
                    present[idx] = false;
                } else {
                    Spline next = P[idx];
                    Spline bridge;
                    bool bridged = false;
                    if (joinPieces(C.back(), next, bridge, bridged)) {
                        if (bridged)
                            C.push_back(std::move(bridge));
                        C.push_back(std::move(next));
                        L = idx;
                    }
                    present[idx] = false;
                }
                Spline& F = C.front();
                Spline& Z = C.back();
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
                    moveLast(Z, F.endPoint());
                    C.erase(C.begin());
                    break;
                }
                if (!anyLeft())
                    break;
            }
            P = std::move(C);
        }
    }
    if (result)
        for (const Spline& p : P)
            result->addCurve(&p);
    return static_cast<long long>(P.size());
}

int SmCompositeCurve::sweep(const std::vector<KernelComposite>& composites, double distance, bool side,
                            bool cornerStyle, std::vector<Spline>& out)
{
    out.clear();
    // Canonical curves all run forward: side value 2 (toward the side normal) when side is clear.
    for (const KernelComposite& k : composites)
        for (Spline& p : nurbs::OffsetBuilder::offsetChain(
                 k, !side, cornerStyle ? nurbs::OffsetBuilder::Sharp : nurbs::OffsetBuilder::Round, distance))
            out.push_back(std::move(p));
    return int(out.size());
}

bool SmCompositeCurve::sweepOffset(SmCurve* profile, bool cornerStyle, double position, int depth, bool side,
                                   double*& grid, int& x0, int& y0, int& w, int& h)
{
    if (!profile || !profile->getCurve() || !grid)
        return false;
    Spline& prof = *profile->getCurve();
    prof.reparametrizeByArcLength();
    double t0 = prof.startParam(), t1 = prof.endParam();
    double xa = prof.startPoint().x, xb = prof.endPoint().x;
    double xmin = std::min(xa, xb), xmax = std::max(xa, xb);
    std::vector<KernelComposite> K;
    buildCompositeCurve(K);
    int n = std::max(0, int(std::ceil(xmax - xmin) / 2));
    // A profile narrower than two units takes one pass; its step is the whole interval.
    double pstep = n > 0 ? (t1 - t0) / n : (t1 - t0);
    double x = xmin, d = xmin - position;
    double last = t0;
    SmMap map;
    std::vector<Spline> offsets;
    for (int pass = 0; pass <= n; ++pass, x += 2, d += 2) {
        if (sweep(K, std::fabs(d), (d <= 0) != side, cornerStyle, offsets) == 0)
            continue;
        double t;
        if (nurbs::CurveQueries::crossingAtX(prof, x, last, &t))
            last = t;
        else if (t1 > last + pstep)
            t = last = t1;
        else
            continue;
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
    double step = (xmax - xmin) / double(count);
    std::vector<double> table(size_t(count) + 1, 0.0);
    double start = prof.startParam();
    for (long i = 0; i <= count; ++i) {
        double t;
        if (nurbs::CurveQueries::crossingAtX(prof, xmin + double(i) * step, start, &t))
            table[size_t(i)] = std::clamp(depth - prof.point(t).y, 0.0, fullDepth);
    }
    auto tableAt = [&](double x) {
        if (!(x > xmin && x < xmax))
            return 0.0;
        size_t i = size_t((x - xmin) / step);
        return i < table.size() ? table[i] : 0.0;
    };
    SmCurve* joined = nullptr;
    SmCompositeCurve copy = *this;
    if (!copy.join(joined) || !joined)
        return false;
    std::unique_ptr<SmCurve> owner(joined);
    Spline& path = *joined->getCurve();
    path.reparametrizeByArcLength();
    Vec3 V = CurveQueries::loopNormal({&path});
    if (V.z == 1.0)
        path.reverse();
    std::vector<double> dist(size_t(w) * size_t(h), -1.0);
    double a = std::max(0.0, position - xmin), b = std::max(0.0, xmax - position), R = std::max(a, b);
    auto cellIndex = [&](const Vec3& p, size_t& idx) {
        int i = SmMap::roundCell(p.x) - x0, j = SmMap::roundCell(p.y) - y0;
        if (i < 0 || j < 0 || i >= w || j >= h)
            return false;
        idx = size_t(j) * size_t(w) + size_t(i);
        return true;
    };
    auto cast = [&](const Vec3& P, const Vec3& N, int sideSign) {
        for (double o = 1.0; o <= R; o += 0.5) {
            size_t idx;
            if (!cellIndex(P + N * (sideSign * o), idx))
                continue;
            if (dist[idx] < 0 || dist[idx] > o) {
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
        if (t >= t1)
            break;
        double next = std::min(t + 0.9, t1);
        if (path.point(next).distanceTo(P) > 0.8)
            next = 0.5 * (t + next);
        t = next;
    }
    // Corners: round arcs or mitred lines of the table's values around each break.
    for (double tb : CurveQueries::tangentBreaks(path, 1.0)) {
        Vec3 B, Tin, Tout;
        path.derivatives(tb, &B, &Tin, nullptr, true);
        path.derivatives(tb, nullptr, &Tout, nullptr, false);
        Tin = Tin.normalized();
        Tout = Tout.normalized();
        double turn = std::atan2(Tin.cross(Tout).z, Tin.dot(Tout));
        bool ccw = turn > 0;
        auto outside = [&](const Vec3& tv) { return ccw ? Vec3(tv.y, -tv.x, 0) : Vec3(-tv.y, tv.x, 0); };
        Vec3 n1 = outside(Tin), n2 = outside(Tout);
        double a1 = std::atan2(n1.y, n1.x), a2 = std::atan2(n2.y, n2.x);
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
            if (cell == -1.0)
                cell = value;
        };
        for (int r = 1; r <= int(reach); ++r) {
            double value = tableAt(ccw ? position - r : position + r);
            if (cornerFill) {
                if (std::fabs(turn) <= 1.0)
                    continue;
                Vec3 bis = (n1 + n2).normalized();
                double phi1 = std::acos(std::clamp(n1.dot(bis), -1.0, 1.0));
                double phi2 = std::acos(std::clamp(n2.dot(bis), -1.0, 1.0));
                Vec3 s1 = B + Vec3(std::cos(a1), std::sin(a1), 0) * r;
                // Held to the reach: a turn of nearly half a circle would run the mitre far away.
                long k1 = std::min(std::lround(r * std::tan(phi1)), long(4 * R) + 4);
                for (long k = 0; k <= k1; ++k)
                    put(s1 + Tin * double(k), value);
                Vec3 s2 = B + Vec3(std::cos(a2), std::sin(a2), 0) * r;
                long k2 = std::min(std::lround(r * std::tan(phi2)), long(4 * R) + 4);
                for (long k = 0; k <= k2; ++k)
                    put(s2 - Tout * double(k), value);
            } else {
                for (int k = 0; k < r; ++k) {
                    double ang = a1 + (a2 - a1) * k / r;
                    put(B + Vec3(std::cos(ang), std::sin(ang), 0) * r, value);
                }
            }
        }
    }
    return true;
}
