// The node tree: moves within and between lists, refusals, selection runs,
// flags with their undo, laser settings inheritance, merged-raster buffers
// and destruction in any order.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds small trees of carvings and groups on a TestBoard, then checks both where the nodes end
// up and what the board's history recorded. Tests that use undo set check points around a change,
// so that one undo takes back just that change. Nodes created through the helpers belong to the
// fixture, while the board and the groups refer to them by plain pointer. Tests that delete nodes
// themselves therefore create them without the helpers.
class NodeTree : public ::testing::Test {
protected:
    // Nodes are made at the top of their list, so make them bottom first.
    Carving* carving(CarvingGroup* into = nullptr, int face = 0)
    {
        // The constructor already puts the node at the top of the board's root list, so a carving
        // meant for a group is created as a root and then moved in. The null second argument of
        // moveTo means the top of the target list.
        auto* c = new Carving(&board, face, Carving::VectorOutline);
        if (into) {
            EXPECT_TRUE(c->moveTo(into, nullptr));
        }
        owned.emplace_back(c);
        return c;
    }
    CarvingGroup* group(CarvingGroup* into = nullptr, int face = 0)
    {
        // Unlike a carving, a group takes its parent in the constructor and needs no separate
        // move.
        auto* g = new CarvingGroup(&board, face, into);
        owned.emplace_back(g);
        return g;
    }
    int events() const { return static_cast<int>(board.history->events.size()); }
    // Where a node sits: its list (null for a root), index and parent.
    struct Place {
        CarvingGroup* parent;
        int index;
        bool operator==(const Place&) const = default;
    };
    Place place(CarvingNode* n) const
    {
        // The index comes from whichever list holds the node; findNode gives -1 if it is not
        // there. Comparing two Places thus shows a change of list as well as a change of order.
        return Place{n->parent, n->parent ? n->parent->findNode(n) : board.findNode(n)};
    }

    TestBoard board;
    // Destroyed before the board, newest first.
    std::vector<std::unique_ptr<CarvingNode>> owned;
    void TearDown() override
    {
        // Newest first, so a member created after its group is destroyed while that group still
        // exists.
        while (!owned.empty())
            owned.pop_back();
    }
};

TEST_F(NodeTree, NewNodesEnterAtTheTopOfTheirList)
{
    Carving* b = carving();
    Carving* a = carving();
    ASSERT_EQ(board.root().size(), 2);
    EXPECT_EQ(board.root()[0], a);
    EXPECT_EQ(board.root()[1], b);
    EXPECT_EQ(a->nextSibling(), b);
    EXPECT_EQ(b->prevSibling(), a);
    EXPECT_EQ(a->prevSibling(), nullptr);
    EXPECT_EQ(b->nextSibling(), nullptr);

    CarvingGroup* g = group();
    EXPECT_EQ(g->name, QStringLiteral("Group"));
    EXPECT_EQ(g->icon().size(), QSize(24, 24));
    EXPECT_EQ(board.root()[0], g);
}

TEST_F(NodeTree, RefusedMovesChangeAndRecordNothing)
{
    CarvingGroup* outer = group();
    CarvingGroup* inner = group(outer);
    Carving* c = carving(inner);
    Carving* other = carving(nullptr, 1);
    CarvingGroup* elsewhere = group(nullptr, 1);
    // Stands in the root list of the same face, so it can serve as a valid node that is not among
    // outer's children.
    Carving* rootNode = carving();

    struct Case {
        const char* label;
        CarvingNode* node;
        CarvingGroup* target;
        CarvingNode* after;
        bool recordsNothing;
    };
    // Each row breaks one rule of moveTo. A group placed inside itself or its descendant would
    // form a cycle, and a move may not cross from face 0 to face 1, whether through the target or
    // through the node to follow.
    const Case cases[] = {
        {"group into itself", outer, outer, nullptr, true},
        {"group into its descendant", outer, inner, nullptr, true},
        {"after itself", c, inner, c, true},
        {"group on another face", c, elsewhere, nullptr, true},
        {"after a node of another face", c, nullptr, other, true},
        // Fails after the check point: rolled back, not recorded.
        {"after a node not in the target list", c, outer, rootNode, false},
    };
    for (const Case& k : cases) {
        const Place before = place(k.node);
        const int count = events();
        EXPECT_FALSE(k.node->moveTo(k.target, k.after)) << k.label;
        // A refusal must leave the node in its old list at its old index, which also covers the
        // row that is rolled back after starting.
        EXPECT_EQ(place(k.node), before) << k.label;
        if (k.recordsNothing) {
            EXPECT_EQ(events(), count) << k.label;
        }
    }
}

