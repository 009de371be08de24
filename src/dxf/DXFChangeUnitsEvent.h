// The workspace's units changed (no geometry converted); a step of its own.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModel;

class DXFChangeUnitsEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4355; // "CU"

    DXFChangeUnitsEvent(DXFModel* model, int oldUnits, int newUnits, bool stepEnd);

    void execUndo() override;
    void execRedo() override;

private:
    DXFModel* _pModel;
    int _oldUnits;
    int _newUnits;
};
