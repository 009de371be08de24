// The curve kernel layer's B-spline: evaluation and structural editing in our own code.
#include "platform/nurbs/Spline.h"

#include <algorithm>
#include <cmath>

namespace nurbs {

// The derivative of a polynomial spline of degree 2 or 3 over one knot span, as
// a polynomial in the offset from the span's start, fitted through the
// derivative at the span's ends and middle (exact but for rounding: the
// derivative of such a span is of degree 1 or 2). A length along the span then
// costs a few multiplications per quadrature node instead of the basis
// recursion, the most of a traced drawing's outline work.
struct SpanSpeed {
    double start = 0.0;
    // Coefficients of the derivative in powers of u - start, so the curve's own position is not
    // held here. They describe a single knot span and would give wrong speeds past its ends.
    Vec3 c0, c1, c2;

    // Evaluates the derivative by Horner's rule and takes its length. The caller must keep u
    // inside the fitted span, since nothing here checks it.
    double at(double u) const
    {
        const double h = u - start;
        return (c0 + (c1 + c2 * h) * h).length();
    }
};

namespace {

// The nodes split each non-empty span evenly in the inner parameter, so a curve of three spans
// gets up to 49 nodes: one at the start and 16 more per span.
constexpr int kTableSteps = 16; // length table nodes per knot span

// Gauss-Legendre nodes and weights on [-1, 1], 8 points.
constexpr double kGaussX[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                               -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                               0.7966664774136267,  0.9602898564975363};
constexpr double kGaussW[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                               0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                               0.2223810344533745, 0.1012285362903763};

// A control point in homogeneous form, its coordinates already multiplied by its weight. Knot
// insertion and degree elevation are plain weighted sums in this form, which keeps rational curves
// exact; blending the unweighted points would bend an arc out of shape.
struct Hom {
    double x = 0, y = 0, z = 0, w = 1;
    Hom operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    Hom operator+(const Hom& h) const { return {x + h.x, y + h.y, z + h.z, w + h.w}; }
};

// A point (2, 0, 0) of weight 0.5 becomes (1, 0, 0, 0.5), and fromHom divides the weight out
// again.
Hom toHom(const Vec3& p, double w)
{
    return {p.x * w, p.y * w, p.z * w, w};
}
Vec3 fromHom(const Hom& h)
{
    return {h.x / h.w, h.y / h.w, h.z / h.w};
}

// Point and derivatives in the inner parameter at u, in the given knot span: the de Boor / Cox
// recursion with the triangular table. Deg and Nd fix the degree and the number of
// derivatives at compile time for the common cases (0 and -1 take them from the arguments);
// every case does the same arithmetic in the same order, so the answers agree to the bit.
template <int Deg, int Nd>
void spanDerivatives(int degIn, int ndIn, const double* knots, const Vec3* points, const double* weights,
                     int span, double u, Vec3* p, Vec3* d1, Vec3* d2)
{
    // With a fixed Deg and Nd these are compile-time constants, so the loops below can be
    // unrolled. The arguments count only in the general form.
    const int deg = Deg > 0 ? Deg : degIn;
    const int nd = Nd >= 0 ? Nd : ndIn;
    // The general form sizes its tables for MaxDegree, which is why the constructor must refuse
    // higher degrees.
    constexpr int N = Deg > 0 ? Deg + 1 : MaxDegree + 1;
    double ndu[N][N];
    double left[N], right[N];
    ndu[0][0] = 1.0;
    // One triangular table holds two things: on and above the diagonal, ndu[r][j] is the value of
    // basis function r of degree j; below it, ndu[j][r] is the knot difference that function was
    // divided by. The derivative loop needs both.
    for (int j = 1; j <= deg; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            // Repeated knots give a zero difference. The recursion counts such a quotient as zero,
            // and without the test a NaN would spread through the whole row.
            double temp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    double ders[3][N];
    for (int j = 0; j <= deg; ++j)
        ders[0][j] = ndu[j][deg];
    // Two rows of coefficients are enough, because those for derivative k depend only on those for
    // k - 1. s1 names the finished row and s2 the one being filled, and they swap after each k.
    double a[2][N];
    for (int r = 0; r <= deg; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= nd; ++k) {
            double d = 0.0;
            int rk = r - k, pk = deg - k;
            if (r >= k) {
                a[s2][0] = ndu[pk + 1][rk] != 0.0 ? a[s1][0] / ndu[pk + 1][rk] : 0.0;
                d = a[s2][0] * ndu[rk][pk];
            }
            // j1 and j2 limit the sum to lower-degree functions that exist. For r = 0 and k = 2,
            // rk is -2 and j1 becomes 2, so no negative column of ndu is read.
            int j1 = rk >= -1 ? 1 : -rk;
            int j2 = (r - 1 <= pk) ? k - 1 : deg - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = ndu[pk + 1][rk + j] != 0.0 ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j] : 0.0;
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = ndu[pk + 1][r] != 0.0 ? -a[s1][k - 1] / ndu[pk + 1][r] : 0.0;
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    // The loops above leave out the factor degree! / (degree - k)!. For a cubic, first derivatives
    // are multiplied by 3 and second ones by 3 * 2 = 6.
    double fac = deg;
    for (int k = 1; k <= nd; ++k) {
        for (int j = 0; j <= deg; ++j)
            ders[k][j] *= fac;
        fac *= deg - k;
    }
    // Sums beyond nd stay zero. That is the right second derivative for degree 1, where nd is cut
    // to 1 although the caller asks for d2.
    Hom h[3];
    for (int k = 0; k <= 2; ++k)
        h[k] = {0, 0, 0, 0};
    for (int j = 0; j <= deg; ++j) {
        int idx = span - deg + j;
        Hom pw = toHom(points[idx], weights ? weights[idx] : 1.0);
        for (int k = 0; k <= nd; ++k)
            h[k] = h[k] + pw * ders[k][j];
    }
    Vec3 c = fromHom(h[0]);
    if (p)
        *p = c;
    // The quotient rule for C = A / w, with A the weighted sum: C' = (A' - C w') / w, and C'' =
    // (A'' - 2 w' C' - w'' C) / w. The second needs the first, so c1 is worked out even when only
    // d2 is wanted. Without weights w is 1 and its derivatives vanish but for rounding.
    if (d1 || d2) {
        double w = h[0].w;
        Vec3 a1(h[1].x, h[1].y, h[1].z);
        Vec3 c1 = (a1 - c * h[1].w) / w;
        if (d1)
            *d1 = c1;
        if (d2) {
            Vec3 a2(h[2].x, h[2].y, h[2].z);
            *d2 = (a2 - c1 * (2.0 * h[1].w) - c * h[2].w) / w;
        }
    }
}

// Samples the derivative and solves for its coefficients. The span index is passed in rather than
// looked up, so the value at b belongs to this span and not to the next one. An empty span or a
// degree other than 2 or 3 gives false.
bool fitSpanSpeed(int degree, const double* knots, const Vec3* points, int span, SpanSpeed* out)
{
    const double a = knots[span], b = knots[span + 1], w = b - a;
    if (!(w > 0.0) || !std::isfinite(w))
        return false;
    Vec3 d0, d1, dm;
    if (degree == 3) {
        spanDerivatives<3, 1>(3, 1, knots, points, nullptr, span, a, nullptr, &d0, nullptr);
        spanDerivatives<3, 1>(3, 1, knots, points, nullptr, span, a + 0.5 * w, nullptr, &dm, nullptr);
        spanDerivatives<3, 1>(3, 1, knots, points, nullptr, span, b, nullptr, &d1, nullptr);
        // The parabola through three values at 0, w/2 and w. With w = 1 and values 0, 0.25 and 1
        // in one coordinate, c1 = 1 - 0 - 1 = 0 and c2 = (1 - 0.5 + 0) * 2 = 1, which is h squared
        // as it should be.
        out->c1 = (dm * 4.0 - d0 * 3.0 - d1) / w;
        out->c2 = (d1 - dm * 2.0 + d0) * (2.0 / (w * w));
    } else if (degree == 2) {
        spanDerivatives<2, 1>(2, 1, knots, points, nullptr, span, a, nullptr, &d0, nullptr);
        spanDerivatives<2, 1>(2, 1, knots, points, nullptr, span, b, nullptr, &d1, nullptr);
        out->c1 = (d1 - d0) / w;
        out->c2 = Vec3();
    } else {
        return false;
    }
    out->start = a;
    out->c0 = d0;
    return true;
}

// 8-point Gauss-Legendre over [lo, hi] of a speed.
template <class Speed>
double gauss(const Speed& speed, double lo, double hi)
{
    double m = 0.5 * (lo + hi), h = 0.5 * (hi - lo), sum = 0.0;
    for (int g = 0; g < 8; ++g)
        sum += kGaussW[g] * speed(m + h * kGaussX[g]);
    return sum * h;
}

// Halves [lo, hi] until the two halves agree with the whole to 1e-12 (or
// twelve halvings deep).
template <class Speed>
double adaptive(const Speed& speed, double lo, double hi, double whole, int depth)
{
    double mid = 0.5 * (lo + hi);
    double left = gauss(speed, lo, mid), right = gauss(speed, mid, hi);
    double both = left + right;
    // A speed that overflows or is not a number makes no estimate closer:
    // halving down to the depth bound would cost thousands of evaluations
    // per span for a length that stays unusable.
    if (depth >= 12 || !std::isfinite(both) || std::fabs(both - whole) <= 1e-12 * (1.0 + std::fabs(both)))
        return both;
    return adaptive(speed, lo, mid, left, depth + 1) + adaptive(speed, mid, hi, right, depth + 1);
}

} // namespace

// Input that breaks a rule returns before a member is assigned, so the object stays as a
// default-made spline. The tests are written as negated comparisons so that a NaN fails them as
// well.
Spline::Spline(int degree, std::vector<Vec3> points, std::vector<double> knots, std::vector<double> weights)
{
    size_t n = points.size();
    // A spline of n points and degree p has n + p + 1 knots; a quadratic of 5 points needs 8. The
    // span searches and the structural edits index by this relation without checking it again.
    if (degree < 1 || degree > MaxDegree || n < size_t(degree) + 1 || knots.size() != n + size_t(degree) + 1)
        return;
    if (!weights.empty() && weights.size() != n)
        return;
    for (size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1]) || !std::isfinite(knots[i]))
            return;
    for (double w : weights)
        if (!(w > 0.0) || !std::isfinite(w))
            return;
    for (const Vec3& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return;
    // The curve runs from knot p to knot n. If these were equal there would be no span to evaluate
    // and no length to measure.
    if (!(knots[size_t(degree)] < knots[n]))
        return;
    // A knot may not repeat more than degree + 1 times.
    int run = 1;
    for (size_t i = 1; i < knots.size(); ++i) {
        run = knots[i] == knots[i - 1] ? run + 1 : 1;
        if (run > degree + 1)
            return;
    }
    m_degree = degree;
    m_points = std::move(points);
    m_knots = std::move(knots);
    m_weights = std::move(weights);
    // Weights that are all exactly 1 are dropped, so the curve counts as polynomial and can take
    // the faster length path.
    if (!isRational())
        m_weights.clear();

    // Unclamped ends are clamped so that every structural operation can rely on the end
    // points being control points.
    int p = m_degree;
    double a = m_knots[size_t(p)];
    double b = m_knots[m_points.size()];
    // Splitting at the domain's ends does the clamping. Degree 2 with knots 0 1 2 3 4 5 runs from
    // 2 to 3: the split at 2 leaves 2 2 2 3 4 5, of which the later piece is kept, and the split
    // at 3 leaves 2 2 2 3 3 3, of which the earlier piece is kept.
    if (m_knots.front() != a) {
        Spline after;
        Spline copy = *this;
        copy.splitInner(a, after);
        *this = after;
    }
    if (m_knots.back() != b) {
        Spline after;
        splitInner(b, after);
    }
}

Spline Spline::fromKnotRuns(int degree, std::vector<Vec3> points, const std::vector<double>& values,
                            const std::vector<int>& multiplicities, std::vector<double> weights)
{
    if (values.size() != multiplicities.size())
        return {};
    std::vector<double> knots;
    for (size_t i = 0; i < values.size(); ++i) {
        // Tested before the conversion to size_t, where a negative count would turn into an
        // enormous one.
        if (multiplicities[i] < 1 || multiplicities[i] > degree + 1)
            return {};
        knots.insert(knots.end(), size_t(multiplicities[i]), values[i]);
    }
    return Spline(degree, std::move(points), std::move(knots), std::move(weights));
}

Spline Spline::line(const Vec3& a, const Vec3& b)
{
    return Spline(1, {a, b}, {0.0, 0.0, 1.0, 1.0});
}

Spline Spline::cubicBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    return Spline(3, {p0, p1, p2, p3}, {0, 0, 0, 0, 1, 1, 1, 1});
}

