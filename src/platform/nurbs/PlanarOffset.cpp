// The planar offset of a closed loop. Lengths are in board units and the
// tolerances are those of the kernel's offset: curve pieces are offset to within 1e-5 and the
// answer is checked against the loop to 1e-4.
#include "platform/nurbs/PlanarOffset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <tuple>

namespace nurbs {

namespace {

constexpr double ApproxTolerance = 1e-5; // an offset cubic against the true offset
constexpr double CheckTolerance = 1e-4;  // distance of the answer from the loop, against |value|
constexpr double JoinTolerance = 1e-9;   // ends that are one point
constexpr double Pi = 3.14159265358979323846;
// At most this many pieces in the raw offset of one loop; more means a degenerate input.
constexpr size_t MaxPieces = 200000;

// A point with its weight, the form in which rational pieces are evaluated and cut.
struct Hom {
    double x = 0.0, y = 0.0, w = 0.0;
};
Hom operator+(const Hom& a, const Hom& b)
{
    return {a.x + b.x, a.y + b.y, a.w + b.w};
}
Hom operator-(const Hom& a, const Hom& b)
{
    return {a.x - b.x, a.y - b.y, a.w - b.w};
}
Hom operator*(const Hom& a, double s)
{
    return {a.x * s, a.y * s, a.w * s};
}

double cross(const Vec3& a, const Vec3& b)
{
    return a.x * b.y - a.y * b.x;
}

double dot2(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y;
}

// A rational Bezier piece in the xy plane over [0, 1].
struct Bez {
    int n = 0;
    std::array<Hom, MaxDegree + 1> h{};

    Vec3 point(int i) const
    {
        return {h[size_t(i)].x / h[size_t(i)].w, h[size_t(i)].y / h[size_t(i)].w, 0.0};
    }
    Vec3 start() const { return point(0); }
    Vec3 end() const { return point(n); }
    void setPoint(int i, const Vec3& p, double w) { h[size_t(i)] = {p.x * w, p.y * w, w}; }
    bool rational() const
    {
        for (int i = 0; i <= n; ++i)
            if (h[size_t(i)].w != 1.0)
                return true;
        return false;
    }
};

// Point and first two derivatives at t.
void eval(const Bez& b, double t, Vec3* c, Vec3* d1 = nullptr, Vec3* d2 = nullptr)
{
    const int n = b.n;
    const double s = 1.0 - t;
    Hom q[MaxDegree + 1];
    for (int i = 0; i <= n; ++i)
        q[i] = b.h[size_t(i)];
    for (int r = n; r > 2; --r)
        for (int i = 0; i < r; ++i)
            q[i] = q[i] * s + q[i + 1] * t;
    Hom p, e1, e2;
    if (n == 1) {
        p = q[0] * s + q[1] * t;
        e1 = q[1] - q[0];
    } else {
        const Hom a = q[0] * s + q[1] * t, z = q[1] * s + q[2] * t;
        p = a * s + z * t;
        e1 = (z - a) * double(n);
        e2 = (q[0] - q[1] * 2.0 + q[2]) * double(n * (n - 1));
    }
    const double iw = 1.0 / p.w;
    const Vec3 C(p.x * iw, p.y * iw, 0.0);
    if (c)
        *c = C;
    if (!d1)
        return;
    const Vec3 D1((e1.x - C.x * e1.w) * iw, (e1.y - C.y * e1.w) * iw, 0.0);
    *d1 = D1;
    if (d2)
        *d2 = Vec3((e2.x - 2.0 * D1.x * e1.w - C.x * e2.w) * iw, (e2.y - 2.0 * D1.y * e1.w - C.y * e2.w) * iw,
                   0.0);
}

Vec3 pointAt(const Bez& b, double t)
{
    Vec3 c;
    eval(b, t, &c);
    return c;
}

void split(const Bez& b, double t, Bez* left, Bez* right)
{
    const int n = b.n;
    Hom q[MaxDegree + 1];
    for (int i = 0; i <= n; ++i)
        q[i] = b.h[size_t(i)];
    left->n = right->n = n;
    for (int r = 0; r <= n; ++r) {
        left->h[size_t(r)] = q[0];
        right->h[size_t(n - r)] = q[n - r];
        for (int i = 0; i < n - r; ++i)
            q[i] = q[i] * (1.0 - t) + q[i + 1] * t;
    }
}

// The part of b over [a, c].
Bez part(const Bez& b, double a, double c)
{
    Bez cur = b, l, r;
    if (a > 0.0) {
        split(cur, a, &l, &r);
        cur = r;
    }
    if (c < 1.0) {
        split(cur, (c - a) / (1.0 - a), &l, &r);
        cur = l;
    }
    return cur;
}

// Rescales the weights so that both ends weigh 1; the curve stays, only its parameter moves.
// Neighbouring pieces then share their end weights and join into one spline.
void unitEndWeights(Bez& b)
{
    const double w0 = b.h[0].w, wn = b.h[size_t(b.n)].w;
    if (w0 == 1.0 && wn == 1.0)
        return;
    const double lambda = std::pow(w0 / wn, 1.0 / b.n);
    double f = 1.0 / w0;
    for (int i = 0; i <= b.n; ++i, f *= lambda)
        b.h[size_t(i)] = b.h[size_t(i)] * f;
    b.h[0].w = 1.0;
    b.h[size_t(b.n)].w = 1.0;
}

enum Kind { LineKind, ArcKind, CurveKind };

// A piece of the loop or of its offset: origin is the loop's spline it comes from, or -1 - j for
// the round arc about the corner after the loop's piece j.
struct Piece {
    Bez b;
    Kind kind = CurveKind;
    int origin = 0;
    Vec3 centre;
    double radius = 0.0;
    // A leg of a sharp corner's mitre: it runs farther from the loop than the distance.
    bool mitre = false;
};

// Chord points of a piece at parameters k / K, within tol of it.
struct Chords {
    std::vector<Vec3> points;
    int count = 1;
};

Chords chordsOf(const Piece& p, double tol)
{
    Chords c;
    const Bez& b = p.b;
    int k = 1;
    if (p.kind == ArcKind && p.radius > 0.0) {
        const Vec3 m = pointAt(b, 0.5);
        auto angle = [&](const Vec3& u, const Vec3& v) {
            return std::fabs(std::atan2(cross(u - p.centre, v - p.centre), dot2(u - p.centre, v - p.centre)));
        };
        const double sweep = angle(b.start(), m) + angle(m, b.end());
        const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - tol / p.radius));
        k = int(std::ceil(1.5 * sweep / std::max(step, 1e-6)));
    } else if (p.kind != LineKind && b.n > 1) {
        double dd = 0.0;
        for (int i = 1; i < b.n; ++i)
            dd = std::max(dd, (b.point(i - 1) - b.point(i) * 2.0 + b.point(i + 1)).length());
        k = int(std::ceil(std::sqrt(b.n * (b.n - 1) / 8.0 * dd / tol)));
    }
    k = std::clamp(k, 1, 4096);
    // The bound above holds for polynomial pieces; a rational one is checked at the chords'
    // middles and cut finer until it passes.
    const bool check = p.kind == CurveKind && b.rational();
    for (;;) {
        c.points.clear();
        for (int i = 0; i <= k; ++i)
            c.points.push_back(pointAt(b, double(i) / k));
        bool fine = true;
        for (int i = 0; check && fine && i < k; ++i) {
            const Vec3 a = c.points[size_t(i)], e = c.points[size_t(i + 1)];
            const Vec3 m = pointAt(b, (i + 0.5) / k);
            const Vec3 d = e - a;
            const double l = d.length();
            const double off = l > 0 ? std::fabs(cross(d, m - a)) / l : m.distanceTo(a);
            fine = off <= tol;
        }
        if (fine || k >= 4096)
            break;
        k = std::min(4096, 2 * k);
    }
    c.count = k;
    return c;
}

