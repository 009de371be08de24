// Dragging vertices: one vertex moved through the solver with the meaning its
// type and form give the drag, a set of vertices moved together by one
// displacement, and the extents that moving and pattern rectangles use.
#include "constraints/CenterPt.h"
#include "constraints/ConsMath.h"
#include "constraints/Constraint.h"
#include "constraints/EditCheckPoint.h"
#include "constraints/Solver.h"
#include "constraints/Vertex.h"
#include "constraints/VertexBoard.h"
#include "constraints/VertexCarving.h"

#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/Rounding.h"
#include "geometry/legacy/SpaceFunctions.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <cmath>
#include <mutex>

namespace {

// Refused multi-vertex moves are logged, but only this many per process.
constexpr int MaxReports = 8;
// Counts offset() calls that were logged for moving nothing, not the single refused passes.
// resetOffsetReports() sets it back to zero, after which another eight can be logged.
int reportsLogged = 0;

// True unless HB_NO_RIGID_DRAG holds a non-empty value. The environment is read once, on the first
// call, so changing the variable later has no effect on a running process.
bool rigidDrag()
{
    static bool rigid = true;
    static std::once_flag once;
    std::call_once(once, [] { rigid = qgetenv("HB_NO_RIGID_DRAG").isEmpty(); });
    return rigid;
}

const char* kindName(int kind)
{
    static const char* const names[] = {"Distance", "Angle", "Midpoint",  "Spiral",
                                        "Sine",     "Equal", "LineMirror"};
    // The table is indexed by the constraint's numeric kind, so its order has to follow that
    // numbering, and the bound 7 has to grow with the table. A kind outside the range gives "?"
    // instead of reading past the end.
    return kind >= 0 && kind < 7 ? names[kind] : "?";
}

// Picks the centres that offset() must carry along itself. A centre that is not fixed gets no
// target there.
bool hasSetCentre(const Vertex* v)
{
    return v->centerPt && v->centerPt->fixed;
}

// Within 30 degrees of the drag direction v (of length r) or of its opposite.
bool alongDrag(double vx, double vy, double r, double ex, double ey, double elen)
{
    // The left side is the cross product, r * elen * |sin|, so the test is |sin| <= 1/2 without
    // any division or angle. For a drag (10, 0), the arm (4, 2) gives 20 <= 22.4 and passes, while
    // (3, 3) gives 30 > 21.2 and fails. The absolute value is what lets the opposite direction
    // pass too.
    return std::fabs(vx * ey - vy * ex) <= elen * r / 2;
}

} // namespace

