// A carving's extent, width, height, aspect ratio, angle and radius: read off
// its outline and changed by moving its vertices through the constraint
// solver, so that what the user constrained keeps holding.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"
#include "carving/CarvingSolve.h"

#include "constraints/EditCheckPoint.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/Path.h"
#include "geometry/Rounding.h"
#include "paths/SmPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using CarvingMeasure::along;
using CarvingMeasure::DimTolerance;
using CarvingMeasure::same;

// Raised while a search moves the vertices of an edge: a search started from
// those moves ignores its anchor.
int edgeSearches = 0;

// Toward zero; a value a rounding error short of a whole unit (the smooth
// path's bounds of a figure on whole coordinates) counts as that unit.
int truncated(double v)
{
    // Infinity and NaN have no integer value, so they become 0 before the cast; the clamp below
    // keeps large finite values within int range.
    if (!std::isfinite(v))
        return 0;
    const double whole = std::round(v);
    // 6.9999999 becomes 7, while 6.99 is truncated to 6.
    if (std::fabs(v - whole) < 1e-6)
        v = whole;
    return static_cast<int>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}

} // namespace

// ---- Extent ----

void Carving::dimensions(double* x, double* y, double* width, double* height)
{
    // The extent is written only when it changed: an unchanged one, asked
    // for by the window's drawing and a render's placing at once, is only
    // read.
    const auto keepExtent = [this](int ex, int ey, int ew, int eh) {
        if (extentX != ex || extentY != ey || extentWidth != ew || extentHeight != eh) {
            extentX = ex;
            extentY = ey;
            extentWidth = ew;
            extentHeight = eh;
        }
    };
    // A union is measured from its polygons on each call. Other carvings use the smooth path, or
    // the vertices when there is none, and keep the stored extent while the carving is clean and
    // its smooth path has curves.
    if (_carvingType == Union) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        for (int i = 0; i < pathList.count(); ++i) {
            const Path* p = pathList.at(i);
            // A null entry ends the scan, while an empty path is merely skipped.
            if (!p)
                break;
            if (p->isEmpty())
                continue;
            for (const Path::GridPoint& g : p->gridPoints()) {
                const double gx = double(g.x) / p->scale(), gy = double(g.y) / p->scale();
                // The first point seeds the box. Starting from the zeros instead would pull the
                // origin into the box of a carving that lies away from it.
                x0 = any ? std::min(x0, gx) : gx;
                x1 = any ? std::max(x1, gx) : gx;
                y0 = any ? std::min(y0, gy) : gy;
                y1 = any ? std::max(y1, gy) : gy;
                any = true;
            }
        }
        // The size is truncated from the exact difference, not from the truncated edges: 1.6 to
        // 4.4 gives position 1 and width 2, not 3.
        keepExtent(truncated(x0), truncated(y0), truncated(x1 - x0), truncated(y1 - y0));
    } else if (_carvingType == PatternCarving || dirty || !smPath || smPath->curveCount() == 0) {
        double x0 = 0, y0 = 0, w = 0, h = 0;
        SmPath* path = nullptr;
        if (_carvingType != PatternCarving) {
            smPathStale = true;
            path = getSmPath();
        }
        if (path && path->curveCount() > 0) {
            x0 = path->minX();
            y0 = path->minY();
            w = path->maxX() - path->minX();
            h = path->maxY() - path->minY();
        } else {
            Vertex::dimensions(_vertices, &x0, &y0, &w, &h);
        }
        keepExtent(truncated(x0), truncated(y0), truncated(w), truncated(h));
    }
    // Each output may be null when the caller doesn't need it. Values are whole units even though
    // the type is double.
    if (x)
        *x = extentX;
    if (y)
        *y = extentY;
    if (width)
        *width = extentWidth;
    if (height)
        *height = extentHeight;
}

// ---- The extent search ----

