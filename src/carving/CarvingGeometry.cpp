// Questions about a carving's shape and place: tilt, pocketing, mirror
// copies, exact extents, line length, round figures, points along the raster
// outline, moving several carvings at once, and rescaling to new units.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingPathOps.h"
#include "carving/Cut.h"

#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "paths/SmPath.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QList<Vertex*> outlinePoints(const QList<Vertex*>& vertices)
{
    QList<Vertex*> out;
    for (Vertex* v : vertices)
        if (v->vertexType == Vertex::OutlinePoint)
            out.append(v);
    return out;
}

// Turns a raster length into whole units: 254 grid steps at scale 4 are 63.5 and give 64. A scale
// below 1 counts as 1, which keeps the division defined.
long roundedUnits(double gridLength, int scale)
{
    return std::lround(gridLength / std::max(1, scale));
}

// A walk along a chain-coded path that keeps the position and the direction
// of the last step.
struct Walker {
    const Path* path;
    const PathIterator::Delta* table;
    int index = 0;
    double travelled = 0;
    long gx, gy;
    int dx = 0, dy = 0;

    Walker(const Path* p, const PathIterator::Delta* t) : path(p), table(t), gx(p->startX()), gy(p->startY()) {}
    bool done() const { return index >= path->stepCount(); }
    void step()
    {
        const PathIterator::Delta& d = table[Path::stepCode(path->step(index))];
        gx += d.dx;
        gy += d.dy;
        dx = d.dx;
        dy = d.dy;
        travelled += d.length;
        ++index;
    }
    // Before the first step, the direction is that of the first step.
    void direction(double* ux, double* uy) const
    {
        int sx = dx, sy = dy;
        if (index == 0 && !done()) {
            const PathIterator::Delta& d = table[Path::stepCode(path->step(0))];
            sx = d.dx;
            sy = d.dy;
        }
        // A path without steps has no direction; both parts are then 0 and a sideways shift has no
        // effect. A diagonal step of 1, 1 gives about 0.707 each.
        const double len = std::hypot(sx, sy);
        *ux = len > 0 ? sx / len : 0;
        *uy = len > 0 ? sy / len : 0;
    }
    double x() const { return double(gx) / path->scale(); }
    double y() const { return double(gy) / path->scale(); }
};

// Vertices of one type passed along the walk: `after` is the next one to
// pass, `before` the one passed last (on an open outline none at first).
struct Passing {
    Vertex* before = nullptr;
    Vertex* after = nullptr;
    Passing(const Carving* c, Vertex::Type type)
    {
        after = c->first(type);
        before = after && (c->closed || c->autoClose) ? after->prevLink : nullptr;
    }
    // Only `after` is tested and one vertex passes per call, so the positions must come in path
    // order without gaps. A match means both coordinates round to the same whole unit.
    void check(double x, double y)
    {
        if (after && std::lround(x) == std::lround(after->ConsPoint::x) &&
            std::lround(y) == std::lround(after->ConsPoint::y)) {
            before = after;
            after = after->nextLink;
            // A vertex alone in its ring links to itself; clearing `after` keeps it from being
            // passed again.
            if (after == before)
                after = nullptr;
        }
    }
};

} // namespace

// The result may be scratch itself, so the caller's list and scratch must outlive the use of it.
// Null means several paths, or an outline that draws nothing.
const Path* Carving::singleRasterPath(PathList& list, Path& scratch)
{
    list = paths();
    if (list.count() == 1)
        return list.at(0);
    if (!list.isEmpty())
        return nullptr;
    // Outlines get their raster path when a face is rendered; until then
    // the outline is drawn here at full units.
    genPath(&scratch, 1, 0.0, nullptr);
    return scratch.isEmpty() ? nullptr : &scratch;
}

bool Carving::isTilted() const
{
    return std::fabs(hTiltAngle) > 0.001 || std::fabs(vTiltAngle) > 0.001;
}

