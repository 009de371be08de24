// A board for carving tree tests: six faces with their root lists and fixed
// centre-line points, the node-tree lock, an undo history whose root-list
// events (600 add, 601 take) the board undoes itself, and counters of what
// the tree announced.
#pragma once

#include "carving/CarvingBoard.h"
#include "carving/CarvingNode.h"
#include "carving/LaserMaterial.h"

#include "constraints/ConsPoint.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "core/UndoTarget.h"


#include <array>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

// Answers the tree's questions from plain public fields that a test sets beforehand, and turns its
// notifications into counters that a test reads afterwards. Adding or taking a root node changes
// the face's list under the exclusive tree lock, then records an event if asked, and announces the
// change last. Undoing or redoing such an event comes back through the same two methods with
// recording off. The routing calls do nothing, so a test sees only what happens to the tree.
class TestBoard : public CarvingBoard, public UndoTarget {
public:
    explicit TestBoard(double width = 1536, double height = 1024) : w(width), h(height)
    {
        // The points are computed once from the constructor's size, so changing w or h later does
        // not move them. By default TopCentre is (768, 0) and RightMiddle is (1536, 512).
        for (auto& p : points) {
            p[Origin] = std::make_unique<ConsPoint>(0, 0, true);
            p[TopCentre] = std::make_unique<ConsPoint>(w / 2, 0, true);
            p[BottomCentre] = std::make_unique<ConsPoint>(w / 2, h, true);
            p[LeftMiddle] = std::make_unique<ConsPoint>(0, h / 2, true);
            p[RightMiddle] = std::make_unique<ConsPoint>(w, h / 2, true);
        }
    }

    // VertexBoard
    Undo* undoHistory() const override { return history.get(); }
    float unitsPerInch() const override { return upi; }
    void setModified() override { modified = true; }
    bool refreshSuppressed() const override { return false; }
    double faceWidth(int) const override { return w; }
    double faceHeight(int) const override { return h; }
    ConsPoint* fixedPoint(int face, FixedPoint which) const override { return points.at(face)[which].get(); }

    // Root lists
    bool addNode(CarvingNode* node, int index, bool recordUndo) override
    {
        QList<CarvingNode*>& list = roots[node->face()];
        int at = index;
        {
            // The inner block ends the lock before the history and postAdd run. A shared_mutex is
            // not recursive, so code reached from there could not take it again on this thread.
            const std::unique_lock lock(treeLock);
            // An index outside the list means append: with three nodes, both -1 and 7 become 3.
            // The event stores this corrected position, because undo later takes the node from
            // exactly there.
            if (at < 0 || at > list.size())
                at = static_cast<int>(list.size());
            list.insert(at, node);
        }
        if (recordUndo)
            history->add(new UndoEv2<CarvingNode*, int>(this, 600, node, at), true);
        postAdd(node);
        return true;
    }
    bool takeNode(CarvingNode* node, int index, bool recordUndo) override
    {
        QList<CarvingNode*>& list = roots[node->face()];
        {
            const std::unique_lock lock(treeLock);
            // The node must stand at exactly this index. A mismatch returns before anything is
            // recorded or announced, so the history and the counters stay as they were.
            if (index < 0 || index >= list.size() || list[index] != node)
                return false;
            list.removeAt(index);
        }
        if (recordUndo)
            history->add(new UndoEv2<CarvingNode*, int>(this, 601, node, index), true);
        postTake(node);
        return true;
    }
    int findNode(const CarvingNode* node) const override
    {
        // A null node or a face outside 0 to 5 gives -1, the same answer as a node that is not in
        // its face's list.
        if (!node || node->face() < 0 || node->face() > 5)
            return -1;
        return static_cast<int>(roots[node->face()].indexOf(const_cast<CarvingNode*>(node)));
    }
    CarvingNode* nodeAt(int face, int index) const override
    {
        // A bad index gives null, but a bad face makes at() throw std::out_of_range.
        const QList<CarvingNode*>& list = roots.at(face);
        return index >= 0 && index < list.size() ? list[index] : nullptr;
    }
    std::shared_mutex& nodeTreeLock() override { return treeLock; }

    void postAdd(CarvingNode*) override { ++added; }
    void postTake(CarvingNode* node) override
    {
        ++taken;
        lastTaken = node;
    }
    void infoChanged(CarvingNode*) override { ++infoChanges; }
    void incSelectState() override { ++selectChanges; }
    void setNeedsRender() override { needsRender = true; }
    // The fixtures own every node they make: a discarded one is only noted.
    void discardNode(CarvingNode* node) override { discarded.append(node); }

    double faceDepth(int) const override { return 96; }
    bool isRotary() const override { return rotary; }
    Bit* patternBit() const override { return bit; }
    int defaultTabHeight() const override { return 2; }
    int defaultMinimumTabs() const override { return 4; }
    const LaserMaterial& laserMaterial() const override { return material; }
    CarvingScript* script() const override { return activeScript; }
    bool inLaserEditMode() const override { return laserEdit; }
    bool fourthAxisWork() const override { return fourthAxis; }

    void rout(int, int, int, int, Bit*, int) override {}
    void routScaled(int, int, int, int, Bit*, int) override {}
    void drill(int, int, int, int, int, int) override {}
    void keyhole(int, int, Bit*, int, int, Bit*, int, int, int) override {}
    void edgeRout(int, int, int, Bit*, int, int, int) override {}
    int pocketFloorZ(int, int) const override { return 0; }
    double zDepthCacheFloor(int, int, int, int) override { return 1e9; }

    // The board's own root-list events.
    bool undo(UndoEvent* event, bool redo) override
    {
        // The cast is unchecked, so every event recorded with this board as target must be a
        // UndoEv2 of node and index.
        auto* e = static_cast<UndoEv2<CarvingNode*, int>*>(event);
        // Redoing 600 or undoing 601 adds; undoing 600 or redoing 601 takes. For 601 with redo
        // false, both sides are false, so add is true.
        const bool add = (event->code == 600) == redo;
        // Recording stays off, or replaying an event would put a new one into the history.
        return add ? addNode(e->value1, e->value2, false) : takeNode(e->value1, e->value2, false);
    }

    QList<CarvingNode*>& root(int face = 0) { return roots[face]; }

    double w;
    double h;
    float upi = 128.0f;
    bool modified = false;
    bool rotary = false;
    bool needsRender = false;
    Bit* bit = nullptr;
    // Set while a test compiles the board.
    CarvingScript* activeScript = nullptr;
    bool laserEdit = false;
    bool fourthAxis = false;
    LaserMaterial material;
    int added = 0;
    int taken = 0;
    int infoChanges = 0;
    int selectChanges = 0;
    CarvingNode* lastTaken = nullptr;
    QList<CarvingNode*> discarded;
    std::array<QList<CarvingNode*>, 6> roots;
    std::array<std::array<std::unique_ptr<ConsPoint>, 5>, 6> points;
    // Only addNode and takeNode lock this themselves; findNode and nodeAt read the lists without
    // it.
    std::shared_mutex treeLock;
    // Declared last: destroyed first, while the board can still be asked.
    std::unique_ptr<Undo> history = std::make_unique<Undo>(100);
};
