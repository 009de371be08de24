// A shape made by an edit; while the creation is undone the shape is in no tree and the event
// owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModel;
class DXFShape;

class DXFCreateShapeEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4353; // "CS"

    DXFCreateShapeEvent(DXFModel* model, DXFShape* shape, bool stepEnd);
    ~DXFCreateShapeEvent() override;

    void execUndo() override;
    void execRedo() override;

private:
    DXFModel* _pModel;
    DXFShape* _pShape;
};
