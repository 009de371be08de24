#include "dxf/DXFUndo.h"

#include "dxf/DXFUndoEvent.h"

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
    while (_position < quint32(_events.size()))
        delete _events.takeLast();
    _events.append(event);
    ++_position;
    updateState();
}

void DXFUndo::undo()
{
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
