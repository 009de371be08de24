// The design tips analysis on small boards whose face maps are painted by
// hand or by a stand-in renderer: the texture, depth and thin-detail tips
// with their thresholds, what applying them changes, and the measurement of
// what a shallower cut would hide, which must leave the history as it was.
#include "board/DesignTips.h"

#include "board/Board.h"
#include "board/BoardRenderService.h"
#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "patterns/Surface.h"
#include "support/NullRenderService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace designtipstest {

namespace {

std::unique_ptr<Board> makeBoard(int upi, int width, int height, int thickness)
{
    return std::make_unique<Board>(upi, width, height, thickness, Board::Inches, QString(), false, false, false,
                                   false);
}

Carving* box(Board* board, double x, double y, double w, double h, Carving::Type type = Carving::VectorOutline)
{
    auto* c = new Carving(board, 0, type);
    for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    if (type == Carving::PatternCarving) {
        const unsigned short value = 1;
        c->pattern = Pattern(QStringLiteral("relief"), 1, 1, &value, 1, 0, 0, 1, 1);
    }
    return c;
}

void texture(Carving* c, float interval, double rise)
{
    c->surface->type = Surface::TypeTexture;
    c->surface->style = 3;
    c->surface->interval = interval;
    c->defaultCut->riseDimension = false;
    c->defaultCut->rise = rise;
}

QList<DesignTip> tipsOf(const QList<DesignTip>& tips, DesignTip::Kind kind)
{
    QList<DesignTip> out;
    for (const DesignTip& t : tips)
        if (t.kind == kind)
            out.append(t);
    return out;
}

void setZ(Board& board, int col, int row, double inches)
{
    FaceGrid& g = board.grids[0];
    g.z[qsizetype(row) * g.columns() + col] = float(inches * 16 * board.unitsPerInch());
}

// Stands in for the renderer: every visible carving of face 0 cuts its box
// to its depth, a shallower carving standing up out of a deeper one.
class BoxRenderer : public NullRenderService {
public:
    BoxRenderer() { BoardRenderService::setInstance(this); }
    ~BoxRenderer() override { BoardRenderService::setInstance(nullptr); }
    void render(Board* board, bool, bool) override
    {
        ++renders;
        FaceGrid& g = board->grids[0];
        std::fill(g.z.get(), g.z.get() + qsizetype(g.rows()) * g.columns(), 0.0f);
        for (Carving* c : DesignTips::allCarvings(board)) {
            if (c->hidden || c->face() != 0 || !c->currentCut)
                continue;
            int x, y, w, h;
            c->dimensionsRounded(&x, &y, &w, &h);
            const float d = float(c->currentCut->depth.value() * 16);
            for (int r = std::max(y, 0); r < std::min(y + h, g.rows()); ++r)
                for (int col = std::max(x, 0); col < std::min(x + w, g.columns()); ++col) {
                    float& z = g.z[qsizetype(r) * g.columns() + col];
                    z = z == 0 ? d : std::min(z, d);
                }
        }
    }
    int renders = 0;
};

// One row of standing runs at 32 units per inch (a cell is 1/32 in, the
// window 16 cells): a base cut 0.5 in deep with a ridge of `tall` cells
// standing 0.5 in (taller than wide below 16 cells) and one of `low` cells
// standing 0.1 in (never taller than wide), each with base on both sides.
void ridges(Board& board, int x, int row, int tall, int low)
{
    int col = x;
    auto run = [&](int n, double depth) {
        for (int i = 0; i < n; ++i)
            setZ(board, col++, row, depth);
    };
    run(20, 0.5);
    run(tall, 0.0);
    run(20, 0.5);
    run(low, 0.4);
    run(20, 0.5);
}

} // namespace

TEST(DesignTips, NoTipsWithoutABoardOrUnits)
{
    EXPECT_TRUE(DesignTips::analyze(nullptr).isEmpty());
    Board board; // no units yet
    EXPECT_TRUE(DesignTips::analyze(&board).isEmpty());
}

