/*
 * Keeps the tree link, the selected flag and the stream part common to workspace items. Selecting
 * emits a signal, and deselecting climbs to the enclosing groups. Saving and loading follow parent
 * links, so one item's record can carry the tree around it; tags end the recursion.
 */
#include "dxf/DXFModelItem.h"

#include "core/Fio.h"
#include "dxf/DXFContainer.h"
#include "dxf/DXFModelItemLoader.h"
#include "dxf/DXFRootItem.h"

DXFModelItem::DXFModelItem(DXFModelItem* parent, QString name) : _name(std::move(name)), _pParent(parent)
{
    if (auto* container = dynamic_cast<DXFContainer*>(parent))
        container->_childItems.append(this);
}

// QObject cannot be copied, so the base starts afresh: the copy has no connections, and its serial
// is 0.
DXFModelItem::DXFModelItem(const DXFModelItem& other)
    : QObject(), _name(other._name), _pParent(other._pParent), _selected(other._selected),
      _active(other._active)
{}

void DXFModelItem::setSelected(bool selected)
{
    if (_selected == selected)
        return;
    // Set before the signal, so that receivers already read the new state.
    _selected = selected;
    emit updateSelection(this);
    // Deselecting an item deselects the groups that enclose it, up to the board or list.
    if (!selected && _pParent && _pParent->isSelected() && !dynamic_cast<DXFRootItem*>(_pParent))
        _pParent->setSelected(false);
}

bool DXFModelItem::hit(DoublePoint, double* distance, double)
{
    if (distance)
        *distance = 0;
    return false;
}

// The item itself never counts: a shape in a group on a board gives the board, the board gives
// null.
DXFModelItem* DXFModelItem::getTopLevelParent() const
{
    DXFModelItem* item = _pParent;
    while (item && item->_pParent)
        item = item->_pParent;
    return item;
}

bool DXFModelItem::save(Fio* fio, unsigned short magic, unsigned short version, bool* alreadyWritten) const
{
    if (!fio->writeMagic(magic, version) ||
        !fio->writeTag(magic, const_cast<DXFModelItem*>(this), alreadyWritten))
        return false;
    if (*alreadyWritten)
        return true;
    if (!fio->writeMagic(kMagic, kVersion) || !fio->writeString(_name) || !fio->writeInt(_selected ? 1 : 0) ||
        !fio->writeInt(_active ? 1 : 0) || !fio->writeInt(_pParent ? 1 : 0))
        return false;
    // A parent already in the stream writes its head and tag only; otherwise its whole record
    // follows here and its children then refer back to this item by tag.
    return !_pParent || _pParent->save(fio);
}

bool DXFModelItem::load(Fio* fio)
{
    if (!fio->readVerifyMagic(kMagic, kVersion))
        return false;
    QString name;
    int selected = 0, active = 0, hasParent = 0;
    if (!fio->readString(&name) || !fio->readInt(&selected) || !fio->readInt(&active) ||
        !fio->readInt(&hasParent))
        return false;
    _name = name;
    _selected = selected != 0;
    _active = active != 0;
    if (hasParent) {
        // The loader tags this item before calling load, so a parent record that lists it gets
        // this same object back.
        DXFModelItem* parent = DXFModelItemLoader::load(fio);
        if (!parent)
            return false;
        _pParent = parent;
    }
    return true;
}
