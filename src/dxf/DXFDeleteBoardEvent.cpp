/*
 * Puts a deleted board back at its stored index on undo and removes it again on redo. The index
 * comes last in the record, after the head, the model and the board.
 */
#include "dxf/DXFDeleteBoardEvent.h"

#include "core/Fio.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFModel.h"

DXFDeleteBoardEvent::DXFDeleteBoardEvent(DXFModel* model, DXFBoard* board, int index, bool stepEnd)
    : DXFUndoEvent(stepEnd), _pModel(model), _pBoard(board), _index(index)
{}

DXFDeleteBoardEvent::~DXFDeleteBoardEvent()
{
    // The test is the reverse of the create event's: a deletion in effect leaves the board with
    // this event, while an undone one has given it back to the model.
    if (!_undone)
        delete _pBoard;
}

void DXFDeleteBoardEvent::execUndo()
{
    _pModel->createBoard(_pBoard, (unsigned int)(_index));
    _pModel->selectAll(true);
}

void DXFDeleteBoardEvent::execRedo()
{
    _pModel->removeBoard(_pBoard);
    _pModel->selectAll(true);
}

bool DXFDeleteBoardEvent::save(Fio* fio) const
{
    bool already = false;
    return DXFUndoEvent::save(fio, kMagic, kVersion, &already) &&
           (already || (_pModel->save(fio) && _pBoard->save(fio) && fio->writeInt(_index)));
}

bool DXFDeleteBoardEvent::load(Fio* fio)
{
    return _loadHead(fio, kMagic, kVersion) && _readModel(fio, &_pModel) && _readItem(fio, &_pBoard) &&
           fio->readInt(&_index);
}

QList<DXFModelItem*> DXFDeleteBoardEvent::items() const
{
    return {_pBoard};
}

DXFModelItem* DXFDeleteBoardEvent::lifeItem() const
{
    return _pBoard;
}
