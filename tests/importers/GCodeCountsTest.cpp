// The scan's bounded counts: keys counted up to the limit and no further,
// the most common key with ties going to the smallest, a clear that forgets.
#include "importers/GCodeCounts.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(GCodeCounts, CountsUpToTheLimit)
{
    GCodeCounts counts(4);
    for (const int32_t key : {7, -3, 7, INT32_MAX, INT32_MIN, 7})
        EXPECT_TRUE(counts.add(key)) << key;
    EXPECT_FALSE(counts.add(99)) << "a fifth key is not counted";
    EXPECT_TRUE(counts.add(-3)) << "a known key still is";
    EXPECT_EQ(counts.size(), 4);
    EXPECT_EQ(counts.count(7), 3);
    EXPECT_EQ(counts.count(-3), 2);
    EXPECT_EQ(counts.count(99), 0);
    int64_t sum = 0;
    counts.forEach([&sum](int32_t, int64_t c) { sum += c; });
    EXPECT_EQ(sum, 7);
}

TEST(GCodeCounts, MostCommonTakesTheSmallestKeyOfATie)
{
    GCodeCounts counts(8192);
    int32_t key = 0;
    int64_t count = 0;
    EXPECT_FALSE(counts.mostCommon(&key, &count));
    // Many keys, so that the table's order is no help.
    for (int32_t k = 5000; k > 0; --k)
        counts.add(k * 7);
    counts.add(2100);
    counts.add(700);
    counts.add(35000);
    ASSERT_TRUE(counts.mostCommon(&key, &count));
    EXPECT_EQ(key, 700);
    EXPECT_EQ(count, 2);
}

TEST(GCodeCounts, ClearForgets)
{
    GCodeCounts counts(2);
    counts.add(1);
    counts.add(2);
    counts.clear();
    EXPECT_EQ(counts.size(), 0);
    EXPECT_EQ(counts.count(1), 0);
    EXPECT_TRUE(counts.add(3));
    EXPECT_TRUE(counts.add(4));
    EXPECT_EQ(counts.count(3), 1);
}

} // namespace
