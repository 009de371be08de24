// A group taken out of the tree by an edit; while the removal is in effect the event owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFGroup;
class DXFModel;

class DXFDeleteGroupEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4447; // "DG"

    DXFDeleteGroupEvent(DXFModel* model, DXFGroup* group, bool stepEnd);
    ~DXFDeleteGroupEvent() override;

    void execUndo() override;
    void execRedo() override;

private:
    DXFModel* _pModel;
    DXFGroup* _pGroup;
};
