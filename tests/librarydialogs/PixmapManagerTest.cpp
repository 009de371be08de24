/*
 * Exercises the pool that lends pixmaps to list rows and takes old ones back. Rows borrow through
 * the process-wide instance, so a test installs its own pool with exchangeInstance, lets the rows
 * go while that pool is in place, then restores the former one. Reclaiming works towards half the
 * entries being free, oldest stamp first, and spares those stamped in the current second. The
 * fixture tests set the clock and call reclaim by hand; the later ones include the real cleanup
 * thread.
 */
#include "library/dialogs/ListItem.h"
#include "library/dialogs/PixmapManager.h"
#include "support/LogStreamCapture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr qint64 t0 = 4'000'000'000; // after 2038: the stamps must not wrap

// A pool of its own on a clock the test sets, in the process-wide place for
// the life of the fixture. The cleanup thread is not started: the tests run
// its pass themselves.
class Pool : public ::testing::Test {
protected:
    // The pool's clock reads now through this, so now is declared ahead of pool and is ready when
    // the pool is built.
    Pool() : pool([this] { return now.load(); }, false) { previous = PixmapManager::exchangeInstance(&pool); }
    ~Pool() override
    {
        // Each row returns its pixmap when destroyed, so the rows go while this pool is still the
        // installed one.
        rows.clear();
        PixmapManager::exchangeInstance(previous);
    }

    // n rows, each drawing its picture once, row i at t0 + i * step.
    void drawRows(int n, qint64 step)
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        for (int i = 0; i < n; ++i) {
            now = t0 + i * step;
            auto r = std::make_unique<ListItem>(1, ListId(0, i), ListId::null);
            r->setPixmap(0, QPixmap::fromImage(image));
            // Drawing is what borrows an entry and stamps it with the current time; setPixmap
            // alone does not fill the cache that built() reads.
            ASSERT_NE(r->pixmap(0), nullptr);
            rows.push_back(std::move(r));
        }
    }
    // Looks into the row's cache under its lock. Asking through pixmap() would rebuild a missing
    // picture and renew its stamp, which would spoil the check.
    static QPixmap* built(const ListItem& r)
    {
        std::lock_guard lock(r.pixmapMutex);
        return r.pixmaps.value(0);
    }

    std::atomic<qint64> now{t0};
    PixmapManager pool;
    PixmapManager* previous = nullptr;
    std::vector<std::unique_ptr<ListItem>> rows;
};

} // namespace

TEST_F(Pool, NothingIsTakenWhileHalfThePoolIsFree)
{
    // 400 of 1000 entries are lent and 600 are free, which is above half. A pass takes nothing,
    // although every picture is a minute old.
    drawRows(400, 0);
    now = t0 + 60;
    EXPECT_EQ(pool.reclaim(now), 0);
    EXPECT_EQ(pool.freeCount(), 600);
    EXPECT_NE(built(*rows[0]), nullptr);
}

TEST_F(Pool, OldestAreTakenBackUntilHalfIsFree)
{
    // Row i is stamped t0 + i, so the rows are in order of age. Starting from no free entry, the
    // pass needs 500 and takes rows 0 to 499.
    drawRows(1000, 1);
    EXPECT_EQ(pool.freeCount(), 0);
    now = t0 + 3600;
    EXPECT_EQ(pool.reclaim(now), 500);
    EXPECT_EQ(pool.freeCount(), 500);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(built(*rows[i]) == nullptr, i < 500) << "row " << i;

    QPixmap* again = rows[0]->pixmap(0);
    ASSERT_NE(again, nullptr) << "rebuilt from its image";
    EXPECT_EQ(again->size(), QSize(4, 4));
    EXPECT_EQ(pool.freeCount(), 499);
    // Row 0 borrowed again and left 499 free, one short of half. Its new stamp equals now, so row
    // 500, stamped t0 + 500, goes in its place.
    EXPECT_EQ(pool.reclaim(now), 1) << "the row used this second is spared; the next oldest goes";
    EXPECT_EQ(built(*rows[0]), again);
}

