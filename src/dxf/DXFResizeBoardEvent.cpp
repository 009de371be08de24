#include "dxf/DXFResizeBoardEvent.h"

#include "core/Fio.h"
#include "dxf/DXFBoard.h"

DXFResizeBoardEvent::DXFResizeBoardEvent(DXFBoard* board, DoubleRect oldRect, DoubleRect newRect,
                                         bool stepEnd)
    : DXFUndoEvent(stepEnd), _pBoard(board), _oldRect(oldRect), _newRect(newRect)
{}

void DXFResizeBoardEvent::execUndo()
{
    _pBoard->resize(_oldRect.maxX - _oldRect.minX, _oldRect.maxY - _oldRect.minY);
    _pBoard->setSelected(true);
}

void DXFResizeBoardEvent::execRedo()
{
    _pBoard->resize(_newRect.maxX - _newRect.minX, _newRect.maxY - _newRect.minY);
    _pBoard->setSelected(true);
}

bool DXFResizeBoardEvent::save(Fio* fio) const
{
    bool already = false;
    if (!DXFUndoEvent::save(fio, kMagic, kVersion, &already))
        return false;
    if (already)
        return true;
    if (!_pBoard->save(fio))
        return false;
    for (const DoubleRect* r : {&_oldRect, &_newRect})
        if (!fio->writeFloat(r->minX) || !fio->writeFloat(r->minY) || !fio->writeFloat(r->maxX) ||
            !fio->writeFloat(r->maxY))
            return false;
    return true;
}

bool DXFResizeBoardEvent::load(Fio* fio)
{
    if (!_loadHead(fio, kMagic, kVersion) || !_readItem(fio, &_pBoard))
        return false;
    for (DoubleRect* r : {&_oldRect, &_newRect})
        if (!_readFinite(fio, &r->minX) || !_readFinite(fio, &r->minY) || !_readFinite(fio, &r->maxX) ||
            !_readFinite(fio, &r->maxY))
            return false;
    return true;
}

QList<DXFModelItem*> DXFResizeBoardEvent::items() const
{
    return {_pBoard};
}
