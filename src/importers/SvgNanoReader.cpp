// The SVG importer's fill-resolving reader: the drawing as Qt's SVG renderer
// paints it, shape by shape; filled artwork resolved into the outlines of the
// ink that shows over the paper (a white shape painted over a black one cuts
// a hole), or else every path laid down as it is; and the resolved outlines
// written out again as a plain SVG file.
#include "importers/SvgImporter.h"

#include "importers/SvgImportProgress.h"
#include "importers/SvgInputGuard.h"
#include "importers/SvgNanoCounters.h"
#include "importers/SvgNanoFlatten.h"
#include "importers/SvgShapeRecorder.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "geometry/Path.h"
#include "paths/ClipperUtils.h"

#include <QElapsedTimer>
#include <QSaveFile>
#include <QTextStream>

#include <QSignalBlocker>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

using TykMath::Point2d;
using TykMath::Rect2d;

// Turns a drawing into carvings on the board and can write the resolved outlines back to an SVG
// file. importNano() guards, flattens, cleans and records the file, fits the recorded shapes to
// the face, then either composites their fills through addNanoComposited() and
// addResolvedContour() or lays each sub-path down with addNanoPath(). The clean-up passes run last
// over whichever carvings were made. Bounds, scale, offset and origin are shared importer state
// and are set before a carving is made. The counters returned here add up over all imports of the
// process.
SvgNanoCounters& SvgNanoCounters::totals()
{
    static SvgNanoCounters counters;
    return counters;
}

namespace {

const char* const ParseFailed = "NanoSVG failed to parse the file.";

// Weights red (the low byte), green and blue to a value from 0 to 255; pure red, 0x0000ff, gives
// about 76. Paint that is not one solid colour has no single luminance and counts as 0, which the
// split in addNanoComposited() takes as ink, since its threshold is never below 0.
double luminance(const SvgShapeImage::Shape& s)
{
    if (s.paint != SvgShapeImage::SolidPaint)
        return 0;
    const unsigned c = s.colour;
    return 0.299 * (c & 0xff) + 0.587 * ((c >> 8) & 0xff) + 0.114 * ((c >> 16) & 0xff);
}

// Twice the signed area of the outline's grid chain, closed back to its start.
double shoelace(const Path& p)
{
    const std::vector<Path::GridPoint> g = p.gridPoints();
    // The sign follows the direction of the outline: a square of side 10 gives 200 one way round
    // and -200 the other. The caller relies on this to subtract holes from the outlines around
    // them.
    double sum = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        const Path::GridPoint& a = g[i];
        const Path::GridPoint& b = g[(i + 1) % g.size()];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum;
}

// Otsu's threshold of an area-weighted luminance histogram; 128 when there
// is no weight. Only a strictly better split moves it, so the lowest of equal
// ones wins.
int inkThreshold(const double* hist, double total)
{
    if (!(total > 0))
        return 128;
    double s = 0;
    for (int j = 0; j < 256; ++j)
        s += j * hist[j];
    // With all weight in one bin the loop below finds no split and 128 stays. A drawing all in
    // black is then ink, and one all in white has no ink.
    int t = 128;
    double best = -1, wB = 0, sB = 0;
    for (int j = 0; j < 256; ++j) {
        wB += hist[j];
        if (wB <= 0)
            continue;
        // With nothing left above the split, the mean of the upper part would divide by zero.
        const double wF = total - wB;
        if (wF <= 0)
            break;
        sB += j * hist[j];
        const double mB = sB / wB, mF = (s - sB) / wF;
        // The variance between the two parts. With weight 300 at 0 and 100 at 255, each split from
        // 0 to 254 scores the same, so 0 is returned; luminance 0 must then count as ink, which is
        // why the caller tests with <=.
        const double v = wB * wF * (mB - mF) * (mB - mF);
        if (v > best) {
            best = v;
            t = j;
        }
    }
    return t;
}

} // namespace

// Centres the scaled drawing on the drop point but keeps it on the face, so bounds and scale must
// be set first. On a face 1000 wide, a drawing 200 wide dropped at 950 gets offset 800 rather than
// 850. One larger than the face starts at 0, because the lower limit is applied last.
void SvgImporter::applyDropCenterOffset(double faceWidth, double faceHeight)
{
    if (!dropAtPoint)
        return;
    const double sw = scale * (bounds.x2 - bounds.x1), sh = scale * (bounds.y2 - bounds.y1);
    offset.x = std::max(0.0, std::min(faceWidth - sw, dropPoint.x - sw / 2));
    offset.y = std::max(0.0, std::min(faceHeight - sh, dropPoint.y - sh / 2));
}

