// An item moved from one container to another; undone, it goes back to the end of the old one.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFContainer;
class DXFModel;
class DXFModelItem;

class DXFReparentItemEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5554; // "UT"

    DXFReparentItemEvent(DXFModel* model, DXFModelItem* item, DXFContainer* oldParent,
                         DXFContainer* newParent, bool stepEnd);

    void execUndo() override;
    void execRedo() override;

private:
    DXFModel* _pModel;
    DXFModelItem* _pItem;
    DXFContainer* _pOldParent;
    DXFContainer* _pNewParent;
};
