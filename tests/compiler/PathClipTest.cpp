// Trimming vector paths to the board and the carve band.
#include "ScriptFixture.h"

#include <gtest/gtest.h>

namespace pathcliptest {

using namespace scriptfx;
using TykMath::Point3d;

namespace {

struct Pt {
    double x, y, z, off;
};

// An element of the kind with the points given run by run.
std::unique_ptr<VectorElement> element(uint32_t kind, std::initializer_list<std::initializer_list<Pt>> runs)
{
    auto e = std::make_unique<VectorElement>(kind, nullptr, nullptr);
    for (const auto& run : runs) {
        if (!e->points.isEmpty())
            e->flushes.append(int(e->points.size()));
        for (const Pt& p : run) {
            e->points.append(Point3d(p.x, p.y, p.z));
            e->depthOffsets.append(p.off);
        }
    }
    return e;
}

std::vector<Pt> ptsOf(const VectorElement& e)
{
    std::vector<Pt> out;
    for (qsizetype i = 0; i < e.points.size(); ++i)
        out.push_back({e.points[i].x, e.points[i].y, e.points[i].z, e.depthOffset(i)});
    return out;
}

struct ClipCase {
    const char* name;
    uint32_t kind;
    std::vector<std::vector<Pt>> runs;
    int axis;
    bool supportLo, supportHi;
    double lo, hi;
    bool clipped;
    std::vector<Pt> expected;
    QList<int> flushes;
};

void PrintTo(const ClipCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClipRange : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipRange, Rebuilds)
{
    const ClipCase& c = GetParam();
    auto e = std::make_unique<VectorElement>(c.kind, nullptr, nullptr);
    for (const auto& run : c.runs) {
        if (!e->points.isEmpty())
            e->flushes.append(int(e->points.size()));
        for (const Pt& p : run) {
            e->points.append(Point3d(p.x, p.y, p.z));
            e->depthOffsets.append(p.off);
        }
    }
    const auto before = e->points;
    Script4::_clipToRange(e.get(), c.axis, c.supportLo, c.supportHi, c.lo, c.hi);
    EXPECT_EQ(e->clipped, c.clipped);
    if (!c.clipped) {
        EXPECT_EQ(e->points.size(), before.size());
        return;
    }
    const auto got = ptsOf(*e);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-12);
        EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-12);
        EXPECT_NEAR(got[i].z, c.expected[i].z, 1e-12);
        EXPECT_NEAR(got[i].off, c.expected[i].off, 1e-12);
    }
    EXPECT_EQ(e->flushes, c.flushes);
    double length = 0;
    for (qsizetype i = 1; i < e->points.size(); ++i)
        length += e->points[i - 1].distanceTo(e->points[i]);
    EXPECT_NEAR(e->length, length, 1e-9);
}

