// The relief compositor: puts a list of carving-tree nodes into render order
// and merges each one's relief into a destination grid (a face's maps or a
// group's buffer) by its merge and clip type. A group renders its children
// into a buffer of its own first and merges that as one layer.
#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <atomic>
#include <functional>

class Board;
class CarvingNode;

// A node list sorted once into render order: plain merges first, each
// clipped variant right after its unclipped class, additive and subtractive
// late, equal classes in list order.
class SortedNodeList {
public:
    QList<CarvingNode*> nodes;
    QHash<CarvingNode*, qint64> keys;

    // The order class of a merge type (1 to 13; others 11), plus 1 when clipped.
    static int orderClass(int mergeType, int clipType);
    void sort();
};

// Where a layer goes. z and owner address the destination's row
// startRow >> shift; a unit point (x, y) relative to the origin lies in cell
// ((y >> shift) - (startRow >> shift)) * rowLength + (x >> shift).
struct LayerTarget {
    Board* board = nullptr;
    float* z = nullptr;
    quint16* owner = nullptr;
    int originX = 0;
    int originY = 0;
    int width = 0;
    int endRow = 0;
    int factor = 1;
    float* minOut = nullptr;
    float* maxOut = nullptr;
    bool useSource = false;
    int rowLength = -1; // -1: the width
    int shift = 0;
    int startRow = 0;
    // Asked between nodes and before each row; once it answers true the
    // merge stops where it is and the destination is left half-made, for
    // the caller to throw away. Null: the merge runs to its end.
    const std::function<bool()>* stop = nullptr;
};

namespace LayerMerge {
enum Filter { AllNodes = 0, NoLaserOnly = 1, LaserOnly = 2 };

// The node is a carving worked with a laser bit, or a non-empty group whose
// children all are.
bool entirelyLaser(const CarvingNode* node);
// The node is such a carving, or a group with a child that contains one.
bool containsLaser(const CarvingNode* node);

// The time spent having carvings transform their reliefs for a merge, and
// the bytes of the reliefs they gave, since the counters were last set to 0
// (the face walk does so before its milling layer). Shared by the process,
// for the phase log only.
extern std::atomic<qint64> transformedMs;
extern std::atomic<qint64> transformedBytes;

void renderLayer(const QList<CarvingNode*>& nodes, const LayerTarget& target, int filter);
// The target's stop was asked for (never with no stop).
inline bool stopped(const LayerTarget& target)
{
    return target.stop && (*target.stop)();
}
// Merges one node whose raster lies at (x, y) relative to the target's origin.
void mergeLayer(CarvingNode* node, const LayerTarget& target, int x, int y);
} // namespace LayerMerge
