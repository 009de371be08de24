// Group lists, their undoable insertion and removal, and the merged raster.
#include "carving/CarvingGroup.h"

#include "carving/CarvingBoard.h"
#include "carving/GroupIcons.h"

#include "core/Undo.h"
#include "core/UndoEv.h"


#include <limits>
#include <mutex>
#include <new>

// Loaded on the first call and kept until the program ends, so the reference may be held.
const QImage& CarvingGroup::groupIcon()
{
    static const QImage icon = loadGroupIcon(QStringLiteral("group_22.png"));
    return icon;
}

CarvingGroup::CarvingGroup(CarvingBoard* board, int face, CarvingGroup* parentGroup)
    : CarvingGroup(board, face, parentGroup, QStringLiteral("Group"), groupIcon())
{
    // Entering the list comes last, once name and icon are set; without a board the group stays
    // outside any list.
    if (_board)
        moveTo(parentGroup, nullptr);
}

CarvingGroup::CarvingGroup(CarvingBoard* board, int face, CarvingGroup*, const QString& groupName,
                           const QImage& image)
    : CarvingNode(GroupNodeType, board, face)
{
    name = groupName;
    iconImage = image;
}

CarvingGroup::~CarvingGroup()
{
    if (!profileSource)
        takeFromList(false);
    // A child that already has another parent keeps it.
    for (CarvingNode* child : std::as_const(children))
        if (child->parent == this)
            child->parent = nullptr;
    children.clear();
}

bool CarvingGroup::remove(bool recordUndo)
{
    // Works on a copy, since a child may leave the list while being removed. The first refusal
    // stops the work before the group itself goes.
    const QList<CarvingNode*> copy = children;
    for (CarvingNode* child : copy)
        if (!child->remove(recordUndo))
            return false;
    return CarvingNode::remove(recordUndo);
}

bool CarvingGroup::addNode(CarvingNode* node, int index, bool recordUndo)
{
    if (!node)
        return false;
    // A group without a laser operation takes over that of the first node that brings one.
    if (laserSettings.op == LaserSettings::None && node->laserSettings.op != LaserSettings::None)
        setLaserSettings(node->laserSettings, recordUndo);
    int at = index;
    {
        // The lock covers the list change alone: the mutex is not recursive, so it is released
        // before the event and postAdd run.
        std::unique_lock<std::shared_mutex> lock;
        if (_board)
            lock = std::unique_lock(_board->nodeTreeLock());
        if (at < 0 || at > children.size())
            at = static_cast<int>(children.size());
        children.insert(at, node);
    }
    // The event holds the resolved place: appending with -1 to three children records 3.
    if (recordUndo)
        recordEvent(new UndoEv2<CarvingNode*, int>(this, AddEvent, node, at));
    if (_board)
        _board->postAdd(node);
    return true;
}

bool CarvingGroup::takeNode(CarvingNode* node, int index, bool recordUndo)
{
    {
        std::unique_lock<std::shared_mutex> lock;
        if (_board)
            lock = std::unique_lock(_board->nodeTreeLock());
        // Checked under the same lock as the removal, so a stale index cannot take out another
        // node.
        if (index < 0 || index >= children.size() || children[index] != node)
            return false;
        children.removeAt(index);
    }
    if (recordUndo)
        recordEvent(new UndoEv2<CarvingNode*, int>(this, TakeEvent, node, index));
    if (_board)
        _board->postTake(node);
    return true;
}

int CarvingGroup::findNode(const CarvingNode* node) const
{
    // A node stands in one list once. From the back: a node just appended is
    // the one most often looked for (each carving an import places goes after
    // the last one), and a search from the front made that quadratic.
    return static_cast<int>(children.lastIndexOf(const_cast<CarvingNode*>(node)));
}

CarvingNode* CarvingGroup::nodeAt(int index) const
{
    return index >= 0 && index < children.size() ? children[index] : nullptr;
}

void CarvingGroup::makeBuffer(const QRect& rect)
{
    // Both differences are one less than the size, and 64 bits wide to avoid overflow: 100 by 50
    // gives 99 and 49, then 5000 cells. An invalid rectangle gives a negative one and frees the
    // buffers.
    const qint64 w = qint64(rect.right()) - rect.left();
    const qint64 h = qint64(rect.bottom()) - rect.top();
    constexpr qint64 limit = std::numeric_limits<qint32>::max();
    if (w < 0 || h < 0 || w >= limit || h >= limit) {
        bufferRect = QRect();
        heightBuffer.reset();
        tagBuffer.reset();
        return;
    }
    const qint64 cells = (w + 1) * (h + 1);
    if (cells > qint64(std::numeric_limits<size_t>::max() / sizeof(float))) {
        makeBuffer(QRect());
        return;
    }
    const qint64 oldCells = bufferRect.isValid() ? qint64(bufferRect.width()) * bufferRect.height() : -1;
    // Only the count must match, so 50 by 100 reuses the cells of 100 by 50.
    if (heightBuffer && tagBuffer && cells == oldCells) {
        bufferRect = rect;
        return;
    }
    // Freed before allocating, so old and new buffers never take up memory together.
    heightBuffer.reset();
    tagBuffer.reset();
    // Out of memory leaves the group without buffers rather than ending the
    // program; the face render then skips the merge.
    tagBuffer.reset(new (std::nothrow) quint16[size_t(cells)]);
    heightBuffer.reset(new (std::nothrow) float[size_t(cells)]);
    // Both buffers exist or neither does; with one missing the other goes too.
    if (!tagBuffer || !heightBuffer) {
        heightBuffer.reset();
        tagBuffer.reset();
        bufferRect = QRect();
        return;
    }
    bufferRect = rect;
}
