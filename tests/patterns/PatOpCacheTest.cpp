// The cache of derived patterns: keys, the rule that refuses cheap large
// results, sharing of hits, and results that must not outlive an edit of
// their source.
#include "FakeOutline.h"
#include "RenderCacheScope.h"

#include "patterns/PatOpCache.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace patopcachetest {

namespace {

// Multiplying as size_t keeps the cell count out of int arithmetic. Each cell gets the same value,
// so a test can tell two grids apart only by body, size or serial.
Pattern grid(int w, int h, float value)
{
    std::vector<float> v(size_t(w) * h, value);
    return Pattern("g", w, h, v.data(), 0, 0, 0, 0, 0);
}

} // namespace

TEST(PatOpCache, KeyNamesOperationAndSourceSerial)
{
    Pattern p = grid(2, 2, 5);
    // The serial ties a key to one state of one body: when the body gets a new serial, results
    // stored under the old key are no longer found. A pattern without a body has no serial to read
    // and uses 0.
    EXPECT_EQ(patOpKey("rot-37", p), QString("PatOp:rot-37:%1").arg(p.body->serial));
    EXPECT_EQ(patOpKey("flpHV", Pattern("empty")), QString("PatOp:flpHV:0"));
}

TEST(PatOpCache, RefusesOnlyLargeResultsMadeFasterThanTheRate)
{
    struct Case {
        // A cell is a 4-byte float, so 262144 cells make exactly one megabyte. The rate scales
        // with size: 262144 * 10 cells at 0.001 s per MB give a limit of 0.01 s, and a result that
        // took 0.02 s is above it and is kept.
        double cells, seconds, perMB;
        bool refused;
    } cases[] = {
        {262143, 0.0, 0.001, false},                                       // under a megabyte: always offered
        {262144, 0.001, 0.001, false},                                     // exactly the rate: kept
        {262144, 0.0009, 0.001, true},                                     // faster than the rate: refused
        {262144 * 10, 0.02, 0.001, false}, {262144 * 10, 0.0, 0.0, false}, // a rate of 0 keeps everything
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatOpCache::refuses(c.cells, c.seconds, c.perMB), c.refused)
            << c.cells << " cells in " << c.seconds << " s";
}

TEST(PatOpCache, RateComesFromMillisecondsPerMegabyte)
{
    EXPECT_DOUBLE_EQ(PatOpCache::secondsPerMB(""), 0.001);
    EXPECT_DOUBLE_EQ(PatOpCache::secondsPerMB("0"), 0.0);
    // Text that is no number counts as 0, and by the test above a rate of 0 refuses nothing.
    EXPECT_DOUBLE_EQ(PatOpCache::secondsPerMB("fast"), 0.0);
    EXPECT_DOUBLE_EQ(PatOpCache::secondsPerMB("2.5"), 0.0025);
}

TEST(PatOpCache, SizeIsCellsAndVectorResultsCountTheirFixedPart)
{
    EXPECT_EQ(PatOpCache::cells(Pattern("none")), 0);
    EXPECT_EQ(PatOpCache::cells(grid(30, 20, 1)), 600);
    Pattern outline = grid(1000, 1000, 1);
    // Changing the mode alone drops the count from 1000000 to 216: for a vector result the grid
    // cells no longer count.
    outline.body->renderMode = Pattern::Outline;
    EXPECT_EQ(PatOpCache::cells(outline), 216);

    // Four sides and a separator.
    std::unique_ptr<FakeOutline> rect(FakeOutline::rect(0, 0, 900, 900));
    Pattern sign("sign", "A", rect.get(), {}, QFont("Serif", 12), 0, 0, Pattern::Centerline, true);
    EXPECT_EQ(PatOpCache::cells(sign), 5 + 216);
}

TEST(PatOpCache, WithoutRenderCacheEveryCallComputes)
{
    ASSERT_EQ(renderCache, nullptr);
    Pattern p = grid(4, 3, 100);
    Pattern a = p.rotate(10);
    Pattern b = p.rotate(10);
    // Both bodies must exist first, or a single failed rotation would pass the inequality below.
    ASSERT_TRUE(a.body && b.body);
    EXPECT_NE(a.body, b.body);
    EXPECT_EQ(findCachedPattern("rot10", p).body, nullptr);
}

