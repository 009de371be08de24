// The relief compositor: render order, the merge and clip rules, the level
// to depth mapping, a relief smaller than it declares, and the upscaled
// emission's interpolation.
#include "render/LayerMerge.h"

#include "render/BoardRenderer.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 16 x 16 unit face at full resolution, 10 units thick (160 in z).
class Merge : public ::testing::Test {
protected:
    Merge() : board(128, 16, 16, 10, Board::Inches, "m", false, false, false, false) {}

    // A relief carving at (x, y) of w x h cells all at `level` (L levels),
    // cut `depth` units deep with a relief `rise` units high.
    Carving* relief(int x, int y, int w, int h, float level, int levels, int depth, double rise, int mergeType,
                    CarvingNode::ClipType clip = CarvingNode::ClipNone)
    {
        auto* c = new Carving(&board, 0, Carving::PatternCarving);
        c->pattern = Pattern(QStringLiteral("r"));
        c->pattern.body = new Pattern::Data(w, h, nullptr, true);
        c->pattern.body->depth = levels;
        std::fill(c->pattern.body->grid, c->pattern.body->grid + w * h, level);
        c->renderX = x;
        c->renderY = y;
        c->renderWidth = w;
        c->renderHeight = h;
        c->renderId = ++ids;
        c->renderDepth = depth;
        c->currentCut->riseDimension = true;
        c->currentCut->rise = rise;
        c->mergeType = mergeType;
        c->clipType = clip;
        // The merge rules are under test, not the relief's own floored edge.
        c->floorFeather = false;
        return c;
    }

    LayerTarget target()
    {
        LayerTarget t;
        t.board = &board;
        t.z = z.data();
        t.owner = owner.data();
        t.width = 16;
        t.endRow = 16;
        t.rowLength = 16;
        return t;
    }
    void merge(Carving* c) { LayerMerge::mergeLayer(c, target(), c->renderX, c->renderY); }
    float zAt(int x, int y) const { return z[y * 16 + x]; }
    quint16 ownerAt(int x, int y) const { return owner[y * 16 + x]; }

    Board board;
    std::vector<float> z = std::vector<float>(256, 0.0f);
    std::vector<quint16> owner = std::vector<quint16>(256, 0);
    int ids = 0;
};

TEST(SortedNodeList, OrderClassOfEveryMergeType)
{
    const int expected[14] = {11, 0, 6, 2, 8, 8, 11, 11, 4, 11, 10, 11, 11, 8};
    for (int type = 0; type <= 13; ++type) {
        EXPECT_EQ(SortedNodeList::orderClass(type, 0), expected[type]) << type;
        EXPECT_EQ(SortedNodeList::orderClass(type, 1), expected[type] + 1) << type;
        EXPECT_EQ(SortedNodeList::orderClass(type, 2), expected[type] + 1) << type;
    }
    EXPECT_EQ(SortedNodeList::orderClass(14, 0), 11);
}

TEST_F(Merge, SortKeepsListOrderWithinAClass)
{
    Carving* add = relief(0, 0, 1, 1, 1, 2, 1, 1, 4);
    Carving* none1 = relief(0, 0, 1, 1, 1, 2, 1, 1, 1);
    Carving* clipped = relief(0, 0, 1, 1, 1, 2, 1, 1, 1, CarvingNode::ClipInclusive);
    Carving* none2 = relief(0, 0, 1, 1, 1, 2, 1, 1, 1);
    Carving* import = relief(0, 0, 1, 1, 1, 2, 1, 1, 10);
    SortedNodeList list;
    list.nodes = {import, add, none1, clipped, none2};
    list.sort();
    EXPECT_EQ(list.nodes, (QList<CarvingNode*>{none1, none2, clipped, add, import}));
    EXPECT_TRUE(list.keys.isEmpty());
}

