/*
 * Takes the created board off the model on undo and hands the same object back on redo. A record
 * is the event's head, then the model and the board, and load() reads them in that order; save()
 * leaves out the body when the head call sets already.
 */
#include "dxf/DXFCreateBoardEvent.h"

#include "core/Fio.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFModel.h"

#include <limits>

DXFCreateBoardEvent::DXFCreateBoardEvent(DXFModel* model, DXFBoard* board, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _pBoard(board)
{}

DXFCreateBoardEvent::~DXFCreateBoardEvent()
{
    // In effect, the board belongs to the model and must survive the event. After
    // releaseLifeItem() the pointer is null and the delete does nothing.
    if (_undone)
        delete _pBoard;
}

void DXFCreateBoardEvent::execUndo()
{
    _pModel->removeBoard(_pBoard);
    _pModel->selectAll(true);
}

void DXFCreateBoardEvent::execRedo()
{
    // Past the end: the board is appended; the layout that follows sorts it into place.
    _pModel->createBoard(_pBoard, std::numeric_limits<unsigned int>::max());
    _pModel->selectAll(true);
}

bool DXFCreateBoardEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pModel->save(fio) && _pBoard->save(fio)));
}

bool DXFCreateBoardEvent::load(Fio* fio)
{
    return _loadHead(fio, kMagic, kVersion) && _readModel(fio, &_pModel) && _readItem(fio, &_pBoard);
}

QList<DXFModelItem*> DXFCreateBoardEvent::items() const
{
    return {_pBoard};
}

DXFModelItem* DXFCreateBoardEvent::lifeItem() const
{
    return _pBoard;
}
