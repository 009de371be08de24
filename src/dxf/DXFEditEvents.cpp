/*
 * Supplies the behaviour behind the one event template: for each kind of edit, overloads of undo,
 * redo, write and read, chosen by the edit's type. The template's members, further down, handle
 * the event's head and pass the edit to those overloads. A kind that brings an item in or takes it
 * out also has a life value, which decides when the event's destructor deletes the item. The
 * explicit instantiations at the end generate the code for each kind.
 */
#include "dxf/DXFEditEvents.h"

#include "core/Fio.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFContainer.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"

#include <limits>

namespace {

using Event = DXFUndoEvent;

// Each kind: undo and redo, its body after the event's head written, and read from a record of
// the class version given.

// A moved item is selected again unless it is a board (which would ask to become the current
// board).
void moveBy(const DXFMoveEdit& e, double sign)
{
    // The move is relative: with dx = 3 and dy = -2, redo adds (3, -2) to wherever the item is and
    // undo adds (-3, 2). Steps must therefore run in history order.
    e.item->moveBy(sign * e.dx, sign * e.dy);
    if (!dynamic_cast<DXFBoard*>(e.item))
        e.item->setSelected(true);
}
void undo(const DXFMoveEdit& e)
{
    moveBy(e, -1);
}
void redo(const DXFMoveEdit& e)
{
    moveBy(e, 1);
}
bool write(Fio* fio, const DXFMoveEdit& e)
{
    return e.item->save(fio) && fio->writeFloat(e.dx) && fio->writeFloat(e.dy);
}
// Fields are read in the order write() stored them; the version is ignored because this kind has
// had one layout.
bool read(Fio* fio, unsigned short, DXFMoveEdit& e)
{
    return Event::readItem(fio, &e.item) && Event::readFinite(fio, &e.dx) && Event::readFinite(fio, &e.dy);
}

// Both directions turn about the same stored centre, so changing the sign of the angle is enough
// to reverse the turn.
void turn(const DXFRotateEdit& e, double angle)
{
    e.item->rotate(e.center, angle);
    e.item->setSelected(true);
}
void undo(const DXFRotateEdit& e)
{
    turn(e, -e.angle);
}
void redo(const DXFRotateEdit& e)
{
    turn(e, e.angle);
}
bool write(Fio* fio, const DXFRotateEdit& e)
{
    return e.item->save(fio) && fio->writeFloat(e.center.x) && fio->writeFloat(e.center.y) && fio->writeFloat(e.angle);
}
bool read(Fio* fio, unsigned short, DXFRotateEdit& e)
{
    return Event::readItem(fio, &e.item) && Event::readFinite(fio, &e.center.x) &&
           Event::readFinite(fio, &e.center.y) && Event::readFinite(fio, &e.angle);
}

void redo(const DXFFlipEdit& e)
{
    e.item->flip(e.value, e.axis);
    e.item->setSelected(true);
}
// Mirroring about x = 10 takes x = 3 to 17, and mirroring again takes 17 back to 3, so undo
// repeats the redo.
void undo(const DXFFlipEdit& e)
{
    redo(e);
}
bool write(Fio* fio, const DXFFlipEdit& e)
{
    return e.item->save(fio) && fio->writeFloat(e.value) && fio->writeInt(int(e.axis));
}
bool read(Fio* fio, unsigned short version, DXFFlipEdit& e)
{
    // Returning early for version 1 leaves the axis at the edit's default, X. Reading on would
    // consume data that belongs to whatever follows the record.
    if (!Event::readItem(fio, &e.item) || !Event::readFinite(fio, &e.value))
        return false;
    // The first records mirrored about a vertical line only.
    if (version < 2)
        return true;
    int axis = 0;
    if (!fio->readInt(&axis))
        return false;
    // The number is checked while it is still an int, so an unknown value never becomes an Axis.
    if (axis != DoublePoint::X && axis != DoublePoint::Y)
        return Event::refuse(fio);
    e.axis = DoublePoint::Axis(axis);
    return true;
}

// The stored state is set outright rather than toggled, so the result does not depend on how the
// item is selected now.
void undo(const DXFSelectionEdit& e)
{
    e.item->setSelected(e.oldSelected);
}
void redo(const DXFSelectionEdit& e)
{
    e.item->setSelected(e.newSelected);
}
bool write(Fio* fio, const DXFSelectionEdit& e)
{
    return e.item->save(fio) && fio->writeInt(e.oldSelected ? 1 : 0) && fio->writeInt(e.newSelected ? 1 : 0);
}
bool read(Fio* fio, unsigned short, DXFSelectionEdit& e)
{
    int oldSelected = 0, newSelected = 0;
    if (!Event::readItem(fio, &e.item) || !fio->readInt(&oldSelected) || !fio->readInt(&newSelected))
        return false;
    // Any nonzero number counts as selected, although write() stores just 0 or 1.
    e.oldSelected = oldSelected != 0;
    e.newSelected = newSelected != 0;
    return true;
}

void resize(DXFBoard* board, const DoubleRect& r)
{
    // Only the size is taken from the rectangle: one from (10, 5) to (40, 25) gives 30 by 20, and
    // its position is not applied.
    board->resize(r.maxX - r.minX, r.maxY - r.minY);
    board->setSelected(true);
}
void undo(const DXFResizeBoardEdit& e)
{
    resize(e.board, e.oldRect);
}
void redo(const DXFResizeBoardEdit& e)
{
    resize(e.board, e.newRect);
}
bool write(Fio* fio, const DXFResizeBoardEdit& e)
{
    if (!e.board->save(fio))
        return false;
    // The old rectangle goes first, then the new one, each as minX, minY, maxX, maxY. read() walks
    // the same list, so the two loops must change together.
    for (const DoubleRect* r : {&e.oldRect, &e.newRect})
        if (!fio->writeFloat(r->minX) || !fio->writeFloat(r->minY) || !fio->writeFloat(r->maxX) ||
            !fio->writeFloat(r->maxY))
            return false;
    return true;
}
bool read(Fio* fio, unsigned short, DXFResizeBoardEdit& e)
{
    if (!Event::readItem(fio, &e.board))
        return false;
    for (DoubleRect* r : {&e.oldRect, &e.newRect})
        if (!Event::readFinite(fio, &r->minX) || !Event::readFinite(fio, &r->minY) ||
            !Event::readFinite(fio, &r->maxX) || !Event::readFinite(fio, &r->maxY))
            return false;
    return true;
}

void undo(const DXFScaleEdit& e)
{
    // A factor of 4 is undone by 0.25. For a factor such as 3 the reciprocal is rounded, so
    // coordinates may come back with a tiny difference.
    e.model->scale(1 / e.factor, false);
}
void redo(const DXFScaleEdit& e)
{
    e.model->scale(e.factor, false);
}
bool write(Fio* fio, const DXFScaleEdit& e)
{
    return e.model->save(fio) && fio->writeFloat(e.factor);
}
bool read(Fio* fio, unsigned short, DXFScaleEdit& e)
{
    if (!Event::readModel(fio, &e.model) || !Event::readFinite(fio, &e.factor))
        return false;
    // Undoing divides by the factor.
    return e.factor != 0 || Event::refuse(fio);
}

void undo(const DXFChangeUnitsEdit& e)
{
    // The arguments are the units to leave and the units to go to, so undo is the same call with
    // the two swapped.
    e.model->updateMeasurementUnits(e.newUnits, e.oldUnits, false);
}
void redo(const DXFChangeUnitsEdit& e)
{
    e.model->updateMeasurementUnits(e.oldUnits, e.newUnits, false);
}
bool write(Fio* fio, const DXFChangeUnitsEdit& e)
{
    return e.model->save(fio) && fio->writeInt(e.oldUnits) && fio->writeInt(e.newUnits);
}
bool read(Fio* fio, unsigned short, DXFChangeUnitsEdit& e)
{
    if (!Event::readModel(fio, &e.model) || !fio->readInt(&e.oldUnits) || !fio->readInt(&e.newUnits))
        return false;
    // Inches, centimetres or millimetres.
    const auto known = [](int u) { return u >= 0 && u <= 2; };
    // Both values must be known, since undo and redo each use both.
    return (known(e.oldUnits) && known(e.newUnits)) || Event::refuse(fio);
}

void reparent(const DXFReparentItemEdit& e, DXFContainer* from, DXFContainer* to)
{
    // No sibling is named, so the position is not restored: if A leaves the list A, B, C and the
    // move is undone, the list becomes B, C, A.
    e.model->reparentItem(e.item, from, to, nullptr);
    e.item->setSelected(true);
}
void undo(const DXFReparentItemEdit& e)
{
    reparent(e, e.newParent, e.oldParent);
}
void redo(const DXFReparentItemEdit& e)
{
    reparent(e, e.oldParent, e.newParent);
}
bool write(Fio* fio, const DXFReparentItemEdit& e)
{
    return e.model->save(fio) && e.item->save(fio) && e.oldParent->save(fio) && e.newParent->save(fio);
}
bool read(Fio* fio, unsigned short, DXFReparentItemEdit& e)
{
    return Event::readModel(fio, &e.model) && Event::readItem(fio, &e.item) && Event::readItem(fio, &e.oldParent) &&
           Event::readItem(fio, &e.newParent);
}

// The parent pointer is the sole record of where the group was. DXFContainer::takeChildItem()
// leaves it untouched, and this call relies on that.
void putIn(DXFModel* model, DXFGroup* group)
{
    model->createGroup(group, group->parentItem());
}
void putIn(DXFModel* model, DXFShape* shape)
{
    model->createShape(shape, shape->parentItem());
}
// The default index lies past the end of any list and serves the redo of a creation; undoing a
// deletion passes the stored index instead.
void putIn(DXFModel* model, DXFBoard* board, unsigned int index = std::numeric_limits<unsigned int>::max())
{
    model->createBoard(board, index);
    model->selectAll(true);
}
void takeOut(DXFModel* model, DXFGroup* group)
{
    model->removeGroup(group);
}
void takeOut(DXFModel* model, DXFShape* shape)
{
    model->removeShape(shape);
}
void takeOut(DXFModel* model, DXFBoard* board)
{
    model->removeBoard(board);
    model->selectAll(true);
}

// Undoing a creation and redoing a deletion both take the item out; the other two cases put it in.
// Both branches are compiled for each kind, so every Item type needs a putIn and a takeOut
// overload.
template <class Item, Event::Life L, unsigned short M> void undo(const DXFLifeEdit<Item, L, M>& e)
{
    if (L == Event::LifeCreates)
        takeOut(e.model, e.item);
    else
        putIn(e.model, e.item);
}
template <class Item, Event::Life L, unsigned short M> void redo(const DXFLifeEdit<Item, L, M>& e)
{
    if (L == Event::LifeCreates)
        putIn(e.model, e.item);
    else
        takeOut(e.model, e.item);
}
template <class Item, Event::Life L, unsigned short M> bool write(Fio* fio, const DXFLifeEdit<Item, L, M>& e)
{
    return e.model->save(fio) && e.item->save(fio);
}
template <class Item, Event::Life L, unsigned short M> bool read(Fio* fio, unsigned short, DXFLifeEdit<Item, L, M>& e)
{
    return Event::readModel(fio, &e.model) && Event::readItem(fio, &e.item);
}

void undo(const DXFDeleteBoardEdit& e)
{
    // Life edits carry no index, so a deleted board has its own edit and overloads. A stored -1
    // would convert to the largest unsigned int, the same value putIn() uses by default.
    putIn(e.model, e.item, (unsigned int)(e.index));
}
void redo(const DXFDeleteBoardEdit& e)
{
    takeOut(e.model, e.item);
}
bool write(Fio* fio, const DXFDeleteBoardEdit& e)
{
    return e.model->save(fio) && e.item->save(fio) && fio->writeInt(e.index);
}
bool read(Fio* fio, unsigned short, DXFDeleteBoardEdit& e)
{
    return Event::readModel(fio, &e.model) && Event::readItem(fio, &e.item) && fio->readInt(&e.index);
}

// What a read workspace checks an event against: the item it names, if any.
template <class Edit> QList<DXFModelItem*> itemsOf(const Edit& e)
{
    // Edits of the whole workspace, such as scaling, have no item field and give an empty list.
    if constexpr (requires { e.item; })
        return {e.item};
    else
        return {};
}
QList<DXFModelItem*> itemsOf(const DXFResizeBoardEdit& e)
{
    return {e.board};
}
// The two containers are listed as well, because undo and redo use them just as they use the item.
QList<DXFModelItem*> itemsOf(const DXFReparentItemEdit& e)
{
    return {e.item, e.oldParent, e.newParent};
}

// Edits are LifeNone unless specialized below. A new kind that owns its item needs a
// specialization here, or its event would never delete the item.
template <class Edit> constexpr Event::Life kLifeOf = Event::LifeNone;
template <class Item, Event::Life L, unsigned short M> constexpr Event::Life kLifeOf<DXFLifeEdit<Item, L, M>> = L;
// This edit is a struct of its own, so the partial specialization for DXFLifeEdit does not match
// it.
template <> constexpr Event::Life kLifeOf<DXFDeleteBoardEdit> = Event::LifeDeletes;

} // namespace

