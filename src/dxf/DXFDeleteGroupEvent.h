// A group taken out of the tree by an edit; while the removal is in effect the event owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModelItem;
class DXFGroup;
class DXFModel;

class DXFDeleteGroupEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4447; // "DG"
    static constexpr unsigned short kVersion = 1;

    DXFDeleteGroupEvent() = default;
    DXFDeleteGroupEvent(DXFModel* model, DXFGroup* group, bool stepEnd);
    ~DXFDeleteGroupEvent() override;

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }
    QList<DXFModelItem*> items() const override;
    Life life() const override { return LifeDeletes; }
    DXFModelItem* lifeItem() const override;
    void releaseLifeItem() override { _pGroup = nullptr; }

private:
    DXFModel* _pModel = nullptr;
    DXFGroup* _pGroup = nullptr;
};
