// A board's size changed from its minimum corner.
#pragma once

#include "curves/DoubleRect.h"
#include "dxf/DXFUndoEvent.h"

class DXFModelItem;
class DXFBoard;

class DXFResizeBoardEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x555A; // "UZ"
    static constexpr unsigned short kVersion = 1;

    DXFResizeBoardEvent() = default;
    DXFResizeBoardEvent(DXFBoard* board, DoubleRect oldRect, DoubleRect newRect, bool stepEnd);

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    QList<DXFModelItem*> items() const override;

private:
    DXFBoard* _pBoard = nullptr;
    DoubleRect _oldRect;
    DoubleRect _newRect;
};