// The vertex type decides what the target means: an angle for the rotation handle, a distance for
// a distance point, a shift of the whole carving for a construction point, otherwise a solver move
// of this vertex. Whichever branch ran, the handles are then re-derived and the carving recentred,
// and a failure to recentre rolls back the entire drag.
bool Vertex::move(double tx, double ty, SnapShot* snapshot)
{
    if (!carving)
        return false;
    Undo* h = history();
    // Opened before the first change, so that each later refusal can roll back everything done
    // since this point. The plain "return false" exits come before anything has been altered.
    EditCheckPoint cp(h);
    const double vx = x();
    const double vy = y();

    if (vertexType == RotationHandle) {
        double x0 = 0.0;
        double y0 = 0.0;
        double w = 0.0;
        double ht = 0.0;
        carving->dimensions(&x0, &y0, &w, &ht);
        // The angle runs from the centre of the carving's extent to the target and is rounded to
        // whole degrees. The flips are then applied in turn: 30 degrees becomes 150 under a
        // horizontal flip, and -150 when the vertical flip is set as well.
        int a = TykMath::roundHalfAway(calcAngle(x0 + w / 2, y0 + ht / 2, tx, ty) * 180 / Cons::Pi);
        if (carving->hFlip())
            a = 180 - a;
        if (carving->vFlip())
            a = -a;
        if (!carving->setAngle(a))
            return cp.rollBack();
    } else if (vertexType == DistancePoint) {
        int d = 0;
        if (!carving->distanceAtPoint(tx, ty, &d))
            return false;
        setOffset(d);
    } else if (vertexType == ConstructionPoint) {
        // A locked axis takes its target from the current position, which makes the displacement
        // on that axis zero.
        if (!allowX)
            tx = vx;
        if (!allowY)
            ty = vy;
        if (!carving->offset(tx - vx, ty - vy, false).moved())
            return cp.rollBack();
    } else {
        if (!allowX)
            tx = vx;
        if (!allowY)
            ty = vy;
        const double ratio = keepAspect ? carving->aspectRatio() : 0.0;
        const D<double> c = form == ArcForm ? center() : D<double>();
        bool result = false;
        QList<ConsPoint*> frozen;

        if (form == ArcForm && c.zero) {
            // A radius drag: every arc of the figure that runs along the drag
            // direction takes the new radius.
            const double dx = tx - c.dx;
            const double dy = ty - c.dy;
            // A target on the centre gives no direction and no usable radius. The negated
            // comparison also turns away a NaN.
            if (!(dx * dx + dy * dy > 0))
                return false;
            const double r = std::hypot(dx, dy);
            Solver solver(this);
            // The centres and radii are written further down, so they are handed to the solver
            // before reset() and the first set().
            for (Vertex* w : carving->vertices()) {
                if (w->form == ArcForm && w->centerPt) {
                    solver.addVar(w->centerPt);
                    solver.addVar(&w->centerPt->radius);
                }
            }
            solver.reset();
            for (Vertex* w : carving->vertices()) {
                if (w->form != ArcForm)
                    continue;
                const D<double> wc = w->center();
                if (wc.zero) {
                    const double ex = w->x() - wc.dx;
                    const double ey = w->y() - wc.dy;
                    const double e = std::hypot(ex, ey);
                    if (e > 0 && (keepAspect || alongDrag(dx, dy, r, ex, ey, e))) {
                        // The vertex slides along its own ray from its own centre until it is r
                        // away. With the centre at (0, 0), a vertex at (30, 40) has e = 50, and r
                        // = 100 puts it at (60, 80). The stored radius is set to the same r so
                        // that point and radius agree.
                        solver.set(w, wc.dx + ex * r / e, wc.dy + ey * r / e);
                        if (w->centerPt)
                            solver.set(&w->centerPt->radius, r);
                    }
                    continue;
                }
                // An arc whose centre is not known takes its radius from an active distance
                // constraint instead: the constraint's first point serves as the centre and this
                // vertex must be its second variable. The first match that runs along the drag
                // ends the search, so a later constraint cannot overwrite the target.
                for (int i = 0; i < w->constraints.count; ++i) {
                    const Constraint* k = w->constraints.at(i);
                    if (k->kind != Constraint::Distance || !k->isActive() || k->count < 3 || k->var(1) != w)
                        continue;
                    const ConsPoint* p = k->point(0);
                    const double ex = w->x() - p->x;
                    const double ey = w->y() - p->y;
                    const double e = std::hypot(ex, ey);
                    if (e == 0)
                        break;
                    if (keepAspect || alongDrag(dx, dy, r, ex, ey, e)) {
                        solver.set(w, p->x + ex * r / e, p->y + ey * r / e);
                        break;
                    }
                }
            }
            // The drag answers whether a new radius was really committed: a
            // refused solve, or one that only put the dragged vertex back where
            // it was, restores every variable.
            result = solver.solve(SolveInteractive, 0, snapshot) &&
                     (!Cons::dimEqual(ConsPoint::x, resetX) || !Cons::dimEqual(ConsPoint::y, resetY));
            solver.finish(result, h);
        } else {
            if (form == ArcForm && keepAspect) {
                for (Vertex* w : carving->vertices()) {
                    // Only centres that are still writable are frozen and remembered. The release
                    // below then leaves alone the ones that were read-only before the drag.
                    if (w->centerPt && !w->centerPt->isReadOnly()) {
                        w->centerPt->readOnly = true;
                        frozen.append(w->centerPt);
                    }
                }
            }
            if (keepAspect && !carving->aspectDrag()) {
                // While this flag is set, a move() on the same carving takes the plain branch and
                // leaves the stored ratio alone. It has to be cleared on every way out of this
                // block, which is why failures only leave result false instead of returning.
                carving->setAspectDrag(true);
                const double ax = std::fabs(tx - vx);
                const double ay = std::fabs(ty - vy);
                double x0 = 0.0;
                double y0 = 0.0;
                double w = 0.0;
                double ht = 0.0;
                // The axis with the larger displacement leads and the other dimension follows from
                // the ratio. Equal displacements, within tolerance, go to x. With a ratio of 2, a
                // y drag that leaves the height at 50 sets the width to 100.
                if (allowY && ay > ax && !Cons::dimEqual(ay, ax)) {
                    if (ConsPoint::move(D<double>(0, ty - vy), SolveInteractive, h, 0, snapshot).moved()) {
                        carving->dimensions(&x0, &y0, &w, &ht);
                        result = carving->setDimension(true, ratio * ht, this, KeepNothing);
                    }
                } else if (allowX) {
                    if (ConsPoint::move(D<double>(tx - vx, 0), SolveInteractive, h, 0, snapshot).moved()) {
                        carving->dimensions(&x0, &y0, &w, &ht);
                        // Here the width leads: 120 at a ratio of 2 gives a height of 60. A ratio
                        // of zero counts as a refusal, which also keeps the division from being
                        // reached.
                        result = ratio != 0 && carving->setDimension(false, w / ratio, this, KeepNothing);
                    }
                }
                carving->setAspectDrag(false);
            } else {
                // The full displacement is tried first. The single-axis retries run only if both
                // axes were asked to move, since otherwise one of them would just repeat the move
                // already refused.
                D<double> got =
                    ConsPoint::move(D<double>(tx - vx, ty - vy), SolveInteractive, h, 0, snapshot);
                if (got.moved()) {
                    result = true;
                } else if (!Cons::dimEqual(tx, vx) && !Cons::dimEqual(ty, vy)) {
                    // Refused as a whole: try each axis alone.
                    got = ConsPoint::move(D<double>(tx - vx, 0), SolveInteractive, h, 0, snapshot);
                    if (!got.moved())
                        got = ConsPoint::move(D<double>(0, ty - vy), SolveInteractive, h, 0, snapshot);
                    result = got.moved();
                }
                // A free move can change the proportions, so the stored ratio is cleared, except
                // during an aspect drag that is still at work on it.
                if (result && !carving->aspectDrag())
                    carving->setAspectRatio(0);
            }
            for (ConsPoint* p : frozen)
                if (ConsVar::isLive(p))
                    p->readOnly = false;
        }
        if (!result)
            return cp.rollBack();
    }

    // The loose end of an open Bezier figure keeps its handles as they are; for the rest they are
    // derived again from the new position.
    const bool openBezierEnd = vertexType == OutlinePoint &&
                               carving->carvingType() == VertexCarving::DrawnFigure &&
                               (!prevLink || !nextLink) && !isConnected() && form == BezierForm;
    if (!openBezierEnd)
        fixControlPts();
    if (!carving->recenter())
        return cp.rollBack();
    return true;
}