TEST(DesignTips, TextureHeightAboveAQuarterGetsATipProposingTwenty)
{
    struct Row {
        double rise;
        bool dimension;
        bool tip;
    };
    for (const Row row : {Row{25, false, false}, Row{26, false, true}, Row{60, true, false}}) {
        SCOPED_TRACE(row.rise);
        auto board = makeBoard(32, 384, 256, 24);
        Carving* c = box(board.get(), 10, 10, 50, 50);
        c->name = QStringLiteral("Bark");
        texture(c, 0.5f, row.rise);
        c->defaultCut->riseDimension = row.dimension;
        const QList<DesignTip> tips = tipsOf(DesignTips::analyze(board.get()), DesignTip::TextureHeight);
        ASSERT_EQ(tips.size(), row.tip ? 1 : 0);
        if (row.tip) {
            EXPECT_EQ(tips[0].value, 20);
            EXPECT_EQ(tips[0].current, 26);
            EXPECT_EQ(tips[0].title, QStringLiteral("Bring the Height of the texture on \"Bark\" down to 20%"));
            EXPECT_TRUE(tips[0].text.startsWith(QStringLiteral("It is at 26% now.")));
            EXPECT_TRUE(tips[0].applicable);
        }
    }
}

TEST(DesignTips, FineTextureIsCoarsenedOnlyUnderAHeavyZLoad)
{
    struct Row {
        float interval;
        bool heavy;
        bool tip;
    };
    for (const Row row : {Row{0.25f, true, false}, Row{0.2f, true, true}, Row{0.2f, false, false}}) {
        SCOPED_TRACE(testing::Message() << row.interval << (row.heavy ? " heavy" : " light"));
        auto board = makeBoard(32, 384, 256, 24);
        Carving* c = box(board.get(), 10, 10, 50, 50);
        texture(c, row.interval, 10);
        // A saw tooth climbing two cell lengths per cell: 2 in per in.
        FaceGrid& g = board->grids[0];
        const float climb = row.heavy ? 32.0f * (1 << board->resolutionShift) : 0.0f;
        for (int r = 0; r < g.rows(); ++r)
            for (int col = 0; col < g.columns(); ++col)
                g.z[qsizetype(r) * g.columns() + col] = (r % 2) ? climb : 0;
        const QList<DesignTip> tips = tipsOf(DesignTips::analyze(board.get()), DesignTip::TextureInterval);
        ASSERT_EQ(tips.size(), row.tip ? 1 : 0);
        if (row.tip) {
            EXPECT_NEAR(tips[0].value, 0.4, 1e-6);
            EXPECT_TRUE(tips[0].text.contains(QStringLiteral("Setting the interval to 0.400 in")));
        }
    }
}

TEST(DesignTips, TooDeepExcludesShallowerAndNeedsAReach)
{
    Bit bit(QStringLiteral("Quarter"), Bit::Straight, 0.125f, 0, 0);
    struct Row {
        float reach;
        int depth; // units at 32 per inch
        bool tooDeep;
        bool shallower;
    };
    const Row rows[] = {
        {0.5f, 20, true, false}, // 0.625 in past a 0.5 in reach
        {0.0f, 20, false, true}, // no reach: never too deep
        {0.5f, 12, false, true}, // within reach, deeper than 0.25
        {1.0f, 24, false, false}, // as deep as the board: never "shallower"
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.reach << " " << row.depth);
        auto board = makeBoard(32, 384, 256, 24);
        bit.description.maxDepth = row.reach;
        Carving* c = box(board.get(), 10, 10, 50, 50);
        c->defaultCut->bit = &bit;
        c->defaultCut->depth = row.depth;
        const QList<DesignTip> tips = DesignTips::analyze(board.get());
        EXPECT_EQ(tipsOf(tips, DesignTip::TooDeep).size(), row.tooDeep ? 1 : 0);
        EXPECT_EQ(tipsOf(tips, DesignTip::Shallower).size(), row.shallower ? 1 : 0);
        c->defaultCut->bit = nullptr;
    }
}

TEST(DesignTips, ShallowerProposesTheDepthForTheProjectSize)
{
    Bit bit(QStringLiteral("Deep"), Bit::Straight, 0.125f, 0, 0);
    bit.description.maxDepth = 1.0f;
    struct Row {
        int width; // units at 100 per inch
        double depth;
        bool tip;
        double proposed;
        bool smallSentence;
    };
    const Row rows[] = {
        {1000, 0.125, false, 0, false},
        {1000, 0.13, true, 0.125, true},
        {1010, 0.25, false, 0, false},
        {1010, 0.26, true, 0.25, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " " << row.depth);
        auto board = makeBoard(100, row.width, 500, 75);
        EXPECT_EQ(DesignTips::isSmallProject(board.get()), row.width == 1000);
        Carving* c = box(board.get(), 10, 10, 50, 50);
        c->name = QStringLiteral("Star");
        c->defaultCut->bit = &bit;
        c->defaultCut->depth = row.depth * 100;
        const QList<DesignTip> tips = tipsOf(DesignTips::analyze(board.get()), DesignTip::Shallower);
        ASSERT_EQ(tips.size(), row.tip ? 1 : 0);
        if (row.tip) {
            EXPECT_DOUBLE_EQ(tips[0].value, row.proposed);
            EXPECT_EQ(tips[0].title, QStringLiteral("\"Star\" could be carved at %1 in instead of %2 in")
                                         .arg(row.proposed, 0, 'f', 3)
                                         .arg(row.depth, 0, 'f', 3));
            EXPECT_EQ(tips[0].text.contains(QStringLiteral("This is a small project")), row.smallSentence);
            EXPECT_FALSE(tips[0].hasItemsInside);
        }
        c->defaultCut->bit = nullptr;
    }
}

