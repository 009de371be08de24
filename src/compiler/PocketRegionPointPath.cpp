// Pocket clearing: mask, wall band, area labels, loop rounds, linking and
// depth passes.
#include "compiler/PocketRegionPointPath.h"

#include "bits/Bit.h"
#include "geometry/Rounding.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using Pocket::Loop;
using Pocket::P3;
using TykMath::Point2d;

namespace {

// Lengths here are in mask cells. Tiny decides whether a connector has any length to bow or blend;
// TinyStep is the shortest step that may be divided by its own length to get a direction.
constexpr double Tiny = 0.000001;
constexpr double TinyStep = 0.000000001;

// Both arguments must be unit vectors. Rounding can push their dot product just past 1, where acos
// would give NaN, hence the clamp. The result is unsigned, 0 to 180 degrees: (1, 0) against (0, 1)
// gives 90, whichever side the turn is to.
double angleBetween(double ax, double ay, double bx, double by)
{
    const double dot = std::clamp(ax * bx + ay * by, -1.0, 1.0);
    return std::acos(dot) * 180.0 / std::numbers::pi;
}

} // namespace

// The exact walls, the wall allowance and the outline offset are not taken here. They start empty
// and 0, so the owner has to set them before the first getPaths, or call markDirty after setting
// them later.
PocketRegionPointPath::PocketRegionPointPath(const Polylines& loops, Bit* b, double d, double pass, double step,
                                             Strategy s)
    : PointPath(loops), bit(b), depth(d), maxPassDepth(pass), stepOver(step), strategy(s)
{
}

PocketRegionPointPath::~PocketRegionPointPath() = default;

Path* PocketRegionPointPath::reversePath(const Path* path, int scale)
{
    return Pocket::toPath(Pocket::reversed(Pocket::pathPoints(*path)), scale);
}

