/*
 * Keeps an ordered list of child items, which it owns and deletes, and a box that encloses them.
 * The box is cached: adding or removing a child here does not refresh it, _updateBoundingBox()
 * does. Saving writes the box, the child count and then the children in order, and loading
 * rebuilds the list from that.
 */
#include "dxf/DXFContainer.h"

#include "core/Fio.h"
#include "dxf/DXFModelItemLoader.h"

#include <algorithm>
#include <cmath>

namespace {

DoubleRect unite(DoubleRect a, const DoubleRect& b)
{
    a.minX = std::min(a.minX, b.minX);
    a.minY = std::min(a.minY, b.minY);
    a.maxX = std::max(a.maxX, b.maxX);
    a.maxY = std::max(a.maxY, b.maxY);
    return a;
}

} // namespace

DXFContainer::DXFContainer(DXFModelItem* parent, QString name) : DXFModelItem(parent, std::move(name)) {}

DXFContainer::~DXFContainer()
{
    qDeleteAll(_childItems);
}

void DXFContainer::insertChildItem(DXFModelItem* item, DXFModelItem* after)
{
    if (!after) {
        _childItems.append(item);
    } else {
        const qsizetype at = _childItems.indexOf(after);
        // An unknown anchor means nothing is inserted and the parent stays as it was, so the item
        // still belongs to the caller.
        if (at < 0)
            return;
        _childItems.insert(at + 1, item);
    }
    item->setParentItem(this);
}

void DXFContainer::takeChildItem(DXFModelItem* item)
{
    // Ownership passes to the caller: the item is neither deleted nor given a new parent.
    _childItems.removeOne(item);
}

DXFModelItem* DXFContainer::getPreviousSibling(DXFModelItem* item) const
{
    if (_childItems.isEmpty())
        return nullptr;
    const qsizetype at = _childItems.indexOf(item);
    // An item that is not in the list is treated as if it were about to be appended, so the last
    // child comes before it.
    if (at < 0)
        return _childItems.last();
    return at == 0 ? nullptr : _childItems.at(at - 1);
}

void DXFContainer::_updateBoundingBox()
{
    // Without children the last box stays in place.
    if (_childItems.isEmpty())
        return;
    // Seeded from the first child, not from an empty rectangle, which would pull the origin into
    // the box.
    DoubleRect box = _childItems.first()->getBoundingBox();
    for (qsizetype i = 1; i < _childItems.size(); ++i)
        box = unite(box, _childItems.at(i)->getBoundingBox());
    _boundingBox = box;
}

bool DXFContainer::_saveContainerPart(Fio* fio) const
{
    if (!fio->writeMagic(kMagic, kVersion) || !fio->writeFloat(_boundingBox.minX) ||
        !fio->writeFloat(_boundingBox.minY) || !fio->writeFloat(_boundingBox.maxX) ||
        !fio->writeFloat(_boundingBox.maxY) || !fio->writeInt(int(_childItems.size())))
        return false;
    for (DXFModelItem* child : _childItems)
        if (!child->save(fio))
            return false;
    return true;
}

bool DXFContainer::load(Fio* fio)
{
    if (!DXFModelItem::load(fio) || !fio->readVerifyMagic(kMagic, kVersion))
        return false;
    DoubleRect box;
    int count = 0;
    if (!fio->readFloat(&box.minX) || !fio->readFloat(&box.minY) || !fio->readFloat(&box.maxX) ||
        !fio->readFloat(&box.maxY) || !fio->readInt(&count))
        return false;
    // The record layer reads "nan" and "inf" as numbers; no box of a workspace is either.
    if (!std::isfinite(box.minX) || !std::isfinite(box.minY) || !std::isfinite(box.maxX) ||
        !std::isfinite(box.maxY) || count < 0) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return false;
    }
    _boundingBox = box;
    // Children loaded before a failure stay in the list, and the destructor deletes them.
    for (int i = 0; i < count; ++i) {
        DXFModelItem* child = DXFModelItemLoader::load(fio);
        if (!child)
            return false;
        _childItems.append(child);
    }
    return true;
}
