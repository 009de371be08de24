// Attachments (a fixed or named distance along x or y between a figure point
// and a board or figure point), the Make Equal tool, and the removal of every
// constraint the user made on a board.
#include "editor/BoardEditor.h"

#include "editor/EditorHost.h"
#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "constraints/AngleCons.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/LogStream.h"
#include "core/Undo.h"
#include "views/dialogs/EntryDialog.h"

#include <QCursor>
#include <QSet>

#include <cmath>

namespace {

using EditorUtil::boardOf;

// Axis 1 reads x and every other value reads y, so callers have to rule out other axes first, as
// setAttachment does.
double along(const ConsPoint* p, int axis)
{
    return axis == 1 ? p->x : p->y;
}

} // namespace

// ---- The value popup and the constraint warning ----

bool BoardEditor::askEntry(const QPoint& viewPos, ConsValue* shownVar, double shown, int decimals, bool allowVars,
                           double newVarValue, EntryResult* out)
{
    EntryDialog entry(this, mapToGlobal(viewPos));
    entry.allowVars(allowVars);
    // The number is shown in the caller's display unit and limited to -999 to 999. The attachment
    // code passes inches here, while newVarValue stays in board units.
    entry.setValue(allowVars ? shownVar : nullptr, shown, decimals, -999, 999);
    if (entry.exec() != QDialog::Accepted)
        return false;
    ConsValue* var = allowVars ? entry.getVar(Dim(newVarValue)) : nullptr;
    // The entry must name a variable or be a valid number. Anything else counts as a cancelled
    // prompt.
    if (!var && !entry.isValid())
        return false;
    if (out) {
        out->var = var;
        // With a variable chosen the number is set to 0 and means nothing, so callers must look at
        // var before value.
        out->value = var ? 0.0 : entry.getValue();
    }
    return true;
}

// Reads the pointer at the time of the call, so a prompt opened from a menu command appears where
// the pointer has moved to since.
QPoint BoardEditor::pointerPos() const
{
    return mapFromGlobal(QCursor::pos());
}

// Without an installed host the failure is not shown; callers still report it through their return
// value.
void BoardEditor::constraintError()
{
    if (EditorHost* h = EditorHost::instance())
        h->message(0, 13, QString(), {QStringLiteral("OK")}, 0, 0);
}

// ---- Attachments ----

Carving* BoardEditor::pointCarving(ConsPoint* point)
{
    // A figure's point is either a vertex, which knows its carving, or a centre point, which
    // reaches it through the vertex that owns it. Other points, such as the board's own, give
    // null, and callers take that as an end that cannot be moved.
    if (auto* v = dynamic_cast<Vertex*>(point))
        return v->carving ? static_cast<Carving*>(v->carving) : nullptr;
    if (auto* c = dynamic_cast<Vertex::CenterPt*>(point))
        return c->owner && c->owner->carving ? static_cast<Carving*>(c->owner->carving) : nullptr;
    return nullptr;
}

// Tells the user's attachments from the distances a figure holds for itself. It needs an active
// distance with both ends and a value.
bool BoardEditor::isUserAttachment(Constraint* constraint)
{
    auto* d = dynamic_cast<DistanceCons*>(constraint);
    if (!d || !d->isActive() || d->count < 3 || !d->a() || !d->b() || !d->c())
        return false;
    // The value must be fixed or a named variable. One that is neither read-only nor named does
    // not count as set by the user.
    if (!d->c()->isReadOnly() && d->c()->name.isEmpty())
        return false;
    // A read-only end makes it an attachment at once. Otherwise the ends must lie on two different
    // carvings, so a distance within one figure is not counted.
    if (d->a()->isReadOnly() || d->b()->isReadOnly())
        return true;
    Carving* ca = pointCarving(d->a());
    Carving* cb = pointCarving(d->b());
    return ca && cb && ca != cb;
}

// Picks the carving that gives way when the distance is edited: the one at the first end, or the
// one at the second end when the first is read-only. The result can be null, when that end lies on
// no carving.
Carving* BoardEditor::attachmentCarving(Constraint* constraint)
{
    auto* d = dynamic_cast<DistanceCons*>(constraint);
    if (!d || d->count < 2 || !d->a())
        return nullptr;
    if (d->a()->isReadOnly())
        return pointCarving(d->b());
    return pointCarving(d->a());
}

