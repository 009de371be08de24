// Relief carvings in their rectangles: making one, giving it a new, replaced,
// shrunk or text pattern, the mask of any carving's filled outline, and the
// crop of a relief to the outlines of other carvings.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingGuiPost.h"
#include "carving/CarvingHost.h"
#include "carving/CarvingMeasure.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingShapeOps.h"
#include "carving/Cut.h"

#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/EditCheckPoint.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "curves/SmCurve.h"
#include "geometry/Path.h"
#include "geometry/Rounding.h"
#include "paths/SmPath.h"
#include "core/RowThreads.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using CarvingMeasure::DimTolerance;

constexpr int MaskFull = 1048576;
// The widest mask grid made of an outline: a corrupt outline far off the face
// must not ask for gigabytes.
constexpr long long MaskCellLimit = 64LL * 1024 * 1024;

// Either a grid or `vdata` counts as data, so code that reads cells has to test the grid as well,
// as applyCrop and replacePattern do.
bool hasData(const Pattern& p)
{
    return p.body && (p.body->grid || p.body->vdata) && p.width() > 0 && p.height() > 0;
}

bool hasText(const Pattern& p)
{
    return p.body && p.body->text && !p.body->text->isEmpty();
}

// Counts line breaks plus one: "A\nB" has two lines. Zero means that the pattern carries no text,
// which setTextPattern uses to leave the size alone.
int textLineCount(const Pattern& p)
{
    return hasText(p) ? static_cast<int>(p.body->text->count(QLatin1Char('\n'))) + 1 : 0;
}

// -1 stands for "no ratio", so callers test for a result above zero before they divide by it or
// compare it.
double ratioOf(QSize s)
{
    return s.width() > 0 && s.height() > 0 ? double(s.width()) / s.height() : -1.0;
}

// The pattern scaled so that its longer side is at most `longest`.
Pattern capped(const Pattern& p, int longest)
{
    const int w = p.width(), h = p.height();
    const int side = std::max(w, h);
    if (side <= longest)
        return p;
    // A 1536 x 768 pattern capped at 384 gets f = 0.25 and becomes 384 x 192. The floor of 1 keeps
    // a very thin pattern from losing its short side altogether.
    const double f = double(longest) / side;
    return p.scaleToSize(std::max(1, int(w * f)), std::max(1, int(h * f)));
}

// The window of inside cells (value 1) of a w x h grid, as a mask pattern;
// `margin` extra cells on every side. Empty when nothing is inside.
Pattern maskWindow(const std::vector<unsigned short>& cells, int w, int h, int margin, int* wx, int* wy)
{
    // The bounds start inside out, so x1 stays -1 when no cell is set. In that case *wx and *wy
    // are not written.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (cells[size_t(r) * w + c]) {
                x0 = std::min(x0, c);
                x1 = std::max(x1, c);
                y0 = std::min(y0, r);
                y1 = std::max(y1, r);
            }
    if (x1 < 0)
        return Pattern();
    const int left = x0 - margin, top = y0 - margin;
    // Columns 3 to 6 with a margin of 1 give left = 2 and ww = 6 - 3 + 1 + 2 = 6.
    const int ww = x1 - x0 + 1 + 2 * margin, wh = y1 - y0 + 1 + 2 * margin;
    std::vector<unsigned short> window(size_t(ww) * wh, 0);
    for (int r = 0; r < wh; ++r)
        for (int c = 0; c < ww; ++c) {
            const int sr = top + r, sc = left + c;
            // The margin can reach past the edge of the grid; those window cells keep the zero
            // they were filled with.
            if (sr >= 0 && sr < h && sc >= 0 && sc < w)
                window[size_t(r) * ww + c] = cells[size_t(sr) * w + sc];
        }
    *wx = left;
    *wy = top;
    return Pattern(QString(), ww, wh, window.data(), MaskFull, 0, 0, 0, 0);
}