bool SvgImporter::importNano(const QString& path, QString& error)
{
    // Starts inside out, so that a drawing without a single point leaves a negative width and is
    // turned away below.
    bounds = Rect2d(Point2d(DBL_MAX, DBL_MAX), Point2d(-DBL_MAX, -DBL_MAX));
    scale = 1.0;
    group = nullptr;
    offset = Point2d();
    origin = Point2d();

    // Whatever the guard, the clean copy or the renderer refuses is one
    // failure to the user; the reason goes to the debug log.
    removed = 0;
    notes.clear();
    resolvedRuns.clear();
    _told = -1;
    _canceled = false;
    if (!_progressAt(0, true)) {
        error = QStringLiteral("Import canceled");
        return false;
    }
    QByteArray bytes;
    QString why;
    SvgShapeImage image;
    // The renderer gets the drawing flattened to what it shows first: it
    // would map nested viewports wrongly, draw no symbol and paint the
    // geometry of definitions, clip paths and masks.
    const bool read = SvgInputGuard::read(path, &bytes, &why) == SvgInputGuard::Accepted;
    // The same array can be input and output: flatten() builds its result apart and assigns it
    // only on success.
    const SvgNanoFlatten::Result flat =
        read ? SvgNanoFlatten::flatten(bytes, &bytes, &notes) : SvgNanoFlatten::NotSvg;
    if (flat == SvgNanoFlatten::Refused) {
        notes.clear();
        error = QStringLiteral("SVG definitions repeat too often.");
        return false;
    }
    // The order matters: each step works on the bytes the one before it left, and the first
    // failure stops the chain, so the renderer gets nothing that was not flattened and cleaned.
    if (flat != SvgNanoFlatten::Flattened ||
        SvgInputGuard::cleanCopy(bytes, true, &bytes, &why) != SvgInputGuard::Accepted ||
        !SvgShapeRecorder::record(bytes, &image) || !image.finite) {
        notes.clear();
        if (!why.isEmpty())
            qDebug("%s", qPrintable(why));
        error = QString::fromLatin1(ParseFailed);
        return false;
    }

    bool any = false;
    for (const SvgShapeImage::Shape& s : image.shapes)
        for (const SvgShapeImage::SubPath& p : s.paths)
            for (int i = 0; i < p.pointCount(); ++i) {
                // Coordinates lie as x, y pairs. Control points count as well as end points, so
                // the box may be larger than the curves it holds.
                _grow(Point2d(p.xy[size_t(2 * i)], p.xy[size_t(2 * i + 1)]));
                any = true;
            }
    const double w = bounds.x2 - bounds.x1, h = bounds.y2 - bounds.y1;
    // Written as !(w > 0) so that NaN fails too. A drawing with no width or no height, such as one
    // horizontal line, is also refused, as the scale below divides by both.
    if (!any || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
        error = QStringLiteral("SVG contains no drawable paths.");
        return false;
    }
    // Reading and painting the drawing: the first tenth of the bar; making
    // its carvings the most of the rest, the clean-up passes the last part.
    if (!_progressAt(10, true)) {
        notes.clear();
        error = QStringLiteral("Import canceled");
        return false;
    }

    // What is made from here is recorded in the board's history (and the
    // importer's own, when another); a cancel takes it all back, as in the
    // XML reader.
    Undo* boardHistory = board->undoHistory();
    const Mark boardMark = _mark(boardHistory);
    // The importer's own history is marked only when it is another one than the board's, so that a
    // cancel does not roll the same history back twice.
    const Mark ownMark = _mark(undo != boardHistory ? undo : nullptr);
    // As in the XML reader: no listener hears of each shape (see _readAll).
    const QSignalBlocker quiet(board);
    group = new CarvingGroup(board, face, nullptr);
    group->setName(QStringLiteral("svg_group"));
    const double W = board->faceWidthUnits(face), H = board->faceHeightUnits(face);
    // The smaller ratio keeps the proportions and fits both sides into 90% of the face. For a face
    // of 1000 by 500 and a drawing of 200 by 50 the ratios are 4.5 and 9, so it becomes 900 by
    // 225. The offset leaves a margin of 5%, unless a drop point replaces it.
    scale = std::min(0.9 * W / w, 0.9 * H / h);
    offset = Point2d(0.05 * W, 0.05 * H);
    applyDropCenterOffset(W, H);
    origin = Point2d(bounds.x1, bounds.y1);
    previewPass = false;

    bool resolved = false;
    // The presence of the environment variable is enough, whatever its value. When compositing
    // finds no ink or leaves no contour, the paths are laid down as they are instead.
    if (resolveFills || qEnvironmentVariableIsSet("HB_SVG_RESOLVE_FILLS"))
        resolved = addNanoComposited(image);
    if (!resolved && !_canceled) {
        qint64 subPaths = 0, made = 0;
        for (const SvgShapeImage::Shape& s : image.shapes)
            subPaths += qint64(s.paths.size());
        for (const SvgShapeImage::Shape& s : image.shapes) {
            for (const SvgShapeImage::SubPath& p : s.paths) {
                // Maps the work onto 10 to 79 percent: 50 of 200 sub-paths done gives 10 + 17 =
                // 27. The count is taken before the increment, so it never reaches 80, where the
                // clean-up starts.
                if (!_progressAt(10 + int(70 * made / subPaths), (made & 63) == 0))
                    break;
                ++made;
                addNanoPath(p.xy.data(), p.pointCount(), p.closed);
            }
            // The break above leaves just the inner loop; this one stops the remaining shapes.
            if (_canceled)
                break;
        }
    }

    // The clean-up passes, each asked between for the user's cancel.
    const std::pair<int, void (SvgImporter::*)()> passes[] = {{80, &SvgImporter::removeDuplicates},
                                                                 {85, &SvgImporter::removeSubsetPaths},
                                                                 {90, &SvgImporter::removeBBoxDuplicates},
                                                                 {95, &SvgImporter::removeTinyPaths}};
    // A cancel while carvings were being made only ended those loops; it is here, before a pass
    // runs, that the partial import is taken back.
    for (const auto& [percent, pass] : passes) {
        if (!_progressAt(percent, true)) {
            _cancelNano(boardMark, ownMark, error);
            return false;
        }
        (this->*pass)();
    }
    if (progress)
        progress->setValue(100);
    if (removed > 0)
        notes.append(removed == 1 ? QStringLiteral("The clean-up removed 1 outline that repeated another, lay "
                                                   "under others or was too small to carve")
                                  : QStringLiteral("The clean-up removed %1 outlines that repeated others, lay "
                                                   "under others or were too small to carve")
                                        .arg(removed));
    _appendNotes(error);
    qDebug("SVG(nano) import: %d carvings after cleanup", int(group->children.size()));
    return true;
}

