// The steps that turn one resolved outline into carvings: a thin ribbon (a
// traced pen stroke) collapsed to the line through its middle, a dense run
// reduced to the points that keep its shape, and the run laid down with its
// corners and smooth Bezier points, in carvings of a bounded size.
#include "importers/SvgImporter.h"

#include "importers/SvgNanoCounters.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

using TykMath::Point2d;

namespace {

// A tuning value from the environment, when set and not empty; text that is
// not a number reads 0.
bool tuning(const char* name, double* value)
{
    const QByteArray v = qgetenv(name);
    if (v.isEmpty())
        return false;
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    *value = ok && std::isfinite(d) ? d : 0;
    // True even for unreadable text: callers then raise the 0 to their lowest allowed value, so a
    // bad corner angle acts as 5 degrees and not as the default 75.
    return true;
}

double dist(const Point2d& a, const Point2d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance of c from the line through a and b (from a when they coincide).
double lineDistance(const Point2d& c, const Point2d& a, const Point2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len < 1e-9)
        return dist(c, a);
    return std::abs((c.x - a.x) * dy - (c.y - a.y) * dx) / len;
}

} // namespace

// Pairs outline points with near points on the opposite side, then takes the midpoints along the
// longest paired stretch. Refusals before that stretch is found leave `line` untouched; after the
// clear, false leaves one point in it.
bool SvgImporter::collapseRibbon(const QList<Point2d>& R, QList<Point2d>& line) const
{
    const int n = int(R.size());
    if (n < 8)
        return false;
    SvgNanoCounters& counters = SvgNanoCounters::totals();
    auto at = [&](int i) -> const Point2d& { return R[((i % n) + n) % n]; };
    double P = 0, A = 0;
    double x1 = R[0].x, y1 = R[0].y, x2 = x1, y2 = y1;
    for (int i = 0; i < n; ++i) {
        const Point2d& a = R[i];
        const Point2d& b = at(i + 1);
        P += dist(a, b);
        A += a.x * b.y - b.x * a.y;
        x1 = std::min(x1, a.x);
        y1 = std::min(y1, a.y);
        x2 = std::max(x2, a.x);
        y2 = std::max(y2, a.y);
    }
    if (!(P > 0))
        return false;
    const double D = std::hypot(x2 - x1, y2 - y1);
    if (D == 0)
        return false;
    double ratio = 6;
    if (tuning("HB_SVG_STROKE_RATIO", &ratio))
        ratio = std::clamp(ratio, 1.5, 50.0);
    // A is twice the signed area, so for a long ribbon |A| / P comes out near its width: 100 by 2
    // gives 400 / 204, about 1.96. The box diagonal is about 100, so with ratio 6 anything up to
    // about 16.7 passes as thin.
    const double W = std::abs(A) / P;
    if (W > D / ratio) {
        ++counters.centreNotThin;
        return false;
    }

    std::vector<double> s(size_t(n), 0);
    for (int i = 0; i + 1 < n; ++i)
        s[size_t(i + 1)] = s[size_t(i)] + dist(R[i], R[i + 1]);
    std::vector<Point2d> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Point2d& a = at(i - 1);
        const Point2d& b = at(i + 1);
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        t[size_t(i)] = len <= 1e-9 ? Point2d() : Point2d(dx / len, dy / len);
    }
    // Partners must lie at least 15% of the perimeter apart, taking the shorter way round the
    // ring: with P = 204 that is 30.6. Points near a ribbon's tips therefore stay unpaired, which
    // ends the runs there.
    const double minSep = 0.15 * P;
    std::vector<int> partner(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        double best = 3 * W;
        for (int j = 0; j < n; ++j) {
            const double along = std::abs(s[size_t(j)] - s[size_t(i)]);
            if (std::min(along, P - along) < minSep)
                continue;
            const double d = dist(R[i], R[j]);
            if (!(d < best))
                continue;
            const Point2d& ti = t[size_t(i)];
            const Point2d& tj = t[size_t(j)];
            // Opposite sides of a ribbon are walked in opposite directions; a dot product above
            // -0.5 means the directions differ by less than 120 degrees.
            if (ti.x * tj.x + ti.y * tj.y > -0.5)
                continue;
            best = d;
            partner[size_t(i)] = j;
        }
    }

    // A run starts at a paired point after an unpaired one and may wrap past the end of the ring.
    // The two sides of a ribbon tend to give a run each; taking only the longest keeps the line
    // from being traced there and back. When every point is paired, no run starts and the outline
    // is refused.
    int bestStart = -1, bestLen = 0;
    for (int i = 0; i < n; ++i) {
        if (partner[size_t(i)] < 0 || partner[size_t((i - 1 + n) % n)] >= 0)
            continue;
        int len = 0;
        while (len < n && partner[size_t((i + len) % n)] >= 0)
            ++len;
        if (len > bestLen) {
            bestLen = len;
            bestStart = i;
        }
    }
    if (bestStart < 0 || bestLen < 3 || bestLen < n / 4) {
        ++counters.centreUnpaired;
        return false;
    }

    line.clear();
    // A larger jump between midpoints suggests that the partner moved to another part of the
    // outline; the line ends there instead of crossing the gap.
    const double maxStep = 4 * std::max(P / n, W);
    for (int k = 0; k < bestLen; ++k) {
        const int i = (bestStart + k) % n;
        const Point2d& a = R[i];
        const Point2d& b = R[partner[size_t(i)]];
        const Point2d m((a.x + b.x) / 2, (a.y + b.y) / 2);
        if (!line.isEmpty() && dist(m, line.last()) > maxStep)
            break;
        line.append(m);
    }
    if (line.size() >= 2) {
        ++counters.centreCollapsed;
        return true;
    }
    ++counters.centreUnpaired;
    return false;
}