Spline Spline::arc(const Vec3& centre, double radius, double startDeg, double endDeg)
{
    // Equal angles (also 360 to 0) make the full circle.
    double sweep = endDeg - startDeg;
    // An end angle below the start means the arc passes through zero: from 350 to 10 gives -340 +
    // 360 = 20 degrees.
    if (sweep <= 0.0)
        sweep += 360.0;
    if (sweep <= 0.0)
        sweep = 360.0;
    return ellipticArc(centre, {1, 0, 0}, {0, 1, 0}, radius, radius, startDeg, sweep);
}

Spline Spline::ellipse(const Vec3& centre, const Vec3& axisA, const Vec3& axisB, double radiusA,
                       double radiusB)
{
    return ellipticArc(centre, axisA, axisB, radiusA, radiusB, 0.0, 360.0);
}

// Builds the arc from rational quadratic pieces of at most 90 degrees, which represent circles and
// ellipses exactly. The radii multiply the axes as given, so they are true radii only for axes of
// length one. A sweep over 360 is cut to one turn.
Spline Spline::ellipticArc(const Vec3& centre, const Vec3& axisA, const Vec3& axisB, double radiusA,
                           double radiusB, double startDeg, double sweepDeg)
{
    if (!(sweepDeg > 0.0) || !(radiusA > 0.0) || !(radiusB > 0.0))
        return {};
    sweepDeg = std::min(sweepDeg, 360.0);
    // The small subtraction keeps rounding from adding a piece, so a sweep a hair over 90 degrees
    // still makes one. A sweep of 270 makes three pieces with 7 points and knots 0 0 0 1 1 2 2 3 3
    // 3.
    int pieces = std::max(1, int(std::ceil(sweepDeg / 90.0 - 1e-9)));
    double step = sweepDeg / pieces * M_PI / 180.0;
    double a0 = startDeg * M_PI / 180.0;
    double half = step / 2.0;
    auto at = [&](double a, double scale) {
        return centre + axisA * (radiusA * std::cos(a) * scale) + axisB * (radiusB * std::sin(a) * scale);
    };
    std::vector<Vec3> pts;
    std::vector<double> w;
    std::vector<double> knots = {0, 0, 0};
    pts.push_back(at(a0, 1.0));
    w.push_back(1.0);
    for (int i = 0; i < pieces; ++i) {
        double a = a0 + i * step;
        // The middle control point lies where the end tangents meet, 1 / cos(half) times as far
        // out as the curve, and its weight is cos(half). For a quarter turn that is about 1.414
        // radii and a weight of 0.707. The limit of 90 degrees per piece keeps the cosine well
        // away from zero.
        pts.push_back(at(a + half, 1.0 / std::cos(half)));
        w.push_back(std::cos(half));
        pts.push_back(at(a + step, 1.0));
        w.push_back(1.0);
        if (i + 1 < pieces) {
            knots.push_back(i + 1);
            knots.push_back(i + 1);
        }
    }
    knots.insert(knots.end(), 3, double(pieces));
    return Spline(2, std::move(pts), std::move(knots), std::move(w));
}