// Used once the group exists; a cancel before that returns directly, as there is nothing on the
// board to undo. The shared results are emptied as well, so that nothing of the canceled import is
// reported or written out later.
void SvgImporter::_cancelNano(const Mark& boardMark, const Mark& ownMark, QString& error)
{
    _rollBack(ownMark);
    _rollBack(boardMark);
    // Without a history nothing took the group back: it leaves the board here.
    if (group && group->isListed() && group->remove(false))
        board->discardNode(group);
    group = nullptr;
    resolvedRuns.clear();
    notes.clear();
    removed = 0;
    error = QStringLiteral("Import canceled");
    qDebug("%s", qPrintable(error));
}

// Returns false when the drawing holds no ink, when the user cancels before the boolean step, or
// when no contour is left; the caller tells a cancel apart by _canceled. The outlines made here
// belong to this method, and every way out has to free them.
bool SvgImporter::addNanoComposited(const SvgShapeImage& image)
{
    struct Recorded {
        QList<Path*> outlines;
        double lum = 0;
        double area = 0;
    };
    QList<Recorded> shapes;
    for (const SvgShapeImage::Shape& s : image.shapes) {
        if (s.paint == SvgShapeImage::NoPaint)
            continue;
        Recorded r;
        r.lum = luminance(s);
        for (const SvgShapeImage::SubPath& sp : s.paths) {
            const int n = sp.pointCount();
            // A curve needs four points and each further one adds three, sharing the end before
            // it: 7 points make two curves.
            if (n < 4)
                continue;
            auto at = [&](int i) { return _map(sp.xy[size_t(2 * i)], sp.xy[size_t(2 * i + 1)]); };
            auto* p = new Path(1);
            const Point2d a = at(0);
            p->put(a.x, a.y, 0);
            for (int k = 0; k < (n - 1) / 3; ++k) {
                const Point2d c1 = at(3 * k + 1), c2 = at(3 * k + 2), e = at(3 * k + 3);
                p->putBezier(c1.x, c1.y, 0, c2.x, c2.y, 0, e.x, e.y, 0);
            }
            p->end();
            if (p->isEmpty()) {
                delete p;
                continue;
            }
            r.outlines.append(p);
        }
        if (r.outlines.isEmpty())
            continue;
        // An even-odd shape's outlines first merge by its own rule: a hole
        // drawn the same way round as its outline must stay a hole.
        if (s.evenOdd) {
            // The merged outlines replace the originals, which are freed here because nothing else
            // holds them.
            QList<Path*> merged = ClipperUtils::pathClean(r.outlines, true);
            qDeleteAll(r.outlines);
            r.outlines = merged;
            if (r.outlines.isEmpty())
                continue;
        }
        // Signed areas are added before the sign is dropped, so a hole running the other way is
        // subtracted: a square of side 10 with such a hole of side 4 gives (200 - 32) / 2 = 84.
        double sum = 0;
        for (const Path* p : r.outlines)
            sum += shoelace(*p);
        r.area = std::abs(sum) / 2;
        shapes.append(r);
    }

    double hist[256] = {};
    double total = 0;
    for (const Recorded& r : shapes) {
        // Weighting by area lets large shapes decide the split rather than the number of small
        // ones. The clamp keeps the index within the 256 bins.
        hist[std::clamp(int(r.lum + 0.5), 0, 255)] += r.area;
        total += r.area;
    }
    const int T = shapes.isEmpty() ? 128 : inkThreshold(hist, total);
    qDebug("SVG(nano) composite: ink/paper split at luminance %.0f", double(T));

    QList<QList<Path*>> layers;
    QList<bool> ink;
    int dark = 0;
    for (const Recorded& r : shapes) {
        // Layers stay in painting order, and ink[i] describes layers[i]. The lists hold the same
        // pointers as the shapes, so the outlines are freed once, through freeAll().
        layers.append(r.outlines);
        ink.append(r.lum <= T);
        dark += ink.last();
    }
    auto freeAll = [&]() {
        for (QList<Path*>& l : layers)
            qDeleteAll(l);
    };
    // Paper alone would composite to nothing, so the caller gets the chance to lay the paths down
    // as drawn.
    if (dark == 0) {
        freeAll();
        return false;
    }

    QElapsedTimer timer;
    timer.start();
    if (!_progressAt(20, true)) {
        freeAll();
        return false;
    }
    const QList<Path*> contours = ClipperUtils::pathsComposite(layers, ink, false);
    const qint64 booleanMs = timer.restart();
    qDebug("SVG(nano) composite: %d shape(s), %d dark -> %d contour(s)", int(shapes.size()), dark,
           int(contours.size()));
    for (qsizetype i = 0; i < contours.size(); ++i) {
        if (!_progressAt(40 + int(40 * i / contours.size()), (i & 63) == 0))
            break;
        // Takes the contour's points by value and does not keep the contour, so all contours can
        // be freed after the loop, also when a cancel ended it early.
        addResolvedContour(contours[i]);
    }
    const qint64 carvingsMs = timer.elapsed();

    // These totals include earlier imports since the program started, while the two millisecond
    // figures logged beside them are for this one alone.
    const SvgNanoCounters& n = SvgNanoCounters::totals();
    qDebug("SVG(nano) composite timing: boolean %lld ms, contours->carvings %lld ms (%lld raw points over %lld "
           "contours -> %lld kept)",
           booleanMs, carvingsMs, n.rawPoints, n.contours, n.keptPoints);
    qDebug("SVG(nano) contour phases: extract %lld ms, thin %lld ms, decimate %lld ms, carvings %lld ms",
           n.extractNs / 1000000, n.thinNs / 1000000, n.decimateNs / 1000000, n.carvingNs / 1000000);
    if (n.centreTried > 0)
        qDebug("SVG(nano) centreline: %d tried, %d collapsed, %d not thin, %d unpaired", n.centreTried,
               n.centreCollapsed, n.centreNotThin, n.centreUnpaired);
    const bool made = !contours.isEmpty();
    qDeleteAll(contours);
    freeAll();
    return made;
}