TEST(DesignTips, WindowMaximumLooksBackAndAhead)
{
    const double values[] = {1, 5, 2, 0, 0, 3, 1};
    double fwd[7], bwd[7];
    DesignTips::windowMaximum(values, 7, 2, false, fwd);
    DesignTips::windowMaximum(values, 7, 2, true, bwd);
    EXPECT_EQ(QList<double>(fwd, fwd + 7), (QList<double>{1, 5, 5, 5, 2, 3, 3}));
    EXPECT_EQ(QList<double>(bwd, bwd + 7), (QList<double>{5, 5, 2, 3, 3, 3, 1}));
}

TEST(DesignTips, ThinSectionsCountTallAndProudRuns)
{
    auto board = makeBoard(32, 384, 256, 24);
    ASSERT_EQ(board->resolutionShift, 0);
    // A box one unit tall scans a single row.
    Carving* c = box(board.get(), 10, 10, 100, 1);
    ridges(*board, 10, 10, 7, 13);
    double ratio, width, height, fraction;
    DesignTips::thinSectionReport(board.get(), c, &ratio, &width, &height, &fraction);
    EXPECT_DOUBLE_EQ(ratio, 0.5 / (7 / 32.0));
    EXPECT_DOUBLE_EQ(width, 7 / 32.0);
    EXPECT_DOUBLE_EQ(height, 0.5);
    // 7 tall samples of 20 proud ones: exactly 0.35, which is thin.
    EXPECT_EQ(fraction, 0.35);
    const QList<DesignTip> tips = tipsOf(DesignTips::analyze(board.get()), DesignTip::ThinDetail);
    ASSERT_EQ(tips.size(), 1);
    // An outline cannot take a draft: the tip only explains.
    EXPECT_FALSE(tips[0].applicable);
    EXPECT_TRUE(tips[0].note.startsWith(QStringLiteral("A draft cannot be added to this kind of carving")));
    EXPECT_TRUE(tips[0].text.startsWith(QStringLiteral("The worst of it stands 0.500 in proud on a base only ")));
    EXPECT_TRUE(tips[0].text.contains(QStringLiteral("and up to 35% of the standing material")));
    EXPECT_EQ(tips[0].title, QStringLiteral("Thin detail standing out of \"Unnamed\" is likely to chip"));

    // A ridge narrower than the bit (1/16 in without a pattern bit) is proud
    // but never tall; one still standing where the line ends adds nothing.
    auto narrow = makeBoard(32, 384, 256, 24);
    Carving* n = box(narrow.get(), 10, 10, 60, 1);
    for (int col = 10; col < 70; ++col)
        setZ(*narrow, col, 10, 0.5);
    setZ(*narrow, 30, 10, 0.0);
    setZ(*narrow, 66, 10, 0.0);
    setZ(*narrow, 67, 10, 0.0);
    setZ(*narrow, 68, 10, 0.0);
    setZ(*narrow, 69, 10, 0.0);
    ThinSectionStats stats;
    DesignTips::thinSectionProfile(narrow.get(), n, true, stats);
    EXPECT_EQ(stats.proudSamples, 1);
    EXPECT_EQ(stats.tallSamples, 0);
    EXPECT_EQ(stats.bestRatio, 0);
}