// The mask of a region map (0 inside, 1 outline, 2 outside): the cells below
// 2 become 1, in the window of those cells with a margin of one cell, as
// maskWindow would give for the converted map. Rows are scanned and copied on
// a few threads; the map holds 16 million cells for a 32-inch region.
Pattern insideWindow(const std::vector<unsigned short>& cells, int w, int h, int* wx, int* wy)
{
    const long long n = static_cast<long long>(w) * h;
    // One slot per row, written just by the thread that has the row, so the scan needs no lock. A
    // rowMax of -1 marks a row with nothing inside.
    std::vector<int> rowMin(size_t(h), w), rowMax(size_t(h), -1);
    RowThreads::run(h, n, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            const unsigned short* row = cells.data() + size_t(r) * size_t(w);
            int c = 0;
            while (c < w && row[c] >= 2)
                ++c;
            if (c == w)
                continue;
            int e = w - 1;
            // Needs no bounds test: column c of this row is known to be below 2, so the loop stops
            // there at the latest.
            while (row[e] >= 2)
                --e;
            rowMin[size_t(r)] = c;
            rowMax[size_t(r)] = e;
        }
    });
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int r = 0; r < h; ++r) {
        if (rowMax[size_t(r)] < 0)
            continue;
        x0 = std::min(x0, rowMin[size_t(r)]);
        x1 = std::max(x1, rowMax[size_t(r)]);
        y0 = std::min(y0, r);
        // Rows come in rising order, so the latest row with a cell inside is the bottom one.
        y1 = r;
    }
    if (x1 < 0)
        return Pattern();
    const int left = x0 - 1, top = y0 - 1;
    const int ww = x1 - x0 + 3, wh = y1 - y0 + 3;
    auto* body = new Pattern::Data(ww, wh, nullptr, true);
    body->depth = MaskFull;
    Pattern mask;
    mask.body = body;
    // Without a grid the mask goes back with its body alone and the window's origin unwritten;
    // applyCrop tests the grid before it uses a mask.
    if (!body->grid)
        return mask;
    RowThreads::run(wh, static_cast<long long>(ww) * wh, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            const int sr = top + r;
            if (sr < 0 || sr >= h || rowMax[size_t(sr)] < 0)
                continue;
            const unsigned short* from = cells.data() + size_t(sr) * size_t(w);
            float* to = body->grid + size_t(r) * size_t(ww);
            // Between the row's first and last inside cell there may be holes, which must stay 0,
            // so each cell is tested again. As left is x0 - 1, c - left is at least 1 and the
            // margin column is not written.
            for (int c = std::max(0, rowMin[size_t(sr)]); c <= rowMax[size_t(sr)]; ++c)
                to[c - left] = from[c] < 2 ? 1.0f : 0.0f;
        }
    });
    *wx = left;
    *wy = top;
    return mask;
}

} // namespace

// ---- Making a relief carving ----

Carving::Carving(CarvingBoard* board, int face, const Pattern& p, double x, double y, double w, double h,
                 double depth)
    : CarvingNode(CarvingNodeType, board, face), surface(new Surface())
{
    name = p.name;
    // A depth of practically zero means "take the pattern's own". The rise is in inches: 0.25 on a
    // board with 128 units per inch gives a depth of 32. Without a body or a board the depth
    // becomes 0.
    if (std::fabs(depth) < DimTolerance)
        depth = p.body && board ? p.body->rise * board->unitsPerInch() : 0.0;
    init(PatternCarving);
    pattern = p;
    defaultCut = new Cut(this, nullptr, depth, 0, 0, 0);
    currentCut = defaultCut;
    // The default feather is a quarter of an inch in board units, 32 at 128 units per inch. In
    // laser edit mode the field keeps the value it had.
    if (board && !board->inLaserEditMode())
        feather = TykMath::roundHalfAway(board->unitsPerInch()) / 4;
    if (hasText(p))
        optLevel = 100;
    // The order of the corners is a rule: initPattern takes the first four vertices as corners 0
    // to 3 going round from (x, y). The rotation handle must therefore be appended after them.
    const double corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (const auto& c : corners)
        appendVertex(new Vertex(this, Vertex::OutlinePoint, c[0], c[1]));
    appendVertex(new Vertex(this, Vertex::RotationHandle, 0, 0));
    updateVertices(false);
    initPattern();
    if (board)
        moveTo(nullptr, nullptr);
}

void Carving::initPattern()
{
    Vertex* c[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4 && i < _vertices.size(); ++i)
        c[i] = _vertices[i];
    // Edges parallel to the axes: x of the left and right edges, y of the top
    // and bottom edges held equal.
    const int pairs[4][3] = {{3, 0, 1}, {0, 1, 2}, {1, 2, 1}, {2, 3, 2}};
    // Each row names two corners and the axis on which their distance is held at zero, 1 for x and
    // 2 for y. {3, 0, 1} keeps corners 3 and 0, the left edge, at the same x.
    for (const auto& p : pairs) {
        if (!c[p[0]] || !c[p[1]])
            continue;
        auto* cons = new DistanceCons(c[p[0]], c[p[1]], ConsValue::zero(), p[2], nullptr);
        cons->activate(SolveThorough, nullptr);
    }
    // The midpoint of the edge from corner i to the next is found at c[i]->midpoint, with 0 top, 1
    // right, 2 bottom and 3 left. The last loop depends on this numbering and on the midpoints
    // having been made by then.
    for (int i = 0; i < 4; ++i)
        if (c[i] && c[(i + 1) % 4])
            makeMidpoint(c[i], c[(i + 1) % 4]);
    // Corners may move both ways, while an edge's midpoint moves just across its edge.
    for (Vertex* v : c)
        if (v)
            v->allowMotion(true, true, false);
    for (int i = 0; i < 4; ++i) {
        if (!c[i] || !c[i]->midpoint)
            continue;
        // The top and bottom edges' midpoints move up and down, the sides'
        // left and right.
        const bool vertical = i == 0 || i == 2;
        c[i]->midpoint->allowMotion(!vertical, vertical, false);
    }
}

// ---- New pattern ----

