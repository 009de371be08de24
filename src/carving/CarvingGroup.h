// A group of a face tree: an ordered list of nodes (index 0 is the top) that
// the carving list shows as one row, with the merged raster the face render
// builds for it. Groups made by a hole tool remember which tool made them.
#pragma once

#include "carving/CarvingNode.h"

#include <QRect>

#include <functional>
#include <memory>

class Carving;
class CarvingRecordScope;

class CarvingGroup : public CarvingNode {
public:
    // Hole tools that build operation groups.
    enum OperationKind { Mortise = 0, Counterbore = 1, Countersink = 2 };

    CarvingGroup(CarvingBoard* board, int face, CarvingGroup* parent);
    // Leaves its list first, and detaches its children (it does not destroy
    // them): a child destroyed later must not look itself up in a freed group.
    ~CarvingGroup() override;

    bool remove(bool recordUndo) override;
    // Reads one member of a group record (CarvingNode::load unless a reader
    // is installed for vector groups).
    using MemberReader = CarvingNode* (*)(Fio* fio, CarvingBoard* board, int face, bool allowGroups);

    // The group record (magic 30498, version 1); with a filter, only the
    // children in it (each written whole).
    using CarvingNode::save;
    bool save(Fio* fio, const QList<CarvingNode*>* filter) const override;
    // Null without touching the stream when the magic is not a group's;
    // otherwise reads the rest of the record (null on failure).
    static CarvingGroup* load(Fio* fio, unsigned short magic, unsigned short version, CarvingBoard* board,
                              int face);
    // Inserts at the index (negative: appends); does not set the child's
    // parent (moveTo and the record readers do). Event 303 when asked.
    virtual bool addNode(CarvingNode* node, int index, bool recordUndo);
    // Removes the node when it is at the index; event 304 when asked.
    bool takeNode(CarvingNode* node, int index, bool recordUndo);
    int findNode(const CarvingNode* node) const;
    CarvingNode* nodeAt(int index) const;

    // Sizes the merged raster buffers to the rectangle (inclusive bounds);
    // buffers of an unchanged cell count are reused without clearing. An
    // invalid rectangle frees both.
    void makeBuffer(const QRect& rect);

    // The icon every group shares (made once per process).
    static const QImage& groupIcon();

    // Every carving below the group, depth first in child order.
    QList<Carving*> leafCarvings() const;
    // Scales the group's carvings about its centre to the width (or
    // height); false for a target of 0 or less or an empty group.
    bool scaleDimension(bool byWidth, double target);

    QList<CarvingNode*> children;
    std::unique_ptr<float[]> heightBuffer;
    std::unique_ptr<quint16[]> tagBuffer;
    QRect bufferRect;
    bool expanded = true;
    // Set when a member changed: the merged raster is built again.
    bool changed = true;
    bool operationGroup = false;
    int operationKind = Mortise;

protected:
    // For vector groups, which enter their list after setting their own name.
    CarvingGroup(CarvingBoard* board, int face, CarvingGroup* parent, const QString& name, const QImage& icon);

    // The fields both group records hold under the same flag bits: the name,
    // the tree's expanded and selected marks, the clip type and the laser
    // settings. The flags they set, their read back, and the name and clip
    // type that follow the members.
    unsigned int sharedRecordFlags() const;
    void takeSharedRecordFlags(unsigned int flags);
    bool writeNameAndClip(Fio* fio, unsigned int flags) const;
    bool readNameAndClip(Fio* fio, unsigned int flags);

    // The record both kinds of group write: the head and tag, then, new to the
    // stream, the flags, the merge type, the members, the name and clip type,
    // what kindData writes (a kind's own data, may be empty) and the laser
    // settings.
    bool saveRecord(Fio* fio, unsigned short magic, unsigned short version, unsigned int flags,
                    const QList<CarvingNode*>& members, const std::function<bool()>& kindData) const;
    // Its reading, in the order of the record. loadRecord checks the head
    // (the kind's magic, a version no newer than `newest`, the nesting) and
    // reads the tag: null on failure, the group read before under it, or what
    // body makes of a new group of kind G on the board, registered with the
    // stream and the record level. The flags, merge type and member count
    // (false on failure or a count below 0); one member, refused when it
    // already sits in a list, else placed with this group as its parent for
    // the caller to file; the laser settings last, after which the group
    // counts as made fresh.
    template <class G>
    static G* loadRecord(Fio* fio, unsigned short magic, unsigned short version, unsigned short kind,
                         unsigned short newest, CarvingBoard* board, int face,
                         const std::function<G*(G* group, CarvingRecordScope& scope)>& body);
    bool readRecordFields(Fio* fio, unsigned int* flags, int* count);
    CarvingNode* readRecordMember(Fio* fio, CarvingBoard* board, int face, MemberReader reader);
    bool finishRecord(Fio* fio, unsigned int flags);
};
