// Raster groups: which reliefs share a group on each machine line, the
// rescan when a group grows, laser grouping, the lift of reliefs standing
// above the surface, obscured marks, the rotary keep-out, analysis renders
// and the chain of queued bit applications.
#include "render/BoardRenderer.h"
#include "render/RasterGroups.h"
#include "render/RenderTasks.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/TargetNames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Holds a board, a context aimed at its first face and helpers that write reliefs straight into
// the grid without a render. Tests call gather when membership alone matters and runGroup for the
// processing of a whole group.
class Groups : public ::testing::Test {
protected:
    Groups()
    {
        BoardRenderer::install();
        laserBit.description.toolType = Bit::Laser;
        laserBit.description.diameter = 0.01f;
        // Has the same type and diameter as laserBit, so the two differ in identity alone. The
        // "another bit" case relies on that.
        otherLaser.description.toolType = Bit::Laser;
        otherLaser.description.diameter = 0.01f;
        ctx.board = &board;
        ctx.face = Board::Face0;
        ctx.ownerSeen.assign(16, 0);
    }

    // A relief of level 1 at [x, x + w) x [y, y + h) whose cells hold depth
    // z and its render index.
    Carving* relief(int x, int y, int w, int h, float depth = 100)
    {
        auto* c = new Carving(&board, 0, Carving::PatternCarving);
        c->renderPattern = Pattern(QStringLiteral("r"));
        c->renderPattern.body = new Pattern::Data(w, h, nullptr, true);
        std::fill(c->renderPattern.body->grid, c->renderPattern.body->grid + w * h, 1.0f);
        c->renderX = x;
        c->renderY = y;
        c->renderWidth = w;
        c->renderHeight = h;
        // Ids start at 1, since owner 0 marks a cell that belongs to no carving.
        c->renderId = ++ids;
        // Writing stops at the far edges of the face, so a relief may hang over them, but x and y
        // must not be negative. A later relief takes over the cells it shares with an earlier one.
        for (int i = y; i < std::min(y + h, board.faceHeightUnits(0)); ++i)
            for (int j = x; j < std::min(x + w, board.faceWidthUnits(0)); ++j) {
                z(j, i) = depth;
                owner(j, i) = static_cast<quint16>(c->renderId);
            }
        return c;
    }
    Carving* laserRelief(int x, int w, int dither, Bit* bit)
    {
        Carving* c = relief(x, 0, w, 10);
        // Both pointers now name the same cut, so the bit set on the next line holds whichever of
        // them is read.
        c->currentCut = c->defaultCut;
        c->defaultCut->bit = bit;
        c->dither = dither;
        return c;
    }

    float& z(int x, int y)
    {
        FaceGrid& g = board.grids[0];
        return g.z[static_cast<size_t>(y) * g.columns() + x];
    }
    quint16& owner(int x, int y)
    {
        FaceGrid& g = board.grids[0];
        return g.owner[static_cast<size_t>(y) * g.columns() + x];
    }
    // Takes the list by value, so the caller's own list survives. gather removes the members it
    // picks, and the loop ends only because a call takes at least one of them.
    int groupCount(QList<Carving*> list)
    {
        int n = 0;
        while (!list.isEmpty()) {
            RasterGroups::gather(ctx, list);
            ++n;
        }
        return n;
    }

    Board board{128, 64, 64, 96, Board::Inches, "g", false, false, false, false};
    RasterGroups::Context ctx;
    Bit laserBit;
    Bit otherLaser;
    int ids = 0;
};

} // namespace

// Columns 10 to 19 and 12 to 21 overlap, while rows 0 to 9 and 40 to 49 do not. One group
// therefore means that the rows were not compared, two groups that they were.
TEST_F(Groups, MachineLinesCompareRowsOrNot)
{
    // Overlapping columns, far apart rows.
    Carving* a = relief(10, 0, 10, 10);
    Carving* b = relief(12, 40, 10, 10);
    struct Case {
        const char* target;
        int groups;
    } cases[] = {{klmTargetName, 1}, {tarvishTargetName, 2}, {tarvish2TargetName, 2}};
    for (const Case& k : cases) {
        board.machineTarget = QLatin1String(k.target);
        EXPECT_EQ(groupCount({a, b}), k.groups) << k.target;
    }
}