constexpr uint32_t Vec = CutElement::Vector;
constexpr uint32_t Cut = CutElement::CutThru;

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipRange,
    ::testing::Values(
        // 5e-10 beyond hi is within the slack: nothing changes.
        ClipCase{"WithinSlack", Vec, {{{0, 1, 0, 0}, {10 + 5e-10, 1, 0, 0}}}, 0, false, false, 0, 10, false, {}, {}},
        // Another point is outside: the one within the slack is trimmed to hi.
        ClipCase{"SlackPointTrimmed",
                 Vec,
                 {{{0, 1, 2, 0}, {10 + 5e-10, 1, 2, 0}, {20, 1, 2, 0}}},
                 0,
                 false,
                 false,
                 0,
                 10,
                 true,
                 {{0, 1, 2, 0}, {10, 1, 2, 0}},
                 {}},
        ClipCase{"WhollyOutside", Vec, {{{-5, 1, 0, 0}, {-1, 3, 0, 0}}}, 0, false, false, 0, 10, true, {}, {}},
        ClipCase{"ClosedLoopWhollyOutsideVanishes",
                 Vec,
                 {{{1, 20, 0, 0}, {5, 20, 0, 0}, {5, 25, 0, 0}, {1, 20, 0, 0}}},
                 1,
                 false,
                 false,
                 0,
                 10,
                 true,
                 {},
                 {}},
        // Out through hi and back in: two pieces, the second after a flush;
        // the new points carry interpolated z and depth offsets.
        ClipCase{"OpenRunCrossingTwice",
                 Vec,
                 {{{5, 0, 1, 0}, {15, 0, 3, 2}, {15, 4, 3, 2}, {5, 4, 5, 4}}},
                 0,
                 false,
                 false,
                 0,
                 10,
                 true,
                 {{5, 0, 1, 0}, {10, 0, 2, 1}, {10, 4, 4, 3}, {5, 4, 5, 4}},
                 {2}},
        // A loop dipping below lo runs straight along lo between the two
        // crossings and ends on an exact copy of its first point.
        ClipCase{"ClosedVectorLoopWithExcursion",
                 Vec,
                 {{{10, 10, 1, 0.5}, {20, -10, 3, 1.5}, {30, 10, 1, 0.5}, {30, 30, 2, 0}, {10, 30, 2, 0},
                   {10, 10, 1, 0.5}}},
                 1,
                 false,
                 false,
                 0,
                 100,
                 true,
                 {{10, 10, 1, 0.5},
                  {15, 0, 2, 1},
                  {25, 0, 2, 1},
                  {30, 10, 1, 0.5},
                  {30, 30, 2, 0},
                  {10, 30, 2, 0},
                  {10, 10, 1, 0.5}},
                 {}},
        // A polygon vertex on the bound is repeated by the crossing of its
        // edge that leads outside.
        ClipCase{"LoopVertexOnBoundRepeated",
                 Vec,
                 {{{0, 0, 0, 0}, {5, 5, 0, 0}, {10, 0, 0, 0}, {5, -5, 0, 0}, {0, 0, 0, 0}}},
                 1,
                 false,
                 false,
                 0,
                 10,
                 true,
                 {{0, 0, 0, 0}, {0, 0, 0, 0}, {5, 5, 0, 0}, {10, 0, 0, 0}, {10, 0, 0, 0}, {0, 0, 0, 0}},
                 {}},
        // A cut-out outline is restarted at its first outside vertex and cut
        // open: one piece following the outline inside, none along y = 10.
        ClipCase{"ClosedCutOutBecomesOpen",
                 Cut,
                 {{{2, 2, 1, 0}, {8, 2, 1, 0}, {8, 12, 1, 0}, {2, 12, 1, 0}, {2, 2, 1, 0}}},
                 1,
                 false,
                 false,
                 0,
                 10,
                 true,
                 {{2, 10, 1, 0}, {2, 2, 1, 0}, {8, 2, 1, 0}, {8, 10, 1, 0}},
                 {}},
        // Leaving only into the band's support rows above: clipped as a loop.
        ClipCase{"CutOutIntoSupportStaysClosed",
                 Cut,
                 {{{2, 2, 1, 0}, {8, 2, 1, 0}, {8, 12, 1, 0}, {2, 12, 1, 0}, {2, 2, 1, 0}}},
                 1,
                 false,
                 true,
                 0,
                 10,
                 true,
                 {{2, 10, 1, 0}, {2, 2, 1, 0}, {8, 2, 1, 0}, {8, 10, 1, 0}, {2, 10, 1, 0}},
                 {}},
        // Support below only does not cover a path leaving above.
        ClipCase{"CutOutSupportOnOtherSideCutsOpen",
                 Cut,
                 {{{2, 2, 1, 0}, {8, 2, 1, 0}, {8, 12, 1, 0}, {2, 12, 1, 0}, {2, 2, 1, 0}}},
                 1,
                 true,
                 false,
                 0,
                 10,
                 true,
                 {{2, 10, 1, 0}, {2, 2, 1, 0}, {8, 2, 1, 0}, {8, 10, 1, 0}},
                 {}},
        ClipCase{"ConstantSegmentInsideKeptWhole",
                 Vec,
                 {{{0, 5, 0, 0}, {10, 5, 0, 0}, {10, 20, 0, 0}}},
                 1,
                 false,
                 false,
                 0,
                 10,
                 true,
                 {{0, 5, 0, 0}, {10, 5, 0, 0}, {10, 10, 0, 0}},
                 {}},
        ClipCase{"ConstantSegmentOutsideDropped",
                 Vec,
                 {{{0, 15, 0, 0}, {10, 15, 0, 0}, {10, 5, 0, 0}}},
                 1,
                 false,
                 false,
                 0,
                 10,
                 true,
                 {{10, 10, 0, 0}, {10, 5, 0, 0}},
                 {}},
        // Touching the range at one vertex from outside leaves three copies.
        ClipCase{"RunTouchingAtOneVertex",
                 Vec,
                 {{{0, -5, 0, 0}, {0, 0, 0, 0}, {5, -5, 0, 0}}},
                 1,
                 false,
                 false,
                 0,
                 10,
                 true,
                 {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                 {}},
        // Runs of one point vanish even inside.
        ClipCase{"OnePointRunsVanish",
                 Vec,
                 {{{5, 5, 0, 0}}, {{5, 6, 0, 0}}, {{5, 7, 0, 0}, {5, 20, 0, 0}}},
                 1,
                 false,
                 false,
                 0,
                 10,
                 true,
                 {{5, 7, 0, 0}, {5, 10, 0, 0}},
                 {}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(PathClip, FewerThanTwoPointsAndFlushesAtTheEndsAreIgnored)
{
    auto one = element(Vec, {{{50, 50, 0, 0}}});
    Script4::_clipToRange(one.get(), 0, false, false, 0, 10);
    EXPECT_FALSE(one->clipped);
    EXPECT_EQ(one->points.size(), 1);

    // Flushes at 0 and at the point count split nothing.
    auto e = element(Vec, {{{5, 0, 0, 0}, {15, 0, 0, 0}}});
    e->flushes = {0, 2};
    Script4::_clipToRange(e.get(), 0, false, false, 0, 10);
    ASSERT_EQ(e->points.size(), 2);
    EXPECT_TRUE(e->flushes.isEmpty());
}

TEST(PathClip, ShortOffsetListCountsZeroAndNaNIsNeverOutside)
{
    auto e = element(Vec, {{{5, 0, 0, 0}, {15, 0, 0, 0}}});
    e->depthOffsets = {4};
    Script4::_clipToRange(e.get(), 0, false, false, 0, 10);
    ASSERT_EQ(e->depthOffsets.size(), 2);
    EXPECT_DOUBLE_EQ(e->depthOffsets[1], 2);

    auto n = element(Vec, {{{std::nan(""), 0, 0, 0}, {5, 0, 0, 0}}});
    Script4::_clipToRange(n.get(), 0, false, false, 0, 10);
    EXPECT_FALSE(n->clipped);
}

TEST(PathClip, RestartedOutlineIsNotSplitWhereItBegan)
{
    // The outline starts inside, crosses out through x = 10 and comes back:
    // cut open, the stretch inside is one piece running through its start.
    auto e = element(Cut, {{{5, 5, 0, 0}, {5, 0, 0, 0}, {15, 0, 0, 0}, {15, 10, 0, 0}, {5, 10, 0, 0}, {5, 5, 0, 0}}});
    Script4::_clipToRange(e.get(), 0, false, false, 0, 10);
    EXPECT_TRUE(e->flushes.isEmpty());
    const auto got = ptsOf(*e);
    const std::vector<std::pair<double, double>> expected{{10, 10}, {5, 10}, {5, 5}, {5, 0}, {10, 0}};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x, expected[i].first);
        EXPECT_DOUBLE_EQ(got[i].y, expected[i].second);
    }
}

TEST(PathClip, LoopAtBoundKeepsTheChosenHalf)
{
    const QList<Point3d> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const QList<double> offsets{0, 1, 2, 3};
    QList<Point3d> out;
    QList<double> outOffsets;
    Script4::_clipLoopAtBound(square, offsets, 0, 1, out, outOffsets, 4);
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[1].x, 4);
    EXPECT_DOUBLE_EQ(outOffsets[1], 0.4);
    EXPECT_EQ(out[2].x, 4);
    EXPECT_DOUBLE_EQ(outOffsets[2], 2.6);
    EXPECT_EQ(out[3].x, 0);

    out.clear();
    outOffsets.clear();
    Script4::_clipLoopAtBound({}, {}, 0, 0, out, outOffsets, 4);
    EXPECT_TRUE(out.isEmpty());
}