TEST_F(Merge, TwoMergeNoneReliefsKeepTheShallowerDepth)
{
    // Depth 5 (80 in z); relief 2 units (32) and 1 unit (16) at full level.
    Carving* high = relief(0, 0, 4, 4, 2, 2, 5, 2, 1);
    Carving* low = relief(2, 0, 4, 4, 2, 2, 5, 1, 1);
    merge(low);
    merge(high);
    EXPECT_FLOAT_EQ(zAt(3, 1), 48);
    EXPECT_EQ(ownerAt(3, 1), high->renderId);
    EXPECT_FLOAT_EQ(zAt(5, 1), 64);
    EXPECT_EQ(ownerAt(5, 1), low->renderId);
    // The other order ends the same.
    std::fill(z.begin(), z.end(), 0.0f);
    std::fill(owner.begin(), owner.end(), quint16(0));
    merge(high);
    merge(low);
    EXPECT_FLOAT_EQ(zAt(3, 1), 48);
    EXPECT_EQ(ownerAt(3, 1), high->renderId);
    EXPECT_FLOAT_EQ(zAt(6, 6), 0);
    EXPECT_EQ(ownerAt(6, 6), 0);
}

TEST_F(Merge, ClipsAndSubtractiveNeedSomethingBelow)
{
    Carving* inclusive = relief(0, 0, 4, 4, 2, 2, 5, 2, 1, CarvingNode::ClipInclusive);
    Carving* subtractive = relief(0, 0, 4, 4, 2, 2, 5, 2, 5);
    merge(inclusive);
    merge(subtractive);
    for (float v : z)
        EXPECT_EQ(v, 0);
    for (quint16 o : owner)
        EXPECT_EQ(o, 0);

    Carving* base = relief(0, 0, 4, 4, 2, 2, 5, 2, 1);
    Carving* exclusive = relief(2, 2, 4, 4, 2, 2, 6, 2, 1, CarvingNode::ClipExclusive);
    merge(base);
    merge(exclusive);
    EXPECT_EQ(ownerAt(3, 3), base->renderId);
    EXPECT_FLOAT_EQ(zAt(3, 3), 48);
    EXPECT_EQ(ownerAt(5, 5), exclusive->renderId);
    EXPECT_FLOAT_EQ(zAt(5, 5), 64);
}

TEST_F(Merge, LevelZeroNeverWrites)
{
    for (int type : {1, 2, 3, 4, 5, 8, 10, 12, 13}) {
        merge(relief(0, 0, 16, 16, 0, 2, 5, 2, type));
        for (float v : z)
            ASSERT_EQ(v, 0) << type;
    }
}

TEST_F(Merge, MergeRulesOverAnOwnedCell)
{
    // A base at 48 (depth 5, relief 2), then the second layer at S = 64
    // (depth 5, relief 1): u - S = 16.
    const struct {
        int type;
        float expected;
    } cases[] = {
        {1, 48}, {2, 48}, {3, 56}, {4, 32}, {5, 112}, {10, 0}, {12, 48}, {6, 48}, {7, 48},
        // The absolute additive merge adds the rest of the board to the relief;
        // a sample above the surface counts as the surface.
        {13, 0},
    };
    for (const auto& c : cases) {
        std::fill(z.begin(), z.end(), 0.0f);
        std::fill(owner.begin(), owner.end(), quint16(0));
        merge(relief(0, 0, 2, 2, 2, 2, 5, 2, 1));
        merge(relief(0, 0, 2, 2, 2, 2, 5, 1, c.type));
        EXPECT_FLOAT_EQ(zAt(1, 1), c.expected) << c.type;
    }
}

TEST_F(Merge, LevelMappingCutsTheReliefBackToTheDepth)
{
    // Depth 5 units (u = 80), relief 10 units (160): cut back to 80 but for
    // the additive and subtractive merges. Five levels.
    const struct {
        int type;
        float G;
    } cases[] = {{1, 80}, {2, 80}, {4, 160}, {5, 160}, {13, 160}};
    for (const auto& c : cases) {
        Carving* carving = relief(0, 0, 2, 2, 3, 5, 5, 10, c.type);
        merge(carving);
        ASSERT_TRUE(carving->depthMapValid);
        EXPECT_FLOAT_EQ(carving->depthMapSlope, -c.G / 4) << c.type;
        EXPECT_FLOAT_EQ(carving->depthMapOffset, c.G / 4 + 80) << c.type;
    }
    // One level: the whole relief or nothing.
    Carving* flat = relief(0, 0, 2, 2, 1, 1, 5, 2, 1);
    merge(flat);
    EXPECT_FLOAT_EQ(flat->depthMapSlope, 0);
    EXPECT_FLOAT_EQ(flat->depthMapOffset, 80 - 32);
}

