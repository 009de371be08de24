#include "dxf/DXFRotateEvent.h"

#include "dxf/DXFModelItem.h"

DXFRotateEvent::DXFRotateEvent(DXFModelItem* item, DoublePoint center, double angle, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pItem(item), _center(center), _angle(angle)
{}

void DXFRotateEvent::execUndo()
{
    _pItem->rotate(_center, -_angle);
    _pItem->setSelected(true);
}

void DXFRotateEvent::execRedo()
{
    _pItem->rotate(_center, _angle);
    _pItem->setSelected(true);
}
