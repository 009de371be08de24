// The solver's pointer lists: sharing, copy on write, removal order, growth and
// the recycling of rules and edits.
#include "constraints/DynList.h"
#include "constraints/ConsRule.h"

#include <gtest/gtest.h>

namespace {

// Counts the items that a list hands to its deleter. The count is shared by the tests, so each one
// that reads it sets it to 0 first.
struct Probe {
    static int deleted;
};
int Probe::deleted = 0;

} // namespace

// An explicit specialization has to stand in the namespace of its template, so the unnamed
// namespace is closed around it. It must also come before the first list of probes is used.
template <> struct DynListDeleter<Probe> {
    static void destroy(Probe* p)
    {
        ++Probe::deleted;
        delete p;
    }
};

template <> struct DynListDeleter<int> {
    static void destroy(int*) {} // the test's items live in an array
};

namespace {

// The tests compare only the addresses of these items, never their values.
int vals[8];
void* at(int i)
{
    return &vals[i];
}

TEST(DynListTest, AssignmentSharesTheBodyAndCopiesOnAppend)
{
    DynList<int> a(true, false); // owning: the copy must never delete what it shares
    DynList<int> b;
    b.append(&vals[0]);
    b.append(&vals[1]);
    // No item is copied: both lists point at one body with a reference count of 2. The first
    // append to either list makes that list its own body.
    a = b;
    EXPECT_FALSE(a.owns);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(b.data->refCount, 2);
    a.append(&vals[2]);
    EXPECT_NE(a.data, b.data);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.data->refCount, 1);
    EXPECT_EQ(b.at(1), &vals[1]);
    EXPECT_EQ(a.at(2), &vals[2]);
}

TEST(DynListTest, RemovalOrderFollowsTheListKind)
{
    struct Case {
        bool unordered;
        std::vector<int*> expect;
    };
    // Removing index 0 from items 0, 1, 2 moves the last one into the gap in an unordered list,
    // giving 2, 1. An ordered list closes up and gives 1, 2.
    const Case cases[] = {{true, {&vals[2], &vals[1]}}, {false, {&vals[1], &vals[2]}}};
    for (const Case& c : cases) {
        DynList<int> list(false, c.unordered);
        for (int i = 0; i < 3; ++i)
            list.append(&vals[i]);
        ASSERT_TRUE(list.remove(0));
        ASSERT_EQ(list.count, 2);
        EXPECT_EQ(list.at(0), c.expect[0]) << c.unordered;
        EXPECT_EQ(list.at(1), c.expect[1]) << c.unordered;
    }
}

TEST(DynListTest, RemovingTheLastItemOfASharedBodyOnlyChangesThatList)
{
    DynList<int> a;
    a.append(&vals[0]);
    a.append(&vals[1]);
    DynList<int> b;
    b = a;
    // Each list keeps its own count, so dropping the last item only lowers b's count and writes
    // nothing to the shared body. Removing an earlier item moves others, which a would see.
    ASSERT_TRUE(b.remove(1));
    EXPECT_EQ(b.data, a.data); // still shared
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a.at(1), &vals[1]);
    // A removal inside the body copies first.
    ASSERT_TRUE(b.remove(0));
    EXPECT_EQ(a.at(0), &vals[0]);
}

TEST(DynListTest, OutOfRangeTakeAndRemoveDoNothing)
{
    Probe::deleted = 0;
    DynList<Probe> list(true, false);
    list.append(new Probe);
    EXPECT_EQ(list.take(-1), nullptr);
    // Index 1 equals the count, the first index past the end.
    EXPECT_EQ(list.take(1), nullptr);
    EXPECT_FALSE(list.remove(-1));
    EXPECT_FALSE(list.remove(1));
    EXPECT_EQ(Probe::deleted, 0);
    EXPECT_EQ(list.count, 1);
    EXPECT_TRUE(list.remove(0));
    EXPECT_EQ(Probe::deleted, 1);
}

TEST(DynListTest, OwningListsDeleteOnClearAndDestruction)
{
    Probe::deleted = 0;
    {
        DynList<Probe> list(true, true);
        list.append(new Probe);
        list.append(nullptr); // a null item is never handed to the deleter
        list.append(new Probe);
        Probe* kept = list.takeAt(0);
        EXPECT_EQ(Probe::deleted, 0);
        // The taken item belongs to the caller, and a plain delete bypasses the deleter, so it is
        // not counted. Of the three probes made here, the deleter sees two: one at clear() and one
        // when the list is destroyed.
        delete kept;
        list.clear();
        EXPECT_EQ(Probe::deleted, 1);
        EXPECT_GT(list.capacity(), 0); // clearing keeps the storage
        list.append(new Probe);
    }
    EXPECT_EQ(Probe::deleted, 2);
}

TEST(DynListTest, GrowthStartsWithTwoSlotsAndAddsThirtyTwo)
{
    DynList<int> list;
    list.append(at(0));
    EXPECT_EQ(list.capacity(), 2);
    list.append(at(1));
    EXPECT_EQ(list.capacity(), 2);
    list.append(at(2));
    EXPECT_EQ(list.capacity(), 34);
    // These 31 items join the first three and fill the 34 slots exactly, so the next append has to
    // grow the body.
    for (int i = 3; i < 34; ++i)
        list.append(at(i % 8));
    EXPECT_EQ(list.capacity(), 34);
    list.append(at(0)); // the 35th
    EXPECT_EQ(list.capacity(), 66);
    // A body made by copy on write starts at count + 2.
    DynList<int> copy;
    copy = list;
    copy.append(at(1));
    EXPECT_EQ(copy.capacity(), 35 + 2);
}

TEST(DynListTest, ClearingOwnedRulesRecyclesRulesAndEdits)
{
    DynList<ConsRule>& rules = ConsRule::freeRules();
    DynList<ConsRuleEdit>& edits = ConsRuleEdit::freeEdits();
    // The free lists are shared by the whole process and may already hold items, so the test works
    // with differences and not with fixed counts.
    const int rulesBefore = rules.count;
    const int editsBefore = edits.count;
    DynList<ConsRule> list(true, false);
    for (int i = 0; i < 2; ++i) {
        ConsRule* rule = ConsRule::alloc(nullptr, "probe");
        rule->edits.append(ConsRuleEdit::alloc());
        rule->edits.append(ConsRuleEdit::alloc());
        list.append(rule);
    }
    // alloc() may reuse a pooled rule or make a new one. With 5 pooled rules, two are taken and
    // the pool returns from 3 to 5; with none, nothing is taken and it ends at 2.
    const int rulesTaken = rulesBefore - rules.count;
    const int editsTaken = editsBefore - edits.count;
    list.clear();
    EXPECT_EQ(rules.count, rulesBefore - rulesTaken + 2);
    EXPECT_EQ(edits.count, editsBefore - editsTaken + 4);
    // The rules just recycled are the last two in the pool. Their edits went to the edit pool, so
    // a reused rule starts with none.
    for (int i = rules.count - 2; i < rules.count; ++i)
        EXPECT_EQ(rules.at(i)->edits.count, 0);
}

} // namespace