bool Spline::isRational() const
{
    // Compared exactly with 1. Equal weights of another value, such as 2 throughout, still count
    // as rational, which costs speed but does not change the curve.
    for (double w : m_weights)
        if (w != 1.0)
            return true;
    return false;
}

std::vector<double> Spline::weights() const
{
    return m_weights.empty() ? std::vector<double>(m_points.size(), 1.0) : m_weights;
}

// Zero or a negative w means that the weight stays as it is. An index out of range is ignored.
void Spline::setControlPoint(int i, const Vec3& p, double w)
{
    if (i < 0 || i >= controlPointCount())
        return;
    // Chains snap the ends of neighbours that mostly meet already: a point that stays where it
    // is keeps a table that is what rebuilding it would give again.
    if (m_points[size_t(i)] == p && (w <= 0.0 || w == weight(i)) && !m_tableStale)
        return;
    m_points[size_t(i)] = p;
    // A polynomial curve has no weight array, so the first weight other than 1 creates one, with 1
    // for the other points.
    if (w != 1.0 && w > 0.0 && m_weights.empty())
        m_weights.assign(m_points.size(), 1.0);
    if (!m_weights.empty() && w > 0.0)
        m_weights[size_t(i)] = w;
    // Moving a point changes the lengths the table was measured from. The parameter values at its
    // nodes stay, and only the measured lengths and speeds are renewed.
    refreshTable();
}

std::vector<double> Spline::knots() const
{
    std::vector<double> out;
    out.reserve(m_knots.size());
    for (double k : m_knots)
        out.push_back(toOuter(k));
    return out;
}

std::vector<double> Spline::distinctKnots(std::vector<int>* multiplicities) const
{
    std::vector<double> values;
    if (multiplicities)
        multiplicities->clear();
    for (size_t i = 0; i < m_knots.size(); ++i) {
        // Repeats are found on the stored knots, where they are equal to the bit, and only then
        // converted to the outer parameter.
        if (i > 0 && m_knots[i] == m_knots[i - 1]) {
            if (multiplicities)
                ++multiplicities->back();
            continue;
        }
        values.push_back(toOuter(m_knots[i]));
        if (multiplicities)
            multiplicities->push_back(1);
    }
    return values;
}

double Spline::startParam() const
{
    if (!isValid())
        return 0.0;
    return m_tableS.empty() ? m_knots.front() : m_tableS.front();
}

double Spline::endParam() const
{
    if (!isValid())
        return 0.0;
    return m_tableS.empty() ? m_knots.back() : m_tableS.back();
}

// Spans count as closed on the left and open on the right, so a knot belongs to the span after it;
// the curve's end is the exception. With degree 2 and knots 0 0 0 1 1 2 2 2, u = 1 gives span 4,
// as does u = 2.
int Spline::findSpan(double u) const
{
    int n = controlPointCount() - 1;
    int p = m_degree;
    if (u >= m_knots[size_t(n + 1)]) {
        // The last non-empty span.
        int k = n;
        while (k > p && m_knots[size_t(k)] == m_knots[size_t(n + 1)])
            --k;
        return k;
    }
    if (u <= m_knots[size_t(p)])
        return p;
    // A parameter that is not a number compares false with every knot; the
    // span stays inside the control points whatever the search gives.
    auto it = std::upper_bound(m_knots.begin() + p, m_knots.begin() + n + 2, u);
    return std::clamp(int(it - m_knots.begin()) - 1, p, n);
}

// The counterpart for limits from the left: with knots 0 0 0 1 1 2 2 2, u = 1 gives span 2, the
// piece that ends there. At the curve's start there is nothing to the left, so findSpan answers.
int Spline::findSpanLeft(double u) const
{
    int n = controlPointCount() - 1;
    int p = m_degree;
    if (u <= m_knots[size_t(p)])
        return findSpan(u);
    // The span with knot[k] < u <= knot[k + 1].
    auto it = std::lower_bound(m_knots.begin() + p, m_knots.begin() + n + 2, u);
    int k = int(it - m_knots.begin()) - 1;
    return std::clamp(k, p, n);
}

void Spline::innerDerivatives(double u, Vec3* p, Vec3* d1, Vec3* d2, bool fromLeft) const
{
    const int deg = m_degree;
    int span = fromLeft ? findSpanLeft(u) : findSpan(u);
    int nd = d2 ? 2 : (d1 ? 1 : 0);
    // Derivatives above the degree vanish and have no place in the table of basis functions, so
    // they are not asked for. spanDerivatives leaves them at zero.
    nd = std::min(nd, deg);
    const double* k = m_knots.data();
    const Vec3* pts = m_points.data();
    const double* w = m_weights.empty() ? nullptr : m_weights.data();
    // Lines, arcs and cubics, the pieces of outlines, take the unrolled forms.
    switch (deg * 3 + nd) {
    case 3: return spanDerivatives<1, 0>(deg, nd, k, pts, w, span, u, p, d1, d2);
    case 4: return spanDerivatives<1, 1>(deg, nd, k, pts, w, span, u, p, d1, d2);
    case 6: return spanDerivatives<2, 0>(deg, nd, k, pts, w, span, u, p, d1, d2);
    case 7: return spanDerivatives<2, 1>(deg, nd, k, pts, w, span, u, p, d1, d2);
    case 8: return spanDerivatives<2, 2>(deg, nd, k, pts, w, span, u, p, d1, d2);
    case 9: return spanDerivatives<3, 0>(deg, nd, k, pts, w, span, u, p, d1, d2);
    case 10: return spanDerivatives<3, 1>(deg, nd, k, pts, w, span, u, p, d1, d2);
    case 11: return spanDerivatives<3, 2>(deg, nd, k, pts, w, span, u, p, d1, d2);
    default: return spanDerivatives<0, -1>(deg, nd, k, pts, w, span, u, p, d1, d2);
    }
}

