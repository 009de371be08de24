// An edit that puts one item (a shape or a group) into the tree or takes it
// out: undo and redo take it out and put it back, and while it is out of the
// tree the event owns it. The four create and delete events are this, with
// their record heads.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFGroup;
class DXFModel;
class DXFModelItem;
class DXFShape;

template <class Item> class DXFItemLifeEvent : public DXFUndoEvent {
public:
    ~DXFItemLifeEvent() override;

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }
    QList<DXFModelItem*> items() const override;
    Life life() const override { return _creates ? LifeCreates : LifeDeletes; }
    DXFModelItem* lifeItem() const override;
    void releaseLifeItem() override { _pItem = nullptr; }

protected:
    // `creates`: the edit put the item in (so undo takes it out); else it took the item out.
    DXFItemLifeEvent(unsigned short magic, unsigned short version, bool creates)
        : _magic(magic), _version(version), _creates(creates)
    {}
    DXFItemLifeEvent(unsigned short magic, unsigned short version, bool creates, DXFModel* model, Item* item,
                     bool stepEnd)
        : DXFUndoEvent(stepEnd), _magic(magic), _version(version), _creates(creates), _pModel(model), _pItem(item)
    {}

private:
    void _putIn();
    void _takeOut();

    const unsigned short _magic;
    const unsigned short _version;
    const bool _creates;
    DXFModel* _pModel = nullptr;
    Item* _pItem = nullptr;
};

extern template class DXFItemLifeEvent<DXFGroup>;
extern template class DXFItemLifeEvent<DXFShape>;
