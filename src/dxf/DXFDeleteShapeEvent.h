// A shape taken out of the tree by an edit; while the removal is in effect the event owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModelItem;
class DXFModel;
class DXFShape;

class DXFDeleteShapeEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4453; // "DS"
    static constexpr unsigned short kVersion = 1;

    DXFDeleteShapeEvent() = default;
    DXFDeleteShapeEvent(DXFModel* model, DXFShape* shape, bool stepEnd);
    ~DXFDeleteShapeEvent() override;

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }
    QList<DXFModelItem*> items() const override;
    Life life() const override { return LifeDeletes; }
    DXFModelItem* lifeItem() const override;
    void releaseLifeItem() override { _pShape = nullptr; }

private:
    DXFModel* _pModel = nullptr;
    DXFShape* _pShape = nullptr;
};