// Speed by the inner parameter, not the outer one. At an inner knot it is that of the span to the
// right.
double Spline::speed(double u) const
{
    Vec3 d;
    innerDerivatives(u, nullptr, &d, nullptr, false);
    return d.length();
}

bool Spline::polynomialSpan(double lo, double hi, SpanSpeed* out) const
{
    // Polynomial cubics and quadratics (Bezier pieces, fitted outlines) take
    // their span's derivative polynomial; rational and other curves the basis.
    if ((m_degree != 2 && m_degree != 3) || isRational() || !(lo <= hi))
        return false;
    // The middle picks the span, since an end lying on a knot may belong to its neighbour. An
    // interval that reaches past the span is refused, because one polynomial cannot describe both
    // sides of a knot.
    const int span = findSpan(0.5 * (lo + hi));
    if (lo < m_knots[size_t(span)] || hi > m_knots[size_t(span) + 1])
        return false;
    return fitSpanSpeed(m_degree, m_knots.data(), m_points.data(), span, out);
}

double Spline::spanLength(double lo, double hi) const
{
    SpanSpeed fast;
    if (polynomialSpan(lo, hi, &fast))
        return polynomialLength(fast, lo, hi);
    const auto speedAt = [this](double u) { return speed(u); };
    return adaptive(speedAt, lo, hi, gauss(speedAt, lo, hi), 0);
}

// Takes a fit that is already made, so that callers measuring several intervals in one span, such
// as toInner, do not fit it again.
double Spline::polynomialLength(const SpanSpeed& fast, double lo, double hi)
{
    const auto speedAt = [&fast](double u) { return fast.at(u); };
    return adaptive(speedAt, lo, hi, gauss(speedAt, lo, hi), 0);
}

// Signed length between two inner parameters, negative when a lies after b. toOuter, toInner and
// the table all measure with it, which keeps the two conversions in step with each other.
double Spline::innerLength(double a, double b) const
{
    if (!isValid() || a == b)
        return 0.0;
    double sign = 1.0;
    if (a > b) {
        std::swap(a, b);
        sign = -1.0;
    }
    double total = 0.0;
    // A polyline runs straight and at a constant speed over each span: its length there is
    // the chord's, where the quadrature would spend two dozen evaluations for the same value.
    const bool straight = m_degree == 1 && !isRational();
    // Integrate span by span so that the quadrature never straddles a knot.
    double lo = a;
    while (lo < b) {
        auto it = std::upper_bound(m_knots.begin(), m_knots.end(), lo);
        double hi = it == m_knots.end() ? b : std::min(b, *it);
        if (hi <= lo)
            break;
        if (straight) {
            Vec3 p, q;
            innerDerivatives(lo, &p, nullptr, nullptr, false);
            // Read from the left so that both ends belong to the same span. At a doubled knot,
            // where a degree 1 curve may jump, reading from the right would add the gap to the
            // length.
            innerDerivatives(hi, &q, nullptr, nullptr, true);
            total += (q - p).length();
        } else {
            total += spanLength(lo, hi);
        }
        lo = hi;
    }
    return sign * total;
}

// Converts an inner parameter to the outer one by its share of the length between two nodes. If a
// piece runs from 10 to 14 and measures 8, a point 2 along it gets 10 + 4 * 2 / 8 = 11. Without a
// table the two parameters are the same; values outside are clamped to the ends.
double Spline::toOuter(double u) const
{
    if (m_tableS.empty())
        return u;
    size_t n = m_tableU.size();
    if (u <= m_tableU.front())
        return m_tableS.front();
    if (u >= m_tableU.back())
        return m_tableS.back();
    size_t i = size_t(std::upper_bound(m_tableU.begin(), m_tableU.end(), u) - m_tableU.begin()) - 1;
    i = std::min(i, n - 2);
    double ds = m_tableS[i + 1] - m_tableS[i];
    double l = m_tableL[i];
    if (!(l > 0.0))
        return m_tableS[i];
    return m_tableS[i] + ds * innerLength(m_tableU[i], u) / l;
}

// The inverse of toOuter. It finds the table piece holding t and then solves for the inner
// parameter at which the length along that piece fits. Values outside the table give its end
// nodes.
double Spline::toInner(double t) const
{
    if (m_tableS.empty())
        return t;
    size_t n = m_tableS.size();
    if (t <= m_tableS.front())
        return m_tableU.front();
    if (t >= m_tableS.back())
        return m_tableU.back();
    size_t i = size_t(std::upper_bound(m_tableS.begin(), m_tableS.end(), t) - m_tableS.begin()) - 1;
    i = std::min(i, n - 2);
    double s0 = m_tableS[i], s1 = m_tableS[i + 1];
    double u0 = m_tableU[i], u1 = m_tableU[i + 1];
    double ds = s1 - s0;
    double l = m_tableL[i];
    if (!(ds > 0.0) || !(l > 0.0))
        return u0;
    // Cubic Hermite start from the node speeds, then Newton steps on the length.
    double scale = ds / l; // parameter per unit of length
    double h = ds;
    double x = (t - s0) / h;
    // The slope of the inner parameter by the outer one is 1 / (scale * speed), here multiplied by
    // the width h as the Hermite form needs. Where the speed is zero the slope of the chord stands
    // in.
    double m0 = m_tableV[i] > 0.0 ? h / (scale * m_tableV[i]) : (u1 - u0);
    double m1 = m_tableV[i + 1] > 0.0 ? h / (scale * m_tableV[i + 1]) : (u1 - u0);
    double x2 = x * x, x3 = x2 * x;
    double u = (2 * x3 - 3 * x2 + 1) * u0 + (x3 - 2 * x2 + x) * m0 + (-2 * x3 + 3 * x2) * u1 + (x3 - x2) * m1;
    // A Hermite cubic can overshoot its end values, and the steps below rely on u staying within
    // the piece.
    u = std::clamp(u, u0, u1);
    double lo = u0, hi = u1;
    // The piece lies in one span: its derivative polynomial serves every step.
    SpanSpeed fast;
    const bool polynomial = polynomialSpan(u0, u1, &fast);
    for (int iter = 0; iter < 8; ++iter) {
        const double along = !polynomial ? innerLength(u0, u) : u > u0 ? polynomialLength(fast, u0, u) : 0.0;
        // The error in the outer parameter at u. It grows with u, so its sign tells which end of
        // the bracket from lo to hi can move in.
        double f = s0 + scale * along - t;
        if (std::fabs(f) <= 1e-11 * (1.0 + std::fabs(t)))
            break;
        if (f > 0)
            hi = u;
        else
            lo = u;
        double fp = scale * (polynomial ? fast.at(u) : speed(u));
        // A Newton step, or the middle of the bracket where the speed is zero. A step that lands
        // on or outside the bracket is replaced by the middle too, so u cannot run off where the
        // curve nearly stops. After eight rounds the last u is taken.
        double next = fp > 0.0 ? u - f / fp : 0.5 * (lo + hi);
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        u = next;
    }
    return u;
}