void BoardEditor::moveWithGroup(Carving* carving, double dx, double dy)
{
    if (!carving || (dx == 0 && dy == 0))
        return;
    CarvingGroup* whole = nullptr;
    // Climbs to the nearest enclosing operation group, whose carvings have to keep their places
    // relative to each other. Plain groups on the way are passed over, and with no operation group
    // the carving moves alone.
    for (CarvingGroup* g = carving->parent; g; g = g->parent)
        if (g->operationGroup) {
            whole = g;
            break;
        }
    if (!whole) {
        carving->offset(dx, dy, false);
        return;
    }
    QList<Carving*> members;
    for (CarvingNode* n : std::as_const(whole->children))
        if (auto* c = dynamic_cast<Carving*>(n))
            members.append(c);
    if (!members.isEmpty())
        Carving::offset(members, dx, dy);
}

// Example with 100 units per inch: a at x = 300 and b at x = 100 prompt with 2.000. Entering 3
// gives a value of 300, b becomes first and a second, and the gap of 200 is 100 short. The carving
// of a then moves by +100 to x = 400, and the new constraint already holds when it is activated.
bool BoardEditor::setAttachment(const QPoint& pos, ConsPoint* a, ConsPoint* b, int axis)
{
    if (!a || !b || (axis != 1 && axis != 2))
        return false;
    Carving* ca = pointCarving(a);
    Carving* cb = pointCarving(b);
    Board* board = boardOf(ca ? ca : cb);
    if (!board)
        return false;
    Undo* u = board->undoHistory();
    const double upi = board->unitsPerInch();
    // Signed, in inches. The prompt shows its size only, since the ends are put in rising order
    // below.
    const double current = (along(b, axis) - along(a, axis)) / upi;
    EntryResult entry;
    if (!askEntry(pos, nullptr, std::fabs(current), 3, true, std::fabs(current) * upi, &entry))
        return false;
    ConsValue* value = entry.var ? entry.var : ConsValue::global(entry.value * upi, true);

    // Taken after the prompt, so a cancelled entry returns before anything has changed.
    UndoEvent* mark = u ? u->checkPoint(QString()) : nullptr;
    // The constraint runs from the lower to the higher point, which keeps its distance positive.
    // At equal positions a comes first.
    ConsPoint* first = along(b, axis) < along(a, axis) ? b : a;
    ConsPoint* second = first == a ? b : a;
    const auto moveToValue = [&](Carving* c, ConsPoint* own) {
        if (!c)
            return;
        // The gap is measured anew on each call. Once the first carving has closed it, the second
        // call finds 0 and moveWithGroup returns at once. The second carving moves when the first
        // end lies on no carving.
        const double delta = value->value - (along(second, axis) - along(first, axis));
        // The far end moves by the missing amount and the near end by its negative; both widen the
        // gap when delta is positive.
        const double d = own == second ? delta : -delta;
        moveWithGroup(c, axis == 1 ? d : 0, axis == 2 ? d : 0);
    };
    moveToValue(ca, a);
    // Two ends on one carving must not move it twice.
    if (cb != ca)
        moveToValue(cb, b);

    // Made on the history: rolling back discards it with the rest of the step.
    auto* made = new DistanceCons(first, second, value, axis, u);
    bool ok = made->activate(SolveThorough, u);
    // Every carving involved has to accept recentring as well. The first refusal skips the rest
    // and rolls the attachment back.
    ok = ok && (!ca || ca->recenter());
    ok = ok && (!cb || cb->recenter());
    if (ok)
        return true;
    if (u)
        u->undo(mark, true);
    else
        made->remove(nullptr);
    constraintError();
    return false;
}

