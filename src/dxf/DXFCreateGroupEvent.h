// A group made by an edit; while the creation is undone the group is in no tree and the event
// owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFGroup;
class DXFModel;

class DXFCreateGroupEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4347; // "CG"

    DXFCreateGroupEvent(DXFModel* model, DXFGroup* group, bool stepEnd);
    ~DXFCreateGroupEvent() override;

    void execUndo() override;
    void execRedo() override;

private:
    DXFModel* _pModel;
    DXFGroup* _pGroup;
};
