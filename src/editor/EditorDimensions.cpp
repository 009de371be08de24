// Typed dimensions of a vector figure: segment lengths, corner angles, arc
// radii (with the resizing rules of the shape tools' figures), the
// orientation of a straight segment, and the corner rounding operations.
#include "editor/BoardEditor.h"

#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/RoundedRect.h"
#include "constraints/AngleCons.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Solver.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

using EditorUtil::boardOf;
using EditorUtil::carvingOf;
using EditorUtil::nextOutline;

// Applies a typed length, angle, radius or orientation to the figure whose points the view holds
// in its dim and menu fields. Squares, regular polygons, circles and rounded rectangles have their
// points set directly, while other figures go through a constraint or a vertex setter that may
// refuse. A refused edit is rolled back to the undo mark taken just before it. The corner
// functions at the end measure a corner into the view's corner fields, which the rounding of a
// whole outline reads straight afterwards.
QList<Vertex*> ofType(Carving* c, Vertex::Type type)
{
    QList<Vertex*> out;
    for (Vertex* v : c->vertices())
        if (v->vertexType == type)
            out.append(v);
    return out;
}

// Each listed point's midpoint handle goes to the middle of its segment
// (towards the next point in the list, the last towards the first).
void centreMidpoints(const QList<Vertex*>& points, Undo* u)
{
    // The list has to hold the outline's points in order and without gaps, and the points must
    // already be in their new places, since the middles are worked out from their present
    // coordinates. With four points, index 3 wraps round to 0.
    for (qsizetype i = 0; i < points.size(); ++i) {
        Vertex* v = points[i];
        Vertex* n = points[(i + 1) % points.size()];
        if (v->midpoint)
            v->midpoint->set((v->x() + n->x()) / 2, (v->y() + n->y()) / 2, u);
    }
}

// The value variable moves to the target through the solver and ends fixed.
// A fixed variable refuses ConsValue::move, so the solver is asked for the
// new value directly, as a typed angle is; every change goes on the step.
bool moveValue(ConsValue* value, double target, Undo* u)
{
    // The fixing goes on the undo step too, so after a failed solve the caller's rollback frees
    // the variable again.
    value->setReadOnly(true, u);
    Solver solver(value);
    solver.reset();
    solver.set(value, target);
    const bool ok = solver.solve(SolveThorough);
    // The solver is finished on failure as well and is told the outcome.
    solver.finish(ok, u);
    // The solve placed the figure for the target; the fixed variable itself
    // keeps what it held, so it takes the target here.
    if (ok)
        value->set(target, u);
    return ok;
}

// A named variable holds its value while a new constraint on it is solved
// in: the figure follows the variable, not the other way round.
bool activateHeld(Constraint* made, ConsValue* named, Undo* u)
{
    // No named variable counts as already fixed, so a plain typed number skips both changes of the
    // flag.
    const bool wasFixed = !named || named->isReadOnly();
    if (!wasFixed)
        named->setReadOnly(true, u);
    const bool ok = made->activate(SolveThorough, u);
    // A variable that was free is freed again whether or not the solve worked.
    if (!wasFixed)
        named->setReadOnly(false, u);
    return ok;
}

// Ends a typed edit: kept and redrawn, or rolled back to its mark with the
// constraints' refusal shown.
void settleEdit(BoardEditor* view, Board* board, Undo* undo, UndoEvent* mark, bool ok)
{
    // The figure is put back before the refusal is shown. Without an undo history nothing can be
    // rolled back, so callers that made a constraint take it out themselves.
    if (!ok) {
        if (undo)
            undo->undo(mark, true);
        view->constraintError();
        return;
    }
    board->renderInBackground(true);
    view->update(false);
}

} // namespace

// ---- Constraint look-ups ----

DistanceCons* BoardEditor::lengthConstraint(Vertex* from, Vertex* to)
{
    if (!from || !to)
        return nullptr;
    // The search covers the constraints of `from` and accepts the two ends in either order. Axis 0
    // marks a direct length, as against the axis distances used for orientation, and the count of
    // at least 3 ensures that c(), the value, can be read by the callers.
    for (int i = 0; i < from->constraints.count; ++i) {
        auto* d = dynamic_cast<DistanceCons*>(from->constraints.at(i));
        if (d && d->isActive() && d->axis == 0 && d->count >= 3 && (d->a() == to || d->b() == to))
            return d;
    }
    return nullptr;
}