// One chord of a piece with its box.
struct Chord {
    Vec3 a, b;
    int piece = 0;
    int index = 0; // chord index within the piece
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

std::vector<Chord> chordList(const std::vector<Chords>& all)
{
    std::vector<Chord> out;
    for (size_t p = 0; p < all.size(); ++p) {
        const std::vector<Vec3>& pts = all[p].points;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Chord c;
            c.a = pts[i];
            c.b = pts[i + 1];
            c.piece = int(p);
            c.index = int(i);
            c.minX = std::min(c.a.x, c.b.x);
            c.maxX = std::max(c.a.x, c.b.x);
            c.minY = std::min(c.a.y, c.b.y);
            c.maxY = std::max(c.a.y, c.b.y);
            out.push_back(c);
        }
    }
    return out;
}

// The box around all the chords.
Box extentOf(const std::vector<Chord>& chords)
{
    Box box;
    for (const Chord& c : chords) {
        box.add(Vec3(c.minX, c.minY, 0.0));
        box.add(Vec3(c.maxX, c.maxY, 0.0));
    }
    return box;
}

// 0: apart; 1: they cross at u along a-b and v along c-d; 2: parallel and touching.
int chordsCross(const Chord& p, const Chord& q, double* u, double* v)
{
    const Vec3 r = p.b - p.a, s = q.b - q.a, w = q.a - p.a;
    const double d = cross(r, s);
    const double scale = r.length() * s.length();
    if (std::fabs(d) <= 1e-12 * scale) {
        if (std::fabs(cross(w, r)) > 1e-12 * (r.length() * w.length() + 1e-300))
            return 0;
        // On one line: do they overlap?
        const double rr = dot2(r, r);
        if (rr == 0.0)
            return 0;
        const double t0 = dot2(w, r) / rr, t1 = dot2(q.b - p.a, r) / rr;
        return std::max(t0, t1) >= 0.0 && std::min(t0, t1) <= 1.0 ? 2 : 0;
    }
    *u = cross(w, s) / d;
    *v = cross(w, r) / d;
    return *u >= 0.0 && *u <= 1.0 && *v >= 0.0 && *v <= 1.0 ? 1 : 0;
}

// Calls visit(i, j, u, v) for every pair of crossing chords of different pieces that are not
// neighbours, found by sweeping the chords' boxes along the longer side of their extent. False
// when two chords lie on one line, a case it cannot settle.
template <class Neighbours, class Visit>
bool crossingChords(const std::vector<Chord>& chords, Neighbours neighbours, Visit visit)
{
    const Box box = extentOf(chords);
    const bool alongY = box.max.y - box.min.y > box.max.x - box.min.x;
    auto lo = [alongY](const Chord& c) { return alongY ? c.minY : c.minX; };
    auto hi = [alongY](const Chord& c) { return alongY ? c.maxY : c.maxX; };
    auto apart = [alongY](const Chord& a, const Chord& b) {
        return alongY ? a.maxX < b.minX || a.minX > b.maxX : a.maxY < b.minY || a.minY > b.maxY;
    };
    std::vector<int> order(chords.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return lo(chords[size_t(a)]) < lo(chords[size_t(b)]); });
    std::vector<int> active;
    for (int i : order) {
        const Chord& c = chords[size_t(i)];
        size_t kept = 0;
        for (int j : active)
            if (hi(chords[size_t(j)]) >= lo(c))
                active[kept++] = j;
        active.resize(kept);
        for (int j : active) {
            const Chord& o = chords[size_t(j)];
            if (o.piece == c.piece || apart(o, c) || neighbours(o.piece, c.piece))
                continue;
            double u = 0, v = 0;
            const int x = chordsCross(o, c, &u, &v);
            if (x == 2)
                return false;
            if (x == 1 && !visit(j, i, u, v))
                return false;
        }
        active.push_back(i);
    }
    return true;
}

// Newton's method for a(s) = b(t) from a nearby start.
enum class Meet { Found, Elsewhere, Unsure };

Meet refineCrossing(const Bez& a, const Bez& b, double& s, double& t)
{
    for (int it = 0; it < 40; ++it) {
        Vec3 pa, da, pb, db;
        eval(a, s, &pa, &da);
        eval(b, t, &pb, &db);
        const Vec3 r = pb - pa;
        const double det = da.y * db.x - da.x * db.y;
        // Touching rather than crossing: not settled here.
        if (!(std::fabs(det) > 1e-12 * da.length() * db.length()))
            return Meet::Unsure;
        const double ds = (db.x * r.y - r.x * db.y) / det;
        const double dt = (da.x * r.y - r.x * da.y) / det;
        s += ds;
        t += dt;
        // The crossing lies on another piece, or there is none near.
        if (!(s > -0.5 && s < 1.5 && t > -0.5 && t < 1.5))
            return Meet::Elsewhere;
        if (std::fabs(ds) < 1e-15 && std::fabs(dt) < 1e-15)
            break;
    }
    const Vec3 pa = pointAt(a, s), pb = pointAt(b, t);
    return pa.distanceTo(pb) <= JoinTolerance * (1.0 + pa.length() * 1e-6) ? Meet::Found : Meet::Unsure;
}