bool Carving::canPocket() const
{
    if (_carvingType != VectorOutline && _carvingType != OvalOutline && _carvingType != Union)
        return false;
    return (closed || autoClose) && !region && !(currentCut && currentCut->bit);
}

// A copy asked for its own type answers with itself, hence the const_cast; otherwise only this
// carving's own copies are searched.
Carving* Carving::getMirror(int type) const
{
    if (_master && _mirrorType == type)
        return const_cast<Carving*>(this);
    for (Carving* c : mirrorCopies)
        if (c->_mirrorType == type)
            return c;
    return nullptr;
}

// Drills are measured by their vertices, carvings with curves by the smooth path as it stands, the
// rest by dimensions(). Each output may be null.
void Carving::dimensionsExact(Dim* x, Dim* y, Dim* w, Dim* h)
{
    double bx = 0, by = 0, bw = 0, bh = 0;
    if (_carvingType == Drill && !_vertices.isEmpty()) {
        Vertex::dimensions(_vertices, &bx, &by, &bw, &bh);
    } else if (smPath && smPath->curveCount() > 0) {
        smPath->resetBoundingBox();
        bx = smPath->minX();
        by = smPath->minY();
        bw = smPath->maxX() - smPath->minX();
        bh = smPath->maxY() - smPath->minY();
    } else {
        dimensions(&bx, &by, &bw, &bh);
    }
    if (x)
        *x = bx;
    if (y)
        *y = by;
    if (w)
        *w = bw;
    if (h)
        *h = bh;
}

void Carving::dimensions(const QList<Carving*>& carvings, Dim* x, Dim* y, Dim* w, Dim* h)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (Carving* c : carvings) {
        double cx = 0, cy = 0, cw = 0, ch = 0;
        c->dimensions(&cx, &cy, &cw, &ch);
        // The first carving sets the box, so the zeros above don't pull it to the origin. Edges
        // are merged, not widths: x 10, width 20 and x 25, width 30 give 10 to 55, width 45.
        if (!any) {
            left = cx;
            top = cy;
            right = cx + cw;
            bottom = cy + ch;
            any = true;
            continue;
        }
        left = std::min(left, cx);
        top = std::min(top, cy);
        right = std::max(right, cx + cw);
        bottom = std::max(bottom, cy + ch);
    }
    if (x)
        *x = left;
    if (y)
        *y = top;
    if (w)
        *w = right - left;
    if (h)
        *h = bottom - top;
}

double Carving::aspectRatio()
{
    if (_aspectRatio != 0)
        return _aspectRatio;
    double x = 0, y = 0, w = 0, h = 0;
    dimensions(&x, &y, &w, &h);
    setAspectRatio(w == 0 || h == 0 ? 1.0 : w / h);
    return _aspectRatio;
}

double Carving::length()
{
    if (_carvingType != VectorOutline)
        return 0;
    const QList<Vertex*> points = outlinePoints(_vertices);
    double total = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        total += std::hypot(points[i]->ConsPoint::x - points[i - 1]->ConsPoint::x,
                            points[i]->ConsPoint::y - points[i - 1]->ConsPoint::y);
    return total;
}

// Keeps the direction of an open line of two points. For 0, 0 to 30, 40 and a length of 100, the
// second point goes to 60, 80; if it refuses, the first goes to -30, -40.
bool Carving::setLength(Dim len)
{
    const QList<Vertex*> points = outlinePoints(_vertices);
    if (_carvingType != VectorOutline || closed || autoClose || points.size() != 2)
        return false;
    Vertex* p = points[0];
    Vertex* q = points[1];
    const float dx = float(q->ConsPoint::x - p->ConsPoint::x);
    const float dy = float(q->ConsPoint::y - p->ConsPoint::y);
    float l = std::hypot(dx, dy);
    if (l == 0)
        l = 1;
    const double ux = dx / l * len, uy = dy / l * len;
    if (q->move(p->ConsPoint::x + ux, p->ConsPoint::y + uy, nullptr))
        return true;
    return p->move(q->ConsPoint::x - ux, q->ConsPoint::y - uy, nullptr);
}