// Thins the run in three steps: a cheap pass along it, Douglas-Peucker on what is left, then spike
// removal. The cheap pass uses small fractions of the tolerance, so the shape is mainly decided by
// the second step. A tolerance of 0 skips the first two, but spikes still go, with a minimum
// length of 1.
QList<Point2d> SvgImporter::decimateRun(QList<Point2d> Q) const
{
    SvgNanoCounters& counters = SvgNanoCounters::totals();
    QElapsedTimer timer;
    timer.start();
    const double u = board->unitsPerInch();
    double tol = 0;
    double given = 0;
    // The environment gives inches. Without it the larger of 0.002 inch and 1/4000 of the scaled
    // width applies: a width of 20 inches gives 0.005 inch.
    if (tuning("HB_SVG_RESOLVE_TOL_IN", &given))
        tol = u * std::max(given, 0.0);
    else
        tol = std::max(0.002 * u, (bounds.x2 - bounds.x1) * scale / 4000);

    if (tol > 0 && Q.size() > 2) {
        QList<Point2d> T{Q.first()};
        for (qsizetype i = 1; i + 1 < Q.size(); ++i) {
            const Point2d& c = Q[i];
            const Point2d& a = T.last();
            const Point2d& b = Q[i + 1];
            // Measured from the last kept point, not the last seen one, so a string of tiny steps
            // is kept once it adds up.
            if (dist(a, c) < tol / 4)
                continue;
            if (dist(a, b) > 1e-9 && lineDistance(c, a, b) < tol / 8)
                continue;
            T.append(c);
        }
        T.append(Q.last());
        if (T.size() > 2)
            Q = T;
        counters.thinNs += timer.nsecsElapsed();
        timer.restart();

        // Douglas-Peucker over the closed ring, seeded at the point farthest
        // from the start; an explicit stack of index ranges.
        const int L = int(Q.size());
        int seed = 0;
        double far = 0;
        for (int i = 1; i < L; ++i) {
            const double d = dist(Q[i], Q[0]);
            if (d > far) {
                far = d;
                seed = i;
            }
        }
        std::vector<char> mark(size_t(L), 0);
        mark[0] = 1;
        mark[size_t(seed)] = 1;
        // The second range ends at L, which hi % L wraps to point 0, so the closing edge is
        // covered too. If all points coincide, seed stays 0 and only that point is kept.
        std::vector<std::pair<int, int>> stack{{0, seed}, {seed, L}};
        while (!stack.empty()) {
            const auto [lo, hi] = stack.back();
            stack.pop_back();
            if (hi - lo <= 1)
                continue;
            const Point2d& a = Q[lo];
            const Point2d& b = Q[hi % L];
            int idx = -1;
            double worst = 0;
            for (int i = lo + 1; i < hi; ++i) {
                const double d = lineDistance(Q[i], a, b);
                if (idx < 0 || d > worst) {
                    worst = d;
                    idx = i;
                }
            }
            if (idx >= 0 && worst > tol) {
                mark[size_t(idx)] = 1;
                stack.push_back({lo, idx});
                stack.push_back({idx, hi});
            }
        }
        QList<Point2d> kept;
        for (int i = 0; i < L; ++i)
            if (mark[size_t(i)])
                kept.append(Q[i]);
        Q = kept;
    }

    // Spikes: a point whose neighbours lie closer than the minimum length.
    const double minLen = std::max(1.0, tol);
    bool removed = true;
    for (int pass = 0; pass < 8 && removed && Q.size() > 2; ++pass) {
        removed = false;
        qsizetype i = 1;
        while (i + 1 < Q.size()) {
            if (dist(Q[i - 1], Q[i + 1]) < minLen) {
                // Q[i] is now the old next point, which lies within minLen of Q[i - 1] and goes
                // too. i stays where it is, so the new neighbours are tested next.
                Q.removeAt(i);
                removed = true;
                if (i < Q.size() && dist(Q[i - 1], Q[i]) < minLen)
                    Q.removeAt(i);
            } else {
                ++i;
            }
        }
    }
    counters.decimateNs += timer.nsecsElapsed();
    counters.keptPoints += Q.size();
    return Q;
}