bool Carving::setPattern(const Pattern& p)
{
    auto give = [&p](Carving* c) {
        // Recorded before the assignment, because the event takes the old pattern from the field.
        // The new value comes first and the old second, the order undoPlacement reads them in.
        c->recordEvent(new UndoEv2<Pattern, Pattern>(c, PatternEvent, p, c->pattern));
        c->pattern = p;
        // The paths were built for the old pattern, so they are dropped and the carving is marked
        // for an update.
        c->pathList.clear();
        c->setDirty();
        // The envelope is told last, when the new pattern is already in place for it to read.
        if (c->envelope)
            if (CarvingShapeOps* ops = CarvingShapeOps::instance())
                ops->sourcePatternChanged(c->envelope);
    };
    give(this);
    // Siblings share one pattern, and each gets an event of its own, so undo handles them one by
    // one. This carving is skipped since it already had its turn.
    for (const Sibling& s : siblings())
        if (of(s) != this)
            give(of(s));
    return true;
}

// ---- Extent in whole units ----

void Carving::dimensionsRounded(int* x, int* y, int* w, int* h)
{
    // Each output may be null. Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
    double dx = 0, dy = 0, dw = 0, dh = 0;
    dimensions(&dx, &dy, &dw, &dh);
    if (x)
        *x = TykMath::roundHalfAway(dx);
    if (y)
        *y = TykMath::roundHalfAway(dy);
    if (w)
        *w = TykMath::roundHalfAway(dw);
    if (h)
        *h = TykMath::roundHalfAway(dh);
}

// ---- Mask of a filled outline ----

Pattern Carving::patternize(int* ox, int* oy, int* ow, int* oh)
{
    int x = 0, y = 0, w = 0, h = 0;
    dimensionsRounded(&x, &y, &w, &h);
    auto report = [&](int px, int py, int pw, int ph) {
        if (ox)
            *ox = px;
        if (oy)
            *oy = py;
        if (ow)
            *ow = pw;
        if (oh)
            *oh = ph;
    };
    // The carving's whole extent is the default answer. It is replaced by the tighter window once
    // a mask has been cut out, so callers must place the result by the reported rectangle and not
    // by the carving's extent.
    report(x, y, w, h);

    auto rasterMask = [&]() -> Pattern {
        // The path list may be out of date or empty while the carving is dirty, so it is brought
        // up to date before the first path is taken.
        if (dirty)
            updateCarving(0);
        const Path* path = pathList.isEmpty() ? nullptr : pathList.at(0);
        if (!path || path->isEmpty() || !path->isClosed() || w < 1 || h < 1 ||
            static_cast<long long>(w) * h > MaskCellLimit)
            return Pattern();
        std::vector<unsigned short> crossings(size_t(w) * h, 0);
        path->crossHoriz(crossings.data(), x, y, w, h);
        std::vector<unsigned short> inside(size_t(w) * h, 0);
        for (int r = 0; r < h; ++r) {
            unsigned sum = 0;
            // A cell is inside after an odd number of crossings, counted afresh in each row, and a
            // cell that is crossed counts as inside itself. Crossings 0 1 0 0 1 0 give running
            // sums 0 1 1 1 2 2 and the mask 0 1 1 1 1 0.
            for (int c = 0; c < w; ++c) {
                const unsigned short n = crossings[size_t(r) * w + c];
                sum += n;
                inside[size_t(r) * w + c] = (n > 0 || (sum & 1)) ? 1 : 0;
            }
        }
        int wx = 0, wy = 0;
        Pattern mask = maskWindow(inside, w, h, 0, &wx, &wy);
        if (mask.body)
            report(x + wx, y + wy, mask.width(), mask.height());
        return mask;
    };
    auto logNoLoop = [&](const SmPath* path) {
        qDebug().noquote() << QString::asprintf(
            "patternize: '%s' has no usable loop -- smPath=%s isLoop=%d smPathDirty=%d type=%d verts=%d",
            qPrintable(name.left(20)), path ? "yes" : "NULL", path ? int(path->isLoop()) : -1,
            int(smPathStale), _carvingType, int(_vertices.size()));
    };

    switch (_carvingType) {
    case PatternCarving: return hasData(pattern) ? pattern : Pattern();
    case VectorOutline:
    case OvalOutline:
    case Union: {
        SmPath* path = nullptr;
        int gx0 = 0, gy0 = 0, gw = 0, gh = 0;
        if (!outlineGrid(&path, &gx0, &gy0, &gw, &gh)) {
            // A usable loop that still got no grid was off the face or too large, and the answer
            // is an empty mask. The raster fallback is for outlines that have no looped path.
            if (path && path->curveCount() > 0 && path->isLoop())
                return Pattern();
            if (region)
                logNoLoop(path);
            return rasterMask();
        }
        std::vector<unsigned short> cells(size_t(gw) * gh, 0);
        path->map(cells.data(), gx0, gy0, gw, gh);
        int wx = 0, wy = 0;
        Pattern mask = insideWindow(cells, gw, gh, &wx, &wy);
        if (mask.body)
            report(gx0 + wx, gy0 + wy, mask.width(), mask.height());
        return mask;
    }
    case PathCarving:
        if (region)
            logNoLoop(nullptr);
        return rasterMask();
    default: return Pattern();
    }
}