bool Carving::singleSegment(Vertex::Form form) const
{
    if (_carvingType != VectorOutline)
        return false;
    const QList<Vertex*> points = outlinePoints(_vertices);
    // A closed figure of one segment runs from its only point back to itself; an open one needs
    // two ends.
    const qsizetype wanted = closed || autoClose ? 1 : 2;
    return points.size() == wanted && points.first()->form == form;
}

bool Carving::hasRadius()
{
    double x = 0, y = 0, w = 0, h = 0;
    dimensions(&x, &y, &w, &h);
    // The sides may differ by almost 2 percent: 100 by 99 passes with 1.0101, 100 by 98 fails with
    // 1.0204. The zero test guards the division.
    const bool nearSquare = h != 0 && w / h > 0.98 && w / h < 1.02;
    bool round = singleSegment(Vertex::ArcForm);
    if (!round && _carvingType == OvalOutline && nearSquare)
        round = true;
    if (!round && _carvingType == VectorOutline && nearSquare && first(Vertex::ConstructionPoint))
        round = true;
    // This question can change the carving: a round figure less than 2 units wide and high gets a
    // radius of 1.
    if (round && std::trunc(w) <= 1 && std::trunc(h) <= 1)
        setRadius(1);
    return round;
}

// The offset counts ten-thousandths of the path's length from its start; sideways is a distance in
// units across the path.
bool Carving::closest(int offset, double* x, double* y, double sideways, PathIterator* iterator, Vertex** before,
                      Vertex** after, Vertex::Type type)
{
    PathList list;
    Path scratch(1);
    const Path* path = nullptr;
    if (iterator) {
        path = iterator->path;
        if (!path || iterator->index >= path->stepCount())
            return false;
    } else if (!(path = singleRasterPath(list, scratch))) {
        return false;
    }
    // A negative offset names the same place seen from the other side: -2500 with sideways 5
    // becomes 2500 with sideways -5.
    if (offset < 0) {
        offset = -offset;
        sideways = -sideways;
    }
    Walker walk(path, iterator ? iterator->table : PathIterator::deltaArray(PathIterator::Plain));
    // A caller's iterator goes on from where it stands.
    const int resume = iterator ? iterator->index : 0;
    // The position follows from the steps alone, so the walk is replayed from the start; the
    // distance travelled then counts from there, as the target does.
    while (walk.index < resume)
        walk.step();
    const long total = roundedUnits(path->length(), path->scale());
    // Widened before multiplying: 10000 times 300000 units is too much for a 32-bit long. An
    // offset of 2500 on 800 units gives a target of 200.
    const long long target = static_cast<long long>(offset) * total / 10000;
    const bool track = before || after;
    Passing passing(this, type);
    if (track)
        passing.check(walk.x(), walk.y());
    // Stops at the first position whose rounded travel reaches the target. An iterator already
    // past it takes no step, so its offsets must rise from call to call.
    while (!walk.done() && roundedUnits(walk.travelled, path->scale()) < target) {
        walk.step();
        if (track)
            passing.check(walk.x(), walk.y());
    }
    if (iterator) {
        iterator->index = walk.index;
        iterator->travelled = walk.travelled;
    }
    double px = walk.x(), py = walk.y();
    if (sideways != 0) {
        double ux = 0, uy = 0;
        walk.direction(&ux, &uy);
        // The shift follows the step's direction turned a quarter: heading 1, 0 turns to 0, 1, so
        // sideways 5 moves 100, 50 to 100, 55.
        px += -uy * sideways;
        py += ux * sideways;
    }
    if (x)
        *x = px;
    if (y)
        *y = py;
    if (before)
        *before = passing.before;
    if (after)
        *after = passing.after;
    return true;
}

