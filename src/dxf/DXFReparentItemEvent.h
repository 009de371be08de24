// An item moved from one container to another; undone, it goes back to the end of the old one.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFContainer;
class DXFModel;
class DXFModelItem;
class DXFReparentItemEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5554; // "UT"
    static constexpr unsigned short kVersion = 1;

    DXFReparentItemEvent() = default;
    DXFReparentItemEvent(DXFModel* model, DXFModelItem* item, DXFContainer* oldParent,
                         DXFContainer* newParent, bool stepEnd);

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }
    QList<DXFModelItem*> items() const override;

private:
    DXFModel* _pModel = nullptr;
    DXFModelItem* _pItem = nullptr;
    DXFContainer* _pOldParent = nullptr;
    DXFContainer* _pNewParent = nullptr;
};
