#include "dxf/DXFModel.h"

#include "core/Fio.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFEditEvents.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFConcreteModelIterator.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DxfProgress.h"
#include "dxf/EndPointData.h"
#include "dxf/ShapeSurrogate.h"
#include "curves/SplineUtil.h"
#include "dxf/DXFDummyEvent.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFFullModelIterator.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFList.h"
#include "dxf/DXFModelItemLoader.h"
#include "dxf/DXFShape.h"
#include "dxf/DXFUndo.h"
#include "dxf/DXFUndoEvent.h"
#include "dxf/DXFUndoEventLoader.h"
#include "dxf/DxfSharedRecord.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <utility>

namespace {

// Asks for the two cache lines at p ahead of their use; it changes no result. Walks over
// thousands of shapes reach each one at a place in memory that the shape before it does not
// predict: asking a few steps ahead lets those reads overlap instead of waiting one by one.
inline void prefetch(const void* p)
{
    __builtin_prefetch(p);
    __builtin_prefetch(static_cast<const char*>(p) + 64);
}

// Asks for the lines that follow an object the model adopted: its object data, list and
// signal records were made right after it, so they mostly lie there. Removing thousands of
// shapes emits their signals one by one, and each emission follows those records from one to
// the next; asked for ahead, they are read together instead.
inline void prefetchAfter(const void* p)
{
    constexpr int kLines = 10;
    for (int line = 2; line < kLines; ++line)
        __builtin_prefetch(static_cast<const char*>(p) + 64 * line);
}

// Asks for the head of an implicitly shared array from its data: a copy of a string counts
// itself there.
inline void prefetchHead(const void* data)
{
    __builtin_prefetch(static_cast<const char*>(data) - 16);
}

// The order of a coordinate as an unsigned number: a coordinate that is no number counts as
// +infinity, after every other, and -0 as +0, as the comparison of numbers has them.
quint64 orderKey(double v)
{
    if (std::isnan(v))
        v = std::numeric_limits<double>::infinity();
    else if (v == 0)
        v = 0.0;
    const auto bits = std::bit_cast<quint64>(v);
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

// How many steps ahead a walk asks for an object, and for what that object points to.
constexpr qsizetype kAheadFar = 16;
constexpr qsizetype kAheadNear = 8;
// The gathering walk's steps: the shape, its list's array, its entities, their names. Nearer
// than the walks of one step: asked for farther ahead, more lines are in flight than the walk
// gains from, and it measured slower.
constexpr qsizetype kGatherShape = 16;
constexpr qsizetype kGatherList = 8;
constexpr qsizetype kGatherEntities = 4;
constexpr qsizetype kGatherNames = 2;

// A set of item pointers in one block, for the thousands of shapes one operation takes out:
// open addressing, at most half full, so that a look-up reads one or two slots and filling it
// makes no allocation per item.
class PointerSet {
public:
    explicit PointerSet(size_t count)
        : _shift(64 - std::countr_zero(std::bit_ceil(std::max<size_t>(count * 2, 16)))),
          _slots(size_t(1) << (64 - _shift), nullptr)
    {}
    void insert(const void* p)
    {
        for (size_t i = _home(p);; i = (i + 1) & (_slots.size() - 1)) {
            if (_slots[i] == p)
                return;
            if (!_slots[i]) {
                _slots[i] = p;
                return;
            }
        }
    }
    bool contains(const void* p) const
    {
        for (size_t i = _home(p);; i = (i + 1) & (_slots.size() - 1)) {
            if (_slots[i] == p)
                return true;
            if (!_slots[i])
                return false;
        }
    }

private:
    // Fibonacci hashing: the top bits of the product spread neighbouring addresses apart.
    size_t _home(const void* p) const
    {
        return size_t((quint64(reinterpret_cast<quintptr>(p)) * 0x9E3779B97F4A7C15ull) >> _shift);
    }

    int _shift;
    std::vector<const void*> _slots;
};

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
    updateItemHierarchy(false);
}

void DXFModel::redo()
{
    selectAll(false);
    _selectedItems.clear();
    _pUndo->redo();
    updateItemHierarchy(false);
}

void DXFModel::createShape(DXFShape* shape, DXFModelItem* parent)
{
    if (parent) {
        auto* container = dynamic_cast<DXFContainer*>(parent);
        if (!container)
            nullPointer(__LINE__);
        // Listed twice, the shape would be destroyed twice.
        if (!container->childItems().contains(shape))
            container->insertChildItem(shape, nullptr);
    }
    if (!shape->serial())
        shape->setSerial(_nextSerial++);
    // A shape the model took out in bulk still has its connection: made anew, it comes after
    // whatever else listens to the shape, as for a shape that was taken apart from the model.
    if (shape->isUnfollowed()) {
        disconnect(shape, &DXFModelItem::updateSelection, this, &DXFModel::updateSelection);
        shape->setUnfollowed(false);
    }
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
        if (!container->childItems().contains(group) && container != group)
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
    shape->setUnfollowed(false);
    emit removed(shape);
}

void DXFModel::_removeShapes(const std::vector<RemovedShape>& shapes)
{
    // The shapes come in the model's order, which is the order they were made in: a run that
    // joins a finely cut outline removes thousands of shapes, and visiting them in the order
    // they joined would reach each one at a random place in memory. Their parents and serials
    // were read with them, so only the walk that announces them reaches the shapes again.
    Q_ASSERT(std::is_sorted(shapes.begin(), shapes.end(),
                            [](const RemovedShape& a, const RemovedShape& b) { return a.serial < b.serial; }));
    // One pass over each container's children against one table of the shapes, not one search
    // per shape.
    PointerSet leaving(shapes.size());
    std::vector<DXFContainer*> containers;
    DXFModelItem* lastParent = nullptr;
    for (const RemovedShape& r : shapes) {
        leaving.insert(r.shape);
        // Shapes side by side mostly share their parent: it is looked up once for all of them.
        if (r.parent == lastParent && !containers.empty())
            continue;
        lastParent = r.parent;
        auto* container = dynamic_cast<DXFContainer*>(lastParent);
        if (!container)
            nullPointer(__LINE__);
        if (std::find(containers.begin(), containers.end(), container) == containers.end())
            containers.push_back(container);
    }
    for (DXFContainer* container : containers)
        container->takeChildItemsIf([&leaving](const DXFModelItem* child) { return leaving.contains(child); });
    // Unfollowed first, the shapes leave the selection in one walk beside it (both are in
    // serial order) rather than one search each, and the selection is announced once. The
    // connection to each shape stays (taking thousands of connections apart one by one reaches
    // each one's signal data); createShape follows the shape again when it comes back, and
    // removeShape or the shape's end takes the connection apart.
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (i + kAheadFar < shapes.size())
            prefetch(shapes[i + kAheadFar].shape);
        if (i + kAheadNear < shapes.size()) {
            shapes[i + kAheadNear].shape->prefetchObjectData();
            prefetchAfter(shapes[i + kAheadNear].shape);
        }
        DXFShape* shape = shapes[i].shape;
        shape->setUnfollowed(true);
        shape->setSelected(false);
        shape->emitUpdate();
        emit removed(shape);
    }
    // When most of the selection goes, the rest is written down, the selection emptied at once
    // and the rest put back at its end (it comes in order): erasing thousands of entries one by
    // one rebalances the tree at every step.
    const bool rebuild = shapes.size() * 2 >= _selectedItems.size();
    std::vector<std::pair<quint64, DXFModelItem*>> kept;
    auto gone = shapes.cbegin();
    for (auto it = _selectedItems.begin(); it != _selectedItems.end();) {
        while (gone != shapes.cend() && gone->serial < it->first)
            ++gone;
        bool leaves = false;
        if (gone != shapes.cend() && gone->serial == it->first) {
            leaves = it->second == gone->shape;
            ++gone;
        }
        if (leaves && !rebuild) {
            it = _selectedItems.erase(it);
            continue;
        }
        if (!leaves && rebuild)
            kept.emplace_back(*it);
        if (!rebuild && gone == shapes.cend())
            break;
        ++it;
    }
    if (rebuild) {
        _selectedItems.clear();
        for (const auto& entry : kept)
            _selectedItems.emplace_hint(_selectedItems.end(), entry);
    }
    emit selectionChanged();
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
    // Only what the old container lists moves, never a board or list, and never into itself:
    // so that a damaged history replayed cannot give an item two owners or make a cycle.
    if (!oldContainer->childItems().contains(item) || dynamic_cast<DXFRootItem*>(item)) {
        qWarning("DXFModel::reparentItem() the item is not where it should be");
        return;
    }
    for (const DXFModelItem* p = newContainer; p; p = p->parentItem())
        if (p == item) {
            qWarning("DXFModel::reparentItem() an item cannot move into itself");
            return;
        }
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
    if (item->isUnfollowed() || dynamic_cast<DXFBoard*>(item))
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
    items.reserve(qsizetype(_selectedItems.size()));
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

// ---- Hierarchy and edits of the selection -------------------------------------------------------

namespace {

// Containment widens the outer rectangle by the workspace tolerance on every side.
bool holds(const DoubleRect& outer, const DoubleRect& inner)
{
    constexpr double tol = 1e-6;
    return inner.minX >= outer.minX - tol && inner.minY >= outer.minY - tol &&
           inner.maxX <= outer.maxX + tol && inner.maxY <= outer.maxY + tol;
}

DoublePoint centreOf(const DoubleRect& r)
{
    return DoublePoint(r.minX + (r.maxX - r.minX) * 0.5, r.minY + (r.maxY - r.minY) * 0.5);
}

} // namespace

DXFBoard* DXFModel::_firstBoardHolding(const DoubleRect& box) const
{
    for (DXFBoard* board : _boards)
        if (holds(board->getBoundingBox(), box))
            return board;
    return nullptr;
}

void DXFModel::reparentItem(DXFModelItem* item, DXFModelItem* target, bool record)
{
    auto* parent = dynamic_cast<DXFContainer*>(item->parentItem());
    auto* container = dynamic_cast<DXFContainer*>(target);
    if (!parent || !container)
        nullPointer(__LINE__);
    // An item the tree no longer lists (a group dissolved earlier in the same edit) stays put.
    if (!parent->childItems().contains(item))
        return;
    if (record)
        _pUndo->push(new DXFReparentItemEvent(this, item, parent, container, false));
    if (_translating || _rotating)
        _savedParents.try_emplace(item->serial(), item, parent);
    reparentItem(item, parent, container, nullptr);
    if (!record)
        return;
    // The groups the move left empty are dissolved upwards.
    for (DXFContainer* c = parent; c && c->childItems().isEmpty();
         c = dynamic_cast<DXFContainer*>(c->parentItem())) {
        if (auto* group = dynamic_cast<DXFGroup*>(c)) {
            _pUndo->push(new DXFDeleteGroupEvent(this, group, false));
            removeGroup(group);
        }
    }
}

void DXFModel::reparentToClonedHierarchy(DXFModelItem* item, DXFModelItem* target)
{
    auto* shape = dynamic_cast<DXFShape*>(item);
    if (!shape)
        return;
    if (!dynamic_cast<DXFContainer*>(shape->parentItem()) || !dynamic_cast<DXFContainer*>(target))
        nullPointer(__LINE__);
    QList<DXFGroup*> chain;
    for (auto* g = dynamic_cast<DXFGroup*>(shape->parentItem()); g;
         g = dynamic_cast<DXFGroup*>(g->parentItem()))
        chain.prepend(g);
    auto* c = static_cast<DXFContainer*>(target);
    for (DXFGroup* g : chain) {
        DXFGroup* found = nullptr;
        for (DXFModelItem* child : c->childItems()) {
            auto* candidate = dynamic_cast<DXFGroup*>(child);
            if (candidate && candidate->name() == g->name()) {
                found = candidate;
                break;
            }
        }
        if (!found) {
            found = new DXFGroup(c, g->name());
            _adopt(found);
            _groups[found->serial()] = found;
            emit created(found);
            _pUndo->push(new DXFCreateGroupEvent(this, found, false));
        }
        c = found;
    }
    reparentItem(shape, c, true);
}

void DXFModel::reparentSelectedItems(DXFModelItem* target, bool cloneHierarchy)
{
    auto* container = dynamic_cast<DXFContainer*>(target);
    if (!container)
        nullPointer(__LINE__);
    const bool isRoot = dynamic_cast<DXFRootItem*>(container) != nullptr;
    for (DXFModelItem* item : selectedItems()) {
        if (!dynamic_cast<DXFShape*>(item) && !dynamic_cast<DXFGroup*>(item))
            continue;
        const bool direct = !cloneHierarchy || (isRoot && item->getTopLevelParent() == container);
        if (!direct) {
            reparentToClonedHierarchy(item, container);
            continue;
        }
        // It travels with its selected group.
        auto* parentGroup = dynamic_cast<DXFGroup*>(item->parentItem());
        if (parentGroup && parentGroup->isSelected())
            continue;
        reparentItem(item, container, true);
    }
    updateItemHierarchy(true);
}

void DXFModel::moveToUnassignedList(DXFModelItem* item)
{
    reparentItem(item, _pUnassignedList, false);
}

void DXFModel::moveToDeletedList(DXFModelItem* item)
{
    reparentItem(item, _pDeletedList, false);
}

void DXFModel::updateItemHierarchy(bool record)
{
    bool changed = false;
    const auto moveTo = [&](DXFModelItem* item, DXFContainer* container) {
        if (record)
            reparentToClonedHierarchy(item, container);
        else
            reparentItem(item, container, false);
        changed = true;
    };
    // Without a board no shape is held by one: no box is worked out for that answer.
    const bool boards = !_boards.isEmpty();
    for (DXFModelItem* item : selectedItems()) {
        DXFModelItem* top = item->getTopLevelParent();
        auto* shape = dynamic_cast<DXFShape*>(item);
        if (top == _pDeletedList || !shape || !item->parentItem())
            continue;
        if (DXFBoard* board = boards ? _firstBoardHolding(shape->getBoundingBox()) : nullptr) {
            if (top != board)
                moveTo(shape, board);
        } else if (top != _pUnassignedList) {
            moveTo(shape, _pUnassignedList);
        }
    }
    for (DXFBoard* board : DXFBoardList(_boards)) {
        const DoubleRect rect = board->getBoundingBox();
        for (DXFModelItem* child : QList<DXFModelItem*>(board->childItems()))
            if (!dynamic_cast<DXFGroup*>(child) && !holds(rect, child->getBoundingBox()))
                moveTo(child, _pUnassignedList);
    }
    if (boards)
        for (DXFModelItem* child : QList<DXFModelItem*>(_pUnassignedList->childItems()))
            if (auto* shape = dynamic_cast<DXFShape*>(child))
                if (DXFBoard* board = _firstBoardHolding(shape->getBoundingBox()))
                    moveTo(shape, board);
    if (record)
        _pUndo->push(new DXFDummyEvent);
    if (changed)
        emit hierarchyChanged();
}

void DXFModel::deleteSelectedItems()
{
    reparentSelectedItems(_pDeletedList, true);
    selectAll(false);
}

void DXFModel::restoreSelectedItems()
{
    reparentSelectedItems(_pUnassignedList, false);
}

void DXFModel::unassignSelectedItems()
{
    reparentSelectedItems(_pUnassignedList, false);
}

bool DXFModel::groupSelectedItems()
{
    if (_selectedItems.empty())
        return false;
    DXFModelItem* parent = _selectedItems.begin()->second->parentItem();
    auto* group = new DXFGroup(parent, QStringLiteral("NewGroup") + QString::number(_nextGroupNumber++));
    _adopt(group);
    _groups[group->serial()] = group;
    emit created(group);
    _pUndo->push(new DXFCreateGroupEvent(this, group, false));
    reparentSelectedItems(group, false);
    return true;
}

bool DXFModel::removeSelectedGroups()
{
    const DXFModelItem* current = _currentBoardItem();
    // Selecting a group selects the groups inside it: only the outermost are dissolved.
    QList<DXFGroup*> outermost;
    for (const auto& [serial, group] : _groups) {
        const DXFModelItem* parent = group->parentItem();
        if (group->isSelected() && (!parent || !parent->isSelected() || parent == current))
            outermost.append(group);
    }
    for (DXFGroup* group : outermost) {
        if (!group->isSelected())
            continue;
        if (!dynamic_cast<DXFContainer*>(group->parentItem()))
            nullPointer(__LINE__);
        DXFModelItem* parent = group->parentItem();
        for (DXFModelItem* child : QList<DXFModelItem*>(group->childItems()))
            reparentItem(child, parent, true);
    }
    _pUndo->push(new DXFDummyEvent);
    return true;
}

void DXFModel::startTranslate()
{
    _translation = DoublePoint(0, 0);
    _savedParents.clear();
    _translating = true;
}

void DXFModel::translateSelectedItemsBy(double dx, double dy, bool update)
{
    if (_translating) {
        _translation.x += dx;
        _translation.y += dy;
    }
    for (DXFModelItem* item : selectedItems())
        if (item->isActive())
            item->moveBy(dx, dy);
    if (update)
        updateItemHierarchy(false);
}

void DXFModel::endTranslate()
{
    _translating = false;
    for (DXFModelItem* item : selectedItems())
        if (item->isActive())
            _pUndo->push(new DXFMoveEvent(item, _translation.x, _translation.y, false));
    // Back where the drag found them, so that the step records the moves that follow.
    const auto saved = std::move(_savedParents);
    _savedParents.clear();
    for (const auto& [serial, entry] : saved)
        reparentItem(entry.first, entry.second, false);
    updateItemHierarchy(true);
}

DoubleRect DXFModel::startRotate()
{
    const DoubleRect box = getSelectedItemsBoundingBox();
    _rotationCentre = centreOf(box);
    _rotationAngle = 0;
    _savedParents.clear();
    _rotating = true;
    return box;
}

void DXFModel::rotateSelectedItemsBy(double angle, bool update)
{
    if (_rotating)
        _rotationAngle += angle;
    for (DXFModelItem* item : selectedItems())
        if (item->isActive())
            item->rotate(_rotationCentre, angle);
    if (update)
        updateItemHierarchy(false);
}

void DXFModel::endRotate()
{
    _rotating = false;
    const bool turned = _rotationAngle != 0;
    if (turned)
        for (DXFModelItem* item : selectedItems())
            if (item->isActive())
                _pUndo->push(new DXFRotateEvent(item, _rotationCentre, _rotationAngle, false));
    const auto saved = std::move(_savedParents);
    _savedParents.clear();
    for (const auto& [serial, entry] : saved)
        reparentItem(entry.first, entry.second, false);
    // A drag that turned nothing records nothing.
    if (turned)
        updateItemHierarchy(true);
}

void DXFModel::rotateSelectedItems()
{
    constexpr double quarterTurn = 1.5707963267948966;
    const DoublePoint centre = centreOf(getSelectedItemsBoundingBox());
    for (DXFModelItem* item : selectedItems()) {
        if (!item->isActive())
            continue;
        item->rotate(centre, quarterTurn);
        _pUndo->push(new DXFRotateEvent(item, centre, quarterTurn, false));
    }
    updateItemHierarchy(true);
}

void DXFModel::flipSelectedItems(DoublePoint::Axis axis)
{
    const DoublePoint centre = centreOf(getSelectedItemsBoundingBox());
    const double v = axis == DoublePoint::X ? centre.x : centre.y;
    for (DXFModelItem* item : selectedItems()) {
        if (!item->isActive())
            continue;
        item->flip(v, axis);
        _pUndo->push(new DXFFlipEvent(item, v, axis, false));
    }
    updateItemHierarchy(true);
}

// ---- Boards and layout --------------------------------------------------------------------------

bool DXFModel::addBoard(DoublePoint boardSize, bool moveItems, double horizontalMargin, double verticalMargin)
{
    // Numbers are never reused, also after deletions and undo.
    const QString name = QStringLiteral("Board") + QString::number(_nextBoardNumber++);
    // Behind every board: only where it sorts in the layout that follows matters.
    DoublePoint p(0, 0);
    for (DXFBoard* board : _boards) {
        const DoubleRect r = board->getBoundingBox();
        if (p.x < r.maxX || p.y < r.maxY)
            p = DoublePoint(r.maxX, r.maxY);
    }
    auto* board = new DXFBoard(nullptr, name, DoubleRect{p.x, p.y, p.x + boardSize.x, p.y + boardSize.y},
                               horizontalMargin, verticalMargin);
    createBoard(board, std::numeric_limits<unsigned int>::max());
    adjustBoardPositions();
    _pUndo->push(new DXFCreateBoardEvent(this, board, false));
    if (moveItems) {
        const DoubleRect s = getSelectedItemsBoundingBox();
        const DoubleRect b = board->getBoundingBox();
        const DoublePoint cs = centreOf(s), cb = centreOf(b);
        double dx = cb.x - cs.x, dy = cb.y - cs.y;
        // A selection larger than the board lines up with the board's minimum edge instead.
        if (b.minX - (s.minX + dx) > 0)
            dx = b.minX - s.minX;
        if (b.minY - (s.minY + dy) > 0)
            dy = b.minY - s.minY;
        for (DXFModelItem* item : selectedItems()) {
            if (!item->isActive())
                continue;
            item->moveBy(dx, dy);
            _pUndo->push(new DXFMoveEvent(item, dx, dy, false));
        }
    }
    board->setSelected(true);
    updateItemHierarchy(true);
    return true;
}

void DXFModel::_setCurrentBoard(int index)
{
    for (DXFBoard* board : _boards)
        board->DXFModelItem::setSelected(false);
    _currentBoard = validateBoardIndex(index);
    if (!_boards.isEmpty())
        _boards.at(_currentBoard)->DXFModelItem::setSelected(true);
}

void DXFModel::createBoard(DXFBoard* board, unsigned int index)
{
    // On the list twice, the board would be destroyed twice.
    if (_boards.contains(board))
        return;
    if (index < unsigned(_boards.size()))
        _boards.insert(qsizetype(index), board);
    else
        _boards.append(board);
    if (!board->serial())
        board->setSerial(_nextSerial++);
    connect(board, &DXFModelItem::updateSelection, this, &DXFModel::updateSelection, Qt::UniqueConnection);
    connect(board, &DXFBoard::updateBoardSelection, this, &DXFModel::updateBoardSelection,
            Qt::UniqueConnection);
    emit created(board);
    _setCurrentBoard(int(std::min<qsizetype>(index, _boards.size() - 1)));
}

void DXFModel::removeBoard(DXFBoard* board)
{
    for (DXFModelItem* child : QList<DXFModelItem*>(board->childItems()))
        reparentItem(child, _pUnassignedList, false);
    _boards.removeOne(board);
    _setCurrentBoard(_currentBoard);
    emit removed(board);
}

void DXFModel::deleteCurrentBoard()
{
    if (_boards.isEmpty())
        return;
    const int index = _currentBoard;
    DXFBoard* board = currentBoard();
    removeBoard(board);
    adjustBoardPositions();
    _pUndo->push(new DXFDeleteBoardEvent(this, board, index, false));
    updateItemHierarchy(true);
}

void DXFModel::resizeBoard(DXFBoard* board, double width, double height)
{
    const DoubleRect oldRect = board->getBoundingBox();
    board->resize(width, height);
    const DoubleRect newRect = board->getBoundingBox();
    adjustBoardPositions();
    _pUndo->push(new DXFResizeBoardEvent(board, oldRect, newRect, false));
    updateItemHierarchy(true);
}

void DXFModel::adjustBoardPositions()
{
    // One inch in workspace units.
    const double gap = DXFCommon::s_rInstance.getMeasurementUnitConversionFactor(
        E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE(_units));
    // The drawing's extent is taken once: later edits of the drawing do not move the column.
    if (_extentPending) {
        _extent = getAllItemsBoundingBox(false);
        _extentPending = false;
    }
    const double x = _extent.maxX + gap;
    double y = _extent.minY;
    _boards.sort();
    for (DXFBoard* board : _boards) {
        const DoubleRect r = board->getBoundingBox();
        if (r.minX != x || r.minY != y) {
            const double dx = x - r.minX, dy = y - r.minY;
            board->moveBy(dx, dy);
            _pUndo->push(new DXFMoveEvent(board, dx, dy, false));
        }
        y = board->getBoundingBox().maxY;
    }
}

DXFBoard* DXFModel::selectBoard(int index)
{
    if (_boards.isEmpty()) {
        _currentBoard = 0;
        return nullptr;
    }
    _setCurrentBoard(index);
    return _boards.at(_currentBoard);
}

DXFBoard* DXFModel::currentBoard() const
{
    return _boards.isEmpty() ? nullptr : _boards.at(validateBoardIndex(_currentBoard));
}

int DXFModel::validateBoardIndex(int index) const
{
    if (_boards.isEmpty())
        return 0;
    return std::clamp(index, 0, int(_boards.size()) - 1);
}

DoublePoint DXFModel::getNextBoardPosition() const
{
    double y = 0;
    bool any = false;
    for (DXFBoard* board : _boards) {
        const double maxY = board->getBoundingBox().maxY;
        y = any ? std::max(y, maxY) : maxY;
        any = true;
    }
    return DoublePoint(0, y);
}

void DXFModel::updateBoardSelection(DXFModelItem* item)
{
    auto* board = dynamic_cast<DXFBoard*>(item);
    if (!board)
        return;
    _setCurrentBoard(int(_boards.indexOf(board)));
    emit boardSelectionChanged();
}

// ---- The model record ---------------------------------------------------------------------------

bool DXFModel::save(Fio* fio) const
{
    bool already = false;
    if (!fio->writeMagic(kMagic, kVersion) || !fio->writeTag(kMagic, const_cast<DXFModel*>(this), &already))
        return false;
    if (already)
        return true;
    if (!fio->writeString(_modelName) || !fio->writeInt(_units) || !fio->writeFloat(_extent.minX) ||
        !fio->writeFloat(_extent.minY) || !fio->writeFloat(_extent.maxX) || !fio->writeFloat(_extent.maxY) ||
        !fio->writeInt(_extentPending ? 1 : 0) || !fio->writeInt(int(_nextBoardNumber)) ||
        !fio->writeInt(int(_nextGroupNumber)) || !fio->writeInt(int(_boards.size())))
        return false;
    for (DXFBoard* board : _boards)
        if (!board->save(fio))
            return false;
    return _pDeletedList->save(fio) && _pUnassignedList->save(fio) && _pUndo->save(fio);
}

bool DXFModel::_soundAfterLoad(const std::vector<DXFModelItem*>& made) const
{
    const QSet<DXFModelItem*> madeSet(made.begin(), made.end());
    QHash<const DXFModelItem*, int> owners;
    QSet<const DXFModelItem*> roots{_pUnassignedList, _pDeletedList};
    for (DXFBoard* board : _boards)
        roots.insert(board);
    // Two boards, or a board and a list, that are one item.
    if (roots.size() != _boards.size() + 2)
        return false;
    for (const DXFModelItem* root : roots)
        if (!madeSet.contains(const_cast<DXFModelItem*>(root)) || root->parentItem())
            return false;
    for (const DXFModelItem* root : roots)
        ++owners[root];
    for (DXFModelItem* item : made) {
        const auto* c = dynamic_cast<DXFContainer*>(item);
        if (!c)
            continue;
        for (DXFModelItem* child : c->childItems()) {
            if (!madeSet.contains(child) || child->parentItem() != c || dynamic_cast<DXFRootItem*>(child))
                return false;
            ++owners[child];
        }
    }
    // A creation and a deletion at most per item, the creation first: any walk of undo and
    // redo then hands the item between its owners without a gap or an overlap.
    QHash<const DXFModelItem*, int> created, deleted;
    const QList<DXFUndoEvent*>& events = _pUndo->events();
    if (_pUndo->position() > quint32(events.size()))
        return false;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const DXFUndoEvent* event = events.at(i);
        // Done before the position, undone from it on.
        if (event->isUndone() != (quint32(i) >= _pUndo->position()))
            return false;
        if (event->model() && event->model() != this)
            return false;
        for (DXFModelItem* item : event->items())
            if (!item || !madeSet.contains(item))
                return false;
        if (const auto* reparent = dynamic_cast<const DXFReparentItemEvent*>(event))
            if (dynamic_cast<DXFRootItem*>(reparent->items().at(0)))
                return false;
        if (const DXFModelItem* item = event->lifeItem()) {
            // A shape or group comes back into the container it names.
            if (!dynamic_cast<const DXFBoard*>(item) && !item->parentItem())
                return false;
            auto& mine = event->life() == DXFUndoEvent::LifeCreates ? created : deleted;
            if (mine.contains(item))
                return false;
            mine.insert(item, int(i));
            if (created.contains(item) && deleted.contains(item) && created.value(item) > deleted.value(item))
                return false;
        }
        if (const DXFModelItem* owned = event->ownedItem())
            ++owners[owned];
    }
    for (DXFModelItem* item : made) {
        if (owners.value(item) != 1)
            return false;
        // Lists belong to the model alone; a board off the list only to its event.
        if (dynamic_cast<DXFList*>(item) && !roots.contains(item))
            return false;
        if (dynamic_cast<DXFRootItem*>(item) && item->parentItem())
            return false;
        // Parents are containers read here, no cycle, nesting within the loader's bound.
        int depth = 0;
        for (const DXFModelItem* p = item->parentItem(); p; p = p->parentItem()) {
            if (!dynamic_cast<const DXFContainer*>(p) || !madeSet.contains(const_cast<DXFModelItem*>(p)) ||
                ++depth > DXFModelItemLoader::kMaxDepth)
                return false;
        }
    }
    // With the parents known to end: what an event holds is alone. A removed group or board is
    // empty (its children left first), and nothing a done event refers to lies under an undone
    // creation, which the next edit destroys.
    QSet<const DXFModelItem*> undoneCreations;
    for (const DXFUndoEvent* event : events) {
        const DXFModelItem* owned = event->ownedItem();
        if (!owned)
            continue;
        if (const auto* c = dynamic_cast<const DXFContainer*>(owned); c && !c->childItems().isEmpty())
            return false;
        if (event->life() == DXFUndoEvent::LifeCreates)
            undoneCreations.insert(owned);
    }
    for (const DXFUndoEvent* event : events) {
        if (event->isUndone())
            continue;
        for (const DXFModelItem* item : event->items())
            for (const DXFModelItem* p = item; p; p = p->parentItem())
                if (undoneCreations.contains(p))
                    return false;
    }
    return true;
}

