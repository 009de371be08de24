// Cut-out completion at the carve band of a tile board: a cut-out crossing a
// band edge is replaced by its part inside the band, each piece gets a full
// set of holding tabs, routing moves onto open rout carvings along the
// source's edges, and a tile left without cut-outs can be given support cuts.
#include "board/BandCutOuts.h"
#include "board/Board.h"

#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "geometry/Path.h"
#include "paths/ClipperUtils.h"
#include "paths/SmPath.h"
#include "paths/ops/Boolean.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using TykMath::Point2d;

namespace BandCutOuts {

// Returns the run number of the nearest segment, not its position in the list, and -1 for an empty
// list. When two are equally near, the earlier one wins.
int nearestSegmentIndex(const QList<NumberedSegment>& segments, const QPointF& p)
{
    int run = -1;
    double best = std::numeric_limits<double>::infinity();
    for (const NumberedSegment& s : segments) {
        const double dx = s.b.x() - s.a.x(), dy = s.b.y() - s.a.y();
        const double len2 = dx * dx + dy * dy;
        // Two equal samples in a row make a segment of no length: it stands
        // for its start point.
        double u = len2 > 0 ? ((p.x() - s.a.x()) * dx + (p.y() - s.a.y()) * dy) / len2 : 0.0;
        // Keeps the nearest point on the segment. For a segment from (0,0) to (10,0) and the point
        // (14,3), u is cut from 1.4 to 1 and the squared distance is 16 + 9 = 25.
        u = std::clamp(u, 0.0, 1.0);
        const double qx = s.a.x() + u * dx - p.x(), qy = s.a.y() + u * dy - p.y();
        const double d2 = qx * qx + qy * qy;
        if (d2 < best) {
            best = d2;
            run = s.run;
        }
    }
    return run;
}

namespace {

// Divides the grid points by the path's scale to get plain coordinates. A scale of zero or less is
// treated as 1.
QList<QPointF> pathPoints(const Path& path)
{
    QList<QPointF> out;
    if (path.isEmpty())
        return out;
    const double s = path.scale() > 0 ? path.scale() : 1;
    const std::vector<Path::GridPoint> points = path.gridPoints();
    out.reserve(static_cast<qsizetype>(points.size()));
    for (const Path::GridPoint& g : points)
        out.append(QPointF(g.x / s, g.y / s));
    return out;
}

QList<QPointF> sampledPoints(SmPath* path)
{
    QList<QPointF> out;
    if (!path)
        return out;
    const long n = path->sampleCount();
    out.reserve(n);
    for (long i = 0; i < n; ++i) {
        double x = 0, y = 0;
        path->getPoint(i, x, y);
        out.append(QPointF(x, y));
    }
    return out;
}

} // namespace

// Gives an empty list for a null carving or one without a path. The callers here use the points as
// a polygon for inside tests.
QList<QPointF> outlinePolygon(Carving* carving)
{
    SmPath* path = carving ? carving->getSmPath() : nullptr;
    if (!path)
        return {};
    Path raster(1);
    path->convertToOld(&raster);
    return pathPoints(raster);
}

// Even-odd test: each edge crossed to the right of the point flips the answer. The list needs no
// repeated end point, because j starts at the last one. In a square from 0 to 10, the point (5,5)
// crosses just the edge at x 10, so it is inside.
bool pointInPolygon(const QList<QPointF>& polygon, const QPointF& p)
{
    bool inside = false;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[j];
        // An edge takes part when its ends lie on different sides of p.y, so a corner shared by
        // two edges is not counted twice on the way through. Level edges fail this test, which
        // also keeps the division from getting a zero.
        if ((a.y() > p.y()) != (b.y() > p.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

// Tells on which side of the polygon the cut's inset puts the tool path. The return value says
// whether that could be found out. On false, inside is left as it was, so callers must check the
// result first.
bool offsetLandsInside(Carving* carving, const QList<QPointF>& polygon, bool& inside)
{
    Cut* cut = carving ? carving->currentCut : nullptr;
    if (!cut || polygon.size() <= 2 || double(cut->inset) == 0)
        return false;
    SmPath* path = carving->getSmPath();
    if (!path)
        return false;
    const double inset = cut->inset;
    Path out(1);
    // The size and the sign of the inset are passed separately. The middle point of the offset
    // path then stands for the whole path.
    path->offset(std::fabs(inset), inset > 0, &out, true, false);
    const QList<QPointF> points = pathPoints(out);
    if (points.size() <= 2)
        return false;
    inside = pointInPolygon(polygon, points[points.size() / 2]);
    return true;
}

// Finds the stretches of an outline that lie along the low or high band edge, within t. Touching
// pieces are joined: with t 0.1 the spans 0-5, 5-9 and 20-30 become the seams 0-9 and 20-30. The
// seam takes the exact edge as its height, not that of the samples.
QList<Seam> findSeams(const QList<QPointF>& p, const Band& band, double t)
{
    QList<Seam> seams;
    for (const int edge : {band.low, band.high}) {
        QList<QPair<double, double>> spans;
        for (qsizetype i = 0; i + 1 < p.size(); ++i) {
            const QPointF& a = p[i];
            const QPointF& b = p[i + 1];
            if (std::fabs(a.y() - edge) <= t && std::fabs(b.y() - edge) <= t && a.x() != b.x())
                spans.append({std::min(a.x(), b.x()), std::max(a.x(), b.x())});
        }
        // The merge below looks at the last seam alone, which works because the spans are in order
        // of their start.
        std::sort(spans.begin(), spans.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        QList<Seam> merged;
        for (const auto& s : std::as_const(spans)) {
            // The larger end is kept because a span can lie within the one before it: 0-10
            // followed by 2-5 must still end at 10.
            if (!merged.isEmpty() && s.first <= merged.last().end + t)
                merged.last().end = std::max(merged.last().end, s.second);
            else
                merged.append(Seam{double(edge), s.first, s.second});
        }
        seams.append(merged);
    }
    return seams;
}

} // namespace BandCutOuts

namespace BandCutOuts {

// One tab for each full 24 inches but at least one, centred in equal shares of the seam. A 60 inch
// seam gets 2 tabs, at 15 and 45 inches. Seams under half an inch get none.
QList<QPointF> seamTabs(const Seam& seam, double upm)
{
    QList<QPointF> out;
    const double length = seam.end - seam.start;
    if (!(upm > 0) || length < 0.5 * upm)
        return out;
    const int count = std::max(1, static_cast<int>(length / upm / 24.0));
    for (int j = 0; j < count; ++j)
        out.append(QPointF(seam.start + (j + 0.5) * length / count, seam.edge));
    return out;
}

namespace {

// Squared, so callers must compare with a squared limit. With fewer than two points the result is
// infinity, which no limit reaches.
double squaredDistanceToPath(const QList<QPointF>& s, const QPointF& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < s.size(); ++i) {
        const double dx = s[i].x() - s[i - 1].x(), dy = s[i].y() - s[i - 1].y();
        const double len2 = dx * dx + dy * dy;
        const double u = len2 > 0 ? std::clamp(((p.x() - s[i - 1].x()) * dx + (p.y() - s[i - 1].y()) * dy) / len2,
                                               0.0, 1.0)
                                  : 0.0;
        const double qx = s[i - 1].x() + u * dx - p.x(), qy = s[i - 1].y() + u * dy - p.y();
        best = std::min(best, qx * qx + qy * qy);
    }
    return best;
}

// The tolerance applies across the edge and also past both ends of the seam.
bool onSeam(const QPointF& p, const QList<Seam>& seams, double t)
{
    for (const Seam& s : seams)
        if (std::fabs(p.y() - s.edge) <= t && p.x() >= s.start - t && p.x() <= s.end + t)
            return true;
    return false;
}

// Gives every outline run between seams with fewer than two tabs new ones:
// one in the middle of a run shorter than 3/4 inch, else two at its thirds.
// Runs shorter than 1/4 inch are left alone. The count of tabs added.
int completeRuns(Cut* cut, const QList<QPointF>& p, const QList<Seam>& seams, double upm, double t)
{
    // The list has one point more than it has segments. Below, the last segment is treated as the
    // neighbour of the first, so the points must describe a closed outline.
    const qsizetype m = p.size() - 1;
    if (m < 1 || seams.isEmpty())
        return 0;
    QList<NumberedSegment> segments(m);
    QList<bool> seam(m, false);
    QList<double> lengths(m, 0.0);
    qsizetype firstSeam = -1;
    for (qsizetype i = 0; i < m; ++i) {
        segments[i].a = p[i];
        segments[i].b = p[i + 1];
        lengths[i] = std::hypot(p[i + 1].x() - p[i].x(), p[i + 1].y() - p[i].y());
        const QPointF mid = (p[i] + p[i + 1]) / 2;
        // A segment counts as seam when it is almost level and its midpoint lies on one. The level
        // test keeps out short steep segments that merely cross the edge.
        seam[i] = std::fabs(p[i + 1].y() - p[i].y()) < t && onSeam(mid, seams, t);
        if (seam[i] && firstSeam < 0)
            firstSeam = i;
    }
    if (firstSeam < 0)
        return 0;
    // Number the runs going round once from just after the first seam
    // segment; each run's segments are listed in that order.
    QList<QList<qsizetype>> runs;
    // Starting behind a seam keeps a run that passes the end of the list in one piece. With 6
    // segments and seams at 1 and 4, the order is 2, 3, 4, 5, 0, 1 and the runs are {2, 3} and {5,
    // 0}.
    for (qsizetype k = 1; k <= m; ++k) {
        const qsizetype i = (firstSeam + k) % m;
        if (seam[i])
            continue;
        const qsizetype before = (i + m - 1) % m;
        if (!seam[before] && segments[before].run >= 0) {
            segments[i].run = segments[before].run;
        } else {
            segments[i].run = static_cast<int>(runs.size());
            runs.append(QList<qsizetype>());
        }
        runs[segments[i].run].append(i);
    }

    int added = 0;
    for (int r = 0; r < runs.size(); ++r) {
        double length = 0;
        for (qsizetype i : std::as_const(runs[r]))
            length += lengths[i];
        if (length < 0.25 * upm)
            continue;
        QList<int> held;
        // A tab belongs to the run whose segment is nearest to its anchor.
        for (int k = 0; k < cut->tabCount(); ++k) {
            const Point2d a = cut->tabAnchor(k);
            if (nearestSegmentIndex(segments, QPointF(a.x, a.y)) == r)
                held.append(k);
        }
        if (held.size() >= 2)
            continue;
        // A single tab is dropped, since the new ones are placed for the whole run. Deleting from
        // the highest index down keeps the remaining indices valid.
        for (qsizetype k = held.size() - 1; k >= 0; --k)
            cut->delTab(held[k], false);
        // At 1000 units per inch, a run of 600 gets one tab at 300 and a run of 1500 gets two, at
        // 500 and 1000.
        const QList<double> fractions =
            length < 0.75 * upm ? QList<double>{0.5} : QList<double>{1.0 / 3.0, 2.0 / 3.0};
        for (double f : fractions) {
            double remaining = f * length;
            for (qsizetype n = 0; n < runs[r].size(); ++n) {
                const qsizetype i = runs[r][n];
                // Walks along the run until the distance falls within a segment. For 500 along
                // segments of 400 and 1100, the tab lands 100 into the second. The last segment
                // takes whatever is left, so rounding cannot lose a tab.
                if (remaining > lengths[i] && n + 1 < runs[r].size()) {
                    remaining -= lengths[i];
                    continue;
                }
                const double u = lengths[i] > 0 ? std::clamp(remaining / lengths[i], 0.0, 1.0) : 0.0;
                const QPointF at = p[i] + u * (p[i + 1] - p[i]);
                cut->addTab(Point2d{at.x(), at.y()}, false);
                ++added;
                break;
            }
        }
    }
    return added;
}

} // namespace

// Turns a clipped outline into a finished cut-out with its own holding tabs. The steps build on
// each other: settings, kept tabs, seams, default tabs, seam tabs, and finally the runs, which
// count the tabs placed before them. The source is read but not changed, so several pieces can be
// made from it.
PieceTabs completeCutOutPiece(const Band& band, Carving* piece, Carving* source)
{
    PieceTabs report;
    if (!piece || !source)
        return report;
    const double upm = band.upm;
    // One hundredth of an inch, used for all seam tests in this function.
    const double t = upm * 0.01;

    // A. The piece takes the source's name, cut settings and cut-out flags.
    QList<Point2d> placed;
    // Copied by value, so the list does not depend on what happens to the cuts below.
    if (source->currentCut && source->currentCut->tabAnchors)
        placed = *source->currentCut->tabAnchors;
    report.placed = static_cast<int>(placed.size());
    piece->name = source->name;
    if (piece->carvingType() == Carving::PathCarving)
        piece->paths();
    if (piece->currentCut && source->currentCut)
        piece->currentCut->copySettingsFrom(source->currentCut);
    // currentCut is tested again after setCutOut, because everything below writes through it.
    // Leaving here returns a report not marked as completed.
    if (!piece->setCutOut(true) || !piece->currentCut)
        return report;
    piece->setCutInner(source->cutInner);
    if (source->cutHidden && !source->hidden)
        piece->setCutHidden(true);
    Cut* cut = piece->currentCut;

    // B. Keep the placed tabs that lie on the piece inside the band.
    cut->clearTabs();
    double x = 0, y = 0, w = 0, h = 0;
    piece->dimensions(&x, &y, &w, &h);
    // Sets the anchor frame to the piece's own box while the tab list is empty, so there is no tab
    // to be moved from an older frame. Tabs added afterwards are relative to the right box.
    cut->anchorFrameValid = false;
    cut->reanchorTabs(x, y, w, h);
    const QList<QPointF> samples = sampledPoints(piece->getSmPath());
    const double near = upm * 0.02;
    if (samples.size() >= 2)
        for (const Point2d& a : std::as_const(placed)) {
            // A tab exactly on the band edge is not kept. Seams get tabs of their own further
            // down.
            if (!(a.y > band.low && a.y < band.high))
                continue;
            // Tabs of the source that lie on another piece are too far from this outline and are
            // skipped here.
            if (squaredDistanceToPath(samples, QPointF(a.x, a.y)) <= near * near) {
                cut->addTab(a, false);
                ++report.kept;
            }
        }

    // C. The seams where the piece was clipped.
    const QList<Seam> seams = findSeams(samples, band, t);

    // D. Nothing kept: default tabs, less those on a seam.
    if (report.kept == 0) {
        // Default tabs are spread without regard to the seams. Those that land on one are removed,
        // as the next step puts its own there and they would double up. The loop runs backwards so
        // that deleting does not shift the tabs still to be checked.
        report.defaults = true;
        cut->initTabs();
        for (int k = cut->tabCount() - 1; k >= 0; --k) {
            const Point2d a = cut->tabAnchor(k);
            if (onSeam(QPointF(a.x, a.y), seams, t))
                cut->delTab(k, false);
        }
    }

    // E. Tabs along each seam.
    for (const Seam& s : seams)
        for (const QPointF& at : seamTabs(s, upm)) {
            cut->addTab(Point2d{at.x(), at.y()}, false);
            ++report.onSeam;
        }

    // F. The stretches of the source outline between seams.
    if (samples.size() >= 2 && !seams.isEmpty())
        report.atEnds = completeRuns(cut, samples, seams, upm, t);

    // Set at the very end, so a caller can tell a finished piece from one that was given up early.
    report.completed = true;
    qDebug("completeCutOutsAtBand: \"%s\" piece keeps %d of the %d placed tab(s)%s, %d on the seam, %d added at the "
           "ends",
           qPrintable(piece->name), report.kept, report.placed,
           report.defaults ? " -- none on it, default tabs placed" : "", report.onSeam, report.atEnds);
    return report;
}

} // namespace BandCutOuts

// ---- The board's side ----

namespace {

using namespace BandCutOuts;

Board::BandCompletion& bandCompletion()
{
    // One static shared by all boards, created on first use. While it holds no function,
    // completeCutOutsAtBand does the work itself.
    static Board::BandCompletion complete;
    return complete;
}

Board::SupportCut& supportCut()
{
    static Board::SupportCut cut;
    return cut;
}

// Accepts plain closed cut-outs that cross a band edge or lie beyond it. With a band from 100 to
// 900, a box from y 50 to 250 qualifies, while one from exactly 100 to 900 does not.
bool isCandidate(Carving* c, int low, int high)
{
    if (!c->cutOut || !(c->closed || c->autoClose))
        return false;
    if (c->carvingType() != Carving::VectorOutline && c->carvingType() != Carving::PathCarving)
        return false;
    if (c->region || c->decorated || (c->surface && c->surface->type != Surface::TypeNone))
        return false;
    // Carvings tied to others, as mirrors, derived shapes, union members or sweep mates, are left
    // out, since replacing one would break that link.
    if (c->mirrorSource() || c->isMirror() || !c->derivedSources.isEmpty() || c->shadowedByUnion() || c->sweepMate)
        return false;
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    return y < low || y + h > high;
}

// The outline points of a carving in order.
QList<Vertex*> outlinePoints(Carving* c)
{
    QList<Vertex*> out;
    for (Vertex* v : c->vertices())
        if (v->vertexType == Vertex::OutlinePoint)
            out.append(v);
    return out;
}

} // namespace

// Installs replacements for the built-in band completion and support cut. Passing empty functions
// brings the built-in ones back.
void Board::setBandCompletion(BandCompletion complete, SupportCut cut)
{
    bandCompletion() = std::move(complete);
    supportCut() = std::move(cut);
}

// Replaces the cut-outs on face 0 that cross the band with their parts inside it. A source is
// removed once it has at least one piece, and otherwise stays as it was. An installed completion
// function takes over the whole job.
void Board::completeCutOutsAtBand(int low, int high, int before, int after)
{
    if (bandCompletion()) {
        bandCompletion()(*this, low, high, before, after);
        return;
    }
    // Without support stock on either side there is no edge to clip at.
    if (before < 1 && after < 1)
        return;
    const double upi = unitsPerInch();
    // An edge without support stock clips nothing: it moves off the board.
    const int margin = static_cast<int>(upi * 2.0);
    if (before <= 0)
        low = -margin;
    if (after <= 0)
        high = faceHeightUnits(0) + margin;
    // The clip rectangle is two inches wider than the board on both sides, so that outlines there
    // are cut at the low and high edges and not at the sides of the board.
    const int left = -margin;
    const int right = faceWidthUnits(0) + margin;
    const Band band{low, high, upi};

    // Gathered before any work starts, because the loop below adds pieces to the board and removes
    // sources from it. Just the top level of the face is searched, not the contents of groups.
    QList<Carving*> candidates;
    for (CarvingNode* node : std::as_const(roots[0]))
        if (node->type == CarvingNode::CarvingNodeType && isCandidate(static_cast<Carving*>(node), low, high))
            candidates.append(static_cast<Carving*>(node));

    for (Carving* source : std::as_const(candidates)) {
        const QString name = source->name;
        // A path carving is clipped as a path, and its pieces are built from the results. Unlike
        // the outlines below, these pieces are not passed on to splitRoutFromCutOut.
        if (source->carvingType() == Carving::PathCarving) {
            Path outline(1);
            source->genPathOutline(outline);
            QList<Path*> results;
            if (!outline.isEmpty()) {
                Path rect(1);
                // The first corner is repeated at the end to close the rectangle.
                rect.put(left, low, 0);
                rect.put(left, high, 0);
                rect.put(right, high, 0);
                rect.put(right, low, 0);
                rect.put(left, low, 0);
                results = ClipperUtils::pathIntersect(outline, rect);
            }
            int made = 0;
            // The results belong to this loop, which deletes each one after its piece has been
            // completed, including the empty ones that give no piece.
            for (Path* p : std::as_const(results)) {
                if (p && !p->isEmpty()) {
                    auto* piece = new Carving(this, 0, p, p->minX(), p->minY(), p->maxX() - p->minX(),
                                              p->maxY() - p->minY());
                    completeCutOutPiece(band, piece, source);
                    ++made;
                }
                delete p;
            }
            if (made > 0) {
                qDebug("completeCutOutsAtBand: \"%s\" (path) clipped to the band -> %d outline(s)", qPrintable(name),
                       made);
                // The source goes last, since completing a piece still reads its name, cut and
                // tabs. It must not be used after this.
                source->remove(false);
                destroyTree(source);
            } else {
                qDebug("completeCutOutsAtBand: \"%s\" produced no clipped outline; left as it was", qPrintable(name));
            }
            continue;
        }

        // A temporary carving in the shape of the band, needed because the boolean operation works
        // on carvings. It is destroyed as soon as the pieces exist, whether or not there are any.
        auto* rect = new Carving(this, 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(left, low), QPointF(left, high), QPointF(right, high), QPointF(right, low)}) {
            auto* v = new Vertex(rect, Vertex::OutlinePoint, p.x(), p.y());
            rect->vertices().append(v);
            // The vertex is appended to the list by hand, so its flag has to be set by hand too.
            v->inList = true;
        }
        rect->closed = true;
        rect->updateVertices(false);
        const QList<Carving*> pieces = boolCarvingOpMulti({source, rect}, CarvingIntersection);
        rect->remove(false);
        destroyTree(rect);
        if (pieces.isEmpty()) {
            qDebug("completeCutOutsAtBand: \"%s\" produced no clipped outline; left as it was", qPrintable(name));
            continue;
        }
        // The pieces must be completed before the split below, which duplicates them and needs
        // their cut settings in place.
        for (Carving* piece : pieces)
            completeCutOutPiece(band, piece, source);
        qDebug("completeCutOutsAtBand: \"%s\" clipped to the band -> %d outline(s)", qPrintable(name),
               static_cast<int>(pieces.size()));
        for (Carving* piece : pieces)
            splitRoutFromCutOut(piece, source, low, high, before, after);
        source->remove(false);
        destroyTree(source);
    }
}

// Separates routing from cutting out. Each stretch of the piece between band edges becomes an open
// copy that keeps the bit, and the piece itself ends up without one. If the source's default cut
// has no bit there is nothing to separate, and the piece stays as it is.
void Board::splitRoutFromCutOut(Carving* piece, Carving* source, int low, int high, int before, int after)
{
    if (!piece || !source || !piece->currentCut || !source->defaultCut || !source->defaultCut->bit)
        return;
    const QList<Vertex*> points = outlinePoints(piece);
    const int w = static_cast<int>(points.size());
    if (w <= 2)
        return;
    // Five thousandths of an inch plus one unit, rounded down: 6 units at 1000 per inch.
    const int tolerance = static_cast<int>(unitsPerInch() * 0.005 + 1);
    auto near = [&](Vertex* v, int edge) {
        return std::abs(static_cast<int>(std::lround(v->ConsPoint::y)) - edge) <= tolerance;
    };
    QList<bool> seam(w, false);
    int seams = 0;
    int firstSeam = -1;
    for (int j = 0; j < w; ++j) {
        Vertex* a = points[j];
        Vertex* b = points[(j + 1) % w];
        // Edge j joins point j to the next one, with the last joining back to the first. A band
        // edge counts here just when there is support stock on its side.
        seam[j] = (before > 0 && near(a, low) && near(b, low)) || (after > 0 && near(a, high) && near(b, high));
        if (seam[j]) {
            ++seams;
            if (firstSeam < 0)
                firstSeam = j;
        }
    }
    QList<QPair<int, int>> runs;
    if (seams > 0 && seams < w) {
        int runStart = -1;
        // Begins behind the first seam and ends on it, so an open run is closed off before the
        // loop finishes. With 4 points and a seam on edge 1, the order is 2, 3, 0, 1 and the run
        // is stored as {2, 0}.
        for (int k = 1; k <= w; ++k) {
            const int j = (firstSeam + k) % w;
            if (!seam[j]) {
                if (runStart < 0)
                    runStart = j;
                if (seam[(j + 1) % w]) {
                    runs.append({runStart, j});
                    runStart = -1;
                }
            }
        }
    }

    if (!runs.isEmpty()) {
        const QList<QPointF> piecePolygon = outlinePolygon(piece);
        const QList<QPointF> sourcePolygon = outlinePolygon(source);
        bool sourceInside = false;
        // Notes on which side of its own outline the source's tool path runs, so that the open
        // copies can be matched to it.
        const bool sourceKnown = offsetLandsInside(source, sourcePolygon, sourceInside);
        for (const auto& run : std::as_const(runs)) {
            // Both ends are included and the run may wrap: from 2 to 0 with 4 points gives (0 - 2
            // + 4) % 4 + 1 = 3 edges.
            const int edges = (run.second - run.first + w) % w + 1;
            Carving* copy = duplicateCarving(piece, 0);
            if (!copy)
                continue;
            QList<Vertex*> copyPoints = outlinePoints(copy);
            // Makes the start of the run the first point, so that the unwanted points all lie at
            // the end. A copy with a different number of points cannot be matched by index and is
            // discarded.
            if (copyPoints.size() != w || !copy->reorder(copyPoints[run.first])) {
                copy->remove(false);
                destroyTree(copy);
                continue;
            }
            // The rout stays on the source's edges: opening the outline and
            // dropping points must not re-centre it on the board.
            copy->hCentered = false;
            copy->vCentered = false;
            copy->setAutoClose(false);
            copy->closed = false;
            copyPoints = outlinePoints(copy);
            // An open line with n edges needs n + 1 points, so indices 0 to edges stay. With 5
            // points and 2 edges, points 4 and 3 are deleted.
            for (qsizetype k = copyPoints.size() - 1; k > edges; --k)
                copy->delVertex(copyPoints[k]);
            copy->updateVertices(false);
            // The rout is not a cut-out, so the holding tabs it inherited from the piece are
            // cleared as well.
            copy->forceCutOut(false, true);
            if (copy->currentCut)
                copy->currentCut->clearTabs();
            copy->name = tr("%1 Rout").arg(source->name);
            bool copyInside = false;
            // The open copy encloses nothing by itself, so its offset is tested against the closed
            // outline of the piece. If it lands on the other side than in the source, changing the
            // sign of the inset moves it across. When either side is unknown, the inset is left
            // alone.
            if (sourceKnown && offsetLandsInside(copy, piecePolygon, copyInside) && copyInside != sourceInside) {
                copy->currentCut->setInset(-double(copy->currentCut->inset));
                qDebug("splitRoutFromCutOut: run's offset landed %s the outline, design has it %s -- offsetting it the "
                       "other way",
                       copyInside ? "inside" : "outside", sourceInside ? "inside" : "outside");
            }
            qDebug("splitRoutFromCutOut: \"%s\" -> rout run of %d edge(s)", qPrintable(source->name), edges);
        }
    }

    // The piece is only cut out now.
    piece->currentCut->setBit(nullptr);
    // This must follow the loop above: the rout copies are duplicated from the piece, and clearing
    // its cut sooner would leave them without bit and profile.
    piece->currentCut->setProfile(CutProfile::None);
    piece->currentCut->setConform(false);
}

// Adds an open, level line across the full width of face 0 at the given row and makes it a cut-out
// through the board. With an installed function the result is true whatever that function did.
bool Board::addSupportCut(int row)
{
    if (supportCut()) {
        supportCut()(*this, row);
        return true;
    }
    auto* c = new Carving(this, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(0, row), QPointF(faceWidthUnits(0), row)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->updateVertices(false);
    c->name = tr("Support Cut");
    // If the line cannot become a cut-out, it is taken off the board and destroyed, so a false
    // result leaves no stray line behind.
    if (!c->canCut() || !c->setCutOut(true) || !c->currentCut) {
        c->remove(false);
        destroyTree(c);
        return false;
    }
    c->currentCut->setFullDepth(true);
    // The depth is also set to the thickness of the board, in addition to the full depth flag.
    c->currentCut->setDepth(Dim(faceDepthUnits(0)));
    c->currentCut->initTabs();
    return true;
}
