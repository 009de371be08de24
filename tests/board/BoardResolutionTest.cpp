// The working resolution of the face grids: the factor policies, switching
// the grids (kept on failure), the floor cache over the z snapshot, the face
// side table and the grids as a pattern reads them.
#include "board/Board.h"
#include "board/BoardRenderService.h"
#include "board/BoardViewLink.h"
#include "support/Absent.h"

#include "support/LogCapture.h"
#include "support/MemoryLimit.h"
#include "support/NullRenderService.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <memory>
#include <vector>

namespace boardresolutiontest {

namespace {

class StepView : public BoardViewLink {
public:
    void update(bool) override {}
    void setGoodStepSize(int step) override { steps.append(step); }
    QList<int> steps;
};

class CountingRenderer : public NullRenderService {
public:
    void render(Board*, bool, bool) override { ++renders; }
    void setFullResPreview(Board* board, bool on, bool) override { board->fullResPreview = on ? 1 : 0; }
    int renders = 0;
};

std::unique_ptr<Board> inchBoard(int upm, int w, int h, int t = 10)
{
    return std::make_unique<Board>(upm, w, h, t, Board::Inches, "r", false, false, false, false);
}

TEST(Resolution, DefaultBoardPreviewsAndCompilesAtFullResolution)
{
    auto board = inchBoard(128, 1536, 1024, 96);
    LogCapture log;
    EXPECT_EQ(board->surfaceDetailSsf(), 1);
    EXPECT_EQ(board->sizeBasedPreviewSsf(), 1);
    EXPECT_EQ(board->compileSsf(), 1);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.startsWith("compile:")) << line.toStdString();
}

TEST(Resolution, DetailFactorDropsWhenTheFineGridFits)
{
    // 512 a inch starts at 4 and drops to 1 within 128 MiB of face 0 ...
    EXPECT_EQ(inchBoard(512, 1536, 1024)->surfaceDetailSsf(), 1);
    // ... but keeps 4 when twelve bytes a unit cell would not fit.
    EXPECT_EQ(inchBoard(512, 6144, 4096)->surfaceDetailSsf(), 4);
    // Metric: 50 a centimetre counts like 128 an inch.
    Board metric(100, 1000, 1000, 10, Board::Metric, "m", false, false, false, false);
    EXPECT_EQ(metric.surfaceDetailSsf(), 1);
}

// The preview budget is read once a process: each case runs in a child.
TEST(ResolutionDeathTest, PreviewBudgetFromTheEnvironment)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("HB_PREVIEW_GRID_MB", "64", 1);
            std::exit(inchBoard(128, 3072, 2048)->sizeBasedPreviewSsf());
        },
        ::testing::ExitedWithCode(2), "");
    // A factor at the cap is taken even when it does not fit.
    EXPECT_EXIT(
        {
            setenv("HB_PREVIEW_GRID_MB", "1", 1);
            std::exit(inchBoard(128, 1536, 1024)->sizeBasedPreviewSsf());
        },
        ::testing::ExitedWithCode(4), "");
}

TEST(Resolution, FenceBoardsAndTheSwitchCompileAtThePreviewFactor)
{
    auto board = inchBoard(128, 4096, 4096);
    ASSERT_EQ(board->sizeBasedPreviewSsf(), 2);
    EXPECT_EQ(board->compileSsf(), 1);
    board->isFence = true;
    EXPECT_EQ(board->compileSsf(), 2);
    board->isFence = false;
    setenv("HB_COMPILE_PREVIEW_RES", "", 1);
    EXPECT_EQ(board->compileSsf(), 2);
    unsetenv("HB_COMPILE_PREVIEW_RES");
    EXPECT_EQ(board->compileSsf(), 1);
}

