/*
 * Drives a Cache with small items of known cost and size, and checks which are evicted, when they
 * are deleted, and how size and base move. An item lives while the cache holds it or a caller has
 * it locked, and is deleted once both have let go. Item reports its own deletion to a Deaths list,
 * which the tests compare with the order worked out by hand. The later tests cover the choice of
 * the budget, the shared render cache and use from several threads.
 */
#include "support/LogCapture.h"

#include "core/Cache.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace cachetest {

namespace {

// Which test items were deleted, by key.
struct Deaths {
    std::mutex mutex;
    // In order of deletion, so comparing the whole list also checks the order of eviction.
    QStringList keys;
    bool has(const QString& key)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return keys.contains(key);
    }
};

class Item : public CacheItem {
public:
    Item(const QString& key, long long cost, int bytes, Deaths* deaths = nullptr)
        : CacheItem(key, cost), bytes(bytes), m_deaths(deaths)
    {}
    ~Item() override
    {
        if (m_deaths) {
            std::lock_guard<std::mutex> lock(m_deaths->mutex);
            m_deaths->keys << key;
        }
    }
    // Reads the current value, so a test can make an item grow while the cache holds it.
    int size() const override { return bytes; }

    std::atomic<int> bytes;

private:
    // Not owned and may be null, which records nothing. It must outlive the items, so tests
    // declare it before the cache.
    Deaths* m_deaths;
};

// Tells whether the cache has the key, giving back at once the reference that find() took. It
// isn't a neutral look: find() also renews the item's weight and its place in the eviction order.
bool held(Cache& cache, const QString& key)
{
    CacheItem* item = cache.find(key);
    if (item)
        item->unlock();
    return item != nullptr;
}

} // namespace

TEST(Cache, ItemOfHalfTheBudgetIsRefused)
{
    Deaths deaths;
    Cache cache(1000);
    // The limit is half the budget, itself excluded: with 1000, an item of 500 is refused and
    // deleted, and one of 499 is kept.
    cache.insert(new Item("half", 1, 500, &deaths));
    EXPECT_TRUE(deaths.has("half"));
    EXPECT_EQ(cache.size, 0);

    cache.insert(new Item("fits", 1, 499, &deaths));
    EXPECT_FALSE(deaths.has("fits"));
    EXPECT_EQ(cache.size, 499);
    EXPECT_TRUE(held(cache, "fits"));

    auto* kept = new Item("kept", 1, 800, &deaths);
    kept->lock(); // the caller keeps using it
    cache.insert(kept);
    EXPECT_FALSE(deaths.has("kept"));
    // A refused item that the caller has locked survives with just the caller's reference, and the
    // unlock() below deletes it.
    EXPECT_EQ(kept->refCount, 1);
    kept->unlock();
    EXPECT_TRUE(deaths.has("kept"));

    cache.insert(new Item("negative", 1, -5, &deaths));
    EXPECT_TRUE(deaths.has("negative"));
    EXPECT_EQ(cache.size, 499);
}

TEST(Cache, SameKeyReplacesTheOldItem)
{
    Deaths deaths;
    Cache cache(1000);
    auto* old = new Item("k", 1, 100, &deaths);
    cache.insert(old);
    cache.insert(new Item("k", 2, 150, &deaths));
    EXPECT_EQ(deaths.keys, QStringList{"k"});
    // The old 100 must be taken off before the new 150 counts; otherwise size would stand at 250.
    EXPECT_EQ(cache.size, 150);
    CacheItem* found = cache.find("k");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->size(), 150);
    found->unlock();
}

TEST(Cache, GreedyDualEvictionByHandWorkedWeights)
{
    Deaths deaths;
    Cache cache(250); // fits two items of 100 bytes
    cache.insert(new Item("ten", 10, 100, &deaths));
    cache.insert(new Item("twenty", 20, 100, &deaths));
    // Now 300 bytes exceed 250, so the lightest item, ten, goes and base rises to its weight of
    // 10.
    cache.insert(new Item("thirty", 30, 100, &deaths));
    EXPECT_EQ(deaths.keys, QStringList{"ten"});
    EXPECT_EQ(cache.base, 10);
    EXPECT_EQ(cache.size, 200);

    CacheItem* twenty = cache.find("twenty");
    ASSERT_NE(twenty, nullptr);
    EXPECT_EQ(twenty->weight, 30); // base 10 + cost 20
    twenty->unlock();

    // thirty weighs 30 from its insert with base 0; twenty now weighs 30 too
    // and was moved after it, so thirty goes first.
    cache.insert(new Item("forty", 40, 100, &deaths));
    EXPECT_EQ(deaths.keys, (QStringList{"ten", "thirty"}));
    // base takes the weight of the last item evicted. Items inserted or found later start from it,
    // so old costly items lose their lead over time.
    EXPECT_EQ(cache.base, 30);
    EXPECT_TRUE(held(cache, "twenty"));
    EXPECT_TRUE(held(cache, "forty"));
}

TEST(Cache, AmongEqualWeightsTheNewestStandsFirst)
{
    Deaths deaths;
    Cache cache(250);
    cache.insert(new Item("first", 5, 100, &deaths));
    cache.insert(new Item("second", 5, 100, &deaths));
    // With equal weights the newest goes first, so this insert deletes the very item it was given.
    // A caller who still needs an item must lock it before inserting.
    cache.insert(new Item("third", 5, 100, &deaths));
    EXPECT_EQ(deaths.keys, QStringList{"third"});
    EXPECT_TRUE(held(cache, "first"));
}

