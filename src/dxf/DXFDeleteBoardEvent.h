// A board the user deleted, with the current board index it had; while the deletion is in
// effect the board is on no list and the event owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFBoard;

class DXFDeleteBoardEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5544; // "UD"
    static constexpr unsigned short kVersion = 1;

    DXFDeleteBoardEvent() = default;
    DXFDeleteBoardEvent(DXFModel* model, DXFBoard* board, int index, bool stepEnd);
    ~DXFDeleteBoardEvent() override;

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }
    QList<DXFModelItem*> items() const override;
    Life life() const override { return LifeDeletes; }
    DXFModelItem* lifeItem() const override;
    void releaseLifeItem() override { _pBoard = nullptr; }

private:
    DXFModel* _pModel = nullptr;
    DXFBoard* _pBoard = nullptr;
    int _index = 0;
};