// The first relief ends at 10 and far starts at 30, so they do not touch. The bridge from 8 to 32
// links them but stands last in the list; far has been passed over by the time the group grows,
// and another scan has to pick it up. The member order a, bridge, far shows this.
TEST_F(Groups, GrowingGroupScansAgain)
{
    board.machineTarget = QLatin1String(tarvishTargetName);
    Carving* a = relief(0, 0, 10, 10);
    Carving* far = relief(30, 0, 10, 10);
    Carving* bridge = relief(8, 0, 24, 10);
    QList<Carving*> list{a, far, bridge};
    const RasterGroups::Group g = RasterGroups::gather(ctx, list);
    EXPECT_EQ(g.members, (QList<Carving*>{a, bridge, far}));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(g.rect.x1, 40);
}

// With a feather, the feather, the margin and the half width add up on both sides: 20 - 4 - 5 - 3
// = 8 and 30 + 4 + 5 + 3 = 42. Without one the margin alone counts, 20 - 5 = 15.
TEST_F(Groups, PaddingFollowsFeatherMarginAndBit)
{
    ctx.margin = 5;
    ctx.halfWidth = 3;
    Carving* plain = relief(20, 20, 10, 10);
    Carving* feathered = relief(20, 20, 10, 10);
    feathered->feather = 4;
    const RasterGroups::Rect p = RasterGroups::paddedRect(ctx, plain);
    EXPECT_EQ(p.x0, 15); // no feather: no bit allowance either
    const RasterGroups::Rect f = RasterGroups::paddedRect(ctx, feathered);
    EXPECT_EQ(f.x0, 20 - 4 - 5 - 3);
    EXPECT_EQ(f.x1, 30 + 4 + 5 + 3);
}

// The board has 128 units to the inch, so 8 units are 1/16 inch, and an edge that far off still
// shares. The reliefs overlap in every case, so a second group comes from the edges, the dither or
// the bit and not from a gap.
TEST_F(Groups, LaserReliefsShareOnlyLikeGroups)
{
    struct Case {
        int x1;
        int w1;
        int dither1;
        bool sameBit;
        int groups;
        const char* label;
    } cases[] = {
        {0, 20, 1, true, 1, "same edges, dither and bit"},
        {8, 12, 1, true, 1, "left edge 8 units (1/16 inch) away"},
        {9, 11, 1, true, 2, "left edge 9 units away"},
        {0, 29, 1, true, 2, "right edge 9 units away"},
        {0, 20, 2, true, 2, "another dither"},
        {0, 20, 1, false, 2, "another bit"},
    };
    for (const Case& k : cases) {
        Carving* a = laserRelief(0, 20, 1, &laserBit);
        Carving* b = laserRelief(k.x1, k.w1, k.dither1, k.sameBit ? &laserBit : &otherLaser);
        EXPECT_EQ(groupCount({a, b}), k.groups) << k.label;
    }
}

// Negative z stands above the surface. The span of 120 is squeezed into 100, so z becomes (z + 20)
// * 100 / 120 + 0.5: -20 gives 0.5 and 100 gives 100.5.
TEST_F(Groups, ReliefAboveTheSurfaceIsLiftedIntoTheBoard)
{
    Carving* c = relief(10, 10, 20, 20, 100);
    z(12, 12) = -20;
    c->depthMapValid = true;
    c->depthMapOffset = 0;
    c->depthMapSlope = 1;
    ctx.analysis = true;
    QList<Carving*> list{c};
    const RasterGroups::Group g = RasterGroups::runGroup(ctx, list);
    // -20 .. 100 onto 0 .. 100, with the half of the integer rounding.
    EXPECT_FLOAT_EQ(z(12, 12), 0.5f);
    EXPECT_FLOAT_EQ(z(20, 20), 100.5f);
    EXPECT_FLOAT_EQ(z(5, 5), 0) << "unowned cells stay";
    EXPECT_EQ(g.featherDepth, 100);
    // The depth map takes the same change without the half: offset 16.67 and slope 0.833 send -20
    // to 0 and 100 to 100.
    EXPECT_FLOAT_EQ(c->depthMapOffset, 20 * 100.0f / 120);
    EXPECT_FLOAT_EQ(c->depthMapSlope, 100.0f / 120);
}

