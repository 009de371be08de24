// A selection change that an automatic operation made, so that undo gives the user back the
// selection the operation found.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModelItem;

class DXFSelectionEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5345; // "SE"

    DXFSelectionEvent(DXFModelItem* item, bool oldSelected, bool newSelected, bool stepEnd);

    void execUndo() override;
    void execRedo() override;

private:
    DXFModelItem* _pItem;
    bool _oldSelected;
    bool _newSelected;
};
