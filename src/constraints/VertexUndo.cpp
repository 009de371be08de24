// Undo and redo of a vertex's own changes (events 400 to 415): its distance
// along the outline, its place in the carving's list, its segment description,
// its handles and base points and its motion flags.
#include "constraints/CenterPt.h"
#include "constraints/Vertex.h"
#include "constraints/VertexBoard.h"
#include "constraints/VertexCarving.h"

#include "core/UndoEv.h"

#include <utility>

// Replays the insertion for undo(). When this or listRemove() fails, undo() returns false before
// it marks the board modified.
bool Vertex::listInsert(int at)
{
    return insert(at, false, true, false);
}

bool Vertex::listRemove()
{
    return remove(false, true, false);
}

// Siblings are matched purely by position: the master's index picks the vertex in each sibling
// carving. A swap is its own inverse, so undo and redo both call this without a direction.
void Vertex::swapHandlesInFamily()
{
    Vertex* m = masterVertex();
    if (!m)
        return;
    const int i = m->index();
    std::swap(m->prevHandle, m->nextHandle);
    for (const VertexCarving::Sibling& s : m->carving->siblings()) {
        if (!s.carving)
            continue;
        QList<Vertex*>& list = s.carving->vertices();
        // A sibling's list may be shorter than the index, and it is then skipped.
        if (i >= 0 && i < list.size())
            std::swap(list[i]->prevHandle, list[i]->nextHandle);
    }
}

bool Vertex::undo(UndoEvent* event, bool redo)
{
    // Numeric events store a difference, not a value: with value1 = 5, redo takes a distance of 20
    // to 25 and undo takes 25 back to 20.
    const int sign = redo ? 1 : -1;
    bool dirty = false;
    switch (event->code) {
    case 400:
        distance += sign * static_cast<UndoEv1<int>*>(event)->value1;
        dirty = true;
        break;
    case 401:
        if (centerPt)
            centerPt->fixed = !centerPt->fixed;
        dirty = true;
        break;
    case 402:
    case 404: {
        // 402 inserted the vertex, 404 removed it; undo does the opposite.
        const bool putBack = (event->code == 402) == redo;
        if (putBack) {
            if (!listInsert(static_cast<UndoEv2<int, bool>*>(event)->value1))
                return false;
        } else if (!listRemove()) {
            return false;
        }
        break;
    }
    case 403: {
        auto* e = static_cast<UndoEv2<int, int>*>(event);
        // Here value1 is the position after the move and value2 the one before it; a negative
        // position means the end of the list.
        const int target = redo ? e->value1 : e->value2;
        if (!carving)
            return false;
        QList<Vertex*>& list = carving->vertices();
        const qsizetype c = list.indexOf(this);
        if (c < 0)
            return false;
        list.removeAt(c);
        // The target counts positions before the removal, so it drops by one when the vertex stood
        // ahead of it. In A B C D, moving A (c = 0) to 3 gives at = 2 and B C A D: A lands in
        // front of D, which was at 3.
        qsizetype at = target < 0 ? list.size() : (c < target ? target - 1 : target);
        if (at > list.size())
            at = list.size();
        list.insert(at, this);
        carving->updateVertices(false);
        carving->setDirty();
        break;
    }
    case 405:
        form = static_cast<Form>(form + sign * static_cast<UndoEv1<int>*>(event)->value1);
        dirty = true;
        break;
    case 406:
        join = static_cast<Intersect>(join + sign * static_cast<UndoEv1<int>*>(event)->value1);
        dirty = true;
        break;
    case 407: {
        auto* e = static_cast<UndoEv2<VertexCarving*, VertexCarving*>*>(event);
        carving = redo ? e->value1 : e->value2;
        break;
    }
    case 408:
        // A toggle needs no direction, as with the flag of event 401.
        flags ^= ArcReversed;
        dirty = true;
        break;
    case 409: std::swap(prevLink, nextLink); break;
    case 410: {
        auto* e = static_cast<UndoEv1<ConsPoint*>*>(event);
        if (redo) {
            horizBasePt = nullptr;
            staleHorizBasePt = false;
        } else {
            horizBasePt = e->value1;
            staleHorizBasePt = true;
        }
        break;
    }
    case 411:
    case 412: {
        // The handle itself moved through the solver, whose own events put it
        // back; the handle is told only for completeness.
        ConsPoint* handle = event->code == 411 ? prevHandle : nextHandle;
        if (handle)
            handle->undo(event, redo);
        dirty = true;
        break;
    }
    case 413: swapHandlesInFamily(); break;
    case 414:
        cornerStyle += sign * static_cast<UndoEv1<int>*>(event)->value1;
        dirty = true;
        break;
    case 415: {
        auto* e = static_cast<UndoEv2<int, int>*>(event);
        // Unlike the numeric events this one stores both complete states, and value1 is the old
        // one, the reverse of 403 and 407. Bits of 5 set allowX and keepAspect and clear allowY.
        const int bits = redo ? e->value2 : e->value1;
        allowX = bits & 1;
        allowY = bits & 2;
        keepAspect = bits & 4;
        dirty = true;
        break;
    }
    // Codes of the base class leave here, so neither setDirty() nor setModified() below runs for
    // them.
    default: return ConsVar::undo(event, redo);
    }
    if (dirty && carving)
        carving->setDirty();
    if (VertexBoard* b = board())
        b->setModified();
    return true;
}

// An undone insertion and a standing removal are the two states that leave the vertex outside the
// list. The event's value2 then decides whether it is deleted, and the caller must not touch the
// vertex afterwards.
void Vertex::finalize(UndoEvent* event, bool undone)
{
    if ((event->code == 402 && undone) || (event->code == 404 && !undone)) {
        if (static_cast<UndoEv2<int, bool>*>(event)->value2)
            delete this;
    }
}