bool Carving::setDimension(bool horizontal, double target, Vertex* anchor, Vertex::MoveWhich)
{
    // The anchor is also ignored while a batch of moves is open.
    if (edgeSearches > 0 || moveBatchCount() > 0)
        anchor = nullptr;
    // Marks the state that each failed round is rolled back to, so a search that fails leaves the
    // vertices where they were.
    EditCheckPoint checkPoint(_board ? _board->undoHistory() : nullptr);

    QList<Vertex*> outline;
    for (Vertex* v : std::as_const(_vertices))
        if (v->vertexType == Vertex::OutlinePoint)
            outline.append(v);
    if (outline.isEmpty())
        return false;
    auto extremes = [&](Vertex** low, Vertex** high) {
        *low = *high = outline.first();
        for (Vertex* v : std::as_const(outline)) {
            // Strict comparisons keep the first vertex in list order when several share an edge.
            if (along(v, horizontal) < along(*low, horizontal))
                *low = v;
            if (along(v, horizontal) > along(*high, horizontal))
                *high = v;
        }
    };
    Vertex* low = nullptr;
    Vertex* high = nullptr;
    extremes(&low, &high);
    const double extent = along(high, horizontal) - along(low, horizontal);
    if (same(extent, target))
        return true;
    double delta = target - extent;
    // The bracket runs between no move and the full difference: from 100 to 120 it is 0 to 20,
    // from 100 to 80 it is -20 to 0.
    double lower = std::min(0.0, delta), upper = std::max(0.0, delta);
    if (same(delta, 0))
        lower = 0, upper = delta;
    const double lowEdge = along(low, horizontal), highEdge = along(high, horizontal);

    // The vertices on each edge, as the first round found them.
    QList<Vertex*> onHigh, onLow;
    // A vertex that counts for both edges goes to the high list only. The lists stay fixed during
    // the search, so every round tries the same vertices.
    for (Vertex* v : std::as_const(outline)) {
        if (same(along(v, horizontal), highEdge))
            onHigh.append(v);
        else if (same(along(v, horizontal), lowEdge))
            onLow.append(v);
    }
    auto moveBy = [&](Vertex* v, double d) {
        const double dx = horizontal ? d : 0, dy = horizontal ? 0 : d;
        return v->move(v->ConsPoint::x + dx, v->ConsPoint::y + dy, nullptr);
    };

    for (int round = 0; round < 64; ++round) {
        ++edgeSearches;
        // A positive delta widens in either case: a high anchor moves up by delta, a low one down
        // by it. An anchor on neither edge is treated as if none were given.
        if (anchor && same(along(anchor, horizontal), highEdge)) {
            moveBy(anchor, delta);
        } else if (anchor && same(along(anchor, horizontal), lowEdge)) {
            moveBy(anchor, -delta);
        } else {
            bool moved = false;
            // moveBy stands before the "or" so that every high vertex is moved, even after one has
            // succeeded. The low edge is tried only when no high vertex would move.
            for (Vertex* v : std::as_const(onHigh))
                moved = moveBy(v, delta) || moved;
            if (!moved)
                for (Vertex* v : std::as_const(onLow))
                    moveBy(v, -delta);
        }
        --edgeSearches;

        Vertex* nowLow = nullptr;
        Vertex* nowHigh = nullptr;
        extremes(&nowLow, &nowHigh);
        double now = along(nowHigh, horizontal) - along(nowLow, horizontal);
        if (outline.indexOf(nowHigh) < outline.indexOf(nowLow) && now <= 0)
            now = -1;
        if (same(now, target) || same(now, target + 0.01)) {
            setDirty();
            return true;
        }
        // Each round starts again from the original positions, so delta is always the whole move
        // and never adds to the previous one.
        checkPoint.rollBack();
        // Halve the bracket toward the target.
        const double bound = delta;
        // Suppose constraints mirror the move. Going from 100 to 120, delta 20 lands on 140, so
        // upper stays 20 and delta becomes 10, which lands on 120.
        if (now <= target)
            lower = delta;
        else
            upper = delta;
        delta = (lower + upper) / 2;
        // Ends the search when the bracket can't shrink. If the full step of 20 falls short, lower
        // and upper are both 20 and the next delta would be the same.
        if (delta == bound || same(delta, 0))
            return false;
    }
    return false;
}