// Reaches the target by moving the whole carving if the vertex alone could not get there. If
// move() stops at (100, 30) for a target of (100, 50), the carving is shifted by (0, 20). For
// outline points and midpoints the answer is whether the final position matches the target, not
// what move() returned.
bool Vertex::move2(double tx, double ty, SnapShot* snapshot)
{
    const bool r = move(tx, ty, snapshot);
    if (vertexType != OutlinePoint && vertexType != MidPoint)
        return r;
    if (!allowX)
        tx = x();
    if (!allowY)
        ty = y();
    if (carving && !(Cons::dimEqual(x(), tx) && Cons::dimEqual(y(), ty)))
        carving->offset(tx - x(), ty - y(), false);
    return Cons::dimEqual(x(), tx) && Cons::dimEqual(y(), ty);
}

// Sets the distance on the master vertex and repeats it at the same index in each sibling carving.
// Without a master there is nothing to set, and that counts as success.
bool Vertex::setOffset(int d)
{
    Vertex* v = masterVertex();
    if (!v)
        return true;
    const int b = v->distance;
    // Keeps the vertex from reaching or passing a neighbour by stopping one unit short. From 10
    // with a neighbour at 20, a request for 25 becomes 19; with a neighbour at 5, a request for 3
    // becomes 6.
    auto keepOrder = [&](const Vertex* n) {
        if (b < n->distance && n->distance <= d) {
            d = n->distance - 1;
            return true;
        }
        if (n->distance < b && n->distance >= d) {
            d = n->distance + 1;
            return true;
        }
        return false;
    };
    if (!(v->prevLink && keepOrder(v->prevLink)) && v->nextLink)
        keepOrder(v->nextLink);
    if (d == b)
        return true;
    Undo* h = v->history();
    // The event stores the change, not the new value, so it is built before the distance is
    // overwritten. Each sibling below records its own difference, as its old distance may not be
    // the same.
    if (h)
        h->add(new UndoEv1<int>(v, 400, d - b), true);
    v->distance = d;
    v->carving->setDirty();
    const int at = v->index();
    for (const VertexCarving::Sibling& s : v->carving->siblings()) {
        if (!s.carving)
            continue;
        QList<Vertex*>& list = s.carving->vertices();
        // A member without a vertex at that index has nothing to follow.
        if (at < 0 || at >= list.size())
            continue;
        Vertex* w = list[at];
        if (h)
            h->add(new UndoEv1<int>(w, 400, d - w->distance), true);
        w->distance = d;
        s.carving->setDirty();
    }
    return true;
}