TEST(Resolution, SwitchingFactors)
{
    CountingRenderer renderer;
    BoardRenderService::setInstance(&renderer);
    auto board = inchBoard(128, 64, 32);
    StepView view;
    board->setView(&view);

    EXPECT_TRUE(board->setResolutionSubsampleFactor(2, false));
    EXPECT_EQ(board->resolutionShift, 1);
    EXPECT_EQ(board->grids[0].columns(), 32);
    EXPECT_EQ(board->grids[1].rows(), 5); // 10 thick, rounded up
    const float* maps = board->grids[0].z.get();
    board->resolutionChanged = false;
    board->keepResolution = 0;

    // Same shift: the grids stay; flags, view and render follow.
    EXPECT_TRUE(board->setResolutionSubsampleFactor(3, true));
    EXPECT_EQ(board->subsampleFactor, 3);
    EXPECT_EQ(board->resolutionShift, 1);
    EXPECT_EQ(board->grids[0].z.get(), maps);
    EXPECT_TRUE(board->resolutionChanged);
    EXPECT_EQ(board->keepResolution.load(), 1);
    EXPECT_EQ(view.steps, QList<int>({2, 3}));
    EXPECT_EQ(renderer.renders, 1);

    // The factor it has: nothing at all.
    board->resolutionChanged = false;
    EXPECT_TRUE(board->setResolutionSubsampleFactor(3, true));
    EXPECT_FALSE(board->resolutionChanged);
    EXPECT_EQ(renderer.renders, 1);

    board->setView(nullptr);
    BoardRenderService::setInstance(nullptr);
}

TEST(Resolution, RunsOfCellsReadAsCellByCell)
{
    // The face grids at factor 2: a unit cell reads the working cell it lies
    // in; runs reaching off the face, off the grid, an empty run and faces
    // that do not exist read as cellDepth answers them.
    CountingRenderer renderer;
    BoardRenderService::setInstance(&renderer);
    auto board = inchBoard(128, 63, 31);
    ASSERT_TRUE(board->setResolutionSubsampleFactor(2, false));
    for (int face : {0, 3}) {
        FaceGrid& g = board->grids[face];
        for (int i = 0; i < g.columns() * g.rows(); ++i)
            g.z[i] = static_cast<float>(i * 3 + face);
    }
    const std::vector<CellRun> runs = {{0, 0, 62}, {5, -3, 4}, {30, 60, 66}, {-1, 0, 3},
                                       {31, 0, 3}, {12, 9, 8}, {17, 20, 20}, {29, -2, 70}};
    for (int face : {0, 3, 1, -1, 6}) {
        std::vector<float> expected;
        for (const CellRun& run : runs)
            for (int x = run.x0; x <= run.x1; ++x)
                expected.push_back(board->cellDepth(face, x, run.y));
        std::vector<float> read(expected.size(), -7.0f);
        board->cellDepths(face, runs.data(), runs.size(), read.data());
        EXPECT_EQ(read, expected) << "face " << face;
    }
    EXPECT_EQ(board->cellDepth(0, 3, 5), board->grids[0].z[2 * board->grids[0].columns() + 1]);
    BoardRenderService::setInstance(nullptr);
}

TEST(Resolution, GridsBeyondTheMachinesMemoryAreRefusedBeforeAllocating)
{
    // A board far larger than any test machine's memory at full resolution,
    // held at factor 64.
    Board board;
    board.subsampleFactor = 64;
    board.resolutionShift = 6;
    ASSERT_TRUE(board.resize(Board::Inches, 128, 100000, 100000, 10, false));
    const float* maps = board.grids[0].z.get();
    ASSERT_NE(maps, nullptr);
    LogCapture log;
    EXPECT_FALSE(board.setResolutionSubsampleFactor(1, true));
    EXPECT_EQ(board.subsampleFactor, 64);
    EXPECT_EQ(board.resolutionShift, 6);
    EXPECT_EQ(board.grids[0].z.get(), maps);
    for (const FaceGrid& g : board.grids)
        EXPECT_FALSE(g.isEmpty());
    EXPECT_TRUE(log.contains("setResolutionSubsampleFactor: out of memory at factor 1 -- staying at 64"))
        << log.lines().join("\n").toStdString();
}

