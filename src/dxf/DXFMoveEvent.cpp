/*
 * Undoes and redoes one recorded move by shifting the item by the opposite or the same offset.
 */
#include "dxf/DXFMoveEvent.h"

#include "core/Fio.h"
#include "dxf/DXFBoard.h"

// Moves nothing itself; the offset is only kept for later replay.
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

bool DXFMoveEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pItem->save(fio) && fio->writeFloat(_dx) && fio->writeFloat(_dy)));
}

bool DXFMoveEvent::load(Fio* fio)
{
    // Reads in the order save writes: head, item, then dx and dy.
    return _loadHead(fio, kMagic, kVersion) && _readItem(fio, &_pItem) && _readFinite(fio, &_dx) &&
           _readFinite(fio, &_dy);
}

QList<DXFModelItem*> DXFMoveEvent::items() const
{
    return {_pItem};
}
