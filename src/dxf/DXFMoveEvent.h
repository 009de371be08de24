// An item moved by (dx, dy) in workspace units.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModelItem;

class DXFMoveEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x554D; // "UM"

    DXFMoveEvent(DXFModelItem* item, double dx, double dy, bool stepEnd);

    // Moves back; the item is selected again unless it is a board (which would ask to become
    // the current board).
    void execUndo() override;
    void execRedo() override;

private:
    DXFModelItem* _pItem;
    double _dx;
    double _dy;
};
