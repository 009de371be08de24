// A group of a face tree: an ordered list of nodes (index 0 is the top) that
// the carving list shows as one row, with the merged raster the face render
// builds for it. Groups made by a hole tool remember which tool made them.
#pragma once

#include "carving/CarvingNode.h"

#include <QRect>

#include <memory>

class Carving;

class CarvingGroup : public CarvingNode {
public:
    // Hole tools that build operation groups.
    enum OperationKind { Mortise = 0, Counterbore = 1, Countersink = 2 };

    CarvingGroup(CarvingBoard* board, int face, CarvingGroup* parent);
    // Leaves its list first, and detaches its children (it does not destroy
    // them): a child destroyed later must not look itself up in a freed group.
    ~CarvingGroup() override;

    bool remove(bool recordUndo) override;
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
};
