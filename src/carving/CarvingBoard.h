// What the carving tree needs of the board document that holds it: the six
// face root lists and their lock, selection and change announcements, the
// sizes and settings carvings read, the machine program builder while
// compiling, and the raster tools that cut a face's height field. The board
// implements it; vertex needs (history, units, fixed points) come from
// VertexBoard.
#pragma once

#include "constraints/VertexBoard.h"

#include <QString>

#include <cstddef>
#include <shared_mutex>

class Bit;
class Board;
class LaserMaterial;
class CarvingNode;
class CarvingScript;
class Vertex;

// A run of unit cells of one row: x0 .. x1 of row y.
struct CellRun {
    int y;
    int x0;
    int x1;
};

class CarvingBoard : public VertexBoard {
public:
    // ---- Root lists (one per face) ----
    // Inserts a node into the root list of its face (negative index: append),
    // under the node-tree write lock; records board event 600 when asked.
    virtual bool addNode(CarvingNode* node, int index, bool recordUndo) = 0;
    // Removes the node when the root list of its face holds it at the index;
    // records board event 601 when asked and calls postTake.
    virtual bool takeNode(CarvingNode* node, int index, bool recordUndo) = 0;
    // The node's index in the root list of its face, -1 when absent.
    virtual int findNode(const CarvingNode* node) const = 0;
    // The root node at the index; null outside the list.
    virtual CarvingNode* nodeAt(int face, int index) const = 0;
    // The read-write lock over the six face trees; writers hold it around a
    // list change alone, the render pass reads under it. A lock of the C++
    // library, which the thread checker sees as well.
    virtual std::shared_mutex& nodeTreeLock() = 0;

    // ---- Announcements ----
    // After a node joined a group: counts a selected carving into the
    // selection state and tells that a node was inserted.
    virtual void postAdd(CarvingNode* node) = 0;
    // After a node left a list: marks overlapping carvings dirty and tells
    // that a node was removed.
    virtual void postTake(CarvingNode* node) = 0;
    // The node's shown information changed.
    virtual void infoChanged(CarvingNode* node) = 0;
    // Counts a selection change (one selection signal per event loop turn).
    virtual void incSelectState() = 0;
    // Set by every handled node or carving undo: the view renders again.
    virtual void setNeedsRender() = 0;
    // Work posted to the GUI thread is about to edit a carving: renders that
    // read the carvings meanwhile are cancelled and joined. False while a
    // render the program waits for in line reads them: the edit waits.
    virtual bool settleRendersForEdit() { return true; }
    // Takes over a node that no history can bring back any more: its removal
    // can no longer be undone, or its entry into the tree no longer redone.
    virtual void discardNode(CarvingNode* node) = 0;

    // ---- Sizes and settings ----
    // The board's thickness as seen from the face, in board units.
    virtual double faceDepth(int face) const = 0;
    virtual bool isRotary() const = 0;
    // The bit relief patterns are carved with; null when none is set.
    virtual Bit* patternBit() const = 0;
    // Defaults of new cuts: tab height class and minimum tab count.
    virtual int defaultTabHeight() const = 0;
    virtual int defaultMinimumTabs() const = 0;
    // The material of a board in laser mode (the stock defaults otherwise).
    virtual const LaserMaterial& laserMaterial() const = 0;
    // The machine program builder, set only while the board is compiled.
    virtual CarvingScript* script() const = 0;
    // The name of the machine the board is meant for (core/TargetNames.h);
    // empty when none is known.
    virtual QString machineTargetName() const { return QString(); }
    // The board as the bit library counts the boards that use a bit; null
    // when the board takes no part in that count.
    virtual Board* bitBoard() const { return nullptr; }
    // Cut depth limits: the roughing bit (null when none), a racing-car body
    // board, and the depth limit an old board record carried (0: none).
    virtual Bit* roughBit() const { return nullptr; }
    virtual bool isDragster() const { return false; }
    virtual double legacyDepthLimit() const { return 0; }
    // A record read a vertex on the same spot as the one before it.
    virtual void flagDuplicateVertex(Vertex* vertex) { (void)vertex; }
    // Relief placement and the transformed relief: laser edit mode (new
    // reliefs get no feather), fourth-axis work (flattening wraps along the
    // height) and a board built to preview a pattern trajectory.
    virtual bool inLaserEditMode() const { return false; }
    virtual bool fourthAxisWork() const { return false; }
    virtual bool previewsTrajectory() const { return false; }

    // ---- Raster tools (whole board units; depths in whole units unless said) ----
    virtual void rout(int x, int y, int depth, int id, Bit* bit, int face) = 0;
    // The depth in sixteenths of a unit, the footprint at the face's subsampling.
    virtual void routScaled(int x, int y, int depth16, int id, Bit* bit, int face) = 0;
    virtual void drill(int x, int y, int depth, int radius, int id, int face) = 0;
    virtual void keyhole(int x0, int y0, Bit* bit, int x1, int y1, Bit* cutOutBit, int depth, int id,
                         int face) = 0;
    virtual void edgeRout(int start, int length, int depth, Bit* bit, int edge, int inset, int id) = 0;
    // Floor depth of a pocket at the cell, in sixteenths (0: none).
    virtual int pocketFloorZ(int x, int y) const = 0;
    // Lowest snapshot depth within the radius; 1e9 or more means none.
    virtual double zDepthCacheFloor(int x, int y, int radius, int face) = 0;

    // ---- What a carving's render reads of the face ----
    // The clearance (inch) a conforming bit keeps above the floor it rides.
    static constexpr double FEATHER_ABOVE = 0.04;
    // Board units per stored cell of the face grids (a power of two).
    virtual int cellFactor() const { return 1; }
    // The height snapshot the face render took before the carvings cut, at
    // the unit cell, in sixteenths; 0 where there is none.
    virtual float snapshotDepth(int, int, int) const { return 0; }
    // The face's present depth at the unit cell, in sixteenths (-1 through);
    // 0 outside the face.
    virtual float cellDepth(int, int, int) const { return 0; }
    // The present depths of the cells of the runs, run after run, into out
    // (one value a cell, as cellDepth answers it): a whole path's cells in
    // one call instead of one call a cell.
    virtual void cellDepths(int face, const CellRun* runs, size_t count, float* out) const
    {
        for (size_t i = 0; i < count; ++i)
            for (int x = runs[i].x0; x <= runs[i].x1; ++x)
                *out++ = cellDepth(face, x, runs[i].y);
    }
    // Whether the working resolution changed since the last render.
    virtual bool resolutionChangedSinceRender() const { return false; }
};
