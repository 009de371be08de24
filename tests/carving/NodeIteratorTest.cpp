// Depth-first walks over a face tree with their filters.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Iterator : public ::testing::Test {
protected:
    // (A, G(C, D), B) on face 0.
    void SetUp() override
    {
        // New nodes go to the front of their face, and moveTo with a null second argument puts a
        // node first in its group. The tree is therefore built back to front.
        b = add(new Carving(&board, 0, Carving::VectorOutline), "B");
        g = add(new CarvingGroup(&board, 0, nullptr), "G");
        d = add(new Carving(&board, 0, Carving::VectorOutline), "D");
        d->moveTo(g, nullptr);
        c = add(new Carving(&board, 0, Carving::VectorOutline), "C");
        c->moveTo(g, nullptr);
        a = add(new Carving(&board, 0, Carving::VectorOutline), "A");
    }
    void TearDown() override
    {
        // Frees the newest first, so the nodes inside a group go before the group itself.
        while (!owned.empty())
            owned.pop_back();
    }
    template <class T> T* add(T* node, const char* name)
    {
        node->name = QString::fromLatin1(name);
        owned.emplace_back(node);
        return node;
    }
    // Starts at the node the iterator already stands on and leaves it past the end.
    static QString walk(CarvingNodeIterator& it, bool forward)
    {
        QString names;
        for (CarvingNode* n = it.current; n; n = it.nav(forward))
            names += n->name;
        return names;
    }

    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
    CarvingNode *a, *b, *c, *d;
    CarvingGroup* g;
};

TEST_F(Iterator, FiltersAndDirections)
{
    // Filter 0 gives all nodes, 1 groups and 2 carvings. Backwards is not the exact reverse: a
    // group still comes before its children, so AGCDB turns into BGDCA.
    const struct {
        int filter;
        bool forward;
        const char* expected;
    } cases[] = {{0, true, "AGCDB"}, {0, false, "BGDCA"}, {2, true, "ACDB"}, {1, true, "G"}, {2, false, "BDCA"}};
    for (const auto& k : cases) {
        CarvingNodeIterator it(board.root(), k.filter);
        if (!k.forward)
            it.toLast();
        EXPECT_EQ(walk(it, k.forward), QString::fromLatin1(k.expected)) << k.filter << k.forward;
        // Stepping on after the end keeps giving null and does not start over.
        EXPECT_EQ(it.nav(k.forward), nullptr);
        EXPECT_EQ(it.nav(k.forward), nullptr);
    }
}

TEST_F(Iterator, SelectedCarvingInAnUnselectedGroup)
{
    // The walk has to enter G although G is not selected.
    d->selected = true;
    CarvingNodeIterator it(board.root(), CarvingNodeIterator::SelectedOnly);
    EXPECT_EQ(walk(it, true), QStringLiteral("D"));
}

TEST_F(Iterator, NestedGroupsAndEmptyLists)
{
    QList<CarvingNode*> empty;
    CarvingNodeIterator none(empty, 0);
    EXPECT_EQ(none.current, nullptr);
    EXPECT_EQ(none.toLast(), nullptr);

    auto* g1 = add(new CarvingGroup(&board, 1, nullptr), "1");
    auto* g2 = add(new CarvingGroup(&board, 1, g1), "2");
    auto* inner = add(new Carving(&board, 1, Carving::VectorOutline), "C");
    inner->moveTo(g2, nullptr);
    // Two groups that the filter rejects must be passed through before the first match is found.
    CarvingNodeIterator it(board.root(1), CarvingNodeIterator::CarvingsOnly);
    EXPECT_EQ(it.current, inner);
    EXPECT_EQ(it.nav(true), nullptr);
}

TEST_F(Iterator, ANodeRemovedAfterConstructionIsStillHandedOut)
{
    CarvingNodeIterator it(board.root(), CarvingNodeIterator::CarvingsOnly);
    // The walk still returns B, so removal from the tree does not reach an iterator made earlier.
    // B stays alive because owned holds it.
    ASSERT_TRUE(b->remove(false));
    EXPECT_EQ(walk(it, true), QStringLiteral("ACDB"));
}

} // namespace