DXFModel* DXFModel::load(Fio* fio, bool* fresh)
{
    return DxfSharedRecord::load<DXFModel>(fio, kMagic, kVersion, fresh, [fio] { return _loadBody(fio); });
}

DXFModel* DXFModel::_loadBody(Fio* fio)
{
    const auto refuse = [fio] {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    };
    // Inside a model's record only that model is referred to: a second one would have no owner.
    if (DXFModelItemLoader::inBatch(fio))
        return refuse();

    auto* model = new DXFModel;
    fio->setTag(kMagic, model);
    DXFModelItemLoader::Batch batch(fio);
    bool ok = false;
    {
        QString name;
        int units = 0, pending = 0, nextBoard = 0, nextGroup = 0;
        unsigned int boardCount = 0;
        DoubleRect extent;
        ok = fio->readString(&name) && fio->readInt(&units) && fio->readFloat(&extent.minX) &&
             fio->readFloat(&extent.minY) && fio->readFloat(&extent.maxX) && fio->readFloat(&extent.maxY) &&
             fio->readInt(&pending) && fio->readInt(&nextBoard) && fio->readInt(&nextGroup) &&
             fio->readInt(&boardCount);
        // Inches, centimetres or millimetres; the record layer reads "nan" and "inf" as numbers.
        if (ok && (units < 0 || units > 2 || !std::isfinite(extent.minX) || !std::isfinite(extent.minY) ||
                   !std::isfinite(extent.maxX) || !std::isfinite(extent.maxY))) {
            refuse();
            ok = false;
        }
        if (ok) {
            model->_modelName = name;
            model->_units = units;
            model->_extent = extent;
            model->_extentPending = pending != 0;
            model->_nextBoardNumber = nextBoard;
            model->_nextGroupNumber = nextGroup;
        }
        // Each board is read in full before the next: no count is trusted for a reservation.
        for (unsigned int i = 0; ok && i < boardCount; ++i) {
            auto* board = dynamic_cast<DXFBoard*>(DXFModelItemLoader::load(fio));
            ok = board != nullptr;
            if (ok)
                model->_boards.append(board);
        }
        if (ok) {
            model->_pDeletedList = dynamic_cast<DXFList*>(DXFModelItemLoader::load(fio));
            ok = model->_pDeletedList != nullptr;
        }
        if (ok) {
            model->_pUnassignedList = dynamic_cast<DXFList*>(DXFModelItemLoader::load(fio));
            ok = model->_pUnassignedList != nullptr;
        }
        if (ok) {
            bool freshHistory = false;
            model->_pUndo = DXFUndo::load(fio, &freshHistory);
            if (model->_pUndo && !freshHistory)
                model->_pUndo = nullptr; // another model's: not ours to keep or free
            ok = model->_pUndo != nullptr;
        }
        if (ok && !model->_soundAfterLoad(batch.made())) {
            refuse();
            ok = false;
        }
    }
    if (!ok) {
        // The first error stays; a record of the wrong kind adds this one.
        refuse();
        // Every object once: the events and the lists let go of what they refer to, then the
        // batch frees each item read.
        if (model->_pUndo) {
            for (DXFUndoEvent* event : model->_pUndo->events()) {
                event->releaseLifeItem();
                DXFUndoEventLoader::forget(fio, event);
            }
            fio->forgetTag(DXFUndo::kMagic, model->_pUndo);
            delete model->_pUndo;
        }
        model->_pUndo = nullptr;
        model->_pDeletedList = nullptr;
        model->_pUnassignedList = nullptr;
        model->_boards.clear();
        fio->forgetTag(kMagic, model);
        delete model;
        batch.freeAll();
        return nullptr;
    }
    // The model's order: the order the items were read in, the same on every run.
    for (DXFModelItem* item : batch.made())
        item->setSerial(model->_nextSerial++);
    DXFFullModelIterator it(new DXFConcreteModelIterator(model->topLevelItems()));
    for (it.first(); it.isValid(); it.next()) {
        DXFModelItem* item = it.currentItem();
        connect(item, &DXFModelItem::updateSelection, model, &DXFModel::updateSelection,
                Qt::UniqueConnection);
        if (auto* board = dynamic_cast<DXFBoard*>(item))
            connect(board, &DXFBoard::updateBoardSelection, model, &DXFModel::updateBoardSelection,
                    Qt::UniqueConnection);
        else if (item->isSelected())
            model->_selectedItems[item->serial()] = item;
        if (auto* group = dynamic_cast<DXFGroup*>(item))
            model->_groups[group->serial()] = group;
    }
    model->_currentBoard = 0;
    return model;
}

