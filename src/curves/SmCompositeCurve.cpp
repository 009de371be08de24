// An ordered chain of curves treated as one outline.
#include "curves/SmCompositeCurve.h"

#include "curves/SmCurve.h"
#include "platform/nurbs/CurveQueries.h"
#include "platform/nurbs/OffsetBuilder.h"

#include <algorithm>
#include <cmath>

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
