/*
 * Checks two fixed-size item pools and the counted reference to a trajectory segment. Both pools
 * lend items by pointer, answer null once empty and hand a released item out again first. Each
 * also keeps a low-water mark of free items, and reading that mark resets it.
 */
#include "machine/firmware/RampBufferItemPool.h"
#include "machine/firmware/TrajSegmentItemPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Numbers run down from 99, and the set proves that no item is lent twice. The second reading of
// the mark gives 100 although the pool is still empty: it resets to full size, not to what is
// available.
TEST(TrajSegmentItemPool, handsOutEveryItemOnceThenNull)
{
    auto pool = std::make_unique<TrajSegmentItemPool>();
    std::set<unsigned> numbers;
    TrajSegmentItem* first = pool->get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->number(), 99u);
    numbers.insert(first->number());
    for (int i = 1; i < 100; ++i)
        numbers.insert(pool->get()->number());
    EXPECT_EQ(numbers.size(), 100u);
    EXPECT_TRUE(pool->isEmpty());
    EXPECT_EQ(pool->get(), nullptr);
    EXPECT_EQ(pool->available(), 0u);
    EXPECT_EQ(pool->lowWaterMark(), 0u);
    EXPECT_EQ(pool->lowWaterMark(), 100u);
}

TEST(TrajSegmentItemPool, releasedItemComesOutNextWithoutReferences)
{
    auto pool = std::make_unique<TrajSegmentItemPool>();
    TrajSegmentItem* a = pool->get();
    TrajSegmentItem* b = pool->get();
    b->addRef();
    b->addRef();
    // Two references are still held here; release() drops them, so the next user starts from zero.
    pool->release(b);
    EXPECT_FALSE(b->isReferenced());
    EXPECT_EQ(pool->get(), b);
    EXPECT_EQ(pool->available(), 98u);
    EXPECT_EQ(pool->lowWaterMark(), 98u);
    pool->release(a);
    pool->release(b);
    EXPECT_EQ(pool->lowWaterMark(), 100u);
}

TEST(TrajSegment, countedReferencesFollowCopies)
{
    TrajSegmentItemPool pool;
    TrajSegmentItem* s = pool.get();
    {
        TrajSegmentRef r1(s);
        TrajSegmentRef r2 = r1;
        EXPECT_EQ(s->refCount(), 2u);
        // Assigning Null gives up r2's share, taking the count from 2 to 1.
        r2 = TrajSegmentRef::Null;
        EXPECT_EQ(s->refCount(), 1u);
        r1 = r1; // self-assignment keeps the reference
        EXPECT_EQ(s->refCount(), 1u);
    }
    EXPECT_FALSE(s->isReferenced());
    EXPECT_FALSE(s->removeRef()); // a zero count stays zero
    s->addRef();
    EXPECT_TRUE(s->removeRef());
}

TEST(RampBufferItemPool, sixtyItemsThenNull)
{
    auto pool = std::make_unique<RampBufferItemPool>();
    std::set<RampBufferItem*> items;
    for (int i = 0; i < 60; ++i)
        items.insert(pool->get());
    EXPECT_EQ(items.size(), 60u);
    // A set would accept one null as a member, so the size alone does not rule it out.
    EXPECT_EQ(items.count(nullptr), 0u);
    EXPECT_EQ(pool->get(), nullptr);
    EXPECT_EQ(pool->available(), 0u);
    EXPECT_EQ(pool->lowWaterMark(), 0u);
    EXPECT_EQ(pool->lowWaterMark(), 60u);
    RampBufferItem* one = *items.begin();
    pool->release(one);
    EXPECT_EQ(pool->get(), one);
}

} // namespace
