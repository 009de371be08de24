// Rebuilding drawn outlines from boolean and offset results.
#include "paths/ops/Reconstruct.h"

#include "carving/Carving.h"
#include "carving/Cut.h"

#include "constraints/ConsPoint.h"
#include "constraints/Vertex.h"
#include "core/Dim.h"

#include <QDebug>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Turns a polygon back into a drawn outline by labelling each edge with the source arc or Bezier
// it follows, joining neighbouring edges that continue one another into runs, and giving each run
// one vertex. Arc labels come from where the edge's midpoint lies, Bezier labels from the
// parameters recorded for its two end points, and unlabelled edges join while they stay nearly
// straight. The carving is created once the polygon has passed its checks; then vertices are
// added, handles and arc centres are set, and the outline is closed.
constexpr double TwoPi = 2 * M_PI;

// A run of edges that becomes one vertex of the new outline.
struct OutlineRun {
    // Edge i goes from point i to point i + 1, wrapping at the end. A run reaches as far as the
    // firstEdge of the run after it.
    int firstEdge = 0;
    // Index into the source arcs, or -1. A run with neither an arc nor a bezier is a straight
    // line.
    int arc = -1;
    int bezier = -1;
    // The parameters are in the order of travel, so startT is the larger one when the run goes
    // backwards along its curve.
    double startT = 0;
    double endT = 0;
    bool reversed = false;
};

// The handles of one Bezier run. The out pair is relative to the run's own start, the in pair to
// the first point of the next run, and the start pair is a position on the board.
struct Handles {
    double outX = 0, outY = 0;
    double inX = 0, inY = 0;
    double startX = 0, startY = 0;
};

// Brings an angle into the range from 0 to a full turn. fmod keeps the sign of its input, so -90
// degrees needs the added turn to become 270.
double positiveRemainder(double v)
{
    const double r = std::fmod(v, TwoPi);
    return r < 0 ? r + TwoPi : r;
}

// The readings of a point on the Bezier list: its own sample and, where two curves meet, the
// other curve's.
std::array<std::optional<std::pair<qint32, double>>, 2> readings(const BezierPointMap& map, quint64 key)
{
    std::array<std::optional<std::pair<qint32, double>>, 2> out;
    const auto it = map.constFind(key);
    // A point without an entry gives two empty readings, which the edge matching passes over.
    if (it == map.constEnd())
        return out;
    out[0] = std::make_pair(it->bezier, it->t);
    if (it->altBezier >= 0)
        out[1] = std::make_pair(it->altBezier, it->altT);
    return out;
}

// Three rounds of interpolation lead to f, the point at t, which ends one half and starts the
// other. With a single output asked for, that output may be b itself, as bezierPiece does, because
// the new curve is complete before it is assigned.
void splitAt(const CarvingBezier& b, double t, CarvingBezier* before, CarvingBezier* after)
{
    auto lerp = [t](double a, double c) { return a + (c - a) * t; };
    const double ax = lerp(b.x0, b.x1), ay = lerp(b.y0, b.y1);
    const double bx = lerp(b.x1, b.x2), by = lerp(b.y1, b.y2);
    const double cx = lerp(b.x2, b.x3), cy = lerp(b.y2, b.y3);
    const double dx = lerp(ax, bx), dy = lerp(ay, by);
    const double ex = lerp(bx, cx), ey = lerp(by, cy);
    const double fx = lerp(dx, ex), fy = lerp(dy, ey);
    if (before)
        *before = CarvingBezier{b.x0, b.y0, ax, ay, dx, dy, fx, fy};
    if (after)
        *after = CarvingBezier{fx, fy, ex, ey, cx, cy, b.x3, b.y3};
}

} // namespace

CarvingBezier bezierPiece(const CarvingBezier& b, double t0, double t1)
{
    CarvingBezier piece = b;
    if (t0 > 1e-9)
        splitAt(b, t0, nullptr, &piece);
    // After the cut at t0 the remaining curve runs from 0 to 1 again, so t1 has to be rescaled:
    // for the piece from 0.25 to 0.75, s is 0.5 / 0.75, about 0.667. A t0 at the very end would
    // divide by almost nothing and takes s = 1 instead.
    double s = 1.0 - t0 <= 1e-12 ? 1.0 : (t1 - t0) / (1.0 - t0);
    s = std::clamp(s, 0.0, 1.0);
    if (s <= 0.999999999)
        splitAt(piece, s, &piece, nullptr);
    return piece;
}