AngleCons* BoardEditor::cornerAngleConstraint(Vertex* corner, Vertex* from, Vertex* to)
{
    if (!corner || !from || !to)
        return nullptr;
    // The constraint is looked up at the corner, with its ends in either order. At least four
    // entries are needed because the value sits in the fourth, d().
    for (int i = 0; i < corner->constraints.count; ++i) {
        auto* a = dynamic_cast<AngleCons*>(corner->constraints.at(i));
        if (a && a->isActive() && a->count >= 4 &&
            ((a->a() == from && a->c() == to) || (a->a() == to && a->c() == from)))
            return a;
    }
    return nullptr;
}

DistanceCons* BoardEditor::orientConstraint(Vertex* from, Vertex* to)
{
    if (!from || !to)
        return nullptr;
    // Only a distance of zero along axis 1 or 2 lines up the two ends. A non-zero distance along
    // an axis is an ordinary offset and is not reported as an orientation.
    for (int i = 0; i < from->constraints.count; ++i) {
        auto* d = dynamic_cast<DistanceCons*>(from->constraints.at(i));
        if (d && d->isActive() && (d->axis == 1 || d->axis == 2) && d->count >= 3 && d->c() &&
            EditorUtil::dimEqual(d->c()->value, 0) && (d->a() == to || d->b() == to))
            return d;
    }
    return nullptr;
}

// ---- Lengths ----

void BoardEditor::editLength(int remove)
{
    Carving* c = carvingOf(dimFrom);
    Board* b = boardOf(c);
    if (!b || !dimTo)
        return;
    Undo* u = b->undoHistory();
    DistanceCons* length = lengthConstraint(dimFrom, dimTo);
    if (remove) {
        if (!length)
            return;
        if (u)
            u->checkPoint(QStringLiteral("Remove Length"));
        length->remove(u);
        b->renderInBackground(true);
        update(false);
        return;
    }

    const double upi = b->unitsPerInch();
    // This is in board units. The entry field gets it divided by the units per inch, and the
    // undivided figure goes along as well.
    const double current =
        length ? length->c()->value : std::hypot(dimTo->x() - dimFrom->x(), dimTo->y() - dimFrom->y());
    EntryResult entry;
    if (!askEntry(pointerPos(), length ? length->c() : nullptr, current / upi, 3, true, current, &entry))
        return;
    // A variable already holds board units, while a typed number is in inches: at 1000 units per
    // inch, typing 2.5 gives 2500, and a variable holding 2500 is used as it is.
    const double L = entry.var ? entry.var->value : entry.value * upi;

    // The shape rules set positions directly: a side that carries a length
    // constraint takes the general rule, which keeps the constraint true.
    if (!entry.var && !length && c->autoClose) {
        // A square keeps its shape: the corner opposite the side's start stays.
        const QList<Vertex*> outline = ofType(c, Vertex::OutlinePoint);
        QList<Vertex*> straight;
        for (Vertex* v : outline)
            if (v->form == Vertex::LineForm)
                straight.append(v);
        const qsizetype at = straight.indexOf(dimFrom);
        if (outline.size() == 4 && straight.size() == 4 && at >= 0) {
            // Counting round from the side's start, O is the opposite corner, N1 the one before
            // the start and N2 the one after it. With the start at index 1 they are 3, 0 and 2.
            Vertex* O = straight[(at + 2) % 4];
            Vertex* N1 = straight[(at + 3) % 4];
            Vertex* N2 = straight[(at + 1) % 4];
            const double d1x = N2->x() - O->x(), d1y = N2->y() - O->y();
            const double d2x = N1->x() - O->x(), d2y = N1->y() - O->y();
            const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
            // The cosine limit of 0.1 lets the corner be a few degrees off a right angle, and the
            // sides may differ by less than 1%: 100 and 99.5 pass, 100 and 98 do not.
            const bool square = l1 >= 1e-6 && l2 >= 1e-6 && std::fabs((d1x * d2x + d1y * d2y) / (l1 * l2)) < 0.1 &&
                                std::fabs(l1 - l2) < 0.01 * std::max(l1, l2);
            if (square) {
                // A length of 0.01 units or less changes nothing and opens no undo step, and it
                // does not fall through to the constraint rule either.
                if (L > 0.01) {
                    if (u)
                        u->checkPoint(QStringLiteral("Set Length"));
                    const double ox = O->x(), oy = O->y();
                    const double e1x = L * d1x / l1, e1y = L * d1y / l1, e2x = L * d2x / l2, e2y = L * d2y / l2;
                    // Both sides grow from O along their old directions. With O at (0, 0), N2 at
                    // (100, 0), N1 at (0, 100) and a length of 150, N2 goes to (150, 0), N1 to (0,
                    // 150) and the side's start to (150, 150).
                    N2->set(ox + e1x, oy + e1y, u);
                    N1->set(ox + e2x, oy + e2y, u);
                    dimFrom->set(ox + e1x + e2x, oy + e1y + e2y, u);
                    centreMidpoints(straight, u);
                    c->recenter();
                    b->renderInBackground(true);
                    update(false);
                }
                return;
            }
        }
        // A regular polygon scales about its centre.
        if (Vertex* centre = c->first(Vertex::ConstructionPoint)) {
            const bool allStraight = std::all_of(outline.begin(), outline.end(),
                                                 [](const Vertex* v) { return v->form == Vertex::LineForm; });
            if (allStraight && outline.size() >= 3) {
                const double M = std::hypot(dimTo->x() - dimFrom->x(), dimTo->y() - dimFrom->y());
                if (M > 0.01 && L > 0.01) {
                    if (u)
                        u->checkPoint(QStringLiteral("Set Length"));
                    // A side of 50 typed as 75 gives a factor of 1.5, so a point 40 units right of
                    // the centre ends 60 units right of it.
                    const double k = L / M, cx = centre->x(), cy = centre->y();
                    for (Vertex* v : outline)
                        v->set(cx + (v->x() - cx) * k, cy + (v->y() - cy) * k, u);
                    centreMidpoints(outline, u);
                    c->recenter();
                    b->renderInBackground(true);
                    update(false);
                }
                return;
            }
        }
    }

    // The mark comes before any constraint is removed or added, so a refusal brings the old
    // constraint back as well.
    UndoEvent* mark = u ? u->checkPoint(QStringLiteral("Set Length")) : nullptr;
    bool ok = false;
    // An existing constraint is kept and its value moved when a number or its own variable was
    // entered. Another variable replaces the whole constraint.
    if (length && (!entry.var || entry.var == length->c())) {
        ok = moveValue(length->c(), L, u);
    } else {
        if (length)
            length->remove(u);
        ConsValue* value = entry.var ? entry.var : ConsValue::global(L, true);
        auto* made = new DistanceCons(dimFrom, dimTo, value, 0, u);
        ok = activateHeld(made, entry.var, u);
        // With a history the rollback to the mark takes the failed constraint out; without one it
        // has to be removed here.
        if (!u && !ok)
            made->remove(nullptr);
    }
    // Recentring is tried only after a successful solve, and its refusal rolls the edit back too.
    settleEdit(this, b, u, mark, ok && c->recenter());
}

