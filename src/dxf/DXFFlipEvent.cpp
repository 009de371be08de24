#include "dxf/DXFFlipEvent.h"

#include "dxf/DXFModelItem.h"

DXFFlipEvent::DXFFlipEvent(DXFModelItem* item, double value, DoublePoint::Axis axis, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pItem(item), _value(value), _axis(axis)
{}

void DXFFlipEvent::execUndo()
{
    _pItem->flip(_value, _axis);
    _pItem->setSelected(true);
}

void DXFFlipEvent::execRedo()
{
    _pItem->flip(_value, _axis);
    _pItem->setSelected(true);
}
