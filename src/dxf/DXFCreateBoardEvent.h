// A board added by an edit; while the addition is undone the board is on no list and the event
// owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFBoard;

class DXFCreateBoardEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5543; // "UC"
    static constexpr unsigned short kVersion = 1;

    DXFCreateBoardEvent() = default;
    DXFCreateBoardEvent(DXFModel* model, DXFBoard* board, bool stepEnd);
    ~DXFCreateBoardEvent() override;

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }
    QList<DXFModelItem*> items() const override;
    Life life() const override { return LifeCreates; }
    DXFModelItem* lifeItem() const override;
    void releaseLifeItem() override { _pBoard = nullptr; }

private:
    DXFModel* _pModel = nullptr;
    DXFBoard* _pBoard = nullptr;
};