bool DXFModel::canAutoConnectSelectedItems() const
{
    for (const auto& [serial, item] : _selectedItems)
        if (auto* shape = dynamic_cast<DXFShape*>(item); shape && shape->canAutoConnect())
            return true;
    return false;
}

void DXFModel::_finishNewShape(DXFShape* shape)
{
    _adopt(shape);
    shape->setSelected(true);
    emit created(shape);
    shape->setSelected(true);
    _pUndo->push(new DXFCreateShapeEvent(this, shape, false));
}

void DXFModel::autoConnectSelectedItems(double threshold, DxfProgress* progress)
{
    const QList<DXFModelItem*> snapshot = selectedItems();
    // The arrays of the chains that grew past their copies, from one block that grows and is
    // let go whole at the end: a chain per segment would otherwise make and free thousands of
    // small blocks spread over the heap.
    std::pmr::monotonic_buffer_resource lists(size_t(snapshot.size() + 1) * 2 * sizeof(DXFEntity*));
    // The shapes that take part, in the selection's order (the model's), with what their chains
    // need of them, read while the shape is at hand.
    struct Gathered {
        DXFShape* shape;
        DXFModelItem* parent;
        size_t copiesEnd;
    };
    std::vector<Gathered> gathered;
    gathered.reserve(size_t(snapshot.size()));
    // Each shape's serial and place in the snapshot, which only the run's end reads.
    std::vector<std::pair<quint64, qsizetype>> placeOf;
    placeOf.reserve(size_t(snapshot.size()));
    // Each end point's position at its place in the gathering, its slot: shape k's start is
    // 2k, its end 2k + 1. Ordered by position and then by slot, the slots come out as a stable
    // sort by position would leave the end points (ties keep the order gathered, each chain's
    // start before its end), without moving the end points themselves.
    struct Key {
        double x, y;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(snapshot.size()) * 2);
    // The chains' own copies of the entities, shape after shape: shape k's end at
    // gathered[k].copiesEnd. Each chain works in its range until it grows, so this array
    // outlives the chains.
    std::vector<DXFEntity*> copies;
    copies.reserve(size_t(snapshot.size()));
    // The items ahead as shapes (null for any other item), each cast once, when its object has
    // come in.
    std::array<DXFShape*, kGatherList + 1> shapeAhead{};
    const auto aheadAt = [&shapeAhead](qsizetype at) -> DXFShape*& { return shapeAhead[size_t(at) % shapeAhead.size()]; };
    for (qsizetype i = 0; i < std::min(kGatherList, snapshot.size()); ++i)
        aheadAt(i) = dynamic_cast<DXFShape*>(snapshot[i]);
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        // Four steps, each reading what the one before brought in: the shape, its list's array,
        // its first and last entity, the entities' names (which each copy counts itself in).
        if (i + kGatherShape < snapshot.size())
            prefetch(snapshot[i + kGatherShape]);
        if (i + kGatherList < snapshot.size()) {
            DXFShape* ahead = aheadAt(i + kGatherList) = dynamic_cast<DXFShape*>(snapshot[i + kGatherList]);
            if (ahead && !ahead->entities().isEmpty())
                __builtin_prefetch(ahead->entities().constData());
        }
        if (i + kGatherEntities < snapshot.size())
            if (DXFShape* ahead = aheadAt(i + kGatherEntities); ahead && !ahead->entities().isEmpty()) {
                prefetch(ahead->entities().first());
                prefetch(ahead->entities().last());
            }
        if (i + kGatherNames < snapshot.size())
            if (DXFShape* ahead = aheadAt(i + kGatherNames))
                for (DXFEntity* e : ahead->entities())
                    prefetchHead(e->name().constData());
        DXFModelItem* item = snapshot[i];
        DXFShape* shape = aheadAt(i);
        if (!item->isActive() || !shape)
            continue;
        // The shape's ends are read once: canAutoConnect asks whether they are apart.
        const auto ends = shape->getEndPoints();
        if (!DXFShape::canAutoConnect(ends))
            continue;
        gathered.push_back({shape, shape->parentItem(), 0});
        placeOf.emplace_back(shape->serial(), i);
        // Copied now, while the shape is at hand and in the order the shapes lie in memory.
        for (DXFEntity* e : shape->entities())
            if (DXFEntity* copy = DXFEntity::copyEntity(e))
                copies.push_back(copy);
        gathered.back().copiesEnd = copies.size();
        keys.push_back({ends.first.x, ends.first.y});
        keys.push_back({ends.second.x, ends.second.y});
    }
    const int n = int(gathered.size());
    const int reportStep = n >= 101 ? n / 100 : 1;
    if (progress) {
        progress->setMaximum(n);
        progress->setValue(0);
    }
    // The end points in one array, sorted by position; each chain then refers to its two there.
    // The sweep below reads them in order, so its neighbours are next to it in memory however
    // the shapes lie. A coordinate that is no number sorts last, so the order stays a strict one.
    // The keys come in slot order, so a stable sort by x, and then of each run of one x by y,
    // leaves them ordered by x, y and slot. The sort by x goes digit by digit through the
    // coordinates' order keys, in time linear in the number of end points.
    std::vector<quint32> sweepOrder;
    {
        struct Item {
            quint64 order;
            quint32 at;
        };
        const size_t m = keys.size();
        std::vector<Item> items(m), spare(m);
        for (size_t i = 0; i < m; ++i)
            items[i] = {orderKey(keys[i].x), quint32(i)};
        constexpr int kDigitBits = 11;
        constexpr quint64 kDigitMask = (quint64(1) << kDigitBits) - 1;
        for (int shift = 0; shift < 64 && m > 1; shift += kDigitBits) {
            std::array<quint32, size_t(1) << kDigitBits> count{};
            for (const Item& item : items)
                ++count[(item.order >> shift) & kDigitMask];
            // A digit that every key shares leaves the order as it is.
            if (count[(items[0].order >> shift) & kDigitMask] == m)
                continue;
            quint32 start = 0;
            for (quint32& c : count)
                start += std::exchange(c, start);
            for (const Item& item : items)
                spare[count[(item.order >> shift) & kDigitMask]++] = item;
            items.swap(spare);
        }
        spare = {};
        // Then each run of one x by y: its slots are still in gathering order, and each takes
        // its y's order key in place of its x's.
        for (size_t i = 0; i < m;) {
            size_t end = i + 1;
            while (end < m && items[end].order == items[i].order)
                ++end;
            if (end - i < 2) {
                i = end;
                continue;
            }
            for (size_t k = i; k < end; ++k)
                items[k].order = orderKey(keys[items[k].at].y);
            const auto byY = [](const Item& a, const Item& b) { return a.order < b.order; };
            // Runs are mostly the two ends at one vertex: sorted in place, as stable_sort would
            // leave them, without the buffer it asks the heap for at every call.
            if (end - i <= 16) {
                for (size_t k = i + 1; k < end; ++k) {
                    const Item item = items[k];
                    size_t at = k;
                    for (; at > i && byY(item, items[at - 1]); --at)
                        items[at] = items[at - 1];
                    items[at] = item;
                }
            } else {
                std::stable_sort(items.begin() + qsizetype(i), items.begin() + qsizetype(end), byY);
            }
            i = end;
        }
        sweepOrder.reserve(m);
        for (const Item& item : items)
            sweepOrder.push_back(item.at);
    }
    // The chains are made in the order their first end point comes in the sweep, each taking
    // its range of the copies then: chains the sweep joins lie near each other, however the
    // shapes were gathered. Reserved for every shape, the chains stay where they were made.
    std::vector<ShapeSurrogate> chains;
    chains.reserve(gathered.size());
    std::vector<ShapeSurrogate*> chainOf(gathered.size(), nullptr);
    std::vector<EndPointData> ends;
    ends.reserve(keys.size());
    for (size_t j = 0; j < sweepOrder.size(); ++j) {
        // The shapes come in the sweep's order, at random places of the gathering.
        if (j + kAheadNear < sweepOrder.size()) {
            const quint32 slotAhead = sweepOrder[j + kAheadNear];
            const size_t ahead = slotAhead / 2;
            __builtin_prefetch(&keys[slotAhead]);
            __builtin_prefetch(&chainOf[ahead]);
            __builtin_prefetch(&gathered[ahead]);
            if (ahead)
                __builtin_prefetch(&gathered[ahead - 1]);
        }
        const quint32 slot = sweepOrder[j];
        ShapeSurrogate*& chain = chainOf[slot / 2];
        if (!chain) {
            const size_t k = slot / 2;
            chain = &chains.emplace_back(gathered[k].shape, &lists);
            chain->prepare(copies.data() + (k ? gathered[k - 1].copiesEnd : 0), copies.data() + gathered[k].copiesEnd);
        }
        ends.emplace_back(DoublePoint(keys[slot].x, keys[slot].y), chain);
        (slot % 2 ? chain->_pEnd : chain->_pStart) = &ends.back();
    }
    keys = {};
    sweepOrder = {};

    const double limit2 = threshold * threshold;
    const auto dist2 = [](const EndPointData* a, const EndPointData* b) {
        return (a->_point.x - b->_point.x) * (a->_point.x - b->_point.x) +
               (a->_point.y - b->_point.y) * (a->_point.y - b->_point.y);
    };
    // The originals in the order they first joined, each recorded as deleted at the end; and
    // which chains they are, for removing them in the model's order.
    std::vector<DXFShape*> originals;
    std::vector<char> recorded(chains.size(), 0);
    const auto record = [&](ShapeSurrogate* c) {
        originals.push_back(c->original());
        recorded[size_t(c - chains.data())] = 1;
    };
    int joins = 0, count = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
        EndPointData* p = &ends[i];
        ShapeSurrogate* chain = p->_pSurrogate;
        if (!chain)
            continue;
        EndPointData* other = chain->_pStart == p ? chain->_pEnd : chain->_pStart;
        EndPointData* best = nullptr;
        double bestD2 = 0;
        for (size_t j = i + 1; j < ends.size(); ++j) {
            EndPointData* q = &ends[j];
            if (!(p->_point.x + threshold > q->_point.x))
                break;
            if (!q->_pSurrogate)
                continue;
            // A single line or arc is never closed onto itself.
            if (q->_pSurrogate == chain && chain->entityCount() < 2)
                continue;
            const double d2 = dist2(p, q);
            // A distance that is no number is never within the threshold.
            if (!(d2 <= limit2) || (best && bestD2 <= d2))
                continue;
            if (q == other || !other || !other->_pSurrogate || d2 < dist2(other, q)) {
                best = q;
                bestD2 = d2;
            }
        }
        if (best) {
            if (!chain->joined())
                record(chain);
            if (best->_pSurrogate != chain && !best->_pSurrogate->joined())
                record(best->_pSurrogate);
            ShapeSurrogate* result = EndPointData::combine(p, best);
            result->setLastJoin(++joins);
        }
        if (progress && progress->wasCanceled())
            break;
        ++count;
        if (progress && count % reportStep == 0)
            progress->setValue(count);
    }
    if (!joins)
        return;

    // The run is recorded as the originals' removal and the final chains' creation, in the
    // order the chains last joined; the shapes between are never part of the model. Which
    // places of the snapshot hold a shape taken out:
    std::vector<char> taken(size_t(snapshot.size()), 0);
    std::vector<ShapeSurrogate*> finals;
    for (ShapeSurrogate& chain : chains)
        if (chain.joined() && chain.entityCount() > 0)
            finals.push_back(&chain);
    std::sort(finals.begin(), finals.end(),
              [](const ShapeSurrogate* a, const ShapeSurrogate* b) { return a->lastJoin() < b->lastJoin(); });
    // The step's events: a deletion per original, a creation per final shape, a selection per
    // selected item and the step end. The history's list grows once, before the removal lets go
    // of thousands of small blocks.
    _pUndo->reserve(qsizetype(originals.size() + finals.size()) + snapshot.size() + 1);
    {
        // Gathered in the selection's order, which is the model's.
        std::vector<RemovedShape> ordered;
        ordered.reserve(originals.size());
        for (size_t i = 0; i < gathered.size(); ++i)
            if (recorded[size_t(chainOf[i] - chains.data())]) {
                ordered.push_back({gathered[i].shape, gathered[i].parent, placeOf[i].first});
                taken[size_t(placeOf[i].second)] = 1;
            }
        _removeShapes(ordered);
    }
    for (DXFShape* shape : originals)
        _pUndo->push(new DXFDeleteShapeEvent(this, shape, false));
    for (ShapeSurrogate* chain : finals) {
        auto* shape = new DXFShape(chain->takeEntities(), chain->parentItem(), chain->name());
        _finishNewShape(shape);
    }
    emit selectionChanged();
    // A shape taken out was deselected on its way out: its flag is not read again.
    for (qsizetype i = 0; i < snapshot.size(); ++i)
        _pUndo->push(new DXFSelectionEvent(snapshot[i], !taken[size_t(i)] && snapshot[i]->isSelected(), true, false));
    if (progress)
        progress->setValue(n);
    updateItemHierarchy(true);
}

