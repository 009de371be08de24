// The rotate handle's drag: a live preview that records nothing, then one
// recorded step at the release. Reliefs and path carvings only travel round
// the pivot while the drag lasts; their pattern or outline turns at the end.
#include "carving/CarvingRotate.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/Cut.h"

#include "constraints/CenterPt.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "geometry/Path.h"
#include "geometry/Rounding.h"
#include "patterns/Pattern.h"

#include <QSet>
#include <QtGlobal>

#include <cmath>

using TykMath::Point2d;

namespace {

// The turning centres of reliefs and path carvings are worked out from
// their extents rounded to single precision; they only place the turn, the
// vertices keep their own values.
double single(double v)
{
    return double(float(v));
}

Undo* historyOf(Carving* c)
{
    return c->board() ? c->board()->undoHistory() : nullptr;
}

// The turning centre of a relief: its box's middle less the pattern's own
// shift at its angle, scaled from the rotated pattern to the box.
Point2d reliefCentre(Carving* c, int degrees, bool narrow)
{
    double x = 0, y = 0, w = 0, h = 0;
    c->dimensions(&x, &y, &w, &h);
    if (narrow) {
        x = single(x), y = single(y), w = single(w), h = single(h);
    }
    Point2d centre(x + w / 2, y + h / 2);
    double sx = 0, sy = 0;
    c->pattern.rotateCenterShift(degrees, sx, sy);
    const QSize r = c->pattern.rotateDim(degrees);
    if (r.width() > 0 && r.height() > 0) {
        centre.x -= sx * w / r.width();
        centre.y -= sy * h / r.height();
    }
    return centre;
}

} // namespace

CarvingRotate::CarvingRotate(const QList<Carving*>& list, Point2d p) : carvings(list), pivot(p)
{
    for (Carving* c : std::as_const(carvings)) {
        QList<VertexState> states;
        for (Vertex* v : c->vertices()) {
            if (!v)
                break;
            // Kept exactly as they are: the commit puts them back before it
            // records, so that its undo gives back these very values.
            VertexState s;
            s.position = Point2d(v->ConsPoint::x, v->ConsPoint::y);
            if (v->prevHandle)
                s.handle1 = Point2d(v->prevHandle->x, v->prevHandle->y);
            if (v->nextHandle)
                s.handle2 = Point2d(v->nextHandle->x, v->nextHandle->y);
            // The centre variable itself: an arc's centre that is not fixed
            // still has a place, and it turns with the arc.
            if (v->centerPt)
                s.centre = Point2d(v->centerPt->ConsPoint::x, v->centerPt->ConsPoint::y);
            states.append(s);
        }
        vertexStart.insert(c, states);
        if (c->currentCut && c->currentCut->tabAnchors && !c->currentCut->tabAnchors->isEmpty())
            tabsStart.insert(c, *c->currentCut->tabAnchors);
        if (c->carvingType() == Carving::PatternCarving) {
            centreStart.insert(c, reliefCentre(c, c->angle, true));
            angleStart.insert(c, c->angle);
        } else if (c->carvingType() == Carving::PathCarving) {
            double x = 0, y = 0, w = 0, h = 0;
            c->dimensions(&x, &y, &w, &h);
            centreStart.insert(c, Point2d(single(x) + single(w) / 2, single(y) + single(h) / 2));
            Path path;
            c->genPathOutline(path);
            QList<Point2d> points;
            if (!path.isEmpty()) {
                const double s = path.scale();
                for (const Path::GridPoint& g : path.gridPoints())
                    points.append(Point2d(g.x / s, g.y / s));
            }
            outlineStart.insert(c, points);
        }
    }
}

CarvingRotate::~CarvingRotate()
{
    const double last = angle;
    rotateTo(0);
    for (Carving* c : std::as_const(carvings))
        putBack(c);
    if (carvings.isEmpty())
        return;
    if (Undo* history = historyOf(carvings.first()))
        history->checkPoint(QStringLiteral("Vector Rotate"));
    for (Carving* c : std::as_const(carvings)) {
        rotateTabs(c, last);
        rotateCarvingTo(c, last);
        rotateTabs(c, last);
        c->updateCarving(0);
    }
}

// A turn by 0 gives back the point itself: (p - pivot) + pivot need not be
// p to the last bit, and the start state is put back through here.
Point2d CarvingRotate::turned(Point2d p, double a) const
{
    if (a == 0)
        return p;
    const double dx = p.x - pivot.x, dy = p.y - pivot.y;
    const double c = std::cos(a), s = std::sin(a);
    return Point2d(pivot.x + dx * c + dy * s, pivot.y - dx * s + dy * c);
}

Point2d CarvingRotate::turnedOffset(Point2d h, double a)
{
    if (a == 0)
        return h;
    const double c = std::cos(a), s = std::sin(a);
    return Point2d(h.x * c + h.y * s, h.y * c - h.x * s);
}

