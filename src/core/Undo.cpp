// A document's undo history.
#include "core/Undo.h"

#include "core/LogStream.h"
#include "core/UndoEv.h"

namespace {

constexpr int CheckPointCode = 1;

// Every live history, so that a destroyed target can be forgotten by all of
// them. GUI thread only, like the histories themselves.
QList<Undo*>& histories()
{
    static QList<Undo*> list;
    return list;
}

} // namespace

Undo::Undo(int maxCheckPoints_) : maxCheckPoints(maxCheckPoints_ < 2 ? 1 : maxCheckPoints_)
{
    histories().append(this);
}

Undo::~Undo()
{
    // Cleared while still listed: a finalize that destroys a target must find
    // that target's later events here too, or they would keep a dangling pointer.
    clear();
    histories().removeOne(this);
    // A history is itself a target, the one its checkpoints point to. Its own list is gone by now,
    // so this detaches events held by other histories.
    if (eventCount != 0)
        forgetTarget(this);
}

bool Undo::isCheckPoint(const UndoEvent* event) const
{
    // The code alone is not enough, as another target may use 1 for an event of its own.
    return event && event->target == this && event->code == CheckPointCode;
}

bool Undo::_apply(UndoEvent* event, bool redo)
{
    // An event whose target was forgotten counts as done, so undo and redo step over it instead of
    // failing.
    if (!event || !event->target)
        return true;
    return event->target->undo(event, redo);
}

void Undo::_dispose(UndoEvent* event, bool undone)
{
    if (!event)
        return;
    // The target is detached and its count lowered before finalize, which may destroy it; nothing
    // touches the target afterwards.
    UndoTarget* target = event->target;
    event->target = nullptr;
    if (target) {
        --target->eventCount;
        target->finalize(event, undone);
    }
    delete event;
}

void Undo::disposeCounted(UndoEvent* event, bool undone)
{
    // Asked before disposal, which clears the target that isCheckPoint compares and deletes the
    // event.
    if (isCheckPoint(event))
        --checkPointCount;
    _dispose(event, undone);
}

// Each event leaves the list before it is disposed, so a finalize that
// destroys a target still finds that target's remaining events in the list.
void Undo::dropUndone()
{
    while (events.size() > position)
        disposeCounted(events.takeLast(), true);
}

void Undo::logFailure(const char* format, int code) const
{
    if (FILE* log = logStream()) {
        fprintf(log, format, code);
        fflush(log);
    }
}

void Undo::storeState(bool canUndo_, bool canRedo_, bool modified_)
{
    if (canUndo_ == canUndoState && canRedo_ == canRedoState && modified_ == modified)
        return;
    canUndoState = canUndo_;
    canRedoState = canRedo_;
    modified = modified_;
    emit stateChanged(this);
}

void Undo::add(UndoEvent* event, bool modifies)
{
    // The undone events go first; position then equals the list size, and the trimming below can
    // lower it one for one.
    dropUndone();
    // Drops from the old end until the list starts with a checkpoint and the limit holds. With a
    // limit of 1, C1 a C2 loses C1 and a, and the new event follows C2.
    if (checkPointCount > maxCheckPoints) {
        while (!events.isEmpty()) {
            UndoEvent* first = events.first();
            if (isCheckPoint(first) && checkPointCount <= maxCheckPoints)
                break;
            events.removeFirst();
            --position;
            disposeCounted(first, false);
        }
    }
    events.append(event);
    ++position;
    storeState(checkPointCount > 0, false, modifies ? true : modified);
}

void Undo::insert(UndoEvent* event, bool modifies)
{
    // A checkpoint applied last stays behind the new event, which so joins the step before it.
    // With position 3 and a checkpoint at 2, the event takes index 2 and the checkpoint moves to
    // 3.
    const int index = position > 0 && isCheckPoint(events[position - 1]) ? position - 1 : position;
    events.insert(index, event);
    ++position;
    if (modifies && !modified) {
        modified = true;
        emit stateChanged(this);
    }
}

UndoEvent* Undo::checkPoint(const QString& label)
{
    aboutToChange();
    if (position > 0 && events[position - 1]) {
        UndoEvent* last = events[position - 1];
        // Without a label the last applied event itself serves as the mark to hand to undo, and
        // nothing is added.
        if (label.isEmpty())
            return last;
        // Two checkpoints in a row would make an empty step, so the existing one gets the new
        // label.
        if (isCheckPoint(last)) {
            if (auto* cp = dynamic_cast<UndoEv1<QString>*>(last)) {
                cp->value1 = label;
                return cp;
            }
        }
    }
    auto* cp = new UndoEv1<QString>(this, CheckPointCode, label);
    events.insert(position, cp);
    ++checkPointCount;
    ++position;
    return cp;
}

// Goes back to the given event, or without one to the nearest checkpoint below the last applied
// event, and leaves that goal applied. For C1 a C2 b with position 4 the goal is C2 at index 2, so
// only b is undone and position ends at 3.
bool Undo::undo(void* to, bool dropRedo)
{
    if (position == 0)
        return false;
    int goal = -1;
    if (to && events[position - 1] == to) {
        goal = position - 1;
    } else {
        if (position == 1)
            return false;
        for (int i = position - 2; i >= 0; --i) {
            if (to ? events[i] == to : isCheckPoint(events[i])) {
                goal = i;
                break;
            }
        }
        if (goal < 0)
            return false;
    }

    if (!undoAbove(goal))
        return false;
    if (dropRedo)
        dropUndone();
    if (isCheckPoint(events[goal]))
        storeState(false, !dropRedo, true);
    return true;
}