TEST(PatOpCache, SecondRotationSharesTheFirstResult)
{
    RenderCacheScope scope;
    Pattern p = grid(4, 3, 100);
    Pattern a = p.rotate(37);
    Pattern b = p.rotate(37);
    // Two null bodies would compare equal, so this check has to come before the sharing check.
    ASSERT_NE(a.body, nullptr);
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(b.name, "g");
    // The angle is part of the key. Since a is still alive, its address cannot be reused for the
    // new body, and differing pointers do mean differing results.
    EXPECT_NE(p.rotate(38).body, a.body);
}

TEST(PatOpCache, HitOutlivesTheCacheThatHeldIt)
{
    // Declared outside the block so that it is still there when the scope, and the cache with it,
    // has ended.
    Pattern kept;
    {
        RenderCacheScope scope;
        Pattern p = grid(3, 3, 7);
        // The returned pattern is dropped at once, which leaves the cache as the only holder until
        // the lookup below adds the second reference.
        p.flip(true, false);
        kept = findCachedPattern("flpH", p);
        ASSERT_NE(kept.body, nullptr);
        EXPECT_EQ(kept.body->refCount, 2); // the cache and this holder
    }
    EXPECT_EQ(kept.body->refCount, 1);
    EXPECT_EQ(kept.body->grid[0], 7.0f);
}

TEST(PatOpCache, LargeResultMadeInstantlyIsNotKept)
{
    RenderCacheScope scope;
    Pattern source = grid(2, 2, 1);
    // 512 * 512 is 262144 cells, exactly the megabyte where refusal starts, while 511 * 512 is
    // 261632 and stays under it. The size of the result decides, not that of the 2 x 2 source. The
    // refusal needs a rate above 0.
    storeCachedPattern("big", source, grid(512, 512, 1), 0);
    EXPECT_EQ(findCachedPattern("big", source).body, nullptr);
    storeCachedPattern("small", source, grid(511, 512, 1), 0);
    EXPECT_NE(findCachedPattern("small", source).body, nullptr);
}

TEST(PatOpCache, RebuiltBodyMissesItsPredecessorsResults)
{
    RenderCacheScope scope;
    Pattern first = grid(5, 5, 9);
    Pattern again = grid(5, 5, 9);
    // Equal contents are not enough for a hit, because the key holds the serial and not the
    // values.
    EXPECT_NE(first.invert().body, again.invert().body);
}

// Every edit that changes heights or scale in place must make the next
// request compute afresh instead of answering from the old values.
TEST(PatOpCache, InPlaceEditsInvalidateCachedResults)
{
    RenderCacheScope scope;
    struct Edit {
        const char* what;
        void (*apply)(Pattern&);
    } edits[] = {
        {"setZ", [](Pattern& p) { p.setZ(0, 0, 50); }},
        {"setDepth", [](Pattern& p) { p.setDepth(500); }},
        {"setRise", [](Pattern& p) { p.setRise(1.5f); }},
        {"normalising thumbnail", [](Pattern& p) { p.thumbnail(true, true); }},
    };
    for (const Edit& edit : edits) {
        Pattern p = grid(3, 3, 10);
        // The centre cell is written directly, before the first invert, so no cached result exists
        // yet that this write could make stale.
        p.body->grid[4] = 20;
        const Pattern before = p.invert();
        // Proves that the cache answers at all. Without it the inequality after the edit would
        // also hold with caching switched off.
        ASSERT_EQ(p.invert().body, before.body) << edit.what;
        edit.apply(p);
        const Pattern after = p.invert();
        EXPECT_NE(after.body, before.body) << edit.what;
        EXPECT_EQ(after.body->depth, p.body->depth) << edit.what;
        EXPECT_EQ(after.body->rise, p.body->rise) << edit.what;
        // The expected value is read from the pattern after the edit, so it follows whatever the
        // edit did to the depth and the centre cell.
        EXPECT_EQ(after.body->grid[4], p.body->depth + 1 - p.body->grid[4]) << edit.what;
    }
}

TEST(PatOpCache, StoredAfterExpansionUnderTheNewSerial)
{
    RenderCacheScope scope;
    std::vector<float> v(4, 8.0f);
    Pattern p = Pattern::makeReduced("r", 4, 4, v.data(), 1, 8);
    // The number is copied because trim changes the serial in the body itself.
    const int reducedSerial = p.body->serial;
    Pattern t = p.trim();
    EXPECT_NE(p.body->serial, reducedSerial) << "trim expands its source";
    // The lookup builds its key from the serial after expansion. A result filed under the serial
    // from before would never be found again.
    EXPECT_EQ(findCachedPattern("trm", p).body, t.body);
}

} // namespace patopcachetest