Vec3 Spline::point(double t) const
{
    Vec3 p;
    if (isValid())
        innerDerivatives(toInner(t), &p, nullptr, nullptr, false);
    return p;
}

Vec3 Spline::innerPoint(double u) const
{
    Vec3 p;
    if (isValid())
        innerDerivatives(u, &p, nullptr, nullptr, false);
    return p;
}

// fromLeft chooses the side at a knot where the curve has a corner; the tangent arriving there
// differs from the one leaving.
void Spline::derivatives(double t, Vec3* p, Vec3* d1, Vec3* d2, bool fromLeft) const
{
    if (!isValid()) {
        if (p)
            *p = {};
        if (d1)
            *d1 = {};
        if (d2)
            *d2 = {};
        return;
    }
    double u = toInner(t);
    Vec3 c1, c2;
    // The first derivative is fetched even if the caller wants only the second, because the chain
    // rule below needs it for both.
    innerDerivatives(u, p, &c1, d2 ? &c2 : nullptr, fromLeft);
    if (m_tableS.empty()) {
        if (d1)
            *d1 = c1;
        if (d2)
            *d2 = c2;
        return;
    }
    // Chain rule through the length table: du/dt = scale / |C'(u)|.
    size_t i = size_t(std::upper_bound(m_tableU.begin(), m_tableU.end(), u) - m_tableU.begin());
    i = std::clamp<size_t>(i, 1, m_tableU.size() - 1) - 1;
    double ds = m_tableS[i + 1] - m_tableS[i];
    double l = m_tableL[i];
    double scale = (ds > 0.0 && l > 0.0) ? l / ds : 1.0; // length per parameter
    double sp = c1.length();
    double dudt = sp > 0.0 ? scale / sp : 0.0;
    if (d1)
        *d1 = c1 * dudt;
    if (d2) {
        // Differentiating du/dt = scale / |C'| once more gives this term, with the dot product
        // measuring how fast the speed changes. Where the speed is zero both derivatives come out
        // as zero instead of dividing by it.
        double d2udt2 = sp > 0.0 ? -scale * scale * c1.dot(c2) / (sp * sp * sp * sp) : 0.0;
        *d2 = c2 * (dudt * dudt) + c1 * d2udt2;
    }
}

// Tests the control points instead of the curve: with positive weights the curve lies in their
// hull, so if they keep to the chord it does too. A curve whose ends coincide within the tolerance
// has no chord and is not linear.
bool Spline::isLinear(double tolerance) const
{
    if (!isValid())
        return false;
    Vec3 a = m_points.front(), b = m_points.back();
    Vec3 d = b - a;
    double l = d.length();
    if (l <= tolerance)
        return false;
    Vec3 u = d / l;
    for (const Vec3& p : m_points) {
        Vec3 v = p - a;
        double along = v.dot(u);
        if ((v - u * along).length() > tolerance)
            return false;
        // A point beyond either end would let the curve overshoot the chord and come back, which a
        // line from end to end would not show.
        if (along < -tolerance || along > l + tolerance)
            return false;
    }
    return true;
}

// Puts a circle through three points of the curve and then checks samples along it against that
// circle. It works in the xy plane and needs a constant z. centre and radius are written only when
// the answer is true.
bool Spline::isCircularArc(double tolerance, Vec3* centre, double* radius) const
{
    if (!isValid() || m_degree < 2)
        return false;
    double a = startParam(), b = endParam();
    Vec3 p0 = point(a), p1 = point(0.5 * (a + b)), p2 = point(b);
    if (p0.distanceTo(p2) <= tolerance)
        p2 = point(a + 0.25 * (b - a)); // a closed curve: use a quarter point instead of the end
    // The circle through three points in the xy plane.
    double ax = p0.x, ay = p0.y, bx = p1.x, by = p1.y, cx = p2.x, cy = p2.y;
    // Four times the signed area of the triangle of the three points. Near zero they lie on a
    // line, and the divisions below would throw the centre far out or fail.
    double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (std::fabs(d) < 1e-12)
        return false;
    double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) +
                 (cx * cx + cy * cy) * (ay - by)) /
                d;
    double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) +
                 (cx * cx + cy * cy) * (bx - ax)) /
                d;
    Vec3 c(ux, uy, p0.z);
    double r = std::hypot(ax - ux, ay - uy);
    // The number of samples grows with the number of knots. A single quadratic piece with 6 knots
    // gives 8 * 7 = 56 steps.
    int samples = 8 * (int(m_knots.size()) + 1);
    for (int k = 0; k <= samples; ++k) {
        Vec3 q = point(a + (b - a) * k / samples);
        if (std::fabs(std::hypot(q.x - ux, q.y - uy) - r) > tolerance || std::fabs(q.z - p0.z) > tolerance)
            return false;
    }
    if (centre)
        *centre = c;
    if (radius)
        *radius = r;
    return true;
}

// Takes outer parameters in either order. Values beyond the ends are clamped when the curve has a
// table, so they add no length.
double Spline::lengthBetween(double a, double b) const
{
    if (!isValid())
        return 0.0;
    return std::fabs(innerLength(toInner(a), toInner(b)));
}

// Contains the curve, as the weights are positive, but may be larger than it, since control points
// usually lie off the curve.
Box Spline::hullBox() const
{
    Box b;
    for (const Vec3& p : m_points)
        b.add(p);
    return b;
}

// The reverse of hullBox in its error: it holds the sampled points, and the curve can bulge out of
// it between two of them.
Box Spline::sampledBox(double a, double b, int samples) const
{
    Box box;
    samples = std::max(1, samples);
    for (int k = 0; k <= samples; ++k)
        box.add(point(a + (b - a) * k / samples));
    return box;
}

