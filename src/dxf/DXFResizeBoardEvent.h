// A board's size changed from its minimum corner.
#pragma once

#include "curves/DoubleRect.h"
#include "dxf/DXFUndoEvent.h"

class DXFBoard;

class DXFResizeBoardEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x555A; // "UZ"

    DXFResizeBoardEvent(DXFBoard* board, DoubleRect oldRect, DoubleRect newRect, bool stepEnd);

    void execUndo() override;
    void execRedo() override;

private:
    DXFBoard* _pBoard;
    DoubleRect _oldRect;
    DoubleRect _newRect;
};