TEST_F(Merge, LaserReliefBurnsToTheFullDepth)
{
    Bit laser;
    laser.description.toolType = Bit::Laser;
    Carving* c = relief(0, 0, 2, 2, 2, 2, 5, 2, 1);
    c->currentCut->bit = &laser;
    // Only the laser layer takes it.
    LayerMerge::renderLayer({c}, target(), LayerMerge::NoLaserOnly);
    EXPECT_EQ(ownerAt(0, 0), 0);
    LayerMerge::renderLayer({c}, target(), LayerMerge::LaserOnly);
    // G = u = 80; in direct mode the sample is min(W, u).
    EXPECT_FLOAT_EQ(c->depthMapSlope, -80);
    EXPECT_FLOAT_EQ(c->depthMapOffset, 160);
    EXPECT_FLOAT_EQ(zAt(1, 1), 80);
    EXPECT_EQ(ownerAt(1, 1), c->renderId);
    c->currentCut->bit = nullptr;
}

TEST_F(Merge, ReliefSmallerThanItDeclaresIsSkipped)
{
    Carving* c = relief(0, 0, 5, 5, 2, 2, 5, 2, 1);
    c->renderPattern = c->pattern;
    // The source keeps no grid, so the declared rectangle counts.
    c->pattern = Pattern(QStringLiteral("outline"));
    c->pattern.body = new Pattern::Data(5, 5, nullptr, false);
    c->renderWidth = 8;
    c->renderHeight = 8;
    c->name = QStringLiteral("Short");
    LogCapture log;
    merge(c);
    EXPECT_TRUE(log.contains("mergeLayer: Short declares 8x8 but its raster is 5x5 -- skipped")) << log.lines().join("\n").toStdString();
    for (float v : z)
        EXPECT_EQ(v, 0);
}

TEST_F(Merge, RenderLayerSkipsHiddenNodesAndFollowsTheFilter)
{
    Carving* shown = relief(0, 0, 4, 4, 2, 2, 5, 2, 1);
    Carving* hidden = relief(8, 8, 4, 4, 2, 2, 5, 2, 1);
    hidden->hidden = true;
    LayerMerge::renderLayer({shown, hidden}, target(), LayerMerge::AllNodes);
    EXPECT_EQ(ownerAt(1, 1), shown->renderId);
    EXPECT_EQ(ownerAt(9, 9), 0);
    // No laser work on this board: the laser layer is empty.
    std::fill(owner.begin(), owner.end(), quint16(0));
    LayerMerge::renderLayer({shown}, target(), LayerMerge::LaserOnly);
    EXPECT_EQ(ownerAt(1, 1), 0);
}

