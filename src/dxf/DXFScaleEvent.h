// The whole workspace scaled by a factor; a step of its own.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModel;

class DXFScaleEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5343; // "SC"

    DXFScaleEvent(DXFModel* model, double factor, bool stepEnd);

    void execUndo() override;
    void execRedo() override;

private:
    DXFModel* _pModel;
    double _factor;
};
