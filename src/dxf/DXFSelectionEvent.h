// A selection change that an automatic operation made, so that undo gives the user back the
// selection the operation found.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModelItem;
class DXFSelectionEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5345; // "SE"
    static constexpr unsigned short kVersion = 1;

    DXFSelectionEvent() = default;
    DXFSelectionEvent(DXFModelItem* item, bool oldSelected, bool newSelected, bool stepEnd);

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    QList<DXFModelItem*> items() const override;

private:
    DXFModelItem* _pItem = nullptr;
    bool _oldSelected = false;
    bool _newSelected = false;
};
