// Walks over the workspace tree: the order of the full walk and walks that see the tree as it
// was when each list was copied.
#include "dxf/DXFBoard.h"
#include "dxf/DXFConcreteModelIterator.h"
#include "dxf/DXFContainerRecursiveIterator.h"
#include "dxf/DXFFullModelIterator.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFList.h"
#include "dxf/DXFShape.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records each item before calling visit, and calls visit before next(). A visitor that adds items
// therefore changes the tree in mid-walk, while the iterator stands on the current item. Starting
// with first() lets one iterator be walked again.
QList<DXFModelItem*> walk(DXFModelIterator& it, const std::function<void(DXFModelItem*)>& visit = {})
{
    QList<DXFModelItem*> seen;
    for (it.first(); it.isValid(); it.next()) {
        seen.append(it.currentItem());
        if (visit)
            visit(it.currentItem());
    }
    return seen;
}

// The parent lists the new shape as its last child and frees it; the returned pointer is only for
// comparing.
DXFShape* shapeIn(DXFModelItem* parent)
{
    return new DXFShape(new DXFLine(DxfLineData{0, 0, 0, 1, 0, 0}), parent);
}

TEST(DXFModelIterator, EmptyModelYieldsTheTwoLists)
{
    DXFList unassigned(nullptr, QString()), deleted(nullptr, QString());
    // The inner iterator gives the top-level items in the order listed, and the full one goes down
    // into each.
    DXFFullModelIterator it(new DXFConcreteModelIterator({&unassigned, &deleted}));
    EXPECT_EQ(walk(it), (QList<DXFModelItem*>{&unassigned, &deleted}));
}

TEST(DXFModelIterator, FullWalkIsPreOrderPerTopLevelItem)
{
    DXFList unassigned(nullptr, QString()), deleted(nullptr, QString());
    DXFShape* loose = shapeIn(&unassigned);
    DXFBoard board1(nullptr, QString(), DoubleRect{0, 0, 1, 1}, 0, 0);
    DXFBoard board2(nullptr, QString(), DoubleRect{0, 2, 1, 3}, 0, 0);
    DXFShape* before = shapeIn(&board1);
    auto* group = new DXFGroup(&board1, QString());
    DXFShape* inGroup = shapeIn(group);
    // An empty container in the middle: the walk must yield it, find nothing inside, and carry on
    // with its next sibling.
    auto* emptyGroup = new DXFGroup(group, QString());
    DXFShape* afterEmpty = shapeIn(group);
    // Reached only after climbing out of the group, back to the board's own list.
    DXFShape* after = shapeIn(&board1);
    DXFShape* onBoard2 = shapeIn(&board2);
    DXFFullModelIterator it(new DXFConcreteModelIterator({&unassigned, &deleted, &board1, &board2}));
    const QList<DXFModelItem*> expected{&unassigned, loose,      &deleted,   &board1, before,  group,
                                        inGroup,     emptyGroup, afterEmpty, after,   &board2, onBoard2};
    EXPECT_EQ(walk(it), expected);
    // A second walk from first() gives the same.
    EXPECT_EQ(walk(it), expected);
}

TEST(DXFModelIterator, ItemsAddedDuringAWalkAreNotYielded)
{
    DXFBoard board(nullptr, QString(), DoubleRect{0, 0, 1, 1}, 0, 0);
    DXFShape* a = shapeIn(&board);
    auto* group = new DXFGroup(&board, QString());
    DXFShape* b = shapeIn(group);
    DXFContainerRecursiveIterator it(&board);
    const QList<DXFModelItem*> seen = walk(it, [&](DXFModelItem* item) {
        // Each list is copied when its container is reached: the board's at the start, the
        // group's when the group is yielded.
        if (item == a)
            shapeIn(&board);
        if (item == b)
            shapeIn(group);
    });
    // Neither added shape shows up, although each went into a list that was still being walked.
    EXPECT_EQ(seen, (QList<DXFModelItem*>{&board, a, group, b}));
    // Two children from the start and one added, which proves the visitor did run.
    EXPECT_EQ(board.childItems().size(), 3);
}

TEST(DXFModelIterator, EmptyRootYieldsItselfOnly)
{
    DXFGroup group(nullptr, QString());
    DXFContainerRecursiveIterator it(&group);
    EXPECT_EQ(walk(it), (QList<DXFModelItem*>{&group}));
    // A null root is allowed: the iterator is not valid even straight after first().
    DXFContainerRecursiveIterator none(nullptr);
    EXPECT_TRUE(walk(none).isEmpty());
}

} // namespace
