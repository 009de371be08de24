// An item moved by (dx, dy) in workspace units.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModelItem;
class DXFMoveEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x554D; // "UM"
    static constexpr unsigned short kVersion = 1;

    DXFMoveEvent() = default;
    DXFMoveEvent(DXFModelItem* item, double dx, double dy, bool stepEnd);

    // Moves back; the item is selected again unless it is a board (which would ask to become
    // the current board).
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    QList<DXFModelItem*> items() const override;

private:
    DXFModelItem* _pItem = nullptr;
    double _dx = 0;
    double _dy = 0;
};
