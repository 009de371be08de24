// The workspace's edit events: each records one change of an item, a board or the whole
// workspace with the values its undo and redo need. One template makes every event; an edit (an
// aggregate of those values with its record's class head) says which values they are, and
// DXFEditEvents.cpp how each kind is undone, redone and stored after the event's head.
#pragma once

#include "curves/DoublePoint.h"
#include "curves/DoubleRect.h"
#include "dxf/DXFUndoEvent.h"

#include <tuple>

class DXFBoard;
class DXFContainer;
class DXFGroup;
class DXFShape;

// Edit::Args are the constructor's values, in the order of the edit's fields. An edit that
// refers to the workspace names it `model`; one that brings an `item` into the workspace or
// takes it out owns the item while it is in no tree.
template <class Edit, class Args = typename Edit::Args> class DXFEditEvent;

template <class Edit, class... Args> class DXFEditEvent<Edit, std::tuple<Args...>> final : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = Edit::kMagic;
    static constexpr unsigned short kVersion = Edit::kVersion;

    DXFEditEvent() = default;
    DXFEditEvent(Args... args, bool stepEnd)
        : DXFUndoEvent(stepEnd)
        , _edit {args...}
    {
    }
    ~DXFEditEvent() override;

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override;
    QList<DXFModelItem*> items() const override;
    Life life() const override;
    DXFModelItem* lifeItem() const override;
    void releaseLifeItem() override;

private:
    Edit _edit;
};

// An item moved by (dx, dy) in workspace units.
struct DXFMoveEdit {
    static constexpr unsigned short kMagic = 0x554D, kVersion = 1; // "UM"
    using Args = std::tuple<DXFModelItem*, double, double>;
    DXFModelItem* item = nullptr;
    double dx = 0, dy = 0;
};
using DXFMoveEvent = DXFEditEvent<DXFMoveEdit>;

// An item turned about a centre by an angle in radians.
struct DXFRotateEdit {
    static constexpr unsigned short kMagic = 0x5552, kVersion = 1; // "UR"
    using Args = std::tuple<DXFModelItem*, DoublePoint, double>;
    DXFModelItem* item = nullptr;
    DoublePoint center;
    double angle = 0;
};
using DXFRotateEvent = DXFEditEvent<DXFRotateEdit>;

// An item mirrored about the line x = value (axis 0) or y = value (axis 1); a mirror is its
// own inverse. Version 1 stored no axis.
struct DXFFlipEdit {
    static constexpr unsigned short kMagic = 0x5546, kVersion = 2; // "UF"
    using Args = std::tuple<DXFModelItem*, double, DoublePoint::Axis>;
    DXFModelItem* item = nullptr;
    double value = 0;
    DoublePoint::Axis axis = DoublePoint::X;
};
using DXFFlipEvent = DXFEditEvent<DXFFlipEdit>;

// A selection change that an automatic operation made, so that undo gives the user back the
// selection the operation found.
struct DXFSelectionEdit {
    static constexpr unsigned short kMagic = 0x5345, kVersion = 1; // "SE"
    using Args = std::tuple<DXFModelItem*, bool, bool>;
    DXFModelItem* item = nullptr;
    bool oldSelected = false, newSelected = false;
};
using DXFSelectionEvent = DXFEditEvent<DXFSelectionEdit>;

// A board's size changed from its minimum corner.
struct DXFResizeBoardEdit {
    static constexpr unsigned short kMagic = 0x555A, kVersion = 1; // "UZ"
    using Args = std::tuple<DXFBoard*, DoubleRect, DoubleRect>;
    DXFBoard* board = nullptr;
    DoubleRect oldRect, newRect;
};
using DXFResizeBoardEvent = DXFEditEvent<DXFResizeBoardEdit>;

// The whole workspace scaled by a factor; a step of its own.
struct DXFScaleEdit {
    static constexpr unsigned short kMagic = 0x5343, kVersion = 1; // "SC"
    using Args = std::tuple<DXFModel*, double>;
    DXFModel* model = nullptr;
    double factor = 0;
};
using DXFScaleEvent = DXFEditEvent<DXFScaleEdit>;

// The workspace's units changed (no geometry converted); a step of its own.
struct DXFChangeUnitsEdit {
    static constexpr unsigned short kMagic = 0x4355, kVersion = 1; // "CU"
    using Args = std::tuple<DXFModel*, int, int>;
    DXFModel* model = nullptr;
    int oldUnits = 0, newUnits = 0;
};
using DXFChangeUnitsEvent = DXFEditEvent<DXFChangeUnitsEdit>;

// An item moved from one container to another; undone, it goes back to the end of the old one.
struct DXFReparentItemEdit {
    static constexpr unsigned short kMagic = 0x5554, kVersion = 1; // "UT"
    using Args = std::tuple<DXFModel*, DXFModelItem*, DXFContainer*, DXFContainer*>;
    DXFModel* model = nullptr;
    DXFModelItem* item = nullptr;
    DXFContainer *oldParent = nullptr, *newParent = nullptr;
};
using DXFReparentItemEvent = DXFEditEvent<DXFReparentItemEdit>;

// A shape, group or board an edit brought into the workspace (LifeCreates: undo takes it out)
// or took out of it (LifeDeletes). A shape or group goes back into the container it names; a
// board brought back by redo goes to the end of the list, which the layout that follows sorts.
template <class Item, DXFUndoEvent::Life L, unsigned short Magic> struct DXFLifeEdit {
    static constexpr unsigned short kMagic = Magic, kVersion = 1;
    using Args = std::tuple<DXFModel*, Item*>;
    DXFModel* model = nullptr;
    Item* item = nullptr;
};
using DXFCreateShapeEdit = DXFLifeEdit<DXFShape, DXFUndoEvent::LifeCreates, 0x4353>; // "CS"
using DXFDeleteShapeEdit = DXFLifeEdit<DXFShape, DXFUndoEvent::LifeDeletes, 0x4453>; // "DS"
using DXFCreateGroupEdit = DXFLifeEdit<DXFGroup, DXFUndoEvent::LifeCreates, 0x4347>; // "CG"
using DXFDeleteGroupEdit = DXFLifeEdit<DXFGroup, DXFUndoEvent::LifeDeletes, 0x4447>; // "DG"
using DXFCreateBoardEdit = DXFLifeEdit<DXFBoard, DXFUndoEvent::LifeCreates, 0x5543>; // "UC"
using DXFCreateShapeEvent = DXFEditEvent<DXFCreateShapeEdit>;
using DXFDeleteShapeEvent = DXFEditEvent<DXFDeleteShapeEdit>;
using DXFCreateGroupEvent = DXFEditEvent<DXFCreateGroupEdit>;
using DXFDeleteGroupEvent = DXFEditEvent<DXFDeleteGroupEdit>;
using DXFCreateBoardEvent = DXFEditEvent<DXFCreateBoardEdit>;

// A board the user deleted, with the current board index it had, where undo puts it back.
struct DXFDeleteBoardEdit {
    static constexpr unsigned short kMagic = 0x5544, kVersion = 1; // "UD"
    using Args = std::tuple<DXFModel*, DXFBoard*, int>;
    DXFModel* model = nullptr;
    DXFBoard* item = nullptr;
    int index = 0;
};
using DXFDeleteBoardEvent = DXFEditEvent<DXFDeleteBoardEdit>;