bool Carving::outlineGrid(SmPath** out, int* ox0, int* oy0, int* ow, int* oh)
{
    // The extent first: measuring can rebuild the outline's path.
    int x = 0, y = 0, w = 0, h = 0;
    dimensionsRounded(&x, &y, &w, &h);
    // The path is handed out even when the answer is false: patternize looks at it to tell a
    // missing loop from a grid that could not be made.
    SmPath* path = getSmPath();
    *out = path;
    if (!path || path->curveCount() == 0 || !path->isLoop())
        return false;
    int gx0 = x, gy0 = y, gx1 = x + w, gy1 = y + h;
    // Bounds with the maximum below the minimum hold no extent and are ignored. Otherwise the grid
    // covers both the vertices' extent and the path, rounded outwards so that no part of a cell is
    // cut off.
    if (path->maxX() >= path->minX() && path->maxY() >= path->minY()) {
        gx0 = std::min(gx0, int(std::floor(path->minX())));
        gy0 = std::min(gy0, int(std::floor(path->minY())));
        gx1 = std::max(gx1, int(std::ceil(path->maxX())));
        gy1 = std::max(gy1, int(std::ceil(path->maxY())));
    }
    gx0 -= 3;
    gy0 -= 3;
    gx1 += 3;
    gy1 += 3;
    // Only the face (and the margin) can be carved: a stray point far
    // off it does not widen the grid.
    if (_board) {
        // On a face 1000 units wide, an outline reaching x = 5000 gets a grid that ends at 1003.
        // An outline wholly beyond the face ends up with a width or height below 1 and is refused
        // just below.
        gx0 = std::max(gx0, -3);
        gy0 = std::max(gy0, -3);
        gx1 = std::min(gx1, int(std::ceil(_board->faceWidth(_face))) + 3);
        gy1 = std::min(gy1, int(std::ceil(_board->faceHeight(_face))) + 3);
    }
    const int gw = gx1 - gx0, gh = gy1 - gy0;
    // The product is taken in 64 bits, as the sides of a huge grid could overflow an int before
    // the limit is tested.
    if (gw < 1 || gh < 1 || static_cast<long long>(gw) * gh > MaskCellLimit)
        return false;
    *ox0 = gx0;
    *oy0 = gy0;
    *ow = gw;
    *oh = gh;
    return true;
}

// Gathers the grid and the full spline data of the outline as raw bytes, so the same curves on the
// same grid give the same bytes and a moved control point changes them. It is empty for the other
// carving types and when outlineGrid makes no grid. Values are written as they lie in memory, so
// the result depends on the byte order and type sizes of the platform.
QByteArray Carving::outlineFingerprint()
{
    if (_carvingType != VectorOutline && _carvingType != OvalOutline && _carvingType != Union)
        return QByteArray();
    SmPath* path = nullptr;
    int grid[4] = {0, 0, 0, 0};
    if (!outlineGrid(&path, &grid[0], &grid[1], &grid[2], &grid[3]))
        return QByteArray();
    QByteArray bytes("outline raster 1");
    auto put = [&bytes](const auto& value) {
        bytes.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
    };
    // The generic reference binds to the array itself, so all four ints are written and not a
    // pointer.
    put(grid);
    for (const SmCurve* c : path->curves()) {
        const nurbs::Spline* s = c ? c->getCurve() : nullptr;
        if (!s || !s->isValid()) {
            // An unusable curve still leaves a mark, so dropping it from the path changes the
            // bytes.
            put(-1);
            continue;
        }
        put(s->degree());
        put(s->controlPointCount());
        for (int i = 0; i < s->controlPointCount(); ++i) {
            const nurbs::Vec3& p = s->controlPoints()[size_t(i)];
            put(p.x);
            put(p.y);
            put(p.z);
            put(s->weight(i));
        }
        const std::vector<double>& knots = s->innerKnots();
        // The count goes before the values, so that the end of one list cannot be read as the
        // start of what follows.
        put(qsizetype(knots.size()));
        for (double k : knots)
            put(k);
        put(s->startParam());
        put(s->endParam());
        put(s->hasLengthParameter());
    }
    return bytes;
}

// ---- Crop state ----

void Carving::setCropSources(const QList<Carving*>& sources, const Pattern& uncropped)
{
    _setCropState(sources, uncropped, true);
}

void Carving::clearCrop()
{
    _setCropState({}, Pattern(), true);
}

void Carving::_setCropState(const QList<Carving*>& sources, const Pattern& uncropped, bool recordUndo)
{
    // Recorded while the fields still hold the old state, which forms the second half of the
    // event. undoPlacement calls in with recordUndo false, so stepping through the history adds no
    // new events.
    if (recordUndo && _board)
        recordEvent(new UndoEv4<QList<Carving*>, Pattern, QList<Carving*>, Pattern>(
            this, CropEvent, sources, uncropped, cropSources, cropPattern));
    // The old sources are let go before the list is replaced, and the new ones are registered
    // after, so registration follows cropSources. Changing the list elsewhere needs the same care,
    // as in applyCrop.
    for (Carving* s : std::as_const(cropSources))
        s->removeDerivedDependent(this);
    cropSources = sources;
    cropPattern = uncropped;
    for (Carving* s : std::as_const(cropSources))
        s->addDerivedDependent(this);
}