TEST(DesignTips, ThinReliefsAreDraftedToTheLevelAfterTheLeastDrafted)
{
    Undo history(20); // outlives the board, which clears it as it goes
    auto board = makeBoard(32, 384, 256, 24);
    board->setUndo(&history);
    Carving* a = box(board.get(), 10, 10, 100, 1, Carving::PatternCarving);
    Carving* b = box(board.get(), 10, 40, 100, 1, Carving::PatternCarving);
    a->name = QStringLiteral("A");
    b->name = QStringLiteral("B");
    a->draft = 3; // Large
    b->draft = 0; // None
    ridges(*board, 10, 10, 4, 0);
    ridges(*board, 10, 40, 4, 0);
    const QList<DesignTip> tips = tipsOf(DesignTips::analyze(board.get()), DesignTip::ThinDetail);
    ASSERT_EQ(tips.size(), 1);
    EXPECT_TRUE(tips[0].applicable);
    EXPECT_EQ(tips[0].current, 0);
    EXPECT_EQ(tips[0].value, 1);
    EXPECT_EQ(tips[0].carvings.size(), 2);
    EXPECT_EQ(tips[0].title, QStringLiteral("Thin detail standing out of 2 carvings is likely to chip"));
    EXPECT_TRUE(tips[0].text.endsWith(QStringLiteral("\n\nOn - B, A")) || tips[0].text.endsWith(QStringLiteral("\n\nOn - A, B")));
    ASSERT_TRUE(DesignTips::apply(board.get(), tips[0]));
    EXPECT_EQ(a->draft, 1);
    EXPECT_EQ(b->draft, 1);

    // Drafted as far as they go: nothing left to apply.
    a->draft = b->draft = 3;
    const QList<DesignTip> again = tipsOf(DesignTips::analyze(board.get()), DesignTip::ThinDetail);
    ASSERT_EQ(again.size(), 1);
    EXPECT_FALSE(again[0].applicable);
    EXPECT_TRUE(again[0].note.startsWith(QStringLiteral("Already drafted as much as they can be")));
}

TEST(DesignTips, ApplyChangesTheCutOrSurfaceAndRefusesGoneCarvings)
{
    Undo history(20); // outlives the board, which clears it as it goes
    auto board = makeBoard(32, 384, 256, 24);
    board->setUndo(&history);
    Carving* c = box(board.get(), 10, 10, 50, 50);
    texture(c, 0.2f, 80);
    DesignTip tip;
    tip.carving = c;
    tip.applicable = true;

    tip.kind = DesignTip::TextureHeight;
    tip.value = 20;
    c->defaultCut->riseDimension = true;
    ASSERT_TRUE(DesignTips::apply(board.get(), tip));
    EXPECT_FALSE(c->defaultCut->riseDimension);
    EXPECT_EQ(c->defaultCut->rise.value(), 20);

    tip.kind = DesignTip::TextureInterval;
    tip.value = 0.4;
    ASSERT_TRUE(DesignTips::apply(board.get(), tip));
    EXPECT_EQ(c->surface->type, Surface::TypeTexture);
    EXPECT_EQ(c->surface->style, 3);
    EXPECT_FLOAT_EQ(c->surface->interval, 0.4f);

    tip.kind = DesignTip::TextureKind;
    tip.value = 5;
    ASSERT_TRUE(DesignTips::apply(board.get(), tip));
    EXPECT_EQ(c->surface->style, 5);
    EXPECT_FLOAT_EQ(c->surface->interval, 0.4f);

    tip.kind = DesignTip::Shallower;
    tip.value = 0.25;
    ASSERT_TRUE(DesignTips::apply(board.get(), tip));
    EXPECT_EQ(c->defaultCut->depth.value(), 8);

    tip.applicable = false;
    EXPECT_FALSE(DesignTips::apply(board.get(), tip));
    tip.applicable = true;
    tip.kind = DesignTip::Kind(9);
    EXPECT_FALSE(DesignTips::apply(board.get(), tip));

    tip.kind = DesignTip::Shallower;
    tip.value = 0.125;
    ASSERT_TRUE(c->remove(true));
    EXPECT_FALSE(DesignTips::apply(board.get(), tip));
    EXPECT_EQ(c->defaultCut->depth.value(), 8);
}

TEST(DesignTips, VisibleHeightsRendersOncePerBatchOfNonOverlappingBoxes)
{
    BoxRenderer renderer;
    auto board = makeBoard(32, 384, 256, 24);
    Carving* a = box(board.get(), 10, 10, 40, 40);
    Carving* b = box(board.get(), 50, 10, 40, 40); // touches a
    Carving* c = box(board.get(), 45, 10, 40, 40); // overlaps both
    for (Carving* k : {a, b, c})
        k->defaultCut->depth = 4;
    renderer.render(board.get(), false, false);
    renderer.renders = 0;
    DesignTips::visibleHeights(board.get(), {a, b});
    EXPECT_EQ(renderer.renders, 1);
    renderer.renders = 0;
    const QList<double> heights = DesignTips::visibleHeights(board.get(), {a, c});
    EXPECT_EQ(renderer.renders, 2);
    ASSERT_EQ(heights.size(), 2);
    EXPECT_FALSE(a->hidden || b->hidden || c->hidden);
}

