// A shape made by an edit; while the creation is undone the shape is in no tree and the event
// owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModelItem;
class DXFModel;
class DXFShape;

class DXFCreateShapeEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4353; // "CS"
    static constexpr unsigned short kVersion = 1;

    DXFCreateShapeEvent() = default;
    DXFCreateShapeEvent(DXFModel* model, DXFShape* shape, bool stepEnd);
    ~DXFCreateShapeEvent() override;

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }
    QList<DXFModelItem*> items() const override;
    Life life() const override { return LifeCreates; }
    DXFModelItem* lifeItem() const override;
    void releaseLifeItem() override { _pShape = nullptr; }

private:
    DXFModel* _pModel = nullptr;
    DXFShape* _pShape = nullptr;
};