// Lays one contour down as a centre line when it is a thin ribbon and that is asked for, else as
// its outline. A contour with too few points, before or after decimation, is dropped.
void SvgImporter::addResolvedContour(const Path* contour)
{
    if (!contour || !group)
        return;
    SvgNanoCounters& n = SvgNanoCounters::totals();
    QElapsedTimer timer;
    timer.start();
    QList<Point2d> P;
    const double s = contour->scale();
    // Grid coordinates are divided by the path's scale to get back to board units.
    for (const Path::GridPoint& g : contour->gridPoints())
        P.append(Point2d(g.x / s, g.y / s));
    n.extractNs += timer.nsecsElapsed();
    n.rawPoints += P.size();
    ++n.contours;

    auto dist = [](const Point2d& a, const Point2d& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    // The contour closes by itself, so end points that fall on the start are dropped; they would
    // leave a closing edge of almost no length.
    while (P.size() >= 2 && dist(P.last(), P.first()) < MIN_VERTEX_DIST)
        P.removeLast();
    if (P.size() < 3)
        return;

    bool centre = centreLines;
    const QByteArray sw = qgetenv("HB_SVG_CENTERLINE");
    // A non-empty variable overrides the importer's setting: "0" turns centre lines off, any other
    // value on.
    if (!sw.isEmpty())
        centre = sw != "0";
    if (centre) {
        double perimeter = dist(P.last(), P.first());
        for (qsizetype i = 1; i < P.size(); ++i)
            perimeter += dist(P[i - 1], P[i]);
        // Spacing for the ribbon test: a perimeter of 4000 gives 10, one of 200 gives the minimum
        // of 1. This keeps the test to about 400 points at most, however dense the contour is.
        const double step = std::max(perimeter / 400, 1.0);
        QList<Point2d> R{P.first()};
        for (qsizetype i = 1; i < P.size(); ++i)
            if (dist(P[i], R.last()) >= step)
                R.append(P[i]);
        ++n.centreTried;
        QList<Point2d> line;
        if (collapseRibbon(R, line)) {
            QList<Point2d> D = decimateRun(line);
            // An open line needs two points, a closed outline three. If the line comes out
            // shorter, the outline is used after all.
            if (D.size() >= 2) {
                layDown(D);
                return;
            }
        }
    }
    QList<Point2d> D = decimateRun(P);
    if (D.size() >= 3)
        layDown(D);
}

// Takes x, y pairs of a chain of cubic curves: a start point, then two control points and an end
// point for each curve. Straight curves become line vertices, the others get handles.
void SvgImporter::addNanoPath(const double* points, int count, bool closed)
{
    if (!points || count < 4)
        return;
    Carving* c = _newCarving(QStringLiteral("path"), ":/Spline Tool");
    if (resolveFills)
        c->importedOutline = true;
    auto at = [&](int i) { return Point2d(points[2 * i], points[2 * i + 1]); };
    Point2d p0 = at(0);
    const Point2d m0 = _map(p0.x, p0.y);
    c->addVertex(m0.x, m0.y, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    for (int k = 0; k < (count - 1) / 3; ++k) {
        const Point2d c1 = at(3 * k + 1), c2 = at(3 * k + 2), p3 = at(3 * k + 3);
        const double dx = p3.x - p0.x, dy = p3.y - p0.y;
        // A line written as a cubic has its control points at one and two thirds of the way. From
        // (0,0) to (300,0) these are (100,0) and (200,0), with a tolerance of 0.301. Control
        // points on the line but spaced otherwise keep the curve form.
        const double t = (std::abs(dx) + std::abs(dy) + 1) * 0.001;
        const bool straight = std::abs(c1.x - (p0.x + dx / 3)) < t && std::abs(c1.y - (p0.y + dy / 3)) < t &&
                              std::abs(c2.x - (p3.x - dx / 3)) < t && std::abs(c2.y - (p3.y - dy / 3)) < t;
        const Point2d e = _map(p3.x, p3.y);
        if (straight) {
            c->addVertex(e.x, e.y, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        } else {
            const Point2d h1 = _map(c1.x, c1.y), h2 = _map(c2.x, c2.y);
            // The curve's start was added as the end of the piece before, perhaps as a line
            // vertex, so its form and outgoing handle are set now. This has to come before the new
            // vertex is added, as that one is then the last. Handles are offsets from their
            // vertex.
            if (Vertex* last = c->last(Vertex::OutlinePoint)) {
                last->_setForm(Vertex::BezierForm, true);
                last->nextHandle->set(h1.x - last->ConsPoint::x, h1.y - last->ConsPoint::y, nullptr);
            }
            if (Vertex* v =
                    c->addVertex(e.x, e.y, Vertex::OutlinePoint, Vertex::BezierForm, Vertex::PlainJoin, nullptr))
                v->prevHandle->set(h2.x - e.x, h2.y - e.y, nullptr);
        }
        p0 = p3;
    }
    Vertex* first = c->first(Vertex::OutlinePoint);
    Vertex* last = c->last(Vertex::OutlinePoint);
    if (first && last && first != last) {
        const double gap =
            std::hypot(last->ConsPoint::x - first->ConsPoint::x, last->ConsPoint::y - first->ConsPoint::y);
        // Outlines not marked closed are closed as well when their ends lie within 0.02 inch of
        // each other.
        if (closed || gap <= 0.02 * board->unitsPerInch()) {
            if (gap < MIN_VERTEX_DIST) {
                // The last vertex repeats the first, so one of them goes; its incoming handle
                // moves to the first beforehand, or the closing curve would lose its shape.
                first->prevHandle->set(last->prevHandle->x, last->prevHandle->y, nullptr);
                c->delVertex(last);
            }
            fixDuplicates(c);
            c->setAutoClose(true);
        }
    }
    _place(c, true);
}

// Writes the runs kept from the last import, shifted so that their box starts at 0,0. Returns
// false without runs, when the box has no width or height, or when writing fails; an existing file
// is replaced only by the commit at the end.
bool SvgImporter::writeResolvedSvg(const QString& path) const
{
    if (resolvedRuns.isEmpty())
        return false;
    double x1 = DBL_MAX, y1 = DBL_MAX, x2 = -DBL_MAX, y2 = -DBL_MAX;
    for (const ResolvedRun& r : resolvedRuns)
        for (const Point2d& p : r.points) {
            x1 = std::min(x1, p.x);
            y1 = std::min(y1, p.y);
            x2 = std::max(x2, p.x);
            y2 = std::max(y2, p.y);
        }
    const double W = x2 - x1, H = y2 - y1;
    if (!(W > 0) || !(H > 0))
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    // Fixed notation keeps exponents out of the numbers; two decimals keep the file small.
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(2);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << 0.0 << ' ' << 0.0 << ' ' << W << ' ' << H
        << "\" width=\"" << W << "\" height=\"" << H << "\">\n";
    // One thousandth of the longer side but at least 1: a drawing of 2500 by 1800 gets a stroke of
    // 2.5.
    const double sw = std::max(std::max(W, H) / 1000, 1.0);
    for (const ResolvedRun& r : resolvedRuns) {
        if (r.points.size() < 3)
            continue;
        out << "<path fill=\"none\" stroke=\"black\" stroke-width=\"" << sw << "\" d=\"M " << r.points[0].x - x1
            << ' ' << r.points[0].y - y1;
        for (qsizetype j = 1; j < r.points.size(); ++j) {
            const Point2d& p = r.points[j];
            // A corner at either end makes the piece straight; a curve is written only between two
            // smooth points.
            if (r.corners[j - 1] || r.corners[j]) {
                out << " L " << p.x - x1 << ' ' << p.y - y1;
            } else {
                // Handles are offsets from their points, while the C command takes absolute
                // positions.
                const Point2d c1(r.points[j - 1].x + r.handlesOut[j - 1].x, r.points[j - 1].y + r.handlesOut[j - 1].y);
                const Point2d c2(p.x + r.handlesIn[j].x, p.y + r.handlesIn[j].y);
                out << " C " << c1.x - x1 << ' ' << c1.y - y1 << ' ' << c2.x - x1 << ' ' << c2.y - y1 << ' '
                    << p.x - x1 << ' ' << p.y - y1;
            }
        }
        out << "\"/>\n";
    }
    out << "</svg>\n";
    // The stream buffers its text, so the status tells of a failed write only after the flush.
    out.flush();
    if (out.status() != QTextStream::Ok)
        return false;
    return file.commit();
}