bool Carving::closest(int offset, Dim* x, Dim* y, double sideways, PathIterator* iterator, Vertex** before,
                      Vertex** after, Vertex::Type type)
{
    double px = 0, py = 0;
    if (!closest(offset, &px, &py, sideways, iterator, before, after, type))
        return false;
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}

// Visits the start and each step of the whole path, keeping the nearest position. A given iterator
// supplies path and table only; its index is neither read nor moved.
bool Carving::closest(Dim x, Dim y, int* offset, Dim* distance, PathIterator* iterator, Vertex** start)
{
    PathList list;
    Path scratch(1);
    const Path* path = iterator ? iterator->path : nullptr;
    if (!path && !(path = singleRasterPath(list, scratch)))
        return false;
    Walker walk(path, iterator ? iterator->table : PathIterator::deltaArray(PathIterator::Plain));
    Passing passing(this, Vertex::OutlinePoint);
    long long best = std::numeric_limits<long long>::max();
    double bestTravelled = 0, bestSide = 0, bestDistance = 0;
    Vertex* bestAfter = nullptr;
    for (;;) {
        // Passing comes before measuring, so a vertex right at the nearest position counts as
        // passed.
        passing.check(walk.x(), walk.y());
        const double ex = x - walk.x(), ey = y - walk.y();
        const long long d2 = static_cast<long long>(ex * ex + ey * ey);
        if (d2 < best) {
            best = d2;
            bestTravelled = walk.travelled;
            bestDistance = std::sqrt(ex * ex + ey * ey);
            double ux = 0, uy = 0;
            walk.direction(&ux, &uy);
            bestSide = -uy * ex + ux * ey;
            bestAfter = passing.after;
        }
        // The end test follows the measuring, so the last position counts and a path without steps
        // is still measured once.
        if (walk.done())
            break;
        walk.step();
    }
    const long total = roundedUnits(path->length(), path->scale());
    // Back to ten-thousandths: 200 of 800 units give 2500, which the overload above turns into 200
    // again. A path of no length gives 0.
    if (offset)
        *offset = total > 0 ? int(roundedUnits(bestTravelled, path->scale()) * 10000 / total) : 0;
    // The sign tells the side, positive where a positive sideways leads. A point 3 units off gives
    // 3.5 or -3.5, and one on the path 0.5.
    if (distance)
        *distance = bestSide < 0 ? -(bestDistance + 0.5) : bestDistance + 0.5;
    if (start)
        *start = bestAfter ? bestAfter->prevLink : nullptr;
    return true;
}

// Turns a length into an offset along the smooth path: 200 on a length of 800 gives 2500. Without
// a usable path the answer is the middle, 5000.
int Carving::distance(int len)
{
    SmPath* path = getSmPath();
    const double total = path ? path->length() : 0.0;
    // A path of no length counts as none.
    if (!(total > 0))
        return 5000;
    // A length a hair short of a whole offset (rounding in the path's
    // length) counts as that offset.
    const double offset = len * 10000.0 / total;
    return int(std::trunc(offset + (offset < 0 ? -1e-9 : 1e-9)));
}

D<double> Carving::offset(const D<Dim>& delta)
{
    return offset(delta.dx, delta.dy, false);
}

D<double> Carving::offset(QList<Carving*>& carvings, const D<Dim>& delta)
{
    return offset(carvings, delta.dx, delta.dy);
}