TEST(Cache, SizeNeverGoesBelowZero)
{
    Deaths deaths;
    Cache cache(1000);
    auto* item = new Item("grows", 1, 100, &deaths);
    item->lock();
    cache.insert(item);
    item->bytes = 300; // the result grew after it was stored
    EXPECT_TRUE(cache.remove(item));
    // Only 100 was added for this item but it now reports 300; plain subtraction would leave -200.
    EXPECT_EQ(cache.size, 0);
    EXPECT_FALSE(cache.remove(item)); // no longer held
    item->unlock();
    EXPECT_TRUE(deaths.has("grows"));
}

TEST(Cache, RemoveOnlyTheHeldItem)
{
    Cache cache(1000);
    // Has the same key but was never inserted: remove() must compare the item itself, or it would
    // drop the cached one.
    auto* stranger = new Item("k", 1, 10);
    stranger->lock();
    cache.insert(new Item("k", 1, 10));
    EXPECT_FALSE(cache.remove(stranger));
    EXPECT_TRUE(held(cache, "k"));
    stranger->unlock();
}

TEST(Cache, SmallerBudgetEvictsAtOnce)
{
    Deaths deaths;
    Cache cache(1000);
    cache.insert(new Item("a", 1, 300, &deaths));
    cache.insert(new Item("b", 2, 300, &deaths));
    cache.insert(new Item("c", 3, 300, &deaths));
    // 900 bytes are over 650, so a, the cheapest, goes and 600 remain. Raising the budget
    // afterwards evicts nothing.
    cache.setMaxSize(650);
    EXPECT_EQ(deaths.keys, QStringList{"a"});
    EXPECT_EQ(cache.size, 600);
    cache.setMaxSize(5000);
    EXPECT_EQ(cache.size, 600);
}

TEST(Cache, ClearReleasesEveryItem)
{
    Deaths deaths;
    auto cache = std::make_unique<Cache>(1000);
    cache->insert(new Item("a", 1, 100, &deaths));
    cache->insert(new Item("b", 1, 100, &deaths));
    CacheItem* b = cache->find("b");
    cache->clear();
    EXPECT_EQ(deaths.keys, QStringList{"a"}); // b is still referenced by us
    EXPECT_EQ(cache->size, 0);
    EXPECT_EQ(cache->base, 0);
    EXPECT_EQ(cache->find("a"), nullptr);
    b->unlock();
    EXPECT_TRUE(deaths.has("b"));

    cache->insert(new Item("c", 1, 100, &deaths));
    // Destroying the cache lets go of its items as clear() does.
    cache.reset();
    EXPECT_TRUE(deaths.has("c"));
}

TEST(Cache, BudgetFromEnvironmentOrMemory)
{
    constexpr unsigned long long MiB = 1ull << 20;
    // Both memory and budget are in bytes. A variable that isn't a positive number falls back to
    // the memory size: 128 MiB gives the floor of 16 MiB, 1024 MiB gives 64, and 8192 MiB or more
    // gives the ceiling of 128.
    struct Case {
        const char* variable;
        unsigned long long memory;
        unsigned budget;
    };
    const Case cases[] = {
        {"64", 8192 * MiB, 64 * MiB},
        {"1", 0, 1 * MiB},
        {"4095", 0, 4095u * MiB},
        {"4096", 0, 0xFFFFFFFFu}, // would wrap to 0 in 32 bits
        {"5000", 0, 0xFFFFFFFFu},
        {"123456789012345678901234567890", 0, 0xFFFFFFFFu},
        {"0", 8192 * MiB, 128 * MiB},
        {"000", 128 * MiB, 16 * MiB},
        {"abc", 8192 * MiB, 128 * MiB},
        {"-64", 8192 * MiB, 128 * MiB},
        {"", 128 * MiB, 16 * MiB},
        {"", 1024 * MiB, 64 * MiB},
        {"", 0, 16 * MiB},
        {"", 64ull * 1024 * MiB, 128 * MiB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderCacheBudget(c.variable, c.memory), c.budget) << c.variable << " " << c.memory;
}

TEST(Cache, InitCachesReadsTheEnvironmentOnce)
{
    qputenv("HB_RENDER_CACHE", "64");
    EXPECT_EQ(renderCacheCells(), 64u << 20);
    const bool fresh = renderCache == nullptr; // a repeated run finds it made
    initCaches();
    ASSERT_NE(renderCache, nullptr);
    if (fresh) {
        // Checked only if the call above made the cache, since an earlier one may have been given
        // another budget.
        EXPECT_EQ(renderCache->maxSize, 64u << 20);
    }
    Cache* first = renderCache;
    qputenv("HB_RENDER_CACHE", "32");
    initCaches();
    EXPECT_EQ(renderCache, first);
    // The second call must neither replace the cache nor apply the new 32 MiB.
    EXPECT_NE(renderCache->maxSize, 32u << 20);
    qunsetenv("HB_RENDER_CACHE");
}

TEST(Cache, ManyThreadsShareTheCache)
{
    // Room for 64 items of 100 bytes against 150 keys, so the threads keep evicting. Their key
    // sequences overlap, so two of them can miss the same key and both insert it.
    Cache cache(64 * 100);
    std::atomic<int> hits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const QString key = QString::number((i * 7 + t) % 150);
                if (CacheItem* item = cache.find(key)) {
                    ++hits;
                    item->unlock();
                } else {
                    const long long start = Cache::getTimer();
                    cache.insert(new Item(key, i % 13 + Cache::getTimer() - start, 100));
                }
                // Changes the budget slightly while other threads insert and find, so eviction
                // from setMaxSize() runs alongside theirs.
                if (i % 500 == 0)
                    cache.setMaxSize(64 * 100 - t);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_GT(hits, 0);
    EXPECT_LE(cache.size, 64 * 100);
}

} // namespace cachetest