TEST_F(NodeTree, MoveToTopOfTheFirstNodeRecordsTakeAndAdd)
{
    carving();
    Carving* first = carving();
    board.history->checkPoint(QStringLiteral("step"));
    // Counted after the check point, so the two events of the move sit at exactly count and count
    // + 1.
    const int count = events();
    // The node is already first, yet the move still runs in full: taken out (601), then added
    // (600).
    first->moveToTop();
    EXPECT_EQ(board.root()[0], first);
    ASSERT_EQ(events(), count + 2);
    EXPECT_EQ(board.history->events[count]->code, 601);
    EXPECT_EQ(board.history->events[count + 1]->code, 600);
}

TEST_F(NodeTree, MoveToBottomOfTheLastNodeChangesNothing)
{
    Carving* last = carving();
    Carving* first = carving();
    const int count = events();
    // Being last already makes this a no-op, in contrast to moveToTop on the first node, which
    // records its two events.
    last->moveToBottom();
    EXPECT_EQ(events(), count);
    EXPECT_EQ(board.root().last(), last);
    // With two nodes, sending the first to the bottom swaps them.
    first->moveToBottom();
    EXPECT_EQ(board.root().last(), first);
    EXPECT_EQ(board.root().first(), last);
}

TEST_F(NodeTree, UndoOfAMoveRestoresIndexAndParent)
{
    carving();
    Carving* c = carving();
    carving();
    CarvingGroup* g = group();
    Carving* member = carving(g);
    board.history->checkPoint(QStringLiteral("before"));
    // The root list is now the group, a carving, c, a carving, so c stands at index 2. Undo has to
    // restore that middle position, which simply adding c at the top or bottom would miss.
    const Place before = place(c);

    // Following member, which is at index 0, puts c at index 1 of the group.
    ASSERT_TRUE(c->moveTo(g, member));
    board.history->checkPoint(QStringLiteral("Move"));
    EXPECT_EQ(c->parent, g);
    EXPECT_EQ(g->findNode(c), 1);
    EXPECT_EQ(board.findNode(c), -1);

    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_EQ(place(c), before);
    EXPECT_EQ(g->findNode(c), -1);

    ASSERT_TRUE(board.history->redo(nullptr));
    EXPECT_EQ(c->parent, g);
    EXPECT_EQ(g->findNode(c), 1);
    EXPECT_TRUE(board.needsRender);
}

TEST_F(NodeTree, ANewNodeMovedInRecordsItsEntry)
{
    // Without a board the constructor has no list to enter. The node therefore joins the tree at
    // moveTo, which must record the entry so that undo can take it out again.
    auto* c = new Carving(nullptr, 0, Carving::VectorOutline);
    c->setBoard(&board);
    owned.emplace_back(c);
    ASSERT_TRUE(c->moveTo(nullptr, nullptr));
    EXPECT_EQ(board.history->events.last()->code, CarvingNode::EnteredTreeEvent);
}

TEST_F(NodeTree, ThreeSelectionChangesInOneStepLeaveOneEvent)
{
    Carving* c = carving();
    board.history->checkPoint(QStringLiteral("step"));
    const int count = events();
    // Within one step the changes fold into a single event that keeps the newest value in value1
    // and the value from before the step in value2: false, true, false, true leaves true and
    // false. The board is still told of all three changes.
    c->setSelected(true, true);
    c->setSelected(false, true);
    c->setSelected(true, true);
    ASSERT_EQ(events(), count + 1);
    auto* e = dynamic_cast<UndoEv2<bool, bool>*>(board.history->find(c, CarvingNode::SelectEvent, true));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->value1);
    EXPECT_FALSE(e->value2);
    EXPECT_EQ(board.selectChanges, 3);

    const int changes = board.selectChanges;
    // Setting the present value is ignored, and a node that is not selectable refuses a change
    // even when it would clear the selection.
    c->setSelected(true, true);
    c->selectable = false;
    c->setSelected(false, true);
    EXPECT_TRUE(c->selected);
    EXPECT_EQ(board.selectChanges, changes);
    EXPECT_EQ(events(), count + 1);
}