// A relief is obscured when none of its cells still carries its id in the owner map. Giving back
// the single cell 13, 13 is enough to clear both marks.
TEST_F(Groups, ObscuredMarksSetAndCleared)
{
    Carving* shown = relief(10, 10, 20, 20);
    Carving* hidden = relief(12, 12, 4, 4);
    // The first relief covers the second.
    for (int y = 12; y < 16; ++y)
        for (int x = 12; x < 16; ++x)
            owner(x, y) = static_cast<quint16>(shown->renderId);
    ctx.analysis = true;
    QList<Carving*> list{shown, hidden};
    RasterGroups::runGroup(ctx, list);
    EXPECT_FALSE(shown->obscured);
    EXPECT_TRUE(hidden->obscured);
    EXPECT_TRUE(hidden->obscuredSeen);
    owner(13, 13) = static_cast<quint16>(hidden->renderId);
    // Filled again because the members of a gathered group are taken out of the list.
    list = {shown, hidden};
    RasterGroups::runGroup(ctx, list);
    EXPECT_FALSE(hidden->obscured);
    EXPECT_FALSE(hidden->obscuredSeen);
}

TEST_F(Groups, RotaryKeepOutSkipsTheGroup)
{
    Board rotary(128, 64, 256, 96, Board::Inches, "r", false, false, false, false);
    rotary.rotary = true;
    ctx.board = &rotary;
    auto* c = new Carving(&rotary, 0, Carving::PatternCarving);
    c->renderPattern = Pattern(QStringLiteral("r"));
    c->renderPattern.body = new Pattern::Data(4, 4, nullptr, true);
    c->renderX = 10;
    c->renderY = 10;
    c->renderWidth = 20;
    c->renderHeight = 40; // rows 10 .. 50, all inside the 64 head rows
    OfflineTask* root = &rotary.renderTasks;
    // The chain starts at the board's own task and moves on when a bit is queued, so finding it
    // unchanged at the end proves that nothing was added.
    OfflineTask* chain = root;
    ctx.chain = &chain;
    QList<Carving*> list{c};
    const RasterGroups::Group g = RasterGroups::runGroup(ctx, list);
    EXPECT_TRUE(g.skipped);
    EXPECT_EQ(chain, root) << "no bit queued";
    EXPECT_EQ(c->renderPattern.body, nullptr) << "the relief is released";
}

TEST_F(Groups, AnalysisRenderShapesNothing)
{
    Carving* c = relief(20, 20, 20, 20, 160);
    c->feather = 8;
    c->draft = 1;
    c->optLevel = 50;
    OfflineTask* root = &board.renderTasks;
    OfflineTask* chain = root;
    ctx.chain = &chain;
    ctx.analysis = true;
    QList<Carving*> list{c};
    RasterGroups::runGroup(ctx, list);
    // This cell is 4 units left of the relief and inside its feather of 8. The preview test below
    // uses the same rectangle and feather and finds it cut.
    EXPECT_FLOAT_EQ(z(16, 30), 0) << "no feather";
    EXPECT_EQ(chain, root) << "no bit queued";
}

