#include "dxf/DXFSelectionEvent.h"

#include "core/Fio.h"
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

bool DXFSelectionEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pItem->save(fio) && fio->writeInt(_oldSelected ? 1 : 0) &&
                        fio->writeInt(_newSelected ? 1 : 0)));
}

bool DXFSelectionEvent::load(Fio* fio)
{
    int oldSelected = 0, newSelected = 0;
    if (!_loadHead(fio, kMagic, kVersion) || !_readItem(fio, &_pItem) || !fio->readInt(&oldSelected) ||
        !fio->readInt(&newSelected))
        return false;
    _oldSelected = oldSelected != 0;
    _newSelected = newSelected != 0;
    return true;
}

QList<DXFModelItem*> DXFSelectionEvent::items() const
{
    return {_pItem};
}