// The loop's chords in a grid of cells, for the distance from a point to the loop.
class Nearness {
public:
    Nearness(const std::vector<Piece>& pieces, double tol, double reach)
        : m_pieces(pieces), m_tol(tol), m_reach(reach)
    {
        std::vector<Chords> chords;
        for (const Piece& p : pieces)
            chords.push_back(chordsOf(p, tol));
        m_chords = chordList(chords);
        m_counts.clear();
        for (const Chords& c : chords)
            m_counts.push_back(c.count);
        const Box box = extentOf(m_chords);
        const double x0 = box.min.x, y0 = box.min.y, x1 = box.max.x, y1 = box.max.y;
        m_cell = std::max({reach, (x1 - x0) / 1024.0, (y1 - y0) / 1024.0, 1e-9});
        m_x0 = x0;
        m_y0 = y0;
        m_nx = int((x1 - x0) / m_cell) + 1;
        m_ny = int((y1 - y0) / m_cell) + 1;
        std::vector<int> counts(size_t(m_nx) * size_t(m_ny) + 1, 0);
        auto cells = [&](const Chord& c, auto&& f) {
            const int i0 = cellX(c.minX), i1 = cellX(c.maxX), j0 = cellY(c.minY), j1 = cellY(c.maxY);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    f(size_t(j) * size_t(m_nx) + size_t(i));
        };
        for (const Chord& c : m_chords)
            cells(c, [&](size_t k) { ++counts[k + 1]; });
        for (size_t k = 1; k < counts.size(); ++k)
            counts[k] += counts[k - 1];
        m_start = counts;
        m_items.resize(size_t(counts.back()));
        for (size_t i = 0; i < m_chords.size(); ++i)
            cells(m_chords[i], [&](size_t k) { m_items[size_t(counts[k]++)] = int(i); });
    }

    // The distance from q to the loop; false when no part of the loop lies within reach or the
    // exact distance disagrees with the chords'.
    bool distance(const Vec3& q, double* out) const
    {
        const int i0 = cellX(q.x - m_reach), i1 = cellX(q.x + m_reach);
        const int j0 = cellY(q.y - m_reach), j1 = cellY(q.y + m_reach);
        struct Near {
            int chord;
            double d, u;
        };
        Near found[64];
        int nFound = 0;
        double best = 1e300;
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const size_t k = size_t(j) * size_t(m_nx) + size_t(i);
                for (int s = m_start[k]; s < m_start[k + 1]; ++s) {
                    const Chord& c = m_chords[size_t(m_items[size_t(s)])];
                    const Vec3 d = c.b - c.a;
                    const double dd = dot2(d, d);
                    double u = dd > 0 ? std::clamp(dot2(q - c.a, d) / dd, 0.0, 1.0) : 0.0;
                    const double dist = (c.a + d * u - q).length();
                    if (dist > best + 2 * m_tol)
                        continue;
                    best = std::min(best, dist);
                    // Keep the chords that may hold the nearest point, at most one per piece
                    // near each other; the list is short.
                    int slot = -1;
                    for (int f = 0; f < nFound; ++f)
                        if (m_chords[size_t(found[f].chord)].piece == c.piece &&
                            std::abs(m_chords[size_t(found[f].chord)].index - c.index) <= 1)
                            slot = f;
                    if (slot < 0) {
                        if (nFound == 64) {
                            // Drop those no longer near the best.
                            int kept = 0;
                            for (int f = 0; f < nFound; ++f)
                                if (found[f].d <= best + 2 * m_tol)
                                    found[kept++] = found[f];
                            nFound = kept;
                            if (nFound == 64)
                                return false;
                        }
                        found[nFound++] = {m_items[size_t(s)], dist, u};
                    } else if (dist < found[slot].d) {
                        found[slot] = {m_items[size_t(s)], dist, u};
                    }
                }
            }
        if (best > m_reach)
            return false;
        double exact = 1e300;
        for (int f = 0; f < nFound; ++f) {
            if (found[f].d > best + 2 * m_tol)
                continue;
            const Chord& c = m_chords[size_t(found[f].chord)];
            const double k = m_counts[size_t(c.piece)];
            exact = std::min(exact, closest(m_pieces[size_t(c.piece)].b, q, (c.index + found[f].u) / k));
        }
        if (!(exact <= best + m_tol + JoinTolerance))
            return false;
        *out = exact;
        return true;
    }

private:
    int cellX(double x) const { return std::clamp(int((x - m_x0) / m_cell), 0, m_nx - 1); }
    int cellY(double y) const { return std::clamp(int((y - m_y0) / m_cell), 0, m_ny - 1); }

    // The distance from q to b near parameter t (Newton's method on the foot of the normal).
    static double closest(const Bez& b, const Vec3& q, double t)
    {
        for (int it = 0; it < 30; ++it) {
            Vec3 c, d1, d2;
            eval(b, t, &c, &d1, &d2);
            const Vec3 r = c - q;
            const double f = dot2(d1, r);
            double fp = dot2(d2, r) + dot2(d1, d1);
            if (!(fp > 0))
                fp = dot2(d1, d1);
            if (!(fp > 0))
                break;
            const double next = std::clamp(t - f / fp, 0.0, 1.0);
            const bool done = std::fabs(next - t) < 1e-15;
            t = next;
            if (done)
                break;
        }
        return pointAt(b, t).distanceTo(q);
    }

    const std::vector<Piece>& m_pieces;
    double m_tol, m_reach;
    std::vector<Chord> m_chords;
    std::vector<int> m_counts;
    double m_cell = 1, m_x0 = 0, m_y0 = 0;
    int m_nx = 1, m_ny = 1;
    std::vector<int> m_start, m_items;
};

// The winding number of the raw offset's chords about a point, with the chords bucketed by
// height.
class Winding {
public:
    explicit Winding(const std::vector<Chord>& chords) : m_chords(chords)
    {
        const Box box = extentOf(chords);
        const double y0 = box.min.y, y1 = box.max.y;
        m_n = std::clamp(int(std::sqrt(double(chords.size()))) * 2, 1, 4096);
        m_y0 = y0;
        m_h = std::max((y1 - y0) / m_n, 1e-12);
        m_buckets.assign(size_t(m_n), {});
        for (size_t i = 0; i < chords.size(); ++i)
            for (int b = bucket(chords[i].minY); b <= bucket(chords[i].maxY); ++b)
                m_buckets[size_t(b)].push_back(int(i));
    }