PathList PocketRegionPointPath::getPaths(int scale, double unitsPerInch, bool multiPass, bool ccw,
                                         bool roughing) const
{
    // The cache is keyed by scale alone. After a change to a field, or to unitsPerInch, multiPass,
    // ccw or roughing, markDirty has to come first, otherwise the list built for the earlier
    // values is returned.
    if (!m_dirty && scale == m_scale)
        return m_paths;
    m_paths.clear();
    m_report = LinkReport();
    m_error.clear();
    m_scale = scale;
    // Cleared before the checks below, so a failed build is cached as well: the empty list comes
    // back without another log line until markDirty or a call at another scale.
    m_dirty = false;
    if (!Pocket::liveBit(bit)) {
        // Without a bit there is no radius to keep off the wall.
        bit = nullptr;
        m_error = QStringLiteral("pocket: no bit, no clearing paths");
        qWarning().noquote() << m_error;
        return m_paths;
    }

    // 1. Cell coordinates.
    const double res = Pocket::maskResolution(unitsPerInch);
    // Cells per board unit. With res 200 and 1000 units per inch, k is 0.2 and a point at 500
    // lands at 100; depthPasses gets the inverse, unitsPerInch / res, to go back.
    const double k = res / unitsPerInch;
    const Polylines loops = Pocket::scaled(m_polylines, k, true);
    const Polylines walls = Pocket::scaled(wallLoops, k, false);

    // 2. Radius, clearance and stepover in cells.
    const double r = bit->width(float(depth)) * 0.5 * res;
    // Clearance from the outline in cells. A bit 0.25 in wide at this depth on a 128-cell mask
    // gives r = 16 and R = 16; a wall allowance of 0.03125 in adds 4, making 20. A nonzero
    // outlineOffset replaces both terms: 0.125 in gives 16 - 1 = 15.
    const int R = TykMath::roundHalfAway(outlineOffset != 0 ? outlineOffset * res - 1 : wallAllowance * res + r);
    // A stepover of 0 would put one loop on every ring of cells. Loops lie
    // S + 1 cells apart (the next is traced beyond the S cleared), the first
    // a cell off the exact wall, and the bit reaches a little under r cells
    // each way: on a coarse mask the rounding would leave a ring of floor
    // between two loops, so the stepover is held to 2r - 3 cells there.
    const int S = std::max(1, std::min(static_cast<int>(std::ceil(r * stepOver / 100.0)),
                                       static_cast<int>(std::floor(2 * r - 3))));
    const QString roughingNote = wallAllowance > 0 ? QStringLiteral(" (roughing: wall allowance %1 in = %2 px)")
                                                         .arg(wallAllowance, 0, 'f', 4)
                                                         .arg(wallAllowance * res, 0, 'f', 1)
                                                   : QString();
    qDebug().noquote() << QString::asprintf("Bit Radius = %d, stepOver = %d", R, S) + roughingNote;
    // The inner loops' smoothing tolerance is a length on the 128-cell mask,
    // and no more than the bit's reach leaves between two loops S + 1 cells
    // apart: a loop smoothed further off its trace leaves floor uncut.
    const double inner =
        std::max(0.5, std::min((outlineOffset != 0 ? 1.5 : 5.0) * std::min(1.0, res / 128.0), 2 * r - 2 - S));

    // 3, 4. Grid and mask.
    Pocket::Grid grid;
    // R can be negative when a small or negative outlineOffset is set, so it is held at 0 here and
    // the second argument never falls below 2. With R = 16 it is 34.
    if (!grid.build(loops, 2 * std::max(R, 0) + 2, nullptr)) {
        m_error = QStringLiteral("pocket: region too large or empty (over %1 cells), no clearing paths")
                      .arg(Pocket::CellBudget);
        qWarning().noquote() << m_error;
        return m_paths;
    }
    qDebug().noquote() << QString::asprintf("maskBB: l:%d, t:%d, w:%d, h:%d", grid.rect.x1, grid.rect.y1, grid.w,
                                            grid.h);

    // 5. The band the centre must not enter.
    qDebug().noquote() << "generating mask using fast (exclusion) method";
    // One cell more than the clearance. This is the cell by which the first trace lies inside the
    // exact wall, and the S + 2 test further down counts on it.
    grid.growWallBand(R + 1);

    // 6. Separate areas.
    const unsigned labels = grid.labelAreas([](int) { return true; });
    // From here on 1 is the mark a trace leaves on its cells, so cells that already hold it are
    // turned into 3, the value that the tracing and clearing below treat as no longer part of the
    // pocket.
    grid.replace(1, 3);
    // The rounds below overwrite an area's cells with 3 as they clear it. Linking must still know
    // which cells belonged to the area, so it gets this copy taken before any clearing; against
    // the worked grid, connectors over cleared floor would count as outside and be lifted.
    const Pocket::Grid areas = grid;
    qDebug().noquote() << QString::asprintf("have %u pockets", labels);

    // 7. Loops per area, round after round inward.
    std::vector<Loop> working;
    // Areas are numbered consecutively from 4, above the working values 1 and 3. Clearing tests
    // for this label, so the rounds of one area leave the cells of the others alone.
    for (unsigned label = 4; label < 4 + labels; ++label) {
        std::vector<Loop> list;
        // The area's wall cells (valued label, a four-neighbour valued 3), in
        // index order. A round traces from them alone: only they start a
        // trace, a trace steps only onto them, and no cell becomes one until
        // the stepover is cleared. The clearing then changes cells only near
        // the traced ones, so the next round's walls are the old ones left
        // and the new ones beside what it changed: each round costs what it
        // traces and clears, not the whole grid.
        std::vector<int> wall;
        for (int i = 0; i < grid.w * grid.h; ++i)
            if (grid.isWall(i, label))
                wall.push_back(i);
        int boundaryCells = int(wall.size());
        // Round 0 traces every contour it finds, outer edge and islands alike, before anything is
        // cleared. Each later round traces one loop, clears around it and starts again, so if the
        // area has split into pieces, they are picked up in successive rounds.
        for (int round = 0;; ++round) {
            bool traced = false;
            // Ends a trace once it has nearly closed. With S = 13 and 200 wall cells it stops at
            // 187 cells, or as soon as it holds more than 13 and its end is less than 7 cells from
            // its start. boundaryCells is captured by reference, so the count is the current
            // round's; when it is S or less, the trace stops at once.
            const auto stop = [&](const std::vector<int>& t) {
                if (int(t.size()) >= boundaryCells - S)
                    return true;
                const int half = (S + 1) / 2;
                const int dc = grid.col(t.back()) - grid.col(t.front());
                const int dr = grid.row(t.back()) - grid.row(t.front());
                return int(t.size()) > S && dc * dc + dr * dr < half * half;
            };
            for (const int i : wall) {
                bool endRound = false;
                for (int d = 0; d < 4; ++d) {
                    // A trace started from an earlier wall cell, or from another side of this one,
                    // may have marked the cell since the wall list was made.
                    if (grid.cells[size_t(i)] != label)
                        break;
                    const int j = grid.neighbour(i, d);
                    if (j < 0 || grid.cells[size_t(j)] != 3)
                        continue;
                    // Set even when the loop turns out too short to keep. Its cells are still
                    // cleared below, which lets the rounds go on past such a scrap.
                    traced = true;
                    const Loop loop = Pocket::traceLoop(grid, grid.trace(i, label, stop), ccw);
                    // Only the first round drops short loops: with R = 16 a loop of length 10 is
                    // not cut there, while later rounds keep loops of whatever length.
                    if (Pocket::loopLength(loop) >= (round == 0 ? R : 0)) {
                        Loop exact;
                        // The owner's exact walls fit the clearance derived from the bit, so they
                        // are considered only without an outlineOffset, and only for the loops
                        // next to the wall.
                        if (round == 0 && outlineOffset == 0)
                            exact = exactWall(walls, loop, ccw);
                        if (!exact.empty()) {
                            // With r = 16 and S = 13 the test below compares 15 with 30 and the
                            // exact wall is enough; with r = 3 and S = 3 it compares 5 with 4 and
                            // the traced loop is added.
                            list.push_back(exact);
                            // The next loop is traced S + 1 cells inside the
                            // traced one, which lies a cell inside the exact
                            // wall: where the bit cannot span that, the traced
                            // loop is cut as well.
                            if (S + 2 > 2 * r - 2)
                                list.push_back(Pocket::smoothLoop(loop, scale, 0.5));
                        } else {
                            // The first loop shapes the finished wall, so it stays within half a
                            // cell of its trace. Inner loops may be smoother: at res 128 with r =
                            // 16 and S = 13 the limit is min(5, 17) = 5 cells, but with r = 4 and
                            // S = 4 it is min(5, 2) = 2.
                            const double tolerance = round == 0 ? 0.5 : inner;
                            list.push_back(Pocket::smoothLoop(loop, scale, tolerance));
                        }
                    }
                    if (round > 0) {
                        endRound = true;
                        break;
                    }
                }
                if (endRound)
                    break;
            }
            // The only way out of the rounds: no cell of this label borders a 3 any more, so
            // nothing is left to trace.
            if (!traced)
                break;
            // Clear the stepover around what was traced: the cells the traces
            // left valued 1, all of them wall cells of the round.
            std::vector<int> marked;
            // Collected before the clearing starts, because that turns the 1s into 3s and the
            // centres of the discs would be lost.
            for (const int i : wall)
                if (grid.cells[size_t(i)] == 1)
                    marked.push_back(i);
            std::vector<int> next;
            // Wall cells that no trace touched this round stay candidates for the next one, such
            // as those of a contour not reached yet.
            for (const int i : wall)
                if (grid.cells[size_t(i)] == label)
                    next.push_back(i);
            // Clears a disc of radius S around each traced cell. With S = 1 that is the cell and
            // its four neighbours, with S = 2 it is 13 cells.
            for (int i : marked) {
                const int c0 = grid.col(i), r0 = grid.row(i);
                for (int dy = -S; dy <= S; ++dy) {
                    const int row = r0 + dy;
                    if (row < 0 || row >= grid.h)
                        continue;
                    for (int dx = -S; dx <= S; ++dx) {
                        const int col = c0 + dx;
                        if (col < 0 || col >= grid.w || dx * dx + dy * dy > S * S)
                            continue;
                        const int k = grid.index(col, row);
                        unsigned& v = grid.cells[size_t(k)];
                        if (v == label || v == 1) {
                            v = 3;
                            // A neighbour still carrying the label may now be a wall cell. It may
                            // also be cleared by a later disc or be pushed several times, which
                            // the unique and isWall passes below sort out.
                            for (int d = 0; d < 4; ++d) {
                                const int j = grid.neighbour(k, d);
                                if (j >= 0 && grid.cells[size_t(j)] == label)
                                    next.push_back(j);
                            }
                        }
                    }
                }
            }
            // Sorting restores index order, so the next round starts from the same cell a scan of
            // the whole grid would reach first; it also brings duplicates together for unique.
            std::sort(next.begin(), next.end());
            next.erase(std::unique(next.begin(), next.end()), next.end());
            wall.clear();
            for (const int i : next)
                if (grid.isWall(i, label))
                    wall.push_back(i);
            boundaryCells = int(wall.size());
        }
        Loop linked = link(list, label, res, areas);
        // The list runs from the wall inward and link keeps that order, so turning the linked path
        // round is enough to start at the innermost loop.
        if (strategy == 0)
            linked = Pocket::reversed(linked);
        working.push_back(std::move(linked));
    }

    // 10 to 12. Back to board units, then the depth passes.
    qDebug().noquote() << QString::asprintf("workingPathList has %d paths", int(working.size()));
    // Roughing stops cleanDepth short of the floor. With depth 0.25, cleanDepth 0.02 and 1000
    // units per inch, the roughing total is 230 and the finishing total 250.
    const double total = (depth - (roughing ? bit->description.cleanDepth : 0.0)) * unitsPerInch;
    m_paths = Pocket::depthPasses(working, scale, unitsPerInch / res, total, maxPassDepth * unitsPerInch,
                                  multiPass);
    return m_paths;
}