// The last argument is ignored here and in setHeight; neither passes an anchor.
bool Carving::setWidth(double width, bool keepRatio, Vertex::MoveWhich)
{
    return setExtent(true, width, keepRatio);
}

bool Carving::setHeight(double height, bool keepRatio, Vertex::MoveWhich)
{
    return setExtent(false, height, keepRatio);
}

bool Carving::setExtent(bool horizontal, double value, bool keepRatio)
{
    if (keepRatio) {
        // The ratio is the constraints' business: the search only has to land.
        const bool ok = horizontal ? solveWidthChange(this, value) : solveHeightChange(this, value, nullptr);
        if (!ok)
            return false;
        rrRefitFromCorners(this, _board ? _board->undoHistory() : nullptr);
        return true;
    }
    // The old flag is restored afterwards so that nested calls work. Only the outermost one clears
    // the aspect ratio, because changing one side alone breaks it.
    const bool wasResizing = resizing;
    resizing = true;
    if (!wasResizing)
        setAspectRatio(0);
    const bool ok = setDimension(horizontal, value, nullptr, Vertex::KeepNothing);
    resizing = wasResizing;
    if (!ok)
        return false;
    rrRefitFromCorners(this, _board ? _board->undoHistory() : nullptr);
    return true;
}

bool Carving::setAspectRatio(double ratio)
{
    // The ratio is shared by the whole family: it is set on the master, then on each sibling that
    // differs. Every event is recorded before the field is overwritten, as it carries the old
    // value.
    Carving* root = familyMaster();
    if (root->_aspectRatio == ratio)
        return true;
    root->recordEvent(new UndoEv2<double, double>(root, AspectRatioEvent, ratio, root->_aspectRatio));
    root->_aspectRatio = ratio;
    for (const Sibling& s : root->siblings()) {
        Carving* c = of(s);
        if (c->_aspectRatio == ratio)
            continue;
        c->recordEvent(new UndoEv2<double, double>(c, AspectRatioEvent, ratio, c->_aspectRatio));
        c->_aspectRatio = ratio;
    }
    return true;
}

// ---- Angle ----

bool Carving::angleVertices(Vertex** a, Vertex** b) const
{
    QList<Vertex*> outline;
    for (Vertex* v : _vertices)
        if (v->vertexType == Vertex::OutlinePoint)
            outline.append(v);
    // Only a vector outline of exactly two outline points has an angle of its own. Otherwise the
    // outputs are left untouched.
    if (_carvingType != VectorOutline || outline.size() != 2)
        return false;
    if (a)
        *a = outline[0];
    if (b)
        *b = outline[1];
    return true;
}

int Carving::currentAngle() const
{
    // A vector outline's angle is read from its vertex, and is 0 when it isn't a two-point line.
    // Other types use the stored field.
    if (_carvingType != VectorOutline)
        return angle;
    Vertex* v = nullptr;
    if (!angleVertices(&v, nullptr))
        return 0;
    return TykMath::roundHalfAway(v->angle());
}

