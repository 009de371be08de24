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

    // Hands the nodes to the region data, which moves them in and builds
    // the regions.
    bool init(const QList<CarvingNode*>& nodes);
    // Replaces the region data (event 325); the old data lives on in the event.
    void setData(CarvingVectorGroupData* data);

    // The record (magic 30311, version 2). Members are written with their own
    // save and read through the member reader: the node record dispatcher
    // unless another is installed.
    bool save(Fio* fio) const override;
    // With a filter (a clipboard payload) the group is written as a plain
    // group record of its group fields and all its children.
    bool save(Fio* fio, const QList<CarvingNode*>* filter) const override;
    static void setMemberReader(MemberReader reader);
    // Null when the magic is not a vector group's (nothing more is read) or
    // the record fails (the stream carries the error).
    static CarvingVectorGroup* load(Fio* fio, unsigned short magic, unsigned short version, CarvingBoard* board,
                                    int face);
    // Members a record held that may not join: once the group is in its list,
    // they are put right after it in the same list (no undo).
    void placeRefusedMembers();

    // Closed figures and text join; edge routs, drills, keyholes, unions and
    // groups do not.
    static bool canJoin(const CarvingNode* node);

    // The icon every vector group shares (made once per process).
    static const QImage& vectorGroupIcon();

    // Owned; null when no maker is registered.
    CarvingVectorGroupData* vectorGroupData = nullptr;
    // Transient: a member changed, so the face render rebuilds the region
    // data, with rebuildingData set while it does.
    bool dataStale = true;
    bool rebuildingData = false;
    // The group's paths follow the relief surface under it.
    bool conform = false;
    // Set by the face render when a conforming path reaches deeper than its
    // bit or the board allows.
    bool tooDeep = false;
    // Read from a record but refused by the membership rule; owned until
    // placed.
    QList<CarvingNode*> refusedMembers;
};