TEST(Resolution, FailedAllocationKeepsEveryOldMap)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("no address-space cap under a sanitizer");
    auto board = inchBoard(128, 2048, 2048);
    ASSERT_TRUE(board->setResolutionSubsampleFactor(2, false));
    const float* old[Board::FaceCount];
    for (int f = 0; f < Board::FaceCount; ++f)
        old[f] = board->grids[f].z.get();
    board->grids[0].z[5] = 42;
    bool switched = true;
    {
        MemoryLimit limit(8ll << 20);
        if (!limit.active() || !limit.refuses(16u << 20))
            HB_ABSENT("the cap does not hold here (" << limit.active() << ")");
        switched = board->setResolutionSubsampleFactor(1, false);
    }
    EXPECT_FALSE(switched);
    EXPECT_EQ(board->subsampleFactor, 2);
    for (int f = 0; f < Board::FaceCount; ++f)
        EXPECT_EQ(board->grids[f].z.get(), old[f]) << f;
    EXPECT_EQ(board->grids[0].z[5], 42);
}

// Coarser grids are had once the old ones have gone: a switch that could not
// hold both succeeds.
TEST(Resolution, ACoarserSwitchGivesUpTheOldMapsFirst)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("no address-space cap under a sanitizer");
    // Large blocks as their own mappings, given back as they are freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    auto board = inchBoard(128, 2048, 2048);
    ASSERT_TRUE(board->setResolutionSubsampleFactor(1, false));
    ASSERT_EQ(board->grids[0].columns(), 2048);
    bool switched = false;
    {
        // The grids at factor 2 are a quarter of these, over 12 MiB.
        MemoryLimit limit(4ll << 20);
        if (!limit.active() || !limit.refuses(16u << 20))
            HB_ABSENT("the cap does not hold here (" << limit.active() << ")");
        switched = board->setResolutionSubsampleFactor(2, false);
    }
    EXPECT_TRUE(switched);
    EXPECT_EQ(board->subsampleFactor, 2);
    for (int f = 0; f < Board::FaceCount; ++f) {
        EXPECT_FALSE(board->grids[f].isEmpty()) << f;
        EXPECT_EQ(board->grids[f].columns(), board->gridColumns(f)) << f;
    }
    EXPECT_EQ(board->grids[0].columns(), 1024);
}

// The six grids are allocated before the old ones go: when the last of them
// cannot be had, the five already made are given back and every old map
// stays.
TEST(Resolution, FailedAllocationAtTheSixthFaceKeepsEveryOldMap)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("no address-space cap under a sanitizer");
    // Large blocks as their own mappings, so that the cap counts exactly
    // what is asked for and a freed block is given back at once.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Faces at factor 1: 2048 x 2048 (24 MiB with its owners) for 0 and 3,
    // 2048 x 1024 (12 MiB) for the others.
    auto board = inchBoard(128, 2048, 2048, 1024);
    ASSERT_TRUE(board->setResolutionSubsampleFactor(2, false));
    const float* old[Board::FaceCount];
    for (int f = 0; f < Board::FaceCount; ++f) {
        old[f] = board->grids[f].z.get();
        board->grids[f].z[3] = static_cast<float>(10 + f);
    }
    const long long before = MemoryLimit::mappedBytes();
    bool switched = true;
    {
        // Blocks the heap kept from what ran before in the process (freed
        // when large blocks were not yet mappings of their own) are taken
        // first: the grids need memory of their own.
        MemoryLimit taken(0);
        taken.refuses(size_t(4) << 20);
        // Room for the first five faces and half the sixth.
        MemoryLimit limit(90ll << 20);
        if (!limit.active())
            HB_ABSENT("no cap here");
        {
            std::array<FaceGrid, 5> five;
            bool fits = true;
            for (int f = 0; f < 5; ++f)
                fits = fits && five[f].allocate(board->faceWidthUnits(f), board->faceHeightUnits(f));
            FaceGrid sixth;
            if (!fits || sixth.allocate(board->faceWidthUnits(5), board->faceHeightUnits(5)))
                HB_ABSENT("the cap does not fall at the sixth face here");
        }
        switched = board->setResolutionSubsampleFactor(1, false);
    }
    EXPECT_FALSE(switched);
    EXPECT_EQ(board->subsampleFactor, 2);
    EXPECT_EQ(board->resolutionShift, 1);
    for (int f = 0; f < Board::FaceCount; ++f) {
        EXPECT_EQ(board->grids[f].z.get(), old[f]) << f;
        EXPECT_EQ(board->grids[f].z[3], 10 + f) << f;
    }
    // The five new faces were given back.
    EXPECT_LT(MemoryLimit::mappedBytes() - before, 8ll << 20);
}