bool BoardEditor::editAttachment(const QPoint& pos, DistanceCons* attachment)
{
    if (!attachment || attachment->count < 3 || !attachment->a() || !attachment->b() || !attachment->c())
        return false;
    Carving* moving = attachmentCarving(attachment);
    // The carving at the opposite end serves only to find the board when the moving end has none.
    Carving* other = pointCarving(moving == pointCarving(attachment->a()) ? attachment->b() : attachment->a());
    Board* board = boardOf(moving ? moving : other);
    if (!board)
        return false;
    Undo* u = board->undoHistory();
    const double upi = board->unitsPerInch();
    ConsValue* own = attachment->c();
    EntryResult entry;
    if (!askEntry(pos, own, own->value / upi, 3, true, own->value, &entry))
        return false;
    // Naming the attachment's own variable changes nothing: it stays bound.
    if (entry.var && entry.var == own)
        return true;

    UndoEvent* mark = u ? u->checkPoint(QString()) : nullptr;
    ConsPoint* a = attachment->a();
    ConsPoint* b = attachment->b();
    const int axis = attachment->axis;
    DistanceCons* made = nullptr;
    if (entry.var) {
        // A variable replaces the value without moving the figure beforehand; activating the
        // constraint has to bring the ends to the variable's distance.
        made = new DistanceCons(a, b, entry.var, axis, u);
        attachment->remove(u);
    } else {
        const double newValue = entry.value * upi;
        made = new DistanceCons(a, b, ConsValue::global(newValue, true), axis, u);
        // Worked out before the old attachment is removed, while its value can still be read.
        const double delta = newValue - own->value;
        attachment->remove(u);
        // The distance runs from a to b, so a figure at a moves against the change and one at b
        // moves with it. With a at 100, b at 300 and the value going from 200 to 350, delta is
        // 150: a moves to -50 and the gap is 350.
        const double d = moving && pointCarving(a) == moving ? -delta : delta;
        if (axis == 1)
            moveWithGroup(moving, d, 0);
        else if (axis == 2)
            moveWithGroup(moving, 0, d);
    }
    bool ok = made->activate(SolveThorough, u);
    ok = ok && (!moving || moving->recenter());
    if (ok)
        return true;
    // Roll back first: the step still refers to the new constraint, and
    // undoing its creation is what disposes of it.
    if (u) {
        u->undo(mark, true);
    } else {
        made->remove(nullptr);
    }
    constraintError();
    return false;
}

// Serves the attachment menu. On a label it removes or edits the existing constraint; on one of a
// carving's two suggested spans it makes a new one. The board is rendered only when a change went
// through.
void BoardEditor::edAttach(int remove)
{
    const QPoint pos = pointerPos();
    Board* board = nullptr;
    if (menuAttachKind == BoardPick::PickAttachLabel) {
        auto* c = static_cast<Constraint*>(menuAttachData);
        // The menu keeps a bare pointer, and the constraint may have gone since it was stored. The
        // pointer is therefore looked up among the registered constraints before it is used.
        if (!c || !Constraint::isRegistered(c))
            return;
        Carving* carving = attachmentCarving(c);
        if (!carving)
            if (auto* d = dynamic_cast<DistanceCons*>(c))
                carving = pointCarving(d->b());
        board = boardOf(carving);
        if (!board)
            return;
        Undo* u = board->undoHistory();
        if (remove) {
            if (u)
                u->checkPoint(QStringLiteral("Remove Attachment"));
            c->remove(u);
        } else {
            auto* d = dynamic_cast<DistanceCons*>(c);
            if (!d)
                return;
            if (u)
                u->checkPoint(QStringLiteral("Edit Attachment"));
            if (!editAttachment(pos, d))
                return;
        }
    } else if (menuAttachKind == BoardPick::PickCarvingAttach1 || menuAttachKind == BoardPick::PickCarvingAttach2) {
        // A suggested span is not a constraint yet, so there is nothing to remove.
        if (remove)
            return;
        auto* carving = static_cast<Carving*>(menuAttachData);
        // The pointer serves only as a key at first: a carving that is not in advCons is never
        // dereferenced.
        const auto it = advCons.constFind(carving);
        if (!carving || it == advCons.constEnd())
            return;
        const int slot = menuAttachKind == BoardPick::PickCarvingAttach1 ? 0 : 1;
        // A copy, which stays valid if the map changes while the prompt is open.
        const AdvCons span = (*it)[size_t(slot)];
        if (!span.vertex || !span.point)
            return;
        board = boardOf(carving);
        if (!board)
            return;
        if (Undo* u = board->undoHistory())
            u->checkPoint(QStringLiteral("Set Attachment"));
        // The slot also gives the axis: slot 0 is the span along x (axis 1), slot 1 the span along
        // y (axis 2).
        if (!setAttachment(pos, span.vertex, span.point, slot + 1))
            return;
    } else {
        return;
    }
    board->renderInBackground(true);
    update(false);
}