    int at(const Vec3& p) const
    {
        if (p.y < m_y0 || p.y > m_y0 + m_h * m_n)
            return 0;
        int w = 0;
        for (int i : m_buckets[size_t(bucket(p.y))]) {
            const Chord& c = m_chords[size_t(i)];
            const bool up = c.a.y <= p.y && c.b.y > p.y, down = c.b.y <= p.y && c.a.y > p.y;
            if (!up && !down)
                continue;
            const double side = cross(c.b - c.a, p - c.a); // > 0: p lies left of the chord
            if (up && side > 0)
                ++w;
            else if (down && side < 0)
                --w;
        }
        return w;
    }

private:
    int bucket(double y) const { return std::clamp(int((y - m_y0) / m_h), 0, m_n - 1); }

    const std::vector<Chord>& m_chords;
    int m_n = 1;
    double m_y0 = 0, m_h = 1;
    std::vector<std::vector<int>> m_buckets;
};

// The true offset of a curve piece at t and its derivative; g is the speed of the offset
// relative to the curve's along the curve's direction (negative past a cusp).
struct OffsetPoint {
    Vec3 q, dq;
    double g = 1.0;
    double speed = 1.0; // |dq| / |curve's derivative|: near 0 by a cusp, where dq's direction blurs
};

bool offsetAt(const Bez& b, double t, double sd, OffsetPoint* out)
{
    Vec3 c, d1, d2;
    eval(b, t, &c, &d1, &d2);
    const double l2 = dot2(d1, d1);
    if (!(l2 > 1e-24))
        return false;
    const double l = std::sqrt(l2);
    const Vec3 n(d1.y / l, -d1.x / l, 0.0);
    const Vec3 dn = Vec3(d2.y, -d2.x, 0.0) / l - Vec3(d1.y, -d1.x, 0.0) * (dot2(d1, d2) / (l2 * l));
    out->q = c + n * sd;
    out->dq = d1 + dn * sd;
    out->g = dot2(out->dq, d1) / l2;
    out->speed = out->dq.length() / l;
    return std::isfinite(out->q.x) && std::isfinite(out->q.y) && std::isfinite(out->g);
}

// Cubics within ApproxTolerance of the offset of b over [a, c], each running one way (a cusp
// of the offset falls between two) and turning little, so that none crosses itself.
bool approximate(const Bez& b, double sd, double a, const OffsetPoint& pa, double c, const OffsetPoint& pc,
                 int depth, int& budget, std::vector<Bez>& out)
{
    // A piece that needs this many tries is too wild for cubics: the kernel takes it.
    if (depth > 40 || --budget < 0)
        return false;
    const double h = c - a;
    constexpr int S = 9;
    constexpr double us[S] = {0.05, 0.15, 0.275, 0.4, 0.5, 0.6, 0.725, 0.85, 0.95};
    OffsetPoint ps[S];
    for (int k = 0; k < S; ++k)
        if (!offsetAt(b, a + us[k] * h, sd, &ps[k]))
            return false;
    auto sign = [](double g) { return g > 1e-9 ? 1 : g < -1e-9 ? -1 : 0; };
    // A cusp: the offset turns back where g changes sign; cut there.
    double prevT = a;
    int prevS = sign(pa.g);
    for (int k = 0; k <= S; ++k) {
        const double t = k < S ? a + us[k] * h : c;
        const int s = sign(k < S ? ps[k].g : pc.g);
        if (s != 0 && prevS != 0 && s != prevS) {
            double lo = prevT, hi = t;
            OffsetPoint pm;
            for (int it = 0; it < 60 && hi - lo > 1e-15; ++it) {
                const double mid = 0.5 * (lo + hi);
                if (!offsetAt(b, mid, sd, &pm))
                    return false;
                (sign(pm.g) == prevS ? lo : hi) = mid;
            }
            const double cut = 0.5 * (lo + hi);
            if (!(cut > a && cut < c) || !offsetAt(b, cut, sd, &pm))
                return false;
            return approximate(b, sd, a, pa, cut, pm, depth + 1, budget, out) &&
                   approximate(b, sd, cut, pm, c, pc, depth + 1, budget, out);
        }
        if (s != 0) {
            prevS = s;
            prevT = t;
        }
    }
    Bez cub;
    cub.n = 3;
    cub.setPoint(0, pa.q, 1.0);
    cub.setPoint(1, pa.q + pa.dq * (h / 3.0), 1.0);
    cub.setPoint(2, pc.q - pc.dq * (h / 3.0), 1.0);
    cub.setPoint(3, pc.q, 1.0);
    double err = 0.0;
    for (int k = 0; k < S; ++k)
        err = std::max(err, pointAt(cub, us[k]).distanceTo(ps[k].q));
    // The turn of the true offset's direction from sample to sample, and of the cubic's
    // control polygon: a sharp turn between samples would hide from the error above.
    double turn = 0.0;
    Vec3 prev = pa.speed > 1e-4 ? pa.dq : Vec3();
    for (int k = 0; k <= S; ++k) {
        const OffsetPoint& o = k < S ? ps[k] : pc;
        if (!(o.speed > 1e-4))
            continue;
        const Vec3 dir = o.dq;
        if (dot2(prev, prev) > 0)
            turn = std::max(turn, std::fabs(std::atan2(cross(prev, dir), dot2(prev, dir))));
        prev = dir;
    }
    const bool sharp = turn > Pi / 6;
    turn = 0.0;
    prev = Vec3();
    const double chord = cub.start().distanceTo(cub.end());
    for (int i = 0; i < 3; ++i) {
        const Vec3 leg = cub.point(i + 1) - cub.point(i);
        if (!(leg.length() > 1e-9 * chord + 1e-15))
            continue;
        if (dot2(prev, prev) > 0)
            turn += std::fabs(std::atan2(cross(prev, leg), dot2(prev, leg)));
        prev = leg;
    }
    if (err <= ApproxTolerance && !sharp && turn <= Pi / 3) {
        out.push_back(cub);
        return true;
    }
    const double mid = a + 0.5 * h;
    OffsetPoint pm;
    if (!offsetAt(b, mid, sd, &pm))
        return false;
    return approximate(b, sd, a, pa, mid, pm, depth + 1, budget, out) &&
           approximate(b, sd, mid, pm, c, pc, depth + 1, budget, out);
}