TEST_F(Groups, PreviewFeathersAndQueuesTheBitsInOrder)
{
    Carving* c = relief(20, 20, 20, 20, 160);
    c->feather = 8;
    c->optLevel = 50;
    OfflineTask* root = &board.renderTasks;
    OfflineTask* chain = root;
    ctx.chain = &chain;
    QList<Carving*> list{c};
    RasterGroups::runGroup(ctx, list);
    EXPECT_GT(z(16, 30), 0) << "feathered";
    // The chain ends at the task queued last, and parent leads back from it: apply, then optimise,
    // then the root. The optimising application was therefore queued first.
    auto* apply = dynamic_cast<ApplyBitTask*>(chain);
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->mode, Board::BitApply);
    auto* optimise = dynamic_cast<ApplyBitTask*>(apply->parent);
    ASSERT_NE(optimise, nullptr);
    EXPECT_EQ(optimise->mode, Board::BitOptimize);
    EXPECT_EQ(optimise->parent, root);
    // The feather of 8 widens the range from 20..40 to 12..48, and the half width of the bit is
    // added on the right.
    EXPECT_EQ(apply->x0, 20 - 8);
    EXPECT_EQ(apply->x1, 40 + 8 + ctx.halfWidth);
    // The two applications were queued and not waited for, so they are cancelled before the board
    // is destroyed.
    board.renderTasks.cancel();
}

TEST_F(Groups, AnalysisRenderStillMergesTheTabsOverTheGroup)
{
    Carving* c = relief(20, 20, 20, 20, 160);
    // Built by hand and not with relief(), so its id is not yet in the owner map and can get there
    // only through the merge.
    auto* tab = new Carving(&board, 0, Carving::PatternCarving);
    tab->_tabProfile = 2;
    tab->dirty = false;
    tab->pattern = Pattern(QStringLiteral("tab"));
    tab->pattern.body = new Pattern::Data(4, 4, nullptr, true);
    std::fill(tab->pattern.body->grid, tab->pattern.body->grid + 16, 1.0f);
    tab->renderX = 38;
    tab->renderY = 30;
    tab->renderWidth = 4;
    tab->renderHeight = 4;
    tab->renderDepth = 2;
    tab->renderId = ++ids;
    Carving* far = relief(0, 0, 1, 1);
    far->_tabProfile = 2;
    // The group's relief spans columns 20 to 39, so the list also holds a tab that has no part in
    // it.
    far->renderX = 60; // beyond the group
    ctx.tabs = {tab, far};
    ctx.analysis = true;
    QList<Carving*> list{c};
    RasterGroups::runGroup(ctx, list);
    // Column 41 is past the relief, which ends before 40, but inside the tab's columns 38 to 41.
    EXPECT_EQ(owner(41, 31), tab->renderId) << "the tab is merged";
}

TEST_F(Groups, EditorBoardAppliesItsBitsInLine)
{
    Board editor(128, 64, 64, 96, Board::Inches, "e", false, true, false, false);
    // The ball is 9 / 128 inch across, which is 9 units, so it reaches beyond the single deep cell
    // into a neighbour whose z starts at 0.
    Bit ball(QStringLiteral("ball"), Bit::BallnoseType, 9.0f / 128, 0, 0);
    ctx.board = &editor;
    ctx.patternBit = &ball;
    auto* c = new Carving(&editor, 0, Carving::PatternCarving);
    c->renderPattern = Pattern(QStringLiteral("r"));
    c->renderPattern.body = new Pattern::Data(4, 4, nullptr, true);
    c->renderX = 20;
    c->renderY = 20;
    c->renderWidth = 4;
    c->renderHeight = 4;
    c->renderId = 1;
    FaceGrid& g = editor.grids[0];
    // One deep cell: the bit that cuts it also cuts round it.
    g.z[static_cast<size_t>(22) * g.columns() + 22] = 400;
    g.owner[static_cast<size_t>(22) * g.columns() + 22] = 1;
    OfflineTask* root = &editor.renderTasks;
    OfflineTask* chain = root;
    ctx.chain = &chain;
    QList<Carving*> list{c};
    RasterGroups::runGroup(ctx, list);
    // The chain stays at the root although a bit was applied, which sets this board apart from the
    // preview case with its two queued tasks.
    EXPECT_EQ(chain, root) << "nothing queued";
    EXPECT_GT(g.z[static_cast<size_t>(22) * g.columns() + 23], 0) << "the bit was applied at once";
}