TEST(Resolution, FloorCacheOverTheSnapshot)
{
    auto board = inchBoard(128, 100, 70);
    FaceGrid& g = board->grids[0];
    EXPECT_EQ(board->zDepthCacheFloor(10, 10, 5, Board::Face0), 0); // no snapshot
    std::fill(g.z.get(), g.z.get() + 100 * 70, 500.0f);
    g.z[5 * 100 + 10] = 100;
    g.z[65 * 100 + 90] = 50;
    board->takeZSnapshot(0);
    EXPECT_EQ(board->zDepthCacheFloor(12, 6, 3, Board::Face0), 100);
    EXPECT_EQ(board->zDepthCacheFloor(40, 40, 2, Board::Face0), 500);
    // A square past every edge is clamped to the face.
    EXPECT_EQ(board->zDepthCacheFloor(95, 68, 1000, Board::Face0), 50);
    // Wholly off the face.
    EXPECT_EQ(board->zDepthCacheFloor(500, 500, 2, Board::Face0), std::numeric_limits<float>::max());
    // A new snapshot rebuilds the blocks.
    g.z[5 * 100 + 10] = 7;
    EXPECT_EQ(board->zDepthCacheFloor(12, 6, 3, Board::Face0), 100);
    board->takeZSnapshot(0);
    EXPECT_EQ(board->zDepthCacheFloor(12, 6, 3, Board::Face0), 7);
    board->clearZSnapshot();
    EXPECT_EQ(board->zDepthCacheFloor(12, 6, 3, Board::Face0), 0);
}

TEST(Resolution, FaceSides)
{
    for (int f = 0; f < Board::FaceCount; ++f) {
        const auto face = static_cast<Board::Face>(f);
        EXPECT_EQ(Board::backSide(Board::backSide(face)), face);
    }
    const auto seven = static_cast<Board::Face>(7);
    EXPECT_EQ(Board::topSide(seven), seven);
    EXPECT_EQ(Board::topSide(Board::Face0), Board::Face1);
    EXPECT_EQ(Board::bottomSide(Board::Face0), Board::Face4);
    EXPECT_EQ(Board::leftSide(Board::Face2), Board::Face1);
    EXPECT_EQ(Board::rightSide(Board::Face5), Board::Face1);
    EXPECT_EQ(Board::backSide(Board::Face3), Board::Face0);
}

TEST(Resolution, FaceSourceReadsTheWorkingGrid)
{
    auto board = inchBoard(128, 8, 8, 10);
    ASSERT_TRUE(board->setResolutionSubsampleFactor(2, false));
    FaceGrid& g = board->grids[0];
    g.z[1 * 4 + 2] = 48;
    g.z[0] = -1;
    g.owner[1 * 4 + 2] = 3;
    const BoardFaceSource* source = board->faceSource();
    EXPECT_EQ(source->subsampleShift(), 1);
    EXPECT_EQ(source->faceWidth(0), 8);
    EXPECT_EQ(source->faceThickness(0), 10);
    EXPECT_EQ(source->faceDepth(0, 1, 2), 48);
    EXPECT_EQ(source->faceDepth(0, 0, 0), 160); // cut through
    EXPECT_EQ(source->faceCoverage(0, 1, 2), 3);
    EXPECT_EQ(source->faceDepth(0, 9, 9), 0);
    EXPECT_EQ(source->faceDepth(9, 0, 0), 0);
}

} // namespace

} // namespace boardresolutiontest
