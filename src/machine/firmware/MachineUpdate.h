// A listener of the machine mode (normal or rotary): the objects whose
// scaling depends on it re-read the machine when it changes.
#pragma once

#include "machine/firmware/LinkedListItem.h"

class MachineUpdate : public LinkedListItem {
public:
    virtual void _modeChange() = 0;
};