// A creation is deleted when _undone is true, a deletion when it is false. The other kinds compile
// to an empty body: a moved item, for example, still belongs to the tree. The delete needs the
// full item types, which the headers included above provide.
template <class Edit, class... Args> DXFEditEvent<Edit, std::tuple<Args...>>::~DXFEditEvent()
{
    // Out of the tree: undone after bringing the item in, or in effect after taking it out.
    if constexpr (kLifeOf<Edit> != LifeNone)
        if (_undone == (kLifeOf<Edit> == LifeCreates))
            delete _edit.item;
}

template <class Edit, class... Args> bool DXFEditEvent<Edit, std::tuple<Args...>>::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) && (already || write(fio, _edit));
}

template <class Edit, class... Args> bool DXFEditEvent<Edit, std::tuple<Args...>>::load(Fio* fio)
{
    // Zero means that the head could not be read, so no class may use 0 as its version.
    const unsigned short version = _loadHead(fio, kMagic, kVersion);
    return version != 0 && read(fio, version, _edit);
}

// The overloads must be declared above these members: they sit in an unnamed namespace, and one
// added further down would not be found when the template is instantiated.
template <class Edit, class... Args> void DXFEditEvent<Edit, std::tuple<Args...>>::execUndo()
{
    undo(_edit);
}