void Spline::insertInnerKnot(double u, int times)
{
    if (!isValid() || times <= 0)
        return;
    const int p = m_degree;
    int n = controlPointCount() - 1;
    if (u < m_knots.front() || u > m_knots.back())
        return;
    // The span with knot[k] <= u < knot[k + 1].
    int k = int(std::upper_bound(m_knots.begin(), m_knots.end(), u) - m_knots.begin()) - 1;
    k = std::min(k, int(m_knots.size()) - p - 2 + 1);
    if (k < p)
        k = p;
    int s = int(std::count(m_knots.begin(), m_knots.end(), u));
    // Counts the copies already there, so a knot never goes over multiplicity p + 1. Asking for
    // more than that is cut down rather than refused.
    times = std::min(times, p + 1 - s);
    if (times <= 0)
        return;
    // Boehm's algorithm in homogeneous coordinates.
    std::vector<Hom> pw(size_t(n + 1));
    for (int i = 0; i <= n; ++i)
        pw[size_t(i)] = toHom(m_points[size_t(i)], weight(i));
    std::vector<double> uq;
    uq.reserve(m_knots.size() + size_t(times));
    uq.insert(uq.end(), m_knots.begin(), m_knots.begin() + k + 1);
    uq.insert(uq.end(), size_t(times), u);
    uq.insert(uq.end(), m_knots.begin() + k + 1, m_knots.end());
    std::vector<Hom> qw(size_t(n + 1 + times));
    // Points up to k - p and from k - s on are not touched by the new knot; they are copied, the
    // latter moved up by times places. Only the p - s + 1 points around the span are blended in
    // rw.
    for (int i = 0; i <= k - p; ++i)
        qw[size_t(i)] = pw[size_t(i)];
    for (int i = k - s; i <= n; ++i)
        qw[size_t(i + times)] = pw[size_t(i)];
    std::vector<Hom> rw(size_t(p + 1));
    for (int i = 0; i <= p - s; ++i)
        rw[size_t(i)] = pw[size_t(k - p + i)];
    int L = k - p;
    for (int j = 1; j <= times; ++j) {
        L = k - p + j;
        for (int i = 0; i <= p - j - s; ++i) {
            // Each new point divides the line between two old ones at the place of u in their
            // common knot range. A quadratic with knots 0 0 0 1 1 1 and a knot at 0.25 goes from
            // P0, P1, P2 to P0, 0.75 P0 + 0.25 P1, 0.75 P1 + 0.25 P2, P2.
            double den = m_knots[size_t(i + k + 1)] - m_knots[size_t(L + i)];
            double alpha = den != 0.0 ? (u - m_knots[size_t(L + i)]) / den : 0.0;
            rw[size_t(i)] = rw[size_t(i + 1)] * alpha + rw[size_t(i)] * (1.0 - alpha);
        }
        qw[size_t(L)] = rw[0];
        // The last round of raising a knot to multiplicity p + 1 has no blended points left, and
        // the index p - j - s would be -1.
        if (p - j - s >= 0)
            qw[size_t(k + times - j - s)] = rw[size_t(p - j - s)];
    }
    for (int i = L + 1; i < k - s; ++i)
        qw[size_t(i)] = rw[size_t(i - L)];
    bool rational = !m_weights.empty();
    m_points.resize(qw.size());
    if (rational)
        m_weights.resize(qw.size());
    for (size_t i = 0; i < qw.size(); ++i) {
        m_points[i] = fromHom(qw[i]);
        if (rational)
            m_weights[i] = qw[i].w;
    }
    m_knots = std::move(uq);
    // The curve is the same, so the table stays; rebuilt over the new spans, it could differ in
    // the last bits.
    m_tableStale = !m_tableS.empty();
}

void Spline::insertKnot(double t, int times)
{
    if (!isValid() || t <= startParam() || t >= endParam())
        return;
    // The conversion relies on the table still matching the curve, and insertInnerKnot leaves the
    // table's nodes in place.
    insertInnerKnot(toInner(t), times);
}

// Raises the knot at u to multiplicity p, so that the curve passes through a control point there,
// and cuts at that point. This object keeps the earlier piece and after receives the later one,
// without a length table; split deals with the tables.
bool Spline::splitInner(double u, Spline& after)
{
    const int p = m_degree;
    int s = int(std::count(m_knots.begin(), m_knots.end(), u));
    if (s < p)
        insertInnerKnot(u, p - s);
    auto first = std::find(m_knots.begin(), m_knots.end(), u);
    if (first == m_knots.end())
        return false;
    // r is the index of the first knot at u, and control point r - 1 then lies on the curve at u.
    // Both pieces keep that point. If u is the curve's first knot, r is 0 and there is nothing to
    // cut.
    int r = int(first - m_knots.begin());
    int n = controlPointCount() - 1;
    if (r < 1 || r - 1 > n)
        return false;
    Spline right;
    right.m_degree = p;
    right.m_points.assign(m_points.begin() + (r - 1), m_points.end());
    if (!m_weights.empty())
        right.m_weights.assign(m_weights.begin() + (r - 1), m_weights.end());
    // The inner knot has p copies and a clamped end needs p + 1, so each piece gets one extra.
    // Cutting 0 0 0 1 1 2 2 2 at 1 gives 0 0 0 1 1 1 and 1 1 1 2 2 2.
    right.m_knots.push_back(u);
    right.m_knots.insert(right.m_knots.end(), m_knots.begin() + r, m_knots.end());
    // Keep only as many end knots as the right piece needs.
    std::vector<Vec3> leftPts(m_points.begin(), m_points.begin() + r);
    std::vector<double> leftW;
    if (!m_weights.empty())
        leftW.assign(m_weights.begin(), m_weights.begin() + r);
    std::vector<double> leftK(m_knots.begin(), m_knots.begin() + r + p);
    leftK.push_back(u);
    m_points = std::move(leftPts);
    m_weights = std::move(leftW);
    m_knots = std::move(leftK);
    after.m_degree = right.m_degree;
    after.m_points = std::move(right.m_points);
    after.m_weights = std::move(right.m_weights);
    after.m_knots = std::move(right.m_knots);
    after.m_tableS.clear();
    after.m_tableU.clear();
    after.m_tableL.clear();
    after.m_tableV.clear();
    after.m_lengthExact = m_lengthExact;
    bool valid = int(m_points.size()) >= p + 1 && int(after.m_points.size()) >= p + 1;
    return valid;
}

void Spline::splitTable(double t, double u, Spline& after)
{
    if (m_tableS.empty())
        return;
    std::vector<double> ls, lu, rs, ru;
    for (size_t i = 0; i < m_tableS.size(); ++i) {
        // A node must lie before the cut in both parameters. Rounding can put a node on the cut in
        // one of them and just beside it in the other, and keeping it would leave a piece of
        // almost no width next to the new end node.
        if (m_tableS[i] < t && m_tableU[i] < u) {
            ls.push_back(m_tableS[i]);
            lu.push_back(m_tableU[i]);
        }
    }
    ls.push_back(t);
    lu.push_back(u);
    rs.push_back(t);
    ru.push_back(u);
    for (size_t i = 0; i < m_tableS.size(); ++i) {
        if (m_tableS[i] > t && m_tableU[i] > u) {
            rs.push_back(m_tableS[i]);
            ru.push_back(m_tableU[i]);
        }
    }
    m_tableS = std::move(ls);
    m_tableU = std::move(lu);
    after.m_tableS = std::move(rs);
    after.m_tableU = std::move(ru);
    refreshTable();
    after.refreshTable();
}

bool Spline::split(double t, Spline& after)
{
    if (!isValid() || !(t > startParam() && t < endParam()))
        return false;
    double u = toInner(t);
    if (!(u > m_knots.front() && u < m_knots.back()))
        return false;
    // splitInner may insert knots before it finds that it cannot cut, so a failure puts the whole
    // curve back from this copy.
    Spline backup = *this;
    std::vector<double> ts = m_tableS, tu = m_tableU;
    if (!splitInner(u, after)) {
        *this = backup;
        return false;
    }
    m_tableS = ts;
    m_tableU = tu;
    // Both pieces go on using the old parameter values: a curve from 0 to 10 split at 4 gives one
    // from 0 to 4 and one from 4 to 10.
    splitTable(t, u, after);
    return true;
}

