// Arc segments: the centre and its set state, the radius, moving the centre,
// the sweep direction and the point halfway along the arc. The centre, radius
// and direction of a mirror copy's arc belong to its master's vertex.
#include "constraints/CenterPt.h"
#include "constraints/ConsMath.h"
#include "constraints/FigureEdit.h"
#include "constraints/Solver.h"
#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"

#include "core/Undo.h"
#include "core/UndoEvent.h"

#include <cmath>

// Keeps the centre, radius and direction of arc segments, with the master's vertex as the one
// place where centre and radius are held. Calls on a copy go to the vertex at the same index of
// the top master, and positions are mapped between the two carvings on the way. A centre counts as
// set only while its fixed flag is true; the point itself may exist without it. Larger edits run
// inside a FigureEdit and are rolled back when the solver, a constraint or the carving refuses
// them.
bool Vertex::chkCenter(bool undo)
{
    if (carving && carving->masterCarving()) {
        Vertex* m = masterVertex();
        return m && m != this ? m->chkCenter(true) : false;
    }
    if (centerPt && centerPt->fixed)
        return centerPt->checkConstraints(undo);
    return true;
}

bool Vertex::clrCenter(bool undo)
{
    // An index of 0 or more also proves that the carving is not null, which the next test relies
    // on.
    if (index() < 0)
        return false;
    if (carving->masterCarving()) {
        Vertex* m = masterVertex();
        return m && m != this ? m->clrCenter(undo) : false;
    }
    if (!centerPt || !centerPt->fixed)
        return false;
    // Only the flag is dropped; the centre point keeps its position and radius value.
    centerPt->fixed = false;
    Undo* h = undo ? history() : nullptr;
    if (h)
        h->add(new UndoEvent(this, 401), true);
    centerPt->checkConstraints(h);
    return true;
}

D<double> Vertex::center() const
{
    if (!carving || !carving->masterCarving()) {
        if (centerPt && centerPt->fixed)
            return D<double>(centerPt->ConsPoint::x, centerPt->ConsPoint::y, true);
        return D<double>(0, 0, false);
    }
    const int i = index();
    if (i < 0)
        return D<double>(0, 0, false);
    const VertexCarving::Sibling top = carving->master();
    const QList<Vertex*>& list = top.carving->vertices();
    // The index is checked against the master's list, so a shorter list gives an unset centre.
    const Vertex* m = i < list.size() ? list[i] : nullptr;
    if (!m || !m->centerPt || !m->centerPt->fixed)
        return D<double>(0, 0, false);
    return top.carving->mapToSibling(VertexCarving::Sibling{carving, top.mirror}, m->centerPt->ConsPoint::x,
                                     m->centerPt->ConsPoint::y);
}

double Vertex::radius() const
{
    if (form != ArcForm)
        return 0;
    const D<double> c = center();
    // A cleared flag with (0, 0) is an unset centre, while a set centre at the origin still gives
    // a radius. For example, a vertex at (300, 400) around (0, 0) gives 500.
    if (!c.zero && Cons::dimZero(c.dx) && Cons::dimZero(c.dy))
        return 0;
    return std::hypot(c.dx - x(), c.dy - y());
}

bool Vertex::radiusFixed() const
{
    if (form != ArcForm)
        return false;
    // The answer comes from the master, as a copy's own centre point is not consulted.
    const Vertex* m = masterVertex();
    return m && m->centerPt && m->centerPt->fixed && m->centerPt->radius.isReadOnly();
}

bool Vertex::setRadius(double r, bool fixedRadius)
{
    if (form != ArcForm)
        return false;
    Vertex* m = masterVertex();
    if (!m || !m->centerPt || !m->centerPt->fixed)
        return false;
    FigureEdit edit(history(), true);
    Undo* h = edit.history();
    ConsValue* value = &m->centerPt->radius;
    // The radius is held read-only during the solve; the caller's choice replaces this only after
    // success, and a failure goes through the rollback.
    value->setReadOnly(true, h);
    Solver solver(value);
    solver.reset();
    solver.set(value, r);
    const bool ok = solver.solve(SolveThorough, 0, nullptr);
    // The solver is finished in both cases, and before any rollback.
    solver.finish(ok, h);
    if (!ok)
        return edit.rollback();
    value->setReadOnly(fixedRadius, h);
    return true;
}