TEST_F(Pool, PixmapsUsedThisSecondAreSpared)
{
    // All 1000 stamps equal the current time, so the pass finds nothing to take even with the pool
    // empty, and borrowing gives null.
    drawRows(1000, 0);
    EXPECT_EQ(pool.reclaim(now), 0);
    EXPECT_EQ(PixmapManager::getPixmapFromPool(rows[0].get()), nullptr);

    ListItem late(1, ListId(1, 1), ListId::null);
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::black);
    late.setPixmap(0, QPixmap::fromImage(image));
    EXPECT_EQ(late.pixmap(0), nullptr) << "the pool is exhausted";
    // Destroying one row frees one entry. The failed draw left no lasting mark on the late row, so
    // its next draw gets that entry.
    rows.pop_back();
    EXPECT_NE(late.pixmap(0), nullptr) << "asks again on the next draw";
}

// The free entries form a queue. Indexes 0 to 9 are lent first; 7 and 3, freed in that order, wait
// behind 10 to 999 and then come out as 7 before 3.
TEST_F(Pool, FreedEntriesAreLentAgainInTheOrderFreed)
{
    ListItem owner(1, ListId(0, 1), ListId::null);
    std::vector<QPixmap*> lent;
    for (int i = 0; i < 10; ++i)
        lent.push_back(PixmapManager::getPixmapFromPool(&owner));
    PixmapManager::freePixmap(lent[7]);
    PixmapManager::freePixmap(lent[3]);
    for (int i = 10; i < PixmapManager::poolSize; ++i)
        EXPECT_EQ(PixmapManager::pixmapIndex(PixmapManager::getPixmapFromPool(&owner)), i);
    EXPECT_EQ(PixmapManager::pixmapIndex(PixmapManager::getPixmapFromPool(&owner)), 7);
    EXPECT_EQ(PixmapManager::pixmapIndex(PixmapManager::getPixmapFromPool(&owner)), 3);
    EXPECT_EQ(PixmapManager::getPixmapFromPool(&owner), nullptr);
    // These were borrowed straight from the pool and not through a row's pixmap(), so the test
    // hands each one back itself.
    for (int i = 0; i < PixmapManager::poolSize; ++i)
        PixmapManager::freePixmap(&pool.pool[i]);
    EXPECT_EQ(pool.freeCount(), PixmapManager::poolSize);
}

TEST_F(Pool, OnlyPoolPixmapsAreRecognised)
{
    QPixmap outside;
    EXPECT_EQ(PixmapManager::pixmapIndex(&outside), -1);
    EXPECT_EQ(PixmapManager::pixmapIndex(nullptr), -1);
    EXPECT_EQ(PixmapManager::pixmapIndex(&pool.pool[5]), 5);
    EXPECT_EQ(PixmapManager::pixmapIndex(&pool.pool[PixmapManager::poolSize - 1]), PixmapManager::poolSize - 1);
    // An address inside the array but one byte past the start of an entry: a plain range check
    // would accept it, yet it is no pixmap of the pool. It is compared and not read through.
    const auto* inBetween = reinterpret_cast<const QPixmap*>(reinterpret_cast<const char*>(&pool.pool[5]) + 1);
    EXPECT_EQ(PixmapManager::pixmapIndex(inBetween), -1);
    // Freeing or stamping a pixmap from elsewhere is ignored; an accepted one would upset the
    // count of free entries.
    PixmapManager::freePixmap(&outside);
    PixmapManager::updateTimeStamp(&outside);
    EXPECT_EQ(pool.freeCount(), PixmapManager::poolSize);
}

