// A shape taken out of the tree by an edit; while the removal is in effect the event owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModel;
class DXFShape;

class DXFDeleteShapeEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4453; // "DS"

    DXFDeleteShapeEvent(DXFModel* model, DXFShape* shape, bool stepEnd);
    ~DXFDeleteShapeEvent() override;

    void execUndo() override;
    void execRedo() override;

private:
    DXFModel* _pModel;
    DXFShape* _pShape;
};
