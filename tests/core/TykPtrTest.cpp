/*
 * Tests the counted pointers TykPtr and TykPtrToConst with an object that counts its own
 * destructions. The counts live in one registry keyed by object address, not in the pointers, so
 * pointers made separately from one raw address share a count. The helpers read that registry
 * under its mutex, and the tests compare it with the number of deaths.
 */
#include "core/TykPtr.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class Surface {
public:
    explicit Surface(std::atomic<int>* deaths) : m_deaths(deaths) {}
    virtual ~Surface() { ++*m_deaths; }

private:
    std::atomic<int>* m_deaths;
};

class PuffSurface : public Surface {
public:
    using Surface::Surface;
};

size_t registered()
{
    std::lock_guard<std::mutex> lock(TykPtrHelper::mutex());
    return TykPtrHelper::counts().size();
}

int countOf(const void* object)
{
    // The lock has to last until the return, which still reads through the iterator. An address
    // with no entry counts as 0, the state expected after the last release.
    std::lock_guard<std::mutex> lock(TykPtrHelper::mutex());
    const auto it = TykPtrHelper::counts().find(object);
    return it == TykPtrHelper::counts().end() ? 0 : it->second;
}

} // namespace

TEST(TykPtr, SeparatePointersToOneObjectDeleteItOnce)
{
    std::atomic<int> deaths{0};
    Surface* raw = new PuffSurface(&deaths);
    auto first = std::make_unique<TykPtr<Surface>>(raw);
    auto second = std::make_unique<TykPtr<Surface>>(raw);
    EXPECT_EQ(countOf(raw), 2);
    first.reset();
    EXPECT_EQ(deaths, 0);
    second.reset();
    EXPECT_EQ(deaths, 1);
    // The object is gone here; its address serves as a lookup key and is not dereferenced.
    EXPECT_EQ(countOf(raw), 0);
}

TEST(TykPtr, EmptyPointersLeaveTheRegistryAlone)
{
    const size_t before = registered();
    {
        TykPtr<Surface> empty;
        TykPtr<Surface> copy(empty);
        TykPtr<Surface> assigned;
        assigned = copy;
        TykPtrToConst<Surface> constant(empty);
        EXPECT_TRUE(assigned.isNull());
        EXPECT_EQ(registered(), before);
    }
    EXPECT_EQ(registered(), before);
}

TEST(TykPtr, SelfAssignmentKeepsTheObject)
{
    std::atomic<int> deaths{0};
    TykPtr<Surface> p(new Surface(&deaths));
    TykPtr<Surface>& alias = p;
    // An assignment that let go of the old object before taking the new one would drop the count
    // from 1 to 0 here and delete it.
    p = alias;
    EXPECT_EQ(countOf(p.get()), 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_NE(p.get(), nullptr);
}

TEST(TykPtr, AssignmentReleasesThePreviousObject)
{
    std::atomic<int> deaths{0};
    TykPtr<Surface> a(new Surface(&deaths));
    TykPtr<Surface> b(new Surface(&deaths));
    Surface* second = b.get();
    a = b;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a.get(), second);
    EXPECT_EQ(countOf(second), 2);
    a = TykPtr<Surface>();
    EXPECT_EQ(countOf(second), 1);
    EXPECT_EQ(deaths, 1);
}

TEST(TykPtr, ConstPointerOutlivesTheOneItCameFrom)
{
    std::atomic<int> deaths{0};
    auto owner = std::make_unique<TykPtr<Surface>>(new PuffSurface(&deaths));
    TykPtrToConst<Surface> reader(*owner);
    const Surface* object = reader.get();
    EXPECT_EQ(countOf(object), 2);
    owner.reset();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(countOf(object), 1);
    reader = TykPtrToConst<Surface>();
    EXPECT_EQ(deaths, 1);
}

TEST(TykPtr, CustomDeleterRunsOnTheLastRelease)
{
    static int deleted = 0;
    // The initialiser of a static runs once per process, so a repeated run of the test needs this
    // reset. The deleter can use the variable without a capture because it is static.
    deleted = 0;
    {
        TykPtr<QByteArray> bytes(new QByteArray("profile"), [](QByteArray* b) {
            ++deleted;
            delete b;
        });
        TykPtr<QByteArray> copy = bytes;
        EXPECT_EQ(copy.deleter(), bytes.deleter());
    }
    EXPECT_EQ(deleted, 1);

    TykPtrToConst<QByteArray> profile(new QByteArray("abc"));
    TykPtrToConst<QByteArray> shared = profile;
    EXPECT_EQ(*shared, "abc");
}

TEST(TykPtr, CopiesOnManyThreads)
{
    std::atomic<int> deaths{0};
    {
        TykPtr<Surface> root(new Surface(&deaths));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The closure holds its own copy of root, which goes when its thread ends. After the
            // joins the count must be back to 1, however the threads interleaved.
            threads.emplace_back([root] {
                for (int i = 0; i < 5000; ++i) {
                    TykPtr<Surface> copy(root);
                    TykPtrToConst<Surface> reader(copy);
                    TykPtr<Surface> other;
                    other = copy;
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(countOf(root.get()), 1);
    }
    EXPECT_EQ(deaths, 1);
}