// First half of making an attachment: it finds the source and target points and leaves them
// pending. finishAttach then asks for the distance and creates the constraint.
void BoardEditor::attach(int useCentre)
{
    Vertex* v = targetVertex;
    if (!v || !v->carving)
        return;
    auto* carving = static_cast<Carving*>(v->carving);
    Board* board = boardOf(carving);
    if (!board)
        return;
    const int face = carving->face();
    const qsizetype selected = EditorUtil::selectedCarvings(board, face).size();
    const QPoint at = pointerPos();
    const BoardPixel pixel = mapCoord(at.x(), at.y(), board, face);

    attachCarving = carving;
    attachSource = v;
    if (useCentre) {
        // The figure's construction point is preferred as its centre. Only a figure without one
        // falls back to the centre point of the clicked vertex.
        attachSource = carving->first(Vertex::ConstructionPoint);
        if (!attachSource)
            attachSource = v->centerPt;
    }
    int kind = 0;
    ConsPoint* target = nullptr;
    // One selected carving looks for a target with attachmentPoint, two with
    // carvingAttachmentPoint. With any other number target stays null and nothing becomes pending.
    if (selected == 1)
        target = attachmentPoint(pixel, &kind);
    else if (selected == 2)
        target = carvingAttachmentPoint(pixel, &kind);
    if (!attachSource || !target)
        return;
    attachPreview = target;
    attachPreviewKind = kind;
    attachPending = true;
    pendingAttachment = {carving, attachSource, target, kind == 2 ? 2 : 1};
    update(false);
}

void BoardEditor::finishAttach(const QPoint& pos)
{
    if (!attachPending)
        return;
    Board* board = boardOf(attachCarving);
    if (board) {
        if (Undo* u = board->undoHistory())
            u->checkPoint(QStringLiteral("Set Attachment"));
        if (setAttachment(pos, attachSource, attachPreview, attachPreviewKind))
            board->renderInBackground(true);
    }
    // Cleared whether the attachment was made, cancelled or refused, so the same pending pair is
    // not tried again.
    attachPending = false;
    pendingAttachment = PendingAttachment();
    update(false);
}

// ---- Removing every user constraint ----

int BoardEditor::removeUserConstraints(Board* board, bool countOnly)
{
    if (!board)
        return 0;
    // Everything is collected before anything is removed, because removal changes the constraint
    // lists that the loops walk.
    QList<Constraint*> constraints;
    QSet<Constraint*> seen;
    QList<Vertex*> radii;
    QList<Carving*> centred;
    const auto take = [&](Constraint* c) {
        // One constraint can be met from both of its ends, and must be counted and removed only
        // once.
        if (c && !seen.contains(c)) {
            seen.insert(c);
            constraints.append(c);
        }
    };
    for (int face = 0; face < 6; ++face) {
        CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            auto* c = static_cast<Carving*>(n);
            // A linked copy takes its centring from its source, so only a carving that is not such
            // a copy is listed for release.
            const bool slaved = c->mirrorSource() && c->mirrorType() == Carving::LinkedCopy;
            if ((c->hCentered || c->vCentered) && !slaved)
                centred.append(c);
            for (Vertex* v : c->vertices()) {
                for (int i = 0; i < v->constraints.count; ++i)
                    if (isUserAttachment(v->constraints.at(i)))
                        take(v->constraints.at(i));
                if (v->radiusFixed())
                    radii.append(v);
                Vertex* prev = nullptr;
                Vertex* next = nullptr;
                v->findPeers(&prev, &next);
                // Each side is looked up from its starting vertex only. An open end has no next
                // vertex and is skipped, and a corner needs neighbours on both sides.
                if (next)
                    take(lengthConstraint(v, next));
                if (prev && next)
                    take(cornerAngleConstraint(v, prev, next));
            }
        }
    }
    const int count = int(constraints.size() + radii.size() + centred.size());
    // Counting ends before the undo step opens, so it leaves the history untouched. A carving
    // centred both ways counts as one: 4 constraints, 2 fixed radii and 1 such carving give 7.
    if (countOnly || count == 0)
        return count;

    Undo* u = board->undoHistory();
    if (u)
        u->checkPoint(QStringLiteral("Remove Constraints"));
    for (Constraint* c : std::as_const(constraints))
        c->remove(u);
    // Sets the radius to the value it already has, but no longer fixed, which frees the corner
    // without changing its shape.
    for (Vertex* v : std::as_const(radii))
        v->setRadius(v->radius(), false);
    for (Carving* c : std::as_const(centred)) {
        if (c->hCentered)
            c->hCenter(false);
        if (c->vCentered)
            c->vCenter(false);
    }
    board->renderInBackground(true);
    update(false);
    logPrintf("removeUserConstraints: removed %d (%d constraint(s), %d pinned radius/radii, %d centred carving(s))\n",
              count, int(constraints.size()), int(radii.size()), int(centred.size()));
    return count;
}