TEST(PixmapManagerShutdown, WithoutAPoolWritesNothing)
{
    // With no pool installed, shutdown must return at once instead of using up its 3 seconds, and
    // must not report a join that did not happen.
    PixmapManager* previous = PixmapManager::exchangeInstance(nullptr);
    LogStreamCapture log;
    QElapsedTimer timer;
    timer.start();
    PixmapManager::shutdown(3000);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(PixmapManager::cleanupRunning());
    EXPECT_TRUE(log.text().isEmpty());
    PixmapManager::exchangeInstance(previous);
}

TEST(PixmapManagerShutdown, StopsTheCleanupThreadAndSaysSo)
{
    // Built with its defaults, the pool starts its cleanup thread, unlike the one in the fixture.
    PixmapManager pool;
    PixmapManager* previous = PixmapManager::exchangeInstance(&pool);
    EXPECT_TRUE(PixmapManager::cleanupRunning());
    LogStreamCapture log;
    QElapsedTimer timer;
    timer.start();
    PixmapManager::shutdown(3000);
    EXPECT_LT(timer.elapsed(), 1000) << "a stop is seen within a nap";
    EXPECT_FALSE(PixmapManager::cleanupRunning());
    EXPECT_EQ(log.text(), "shutdown: pixmap cleanup thread joined\n");
    PixmapManager::exchangeInstance(previous);
}

// Rows are made, drawn, redrawn and destroyed on this thread while the
// cleanup thread and a second reclaimer take pixmaps back on a clock that
// moves a second at every reading, so that every pass finds work. Run under
// the thread and address sanitizers, it shows the two mutexes taken without
// a wait on each other and no destroyed row called.
TEST(PixmapManagerStress, RowsComeAndGoWhileTheCleanupRuns)
{
    // Declared before the pool because the cleanup thread reads it through the lambda for as long
    // as the pool runs.
    std::atomic<qint64> clock{t0};
    PixmapManager pool([&clock] { return clock.fetch_add(1); });
    PixmapManager* previous = PixmapManager::exchangeInstance(&pool);
    std::atomic<bool> done{false};
    std::atomic<int> taken{0};
    std::thread reclaimer([&] {
        // Reads the clock without moving it and adds one second, so that entries stamped just
        // before are no longer in the spared second.
        while (!done.load())
            taken += pool.reclaim(clock.load() + 1);
    });

    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    const QPixmap picture = QPixmap::fromImage(image);
    std::vector<std::unique_ptr<ListItem>> rows;
    QElapsedTimer timer;
    timer.start();
    int round = 0;
    while (timer.elapsed() < 1500) {
        for (int i = 0; i < 50; ++i) {
            auto r = std::make_unique<ListItem>(2, ListId(round, i), ListId::null);
            r->setPixmap(0, picture);
            r->setPixmap(1, picture);
            rows.push_back(std::move(r));
        }
        for (auto& r : rows) {
            // Null is a valid answer here: with the pool exhausted a row goes without its picture
            // until a later draw.
            if (QPixmap* p = r->pixmap(round % 2)) {
                EXPECT_FALSE(p->isNull());
            }
        }
        // Destroys the 120 oldest rows in one go, whose pixmaps the other threads may be taking
        // back at that moment.
        if (rows.size() > 900)
            rows.erase(rows.begin(), rows.begin() + 120);
        // Every seventh round replaces a picture that may already be drawn, which returns an entry
        // from this thread too.
        if (round % 7 == 0 && !rows.empty())
            rows.back()->setPixmap(0, picture);
        ++round;
    }
    // The rows go while both other threads are still at work. Those are then stopped before the
    // count, so that no pass is under way when all entries must be free.
    rows.clear();
    done = true;
    reclaimer.join();
    EXPECT_TRUE(pool.stopCleanup(3000));
    EXPECT_GT(taken.load(), 0) << "the reclaimer had work while the rows drew";
    EXPECT_EQ(pool.freeCount(), PixmapManager::poolSize) << "every row gave its pixmaps back";
    PixmapManager::exchangeInstance(previous);
}