// Tries the full displacement, then x alone, then y alone, and commits the first pass that breaks
// no further constraint. If (30, 20) is refused but its x part goes through, the answer is (30,
// 0). A refused move or an empty set answers (0, 0) with the flag off, while a displacement that
// counts as zero comes back with the flag on.
D<double> Vertex::offset(const QList<Vertex*>& vertices, D<double> delta, bool, bool keepFree)
{
    const bool pin = rigidDrag() && !keepFree;
    const bool zero = Cons::dimZero(delta.dx) && Cons::dimZero(delta.dy);
    if (zero)
        return D<double>(delta.dx, delta.dy, true);
    if (vertices.isEmpty())
        return D<double>(0, 0, false);

    Vertex* first = vertices.first();
    Undo* h = first->history();
    const VertexBoard* b = first->board();
    // Five thousandths of an inch in board units, so 5 at 1000 units per inch. Without a board the
    // tolerance is zero.
    const double tol = (b ? b->unitsPerInch() : 0.0) * 0.005;
    Solver solver(first);
    for (Vertex* v : vertices) {
        solver.addVar(v);
        if (hasSetCentre(v))
            solver.addVar(v->centerPt);
    }

    QString report;
    bool moved = false;
    D<double> applied(0, 0, false);
    const D<double> passes[3] = {delta, D<double>(delta.dx, 0), D<double>(0, delta.dy)};
    for (int p = 0; p < 3 && !moved; ++p) {
        const double pdx = passes[p].dx;
        const double pdy = passes[p].dy;
        if (Cons::dimZero(pdx) && Cons::dimZero(pdy))
            continue;
        solver.reset();
        const int nBefore = solver.broken.count;
        // The list is copied because the solver's own list is read again after solving;
        // breaksNothing() needs the state from before the move to compare with.
        QList<const Constraint*> brokenBefore;
        for (int i = 0; i < solver.broken.count; ++i)
            brokenBefore.append(solver.broken.at(i));
        // A pass may leave what was already violated, never break more.
        const auto breaksNothing = [&] {
            for (int i = 0; i < solver.broken.count; ++i)
                if (!brokenBefore.contains(solver.broken.at(i)))
                    return false;
            return true;
        };
        // Text is gathered only while reports are still allowed, but the solver is put back in
        // either case. The next pass relies on that to start from the original positions.
        const auto refuse = [&] {
            if (reportsLogged < MaxReports) {
                report += QStringLiteral(" pass%1(dx=%2,dy=%3):FAILED unsolved %4->%5")
                              .arg(p)
                              .arg(pdx, 0, 'f', 0)
                              .arg(pdy, 0, 'f', 0)
                              .arg(nBefore)
                              .arg(solver.broken.count);
                for (int i = 0; i < solver.broken.count; ++i) {
                    Constraint* c = solver.broken.at(i);
                    report += QStringLiteral("\n        %1 %2 %3 err=%4")
                                  .arg(brokenBefore.contains(c) ? "was-already-broken" : "BROKEN BY THE MOVE")
                                  .arg(kindName(c->kind))
                                  .arg(QString::fromLatin1(c->desc()))
                                  .arg(c->error(), 0, 'f', 2);
                }
            }
            solver.finish(false, h);
        };

        for (Vertex* v : vertices) {
            // The targets are kept on the vertices as absolute positions, so the plain translation
            // further down can use them again after the solver has been put back.
            v->anchorX = v->ConsPoint::x + pdx;
            v->anchorY = v->ConsPoint::y + pdy;
            solver.set(v, v->anchorX, v->anchorY);
            if (pin)
                solver.pin(v);
            if (hasSetCentre(v)) {
                solver.set(v->centerPt, v->centerPt->x + pdx, v->centerPt->y + pdy);
                if (pin)
                    solver.pin(v->centerPt);
            }
        }
        const bool ok = solver.solve(SolveInteractive) || breaksNothing();
        if (!ok) {
            refuse();
            continue;
        }
        // A single vertex has no others to keep its shape with, so the check for bending does not
        // apply.
        if (vertices.size() == 1) {
            solver.finish(true, h);
            moved = true;
            applied = D<double>(pdx, pdy, false);
            break;
        }
        // The first vertex gives the reference shift, not the requested displacement, so a set
        // that moved evenly by some other amount is not bent. If the first moved by 30 and another
        // by 38, the difference of 8 is bent at a tolerance of 5.
        const double ax = first->ConsPoint::x - first->resetX;
        const double ay = first->ConsPoint::y - first->resetY;
        bool bent = false;
        for (const Vertex* v : vertices) {
            const double ex = std::fabs(v->ConsPoint::x - v->resetX - ax);
            const double ey = std::fabs(v->ConsPoint::y - v->resetY - ay);
            if ((ex > tol && !Cons::dimEqual(ex, tol)) || (ey > tol && !Cons::dimEqual(ey, tol))) {
                bent = true;
                break;
            }
        }
        if (bent) {
            // The solver bent the set out of shape: move it as a plain
            // translation instead, unless that breaks what ties the set to
            // the rest (the figure then stays as it was).
            solver.finish(false, h);
            solver.reset();
            for (Vertex* v : vertices) {
                solver.set(v, v->anchorX, v->anchorY);
                if (hasSetCentre(v))
                    solver.set(v->centerPt, v->centerPt->x + pdx, v->centerPt->y + pdy);
            }
            // The result of this solve is not used. The constraints are updated afterwards, and
            // the broken list decides whether the translation may stay.
            solver.solve(SolveCommit);
            solver.updateCons(solver.cons);
            if (!breaksNothing()) {
                refuse();
                continue;
            }
        }
        solver.finish(true, h);
        moved = true;
        applied = D<double>(pdx, pdy, false);
        break;
    }

    if (!moved && !report.isEmpty() && reportsLogged < MaxReports) {
        ++reportsLogged;
        qDebug("offset: asked (%+.0f,%+.0f) for %d vertices and MOVED NOTHING --%s%s", delta.dx, delta.dy,
               static_cast<int>(vertices.size()), qPrintable(report),
               reportsLogged == MaxReports ? "   (not reporting further refusals)" : "");
    }
    // The answer is what was really committed, so callers can tell a refused
    // move from a done one.
    return applied;
}