TEST(PathClip, BuilderTrimsToTheBoardAndTheBand)
{
    auto board = makeBoard();
    auto bit = makeBit(5, 0.25f);
    StubGenerator gen;
    QList<int> times;
    Script4 s(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    s.addBoard(board.get(), BOARD_FLAT);
    s.addFace(0);
    s.vectorBegin(bit.get(), 0, 0.1);
    s.vectorPoint(-20, 10, 2);
    s.vectorPoint(100, 10, 2);
    s.vectorPoint(100, 300, 2);
    s.vectorEnd();
    auto* e = static_cast<VectorElement*>(s.piece(0)->allElements[0]);
    EXPECT_TRUE(e->clipped);
    EXPECT_EQ(e->startPoint(), (CutPoint{0, 10, 2}));
    EXPECT_EQ(e->endPoint(), (CutPoint{100, 256, 2}));

    // Band rows 100..200 with support on both sides: the emitted rows are
    // 10..110 after the shift, and a path leaving them is cut there.
    board->stripStart = 100;
    board->stripEnd = 200;
    board->stripSupportBefore = 10;
    board->stripSupportAfter = 5;
    Script4 b(QStringLiteral("P"), 0, 0, QUALITY_GOOD, &times);
    b.addBoard(board.get(), BOARD_FLAT);
    b.addFace(0);
    b.vectorBegin(bit.get(), 0, 0.1);
    b.vectorPoint(50, 150, 2);
    b.vectorPoint(50, 250, 2);
    b.vectorEnd();
    auto* v = static_cast<VectorElement*>(b.piece(0)->allElements[0]);
    EXPECT_EQ(v->startPoint(), (CutPoint{50, 60, 2}));
    EXPECT_EQ(v->endPoint(), (CutPoint{50, 110, 2}));
}

} // namespace

} // namespace pathcliptest