// The first values of an event are the new state and the last the old, so redo takes the front and
// undo the back. The event code alone decides the cast, so each code must be recorded with exactly
// the types used here. Codes not handled here answer false and leave the carving untouched.
bool Carving::undoPlacement(UndoEvent* event, bool redo)
{
    switch (event->code) {
    case PatternEvent: {
        auto* e = static_cast<UndoEv2<Pattern, Pattern>*>(event);
        pattern = redo ? e->value1 : e->value2;
        pathList.clear();
        if (envelope)
            if (CarvingShapeOps* ops = CarvingShapeOps::instance())
                ops->sourcePatternChanged(envelope);
        break;
    }
    case CropEvent: {
        auto* e = static_cast<UndoEv4<QList<Carving*>, Pattern, QList<Carving*>, Pattern>*>(event);
        _setCropState(redo ? e->value1 : e->value3, redo ? e->value2 : e->value4, false);
        break;
    }
    case FlattenedEvent: {
        auto* e = static_cast<UndoEv2<bool, bool>*>(event);
        flattened = redo ? e->value1 : e->value2;
        break;
    }
    default: return false;
    }
    setDirty();
    if (_board)
        _board->setNeedsRender();
    return true;
}

// ---- Applying the crop ----

bool Carving::applyCrop()
{
    // The crop starts from the uncropped pattern on each run, not from the last result. Cells
    // hidden earlier therefore come back when a source moves away, and repeated runs do not wear
    // the pattern down.
    if (cropSources.isEmpty() || !hasData(cropPattern))
        return false;
    const bool gui = CarvingGuiPost::onGuiThread();

    // Sources that left the board or the face no longer crop.
    QList<CarvingNode*> roots;
    if (_board)
        for (int i = 0; CarvingNode* n = _board->nodeAt(_face, i); ++i)
            roots.append(n);
    auto onFace = [&](const Carving* s) {
        CarvingNodeIterator it(roots, CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            if (n == s)
                return true;
        return false;
    };
    QList<Carving*> sources = cropSources;
    // Runs backwards so that a removal does not shift the entries still to be looked at.
    for (int i = int(sources.size()) - 1; i >= 0; --i)
        if (!_board || sources[i]->board() != _board || !onFace(sources[i]))
            sources.removeAt(i);
    if (sources.isEmpty()) {
        // The crop is undone as an edit of its own, which a render thread
        // cannot record: the GUI thread does it.
        if (!gui) {
            CarvingGuiPost::post(this, CarvingGuiPost::CropSourcesGone);
            return false;
        }
        // Copied out first, because clearCrop empties cropPattern. Clearing the crop before
        // setting the pattern also means that a later update finds no sources and leaves the
        // restored pattern alone.
        const Pattern kept(cropPattern);
        clearCrop();
        setPattern(kept);
        return true;
    }
    // Some sources remain: the others are unregistered and the list is shortened directly, without
    // an undo event.
    if (sources.size() != cropSources.size()) {
        for (Carving* s : std::as_const(cropSources))
            if (!sources.contains(s))
                s->removeDerivedDependent(this);
        cropSources = sources;
    }

    int x = 0, y = 0, w = 0, h = 0;
    dimensionsRounded(&x, &y, &w, &h);
    if (w < 1 || h < 1)
        return false;
    // Cells are zeroed in a working copy, since cropPattern has to stay uncropped for the next
    // run.
    Pattern copy(cropPattern, true);
    if (!copy.body)
        return false;
    copy.body->ensureFullRes();
    const int W = copy.width(), H = copy.height();
    if (!copy.body->grid || W < 1 || H < 1)
        return false;

    struct Mask {
        Pattern p;
        int x, y, w, h;
    };
    QList<Mask> masks;
    for (Carving* s : std::as_const(sources)) {
        Mask m;
        m.p = s->patternize(&m.x, &m.y, &m.w, &m.h);
        if (!hasData(m.p) || !m.p.body->grid)
            continue;
        m.p.body->ensureFullRes();
        // Falls back to the mask's own size, which hasData has shown to be above zero; the lookup
        // below divides by m.w and m.h.
        if (m.w < 1)
            m.w = m.p.width();
        if (m.h < 1)
            m.h = m.p.height();
        masks.append(m);
    }
    // Without a usable mask the pattern stays as it is; going on would find no cell covered and
    // blank the whole relief.
    if (masks.isEmpty())
        return false;

    float* grid = copy.body->grid;
    for (int r = 0; r < H; ++r) {
        for (int i = 0; i < W; ++i) {
            float& cell = grid[size_t(r) * W + i];
            if (cell == 0)
                continue;
            // From a pattern cell to board units: with x = 100, w = 200 and W = 400, column 50
            // lies at 100 + 50 * 200 / 400 = 125. The 64-bit product keeps large grids from
            // overflowing.
            const long long bx = x + static_cast<long long>(i) * w / W;
            const long long by = y + static_cast<long long>(r) * h / H;
            bool covered = false;
            for (const Mask& m : std::as_const(masks)) {
                // The rectangle is half open: a point at m.x + m.w is already outside, so the
                // index below stays under the mask's width.
                if (bx < m.x || by < m.y || bx >= m.x + m.w || by >= m.y + m.h)
                    continue;
                const int mw = m.p.width(), mh = m.p.height();
                // From board units to the mask's own cells: for a mask 80 cells wide placed at 120
                // with width 40, the point 125 falls in column 80 * 5 / 40 = 10.
                const int mx = std::clamp(int(mw * (bx - m.x) / m.w), 0, mw - 1);
                const int my = std::clamp(int(mh * (by - m.y) / m.h), 0, mh - 1);
                // One covering source is enough, so what remains is the relief under the union of
                // all sources.
                if (m.p.body->grid[size_t(my) * mw + mx] != 0) {
                    covered = true;
                    break;
                }
            }
            if (!covered)
                cell = 0;
        }
    }
    copy.body->renewSerial();
    // On the GUI thread outside an update the crop is an ordinary pattern change, with undo events
    // and the carving marked dirty again.
    if (gui && !updating) {
        setPattern(copy);
    } else {
        // Within an update (on a render thread above all) the crop is
        // derived data: set without events.
        pattern = copy;
        for (const Sibling& s : siblings())
            if (of(s) != this)
                of(s)->pattern = copy;
    }
    return true;
}

// `kinds` is a set of bits, so one call can settle several kinds of posted work.
void Carving::runGuiWork(int kinds)
{
    // Runs the whole crop again instead of just clearing it: the sources are checked afresh, now
    // on the thread where the clearing can be recorded.
    if (kinds & CarvingGuiPost::CropSourcesGone)
        applyCrop();
    // The undo and redo flags are passed back as they stand; the call is there for its last
    // argument.
    if (kinds & CarvingGuiPost::SurfaceModified)
        if (Undo* h = history())
            h->setState(h->canUndoState, h->canRedoState, true);
    // The flag is tested as well, so a refusal that arrives after it was cleared shows no second
    // message. The event holds the new value false and the old value true, as undoPlacement
    // expects.
    if ((kinds & CarvingGuiPost::FlattenRefused) && flattened) {
        CarvingHost::message(5);
        recordEvent(new UndoEv2<bool, bool>(this, FlattenedEvent, false, true));
        flattened = false;
        setDirty();
        if (_board)
            _board->setNeedsRender();
    }
}

void Carving::forgetPendingWork()
{
    CarvingGuiPost::forget(this);
}

// ---- Replacing the pattern ----

bool Carving::canReplacePattern() const
{
    if (_carvingType != PatternCarving || !hasData(pattern) || hasText(pattern) ||
        pattern.body->renderMode != Pattern::Raster)
        return false;
    if (decorated || region || envelope)
        return false;
    // While a crop is live, applyCrop rebuilds the pattern from cropPattern and a replacement
    // would be lost at the next run, so it is refused.
    return cropSources.isEmpty() || !cropPattern.body;
}

// Finds the width-to-height ratio to crop p to, so that the piece, once turned by a degrees, fills
// a box of ratio T. It tries the pattern's own ratio, then halves an interval around T, then
// settles for the nearest sample. `direction` tells whether the turned ratio grows with the crop
// ratio, which replacePattern needs to correct the result the right way.
double Carving::cropRatioForRotated(const Pattern& p, int a, double T, bool* direction)
{
    if (direction)
        *direction = true;
    if (a == 0 || !(T > 0) || !hasData(p))
        return T;
    const double r0 = double(p.width()) / p.height();
    // The search crops and turns the pattern dozens of times, so it works on a copy with a longer
    // side of at most 384 cells. The ratio hardly depends on the size.
    const Pattern small = capped(p, 384);
    auto rotated = [&](double crop) { return ratioOf(small.cropToAspect(crop).rotateDim(a)); };
    const double t0 = rotated(r0);
    if (t0 <= 0 || std::fabs(t0 - T) <= 0.01 * T)
        return r0;

    // Samples run from r0 / 16 to r0 * 16 in steps of a fourth root of two; index 16 is the
    // uncropped ratio itself.
    double c[33], t[33];
    for (int k = -16; k <= 16; ++k) {
        c[k + 16] = r0 * std::pow(2.0, k / 4.0);
        t[k + 16] = rotated(c[k + 16]);
    }
    // The bracketing pair nearest k = 0.
    int best = -1, bestDistance = 0;
    for (int i = 0; i + 1 < 33; ++i) {
        if (t[i] <= 0 || t[i + 1] <= 0)
            continue;
        // The product is zero or negative when T lies between the two samples: for 1.2 and 1.6
        // with T = 1.5 it is -0.3 * 0.1. Several pairs can qualify, and the one nearest the middle
        // crops least.
        const bool brackets = (t[i] - T) * (t[i + 1] - T) <= 0;
        if (!brackets)
            continue;
        const int distance = std::min(std::abs(i - 16), std::abs(i + 1 - 16));
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best >= 0) {
        if (direction)
            *direction = t[best + 1] > t[best];
        double lo = c[best], hi = c[best + 1], tlo = t[best];
        for (int step = 0; step < 30; ++step) {
            // The geometric mean halves the interval by ratio, in keeping with the spacing of the
            // samples: between 1 and 4 it is 2, not 2.5.
            const double mid = std::sqrt(lo * hi);
            const double tm = rotated(mid);
            if (tm <= 0 || std::fabs(tm - T) <= 0.002 * T)
                return mid;
            // The middle lies on the same side of T as the low end, so the low end moves up.
            // Comparing sides instead of sizes makes this work whether the turned ratio rises or
            // falls.
            if ((tm - T) * (tlo - T) > 0) {
                lo = mid;
                tlo = tm;
            } else {
                hi = mid;
            }
        }
        return std::sqrt(lo * hi);
    }
    // No pair encloses T, so the sample with the smallest relative error wins, plus 0.001 for each
    // step from the middle. Index 20 with an error of 0.05 scores 0.054 and loses to index 17 with
    // 0.052, which scores 0.053.
    int chosen = -1;
    double score = 0;
    for (int i = 0; i < 33; ++i) {
        if (t[i] <= 0)
            continue;
        const double s = std::fabs(t[i] - T) / T + 0.001 * std::abs(i - 16);
        if (chosen < 0 || s < score) {
            chosen = i;
            score = s;
        }
    }
    if (chosen < 0)
        return r0;
    if (chosen > 0 && t[chosen - 1] > 0 && direction)
        *direction = t[chosen] > t[chosen - 1];
    return c[chosen];
}

// First tries to give the carving the shape of the new pattern, so that nothing has to be cropped
// away. If the carving does not take that size, it keeps its shape and the pattern is cropped to
// it.
bool Carving::replacePattern(const Pattern& fresh)
{
    if (!canReplacePattern() || !hasData(fresh) || !fresh.body->grid || hasText(fresh) ||
        fresh.body->renderMode != Pattern::Raster)
        return false;
    int W = 0, H = 0;
    dimensionsRounded(nullptr, nullptr, &W, &H);
    if (W < 1 || H < 1)
        return false;
    // Read from the fresh pattern up front and set on the result again after cropping and scaling.
    const float rise = fresh.body->rise;
    const int a = angle;
    double f = double(W) / H;
    const double g = ratioOf(fresh.rotateDim(a));
    bool shapeTaken = false;
    if (g > 0 && std::fabs(g - f) > 0.005 * f) {
        // Wraps the trial resize, so that a refused or half-applied one can be taken back without
        // a trace in the dimensions used below.
        EditCheckPoint checkPoint(history());
        int x0 = 0, y0 = 0;
        dimensionsRounded(&x0, &y0, nullptr, nullptr);
        const double cx = x0 + W / 2.0, cy = y0 + H / 2.0;
        // The new size fits within the old one, with one side kept. A 200 x 100 carving has f = 2:
        // a pattern with g = 4 makes it 200 x 50, one with g = 1 makes it 100 x 100.
        const int tw = f < g ? W : std::max(1, int(std::lround(g * H)));
        const int th = f < g ? std::max(1, int(std::lround(W / g))) : H;
        bool ok = setWidth(tw, false, Vertex::KeepNothing) && setHeight(th, false, Vertex::KeepNothing);
        int nx = 0, ny = 0, nw = 0, nh = 0;
        if (ok) {
            dimensionsRounded(&nx, &ny, &nw, &nh);
            // Success is measured, not assumed: each side may miss its target by 2 units or 2
            // percent, whichever is more. For a target of 200 that is 4 units.
            ok = std::abs(nw - tw) <= std::max(2, tw / 50) && std::abs(nh - th) <= std::max(2, th / 50);
        }
        if (ok) {
            QList<Vertex*> outline;
            for (Vertex* v : std::as_const(_vertices))
                if (v->vertexType == Vertex::OutlinePoint)
                    outline.append(v);
            // Resizing may have shifted the carving, so its outline points are moved until the
            // centre is back where it was.
            Vertex::offset(outline, D<double>(cx - (nx + nw / 2.0), cy - (ny + nh / 2.0)), true, false);
            // The size reached can differ a little from the target, and `fit` below reads W, so
            // the real values are taken over.
            dimensionsRounded(nullptr, nullptr, &W, &H);
            f = double(W) / H;
            shapeTaken = true;
        } else {
            checkPoint.rollBack();
        }
    }

    bool direction = true;
    double crop =
        shapeTaken ? double(fresh.width()) / fresh.height() : cropRatioForRotated(fresh, a, f, &direction);
    // Crops, then scales so that the turned pattern is W cells wide, one cell to a board unit. If
    // a 300 x 200 crop is 400 wide when turned and W is 200, it becomes 150 x 100.
    auto fit = [&](double ratio) {
        Pattern p = fresh.cropToAspect(ratio);
        const QSize turned = p.rotateDim(a);
        if (turned.width() > 0 && turned.width() != W) {
            const double s = double(W) / turned.width();
            const int nw = std::max(1, int(std::lround(p.width() * s)));
            const int nh = std::max(1, int(std::lround(p.height() * s)));
            if (nw != p.width() || nh != p.height())
                p = p.scaleToSize(nw, nh);
        }
        return p;
    };
    Pattern result = fit(crop);
    if (!shapeTaken && a != 0) {
        // The ratio was found on a small copy, so at full size it can be slightly off; at most two
        // passes correct it. With f = 2 and t = 1.9 the crop grows by 2 / 1.9 when the ratio rises
        // with it, and shrinks by the inverse when it falls.
        for (int pass = 0; pass < 2; ++pass) {
            const double t = ratioOf(result.rotateDim(a));
            if (t <= 0 || std::fabs(t - f) / f < 0.002)
                break;
            crop *= direction ? f / t : t / f;
            result = fit(crop);
        }
    }
    result.detach();
    if (!fresh.name.isEmpty())
        result.name = fresh.name;
    result.setRise(rise);
    // As `fit` gave one cell to a board unit, the cells per inch equal the board's units per inch.
    if (result.body && _board)
        result.body->resolution = TykMath::roundHalfAway(_board->unitsPerInch());
    return setPattern(result);
}

bool Carving::shrinkPatternToFootprint(double s)
{
    if (!canReplacePattern() || !(s > 0))
        return false;
    double W = 0;
    dimensions(nullptr, nullptr, &W, nullptr);
    const double c = pattern.rotateDim(angle).width();
    if (!(W > 0) || !(c > 0))
        return false;
    const double b = s * W / c;
    if (b >= 0.999)
        return false;
    const int ow = pattern.width(), oh = pattern.height();
    const int nw = std::max(1, int(std::lround(ow * b))), nh = std::max(1, int(std::lround(oh * b)));
    if (nw == ow && nh == oh)
        return false;
    Pattern result = pattern.scaleToSize(nw, nh);
    result.detach();
    result.name = pattern.name;
    const double ratio = double(nw) / ow;
    const float rise = pattern.body->rise;
    const int resolution = pattern.body->resolution;
    if (result.body) {
        result.body->rise = static_cast<float>(rise * ratio);
        // The resolution shrinks along with the cells, so the pattern stands for the same number
        // of inches: 800 cells at 400 per inch become 200 at 100. A resolution of 0 counts as
        // unset, and the board's units or 128 stand in.
        const double base = resolution != 0 ? resolution : (_board ? _board->unitsPerInch() : 128.0);
        result.body->resolution = std::max(1, int(std::lround(ratio * base)));
    }
    return setPattern(result);
}

// ---- Text pattern ----

bool Carving::setTextPattern(const Pattern& p)
{
    if (_carvingType != PatternCarving || !hasData(p))
        return false;
    // The old line count, extent and turned size must be read before setPattern puts the new
    // pattern in place.
    const int oldLines = textLineCount(pattern), newLines = textLineCount(p);
    int x = 0, y = 0, w = 0, h = 0;
    dimensionsRounded(&x, &y, &w, &h);
    // Brings negative and large angles into 0 to 359, so -90 becomes 270 and the tests for single
    // angles below hold.
    const int a = ((angle % 360) + 360) % 360;
    const QSize oldTurned = pattern.rotateDim(a);
    setPattern(p);
    // With an unchanged line count the new text simply fills the box as it is. The box changes
    // only when lines were added or removed, so that the letters keep their size.
    if (oldLines <= 0 || newLines <= 0 || oldLines == newLines)
        return true;

    // The scale is measured across the lines: the height when upright, the width at a quarter
    // turn, where the lines stack sideways. An old height of 100 cells over 50 units gives 0.5
    // units per cell, so a new text of 300 x 200 cells gets a box of 150 x 100.
    const int c = a % 180;
    const double d = c == 90 ? oldTurned.width() : oldTurned.height();
    const double e = c == 90 ? w : h;
    if (!(d > 0) || !(e > 0))
        return true;
    const QSize turned = p.rotateDim(a);
    const int nw = int(std::floor(turned.width() * e / d + 0.5));
    const int nh = int(std::floor(turned.height() * e / d + 0.5));
    if ((nw == w && nh == h) || nw <= 0 || nh <= 0)
        return true;
    // The flag covers both calls, as the box is off its proportions between them; the earlier
    // value is restored in case a resize was already under way.
    const bool wasResizing = resizing;
    resizing = true;
    setDimension(true, nw, nullptr, Vertex::KeepNothing);
    setDimension(false, nh, nullptr, Vertex::KeepNothing);
    resizing = wasResizing;
    setAspectRatio(0);

    // Growth should go where lines are added, so one edge is held: the top at 0 degrees, the left
    // at 90, the right at 270 and the bottom otherwise. If y was 100 and the upright box now
    // starts at 90, dy is 10 and the box moves back.
    int nx = 0, ny = 0, rw = 0, rh = 0;
    dimensionsRounded(&nx, &ny, &rw, &rh);
    double dx = 0, dy = 0;
    if (a == 90)
        dx = x - nx;
    else if (a == 270)
        dx = (x + w) - (nx + rw);
    else if (a == 0)
        dy = y - ny;
    else
        dy = (y + h) - (ny + rh);
    if (dx != 0 || dy != 0)
        offset(dx, dy, true);
    return true;
}
