#include "dxf/DXFResizeBoardEvent.h"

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