bool Undo::undoTo(int at, bool dropRedo)
{
    if (at < 0 || at >= position)
        return false;
    // The event at the index is undone too, so the goal lies one below it; index 0 gives -1 and
    // undoes everything.
    if (!undoAbove(at - 1))
        return false;
    if (dropRedo)
        dropUndone();
    return true;
}

// Position moves only after an event succeeds, so on failure it still counts the failed event as
// applied, and events[position] is the one undone just before. From position 5, if event 4 is
// undone and event 3 fails, event 4 is redone and position is 5 again.
bool Undo::undoAbove(int goal)
{
    const int start = position;
    if (position - 1 > goal)
        aboutToChange();
    while (position - 1 > goal) {
        UndoEvent* event = events[position - 1];
        if (!_apply(event, false)) {
            logFailure("Undo %d failed\n", event->code);
            // Put back what this call already undid, so the document is as it was.
            while (position < start) {
                UndoEvent* again = events[position];
                if (!_apply(again, true)) {
                    logFailure("Redo %d failed\n", again->code);
                    break;
                }
                ++position;
            }
            return false;
        }
        --position;
    }
    return true;
}

bool Undo::redo(void* to)
{
    if (position >= events.size())
        return false;
    int goal = events.size() - 1;
    if (!to) {
        // Runs forward through the next checkpoint, or to the end of the list if none follows.
        for (int i = position; i < events.size(); ++i) {
            if (isCheckPoint(events[i])) {
                goal = i;
                break;
            }
        }
    } else {
        goal = events.indexOf(static_cast<UndoEvent*>(to), position);
        if (goal < 0)
            return false;
    }

    const int start = position;
    if (position <= goal)
        aboutToChange();
    while (position <= goal) {
        UndoEvent* event = events[position];
        if (!_apply(event, true)) {
            logFailure("Redo %d failed\n", event->code);
            // Rolls back what this call redid; the failed event lies at position and is left
            // alone.
            while (position > start) {
                if (!_apply(events[position - 1], false))
                    break;
                --position;
            }
            return false;
        }
        ++position;
    }
    storeState(true, false, true);
    return true;
}

bool Undo::canUndo(void* to)
{
    bool result = false;
    if (position > 1 && events[position - 1] != to) {
        for (int i = position - 2; i >= 0; --i) {
            if (to ? events[i] == to : isCheckPoint(events[i])) {
                result = true;
                break;
            }
        }
    }
    canUndoState = result;
    return result;
}

bool Undo::canRedo(void* to)
{
    const bool result =
        to ? events.indexOf(static_cast<UndoEvent*>(to), position) >= 0 : position < events.size();
    canRedoState = result;
    return result;
}

UndoEvent* Undo::find(UndoTarget* target, int code, bool sinceCheckPoint) const
{
    for (int i = position - 1; i >= 0; --i) {
        UndoEvent* event = events[i];
        // A checkpoint applied last does not end the search: for C1 a C2, a is still examined and
        // C1 stops it.
        if (i < position - 1 && sinceCheckPoint && isCheckPoint(event))
            return nullptr;
        if (event && event->target == target && event->code == code)
            return event;
    }
    return nullptr;
}

QString Undo::lastCheckPoint() const
{
    // Starts where undo without an argument starts, so the label is that of the checkpoint it
    // would return to.
    for (int i = position - 2; i >= 0; --i) {
        if (isCheckPoint(events[i])) {
            if (auto* cp = dynamic_cast<const UndoEv1<QString>*>(events[i]))
                return cp->value1;
        }
    }
    return QString();
}

void Undo::finalizeAfter(void* after)
{
    const int found = events.indexOf(static_cast<UndoEvent*>(after));
    const int keep = found < 0 ? events.size() : found + 1;
    while (events.size() > keep)
        disposeCounted(events.takeAt(keep), false);
    position = keep;
    const bool undoState = checkPointCount > 0;
    if (undoState != canUndoState || canRedoState) {
        canUndoState = undoState;
        canRedoState = false;
        emit stateChanged(this);
    }
}

void Undo::clear()
{
    // Undone events are finalized as undone, newest first, then the applied ones as done, oldest
    // first.
    dropUndone();
    while (!events.isEmpty()) {
        UndoEvent* first = events.takeFirst();
        --position;
        disposeCounted(first, false);
    }
    position = 0;
    checkPointCount = 0;
    if (canUndoState || canRedoState) {
        canUndoState = false;
        canRedoState = false;
        emit stateChanged(this);
    }
}

void Undo::clearUndone()
{
    _clearUndone();
    if (canRedoState) {
        canRedoState = false;
        emit stateChanged(this);
    }
}

void Undo::_clearUndone()
{
    dropUndone();
}

void Undo::setState(bool canUndo_, bool canRedo_, bool modified_)
{
    storeState(canUndo_, canRedo_, modified_);
}

void Undo::forgetTarget(UndoTarget* target)
{
    if (!target)
        return;
    // One target's events can lie in several histories. They stay listed without a target, so
    // positions hold; finalize is not called.
    for (Undo* history : histories())
        history->_forget(target);
    target->eventCount = 0;
}

void Undo::finalizeEvents(UndoTarget* target, int code)
{
    if (!target || target->eventCount == 0)
        return;
    for (Undo* history : histories())
        history->_finalizeEvents(target, code);
}

void Undo::_finalizeEvents(UndoTarget* target, int code)
{
    for (int i = 0; i < events.size(); ++i) {
        UndoEvent* event = events[i];
        if (!event || event->target != target || event->code != code)
            continue;
        // The event stays listed without a target, so indexes and position hold. An index at or
        // past position means it was undone, which finalize is told.
        event->target = nullptr;
        --target->eventCount;
        target->finalize(event, i >= position);
    }
}

void Undo::_forget(UndoTarget* target)
{
    for (UndoEvent* event : events) {
        if (event && event->target == target)
            event->target = nullptr;
    }
}
