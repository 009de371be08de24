/*
 * Keeps a linear history of events with a cursor, _position, that separates done events from
 * undone ones. Recording appends at the cursor, undo and redo move it over whole steps, and
 * updateState then derives the button state from cursor and count. Saving writes cursor, state and
 * count before the events, and loading reads them in that order, registering the history under its
 * tag and cleaning up tags and item ownership if an event fails.
 */
#include "dxf/DXFUndo.h"

#include "core/Fio.h"
#include "dxf/DXFUndoEvent.h"
#include "dxf/DXFUndoEventLoader.h"
#include "dxf/DxfSharedRecord.h"

#include <algorithm>
#include <memory>

DXFUndo::DXFUndo()
{
    emit stateChanged(NothingToUndo);
}

DXFUndo::~DXFUndo()
{
    qDeleteAll(_events);
}

void DXFUndo::updateState()
{
    // With five events, position 2 gives CanUndoRedo, position 5 gives CanUndo and position 0
    // gives CanRedo.
    const auto count = quint32(_events.size());
    if (_position > 0 && _position < count)
        _state = CanUndoRedo;
    else if (_position > 0)
        _state = CanUndo;
    else if (count > 0)
        _state = CanRedo;
    else
        _state = NothingToUndo;
    emit stateChanged(_state);
}

void DXFUndo::push(DXFUndoEvent* event)
{
    // The undone tail goes before the append, so the new event lands exactly at the index
    // _position had.
    while (_position < quint32(_events.size()))
        delete _events.takeLast();
    _events.append(event);
    ++_position;
    updateState();
}

void DXFUndo::undo()
{
    // A stored position past the count is a damaged record the reader refuses; never index past
    // the list.
    _position = std::min(_position, quint32(_events.size()));
    // With events A (step end), B, C (step end) and position 3, this undoes C and B, then stops at
    // position 1 because A closes the step before.
    while (_position > 0) {
        --_position;
        DXFUndoEvent* event = _events.at(_position);
        if (!event->isUndone()) {
            event->setUndone(true);
            event->execUndo();
        }
        if (_position == 0 || _events.at(_position - 1)->isStepEnd())
            break;
    }
    updateState();
}

void DXFUndo::redo()
{
    // The step-end flag is tested on the event just passed, where undo looks at the one before:
    // from position 1 in A, B, C this redoes B and C.
    while (_position < quint32(_events.size())) {
        DXFUndoEvent* event = _events.at(_position);
        const bool stepEnd = event->isStepEnd();
        ++_position;
        if (event->isUndone()) {
            event->setUndone(false);
            event->execRedo();
        }
        if (stepEnd)
            break;
    }
    updateState();
}

bool DXFUndo::save(Fio* fio) const
{
    bool already = false;
    if (!fio->writeMagic(kMagic, kVersion) || !fio->writeTag(kMagic, const_cast<DXFUndo*>(this), &already))
        return false;
    // A history already in the stream is represented by its head and tag alone, so no body
    // follows.
    if (already)
        return true;
    if (!fio->writeInt(int(_position)) || !fio->writeInt(int(_state)) || !fio->writeInt(int(_events.size())))
        return false;
    for (const DXFUndoEvent* event : _events)
        if (!event->save(fio))
            return false;
    return true;
}

DXFUndo* DXFUndo::load(Fio* fio, bool* fresh)
{
    return DxfSharedRecord::load<DXFUndo>(fio, kMagic, kVersion, fresh, [fio] { return _loadBody(fio); });
}

DXFUndo* DXFUndo::_loadBody(Fio* fio)
{
    unsigned int position = 0, state = 0, count = 0;
    if (!fio->readInt(&position) || !fio->readInt(&state) || !fio->readInt(&count))
        return nullptr;
    auto undo = std::make_unique<DXFUndo>();
    undo->_position = position;
    // Only the four states exist; the reader of the workspace reports a fresh one anyway.
    undo->_state = UndoState(state & 3);
    fio->setTag(kMagic, undo.get());
    bool ok = true;
    // No count is trusted for a reservation: each event must be read in full first.
    for (unsigned int i = 0; ok && i < count; ++i) {
        bool freshEvent = false;
        DXFUndoEvent* event = DXFUndoEventLoader::load(fio, &freshEvent);
        if (event && !freshEvent) {
            // One event in two places of a history would be destroyed twice.
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            // The pointer is dropped, not deleted: if this list already holds the event, the
            // cleanup below destroys it.
            event = nullptr;
        }
        if (event)
            undo->_events.append(event);
        ok = event != nullptr;
    }
    if (!ok) {
        // Tags go first, while the pointers are still valid. Each event then lets go of its life
        // item, because leaving the function destroys the history and its events with it.
        fio->forgetTag(kMagic, undo.get());
        for (DXFUndoEvent* event : undo->_events) {
            DXFUndoEventLoader::forget(fio, event);
            event->releaseLifeItem();
        }
        return nullptr;
    }
    return undo.release();
}
