// Closes a step of the workspace history; undoing or redoing it changes nothing.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFDummyEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4455; // "DU"
    static constexpr unsigned short kVersion = 1;

    DXFDummyEvent() : DXFUndoEvent(true) {}

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override { return _loadHead(fio, kMagic, kVersion) != 0; }
    void execUndo() override {}
    void execRedo() override {}
};
