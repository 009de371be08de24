// A first-in first-out list of intrusive items (first and last): the
// trajectory segments queued for and handed to the motion planner.
#pragma once

#include "machine/firmware/LinkedListItem.h"

class LinkedListFifo {
public:
    LinkedListFifo() = default;
    LinkedListFifo(const LinkedListFifo&) = delete;
    LinkedListFifo& operator=(const LinkedListFifo&) = delete;
    virtual ~LinkedListFifo() = default;

    // Unlinks and returns the first item (its link cleared), or null.
    virtual LinkedListItem* pop();
    virtual LinkedListItem* peek() const { return _first; }
    // Links the item after the last one. The item must not be in a list.
    virtual void push(LinkedListItem* item);

    bool isEmpty() const { return _first == nullptr; }

private:
    LinkedListItem* _first = nullptr;
    LinkedListItem* _last = nullptr;
};