void Vertex::resetOffsetReports()
{
    reportsLogged = 0;
}

// Measures the box around the outline points only; midpoints and handles do not count. A point has
// to lie outside by more than the tolerance to widen the box. With no outline point all four
// results are zero, and a null pointer skips that result.
void Vertex::dimensions(const QList<Vertex*>& vertices, double* minX, double* minY, double* width,
                        double* height)
{
    bool any = false;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    for (const Vertex* v : vertices) {
        if (v->vertexType != OutlinePoint)
            continue;
        const double vx = v->x();
        const double vy = v->y();
        if (!any) {
            x0 = x1 = vx;
            y0 = y1 = vy;
            any = true;
            continue;
        }
        if (vx < x0 && !Cons::dimEqual(vx, x0))
            x0 = vx;
        else if (vx > x1 && !Cons::dimEqual(vx, x1))
            x1 = vx;
        if (vy < y0 && !Cons::dimEqual(vy, y0))
            y0 = vy;
        else if (vy > y1 && !Cons::dimEqual(vy, y1))
            y1 = vy;
    }
    if (minX)
        *minX = x0;
    if (minY)
        *minY = y0;
    if (width)
        *width = x1 - x0;
    if (height)
        *height = y1 - y0;
}

// Gives a reference point rather than a size: for the rotation handle the middle between corners 0
// and 2, for a corner the next one round, so corner 3 answers corner 0. Other carving types, and
// vertices past the first four, answer false and leave the outputs untouched.
bool Vertex::getExtent(double* ex, double* ey) const
{
    if (!carving || (carving->carvingType() != 1 && carving->carvingType() != 6))
        return false;
    const QList<Vertex*>& list = carving->vertices();
    const Vertex* found = nullptr;
    if (vertexType == RotationHandle) {
        if (list.size() < 3)
            return false;
        if (ex)
            *ex = (list[0]->x() + list[2]->x()) / 2;
        if (ey)
            *ey = (list[0]->y() + list[2]->y()) / 2;
        return true;
    }
    const int i = static_cast<int>(list.indexOf(const_cast<Vertex*>(this)));
    if (i < 0 || i >= 4)
        return false;
    const int j = (i + 1) % 4;
    if (j >= list.size())
        return false;
    found = list[j];
    if (ex)
        *ex = found->x();
    if (ey)
        *ey = found->y();
    return true;
}