// ---- Angles ----

void BoardEditor::editAngle(int remove)
{
    Carving* c = carvingOf(dimCorner);
    Board* b = boardOf(c);
    if (!b || !dimFrom || !dimTo)
        return;
    Undo* u = b->undoHistory();
    AngleCons* angle = cornerAngleConstraint(dimCorner, dimFrom, dimTo);
    if (remove) {
        if (!angle)
            return;
        if (u)
            u->checkPoint(QStringLiteral("Remove Angle"));
        angle->remove(u);
        b->renderInBackground(true);
        update(false);
        return;
    }

    Vertex* first = dimFrom;
    Vertex* second = dimTo;
    double current = 0;
    if (angle) {
        current = angle->d()->value;
    } else {
        current = AngleCons::angle(dimFrom, dimCorner, dimTo);
        // A reflex corner is offered as its inside angle, measured the other way.
        if (!EditorUtil::dimEqual(current, 180) && current > 180) {
            // A corner measured as 270 degrees is offered as 90. The ends swap with it, because a
            // new constraint measures from the first to the second. The tolerant test for 180
            // keeps a straight corner from being flipped by rounding.
            current = 360 - current;
            std::swap(first, second);
        }
    }
    EntryResult entry;
    if (!askEntry(pointerPos(), angle ? angle->d() : nullptr, current, 1, true, current, &entry))
        return;
    const double A = entry.var ? entry.var->value : entry.value;

    UndoEvent* mark = u ? u->checkPoint(QStringLiteral("Set Angle")) : nullptr;
    bool ok = false;
    if (angle && (!entry.var || entry.var == angle->d())) {
        ok = moveValue(angle->d(), A, u);
    } else {
        if (angle) {
            // The replacement keeps the old constraint's order of ends, so the typed angle is
            // measured the same way round as the one shown. They are read before the constraint is
            // removed.
            first = static_cast<Vertex*>(angle->a());
            second = static_cast<Vertex*>(angle->c());
            angle->remove(u);
        }
        ConsValue* value = entry.var ? entry.var : ConsValue::global(A, true);
        auto* made = new AngleCons(first, dimCorner, second, value, u);
        ok = activateHeld(made, entry.var, u);
        if (!u && !ok)
            made->remove(nullptr);
    }
    settleEdit(this, b, u, mark, ok && c->recenter());
}

