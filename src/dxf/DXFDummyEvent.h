// Closes a step of the workspace history; undoing or redoing it changes nothing.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFDummyEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4455; // "DU"

    DXFDummyEvent() : DXFUndoEvent(true) {}

    void execUndo() override {}
    void execRedo() override {}
};
