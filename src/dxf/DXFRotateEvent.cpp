#include "dxf/DXFRotateEvent.h"

#include "core/Fio.h"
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

bool DXFRotateEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pItem->save(fio) && fio->writeFloat(_center.x) && fio->writeFloat(_center.y) &&
                        fio->writeFloat(_angle)));
}

bool DXFRotateEvent::load(Fio* fio)
{
    return _loadHead(fio, kMagic, kVersion) && _readItem(fio, &_pItem) && _readFinite(fio, &_center.x) &&
           _readFinite(fio, &_center.y) && _readFinite(fio, &_angle);
}

QList<DXFModelItem*> DXFRotateEvent::items() const
{
    return {_pItem};
}