// ---- Radii ----

void BoardEditor::editRadius(int remove)
{
    Carving* c = carvingOf(dimFrom);
    Board* b = boardOf(c);
    if (!b || dimFrom->form != Vertex::ArcForm)
        return;
    Undo* u = b->undoHistory();
    if (remove) {
        if (u)
            u->checkPoint(QStringLiteral("Remove Radius"));
        // Passing the present radius keeps the arc's size; the false, where a typed radius passes
        // true, is what sets this apart from setting one.
        dimFrom->setRadius(dimFrom->radius(), false);
        b->renderInBackground(true);
        update(false);
        return;
    }
    const double upi = b->unitsPerInch();
    const QList<Vertex*> outline = ofType(c, Vertex::OutlinePoint);
    const QList<Vertex*> construction = ofType(c, Vertex::ConstructionPoint);

    if (c->autoClose && outline.size() == 8 && construction.size() == 2) {
        // Rounded and scalloped rectangles are laid out again on their box.
        // The box comes from the outline: older figures' handles may span none.
        const bool rounded = outline[1]->isArcReversed();
        EntryResult entry;
        if (!askEntry(pointerPos(), nullptr, dimFrom->radius() / upi, 3, false, 0, &entry))
            return;
        double R = entry.value * upi;
        // Written as a negation so that a value that is not a number is refused along with tiny
        // ones.
        if (!(R > 0.01))
            return;
        const RrFrame f = rrFrame(construction, outline);
        double us[8], vs[8];
        for (int i = 0; i < 8; ++i) {
            us[i] = f.u(outline[i]->x(), outline[i]->y());
            vs[i] = f.v(outline[i]->x(), outline[i]->y());
        }
        // Points 0 and 1 lie on one side of the box, 4 and 5 on the opposite one, and 2, 3 and 6,
        // 7 on the other two. Each side's place is the mean of its pair, and the minimum and
        // maximum below allow for a frame that runs the other way.
        const double umin = (us[0] + us[1]) / 2, umax = (us[4] + us[5]) / 2;
        const double vmax = (vs[2] + vs[3]) / 2, vmin = (vs[6] + vs[7]) / 2;
        const double xmin = std::min(umin, umax), xmax = std::max(umin, umax);
        const double ymin = std::min(vmin, vmax), ymax = std::max(vmin, vmax);
        if (u)
            u->checkPoint(QStringLiteral("Set Radius"));
        // The radius is remembered as typed, in inches and before the limit below, with separate
        // slots for rounded and scalloped corners.
        cornerRadius[rounded ? 0 : 1] = entry.value;
        // Two corners must fit along the shorter side: in a box of 400 by 200 units a typed 150
        // becomes 99.99. The outer maximum keeps the radius positive in a tiny box.
        R = std::max(0.01, std::min(R, std::min(xmax - xmin, ymax - ymin) / 2 - 0.01));
        rrLayout(outline, f, !rounded, u, xmin, ymin, xmax, ymax, R);
        b->renderInBackground(true);
        update(false);
        return;
    }

    Vertex* centre = c->first(Vertex::ConstructionPoint);
    const bool allArcs = std::all_of(outline.begin(), outline.end(),
                                     [](const Vertex* v) { return v->form == Vertex::ArcForm; });
    // An outline made wholly of arcs with a construction point counts as a circle; the distance
    // from that point to the edited one is its present radius.
    if (centre && allArcs && outline.size() >= 4) {
        // A circle scales about its centre.
        const double D = std::hypot(dimFrom->x() - centre->x(), dimFrom->y() - centre->y());
        if (D <= 0.01)
            return;
        EntryResult entry;
        if (!askEntry(pointerPos(), nullptr, D / upi, 3, false, 0, &entry))
            return;
        const double R = entry.value * upi;
        if (!(R > 0.01))
            return;
        if (u)
            u->checkPoint(QStringLiteral("Set Radius"));
        const double k = R / D, cx = centre->x(), cy = centre->y();
        for (Vertex* v : outline)
            v->set(cx + (v->x() - cx) * k, cy + (v->y() - cy) * k, u);
        c->recenter();
        b->renderInBackground(true);
        update(false);
        return;
    }

    EntryResult entry;
    if (!askEntry(pointerPos(), nullptr, dimFrom->radius() / upi, 3, false, 0, &entry))
        return;
    UndoEvent* mark = u ? u->checkPoint(QStringLiteral("Set Radius")) : nullptr;
    settleEdit(this, b, u, mark, dimFrom->setRadius(entry.value * upi, true) && c->recenter());
}

