#include "dxf/DXFMoveEvent.h"

#include "dxf/DXFBoard.h"

DXFMoveEvent::DXFMoveEvent(DXFModelItem* item, double dx, double dy, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pItem(item), _dx(dx), _dy(dy)
{}

void DXFMoveEvent::execUndo()
{
    _pItem->moveBy(-_dx, -_dy);
    if (!dynamic_cast<DXFBoard*>(_pItem))
        _pItem->setSelected(true);
}

void DXFMoveEvent::execRedo()
{
    _pItem->moveBy(_dx, _dy);
    if (!dynamic_cast<DXFBoard*>(_pItem))
        _pItem->setSelected(true);
}
