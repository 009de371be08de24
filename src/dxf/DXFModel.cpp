#include "dxf/DXFModel.h"

#include "dxf/DXFBoard.h"
#include "dxf/DXFChangeUnitsEvent.h"
#include "dxf/DXFConcreteModelIterator.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFFullModelIterator.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFList.h"
#include "dxf/DXFScaleEvent.h"
#include "dxf/DXFShape.h"
#include "dxf/DXFUndo.h"

#include <algorithm>

namespace {

void unite(DoubleRect* box, bool* any, const DoubleRect& b)
{
    if (!*any) {
        *box = b;
        *any = true;
        return;
    }
    box->minX = std::min(box->minX, b.minX);
    box->minY = std::min(box->minY, b.minY);
    box->maxX = std::max(box->maxX, b.maxX);
    box->maxY = std::max(box->maxY, b.maxY);
}

// A required container missing is a broken invariant, not bad input.
[[noreturn]] void nullPointer(int line)
{
    qFatal("NULL pointer. %s %d", "dxfmodel", line);
}

void setActiveBelow(DXFModelItem* item, bool active)
{
    item->setActive(active);
    if (auto* c = dynamic_cast<DXFContainer*>(item))
        for (DXFModelItem* child : c->childItems())
            setActiveBelow(child, active);
}

} // namespace

DXFModel::DXFModel() = default;

DXFModel::DXFModel(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE units, DXFEntityList* entities)
    : _units(int(units)), _extentPending(true)
{
    _pUnassignedList = new DXFList(nullptr, QStringLiteral("Unassigned List"));
    _pDeletedList = new DXFList(nullptr, QStringLiteral("Deleted List"));
    _pUnassignedList->setSerial(_nextSerial++);
    _pDeletedList->setSerial(_nextSerial++);
    _pUndo = new DXFUndo;
    if (entities)
        addParserEntities(entities);
}

DXFModel::~DXFModel()
{
    // The history first: its events hold only items that no tree lists.
    delete _pUndo;
    delete _pUnassignedList;
    delete _pDeletedList;
    qDeleteAll(_boards);
}

void DXFModel::_adopt(DXFModelItem* item)
{
    item->setSerial(_nextSerial++);
    connect(item, &DXFModelItem::updateSelection, this, &DXFModel::updateSelection, Qt::UniqueConnection);
}

bool DXFModel::addParserEntities(DXFEntityList* entities)
{
    for (DXFEntity* e : *entities)
        _adopt(new DXFShape(e, _pUnassignedList));
    return true;
}

QList<DXFModelItem*> DXFModel::topLevelItems() const
{
    QList<DXFModelItem*> items{_pUnassignedList, _pDeletedList};
    for (DXFBoard* b : _boards)
        items.append(b);
    return items;
}

void DXFModel::scale(double factor, bool record)
{
    if (record)
        _pUndo->push(new DXFScaleEvent(this, factor, true));
    DXFFullModelIterator it(new DXFConcreteModelIterator(topLevelItems()));
    for (it.first(); it.isValid(); it.next())
        it.currentItem()->scale(factor);
    emit updateAll();
    emit updateScale(factor);
}

void DXFModel::updateMeasurementUnits(int oldUnits, int newUnits, bool record)
{
    if (record)
        _pUndo->push(new DXFChangeUnitsEvent(this, oldUnits, newUnits, true));
    _units = newUnits;
    emit unitsChanged(newUnits);
}

void DXFModel::updateUndoState()
{
    _pUndo->updateState();
}

void DXFModel::undo()
{
    selectAll(false);
    _selectedItems.clear();
    _pUndo->undo();
}

void DXFModel::redo()
{
    selectAll(false);
    _selectedItems.clear();
    _pUndo->redo();
}

void DXFModel::createShape(DXFShape* shape, DXFModelItem* parent)
{
    if (parent) {
        auto* container = dynamic_cast<DXFContainer*>(parent);
        if (!container)
            nullPointer(__LINE__);
        container->insertChildItem(shape, nullptr);
    }
    if (!shape->serial())
        shape->setSerial(_nextSerial++);
    connect(shape, &DXFModelItem::updateSelection, this, &DXFModel::updateSelection, Qt::UniqueConnection);
    shape->setSelected(true);
    emit created(shape);
}

void DXFModel::createGroup(DXFGroup* group, DXFModelItem* parent)
{
    if (parent) {
        auto* container = dynamic_cast<DXFContainer*>(parent);
        if (!container)
            nullPointer(__LINE__);
        container->insertChildItem(group, nullptr);
    }
    if (!group->serial())
        group->setSerial(_nextSerial++);
    connect(group, &DXFModelItem::updateSelection, this, &DXFModel::updateSelection, Qt::UniqueConnection);
    _groups[group->serial()] = group;
    emit created(group);
}

void DXFModel::removeShape(DXFShape* shape)
{
    auto* container = dynamic_cast<DXFContainer*>(shape->parentItem());
    if (!container)
        nullPointer(__LINE__);
    shape->setSelected(false);
    container->takeChildItem(shape);
    shape->emitUpdate();
    disconnect(shape, &DXFModelItem::updateSelection, this, &DXFModel::updateSelection);
    emit removed(shape);
}

void DXFModel::removeGroup(DXFGroup* group)
{
    auto* container = dynamic_cast<DXFContainer*>(group->parentItem());
    if (!container)
        nullPointer(__LINE__);
    group->setSelected(false);
    container->takeChildItem(group);
    group->emitUpdate();
    disconnect(group, &DXFModelItem::updateSelection, this, &DXFModel::updateSelection);
    _groups.erase(group->serial());
    emit removed(group);
}