// ---- Orientation ----

int BoardEditor::currentOrient(Vertex* vertex)
{
    if (!vertex)
        return 0;
    // An active orientation constraint is reported ahead of a set angle. The codes run opposite to
    // the axes: axis 1 gives 2 and axis 2 gives 1; 3 is a set angle and 0 neither.
    if (DistanceCons* d = orientConstraint(vertex, nextOutline(vertex)))
        return d->axis == 1 ? 2 : 1;
    return vertex->hasAngle() ? 3 : 0;
}

void BoardEditor::initOrientMenu(Vertex* vertex)
{
    if (!orientMenu)
        return;
    const int code = currentOrient(vertex);
    for (QAction* a : orientMenu->actions())
        if (a->data().toInt() == code) {
            a->setChecked(true);
            break;
        }
}

void BoardEditor::orientSelected()
{
    // sender() is null outside a signal, so a direct call does nothing.
    if (auto* a = qobject_cast<QAction*>(sender()))
        orientSelected(a->data().toInt());
}

void BoardEditor::orientSelected(int code)
{
    Vertex* v = menuSegmentVertex;
    Carving* c = carvingOf(v);
    Board* b = boardOf(c);
    Vertex* end = v ? nextOutline(v) : nullptr;
    if (!b || !end)
        return;
    Undo* u = b->undoHistory();
    DistanceCons* orient = orientConstraint(v, end);
    if (code == 0) {
        // A segment with nothing to remove gets no undo step.
        if (!orient && !v->hasAngle())
            return;
        if (u)
            u->checkPoint(QStringLiteral("Remove Constraint"));
        if (orient)
            orient->remove(u);
        v->clrAngle();
        b->renderInBackground(true);
        update(false);
        return;
    }
    if (code == 3) {
        EntryResult entry;
        if (!askEntry(pointerPos(), nullptr, v->angle(), 1, false, 0, &entry))
            return;
        UndoEvent* mark = u ? u->checkPoint(QStringLiteral("Set Angle")) : nullptr;
        // The old orientation has to go first, or it would hold the segment against the new angle.
        if (orient)
            orient->remove(u);
        settleEdit(this, b, u, mark, v->setAngle(entry.value));
        return;
    }
    if (code != 1 && code != 2)
        return;
    // This reverses the mapping in currentOrient(), so the code chosen here is the one the menu
    // ticks next time.
    const int axis = code == 1 ? 2 : 1;
    if (orient && orient->axis == axis)
        return;
    UndoEvent* mark = u ? u->checkPoint(QStringLiteral("Constrain Line")) : nullptr;
    if (orient)
        orient->remove(u);
    // A set angle would work against the axis constraint, so it is cleared first, after the mark
    // that can restore it.
    v->clrAngle();
    auto* made = new DistanceCons(v, end, ConsValue::zero(), axis, u);
    const bool ok = made->activate(SolveThorough, u) && c->recenter();
    if (!ok && !u)
        made->remove(nullptr);
    settleEdit(this, b, u, mark, ok);
}

// ---- Corner rounding ----