void SvgImporter::layDown(QList<Point2d> run)
{
    if (run.size() < 2 || !group)
        return;
    SvgNanoCounters& counters = SvgNanoCounters::totals();
    QElapsedTimer timer;
    timer.start();
    double chunkValue = 192;
    if (tuning("HB_SVG_RESOLVE_MAX_PTS", &chunkValue))
        chunkValue = std::max(chunkValue, 8.0);
    const int chunk = int(std::min(chunkValue, 1e9));
    if (dist(run.first(), run.last()) > MIN_VERTEX_DIST)
        run.append(run.first());
    double degrees = 75;
    if (tuning("HB_SVG_CORNER_DEG", &degrees))
        degrees = std::clamp(degrees, 5.0, 175.0);
    const double c = std::cos(degrees * M_PI / 180);

    const int n = int(run.size());
    ResolvedRun rec;
    rec.points = run;
    rec.handlesIn.resize(n);
    rec.handlesOut.resize(n);
    rec.corners.resize(n);
    for (int i = 0; i < n; ++i) {
        // The last point repeats the first, exactly or nearly, so the neighbour before point 0 is
        // n - 2 and the one after n - 1 is 1. Using the repeat itself would give a side of almost
        // no length.
        const Point2d& prev = run[i == 0 ? std::max(n - 2, 0) : i - 1];
        const Point2d& next = run[i == n - 1 ? std::min(1, n - 1) : i + 1];
        const Point2d& p = run[i];
        const double inX = p.x - prev.x, inY = p.y - prev.y, outX = next.x - p.x, outY = next.y - p.y;
        const double lIn = std::hypot(inX, inY), lOut = std::hypot(outX, outY);
        // A turn sharper than the limit is a corner: cos 75 degrees is about 0.26, so a 90 degree
        // turn (0) is a corner and a 45 degree turn (0.71) is smooth. The length tests come first
        // to keep the division from a zero side.
        bool corner = lIn < 1e-9 || lOut < 1e-9 || (inX * outX + inY * outY) / (lIn * lOut) < c;
        if (!corner) {
            const double dx = next.x - prev.x, dy = next.y - prev.y, d = std::hypot(dx, dy);
            if (d < 1e-9) {
                corner = true;
            } else {
                const double ex = dx / d, ey = dy / d;
                // Handles are offsets from the point, along the chord between its neighbours, each
                // a third of its own side: a point at (0, 0) between (-3, 0) and (6, 0) gets (-1,
                // 0) and (2, 0).
                rec.handlesIn[i] = Point2d(-ex * lIn / 3, -ey * lIn / 3);
                rec.handlesOut[i] = Point2d(ex * lOut / 3, ey * lOut / 3);
            }
        }
        rec.corners[i] = corner ? 1 : 0;
    }

    // Successive carvings share one point, so the outline has no gap: 400 points in chunks of 192
    // give 0 to 191, 191 to 382 and 382 to 399. Corners and handles were worked out for the whole
    // run, so a shared point has the same form in both.
    for (int start = 0;; start += chunk - 1) {
        const int end = std::min(start + chunk, n);
        if (end - start >= 2) {
            Carving* carving = _newCarving(QStringLiteral("path"), ":/Spline Tool");
            carving->importedOutline = true;
            for (int i = start; i < end; ++i) {
                const bool corner = rec.corners[i];
                Vertex* v = carving->addVertex(run[i].x, run[i].y, Vertex::OutlinePoint,
                                               corner ? Vertex::LineForm : Vertex::BezierForm, Vertex::PlainJoin,
                                               nullptr);
                if (v && !corner) {
                    v->prevHandle->set(rec.handlesIn[i].x, rec.handlesIn[i].y, nullptr);
                    v->nextHandle->set(rec.handlesOut[i].x, rec.handlesOut[i].y, nullptr);
                }
            }
            fixDuplicates(carving);
            _place(carving, true);
        }
        if (start + chunk >= n)
            break;
    }
    resolvedRuns.append(rec);
    counters.carvingNs += timer.nsecsElapsed();
}