TEST(DesignTips, WhatWouldBeLostNamesHiddenItemsAndLeavesTheHistoryAsItWas)
{
    BoxRenderer renderer;
    // A history that keeps two steps, both taken by the user's edits; it
    // outlives the board, which clears it as it goes.
    Undo history(2);
    auto board = makeBoard(32, 384, 256, 24);
    board->setUndo(&history);
    Carving* outer = box(board.get(), 10, 10, 100, 100);
    Carving* inner = box(board.get(), 30, 30, 20, 20);
    Carving* deep = box(board.get(), 70, 70, 20, 20);
    outer->name = QStringLiteral("Plaque");
    inner->name = QStringLiteral("Star");
    deep->name = QStringLiteral("Moon");
    const double original = outer->defaultCut->depth.value();
    history.checkPoint(QStringLiteral("First"));
    outer->defaultCut->setDepth(16); // 0.5 in
    history.checkPoint(QStringLiteral("Second"));
    inner->defaultCut->setDepth(10);
    deep->defaultCut->setDepth(6);
    renderer.render(board.get(), false, false);
    const QList<UndoEvent*> events = history.events;
    const int position = history.position;
    const int checkPoints = history.checkPointCount;
    const std::vector<float> before(board->grids[0].z.get(),
                                    board->grids[0].z.get() + qsizetype(board->grids[0].rows()) * board->grids[0].columns());

    // At 0.25 in (8 units) the star (10) no longer stands out; the moon (6) does.
    EXPECT_EQ(DesignTips::whatWouldBeLost(board.get(), outer, 0.25), QStringList{QStringLiteral("Star")});
    EXPECT_EQ(history.events, events);
    EXPECT_EQ(history.position, position);
    EXPECT_EQ(history.checkPointCount, checkPoints);
    EXPECT_EQ(outer->defaultCut->depth.value(), 16);
    const std::vector<float> after(board->grids[0].z.get(),
                                   board->grids[0].z.get() + qsizetype(board->grids[0].rows()) * board->grids[0].columns());
    EXPECT_TRUE(after == before);
    // The user's oldest step is still there to undo.
    ASSERT_TRUE(history.undo(nullptr, false));
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(outer->defaultCut->depth.value(), original);

    // Nothing inside and inside nothing: no measurement at all.
    Carving* lone = box(board.get(), 200, 10, 20, 20);
    renderer.renders = 0;
    EXPECT_TRUE(DesignTips::whatWouldBeLost(board.get(), lone, 0.1).isEmpty());
    EXPECT_EQ(renderer.renders, 0);
    EXPECT_TRUE(DesignTips::whatWouldBeLost(nullptr, outer, 0.1).isEmpty());
}

// The Z load is read from finished maps: a render in the background writing
// them (here: blank so far) is replaced by one in line before the reading,
// and while a render the caller waits for writes them there is no load to
// read (the maps hold the heavy tooth the stand-in renders, unread).
TEST(DesignTips, TheZLoadIsReadOnceTheRenderWritingTheMapsHasEnded)
{
    class ToothRenderer : public NullRenderService {
    public:
        ToothRenderer() { BoardRenderService::setInstance(this); }
        ~ToothRenderer() override { BoardRenderService::setInstance(nullptr); }
        void render(Board* board, bool, bool) override
        {
            ++renders;
            FaceGrid& g = board->grids[0];
            for (int r = 0; r < g.rows(); ++r)
                for (int col = 0; col < g.columns(); ++col)
                    g.z[qsizetype(r) * g.columns() + col] = (r % 2) ? 32.0f * (1 << board->resolutionShift) : 0;
        }
        int renders = 0;
    };
    struct Row {
        const char* label;
        bool background, waiting;
        int renders;
        bool tip;
    } rows[] = {
        {"no render", false, false, 0, false},
        {"a render in the background", true, false, 1, true},
        {"a render the caller waits for", false, true, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ToothRenderer renderer;
        auto board = makeBoard(32, 384, 256, 24);
        Carving* c = box(board.get(), 10, 10, 50, 50);
        texture(c, 0.2f, 10);
        board->surfaceHeld = row.background;
        board->renderWaiting = row.waiting;
        if (row.waiting)
            renderer.render(board.get(), false, false);
        const QList<DesignTip> tips = tipsOf(DesignTips::analyze(board.get()), DesignTip::TextureInterval);
        EXPECT_EQ(renderer.renders, row.renders + (row.waiting ? 1 : 0));
        EXPECT_EQ(tips.size(), row.tip ? 1 : 0);
        Board::ZLoad load;
        EXPECT_EQ(board->zAxisLoad(Board::Face0, load), !row.waiting);
        board->surfaceHeld = false;
        board->renderWaiting = false;
    }
}

} // namespace designtipstest