// Auto Optimize's inside-a-raster test merges one raster alone into scratch
// maps the size of the face's grid; the renderer must write exactly what the
// walk's merge writes there, and stay inside the maps at a preview resolution.
TEST_F(Merge, RendererMergesOneRasterAloneIntoScratchMaps)
{
    BoardRenderer::install();
    BoardRenderService* service = BoardRenderService::instance();
    ASSERT_NE(service, nullptr);
    Carving* c = relief(3, 2, 6, 5, 2, 2, 5, 2, 1);
    merge(c);
    std::vector<float> aloneZ(256, 0.0f);
    std::vector<unsigned short> aloneOwner(256, 0);
    service->mergeAlone(&board, c, 0, aloneZ.data(), aloneOwner.data());
    EXPECT_EQ(aloneZ, z);
    EXPECT_EQ(std::vector<quint16>(aloneOwner.begin(), aloneOwner.end()), owner);
    EXPECT_EQ(aloneOwner[2 * 16 + 3], c->renderId);
    EXPECT_EQ(aloneOwner[7 * 16 + 3], 0);

    // A face out of range or a missing map writes nothing.
    std::vector<float> untouched(256, 0.0f);
    service->mergeAlone(&board, c, Board::FaceCount, untouched.data(), aloneOwner.data());
    service->mergeAlone(&board, c, 0, untouched.data(), nullptr);
    EXPECT_EQ(untouched, std::vector<float>(256, 0.0f));

    // Half resolution: an 8 x 8 grid, with a guard cell after each map.
    board.resolutionShift = 1;
    const int cells = board.gridColumns(0) * board.gridRows(0);
    ASSERT_EQ(cells, 64);
    std::vector<float> smallZ(cells + 1, -7.0f);
    std::vector<unsigned short> smallOwner(cells + 1, 0xBEEF);
    std::fill(smallZ.begin(), smallZ.end() - 1, 0.0f);
    std::fill(smallOwner.begin(), smallOwner.end() - 1, 0);
    service->mergeAlone(&board, c, 0, smallZ.data(), smallOwner.data());
    board.resolutionShift = 0;
    EXPECT_EQ(smallZ.back(), -7.0f);
    EXPECT_EQ(smallOwner.back(), 0xBEEF);
    EXPECT_EQ(smallOwner[1 * 8 + 2], c->renderId);
    EXPECT_EQ(smallOwner[4 * 8 + 5], 0);
}

TEST(Upscale, BilinearDropsUncarvedNeighbours)
{
    Board board(128, 4, 4, 10, Board::Inches, "u", false, false, false, false);
    ASSERT_TRUE(board.setResolutionSubsampleFactor(2, false));
    FaceGrid& g = board.grids[0];
    ASSERT_EQ(g.columns(), 2);
    g.z[0] = 16;
    g.z[1] = 0;
    g.z[2] = 32;
    g.z[3] = 48;
    float out[16] = {};
    board.bilinearUpscaleRegion(0, 0, 0, 4, 4, out, 4);
    // Unit (1, 1): neighbours 16 (9/16), 0 (dropped), 32 (3/16), 48 (1/16).
    EXPECT_NEAR(out[1 * 4 + 1], (16 * 0.5625 + 32 * 0.1875 + 48 * 0.0625) / 0.8125, 1e-4);
    // Units over the uncarved cell give 0.
    EXPECT_EQ(out[0 * 4 + 2], 0);
    EXPECT_EQ(out[1 * 4 + 3], 0);
    // A cell whose neighbours are all uncarved keeps its own height.
    g.z[0] = 0;
    g.z[2] = 0;
    g.z[3] = 40;
    board.bilinearUpscaleRegion(0, 3, 3, 4, 4, out, 1);
    EXPECT_NEAR(out[0], 40, 1e-4);
}

TEST(Upscale, BeginAndEndSwapInAFullResolutionFace)
{
    Board board(128, 8, 8, 10, Board::Inches, "u", false, false, false, false);
    const float* before = board.grids[0].z.get();
    board.emitUpscaleBegin(0, 0, 0, 8, 8);
    EXPECT_EQ(board.grids[0].z.get(), before);
    EXPECT_EQ(board.subsampleFactor, 1);
    board.emitUpscaleEnd(0);
    EXPECT_EQ(board.grids[0].z.get(), before);

    ASSERT_TRUE(board.setResolutionSubsampleFactor(2, false));
    FaceGrid& g = board.grids[0];
    std::fill(g.z.get(), g.z.get() + 16, 32.0f);
    g.owner[5] = 7;
    const float* working = g.z.get();
    board.emitUpscaleBegin(0, -4, -4, 100, 100);
    EXPECT_EQ(board.subsampleFactor, 1);
    EXPECT_EQ(board.resolutionShift, 0);
    EXPECT_EQ(board.grids[0].columns(), 8);
    EXPECT_FLOAT_EQ(board.grids[0].z[3 * 8 + 3], 32);
    EXPECT_EQ(board.grids[0].ownerAt(2, 2), 7);
    board.emitUpscaleEnd(0);
    EXPECT_EQ(board.grids[0].z.get(), working);
    EXPECT_EQ(board.subsampleFactor, 2);
    EXPECT_EQ(board.resolutionShift, 1);
}

} // namespace