// Limits beyond the curve are pulled in to its ends. The parameter is not restarted, so a curve
// from 0 to 10 trimmed to 3 and 7 still runs from 3 to 7.
bool Spline::trim(double a, double b)
{
    if (!isValid() || !(a < b))
        return false;
    double s = startParam(), e = endParam();
    a = std::max(a, s);
    b = std::min(b, e);
    if (!(a < b))
        return false;
    Spline rest;
    // The end is cut first, as split leaves the part wanted in this object. The cut at a then
    // leaves it in right, which replaces this object.
    if (b < e && !split(b, rest))
        return false;
    if (a > s) {
        Spline right;
        if (!split(a, right))
            return false;
        *this = std::move(right);
    }
    return true;
}

void Spline::reverse()
{
    if (!isValid())
        return;
    double a = m_knots.front(), b = m_knots.back();
    std::reverse(m_points.begin(), m_points.end());
    std::reverse(m_weights.begin(), m_weights.end());
    std::vector<double> k(m_knots.size());
    // Mirrors the knots within the same range, so the parameter still grows along the curve: 0 0 0
    // 1 4 4 4 becomes 0 0 0 3 4 4 4.
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = a + b - m_knots[m_knots.size() - 1 - i];
    m_knots = std::move(k);
    if (!m_tableS.empty()) {
        double s0 = m_tableS.front(), s1 = m_tableS.back();
        size_t n = m_tableS.size();
        std::vector<double> s(n), u(n);
        for (size_t i = 0; i < n; ++i) {
            // The table is mirrored in both parameters like the knots. Its piece lengths and
            // speeds belong to the old order of nodes, so they are measured anew.
            s[i] = s0 + s1 - m_tableS[n - 1 - i];
            u[i] = a + b - m_tableU[n - 1 - i];
        }
        m_tableS = std::move(s);
        m_tableU = std::move(u);
        refreshTable();
    }
}

void Spline::shiftParameter(double delta)
{
    if (delta == 0.0)
        return;
    // With a table, the outer parameter lives in its S values alone; the knots and the lengths
    // measured over them do not move. Without one, the knots are the parameter.
    if (m_tableS.empty()) {
        for (double& k : m_knots)
            k += delta;
    } else {
        for (double& s : m_tableS)
            s += delta;
    }
}

bool Spline::join(const Spline& otherIn)
{
    if (!isValid() || !otherIn.isValid())
        return false;
    // A working copy, since the other curve may have to be raised to this one's degree and the
    // caller's must not change.
    Spline other = otherIn;
    bool lengthParam = hasLengthParameter() && other.hasLengthParameter();
    double start = startParam();
    if (other.m_degree < m_degree)
        other.elevateDegree(m_degree);
    else if (m_degree < other.m_degree)
        elevateDegree(other.m_degree);
    const int p = m_degree;
    // The joint is the midpoint of the two ends.
    Vec3 mid = (m_points.back() + other.m_points.front()) * 0.5;
    m_points.back() = mid;
    // Homogeneous join: scale the other weights so that the shared weight agrees.
    double wEnd = weight(controlPointCount() - 1);
    double wStart = other.weight(0);
    bool rational = isRational() || other.isRational();
    std::vector<double> w1 = weights(), w2 = other.weights();
    // Multiplying a curve's weights by a common factor does not change its shape. If this curve
    // ends with weight 1 and the other starts with 0.5, the other's weights are doubled and the
    // shared point has one weight for both.
    double f = wEnd / wStart;
    for (double& w : w2)
        w *= f;
    double shift = m_knots.back() - other.m_knots.front();
    // One copy of the joint knot is dropped here and the other curve's first p + 1 knots are
    // skipped, leaving the joint with multiplicity p. Two quadratics with knots 0 0 0 1 1 1 give 0
    // 0 0 1 1 2 2 2 and 5 points.
    std::vector<double> knots(m_knots.begin(), m_knots.end() - 1);
    for (size_t i = size_t(p + 1); i < other.m_knots.size(); ++i)
        knots.push_back(other.m_knots[i] + shift);
    std::vector<Vec3> pts = m_points;
    pts.insert(pts.end(), other.m_points.begin() + 1, other.m_points.end());
    std::vector<double> ws;
    if (rational) {
        ws = w1;
        ws.insert(ws.end(), w2.begin() + 1, w2.end());
    }
    Spline joined(p, std::move(pts), std::move(knots), std::move(ws));
    if (!joined.isValid())
        return false;
    *this = std::move(joined);
    // The assignment above dropped the table. If both curves were measured by length, the joined
    // one is measured again from zero and then shifted, so its start keeps the parameter it had.
    if (lengthParam && reparametrizeByArcLength())
        shiftParameter(start);
    return true;
}

void Spline::transform(const double m[9], const Vec3& t)
{
    // m is a 3 by 3 matrix stored row by row, applied before the shift t. An affine map carries a
    // rational curve over with its control points, so the weights stay.
    for (Vec3& p : m_points)
        p = Vec3(m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                 m[6] * p.x + m[7] * p.y + m[8] * p.z) +
            t;
    // The outer parameter range stays even if the map changes lengths. toOuter and toInner go by
    // shares of the newly measured piece lengths, so they stay inverse to each other.
    refreshTable();
    if (m_lengthExact) {
        // A transform that does not keep lengths ends the exact length parameter of a polyline.
        double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
        if (std::fabs(std::fabs(det) - 1.0) > 1e-12)
            m_lengthExact = false;
    }
}

void Spline::translate(const Vec3& v)
{
    for (Vec3& p : m_points)
        p += v;
    // Lengths do not change, so the table stays; rebuilt, it could differ in the last bits.
    m_tableStale = !m_tableS.empty();
}

std::vector<BezierPiece> Spline::bezierPieces() const
{
    std::vector<BezierPiece> out;
    if (!isValid())
        return out;
    Spline c = *this;
    c.m_tableS.clear();
    c.m_tableU.clear();
    const int p = m_degree;
    std::vector<int> mult;
    std::vector<double> values;
    for (size_t i = 0; i < m_knots.size(); ++i)
        if (i == 0 || m_knots[i] != m_knots[i - 1])
            values.push_back(m_knots[i]);
    // Raising an inner knot to multiplicity p makes the control polygon pass through the curve
    // there, and the points between two such places are that span's Bezier points.
    for (size_t i = 1; i + 1 < values.size(); ++i) {
        int s = int(std::count(c.m_knots.begin(), c.m_knots.end(), values[i]));
        if (s < p)
            c.insertInnerKnot(values[i], p - s);
    }
    // Neighbouring pieces share an end point. A cubic of two spans has 7 points by now, making (7
    // - 1) / 3 = 2 pieces from points 0 to 3 and 3 to 6.
    int pieces = (c.controlPointCount() - 1) / p;
    for (int j = 0; j < pieces; ++j) {
        BezierPiece b;
        for (int i = 0; i <= p; ++i) {
            b.points.push_back(c.m_points[size_t(j * p + i)]);
            b.weights.push_back(c.weight(j * p + i));
        }
        out.push_back(std::move(b));
    }
    return out;
}