// Each node edit undoes to the value before and redoes to the value after.
TEST_F(NodeTree, EveryFlagEditUndoesAndRedoes)
{
    Carving* c = carving();
    LaserSettings cut;
    cut.op = LaserSettings::Cut;
    // read turns each property into an int, so one loop can compare enums and flags alike.
    struct Edit {
        const char* label;
        std::function<void()> apply;
        std::function<int()> read;
    };
    const Edit edits[] = {
        {"merge", [&] { c->setMergeType(CarvingNode::MergeSubtractive); }, [&] { return c->mergeType; }},
        {"clip", [&] { c->setClipType(CarvingNode::ClipExclusive); }, [&] { return int(c->clipType); }},
        {"hide", [&] { c->hide(true, true); }, [&] { return int(c->hidden); }},
        {"lock", [&] { c->lock(true, true); }, [&] { return int(c->locked); }},
        {"laser", [&] { c->setLaserSettings(cut, true); }, [&] { return c->laserSettings.op; }},
        {"select", [&] { c->setSelected(true, true); }, [&] { return int(c->selected); }},
    };
    for (const Edit& e : edits) {
        // Closes off the previous row, so the undo below reverts this edit alone. Each row ends
        // redone, which means later edits run on a node that already carries the earlier ones; the
        // select row, for example, works on a hidden and locked carving.
        board.history->checkPoint(QStringLiteral("before"));
        const int before = e.read();
        e.apply();
        const int after = e.read();
        // Without a real change, the undo and redo checks would pass while proving nothing.
        EXPECT_NE(before, after) << e.label;
        board.history->checkPoint(QStringLiteral("edit"));
        ASSERT_TRUE(board.history->undo(nullptr, false)) << e.label;
        EXPECT_EQ(e.read(), before) << e.label;
        ASSERT_TRUE(board.history->redo(nullptr)) << e.label;
        EXPECT_EQ(e.read(), after) << e.label;
    }
}

TEST_F(NodeTree, UnchangedValuesRecordNothing)
{
    Carving* c = carving();
    const int count = events();
    // These are the values a new carving starts with, so each setter must return before it
    // records.
    c->setMergeType(CarvingNode::MergeNone);
    c->setClipType(CarvingNode::ClipNone);
    c->hide(false, true);
    c->lock(false, true);
    c->setLaserSettings(LaserSettings(), true);
    c->setSelected(false, true);
    EXPECT_EQ(events(), count);
}

TEST_F(NodeTree, ACutMemberGivesAGroupWithoutSettingsItsSettings)
{
    CarvingGroup* g = group();
    CarvingGroup* set = group();
    LaserSettings etch;
    etch.op = LaserSettings::Etch;
    set->setLaserSettings(etch, false);
    Carving* c = carving();
    LaserSettings cut;
    cut.op = LaserSettings::Cut;
    c->setLaserSettings(cut, false);

    // The group has no laser settings of its own, so it takes over Cut from the incoming carving.
    // The group's change is recorded as its own LaserEvent, so it can be undone.
    ASSERT_TRUE(c->moveTo(g, nullptr));
    EXPECT_EQ(g->laserSettings.op, LaserSettings::Cut);
    EXPECT_NE(board.history->find(g, CarvingNode::LaserEvent, false), nullptr);

    // This group already has Etch and keeps it. The carving's own Cut no longer decides the
    // result, because the search for the owner favours the outer node.
    ASSERT_TRUE(c->moveTo(set, nullptr));
    EXPECT_EQ(set->laserSettings.op, LaserSettings::Etch);
    // The outermost node with settings of its own wins.
    EXPECT_EQ(c->laserSettingsOwner(), set);
    EXPECT_EQ(c->effectiveLaserSettings().op, LaserSettings::Etch);
}

TEST_F(NodeTree, LockedAndSelectedFollowTheAncestors)
{
    CarvingGroup* g = group();
    Carving* c = carving(g);
    EXPECT_FALSE(c->lockedEffective());
    // Locking the group does not touch the carving's own flag; lockedEffective finds the lock by
    // looking at the ancestors.
    g->lock(true, false);
    EXPECT_TRUE(c->lockedEffective());
    EXPECT_FALSE(c->groupSelected());
    g->setSelected(true, false);
    EXPECT_TRUE(c->groupSelected());
    // groupSelected asks about ancestors only, so a selected root group answers false for itself.
    EXPECT_FALSE(g->groupSelected());
    EXPECT_TRUE(c->isChildOf(g));
}

TEST_F(NodeTree, RemovingAGroupRemovesItsChildrenAndUndoPutsThemBack)
{
    CarvingGroup* g = group();
    Carving* a = carving(g);
    Carving* b = carving(g);
    board.history->checkPoint(QStringLiteral("before"));
    // Removal empties the children list too, so undo has to refill it in the old order: b was
    // created last and stands first.
    ASSERT_TRUE(g->remove(true));
    board.history->checkPoint(QStringLiteral("Delete"));
    EXPECT_TRUE(g->children.isEmpty());
    EXPECT_EQ(board.findNode(g), -1);
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_EQ(board.findNode(g), 0);
    EXPECT_EQ(g->children, (QList<CarvingNode*>{b, a}));
}