// Every null return comes before the carving is created, so a failed call makes no outline. The
// template supplies cut settings and nothing else, and may be null.
Carving* reconstructCarving(CarvingBoard* board, int face, const Polygon::Ring& polygon,
                            const QList<CarvingArc>& arcs, const PointKeySet& arcPoints,
                            const QList<CarvingBezier>& beziers, const BezierPointMap& bezierPoints,
                            Carving* templateCarving)
{
    if (!board)
        return nullptr;
    std::vector<double> xs, ys;
    xs.reserve(polygon.size());
    ys.reserve(polygon.size());
    for (const Polygon::Point& p : polygon) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return nullptr;
        // A point repeating the one before makes an edge of no length, which would read as a
        // line and cut the curve it lies on in two.
        if (!xs.empty() && xs.back() == p.x && ys.back() == p.y)
            continue;
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    // A ring may repeat its first point at the end. Points less than 0.001 apart (1e-6 squared)
    // count as the same, and the last one goes, since it would add a tiny closing edge with a
    // label of its own.
    if (xs.size() >= 2) {
        const double dx = xs.back() - xs.front(), dy = ys.back() - ys.front();
        if (dx * dx + dy * dy < 1e-6) {
            xs.pop_back();
            ys.pop_back();
        }
    }
    const int n = static_cast<int>(xs.size());
    if (n < 3)
        return nullptr;
    // The shoelace sum gives twice the signed area, so the limit of 8 stands for an area of 4. A 2
    // by 2 square gives exactly 8 and passes; the sign is dropped, so both ring directions are
    // accepted.
    double twiceArea = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        twiceArea += xs[size_t(i)] * ys[size_t(j)] - xs[size_t(j)] * ys[size_t(i)];
    }
    if (std::fabs(twiceArea) < 8.0)
        return nullptr;

    auto X = [&](int i) { return xs[size_t(i)]; };
    auto Y = [&](int i) { return ys[size_t(i)]; };

    std::vector<int> arcOf(static_cast<size_t>(n), -1), bezOf(static_cast<size_t>(n), -1);
    std::vector<double> t0(static_cast<size_t>(n), 0.0), t1(static_cast<size_t>(n), 1.0);

    // Edges along a source arc.
    if (!arcs.isEmpty()) {
        // One end recorded as an arc sample is enough to try the edge, because the other end may
        // be a point where the arc was cut. The midpoint then decides; it is on a chord and so
        // lies a little inside the circle, which the 1.5 allowance on the radius covers. The first
        // arc that fits wins.
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            if (!arcPoints.contains(pointKey(X(i), Y(i))) && !arcPoints.contains(pointKey(X(j), Y(j))))
                continue;
            const double mx = (X(i) + X(j)) / 2, my = (Y(i) + Y(j)) / 2;
            for (int k = 0; k < arcs.size(); ++k) {
                const CarvingArc& a = arcs[k];
                const double ang = std::atan2(my - a.cy, mx - a.cx);
                // Both angles are measured from the arc's start in the arc's own direction. For a
                // clockwise arc from 90 to 0 degrees the sweep is 90: a midpoint at 30 degrees is
                // 60 along and fits, while one at 120 comes out as 330 and does not.
                const double sweep = positiveRemainder(a.clockwise ? a.startAngle - a.endAngle : a.endAngle - a.startAngle);
                const double off = positiveRemainder(a.clockwise ? a.startAngle - ang : ang - a.startAngle);
                if (off <= sweep + 1e-9 && std::fabs(std::hypot(mx - a.cx, my - a.cy) - a.radius) <= 1.5) {
                    arcOf[size_t(i)] = k;
                    break;
                }
            }
        }
    }

    // Edges whose ends are samples of one source Bezier.
    if (!bezierPoints.isEmpty()) {
        for (int i = 0; i < n; ++i) {
            // Arcs take precedence: an edge already matched to one is not tried against the
            // Beziers.
            if (arcOf[size_t(i)] >= 0)
                continue;
            const int j = (i + 1) % n;
            const auto ri = readings(bezierPoints, pointKey(X(i), Y(i)));
            const auto rj = readings(bezierPoints, pointKey(X(j), Y(j)));
            bool found = false;
            // Where two curves meet, a point can read as the end of one and the start of the
            // other, for example (3, 1.0) and (4, 0.0). The edge's other end settles which is
            // meant, as both ends must name the same curve at different parameters.
            for (const auto& a : ri) {
                for (const auto& b : rj) {
                    if (found || !a || !b || a->first != b->first || std::fabs(a->second - b->second) < 1e-9)
                        continue;
                    bezOf[size_t(i)] = a->first;
                    t0[size_t(i)] = a->second;
                    t1[size_t(i)] = b->second;
                    found = true;
                }
            }
        }
    }

    // One number per source for comparing neighbours: arc 3 gives 1003, Bezier 3 gives 2003 and a
    // line gives -1.
    auto code = [&](int i) {
        if (arcOf[size_t(i)] >= 0)
            return 1000 + arcOf[size_t(i)];
        if (bezOf[size_t(i)] >= 0)
            return 2000 + bezOf[size_t(i)];
        return -1;
    };
    // Starting where the label changes keeps a run from being split at the ring's first point. If
    // edges 9, 0 and 1 of ten lie on one arc and edge 2 does not, the start is edge 2. A ring with
    // a single label starts at 0.
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (code(i) != code((i + n - 1) % n)) {
            start = i;
            break;
        }
    }

    auto direction = [&](int i, double* ux, double* uy) {
        const int j = (i + 1) % n;
        const double dx = X(j) - X(i), dy = Y(j) - Y(i);
        const double len = std::hypot(dx, dy);
        if (len <= 1e-9) {
            *ux = *uy = 0;
            return;
        }
        *ux = dx / len;
        *uy = dy / len;
    };
    // Whether edge q carries on the run that ends with edge p. Bezier edges need the same curve
    // and the same direction along it, arc edges the same arc. For lines, the cross product of the
    // unit directions must stay under 0.02, a bend of about 1 degree.
    auto continues = [&](int p, int q) {
        const size_t sp = size_t(p), sq = size_t(q);
        if (bezOf[sp] >= 0)
            return bezOf[sq] == bezOf[sp] && ((t1[sp] > t0[sp]) == (t1[sq] > t0[sq]));
        if (bezOf[sq] >= 0 || arcOf[sq] != arcOf[sp])
            return false;
        if (arcOf[sp] >= 0)
            return true;
        double px, py, qx, qy;
        direction(p, &px, &py);
        direction(q, &qx, &qy);
        return std::fabs(px * qy - py * qx) < 0.02;
    };

    QList<OutlineRun> runs;
    int taken = 0;
    int e = start;
    // The count of taken edges ends both loops, so a ring that is all one run stops after n edges
    // instead of running into its own start.
    while (taken < n) {
        OutlineRun run;
        run.firstEdge = e;
        run.arc = arcOf[size_t(e)];
        run.bezier = bezOf[size_t(e)];
        if (run.bezier >= 0) {
            run.startT = t0[size_t(e)];
            run.reversed = t1[size_t(e)] < t0[size_t(e)];
        }
        int last = e;
        ++taken;
        int next = (e + 1) % n;
        while (taken < n && continues(last, next)) {
            last = next;
            ++taken;
            next = (next + 1) % n;
        }
        if (run.bezier >= 0)
            run.endT = t1[size_t(last)];
        runs.append(run);
        e = next;
    }
    const int m = static_cast<int>(runs.size());

    auto* c = new Carving(board, face, Carving::VectorOutline);
    if (templateCarving && templateCarving->currentCut && c->currentCut) {
        const Cut* from = templateCarving->currentCut;
        if (from->bit)
            c->currentCut->setBit(from->bit);
        if (!Dim(from->depth).isEqual(Dim(0)))
            c->currentCut->setDepth(from->depth);
    }

    // The Bezier pieces and their handles.
    std::vector<std::optional<Handles>> handles(static_cast<size_t>(m));
    for (int r = 0; r < m; ++r) {
        const OutlineRun& run = runs[r];
        // A Bezier index outside the list leaves the run without handles, and it is then drawn as
        // a line.
        if (run.bezier < 0 || run.bezier >= beziers.size())
            continue;
        const CarvingBezier& src = beziers[run.bezier];
        CarvingBezier piece;
        if (!run.reversed) {
            piece = bezierPiece(src, run.startT, run.endT);
        } else {
            // bezierPiece takes its parameters in rising order, so a backward run is cut from endT
            // to startT and its four control points are then turned round.
            const CarvingBezier p = bezierPiece(src, run.endT, run.startT);
            piece = CarvingBezier{p.x3, p.y3, p.x2, p.y2, p.x1, p.y1, p.x0, p.y0};
        }
        const int nextEdge = runs[(r + 1) % m].firstEdge;
        Handles h;
        h.outX = piece.x1 - piece.x0;
        h.outY = piece.y1 - piece.y0;
        // Measured from the next run's first point, because this handle hangs on the vertex where
        // that run begins.
        h.inX = piece.x2 - X(nextEdge);
        h.inY = piece.y2 - Y(nextEdge);
        h.startX = piece.x0;
        h.startY = piece.y0;
        handles[size_t(r)] = h;
    }

    std::vector<Vertex*> made(static_cast<size_t>(m), nullptr);
    for (int r = 0; r < m; ++r) {
        const OutlineRun& run = runs[r];
        // A Bezier run's vertex sits at the start of the cut curve rather than at the polygon
        // point, as its outgoing handle was measured from there.
        double x = X(run.firstEdge), y = Y(run.firstEdge);
        if (handles[size_t(r)]) {
            x = handles[size_t(r)]->startX;
            y = handles[size_t(r)]->startY;
        }
        const Vertex::Form form =
            run.arc >= 0 ? Vertex::ArcForm : (handles[size_t(r)] ? Vertex::BezierForm : Vertex::LineForm);
        made[size_t(r)] = c->addVertex(x, y, Vertex::OutlinePoint, form, Vertex::PlainJoin, nullptr);
    }
    c->updateVertices(false);

    // Handles, kept from the automatic handle pass.
    std::vector<std::optional<std::pair<double, double>>> incoming(static_cast<size_t>(m));
    for (int r = 0; r < m; ++r) {
        if (!handles[size_t(r)])
            continue;
        const int nr = (r + 1) % m;
        Vertex* v = made[size_t(r)];
        Vertex* w = made[size_t(nr)];
        // The handle arriving at w shapes this segment too, so w leaves the automatic handles even
        // when its own run is a line or an arc.
        if (v)
            v->autoHandles = false;
        if (w)
            w->autoHandles = false;
        if (v && v->nextHandle)
            ConsPoint::moveToXY(v->nextHandle, handles[size_t(r)]->outX, handles[size_t(r)]->outY, SolveInteractive,
                                nullptr);
        if (v)
            v->autoHandles = false;
        incoming[size_t(nr)] = std::make_pair(handles[size_t(r)]->inX, handles[size_t(r)]->inY);
    }
    // Applied once before the arcs and the closing, and again after them, so that the stored
    // incoming handles are the values that remain.
    auto applyIncoming = [&] {
        for (int r = 0; r < m; ++r) {
            Vertex* w = made[size_t(r)];
            if (!w || !incoming[size_t(r)] || !w->prevHandle)
                continue;
            ConsPoint::moveToXY(w->prevHandle, incoming[size_t(r)]->first, incoming[size_t(r)]->second,
                                SolveInteractive, nullptr);
            w->autoHandles = false;
        }
    };
    applyIncoming();

    // Arc centres and directions.
    for (int r = 0; r < m; ++r) {
        const OutlineRun& run = runs[r];
        Vertex* v = made[size_t(r)];
        if (run.arc < 0 || !v)
            continue;
        const CarvingArc& a = arcs[run.arc];
        v->setCenter(a.cx, a.cy, false, nullptr, true);
        // The number of edges in the run, taken modulo n because a run may pass the ring's end. A
        // single run round the whole ring gives 0, and the point next to its start is used below.
        const int span = (runs[(r + 1) % m].firstEdge - run.firstEdge + n) % n;
        const int h = span / 2;
        // A point part of the way along the run: three points on for a run of six edges, the very
        // next point for fewer than four.
        const int mid = (run.firstEdge + (h < 2 ? 1 : h)) % n;
        const double sx = X(run.firstEdge), sy = Y(run.firstEdge);
        // The sign of this cross product tells which way the polygon goes round the centre. The
        // arc's direction is taken from it and not from the source arc, as the polygon may run
        // along that arc backwards.
        const double cross = (sx - a.cx) * (Y(mid) - a.cy) - (sy - a.cy) * (X(mid) - a.cx);
        v->reverseArc(cross < 0);
    }

    if (!c->setAutoClose(true))
        c->updateVertices(true);
    applyIncoming();

    // A diagnostic pass that changes nothing: it logs Bezier runs whose incoming handle still has
    // zero length after the last update.
    for (int r = 0; r < m; ++r) {
        const int pr = (r + m - 1) % m;
        Vertex* w = made[size_t(r)];
        const OutlineRun& prev = runs[pr];
        if (!w || prev.bezier < 0 || !w->prevHandle || w->prevHandle->x != 0 || w->prevHandle->y != 0)
            continue;
        const auto wanted = incoming[size_t(r)].value_or(std::make_pair(0.0, 0.0));
        qWarning("reconstructCarving: bezier run %d ends on a ZERO control point at vertex %d of %d%s -- "
                 "hasPrevCP=%d wanted(%.3f,%.3f) bezIdx=%d t %.4f..%.4f rev=%d -- that quarter will flatten",
                 pr, r, m, r == 0 ? " (the CLOSING segment)" : "", incoming[size_t(r)] ? 1 : 0, wanted.first,
                 wanted.second, prev.bezier, prev.startT, prev.endT, prev.reversed ? 1 : 0);
    }

    c->setSelected(true, true);
    return c;
}
