// The list of drivers that start in priority order; the newest registration
// is at the head, so drivers of equal priority start newest first.
#pragma once

#include "machine/firmware/InitRegistryItem.h"

class InitRegistry {
public:
    void registerItem(InitRegistryItem* item);
    // The largest priority of all items, 0 when there are none.
    unsigned getHighestPriority() const;
    // Starts every item, highest priority first, pass by pass, until every
    // priority is 0; items registered meanwhile take part.
    void init();

private:
    InitRegistryItem* _head = nullptr;
};