bool Carving::setAngle(int degrees)
{
    // The change is handed to the master, so the loop at the end reaches the siblings whichever
    // member was asked.
    Carving* root = familyMaster();
    if (root != this)
        return root->setAngle(degrees);
    // Brings any angle into 0 to 359, since % keeps the sign: -90 becomes 270, 450 becomes 90 and
    // 360 becomes 0.
    degrees = ((degrees % 360) + 360) % 360;
    if (_carvingType == VectorOutline) {
        Vertex* v = nullptr;
        return angleVertices(&v, nullptr) && v->setAngle(degrees);
    }
    if (degrees == angle)
        return true;
    if (_carvingType != PatternCarving)
        return false;
    // Turning a pattern changes the size of the box it needs: the box is
    // searched to the new size with the constraints holding.
    const QSize before = pattern.rotateDim(angle), after = pattern.rotateDim(degrees);
    // Guards the divisions below; a pattern without size just takes the new angle.
    if (before.width() > 0 && before.height() > 0) {
        double w = 0, h = 0;
        dimensions(nullptr, nullptr, &w, &h);
        // The box scales with the pattern's own box. If that goes from 20 by 10 to 10 by 20, a
        // carving of 200 by 100 becomes 100 by 200.
        const double newW = w * after.width() / before.width();
        const double newH = h * after.height() / before.height();
        if (!same(newW, w) || !same(newH, h)) {
            EditCheckPoint checkPoint(_board ? _board->undoHistory() : nullptr);
            resizing = true;
            auto vertex = [&](int i) { return i < _vertices.size() ? _vertices[i] : nullptr; };
            // Width is solved first and height only once it has landed, each with a second vertex
            // as fallback. If the height fails, the roll back also undoes the width.
            const bool ok =
                (solveAngleChange(this, newW, vertex(1)) || solveAngleChange(this, newW, vertex(0))) &&
                (solveHeightChange(this, newH, vertex(3)) || solveHeightChange(this, newH, vertex(0)));
            if (!ok)
                checkPoint.rollBack();
            resizing = false;
            setAspectRatio(0);
            if (!ok)
                return false;
        }
    }
    // The event holds the difference, not the angle: turning from 350 to 10 records -340. Each
    // sibling's difference is taken from its own old angle.
    const int change = degrees - angle;
    recordEvent(new UndoEv1<int>(this, AngleEvent, change));
    angle = static_cast<short>(degrees);
    setDirty();
    for (const Sibling& s : siblings()) {
        Carving* c = of(s);
        if (c->angle == degrees)
            continue;
        c->recordEvent(new UndoEv1<int>(c, AngleEvent, degrees - c->angle));
        c->angle = static_cast<short>(degrees);
        c->setDirty();
    }
    return true;
}

// ---- Radius ----

double Carving::radius()
{
    // Half of the whole-unit width, so a width of 25 gives 12.5. Other carvings report their first
    // outline arc, or 0 when they have none.
    if (_carvingType == OvalOutline) {
        double w = 0;
        dimensions(nullptr, nullptr, &w, nullptr);
        return w / 2;
    }
    for (Vertex* v : std::as_const(_vertices))
        if (v->vertexType == Vertex::OutlinePoint && v->form == Vertex::ArcForm)
            return v->radius();
    return 0;
}

// Tries three ways in turn: scaling a ring of arcs about its centre, solving an oval's width, or
// setting the radius of the first arc. It returns false when none applies.
bool Carving::setRadius(double r)
{
    Vertex* centre = first(Vertex::ConstructionPoint);
    QList<Vertex*> outline;
    bool allArcs = true;
    for (Vertex* v : std::as_const(_vertices)) {
        if (v->vertexType != Vertex::OutlinePoint)
            continue;
        outline.append(v);
        allArcs = allArcs && v->form == Vertex::ArcForm;
    }
    if (_carvingType == VectorOutline && centre && allArcs && outline.size() >= 4) {
        const double cx = centre->ConsPoint::x, cy = centre->ConsPoint::y;
        // The first outline point stands for the current radius. One almost on the centre is
        // refused, because the factor divides by this distance.
        const double now = std::hypot(outline[0]->ConsPoint::x - cx, outline[0]->ConsPoint::y - cy);
        if (now < DimTolerance)
            return false;
        const double f = r / now;
        Undo* history = _board ? _board->undoHistory() : nullptr;
        // Points are written directly with the undo history instead of through move, all by one
        // factor. Going from 50 to 75 gives 1.5, so x 150 about a centre at 100 becomes 175.
        for (Vertex* v : std::as_const(outline))
            v->ConsPoint::set(cx + (v->ConsPoint::x - cx) * f, cy + (v->ConsPoint::y - cy) * f, history);
        setDirty();
        return true;
    }
    if (_carvingType == OvalOutline) {
        // An oval's radius is half its width, so the width is solved to twice the radius.
        if (!solveWidthChange(this, 2 * r))
            return false;
        rrRefitFromCorners(this, _board ? _board->undoHistory() : nullptr);
        return true;
    }
    for (Vertex* v : std::as_const(outline))
        if (v->form == Vertex::ArcForm)
            return v->setRadius(r, false);
    return false;
}
