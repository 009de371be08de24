// Auto-connect's chains: joins at either end, reversals and the handing over of the entities,
// against a plain list of segments that does each step the obvious way.
#include "dxf/DXFLine.h"
#include "dxf/DXFShape.h"
#include "dxf/ShapeSurrogate.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <memory_resource>
#include <random>
#include <vector>

namespace {

struct ChainSeg {
    double x1, y1, x2, y2;
    bool operator==(const ChainSeg&) const = default;
};

ChainSeg chainSegOf(DXFEntity* e)
{
    const auto [a, b] = e->getEndPoints();
    return {a.x, a.y, b.x, b.y};
}

// The chain as the obvious list: reversing turns the list and every segment round.
void reverseSegs(std::vector<ChainSeg>* chain)
{
    std::reverse(chain->begin(), chain->end());
    for (ChainSeg& s : *chain)
        s = {s.x2, s.y2, s.x1, s.y1};
}

struct ChainCase {
    int chains;
    unsigned seed;
    const char* label;
};

void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.label;
}

class ShapeSurrogateSteps : public ::testing::TestWithParam<ChainCase> {};

// Random joins of random orientation until one chain is left: every step's end points and, at
// the end, the entities handed over, segment by segment, match the plain list. Chains grow at
// both ends past their arrays, and a long chain moves into a short one as often as the reverse.
TEST_P(ShapeSurrogateSteps, MatchThePlainList)
{
    const ChainCase c = GetParam();
    std::vector<std::unique_ptr<DXFShape>> originals;
    std::vector<DXFEntity*> copies;
    std::vector<std::vector<ChainSeg>> expected;
    for (int i = 0; i < c.chains; ++i) {
        const ChainSeg s{double(i), 0.5 * i, i + 1.0, 0.25 * i};
        originals.push_back(std::make_unique<DXFShape>(new DXFLine(DxfLineData{s.x1, s.y1, 0, s.x2, s.y2, 0}), nullptr));
        copies.push_back(new DXFLine(DxfLineData{s.x1, s.y1, 0, s.x2, s.y2, 0}));
        expected.push_back({s});
    }
    std::pmr::monotonic_buffer_resource memory;
    std::vector<ShapeSurrogate> chains;
    chains.reserve(size_t(c.chains));
    for (int i = 0; i < c.chains; ++i) {
        chains.emplace_back(originals[size_t(i)].get(), &memory);
        chains.back().prepare(copies.data() + i, copies.data() + i + 1);
    }
    std::vector<int> live(size_t(c.chains));
    for (int i = 0; i < c.chains; ++i)
        live[size_t(i)] = i;
    std::mt19937 rng(c.seed);
    const auto check = [&](int k, const char* what) {
        const std::vector<ChainSeg>& e = expected[size_t(k)];
        const auto [s, t] = chains[size_t(k)].getEndPoints();
        ASSERT_EQ(chains[size_t(k)].entityCount(), qsizetype(e.size())) << c.label << ' ' << what;
        EXPECT_EQ(ChainSeg({s.x, s.y, t.x, t.y}), ChainSeg({e.front().x1, e.front().y1, e.back().x2, e.back().y2}))
            << c.label << ' ' << what;
    };
    while (live.size() > 1) {
        const size_t ia = rng() % live.size();
        size_t ib = rng() % (live.size() - 1);
        ib += ib >= ia;
        const int a = live[ia], b = live[ib];
        for (int k : {a, b})
            if (rng() % 2) {
                chains[size_t(k)].swapEndPoints();
                reverseSegs(&expected[size_t(k)]);
                check(k, "reversed");
            }
        ShapeSurrogate::combine(&chains[size_t(a)], &chains[size_t(b)]);
        expected[size_t(a)].insert(expected[size_t(a)].end(), expected[size_t(b)].begin(), expected[size_t(b)].end());
        expected[size_t(b)].clear();
        EXPECT_EQ(chains[size_t(b)].entityCount(), 0) << c.label;
        EXPECT_TRUE(chains[size_t(a)].joined()) << c.label;
        check(a, "joined");
        live.erase(live.begin() + qsizetype(ib));
    }
    const int last = live.front();
    if (rng() % 2) {
        chains[size_t(last)].swapEndPoints();
        reverseSegs(&expected[size_t(last)]);
    }
    const QList<DXFEntity*> taken = chains[size_t(last)].takeEntities();
    ASSERT_EQ(taken.size(), qsizetype(expected[size_t(last)].size())) << c.label;
    for (qsizetype i = 0; i < taken.size(); ++i)
        ASSERT_EQ(chainSegOf(taken[i]), expected[size_t(last)][size_t(i)]) << c.label << " entity " << i;
    EXPECT_EQ(chains[size_t(last)].entityCount(), 0) << c.label;
    qDeleteAll(taken);
}

INSTANTIATE_TEST_SUITE_P(Joins, ShapeSurrogateSteps,
                         ::testing::Values(ChainCase{2, 1, "two"}, ChainCase{3, 2, "three"}, ChainCase{17, 3, "seventeen"},
                                           ChainCase{200, 4, "two hundred"}, ChainCase{200, 5, "two hundred, other joins"}),
                         [](const auto& info) { return std::to_string(info.index); });

// A chain that never joined keeps no copy of its own: it reads the original, and its first
// change works on a copy while the original stays whole.
TEST(ShapeSurrogate, UnpreparedChainCopiesOnItsFirstChange)
{
    DXFShape original(new DXFLine(DxfLineData{0, 0, 0, 1, 0, 0}), nullptr);
    std::pmr::monotonic_buffer_resource memory;
    ShapeSurrogate chain(&original, &memory);
    EXPECT_EQ(chain.getEndPoints().second.x, 1);
    chain.setEndPoint(false, DoublePoint(2, 0));
    EXPECT_EQ(chain.getEndPoints().second.x, 2);
    EXPECT_EQ(original.getEndPoints().second.x, 1);
    EXPECT_EQ(chain.parentItem(), nullptr);
    EXPECT_FALSE(chain.joined());
    EXPECT_TRUE(chain.name().isEmpty());
}

} // namespace