// Raises the degree without changing the curve, by elevating its Bezier pieces one degree at a
// time. A target not above the present degree, or above MaxDegree, does nothing.
void Spline::elevateDegree(int target)
{
    if (!isValid() || target <= m_degree || target > MaxDegree)
        return;
    std::vector<BezierPiece> pieces = bezierPieces();
    std::vector<double> values;
    for (size_t i = 0; i < m_knots.size(); ++i)
        if (i == 0 || m_knots[i] != m_knots[i - 1])
            values.push_back(m_knots[i]);
    bool rational = isRational();
    std::vector<Vec3> pts;
    std::vector<double> ws;
    for (size_t j = 0; j < pieces.size(); ++j) {
        std::vector<Hom> h;
        for (size_t i = 0; i < pieces[j].points.size(); ++i)
            h.push_back(toHom(pieces[j].points[i], pieces[j].weights[i]));
        for (int deg = m_degree; deg < target; ++deg) {
            std::vector<Hom> e(size_t(deg + 2));
            e[0] = h[0];
            e[size_t(deg + 1)] = h[size_t(deg)];
            for (int i = 1; i <= deg; ++i) {
                // Raising a line to a quadratic has deg = 1, so the one new inner point is half of
                // each end, the midpoint. In homogeneous form the same formula holds for rational
                // pieces.
                double a = double(i) / (deg + 1);
                e[size_t(i)] = h[size_t(i - 1)] * a + h[size_t(i)] * (1.0 - a);
            }
            h = std::move(e);
        }
        // Later pieces leave out their first point, which the piece before has already added.
        for (size_t i = j == 0 ? 0 : 1; i < h.size(); ++i) {
            pts.push_back(fromHom(h[i]));
            ws.push_back(h[i].w);
        }
    }
    std::vector<double> knots;
    knots.insert(knots.end(), size_t(target + 1), values.front());
    // The pieces are strung together as Bezier pieces, so each inner knot gets multiplicity target
    // however smooth the joint is. Degree elevation thus costs extra control points.
    for (size_t i = 1; i + 1 < values.size(); ++i)
        knots.insert(knots.end(), size_t(target), values[i]);
    knots.insert(knots.end(), size_t(target + 1), values.back());
    m_degree = target;
    m_points = std::move(pts);
    m_weights = rational ? std::move(ws) : std::vector<double>{};
    m_knots = std::move(knots);
    refreshTable();
}

// Measures piece lengths and node speeds anew from the table's S and U values, which it does not
// touch. Whoever changes the nodes or the shape must call it, or toOuter and toInner would work
// with old lengths.
void Spline::refreshTable()
{
    m_tableStale = false;
    if (m_tableS.empty()) {
        m_tableL.clear();
        m_tableV.clear();
        return;
    }
    size_t n = m_tableU.size();
    m_tableL.assign(n > 0 ? n - 1 : 0, 0.0);
    m_tableV.assign(n, 0.0);
    for (size_t i = 0; i + 1 < n; ++i)
        m_tableL[i] = innerLength(m_tableU[i], m_tableU[i + 1]);
    for (size_t i = 0; i < n; ++i)
        m_tableV[i] = speed(m_tableU[i]);
}

// The outer parameter falls back to the knots. For a polyline whose knots are its running length
// they keep those values; only the flag is cleared.
void Spline::clearLengthParameter()
{
    if (!m_tableS.empty()) {
        m_tableS.clear();
        m_tableU.clear();
        m_tableL.clear();
        m_tableV.clear();
    }
    m_lengthExact = false;
}

bool Spline::reparametrizeByArcLength()
{
    if (!isValid())
        return false;
    clearLengthParameter();
    // Polylines: the knots become the running length, which is exact.
    if (m_degree == 1 && !isRational()) {
        // Points (0, 0), (3, 4) and (3, 10) give segments of 5 and 6 and the knots 0 0 5 11 11. A
        // segment of no length would make a repeated knot, so such a polyline goes on to the table
        // below.
        std::vector<double> k = {0.0, 0.0};
        bool ok = true;
        for (size_t i = 1; i < m_points.size(); ++i) {
            double l = m_points[i].distanceTo(m_points[i - 1]);
            if (!(l > 0.0) || !std::isfinite(l))
                ok = false;
            k.push_back(k.back() + l);
        }
        k.push_back(k.back());
        if (ok) {
            m_knots = std::move(k);
            m_lengthExact = true;
            return true;
        }
    }
    std::vector<double> s = {0.0}, u = {m_knots.front()};
    // The length of each piece between nodes, kept as measured: it is the table's
    // piece length, which would otherwise be integrated a second time.
    std::vector<double> pieces;
    for (size_t i = 0; i + 1 < m_knots.size(); ++i) {
        double a = m_knots[i], b = m_knots[i + 1];
        if (!(b > a))
            continue;
        // The span's derivative polynomial once for all its pieces.
        SpanSpeed fast;
        const bool polynomial = polynomialSpan(a, b, &fast);
        for (int k = 1; k <= kTableSteps; ++k) {
            double x = k == kTableSteps ? b : a + (b - a) * k / kTableSteps;
            double l = polynomial && u.back() >= a && u.back() < x ? polynomialLength(fast, u.back(), x)
                                                                   : innerLength(u.back(), x);
            // A piece of no length adds no node, and the next one is then measured from the last
            // node kept. Nodes with equal S would leave toInner without a width to divide by.
            if (l > 0.0 || k == kTableSteps) {
                if (!(l > 0.0)) {
                    // A span of no length: its end takes the place of the last node.
                    u.back() = x;
                    continue;
                }
                s.push_back(s.back() + l);
                u.push_back(x);
                pieces.push_back(l);
            }
        }
    }
    // A length that overflows (points near the range of doubles) gives no
    // usable parametrisation either.
    if (s.size() < 2 || !(s.back() > 0.0) || !std::isfinite(s.back())) {
        return false;
    }
    m_tableS = std::move(s);
    m_tableU = std::move(u);
    m_tableStale = false;
    m_tableL = std::move(pieces);
    m_tableV.assign(m_tableU.size(), 0.0);
    for (size_t i = 0; i < m_tableU.size(); ++i)
        m_tableV[i] = speed(m_tableU[i]);
    return true;
}

// Adds a straight piece along the end tangent and joins it on. The result has the curve's own
// degree, since join raises the line to match.
bool Spline::extend(double distance, bool atStart)
{
    if (!isValid() || !(distance > 0.0))
        return false;
    // A start is extended as the end of the reversed curve, and the second reversal also runs
    // after a failure to restore the direction. The parameter still begins at its old value: a
    // length-measured curve from 0 to 10 extended by 2 runs from 0 to 12, with its old start at 2.
    if (atStart) {
        reverse();
        bool ok = extend(distance, false);
        reverse();
        return ok;
    }
    Vec3 p, d;
    derivatives(endParam(), &p, &d, nullptr, true);
    Vec3 dir = d.normalized();
    // A unit vector has squared length 1, so a value under a half means the end has no usable
    // tangent.
    if (dir.squaredLength() < 0.5)
        return false;
    Spline tail = line(p, p + dir * distance);
    // join keeps a length parameter only if both curves have one, so the tail must be measured
    // before it is joined.
    tail.reparametrizeByArcLength();
    return join(tail);
}

} // namespace nurbs