template <class Edit, class... Args> void DXFEditEvent<Edit, std::tuple<Args...>>::execRedo()
{
    redo(_edit);
}

template <class Edit, class... Args> DXFModel* DXFEditEvent<Edit, std::tuple<Args...>>::model() const
{
    // Moves, turns, flips, selections and board resizes store no model, so callers must expect
    // null for them.
    if constexpr (requires { _edit.model; })
        return _edit.model;
    else
        return nullptr;
}

template <class Edit, class... Args> QList<DXFModelItem*> DXFEditEvent<Edit, std::tuple<Args...>>::items() const
{
    return itemsOf(_edit);
}

template <class Edit, class... Args> DXFUndoEvent::Life DXFEditEvent<Edit, std::tuple<Args...>>::life() const
{
    return kLifeOf<Edit>;
}

template <class Edit, class... Args> DXFModelItem* DXFEditEvent<Edit, std::tuple<Args...>>::lifeItem() const
{
    if constexpr (kLifeOf<Edit> != LifeNone)
        return _edit.item;
    else
        return nullptr;
}

template <class Edit, class... Args> void DXFEditEvent<Edit, std::tuple<Args...>>::releaseLifeItem()
{
    // With the pointer cleared, the destructor deletes null, which does nothing; whoever called
    // this is then responsible for the item.
    if constexpr (kLifeOf<Edit> != LifeNone)
        _edit.item = nullptr;
}

// The member definitions are visible in this source file alone, so each edit kind needs a line
// here; without one, code that uses its event fails to link.
template class DXFEditEvent<DXFMoveEdit>;
template class DXFEditEvent<DXFRotateEdit>;
template class DXFEditEvent<DXFFlipEdit>;
template class DXFEditEvent<DXFSelectionEdit>;
template class DXFEditEvent<DXFResizeBoardEdit>;
template class DXFEditEvent<DXFScaleEdit>;
template class DXFEditEvent<DXFChangeUnitsEdit>;
template class DXFEditEvent<DXFReparentItemEdit>;
template class DXFEditEvent<DXFCreateShapeEdit>;
template class DXFEditEvent<DXFDeleteShapeEdit>;
template class DXFEditEvent<DXFCreateGroupEdit>;
template class DXFEditEvent<DXFDeleteGroupEdit>;
template class DXFEditEvent<DXFCreateBoardEdit>;
template class DXFEditEvent<DXFDeleteBoardEdit>;
