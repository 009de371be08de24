// A vector group: a group of closed figures and text machined as one vector
// job. Only members that divide the area into regions are admitted, and the
// group owns the region data its job is built from.
#pragma once

#include "carving/CarvingGroup.h"

class CarvingVectorGroupData;

class CarvingVectorGroup : public CarvingGroup {
public:
    static constexpr int DataEvent = 325;

    CarvingVectorGroup(CarvingBoard* board, int face, CarvingGroup* parent);
    ~CarvingVectorGroup() override;

    bool undo(UndoEvent* event, bool redo) override;
    void finalize(UndoEvent* event, bool undone) override;
    // Refuses what cannot join (canJoin); otherwise adds as a group does and
    // marks the region data for rebuilding.
    bool addNode(CarvingNode* node, int index, bool recordUndo) override;

    // Closed figures and text join; edge routs, drills, keyholes, unions and
    // groups do not.
    static bool canJoin(const CarvingNode* node);

    // The icon every vector group shares (made once per process).
    static const QImage& vectorGroupIcon();

    // Owned; null when no maker is registered.
    CarvingVectorGroupData* vectorGroupData = nullptr;
    // The group's paths follow the relief surface under it.
    bool conform = false;
};