// Moves several carvings as one, so a centred one holds its axis for all: dx 10, dy 5 with one
// centred horizontally moves each by 0, 5.
D<double> Carving::offset(QList<Carving*>& carvings, Dim dx, Dim dy)
{
    if (carvings.size() == 1)
        return carvings.first()->offset(dx, dy, false);
    double mx = dx, my = dy;
    QList<Vertex*> vertices;
    for (Carving* c : std::as_const(carvings)) {
        Carving* owner = c;
        // A linked copy takes its centring from the master at the end of the chain, but its own
        // vertices are the ones moved.
        while (owner->_master && owner->_mirrorType == LinkedCopy)
            owner = owner->_master;
        if (owner->hCentered)
            mx = 0;
        if (owner->vCentered)
            my = 0;
        vertices += c->_vertices;
    }
    return Vertex::offset(vertices, D<double>(mx, my), false, false);
}

bool Carving::pathOffset(Dim d, int cornerStyle)
{
    CarvingPathOps* ops = CarvingPathOps::instance();
    const bool made = ops && ops->offsetCarving(this, d, cornerStyle);
    if (made && _board)
        _board->setNeedsRender();
    return made;
}

bool Carving::pathSimplify(Dim tolerance, double cornerAngle)
{
    CarvingPathOps* ops = CarvingPathOps::instance();
    const bool made = ops && ops->simplifyCarving(this, tolerance, cornerAngle);
    if (made && _board)
        _board->setNeedsRender();
    return made;
}

// Turns points joined by PathJoin into tangent Bezier points. The result is that of the last point
// tried, false when there was none.
bool Carving::convertISpline()
{
    Vertex* start = first(Vertex::OutlinePoint);
    bool result = false;
    for (Vertex* v = start; v;) {
        Vertex* next = v->next(Vertex::OutlinePoint);
        if (v->join == Vertex::PathJoin) {
            result = v->_setForm(Vertex::BezierForm, true);
            if (result)
                result = v->_setIntersect(Vertex::TangentJoin, true);
        } else if (next && next->join == Vertex::PathJoin) {
            // A segment takes its form from the point it leaves, so the point ahead of a PathJoin
            // must turn Bezier as well.
            result = v->_setForm(Vertex::BezierForm, true);
        }
        v = next;
        if (v == start)
            break;
    }
    return result;
}

void Carving::scaleUnits(double s, Undo* undo, QSet<ConsValue*>* values)
{
    if (s == 1 || !(s > 0))
        return;
    // Must be switched off again below: the setting is not this carving's own, so an early return
    // in between would leave it on for the others.
    Vertex::suppressCenterConstraints(true);
    QList<ConsPoint*> points;
    for (Vertex* v : std::as_const(_vertices)) {
        points.append(v);
        if (v->centerPt)
            points.append(v->centerPt);
        if (v->prevHandle)
            points.append(v->prevHandle);
        if (v->nextHandle)
            points.append(v->nextHandle);
    }
    for (ConsPoint* p : std::as_const(points))
        p->set(p->x * s, p->y * s, undo);
    Vertex::suppressCenterConstraints(false);

    // Only lengths follow the units: an angle's value is the same in any.
    QSet<ConsValue*> done;
    for (ConsPoint* p : std::as_const(points)) {
        for (int i = 0; i < p->constraints.count; ++i) {
            Constraint* c = p->constraints.at(i);
            if (c->kind != Constraint::Distance && c->kind != Constraint::Sine)
                continue;
            for (int k = 0; k < c->count; ++k) {
                if (!c->var(k) || !c->var(k)->isValue())
                    continue;
                ConsValue* value = c->value(k);
                // Several points can lead to the same value, which must be scaled once: 100 at
                // factor 2 becomes 200, a second time would make 400. The caller's set extends
                // this over several carvings. The zero and square values are shared, so they stay
                // as they are.
                if (value == ConsValue::zero() || value == ConsValue::square() || done.contains(value) ||
                    (values && values->contains(value)))
                    continue;
                done.insert(value);
                if (values)
                    values->insert(value);
                value->set(std::round(value->value * s), undo);
            }
        }
    }
    if (!isMirror() && currentCut)
        currentCut->scaleTabs(s);
    updateVertices(undo != nullptr);
    setDirty();
}
