// A workspace item that owns child items in order (groups, boards and the two lists), with the
// cached box of its children.
#pragma once

#include "dxf/DXFModelItem.h"

#include <QList>

class DXFContainer : public DXFModelItem {
    Q_OBJECT
public:
    static constexpr unsigned short kMagic = 0x434E; // "CN"
    static constexpr unsigned short kVersion = 1;

    DXFContainer(DXFModelItem* parent, QString name);
    ~DXFContainer() override;

    DoubleRect getBoundingBox() override { return _boundingBox; }
    void scale(double) override { _updateBoundingBox(); }
    void flip(double, DoublePoint::Axis) override {}
    void rotate(const DoublePoint&, double) override {}
    // The item part, then the container part with every child.
    bool load(Fio* fio) override;

    // Appends when after is null, else inserts right after it; does nothing when after is not
    // a child. The inserted item's parent becomes this container.
    void insertChildItem(DXFModelItem* item, DXFModelItem* after);
    // Leaves the item's parent pointer as it was.
    void takeChildItem(DXFModelItem* item);
    // Takes every child that taken(child) names, in one pass over the children.
    template <class Taken> void takeChildItemsIf(Taken taken) { _childItems.removeIf(taken); }
    // The last child when item is not a child.
    DXFModelItem* getPreviousSibling(DXFModelItem* item) const;
    // Leaves the box as it was when there are no children.
    void _updateBoundingBox();

    const QList<DXFModelItem*>& childItems() const { return _childItems; }
    // Forgets the children without destroying them (a refused record frees each item once).
    void releaseChildItems() { _childItems.clear(); }

protected:
    bool _saveContainerPart(Fio* fio) const;

    DoubleRect _boundingBox;
    QList<DXFModelItem*> _childItems;

    friend class DXFModelItem;
};