namespace {

bool pointsMeet(const DoublePoint& a, const DoublePoint& b)
{
    return std::fabs(a.x - b.x) < DXFShape::kTolerance && std::fabs(a.y - b.y) < DXFShape::kTolerance;
}

bool overlaps(const DoubleRect& a, const DoubleRect& b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

} // namespace

void DXFModel::splitSelectedItemsAcrossBoards()
{
    const DXFBoardList boards = _boards;
    for (DXFModelItem* item : selectedItems()) {
        auto* shape = dynamic_cast<DXFShape*>(item);
        if (!shape || !shape->isActive())
            continue;
        const DoubleRect box = shape->getBoundingBox();
        for (DXFBoard* board : boards) {
            const DoubleRect rect = board->getBoundingBox();
            if (overlaps(box, rect) && !holds(rect, box)) {
                splitShapeAcrossBoards(shape);
                break;
            }
        }
    }
    updateItemHierarchy(true);
}

void DXFModel::splitShapeAcrossBoards(DXFShape* shape)
{
    removeShape(shape);
    _pUndo->push(new DXFDeleteShapeEvent(this, shape, false));
    DXFShape work(*shape);
    QList<DXFEntity*> entities = work.entities();
    if (!entities.isEmpty() && entities.first()->entityType() == E_DXF_ENTITY_TYPE_ELLIPSE) {
        auto* ellipse = dynamic_cast<DXFEllipse*>(entities.first());
        if (!ellipse)
            nullPointer(__LINE__);
        const DoubleRect b = ellipse->getBoundingBox();
        const double step = 2 * ((b.maxX - b.minX) + (b.maxY - b.minY)) / 1000;
        QList<TykMath::Point3d> plotted;
        SplineUtil::plotEllipse(plotted, ellipse->_centerPoint, ellipse->_majorAxisEndPoint, ellipse->_ratio, step);
        QList<Point3d<double>> points;
        points.reserve(plotted.size());
        for (const TykMath::Point3d& p : plotted)
            points.append(Point3d<double>(p.x, p.y, 0));
        QList<DoublePoint> cpts;
        SplineUtil::splineFit(points, &cpts, step / 2);
        QList<DXFEntity*> pieces;
        for (qsizetype i = 0; i + 4 <= cpts.size(); i += 4)
            pieces.append(new DXFBezierSpline(cpts[i], cpts[i + 1], cpts[i + 2], cpts[i + 3]));
        work.replaceEntities(pieces);
    }
    const DoubleRect box = work.getBoundingBox();
    for (DXFBoard* board : DXFBoardList(_boards)) {
        if (!overlaps(box, board->getBoundingBox()))
            continue;
        splitShape(&work, board);
        if (work.entities().isEmpty())
            break;
    }
    if (!work.entities().isEmpty())
        splitShape(&work);
}

void DXFModel::splitShape(DXFShape* work, DXFBoard* board)
{
    const DoubleRect rect = board->getBoundingBox();
    QList<DXFEntity*> rest;
    DXFShape* current = nullptr;
    DXFShape* first = nullptr;
    DXFModelItem* parent = work->parentItem();
    const auto attach = [&](DXFEntity* x) {
        const auto [xs, xe] = x->getEndPoints();
        if (!current) {
            current = new DXFShape(x, parent);
        } else if (pointsMeet(current->getEndPoints().second, xs)) {
            current->appendEntity(x);
        } else if (pointsMeet(current->getEndPoints().first, xe)) {
            current->prependEntity(x);
        } else {
            _finishNewShape(current);
            if (!first)
                first = current;
            current = new DXFShape(x, parent);
        }
    };
    QList<DXFEntity*> kept;
    for (DXFEntity* e : work->entities()) {
        const DoubleRect b = e->getBoundingBox();
        if (holds(rect, b)) {
            attach(DXFEntity::copyEntity(e));
            continue;
        }
        if (b.minX > rect.maxX || rect.minX > b.maxX || b.minY > rect.maxY || rect.minY > b.maxY) {
            rest.append(DXFEntity::copyEntity(e));
            continue;
        }
        // E is cut in place: what is left of it goes with the working shape's old entities.
        int calls = 0;
        while (DXFEntity* piece = e->split(rect)) {
            if (++calls >= 100) {
                qWarning("Error: Iteration limit reached while splitting entity %s", qPrintable(e->name()));
                // Nothing is dropped: the piece and what is left are sorted like any other piece.
                for (DXFEntity* part : {piece, e}) {
                    if (holds(rect, part->getBoundingBox()))
                        attach(part);
                    else
                        rest.append(part);
                }
                kept.append(e);
                break;
            }
            if (holds(rect, piece->getBoundingBox()))
                attach(piece);
            else
                rest.append(piece);
        }
    }
    for (DXFEntity* e : kept)
        work->releaseEntity(e);
    if (current) {
        _finishNewShape(current);
        if (first && first != current)
            combineAdjacentShapes(first, current);
    }
    work->replaceEntities(rest);
}

void DXFModel::splitShape(DXFShape* work)
{
    if (work->entities().isEmpty())
        return;
    DXFShape* current = nullptr;
    for (DXFEntity* e : work->entities()) {
        if (current && pointsMeet(e->getEndPoints().first, current->getEndPoints().second)) {
            current->appendEntity(DXFEntity::copyEntity(e));
            continue;
        }
        if (current)
            _finishNewShape(current);
        current = new DXFShape(DXFEntity::copyEntity(e), work->parentItem());
    }
    _finishNewShape(current);
}

void DXFModel::combineAdjacentShapes(DXFShape* first, DXFShape* second)
{
    if (!first || !second || first == second)
        return;
    const auto [fs, fe] = first->getEndPoints();
    const auto [ss, se] = second->getEndPoints();
    bool reverseSecond = false, secondFirst = false;
    if (pointsMeet(fe, ss)) {
    } else if (pointsMeet(fe, se)) {
        reverseSecond = true;
    } else if (pointsMeet(fs, se)) {
        secondFirst = true;
    } else if (pointsMeet(fs, ss)) {
        reverseSecond = true;
        secondFirst = true;
    } else {
        return;
    }
    removeShape(first);
    _pUndo->push(new DXFDeleteShapeEvent(this, first, false));
    removeShape(second);
    _pUndo->push(new DXFDeleteShapeEvent(this, second, false));
    DXFShape copyFirst(*first), copySecond(*second);
    if (reverseSecond)
        copySecond.swapEndPoints();
    DXFShape* shape = secondFirst ? DXFShape::combine(&copySecond, &copyFirst)
                                  : DXFShape::combine(&copyFirst, &copySecond);
    _finishNewShape(shape);
}
