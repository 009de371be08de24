/*
 * Keeps the listeners in a singly linked list, newest first, and calls each of them when the board
 * state changes.
 */
#include "machine/firmware/BoardHandler.h"

BoardHandler::~BoardHandler() { _deregisterBoardHandler(); }

bool BoardHandler::isRegistered() const
{
    for (const BoardHandler* h = _first; h; h = static_cast<BoardHandler*>(h->getNext()))
        if (h == this)
            return true;
    return false;
}

void BoardHandler::_registerBoardHandler()
{
    if (getNext() || _first == this)
        return; // already linked
    setNext(_first);
    _first = this;
    ++_count;
    boardAlert(_lastBState);
}

void BoardHandler::_deregisterBoardHandler()
{
    BoardHandler* previous = nullptr;
    for (BoardHandler* h = _first; h; previous = h, h = static_cast<BoardHandler*>(h->getNext())) {
        if (h != this)
            continue;
        auto* next = static_cast<BoardHandler*>(h->getNext());
        if (previous)
            previous->setNext(next);
        else
            _first = next;
        // Must be null again, because _registerBoardHandler() takes a set link as already joined.
        setNext(nullptr);
        --_count;
        return;
    }
}

void BoardHandler::updateBoardHandlers(BoardStateEnum state)
{
    _lastBState = state;
    for (BoardHandler* h = _first; h;) {
        // Read before the call, since a listener that leaves the list in its boardAlert() loses
        // its link.
        auto* next = static_cast<BoardHandler*>(h->getNext());
        h->boardAlert(state);
        h = next;
    }
}