Vec3 tangentAt(const Bez& b, double t)
{
    Vec3 c, d;
    eval(b, t, &c, &d);
    return d;
}

// The loop's pieces as Bezier pieces with their kind; false for what the offset does not take.
bool loopPieces(const std::vector<Spline>& chain, double* z, std::vector<Piece>& out)
{
    if (chain.empty())
        return false;
    *z = chain.front().controlPoints().front().z;
    for (size_t i = 0; i < chain.size(); ++i) {
        const Spline& s = chain[i];
        if (!s.isValid() || s.degree() > MaxDegree)
            return false;
        for (const Vec3& p : s.controlPoints())
            if (!(std::fabs(p.z - *z) <= JoinTolerance * (1.0 + std::fabs(*z))) || !std::isfinite(p.x) ||
                !std::isfinite(p.y))
                return false;
        Kind kind = CurveKind;
        Vec3 centre;
        double radius = 0.0;
        if (s.isLinear(1e-9))
            kind = LineKind;
        else if (s.isCircularArc(1e-9, &centre, &radius) && radius > 1e-9)
            kind = ArcKind;
        for (const BezierPiece& bp : s.bezierPieces()) {
            Piece p;
            p.kind = kind;
            p.origin = int(i);
            p.centre = centre;
            p.radius = radius;
            p.b.n = int(bp.points.size()) - 1;
            for (int k = 0; k <= p.b.n; ++k) {
                if (!(bp.weights[size_t(k)] > 0.0))
                    return false;
                p.b.setPoint(k, bp.points[size_t(k)], bp.weights[size_t(k)]);
            }
            if (kind == LineKind) {
                // A straight piece runs one way from its start to its end.
                const Vec3 a = p.b.start(), d = p.b.end() - a;
                double along = 0.0;
                for (int k = 1; k <= p.b.n; ++k) {
                    const double v = dot2(p.b.point(k) - a, d);
                    if (v < along - 1e-12 * dot2(d, d))
                        return false;
                    along = std::max(along, v);
                }
                if (!(dot2(d, d) > 1e-24))
                    return false;
                Bez line;
                line.n = 1;
                line.setPoint(0, a, 1.0);
                line.setPoint(1, p.b.end(), 1.0);
                p.b = line;
            }
            // Pieces of no length carry no direction.
            if (p.b.start().distanceTo(p.b.end()) <= JoinTolerance && p.kind != ArcKind) {
                bool flat = true;
                for (int k = 1; k <= p.b.n; ++k)
                    flat = flat && p.b.point(k).distanceTo(p.b.start()) <= JoinTolerance;
                if (flat)
                    continue;
            }
            out.push_back(p);
        }
    }
    if (out.empty())
        return false;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].b.end().distanceTo(out[(i + 1) % out.size()].b.start()) > JoinTolerance * 10)
            return false;
    return true;
}

// The raw offset of one piece (none when an arc shrinks to its centre).
bool rawOffset(const Piece& p, double sd, std::vector<Piece>& out)
{
    Piece o;
    o.kind = p.kind;
    o.origin = p.origin;
    if (p.kind == LineKind) {
        const Vec3 a = p.b.start(), e = p.b.end();
        const Vec3 t = (e - a).normalized();
        const Vec3 n(t.y, -t.x, 0.0);
        o.b.n = 1;
        o.b.setPoint(0, a + n * sd, 1.0);
        o.b.setPoint(1, e + n * sd, 1.0);
        out.push_back(o);
        return true;
    }
    if (p.kind == ArcKind) {
        // Concentric: scaled about the centre. Past the centre the factor turns negative and the
        // arc runs back on the other side, to be cut away with the rest of what comes too near.
        Vec3 m, d;
        eval(p.b, 0.5, &m, &d);
        const Vec3 n = Vec3(d.y, -d.x, 0.0).normalized();
        const double outward = dot2(n, m - p.centre) > 0 ? 1.0 : -1.0;
        const double k = (p.radius + sd * outward) / p.radius;
        if (std::fabs(k) * p.radius <= JoinTolerance)
            return true;
        o.b.n = p.b.n;
        for (int i = 0; i <= p.b.n; ++i) {
            const double w = p.b.h[size_t(i)].w;
            o.b.setPoint(i, p.centre + (p.b.point(i) - p.centre) * k, w);
        }
        o.centre = p.centre;
        o.radius = std::fabs(k) * p.radius;
        out.push_back(o);
        return true;
    }
    OffsetPoint pa, pc;
    if (!offsetAt(p.b, 0.0, sd, &pa) || !offsetAt(p.b, 1.0, sd, &pc))
        return false;
    std::vector<Bez> cubics;
    int budget = 4096;
    if (!approximate(p.b, sd, 0.0, pa, 1.0, pc, 0, budget, cubics))
        return false;
    for (const Bez& c : cubics) {
        o.b = c;
        out.push_back(o);
    }
    return true;
}

// Where the offset's end at a piece lies: on its normal at distance sd.
Vec3 offsetEnd(const Piece& p, bool atEnd, double sd)
{
    Vec3 c, d;
    eval(p.b, atEnd ? 1.0 : 0.0, &c, &d);
    const Vec3 n = Vec3(d.y, -d.x, 0.0).normalized();
    return c + n * sd;
}

// The round arc about v from a to b, turning by sweep, in pieces of at most a quarter turn.
void cornerArc(const Vec3& v, const Vec3& a, const Vec3& b, double sweep, double r, int origin,
               std::vector<Piece>& out)
{
    const int m = std::max(1, int(std::ceil(std::fabs(sweep) / (Pi / 2) - 1e-12)));
    const double phi = sweep / m;
    const double alpha = std::atan2(a.y - v.y, a.x - v.x);
    const double w = std::cos(phi / 2);
    for (int k = 0; k < m; ++k) {
        const double a0 = alpha + k * phi, a1 = a0 + phi, am = a0 + phi / 2;
        Piece p;
        p.kind = ArcKind;
        p.origin = origin;
        p.centre = v;
        p.radius = r;
        p.b.n = 2;
        p.b.setPoint(0, k == 0 ? a : v + Vec3(std::cos(a0), std::sin(a0), 0.0) * r, 1.0);
        p.b.setPoint(1, v + Vec3(std::cos(am), std::sin(am), 0.0) * (r / w), w);
        p.b.setPoint(2, k == m - 1 ? b : v + Vec3(std::cos(a1), std::sin(a1), 0.0) * r, 1.0);
        out.push_back(p);
    }
}

