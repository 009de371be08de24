// The base of the firmware's drivers: an item of the ordered start-up,
// registered at construction when a registry is given.
#pragma once

#include "machine/firmware/InitRegistry.h"

class AbstractDriver : public InitRegistryItem {
public:
    AbstractDriver(InitRegistry* registry, unsigned priority) : InitRegistryItem(priority)
    {
        if (registry)
            registry->registerItem(this);
    }
};
