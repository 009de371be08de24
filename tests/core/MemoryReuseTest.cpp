// Memory a render or compile frees stays with the process for the next one:
// a second round of the same allocations finds its pages already there.
#include "core/MemoryStatus.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The faults of one round: 40 MB in blocks of 20 KB (a compile's point lists
// are of this size), each written through, then all freed.
long roundOfBlocks()
{
    constexpr size_t block = 20 << 10;
    constexpr int count = 2000;
    const long before = minorFaults();
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(count);
    for (int i = 0; i < count; ++i) {
        blocks.emplace_back(new char[block]);
        std::memset(blocks.back().get(), i & 0xff, block);
    }
    blocks.clear();
    return minorFaults() - before;
}

} // namespace

TEST(MemoryReuse, ASecondRoundOfBlocksFindsThePagesTheFirstFreed)
{
    keepFreedMemoryForReuse();
    keepFreedMemoryForReuse(); // a second call changes nothing
    // What tests before this one freed is given back first: the first round
    // starts on pages the process does not hold.
    returnFreedMemory();
    const long first = roundOfBlocks();
    const long second = roundOfBlocks();
    // 40 MB is about 10,000 pages: the first round faults most of them in.
    EXPECT_GT(first, 5000);
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(second, first / 10) << "first round " << first << " faults, second " << second;
#else
    // The sanitizer's allocator keeps its own pools and ignores the setting.
    (void)second;
#endif
}