struct Portion {
    int piece = 0;
    double t0 = 0.0, t1 = 1.0;
};

// One loop of the answer as splines: runs of pieces of one origin join into one spline.
std::vector<Spline> splinesOf(const std::vector<Portion>& loop, const std::vector<Piece>& raw, double z)
{
    std::vector<Spline> out;
    const size_t n = loop.size();
    auto continues = [&](const Portion& p, const Portion& q) {
        const Piece &a = raw[size_t(p.piece)], &b = raw[size_t(q.piece)];
        return a.origin == b.origin && a.b.n == b.b.n && p.t1 == 1.0 && q.t0 == 0.0 &&
               q.piece == int((size_t(p.piece) + 1) % raw.size());
    };
    // Start at the head of a run.
    size_t first = 0;
    for (size_t k = 0; k < n; ++k)
        if (!continues(loop[(k + n - 1) % n], loop[k])) {
            first = k;
            break;
        }
    size_t k = 0;
    while (k < n) {
        std::vector<Bez> run;
        const Portion& head = loop[(first + k) % n];
        Bez b = part(raw[size_t(head.piece)].b, head.t0, head.t1);
        run.push_back(b);
        ++k;
        while (k < n && continues(loop[(first + k - 1) % n], loop[(first + k) % n])) {
            const Portion& p = loop[(first + k) % n];
            run.push_back(part(raw[size_t(p.piece)].b, p.t0, p.t1));
            ++k;
        }
        const int deg = run.front().n;
        bool rational = false;
        for (Bez& r : run) {
            if (r.rational()) {
                unitEndWeights(r);
                rational = true;
            }
        }
        std::vector<Vec3> pts;
        std::vector<double> ws, knots(size_t(deg + 1), 0.0);
        for (size_t r = 0; r < run.size(); ++r) {
            for (int i = r == 0 ? 0 : 1; i <= deg; ++i) {
                Vec3 p = run[r].point(i);
                p.z = z;
                pts.push_back(p);
                ws.push_back(run[r].h[size_t(i)].w);
            }
            knots.insert(knots.end(), size_t(r + 1 < run.size() ? deg : deg + 1), double(r + 1));
        }
        // Neighbouring runs share their end points exactly.
        if (!out.empty()) {
            Vec3 e = out.back().endPoint();
            pts.front() = e;
        }
        out.emplace_back(deg, std::move(pts), std::move(knots),
                         rational ? std::move(ws) : std::vector<double>{});
    }
    // Close the loop exactly.
    if (!out.empty()) {
        Spline& last = out.back();
        last.setControlPoint(last.controlPointCount() - 1, out.front().startPoint(),
                             last.weight(last.controlPointCount() - 1));
    }
    return out;
}

// A sharp corner that opens on the offset's side: the two offsets carried on along their end
// tangents to where those lines meet, as two straight legs from a's offset end to b's offset start
// (origins -1 - j and -1 - j - ns, so that they stay two pieces). False when the lines do not meet
// ahead of both ends, or meet so far out that the corner is all but a turn back.
bool cornerMitre(const Vec3& ea, const Vec3& ta, const Vec3& sb, const Vec3& tb, double sd, int j, int ns,
                 std::vector<Piece>& out)
{
    const double det = cross(ta, tb);
    if (!(std::fabs(det) > 1e-12 * std::sqrt(dot2(ta, ta) * dot2(tb, tb))))
        return false;
    const Vec3 gap = sb - ea;
    const double s = cross(gap, tb) / det, t = cross(ta, gap) / det;
    const Vec3 tip = ea + ta * s;
    if (!(s >= 0.0 && t >= 0.0) || !(tip.distanceTo(ea) <= 100.0 * std::fabs(sd)))
        return false;
    for (const auto& [from, to, origin] : {std::tuple{ea, tip, -1 - j}, std::tuple{tip, sb, -1 - j - ns}}) {
        Piece p;
        p.kind = LineKind;
        p.origin = origin;
        p.mitre = true;
        p.b.n = 1;
        p.b.setPoint(0, from, 1.0);
        p.b.setPoint(1, to, 1.0);
        out.push_back(p);
    }
    return true;
}

// The raw offset of the loop: every piece's offset, and at every corner the round arc about the
// corner from one offset's end to the next one's start. Where the corner opens on the offset's
// side the arc is the offset's corner (or, for sharp corners, the mitre of the two offsets
// carried on along their end tangents); where it closes, the two offsets are cut at their
// crossing when they cross near it, and otherwise the arc makes a small loop the trimming cuts
// away. Every piece starts exactly where the one before ends.
bool rawLoop(const std::vector<Piece>& src, double sd, bool roundCorners, std::vector<Piece>& raw)
{
    const size_t ns = src.size();
    std::vector<std::vector<Piece>> groups(ns), corners(ns);
    size_t count = 0;
    for (size_t j = 0; j < ns; ++j)
        if (!rawOffset(src[j], sd, groups[j]) || (count += groups[j].size()) > MaxPieces)
            return false;
    for (size_t j = 0; j < ns; ++j) {
        const size_t jn = (j + 1) % ns;
        const Piece &a = src[j], &b = src[jn];
        const Vec3 ta = tangentAt(a.b, 1.0), tb = tangentAt(b.b, 0.0);
        if (!(dot2(ta, ta) > 1e-24) || !(dot2(tb, tb) > 1e-24))
            return false;
        const double sweep = std::atan2(cross(ta, tb), dot2(ta, tb));
        const Vec3 ea = offsetEnd(a, true, sd), sb = offsetEnd(b, false, sd);
        if (ea.distanceTo(sb) <= ApproxTolerance)
            continue; // the ends are moved together below
        if (std::fabs(sweep) > Pi - 1e-6)
            return false; // the loop turns back on itself here
        if (sweep * sd > 0 && !roundCorners) {
            // A sharp corner that opens: mitred, or the kernel's to extend.
            if (!cornerMitre(ea, ta, sb, tb, sd, int(j), int(ns), corners[j]))
                return false;
            continue;
        }
        if (sweep * sd < 0 && !groups[j].empty() && !groups[jn].empty() &&
            &groups[j].back() != &groups[jn].front()) {
            Piece &pa = groups[j].back(), &pb = groups[jn].front();
            double s = 1.0, t = 0.0;
            if (refineCrossing(pa.b, pb.b, s, t) == Meet::Found && s > 1e-9 && s < 1 - 1e-9 && t > 1e-9 &&
                t < 1 - 1e-9) {
                pa.b = part(pa.b, 0.0, s);
                pb.b = part(pb.b, t, 1.0);
                continue;
            }
        }
        cornerArc(a.b.end(), ea, sb, sweep, std::fabs(sd), -1 - int(j), corners[j]);
    }
    raw.clear();
    for (size_t j = 0; j < ns; ++j)
        for (std::vector<Piece>* g : {&groups[j], &corners[j]})
            for (const Piece& p : *g) {
                bool flat = true;
                for (int k = 1; k <= p.b.n; ++k)
                    flat = flat && p.b.point(k).distanceTo(p.b.start()) <= JoinTolerance;
                if (!flat)
                    raw.push_back(p);
            }
    for (size_t i = 0; i < raw.size(); ++i) {
        const Vec3 e = raw[i].b.end();
        Piece& next = raw[(i + 1) % raw.size()];
        if (e.distanceTo(next.b.start()) > ApproxTolerance * 1.01)
            return false;
        next.b.setPoint(0, e, next.b.h[0].w);
    }
    return true;
}

