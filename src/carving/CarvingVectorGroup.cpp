// Vector groups: membership, region data and the data swap undo.
#include "carving/CarvingVectorGroup.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/GroupIcons.h"
#include "carving/CarvingVectorGroupData.h"

#include "core/Undo.h"
#include "core/UndoEv.h"

// Keeps a group of outlines and text together with the region data derived from them, and makes
// swapping that data undoable. addNode admits what canJoin accepts and marks the data for
// rebuilding. setData, undo and finalize share one ownership rule: the data in use belongs to the
// group, while data swapped out belongs to the DataEvent that holds both pointers. Events with
// other codes go on to CarvingGroup.
const QImage& CarvingVectorGroup::vectorGroupIcon()
{
    static const QImage icon = loadGroupIcon(QStringLiteral("vectorgroup_22.png"));
    return icon;
}

CarvingVectorGroup::CarvingVectorGroup(CarvingBoard* board, int face, CarvingGroup* parentGroup)
    : CarvingGroup(board, face, parentGroup, QStringLiteral("VectorGroup"), vectorGroupIcon())
{
    vectorGroupData = CarvingVectorGroupData::make();
    if (vectorGroupData)
        vectorGroupData->bind(this);
    // Joining the list comes last, once the region data exists and is bound to this group.
    if (_board)
        moveTo(parentGroup, nullptr);
}

CarvingVectorGroup::~CarvingVectorGroup()
{
    // Leave the list while the group is still whole.
    if (!profileSource)
        takeFromList(false);
    // Region data replaced through setData lives in the history's events;
    // release it now, as the history can no longer give it back.
    Undo::finalizeEvents(this, DataEvent);
    delete vectorGroupData;
    qDeleteAll(refusedMembers);
}

bool CarvingVectorGroup::init(const QList<CarvingNode*>& nodes)
{
    return vectorGroupData && vectorGroupData->init(this, nodes);
}

void CarvingVectorGroup::setData(CarvingVectorGroupData* data)
{
    // With a history the event takes over the old data as value2; without one nobody could bring
    // it back, so it is deleted here, unless the same pointer is being set again.
    Undo* history = _board ? _board->undoHistory() : nullptr;
    if (history)
        history->add(new UndoEv2<CarvingVectorGroupData*, CarvingVectorGroupData*>(this, DataEvent, data,
                                                                                  vectorGroupData),
                     true);
    else if (vectorGroupData != data)
        delete vectorGroupData;
    vectorGroupData = data;
    if (data)
        data->bind(this);
}

bool CarvingVectorGroup::canJoin(const CarvingNode* node)
{
    const auto* c = dynamic_cast<const Carving*>(node);
    if (!c || node->type != CarvingNodeType)
        return false;
    const Pattern::Data* body = c->pattern.body;
    const bool textPattern = body && body->text && body->vdata;
    switch (c->carvingType()) {
    case Carving::PatternCarving:
        return textPattern;
    case Carving::VectorOutline:
        // A decorated outline with text joins even while open; any other outline must be closed.
        if (c->decorated && textPattern)
            return true;
        return c->closed || c->autoClose;
    case Carving::OvalOutline:
    case Carving::PathCarving:
        return c->closed || c->autoClose;
    default:
        return false;
    }
}

bool CarvingVectorGroup::addNode(CarvingNode* node, int index, bool recordUndo)
{
    if (!canJoin(node))
        return false;
    if (!CarvingGroup::addNode(node, index, recordUndo))
        return false;
    if (vectorGroupData)
        vectorGroupData->rebuild = true;
    return true;
}

bool CarvingVectorGroup::undo(UndoEvent* event, bool redo)
{
    if (event->code != DataEvent)
        return CarvingGroup::undo(event, redo);
    auto* e = static_cast<UndoEv2<CarvingVectorGroupData*, CarvingVectorGroupData*>*>(event);
    vectorGroupData = redo ? e->value1 : e->value2;
    if (_board)
        _board->setNeedsRender();
    return true;
}

void CarvingVectorGroup::finalize(UndoEvent* event, bool undone)
{
    // The data the group no longer uses lives in the event until it is dropped.
    if (event->code == DataEvent) {
        auto* e = static_cast<UndoEv2<CarvingVectorGroupData*, CarvingVectorGroupData*>*>(event);
        CarvingVectorGroupData* unused = undone ? e->value1 : e->value2;
        // Undone events drop the new data, the others the old. After A, B and C are set in turn
        // and C is undone, C and A are deleted and B, still in use, is kept.
        if (unused != vectorGroupData)
            delete unused;
        return;
    }
    CarvingGroup::finalize(event, undone);
}