bool BoardEditor::initRoundCorner(Vertex* v)
{
    if (!v)
        return false;
    cornerVertex = v;
    cornerKind = 1;
    Vertex* P = nullptr;
    Vertex* N = nullptr;
    v->findPeers(&P, &N);
    double ax = v->x(), ay = v->y();
    // A corner that is already rounded begins its arc at v, so N2 is the arc's end and N the point
    // beyond it. A plain corner is its own apex.
    if (v->cornerStyle != 0) {
        Vertex* N2 = N;
        N = nullptr;
        if (N2) {
            Vertex* ignored = nullptr;
            N2->findPeers(&ignored, &N);
        }
        if (!P || !N || !N2)
            return false;
        // The apex is where the two straight sides would meet.
        const double d1x = v->x() - P->x(), d1y = v->y() - P->y();
        const double d2x = N2->x() - N->x(), d2y = N2->y() - N->y();
        const double cross = d1x * d2y - d1y * d2x;
        // Parallel sides never meet, and the division below would fail.
        if (std::fabs(cross) < 1e-9)
            return false;
        // With P (0, 0), v (80, 0), N2 (100, 20) and N (100, 100), cross is -6400 and t is -8000 /
        // -6400 = 1.25, which puts the apex at (100, 0).
        const double t = ((N->x() - P->x()) * d2y - (N->y() - P->y()) * d2x) / cross;
        ax = P->x() + t * d1x;
        ay = P->y() + t * d1y;
    } else if (!P || !N) {
        return false;
    }
    const double u1x = P->x() - ax, u1y = P->y() - ay, u2x = N->x() - ax, u2y = N->y() - ay;
    const double l1 = std::hypot(u1x, u1y), l2 = std::hypot(u2x, u2y);
    if (l1 < 1 || l2 < 1)
        return false;
    const double n1x = u1x / l1, n1y = u1y / l1, n2x = u2x / l2, n2y = u2y / l2;
    // This is half the angle between the sides, 45 degrees at a square corner. Rounding can push
    // the product just past 1, where acos gives no number, hence the clamp.
    const double h = std::acos(std::clamp(n1x * n2x + n1y * n2y, -1.0, 1.0)) / 2;
    // Corners folded almost shut or almost straight are refused.
    if (!(h >= 0.02 && h <= 1.5507963267948965))
        return false;
    const double bx = n1x + n2x, by = n1y + n2y, bl = std::hypot(bx, by);
    if (bl < 1e-6)
        return false;
    cornerOrigin = QPointF(ax, ay);
    cornerBisector = QPointF(bx / bl, by / bl);
    cornerAngle = h;
    // An arc of radius r cuts r / tan(h) off each side, so this limit uses at most 49% of the
    // shorter one and leaves room for a corner at its other end. A square corner with sides of 100
    // and 200 gets 49.
    cornerMax = std::tan(h) * 0.49 * std::min(l1, l2);
    return true;
}

void BoardEditor::roundAllCorners(Carving* carving, Vertex* corner)
{
    if (!carving || carving->carvingType() != Carving::VectorOutline)
        return;
    double radius = 0;
    Vertex::CornerStyle style = 0;
    // The first rounded corner that can be measured sets radius and style for the rest. An arc
    // starting 20 units from the apex of a square corner has a radius of tan(45°) * 20 = 20.
    for (Vertex* v : carving->vertices()) {
        if (v->cornerStyle != 0 && initRoundCorner(v)) {
            radius = std::tan(cornerAngle) * std::hypot(v->x() - cornerOrigin.x(), v->y() - cornerOrigin.y());
            style = v->cornerStyle;
            break;
        }
    }
    if (style == 0) {
        if (!corner || !initRoundCorner(corner))
            return;
        // Without a rounded corner to copy, the given one supplies the size: a limit of 49 gives
        // 19.6.
        radius = 0.4 * cornerMax;
        style = 1;
    }
    const QList<Vertex*> outline = ofType(carving, Vertex::OutlinePoint);
    QList<Vertex*> plain;
    for (Vertex* v : outline) {
        Vertex* prev = nullptr;
        Vertex* next = nullptr;
        v->findPeers(&prev, &next);
        // A form describes the segment leaving its point, so both sides of the corner must be
        // straight. The previous point's style is tested because the point after a rounded corner
        // is the end of its arc.
        if (v->cornerStyle == 0 && prev && prev->cornerStyle == 0 && prev->form == Vertex::LineForm &&
            v->form == Vertex::LineForm)
            plain.append(v);
    }
    // The corners were collected beforehand, so the tests saw the outline before any rounding
    // changed it.
    for (Vertex* v : std::as_const(plain))
        carving->roundCorner(v, radius, style);
}