// The history hands a node to the board once it can no longer bring it back:
// a removal it can no longer undo, or an entry into the tree it can no longer
// redo. A node that stands in a list again is not handed over.
TEST_F(NodeTree, TheBoardGetsOnlyTheNodesNoHistoryCanBringBack)
{
    Undo& h = *board.history;
    auto step = [&](const char* label) { h.checkPoint(QString::fromLatin1(label)); };
    // run builds one situation and returns the node to look for; discarded says whether the board
    // should receive it when the history is cleared.
    struct Row {
        const char* label;
        std::function<CarvingNode*()> run;
        bool discarded;
    };
    const Row rows[] = {
        {"a removal in effect",
         [&] {
             Carving* c = carving();
             step("Delete");
             EXPECT_TRUE(c->remove(true));
             return c;
         },
         true},
        {"an undone removal",
         [&] {
             Carving* c = carving();
             // Undo puts the carving back in its list, so clearing the history must not hand over
             // a node that is in use.
             step("before");
             EXPECT_TRUE(c->remove(true));
             step("Delete");
             EXPECT_TRUE(h.undo(nullptr, false));
             return c;
         },
         false},
        {"an undone creation",
         [&] {
             // This check point comes before the constructor, so the undone step contains the
             // entry into the tree. Afterwards the carving stands in no list and redo is its only
             // way back, which clearing the history removes.
             step("before");
             Carving* c = carving();
             step("New");
             EXPECT_TRUE(h.undo(nullptr, false));
             EXPECT_EQ(board.findNode(c), -1);
             return c;
         },
         true},
        {"a removed carving moved back in",
         [&] {
             Carving* c = carving();
             step("Delete");
             EXPECT_TRUE(c->remove(true));
             // The removal is still recorded and not undone, but the node is in the root list
             // again. The decision thus depends on where the node stands and not on the removal
             // event alone.
             EXPECT_TRUE(c->moveTo(nullptr, nullptr));
             return c;
         },
         false},
        {"a removed group's carving",
         [&] {
             CarvingGroup* g = group();
             Carving* c = carving(g);
             step("Delete");
             // The carving is not removed by a call of its own; it must be handed over because its
             // group's removal took it out.
             EXPECT_TRUE(g->remove(true));
             return c;
         },
         true},
        {"a carving that stays", [&] { return carving(); }, false},
    };
    for (const Row& row : rows) {
        // Clearing the history can itself hand over nodes from the previous row, so discarded is
        // emptied after it and not before. The second clear, after run, is the one under test.
        h.clear();
        board.discarded.clear();
        CarvingNode* node = row.run();
        h.clear();
        EXPECT_EQ(board.discarded.contains(node), row.discarded) << row.label;
    }
}

TEST_F(NodeTree, MakeBufferReusesAndFrees)
{
    CarvingGroup* g = group();
    // QRect built from two corners includes both, so this is 10 by 20 = 200 cells. The later
    // rectangle, (5,5) to (24,14), is 20 by 10, again 200.
    g->makeBuffer(QRect(QPoint(0, 0), QPoint(9, 19)));
    ASSERT_TRUE(g->heightBuffer && g->tagBuffer);
    // The raw addresses are kept for comparison: equal addresses later show that nothing was
    // allocated anew.
    const float* heights = g->heightBuffer.get();
    const quint16* tags = g->tagBuffer.get();
    // Same cell count, other shape: the buffers stay.
    g->makeBuffer(QRect(QPoint(5, 5), QPoint(24, 14)));
    EXPECT_EQ(g->heightBuffer.get(), heights);
    EXPECT_EQ(g->tagBuffer.get(), tags);
    EXPECT_EQ(g->bufferRect, QRect(QPoint(5, 5), QPoint(24, 14)));
    // An empty rectangle frees both.
    g->makeBuffer(QRect());
    EXPECT_FALSE(g->heightBuffer);
    EXPECT_FALSE(g->tagBuffer);
    EXPECT_TRUE(g->bufferRect.isNull());
}

TEST_F(NodeTree, AGroupDestroyedBeforeItsChildrenDetachesThem)
{
    // Neither node goes into owned, because the test deletes both and a unique_ptr would delete
    // them a second time.
    auto* g = new CarvingGroup(&board, 0, nullptr);
    auto* a = new Carving(&board, 0, Carving::VectorOutline);
    ASSERT_TRUE(a->moveTo(g, nullptr));
    delete g;
    // If the pointer were left set, the carving would refer to a destroyed group when it is
    // deleted below.
    EXPECT_EQ(a->parent, nullptr);
    // The group is gone: look for its address without reading through it.
    EXPECT_FALSE(board.root().contains(g));
    delete a;
    EXPECT_TRUE(board.root().isEmpty());
}

TEST_F(NodeTree, AChildDestroyedLeavesItsGroupWhole)
{
    CarvingGroup* g = group();
    auto* a = new Carving(&board, 0, Carving::VectorOutline);
    ASSERT_TRUE(a->moveTo(g, nullptr));
    delete a;
    // The carving's destructor takes it out of the group's list, so the group is not left with a
    // pointer to freed memory when it is destroyed in TearDown.
    EXPECT_TRUE(g->children.isEmpty());
    // The board was told while the carving was still a carving.
    EXPECT_EQ(board.lastTaken, a);
}

} // namespace