// A crossing of two pieces of the raw offset, at ta on pa and tb on pb (pa < pb).
struct Crossing {
    int pa, pb;
    double ta, tb;
};

// The self-crossings of the raw offset, found on its chords and located on the pieces
// themselves. False when one cannot be settled (curves that touch, a crossing through a piece's
// end, chords on one line).
bool selfCrossings(const std::vector<Piece>& raw, const std::vector<Chords>& rawChords,
                   const std::vector<Chord>& chords, std::vector<Crossing>& crossings)
{
    const size_t m = raw.size();
    auto neighbours = [m](int a, int b) {
        const size_t d1 = size_t(std::abs(a - b));
        return d1 == 1 || d1 == m - 1;
    };
    constexpr double e = 1e-9;
    return crossingChords(chords, neighbours, [&](int i, int j, double u, double v) {
        const Chord &ci = chords[size_t(i)], &cj = chords[size_t(j)];
        double s = (ci.index + u) / rawChords[size_t(ci.piece)].count;
        double t = (cj.index + v) / rawChords[size_t(cj.piece)].count;
        // Newton's method may settle just past a piece's end: the crossing then lies on the
        // neighbouring piece, where it is sought again.
        int pa = ci.piece, pb = cj.piece;
        for (int hop = 0;; ++hop) {
            const Meet meet = refineCrossing(raw[size_t(pa)].b, raw[size_t(pb)].b, s, t);
            if (meet == Meet::Unsure)
                return false;
            if (meet == Meet::Elsewhere)
                return true; // the chords met where the curves do not
            if (s >= -e && s <= 1 + e && t >= -e && t <= 1 + e)
                break;
            if (hop == 4)
                return false;
            if (s < -e || s > 1 + e) {
                pa = int((size_t(pa) + (s < 0 ? m - 1 : 1)) % m);
                s = s < 0 ? 0.99 : 0.01;
            }
            if (t < -e || t > 1 + e) {
                pb = int((size_t(pb) + (t < 0 ? m - 1 : 1)) % m);
                t = t < 0 ? 0.99 : 0.01;
            }
            if (pa == pb || neighbours(pa, pb))
                return true;
        }
        if (s < e || s > 1 - e || t < e || t > 1 - e)
            return false;
        if (pa > pb) {
            std::swap(pa, pb);
            std::swap(s, t);
        }
        for (const Crossing& c : crossings)
            if (c.pa == pa && c.pb == pb && std::fabs(c.ta - s) < e && std::fabs(c.tb - t) < e)
                return true;
        crossings.push_back({pa, pb, s, t});
        return true;
    });
}

// Where a crossing cuts the raw offset.
struct Position {
    int piece;
    double t;
    int crossing;
};

// The raw offset cut at the crossings into stretches: stretch k runs from position k to the
// next (all of the loop when nothing crosses).
bool stretchesOf(const std::vector<Crossing>& crossings, size_t m, std::vector<Position>& pos,
                 std::vector<std::vector<Portion>>& stretches)
{
    pos.clear();
    for (size_t c = 0; c < crossings.size(); ++c) {
        pos.push_back({crossings[c].pa, crossings[c].ta, int(c)});
        pos.push_back({crossings[c].pb, crossings[c].tb, int(c)});
    }
    std::sort(pos.begin(), pos.end(), [](const Position& a, const Position& b) {
        return a.piece != b.piece ? a.piece < b.piece : a.t < b.t;
    });
    for (size_t i = 1; i < pos.size(); ++i)
        if (pos[i].piece == pos[i - 1].piece && pos[i].t - pos[i - 1].t < 1e-9)
            return false;
    const size_t np = pos.size();
    stretches.assign(np == 0 ? 1 : np, {});
    if (np == 0) {
        for (size_t i = 0; i < m; ++i)
            stretches[0].push_back({int(i), 0.0, 1.0});
        return true;
    }
    for (size_t k = 0; k < np; ++k) {
        const Position &from = pos[k], &to = pos[(k + 1) % np];
        int cur = from.piece;
        double t = from.t;
        for (size_t steps = 0;; ++steps) {
            const bool last = cur == to.piece && (steps > 0 || to.t > t);
            const double end = last ? to.t : 1.0;
            if (end > t)
                stretches[k].push_back({cur, t, end});
            if (last)
                break;
            if (steps > m + 1)
                return false;
            cur = int((size_t(cur) + 1) % m);
            t = 0.0;
        }
        if (stretches[k].empty())
            return false;
    }
    return true;
}

