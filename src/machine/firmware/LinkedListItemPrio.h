// A list item with a priority, for lists whose users order or select their
// items by it.
#pragma once

#include "machine/firmware/LinkedListItem.h"

class LinkedListItemPrio : public LinkedListItem {
public:
    explicit LinkedListItemPrio(unsigned priority = 0) : _priority(priority) {}

    unsigned getPriority() const { return _priority; }
    void setPriority(unsigned priority) { _priority = priority; }

private:
    unsigned _priority;
};