void BoardEditor::removeUserConstraints0()
{
    removeUserConstraints(board(), false);
}

// ---- Make Equal ----

void BoardEditor::clearEqualRef()
{
    // Remembered before the fields are cleared, so that a call without a reference causes no
    // rendering.
    const bool wasSet = equalRefKind != 0;
    equalRefKind = 0;
    equalRefValue = 0;
    equalRefVertex = nullptr;
    equalRefVertex2 = nullptr;
    equalRefCarving = nullptr;
    if (wasSet && board()) {
        board()->renderInBackground(true);
        update(false);
    }
}

// Works in two calls: the first records a radius (kind 1) or a side length (kind 2) as the
// reference, and a later call on another element of the same kind applies it. A different kind, or
// the reference vertex itself, starts a new reference instead.
void BoardEditor::applyEqual(Carving* carving, Vertex* from, Vertex* to)
{
    if (!carving || !from || !to)
        return;
    // An arc of zero radius is no arc here and no line either, so the next test leaves without
    // doing anything.
    const bool arc = from->form == Vertex::ArcForm && !Cons::dimZero(from->radius());
    if (!arc && from->form != Vertex::LineForm)
        return;
    Board* board = boardOf(carving);
    if (!board)
        return;
    Undo* u = board->undoHistory();
    const auto takeReference = [&](int kind, double value) {
        clearEqualRef();
        equalRefKind = kind;
        equalRefValue = value;
        equalRefVertex = from;
        equalRefVertex2 = to;
        equalRefCarving = carving;
        board->renderInBackground(true);
        update(false);
    };
    const auto fail = [&](UndoEvent* mark) {
        if (u)
            u->undo(mark, true);
        constraintError();
        update(false);
    };

    if (arc) {
        if (equalRefKind != 1 || !equalRefVertex || equalRefVertex == from) {
            takeReference(1, from->radius());
            return;
        }
        // Counts as a circle when the outline has a construction point and all its outline points
        // are arcs. Its radius is then set on the whole carving, because changing a single arc
        // would break the round shape.
        bool circle = carving->carvingType() == Carving::VectorOutline &&
                      carving->first(Vertex::ConstructionPoint) != nullptr;
        for (Vertex* v : carving->vertices())
            if (v->vertexType == Vertex::OutlinePoint && v->form != Vertex::ArcForm)
                circle = false;
        UndoEvent* mark = u ? u->checkPoint(QStringLiteral("Make Equal Radius")) : nullptr;
        const bool ok = circle ? carving->setRadius(equalRefValue)
                               : from->setRadius(equalRefValue, true) && carving->recenter();
        if (!ok) {
            fail(mark);
            return;
        }
        board->renderInBackground(true);
        update(false);
        return;
    }

    const double dx = to->x() - from->x(), dy = to->y() - from->y();
    const double length = std::hypot(dx, dy);
    if (equalRefKind != 2 || !equalRefVertex || equalRefVertex == from) {
        takeReference(2, length);
        return;
    }
    // A side this short has no usable direction, and its length is the divisor below.
    if (length <= 0.01) {
        update(false);
        return;
    }
    // The end moves along the segment through the solver, so that the
    // figure's other constraints (right angles, attachments) still hold.
    UndoEvent* mark = u ? u->checkPoint(QStringLiteral("Make Equal Length")) : nullptr;
    // Keeps the direction and changes the length only: from (0,0) to (30,40) is 50 long, so a
    // reference of 100 puts the end at (60,80).
    const double tx = from->x() + dx / length * equalRefValue;
    const double ty = from->y() + dy / length * equalRefValue;
    bool ok = ConsPoint::moveToXY(to, tx, ty, SolveThorough, u);
    // The solver may succeed and still leave the end elsewhere because other constraints hold it.
    // The length is measured again, and a miss is rolled back like a failure.
    ok = ok && EditorUtil::dimEqual(std::hypot(to->x() - from->x(), to->y() - from->y()), equalRefValue);
    if (!ok) {
        fail(mark);
        return;
    }
    carving->setDirty();
    board->renderInBackground(true);
    update(false);
}