void CarvingRotate::turnVertices(Carving* carving, double a, bool record)
{
    Undo* undo = record ? historyOf(carving) : nullptr;
    const QList<VertexState> states = vertexStart.value(carving);
    const QList<Vertex*>& vertices = carving->vertices();
    for (qsizetype i = 0; i < states.size() && i < vertices.size(); ++i) {
        Vertex* v = vertices[i];
        const VertexState& s = states[i];
        const Point2d p = turned(s.position, a);
        v->ConsPoint::set(p.x, p.y, undo);
        if (v->centerPt) {
            const Point2d q = turned(s.centre, a);
            v->centerPt->set(q.x, q.y, undo);
        }
        if (v->prevHandle) {
            const Point2d h = turnedOffset(s.handle1, a);
            v->prevHandle->set(h.x, h.y, undo);
        }
        if (v->nextHandle) {
            const Point2d h = turnedOffset(s.handle2, a);
            v->nextHandle->set(h.x, h.y, undo);
        }
    }
    carving->setDirty();
}

// A set closer than the length tolerance to where a point stands leaves it
// there: the preview's last step may have left a vertex a hair beside its
// start, and the commit records from what it finds.
void CarvingRotate::putBack(Carving* carving)
{
    const QList<VertexState> states = vertexStart.value(carving);
    const QList<Vertex*>& vertices = carving->vertices();
    const auto exactly = [](ConsPoint* p, Point2d to) {
        if (p->x == to.x && p->y == to.y)
            return;
        p->x = to.x;
        p->y = to.y;
        p->changed();
    };
    for (qsizetype i = 0; i < states.size() && i < vertices.size(); ++i) {
        Vertex* v = vertices[i];
        const VertexState& s = states[i];
        exactly(v, s.position);
        if (centreStart.contains(carving))
            continue; // reliefs and path carvings only travelled
        if (v->centerPt)
            exactly(v->centerPt, s.centre);
        if (v->prevHandle)
            exactly(v->prevHandle, s.handle1);
        if (v->nextHandle)
            exactly(v->nextHandle, s.handle2);
    }
}

void CarvingRotate::rotateTo(double a)
{
    for (Carving* c : std::as_const(carvings)) {
        const auto centre = centreStart.constFind(c);
        if (centre == centreStart.constEnd()) {
            turnVertices(c, a, false);
            continue;
        }
        const Point2d to = turned(*centre, a);
        const double dx = to.x - centre->x, dy = to.y - centre->y;
        const QList<VertexState> states = vertexStart.value(c);
        const QList<Vertex*>& vertices = c->vertices();
        for (qsizetype i = 0; i < states.size() && i < vertices.size(); ++i)
            vertices[i]->ConsPoint::set(states[i].position.x + dx, states[i].position.y + dy, nullptr);
        c->setDirty();
    }
    angle = a;
}

void CarvingRotate::rotateTabs(Carving* carving, double a)
{
    const auto tabs = tabsStart.constFind(carving);
    if (tabs == tabsStart.constEnd() || !carving->currentCut)
        return;
    QList<Point2d> out;
    for (const Point2d& p : *tabs)
        out.append(turned(p, a));
    carving->currentCut->setTabAnchors(out, true);
}

void CarvingRotate::rotateCarvingTo(Carving* carving, double a)
{
    Undo* undo = historyOf(carving);
    if (carving->carvingType() == Carving::PathCarving) {
        const QList<Point2d> points = outlineStart.value(carving);
        if (points.isEmpty())
            return;
        Path path;
        for (const Point2d& p : points) {
            const Point2d q = turned(p, a);
            path.put(q.x, q.y, 0);
        }
        path.end();
        carving->setPathOutline(path, undo);
        return;
    }
    if (carving->carvingType() == Carving::PatternCarving) {
        const int a0 = angleStart.value(carving);
        carving->setAngle(TykMath::roundHalfAway(180.0 * a / M_PI) + a0);
        // The box middle less the pattern's shift at the new angle.
        const Point2d target = reliefCentre(carving, carving->angle, false);
        double x = 0, y = 0, w = 0, h = 0;
        carving->dimensions(&x, &y, &w, &h);
        const Point2d middle(x + w / 2, y + h / 2);
        const Point2d goal = turned(centreStart.value(carving), a);
        const double shiftX = middle.x - target.x, shiftY = middle.y - target.y;
        const double dx = TykMath::roundHalfAway(goal.x + shiftX - middle.x);
        const double dy = TykMath::roundHalfAway(goal.y + shiftY - middle.y);
        if (dx != 0 || dy != 0)
            carving->offset(dx, dy, true);
        return;
    }

    // A turned figure cannot keep a distance measured along a board axis.
    QList<Constraint*> axial;
    for (Vertex* v : carving->vertices()) {
        for (int i = 0; i < v->constraints.count; ++i) {
            Constraint* c = v->constraints.at(i);
            if (c->kind == Constraint::Distance && static_cast<DistanceCons*>(c)->axis != 0 &&
                !axial.contains(c))
                axial.append(c);
        }
    }
    if (!axial.isEmpty()) {
        qDebug("rotate: dropping %d board-axis constraint(s) from carving \"%s\"", int(axial.size()),
               qPrintable(carving->name));
        for (Constraint* c : std::as_const(axial))
            c->remove(undo);
    }
    Vertex::suppressCenterConstraints(true);
    turnVertices(carving, a, true);
    Vertex::suppressCenterConstraints(false);
}