bool DXFModel::_underDeletedList(const DXFModelItem* item) const
{
    return item->getTopLevelParent() == _pDeletedList;
}

void DXFModel::reparentItem(DXFModelItem* item, DXFContainer* oldContainer, DXFContainer* newContainer,
                            DXFModelItem* after)
{
    const bool wasDeleted = _underDeletedList(item);
    oldContainer->takeChildItem(item);
    newContainer->insertChildItem(item, after);
    const bool isDeleted = _underDeletedList(item);
    if (wasDeleted != isDeleted)
        setActiveBelow(item, !isDeleted);
    oldContainer->emitUpdate();
    if (newContainer != oldContainer)
        newContainer->emitUpdate();
    item->emitUpdate();
    if (after)
        after->emitUpdate();
}

DXFModelItem* DXFModel::_currentBoardItem() const
{
    if (_boards.isEmpty())
        return nullptr;
    return _boards.at(std::clamp(_currentBoard, 0, int(_boards.size()) - 1));
}

void DXFModel::selectAll(bool select)
{
    _bulkSelection = true;
    DXFFullModelIterator it(new DXFConcreteModelIterator(topLevelItems()));
    for (it.first(); it.isValid(); it.next()) {
        auto* shape = dynamic_cast<DXFShape*>(it.currentItem());
        if (shape && (!select || shape->isActive()))
            shape->setSelected(select);
    }
    _bulkSelection = false;
    emit selectionChanged();
    if (!select && !_boards.isEmpty()) {
        // The item-level flag: the board's own override only asks to become current.
        _currentBoardItem()->DXFModelItem::setSelected(false);
        emit boardSelectionChanged();
    }
}

void DXFModel::updateSelection(DXFModelItem* item)
{
    if (dynamic_cast<DXFBoard*>(item))
        return;
    if (item->isSelected())
        _selectedItems[item->serial()] = item;
    else
        _selectedItems.erase(item->serial());
    if (!_bulkSelection)
        emit selectionChanged();
}

QList<DXFModelItem*> DXFModel::selectedItems() const
{
    QList<DXFModelItem*> items;
    for (const auto& [serial, item] : _selectedItems)
        items.append(item);
    return items;
}

QList<DXFGroup*> DXFModel::groups() const
{
    QList<DXFGroup*> items;
    for (const auto& [serial, group] : _groups)
        items.append(group);
    return items;
}

DoubleRect DXFModel::getSelectedItemsBoundingBox() const
{
    DoubleRect box;
    bool any = false;
    for (const auto& [serial, item] : _selectedItems)
        if (item->isActive())
            unite(&box, &any, item->getBoundingBox());
    return box;
}

DoubleRect DXFModel::getSelectedShapesBoundingBox() const
{
    DoubleRect box;
    bool any = false;
    for (const auto& [serial, item] : _selectedItems)
        if (item->isActive() && dynamic_cast<DXFShape*>(item))
            unite(&box, &any, item->getBoundingBox());
    return box;
}

DoubleRect DXFModel::getAllItemsBoundingBox(bool withBoards) const
{
    DoubleRect box;
    bool any = false;
    DXFFullModelIterator it(new DXFConcreteModelIterator(topLevelItems()));
    for (it.first(); it.isValid(); it.next()) {
        DXFModelItem* item = it.currentItem();
        if (item->isActive() &&
            (dynamic_cast<DXFShape*>(item) || (withBoards && dynamic_cast<DXFBoard*>(item))))
            unite(&box, &any, item->getBoundingBox());
    }
    return box;
}

int DXFModel::getNumClosedSelectedItems() const
{
    int n = 0;
    for (const auto& [serial, item] : _selectedItems)
        if (auto* shape = dynamic_cast<DXFShape*>(item); shape && shape->isClosed())
            ++n;
    return n;
}

bool DXFModel::canGroupSelectedItems() const
{
    if (_selectedItems.empty())
        return false;
    const DXFModelItem* parent = _selectedItems.begin()->second->parentItem();
    return std::all_of(_selectedItems.begin(), _selectedItems.end(),
                       [&](const auto& entry) { return entry.second->parentItem() == parent; });
}

bool DXFModel::canDeleteSelectedItems() const
{
    return !_selectedItems.empty() &&
           std::none_of(_selectedItems.begin(), _selectedItems.end(),
                        [&](const auto& e) { return _underDeletedList(e.second); });
}

bool DXFModel::canRestoreSelectedItems() const
{
    return !_selectedItems.empty() && std::all_of(_selectedItems.begin(), _selectedItems.end(),
                                                  [&](const auto& e) { return _underDeletedList(e.second); });
}

bool DXFModel::selectedItemsAreAllShapesOrGroups() const
{
    return !_selectedItems.empty() &&
           std::all_of(_selectedItems.begin(), _selectedItems.end(), [](const auto& e) {
               return dynamic_cast<DXFShape*>(e.second) || dynamic_cast<DXFGroup*>(e.second);
           });
}

bool DXFModel::hasSelectedGroups() const
{
    return std::any_of(_groups.begin(), _groups.end(), [](const auto& e) { return e.second->isSelected(); });
}

bool DXFModel::hasOneSelectedGroup() const
{
    DXFGroup* selected = nullptr;
    for (const auto& [serial, group] : _groups) {
        if (!group->isSelected())
            continue;
        if (selected)
            return false;
        selected = group;
    }
    if (!selected)
        return false;
    for (const auto& [serial, item] : _selectedItems) {
        const DXFModelItem* p = item;
        while (p && p != selected)
            p = p->parentItem();
        if (!p)
            return false;
    }
    return true;
}
