/*
 * Undoes and redoes a mirroring with the same call, as the second mirror about one line cancels
 * the first, and leaves the item selected. The record holds the event's head, then item, value and
 * axis, and load reads them in that order.
 */
#include "dxf/DXFFlipEvent.h"

#include "core/Fio.h"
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

bool DXFFlipEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pItem->save(fio) && fio->writeFloat(_value) && fio->writeInt(int(_axis))));
}

bool DXFFlipEvent::load(Fio* fio)
{
    const unsigned short version = _loadHead(fio, kMagic, kVersion);
    if (!version || !_readItem(fio, &_pItem) || !_readFinite(fio, &_value))
        return false;
    // The first records mirrored about a vertical line only and stored no axis.
    if (version < 2)
        return true;
    // For a version 1 record _axis has kept its default, X.
    int axis = 0;
    if (!fio->readInt(&axis))
        return false;
    // Tested while still an int, so that the cast below yields only X or Y.
    if (axis != DoublePoint::X && axis != DoublePoint::Y)
        return _refuse(fio);
    _axis = DoublePoint::Axis(axis);
    return true;
}

QList<DXFModelItem*> DXFFlipEvent::items() const
{
    return {_pItem};
}
