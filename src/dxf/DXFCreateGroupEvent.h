// A group made by an edit; while the creation is undone the group is in no tree and the event
// owns it.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModelItem;
class DXFGroup;
class DXFModel;

class DXFCreateGroupEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4347; // "CG"
    static constexpr unsigned short kVersion = 1;

    DXFCreateGroupEvent() = default;
    DXFCreateGroupEvent(DXFModel* model, DXFGroup* group, bool stepEnd);
    ~DXFCreateGroupEvent() override;

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }
    QList<DXFModelItem*> items() const override;
    Life life() const override { return LifeCreates; }
    DXFModelItem* lifeItem() const override;
    void releaseLifeItem() override { _pGroup = nullptr; }

private:
    DXFModel* _pModel = nullptr;
    DXFGroup* _pGroup = nullptr;
};