// Links the kept stretches at the crossings into loops: at each crossing one kept stretch comes
// in and one goes out, or none. False when that does not hold or a stretch is left over.
bool linkLoops(const std::vector<char>& kept, const std::vector<Position>& pos, size_t nCrossings,
               const std::vector<std::vector<Portion>>& stretches, std::vector<std::vector<Portion>>& loops)
{
    const size_t n = stretches.size(), np = pos.size();
    std::vector<int> nextOf(n, -1);
    if (np == 0) {
        nextOf[0] = 0;
    } else {
        std::vector<std::array<int, 2>> posOfCrossing(nCrossings, {-1, -1});
        for (size_t k = 0; k < np; ++k) {
            std::array<int, 2>& slot = posOfCrossing[size_t(pos[k].crossing)];
            slot[slot[0] < 0 ? 0 : 1] = int(k);
        }
        for (const std::array<int, 2>& c : posOfCrossing) {
            int in = -1, out = -1, nIn = 0, nOut = 0;
            for (int k : c) {
                const int before = int((size_t(k) + np - 1) % np);
                if (kept[size_t(before)]) {
                    in = before;
                    ++nIn;
                }
                if (kept[size_t(k)]) {
                    out = k;
                    ++nOut;
                }
            }
            if (nIn != nOut || nIn > 1)
                return false;
            if (nIn == 1)
                nextOf[size_t(in)] = out;
        }
    }
    std::vector<char> used(n, 0);
    for (size_t k = 0; k < n; ++k) {
        if (!kept[k] || used[k])
            continue;
        std::vector<Portion> loop;
        size_t cur = k;
        for (size_t guard = 0; !used[cur]; ++guard) {
            if (guard > n || nextOf[cur] < 0)
                return false;
            used[cur] = 1;
            loop.insert(loop.end(), stretches[cur].begin(), stretches[cur].end());
            cur = size_t(nextOf[cur]);
        }
        if (cur != k)
            return false;
        loops.push_back(std::move(loop));
    }
    return true;
}

// True when no two parts of the loops that do not follow each other cross (on chords within tol).
bool noCrossingLeft(const std::vector<std::vector<Portion>>& loops, const std::vector<Piece>& raw, double tol)
{
    std::vector<Chords> partChords;
    std::vector<int> loopOf, indexInLoop, loopSize;
    for (size_t l = 0; l < loops.size(); ++l) {
        loopSize.push_back(int(loops[l].size()));
        for (size_t i = 0; i < loops[l].size(); ++i) {
            const Portion& p = loops[l][i];
            Piece q = raw[size_t(p.piece)];
            q.b = part(q.b, p.t0, p.t1);
            partChords.push_back(chordsOf(q, tol));
            loopOf.push_back(int(l));
            indexInLoop.push_back(int(i));
        }
    }
    auto follow = [&](int a, int b) {
        if (loopOf[size_t(a)] != loopOf[size_t(b)])
            return false;
        const int n = loopSize[size_t(loopOf[size_t(a)])];
        const int di = std::abs(indexInLoop[size_t(a)] - indexInLoop[size_t(b)]);
        return di == 1 || di == n - 1;
    };
    return crossingChords(chordList(partChords), follow, [](int, int, double, double) { return false; });
}

} // namespace

bool PlanarOffset::offsetLoop(const std::vector<Spline>& chainIn, bool ccw, double value, bool roundCorners,
                              std::vector<std::vector<Spline>>& loops)
{
    loops.clear();
    if (!std::isfinite(value) || value == 0.0)
        return false;
    // Work on a counter-clockwise loop: there growing is offsetting toward the side normal.
    std::vector<Spline> chain = chainIn;
    if (!ccw) {
        std::reverse(chain.begin(), chain.end());
        for (Spline& s : chain)
            s.reverse();
    }
    double z = 0.0;
    std::vector<Piece> src, raw;
    if (!loopPieces(chain, &z, src) || !rawLoop(src, value, roundCorners, raw))
        return false;
    if (raw.empty())
        return true;
    const double d = std::fabs(value);
    const double tol = std::clamp(0.005 * d, 1e-4, 0.02);
    std::vector<Chords> rawChords;
    rawChords.reserve(raw.size());
    for (const Piece& p : raw)
        rawChords.push_back(chordsOf(p, tol));
    const std::vector<Chord> chords = chordList(rawChords);
    std::vector<Crossing> crossings;
    std::vector<Position> pos;
    std::vector<std::vector<Portion>> stretches;
    if (!selfCrossings(raw, rawChords, chords, crossings) ||
        !stretchesOf(crossings, raw.size(), pos, stretches))
        return false;

    // Which stretches bound the offset area: those with winding 0 just to their right (the raw
    // offset runs counter-clockwise around what it keeps, and what it cuts away it winds round
    // the other way or more than once), unless they come nearer the loop than the distance (as
    // all of a circle's offset does past its centre). The point is taken on the chords, whose
    // winding it is. What is kept must lie at the distance all along; what is dropped must come
    // nearer, or be a sliver between two close crossings.
    const Winding winding(chords);
    const Nearness near(src, tol, d + tol + CheckTolerance);
    auto distanceAt = [&](const Portion& p, double* dist) {
        return near.distance(pointAt(raw[size_t(p.piece)].b, 0.5 * (p.t0 + p.t1)), dist);
    };
    std::vector<char> kept(stretches.size(), 0);
    for (size_t k = 0; k < stretches.size(); ++k) {
        const std::vector<Portion>& s = stretches[k];
        const Portion& mid = s[s.size() / 2];
        const Chords& pc = rawChords[size_t(mid.piece)];
        const double tm = 0.5 * (mid.t0 + mid.t1) * pc.count;
        const int ci = std::clamp(int(tm), 0, pc.count - 1);
        const Vec3 a = pc.points[size_t(ci)], dir = pc.points[size_t(ci + 1)] - a;
        const double len = dir.length();
        // A mitre's leg may run beyond the reach of the nearness grid: that far out it is not deep.
        double dist = d;
        const bool measured = distanceAt(mid, &dist);
        if (!(len > 0) || (!measured && !raw[size_t(mid.piece)].mitre))
            return false;
        const Vec3 right(dir.y / len, -dir.x / len, 0.0);
        const bool deep = dist < d - CheckTolerance;
        kept[k] = !deep && winding.at(a + dir * (tm - ci) + right * (1e-9 * (1.0 + d) + 1e-7 * len)) == 0;
        if (!kept[k] && !deep && s.size() > 2)
            return false;
        for (size_t i = 0; kept[k] && i < s.size(); ++i)
            if (!raw[size_t(s[i].piece)].mitre && (!distanceAt(s[i], &dist) || std::fabs(dist - d) > CheckTolerance))
                return false;
    }

    std::vector<std::vector<Portion>> loopPortions;
    if (!linkLoops(kept, pos, crossings.size(), stretches, loopPortions) ||
        !noCrossingLeft(loopPortions, raw, tol))
        return false;
    for (const std::vector<Portion>& l : loopPortions) {
        loops.push_back(splinesOf(l, raw, z));
        if (!ccw) {
            std::reverse(loops.back().begin(), loops.back().end());
            for (Spline& s : loops.back())
                s.reverse();
        }
    }
    return true;
}

} // namespace nurbs