bool Vertex::setCenter(double cx, double cy, bool undoable, SnapShot* snapshot, bool fixHandles)
{
    const int i = index();
    if (i < 0)
        return false;
    if (carving->masterCarving()) {
        const VertexCarving::Sibling top = carving->master();
        const D<double> mapped = carving->mapToSibling(top, cx, cy);
        const QList<Vertex*>& list = top.carving->vertices();
        // Without a reference point the master's coordinates are unknown.
        if (!mapped.zero || i >= list.size())
            return false;
        // The snapshot is not passed on, and the master's handles are refitted whatever the caller
        // asked for.
        return list[i]->setCenter(mapped.dx, mapped.dy, undoable, nullptr, true);
    }

    FigureEdit edit(history(), undoable);
    Undo* h = edit.history();
    if (!centerPt) {
        centerPt = new CenterPt(this, cx, cy);
        carving->setDirty();
    } else {
        // An existing centre is moved through the solver by the difference, so its constraints can
        // refuse the move.
        const D<double> d =
            centerPt->ConsPoint::move(D<double>(cx - centerPt->ConsPoint::x, cy - centerPt->ConsPoint::y),
                                      SolveInteractive, h, 0, snapshot);
        if (!d.moved())
            return edit.rollback();
    }
    // Applies to a new centre and to one that was cleared earlier; a centre already set needs no
    // second event.
    if (!centerPt->fixed) {
        centerPt->fixed = true;
        carving->setDirty();
        h->add(new UndoEvent(this, 401), true);
    }
    if (fixHandles)
        fixControlPts();
    centerPt->checkConstraints(h);
    // Copies work out their centre from this one, so they have to be redrawn as well.
    for (const VertexCarving::Sibling& s : carving->siblings())
        if (s.carving)
            s.carving->setDirty();
    if (carving->recenter())
        return true;
    return edit.rollback();
}

bool Vertex::reverseArc(bool reversed, bool undoable)
{
    Vertex* m = masterVertex();
    if (!m)
        return false;
    // The wanted direction is compared with the master's bit, even when called on a copy, whose
    // own bit can be the opposite. If nothing changes, the answer is false and no event is
    // recorded.
    if (m->isArcReversed() == reversed)
        return false;
    FigureEdit edit(history(), undoable);
    Undo* h = edit.history();
    m->flags ^= ArcReversed;
    h->add(new UndoEvent(m, 408), true);
    const int i = m->index();
    // Each bit is toggled, not assigned, so that copies keep their relation to the master: false
    // in the master and true in a mirror image become true and false.
    for (const VertexCarving::Sibling& s : m->carving->siblings()) {
        if (!s.carving)
            continue;
        const QList<Vertex*>& list = s.carving->vertices();
        if (i < 0 || i >= list.size())
            continue;
        // A mirror image runs the other way.
        list[i]->flags ^= ArcReversed;
        h->add(new UndoEvent(list[i], 408), true);
        s.carving->setDirty();
    }
    m->carving->setDirty();
    // Checked after all the bits have changed, so a refusal takes back master and copies together.
    if (m->centerPt && !m->centerPt->checkConstraints(h))
        return edit.rollback();
    return true;
}

bool Vertex::arcMidpoint(double* mx, double* my) const
{
    if (form != ArcForm || !nextLink)
        return false;
    const double x0 = x();
    const double y0 = y();
    const double x1 = nextLink->x();
    const double y1 = nextLink->y();
    const D<double> c = center();
    // Without a centre the middle of the straight chord is the answer.
    if (!c.zero && Cons::dimZero(c.dx) && Cons::dimZero(c.dy)) {
        *mx = (x0 + x1) / 2;
        *my = (y0 + y1) / 2;
        return true;
    }
    // The radius comes from the start point alone; the end contributes only its angle.
    const double r = std::hypot(x0 - c.dx, y0 - c.dy);
    const double a0 = std::atan2(y0 - c.dy, x0 - c.dx);
    double a1 = std::atan2(y1 - c.dy, x1 - c.dx);
    // atan2 answers within one turn, so the end angle is shifted until it lies on the side the arc
    // runs to. From (100, 0) to (0, 100) around (0, 0), the forward middle is at 45 degrees, about
    // (71, 71); reversed, 90 becomes -270 and the middle is at -135, about (-71, -71).
    if (isArcReversed()) {
        if (a0 < a1)
            a1 -= 2 * Cons::Pi;
    } else if (a0 > a1) {
        a1 += 2 * Cons::Pi;
    }
    // Equal angles are not shifted, so the result is then the start point.
    const double m = (a0 + a1) / 2;
    *mx = c.dx + r * std::cos(m);
    *my = c.dy + r * std::sin(m);
    return true;
}