// Picks the wall whose points lie closest to the trace on average, then accepts it only within the
// tolerance. An empty result tells getPaths to use the smoothed trace instead.
Loop PocketRegionPointPath::exactWall(const Polylines& walls, const Loop& traced, bool ccw) const
{
    if (traced.size() < 8 || walls.isEmpty())
        return {};
    // Sorts traced points into 4-cell squares, so each wall point is compared with nearby ones
    // only. floor rather than truncation keeps negative coordinates apart: -1 goes to square -1,
    // not to 0 along with 1.
    const auto bucket = [](double x, double y) {
        return qMakePair(int(std::floor(x / 4)), int(std::floor(y / 4)));
    };
    QHash<QPair<int, int>, QList<int>> buckets;
    for (int i = 0; i < int(traced.size()); ++i)
        buckets[bucket(traced[size_t(i)].x, traced[size_t(i)].y)].append(i);

    int winner = -1;
    double bestMean = 0, bestWorst = 0;
    for (int w = 0; w < walls.size(); ++w) {
        const QList<Point2d>& wall = walls[w];
        if (wall.size() < 8)
            continue;
        double sum = 0, worst = 0;
        bool given = false;
        for (const Point2d& p : wall) {
            const auto [bx, by] = bucket(p.x, p.y);
            double best = std::numeric_limits<double>::infinity();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const auto it = buckets.constFind(qMakePair(bx + dx, by + dy));
                    if (it == buckets.constEnd())
                        continue;
                    for (int i : *it)
                        best = std::min(best, std::hypot(traced[size_t(i)].x - p.x, traced[size_t(i)].y - p.y));
                }
            // The nine squares searched hold every traced point within 4 cells. Finding none means
            // this wall point is farther off than that, and the whole wall is ruled out, however
            // well its other points fit.
            if (!std::isfinite(best)) {
                given = true;
                break;
            }
            sum += best;
            worst = std::max(worst, best);
        }
        if (given)
            continue;
        const double mean = sum / wall.size();
        if (winner < 0 || mean < bestMean) {
            winner = w;
            bestMean = mean;
            bestWorst = worst;
        }
    }

    // Used for the log messages only. An empty set of points gives an inverted box of infinities.
    const auto boxOf = [](const auto& points) {
        double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
        for (const auto& p : points) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return std::array<double, 4>{x0, y0, x1, y1};
    };
    const std::array<double, 4> tb = boxOf(traced);
    if (winner < 0) {
        QList<Point2d> all;
        for (const QList<Point2d>& wall : walls)
            all += wall;
        const std::array<double, 4> cb = boxOf(all);
        qDebug().noquote() << QString::asprintf(
            "pocket: no computed loop matched the trace -- computed bbox [%.1f,%.1f..%.1f,%.1f] (%d loop(s)), "
            "traced bbox [%.1f,%.1f..%.1f,%.1f]",
            cb[0], cb[1], cb[2], cb[3], int(walls.size()), tb[0], tb[1], tb[2], tb[3]);
        return {};
    }
    const double tol = Pocket::switches().wallTolerance;
    const std::array<double, 4> cb = boxOf(walls[winner]);
    // Both limits must hold, as a good mean can hide one bad stretch. With a tolerance of 2 cells,
    // a mean of 1 and a worst of 4.5 pass, while a worst of 5 exceeds 4.8 and is refused.
    if (bestMean > tol || bestWorst > tol * 2.4) {
        const double cw = cb[2] - cb[0], ch = cb[3] - cb[1], tw = tb[2] - tb[0], th = tb[3] - tb[1];
        qDebug().noquote() << QString::asprintf(
            "pocket: computed wall rejected (mean %.2f px, worst %.2f px) -- tracing instead; computed bbox "
            "%.1fx%.1f, traced bbox %.1fx%.1f (computed is %+.2f x %+.2f px)",
            bestMean, bestWorst, cw, ch, tw, th, cw - tw, ch - th);
        return {};
    }
    Loop out;
    for (const Point2d& p : walls[winner])
        out.push_back({p.x, p.y, 0});
    const double sum = Pocket::closedSum(out);
    // A loop whose sum is exactly 0 is kept as it is for ccw and reversed otherwise.
    if (ccw ? sum < 0 : sum >= 0)
        out = Pocket::reversed(out);
    qDebug().noquote() << QString::asprintf(
        "pocket: wall computed, not traced -- %d points, agrees with the trace to %.2f px mean / %.2f px worst",
        int(out.size()), bestMean, bestWorst);
    return out;
}

