// The curve kernel layer's B-spline surface.
#include "platform/nurbs/SplineSurface.h"

#include "platform/nurbs/Spline.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>

namespace nurbs {

namespace {

// Ceiling on the control points in one grid. The constructor and readFromFile both test it, the
// latter before it starts to collect any values.
constexpr long kMaxPoints = 4'000'000;

// Span and non-zero basis values at u (p + 1 of them) of a clamped knot vector.
int basis(const std::vector<double>& k, int p, int n, double u, double* N)
{
    // The span is the index with k[span] <= u < k[span + 1]. With knots {0,0,0,1,2,2,2}, p = 2 and
    // n = 3, u = 1 gives span 3.
    int span;
    if (u >= k[size_t(n + 1)]) {
        // No span starts at the upper end, so u there, or beyond, uses the last span that has
        // width. The loop steps back over knots equal to the end value.
        span = n;
        while (span > p && k[size_t(span)] == k[size_t(n + 1)])
            --span;
    } else if (u <= k[size_t(p)]) {
        span = p;
    } else {
        span = int(std::upper_bound(k.begin() + p, k.begin() + n + 2, u) - k.begin()) - 1;
    }
    double left[MaxDegree + 1], right[MaxDegree + 1];
    // Cox-de Boor recurrence in place: pass j turns the j values of degree j - 1 into j + 1 values
    // of degree j, and saved carries the share that belongs to the next entry. Knots {0,0,0,1,1,1}
    // at u = 0.5 go from 1 to 0.5, 0.5 and then to 0.25, 0.5, 0.25.
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - k[size_t(span + 1 - j)];
        right[j] = k[size_t(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double den = right[r + 1] + left[j - r];
            double temp = den != 0.0 ? N[r] / den : 0.0;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    return span;
}

bool knotsFit(const std::vector<double>& k, int degree, int count)
{
    if (degree < 1 || degree > MaxDegree || count < degree + 1 || k.size() != size_t(count + degree + 1))
        return false;
    // The comparison is negated so that a NaN, which compares false with everything, is refused
    // like a falling knot.
    for (size_t i = 1; i < k.size(); ++i)
        if (!(k[i] >= k[i - 1]) || !std::isfinite(k[i]))
            return false;
    // The interval between these two knots is the usable parameter range, and it must not be
    // empty.
    return k[size_t(degree)] < k[size_t(count)];
}

} // namespace

SplineSurface::SplineSurface(int degreeU, int degreeV, int countU, int countV, std::vector<Vec3> points,
                             std::vector<double> knotsU, std::vector<double> knotsV,
                             std::vector<double> weights)
{
    // Each check returns before any member is set, so a refused description leaves the degrees at
    // 0 and isValid() false.
    if (!knotsFit(knotsU, degreeU, countU) || !knotsFit(knotsV, degreeV, countV))
        return;
    if (long(countU) * long(countV) > kMaxPoints || points.size() != size_t(countU) * size_t(countV))
        return;
    if (!weights.empty() && weights.size() != points.size())
        return;
    // Positive weights keep the sum that point() divides by above zero inside the parameter range.
    for (double w : weights)
        if (!(w > 0.0))
            return;
    m_degreeU = degreeU;
    m_degreeV = degreeV;
    m_countU = countU;
    m_countV = countV;
    m_points = std::move(points);
    m_weights = std::move(weights);
    m_knotsU = std::move(knotsU);
    m_knotsV = std::move(knotsV);
}

void SplineSurface::range(double& uMin, double& uMax, double& vMin, double& vMax) const
{
    if (!isValid()) {
        uMin = uMax = vMin = vMax = 0.0;
        return;
    }
    // For degree 2, 4 points and knots {0,0,0,1,2,2,2} the range runs from knot 2 to knot 4, that
    // is from 0 to 2.
    uMin = m_knotsU[size_t(m_degreeU)];
    uMax = m_knotsU[size_t(m_countU)];
    vMin = m_knotsV[size_t(m_degreeV)];
    vMax = m_knotsV[size_t(m_countV)];
}

Vec3 SplineSurface::point(double u, double v) const
{
    if (!isValid())
        return {};
    double Nu[MaxDegree + 1], Nv[MaxDegree + 1];
    int su = basis(m_knotsU, m_degreeU, m_countU - 1, u, Nu);
    int sv = basis(m_knotsV, m_degreeV, m_countV - 1, v, Nv);
    double x = 0, y = 0, z = 0, w = 0;
    for (int a = 0; a <= m_degreeU; ++a) {
        for (int b = 0; b <= m_degreeV; ++b) {
            // Only (degreeU + 1) * (degreeV + 1) points act on a given parameter pair. With su =
            // 3, sv = 2, both degrees 2 and countV = 4, a = 0 and b = 1 pick index 1 * 4 + 1 = 5.
            size_t idx = size_t(su - m_degreeU + a) * size_t(m_countV) + size_t(sv - m_degreeV + b);
            double wt = m_weights.empty() ? 1.0 : m_weights[idx];
            double f = Nu[a] * Nv[b] * wt;
            x += f * m_points[idx].x;
            y += f * m_points[idx].y;
            z += f * m_points[idx].z;
            w += f;
        }
    }
    return w != 0.0 ? Vec3(x / w, y / w, z / w) : Vec3();
}

Box SplineSurface::sampledBox(int samples) const
{
    Box b;
    if (!isValid())
        return b;
    // Both ends are included, so samples = 10 evaluates 11 * 11 points. The surface may bulge past
    // the box between them.
    samples = std::max(2, samples);
    double u0, u1, v0, v1;
    range(u0, u1, v0, v1);
    for (int i = 0; i <= samples; ++i)
        for (int j = 0; j <= samples; ++j)
            b.add(point(u0 + (u1 - u0) * i / samples, v0 + (v1 - v0) * j / samples));
    return b;
}

void SplineSurface::transform(const double m[9], const Vec3& t)
{
    // Moving the control points moves the surface exactly, because a point is a weighted average
    // of them; weights and knots stay as they are.
    for (Vec3& p : m_points)
        p = Vec3(m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                 m[6] * p.x + m[7] * p.y + m[8] * p.z) +
            t;
}

bool SplineSurface::readFromFile(const std::string& path)
{
    std::ifstream in(path);
    std::string magic;
    int version = 0, du = 0, dv = 0, nu = 0, nv = 0;
    if (!(in >> magic >> version) || magic != "bspline-surface" || version != 1)
        return false;
    if (!(in >> du >> dv >> nu >> nv) || du < 1 || dv < 1 || du > MaxDegree || dv > MaxDegree || nu < 1 ||
        nv < 1 || long(nu) * long(nv) > kMaxPoints)
        return false;
    // Values are read one by one, so a count larger than the file ends at the end of the data.
    std::vector<double> ku, kv;
    for (int i = 0; i < nu + du + 1; ++i) {
        double k;
        if (!(in >> k))
            return false;
        ku.push_back(k);
    }
    for (int i = 0; i < nv + dv + 1; ++i) {
        double k;
        if (!(in >> k))
            return false;
        kv.push_back(k);
    }
    std::vector<Vec3> pts;
    std::vector<double> ws;
    for (long i = 0; i < long(nu) * long(nv); ++i) {
        Vec3 p;
        double w;
        if (!(in >> p.x >> p.y >> p.z >> w))
            return false;
        pts.push_back(p);
        ws.push_back(w);
    }
    // The constructor repeats the full check of knots, counts and weights. This object is replaced
    // only after that has passed.
    SplineSurface s(du, dv, nu, nv, std::move(pts), std::move(ku), std::move(kv), std::move(ws));
    if (!s.isValid())
        return false;
    *this = std::move(s);
    return true;
}

bool SplineSurface::writeToFile(const std::string& path) const
{
    if (!isValid())
        return false;
    std::ofstream out(path);
    if (!out)
        return false;
    // 17 significant digits bring a double back unchanged when the text is read again.
    out << std::setprecision(17) << "bspline-surface 1\n"
        << m_degreeU << ' ' << m_degreeV << ' ' << m_countU << ' ' << m_countV << '\n';
    for (double k : m_knotsU)
        out << k << ' ';
    out << '\n';
    for (double k : m_knotsV)
        out << k << ' ';
    out << '\n';
    // A surface without weights is written with 1 for each, so it comes back with an explicit
    // weight list and the same shape.
    for (size_t i = 0; i < m_points.size(); ++i)
        out << m_points[i].x << ' ' << m_points[i].y << ' ' << m_points[i].z << ' '
            << (m_weights.empty() ? 1.0 : m_weights[i]) << '\n';
    // Flushing first lets the stream state report a write error that would otherwise still sit in
    // the buffer.
    out.flush();
    return bool(out);
}

} // namespace nurbs
