#include "dxf/DXFSelectionEvent.h"

#include "dxf/DXFModelItem.h"

DXFSelectionEvent::DXFSelectionEvent(DXFModelItem* item, bool oldSelected, bool newSelected, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pItem(item), _oldSelected(oldSelected), _newSelected(newSelected)
{}

void DXFSelectionEvent::execUndo()
{
    _pItem->setSelected(_oldSelected);
}

void DXFSelectionEvent::execRedo()
{
    _pItem->setSelected(_newSelected);
}