// Joins an area's loops in list order into one path and empties the list. z is a flag here, not a
// depth: 1 for a point to be cut, 0 for one passed at the surface.
Loop PocketRegionPointPath::link(std::vector<Loop>& loops, unsigned label, double res,
                                 const Pocket::Grid& area) const
{
    Loop path;
    if (loops.empty())
        return path;
    const auto inPocket = [&](double x, double y) { return area.holds(x, y, label); };
    const auto put = [&](double x, double y, double z) { path.push_back({x, y, z}); };

    for (const P3& p : loops.front())
        put(p.x, p.y, 1);
    int connectors = 0, bowed = 0, straight = 0, lifted = 0, notTangent = 0, transitions = 0;
    double lengthSum = 0, bowSum = 0, bowMax = 0, inSum = 0, inWorst = 0, outSum = 0, outWorst = 0;
    QString lastReason;
    bool previousBridgedAtStart = false;
    // The first loop must have at least one point; later empty loops are skipped.
    P3 previousFirst = loops.front().front();

    for (size_t li = 1; li < loops.size(); ++li) {
        const Loop& loop = loops[li];
        if (loop.empty())
            continue;
        // A bridged gap ends a little short of the loop's first point, so a loop entered at index
        // 0 hands over from that point itself; otherwise the connector starts at the last point
        // written.
        const P3 a = previousBridgedAtStart ? previousFirst : path.back();
        size_t entry = 0;
        double best = std::numeric_limits<double>::infinity();
        // The loop is entered at its point nearest to the connector's start; among equals the
        // first wins.
        for (size_t i = 0; i < loop.size(); ++i) {
            const double dd = std::hypot(loop[i].x - a.x, loop[i].y - a.y);
            if (dd < best) {
                best = dd;
                entry = i;
            }
        }
        const P3 b = loop[entry];
        const double d = best;
        ++connectors;
        lengthSum += d;

        // Bowed (or straight) connector that stays in the pocket where it can.
        double bow = 0;
        double nx = 0, ny = 0;
        const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
        if (d > Tiny) {
            nx = -(b.y - a.y) / d;
            ny = (b.x - a.x) / d;
            // Tries a bow of 0.3 of the length to one side, then the other, testing only the
            // middle of the arc. If both fall outside the pocket, the bow stays 0 and the
            // connector is straight.
            const double bb = 0.3 * d;
            if (inPocket(mx + nx * bb, my + ny * bb))
                bow = bb;
            else if (inPocket(mx - nx * bb, my - ny * bb))
                bow = -bb;
        }
        if (bow != 0) {
            ++bowed;
            bowSum += std::abs(bow);
            bowMax = std::max(bowMax, std::abs(bow));
        } else {
            ++straight;
        }
        // A quadratic curve reaches half way to its control point, so the control point is set at
        // twice the bow. For d = 20 the bow is 6, the control point lies 12 off the chord and the
        // curve passes 6 off it.
        const double qx = mx + 2 * bow * nx, qy = my + 2 * bow * ny;

        // Tangent hand-off from the incoming step into the loop's direction.
        bool tangent = false;
        double h = 0, uix = 0, uiy = 0, uox = 0, uoy = 0;
        QString reason;
        if (d > Tiny) {
            if (path.size() < 2) {
                reason = QStringLiteral("no previous direction");
            } else if (!Pocket::switches().smoothLink) {
                reason = QStringLiteral("disabled by HB_POCKET_SMOOTH_LINK=0");
            } else {
                const P3& p0 = path[path.size() - 2];
                const P3& p1 = path.back();
                const double li2 = std::hypot(p1.x - p0.x, p1.y - p0.y);
                if (li2 < TinyStep) {
                    reason = QStringLiteral("incoming step too short");
                } else if (entry + 1 >= loop.size()) {
                    // Entering at the loop's last point leaves no following step to take a
                    // direction from, so the connector falls back to the quadratic curve.
                    reason = QStringLiteral("no next point on the loop");
                } else {
                    uix = (p1.x - p0.x) / li2;
                    uiy = (p1.y - p0.y) / li2;
                    const P3& nxp = loop[entry + 1];
                    const double lo = std::hypot(nxp.x - b.x, nxp.y - b.y);
                    if (lo < TinyStep) {
                        reason = QStringLiteral("outgoing step too short");
                    } else {
                        uox = (nxp.x - b.x) / lo;
                        uoy = (nxp.y - b.y) / lo;
                        const int n = std::max(static_cast<int>(d), 16);
                        // Walks the cubic curve for one handle length and refuses it if a sample
                        // before the end leaves the pocket, one step turns more than 60 degrees,
                        // or the turns add up to more than 120. The total is unsigned, so an
                        // S-bend cannot cancel itself out.
                        const auto passes = [&](double handle) {
                            const double c1x = a.x + handle * uix, c1y = a.y + handle * uiy;
                            const double c2x = b.x - handle * uox, c2y = b.y - handle * uoy;
                            double px = a.x, py = a.y, dirX = uix, dirY = uiy, turned = 0;
                            for (int j = 1; j <= n; ++j) {
                                const double t = double(j) / n, s = 1 - t;
                                const double x = s * s * s * a.x + 3 * s * s * t * c1x + 3 * s * t * t * c2x +
                                                 t * t * t * b.x;
                                const double y = s * s * s * a.y + 3 * s * s * t * c1y + 3 * s * t * t * c2y +
                                                 t * t * t * b.y;
                                if (j < n && !inPocket(x, y))
                                    return false;
                                const double sl = std::hypot(x - px, y - py);
                                if (sl >= TinyStep) {
                                    const double ux = (x - px) / sl, uy = (y - py) / sl;
                                    const double turn = angleBetween(dirX, dirY, ux, uy);
                                    turned += turn;
                                    if (turn > 60 || turned > 120)
                                        return false;
                                    dirX = ux;
                                    dirY = uy;
                                }
                                px = x;
                                py = y;
                            }
                            return true;
                        };
                        // Long handles give the gentlest curve and are tried first. For d = 30
                        // they run 10, 6.25, 3.9 and so on down to 0.23, nine in all, and the
                        // first that passes is used.
                        for (h = d / 3; h > d / 200; h /= 1.6)
                            if (passes(h)) {
                                tangent = true;
                                break;
                            }
                        if (!tangent)
                            reason = QStringLiteral("every handle length left the pocket or folded back");
                    }
                }
            }
        }
        if (d > Tiny && !tangent) {
            ++notTangent;
            lastReason = reason;
        }

        // The connector's points, lifted where they leave the pocket.
        const int m = std::max(static_cast<int>(d), 2);
        double firstX = 0, firstY = 0, lastX = a.x, lastY = a.y, prevX = a.x, prevY = a.y;
        for (int j = 1; j <= m; ++j) {
            const double t = double(j) / m, s = 1 - t;
            double x, y;
            if (tangent) {
                const double c1x = a.x + h * uix, c1y = a.y + h * uiy;
                const double c2x = b.x - h * uox, c2y = b.y - h * uoy;
                x = s * s * s * a.x + 3 * s * s * t * c1x + 3 * s * t * t * c2x + t * t * t * b.x;
                y = s * s * s * a.y + 3 * s * s * t * c1y + 3 * s * t * t * c2y + t * t * t * b.y;
            } else {
                // With no bow the control point is the midpoint of a and b, and this formula
                // yields the straight line between them.
                x = s * s * a.x + 2 * s * t * qx + t * t * b.x;
                y = s * s * a.y + 2 * s * t * qy + t * t * b.y;
            }
            const bool inside = inPocket(x, y);
            if (!inside)
                ++lifted;
            put(x, y, inside ? 1 : 0);
            if (j == 1) {
                firstX = x - a.x;
                firstY = y - a.y;
            }
            lastX = x - prevX;
            lastY = y - prevY;
            prevX = x;
            prevY = y;
        }
        // Gathers the angles at both ends of the connector for the log; the path itself is already
        // written.
        if (path.size() >= 2 && d > Tiny) {
            const double fl = std::hypot(firstX, firstY), ll = std::hypot(lastX, lastY);
            if (uix * uix + uiy * uiy > 0 && fl > TinyStep && ll > TinyStep && uox * uox + uoy * uoy > 0) {
                const double ain = angleBetween(uix, uiy, firstX / fl, firstY / fl);
                const double aout = angleBetween(lastX / ll, lastY / ll, uox, uoy);
                inSum += ain;
                outSum += aout;
                inWorst = std::max(inWorst, ain);
                outWorst = std::max(outWorst, aout);
                ++transitions;
            }
        }

        // The loop from its entry point round to just before it.
        put(b.x, b.y, 1);
        for (size_t i = entry + 1; i < loop.size(); ++i)
            put(loop[i].x, loop[i].y, 1);
        const P3& first = loop.front();
        const P3& last = loop.back();
        const double gap = std::hypot(first.x - last.x, first.y - last.y);
        const bool bridged = gap > 8;
        if (bridged) {
            // Fills a gap wider than 8 cells with points one cell apart, lifting those outside the
            // pocket. A gap of 10 gets nine points, and neither end is repeated.
            for (int j = 1; j < gap; ++j) {
                const double x = last.x + (first.x - last.x) * j / gap;
                const double y = last.y + (first.y - last.y) * j / gap;
                put(x, y, inPocket(x, y) ? 1 : 0);
            }
        }
        // Completes the turn with the points before the entry, so the loop ends next to where it
        // was entered.
        if (entry != 0)
            for (size_t i = 0; i < entry; ++i)
                put(loop[i].x, loop[i].y, 1);
        // Entered elsewhere, the loop ends at the point before the entry, so its first point is no
        // longer where the bit stands and must not start the next connector.
        previousBridgedAtStart = bridged && entry == 0;
        previousFirst = first;
    }

    // Added rather than assigned: link runs once per area, and getPaths resets the report at the
    // start of each rebuild.
    m_report.loops += int(loops.size());
    m_report.connectors += connectors;
    m_report.bowed += bowed;
    m_report.straight += straight;
    m_report.lifted += lifted;
    m_report.notTangent += notTangent;
    if (!lastReason.isEmpty())
        m_report.lastReason = lastReason;

    // Dividing by res turns cells into inches for the log, and the count checks avoid dividing by
    // 0 for an area with a single loop.
    const double mean = connectors ? lengthSum / connectors / res : 0;
    const double bowMean = bowed ? bowSum / bowed / res : 0;
    qDebug().noquote() << QString::asprintf(
        "pocket %u: %d loop(s), %d inter-loop connector(s) at %.0f dpi mask -- %d bowed (connector mean %.4f in, "
        "bow mean %.4f in, max %.4f in), %d straight (both bow sides outside the pocket), %d bow point(s) lifted "
        "to the surface",
        label, int(loops.size()), connectors, res, bowed, mean, bowMean, bowMax / res, straight, lifted);
    if (notTangent > 0)
        qDebug().noquote() << QString::asprintf(
            "   loop hand-off: %d of %d connector(s) could not be made tangent (last reason: %s)", notTangent,
            connectors, lastReason.isEmpty() ? "?" : qPrintable(lastReason));
    if (transitions > 0)
        qDebug().noquote() << QString::asprintf("   loop hand-off: tangent break entering the connector mean "
                                                "%.1f deg (worst %.1f), leaving it mean %.1f deg (worst %.1f) "
                                                "over %d transition(s)",
                                                inSum / transitions, inWorst, outSum / transitions, outWorst,
                                                transitions);
    loops.clear();
    return path;
}
