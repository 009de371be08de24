// Cut-out completion at a tile board's carve band: clipped pieces with a full
// set of tabs, routs split off routed cut-outs, support cuts, and the tiled
// project's tile boards built with them.
#include "board/BandCutOuts.h"
#include "board/Board.h"

#include "bits/Bit.h"

#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace boardbandcompletiontest {

using namespace BandCutOuts;

namespace {

std::unique_ptr<Board> makeBoard(int width, int height, int thickness = 96)
{
    return std::make_unique<Board>(128, width, height, thickness, Board::Inches, QString(), false, false, false,
                                   false);
}

// A closed rectangular outline on face 0, as drawn (the project record keeps
// the auto-close flag).
Carving* box(Board* board, double x, double y, double w, double h)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->autoClose = true;
    c->updateVertices(false);
    return c;
}

// ---- Nearest segment ----

struct NearestCase {
    const char* label;
    QList<NumberedSegment> segments;
    QPointF point;
    int run;
};

TEST(BandCutOuts, NearestSegmentIndex)
{
    const QList<NumberedSegment> square{{{0, 0}, {100, 0}, 0},
                                        {{100, 0}, {100, 100}, 1},
                                        {{100, 100}, {0, 100}, -1},
                                        {{0, 100}, {0, 0}, 2}};
    const NearestCase cases[] = {
        {"beside the first", square, {50, -3}, 0},
        {"past the end clamps to the corner: first on ties", square, {103, -3}, 0},
        {"nearer the second", square, {104, 50}, 1},
        {"on a seam segment", square, {50, 99}, -1},
        {"inside, nearest the left side", square, {10, 50}, 2},
        {"no segments", {}, {5, 5}, -1},
        // Two equal samples in a row: the segment counts as its start point
        // (without dividing by its length of 0), tying with its neighbours.
        {"a segment of no length first", {{{40, 0}, {40, 0}, 1}, {{0, 0}, {40, 0}, 0}, {{40, 0}, {40, 40}, 2}},
         {42, -1}, 1},
        {"a segment of no length between", {{{0, 0}, {40, 0}, 0}, {{40, 0}, {40, 0}, 1}, {{40, 0}, {40, 40}, 2}},
         {42, -1}, 0},
        {"only segments of no length", {{{5, 5}, {5, 5}, 3}, {{9, 9}, {9, 9}, 4}}, {8, 8}, 4},
    };
    for (const NearestCase& c : cases)
        EXPECT_EQ(nearestSegmentIndex(c.segments, c.point), c.run) << c.label;
}

// ---- Outline polygon and offset side ----

TEST(BandCutOuts, OutlinePolygonWalksTheOutlineInBoardUnits)
{
    auto board = makeBoard(512, 512);
    Carving* c = box(board.get(), 100, 200, 128, 64);
    const QList<QPointF> points = outlinePolygon(c);
    ASSERT_GT(points.size(), 300);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const QPointF& p : points) {
        x0 = std::min(x0, p.x());
        y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x());
        y1 = std::max(y1, p.y());
        // Every point lies on the rectangle's outline.
        const bool onSide = std::fabs(p.x() - 100) <= 1 || std::fabs(p.x() - 228) <= 1 ||
                            std::fabs(p.y() - 200) <= 1 || std::fabs(p.y() - 264) <= 1;
        EXPECT_TRUE(onSide) << p.x() << "," << p.y();
    }
    EXPECT_NEAR(x0, 100, 1);
    EXPECT_NEAR(x1, 228, 1);
    EXPECT_NEAR(y0, 200, 1);
    EXPECT_NEAR(y1, 264, 1);
    EXPECT_TRUE(pointInPolygon(points, {150, 230}));
    EXPECT_FALSE(pointInPolygon(points, {50, 230}));
    EXPECT_TRUE(outlinePolygon(nullptr).isEmpty());
}

TEST(BandCutOuts, OffsetLandsInsideFollowsTheInsetsSign)
{
    auto board = makeBoard(512, 512);
    Carving* c = box(board.get(), 100, 200, 128, 64);
    const QList<QPointF> polygon = outlinePolygon(c);
    ASSERT_GT(polygon.size(), 2);

    bool inside = true;
    // No inset: nothing to tell.
    EXPECT_FALSE(offsetLandsInside(c, polygon, inside));
    EXPECT_TRUE(inside);

    c->currentCut->inset = Dim(8);
    bool inward = false;
    ASSERT_TRUE(offsetLandsInside(c, polygon, inward));
    c->currentCut->inset = Dim(-8);
    bool outward = true;
    ASSERT_TRUE(offsetLandsInside(c, polygon, outward));
    // On a closed outline the two signs land on opposite sides.
    EXPECT_NE(inward, outward);
    EXPECT_TRUE(inward);

    // Too small a polygon, or no current cut.
    EXPECT_FALSE(offsetLandsInside(c, {{0, 0}, {10, 0}}, inside));
    Cut* cut = c->currentCut;
    c->currentCut = nullptr;
    EXPECT_FALSE(offsetLandsInside(c, polygon, inside));
    c->currentCut = cut;
    EXPECT_FALSE(offsetLandsInside(nullptr, polygon, inside));
}

// ---- Seams ----

TEST(BandCutOuts, SeamsAreMergedAlongEachEdge)
{
    const Band band{64, 536, 128};
    // Along the low edge in three pieces, one off by less than the tolerance
    // in y, then a gap wider than the tolerance; one vertical segment.
    const QList<QPointF> samples{{10, 64},  {40, 64},   {40.5, 64.9}, {80, 64},  {80, 70},  {85, 64},
                                 {95, 64},  {95, 300},  {95, 536},    {60, 536}, {60, 536}, {10, 536}};
    const QList<Seam> seams = findSeams(samples, band, 1.28);
    ASSERT_EQ(seams.size(), 3);
    EXPECT_EQ(seams[0].edge, 64);
    EXPECT_DOUBLE_EQ(seams[0].start, 10);
    EXPECT_DOUBLE_EQ(seams[0].end, 80);
    EXPECT_DOUBLE_EQ(seams[1].start, 85);
    EXPECT_DOUBLE_EQ(seams[1].end, 95);
    EXPECT_EQ(seams[2].edge, 536);
    EXPECT_DOUBLE_EQ(seams[2].start, 10);
    EXPECT_DOUBLE_EQ(seams[2].end, 95);
}

// ---- Seam tabs ----

struct SeamCase {
    const char* label;
    double inches;
    QList<double> at; // inches from the seam's start
};

TEST(BandCutOuts, SeamTabsOnePerWhole24Inches)
{
    const SeamCase cases[] = {
        {"0.4 in: none", 0.4, {}},
        {"half an inch: one in the middle", 0.5, {0.25}},
        {"10 in: one in the middle", 10, {5}},
        {"48 in: two", 48, {12, 36}},
        {"60 in: two", 60, {15, 45}},
    };
    for (const SeamCase& c : cases) {
        const Seam seam{256, 100, 100 + c.inches * 128};
        const QList<QPointF> tabs = seamTabs(seam, 128);
        ASSERT_EQ(tabs.size(), c.at.size()) << c.label;
        for (int j = 0; j < tabs.size(); ++j) {
            EXPECT_NEAR(tabs[j].x(), 100 + c.at[j] * 128, 1e-9) << c.label;
            EXPECT_EQ(tabs[j].y(), 256) << c.label;
        }
    }
}

// ---- Completing the cut-outs of a band ----

// A 12 x 8 inch board with the band from row 256 to row 768 (2 and 6 in).
class BandCompletion : public ::testing::Test {
protected:
    static constexpr int Low = 256;
    static constexpr int High = 768;

    // A cut-out rectangle without placed tabs.
    Carving* cutOut(double x, double y, double w, double h, const QString& name = QStringLiteral("Box"))
    {
        Carving* c = box(board.get(), x, y, w, h);
        c->name = name;
        EXPECT_TRUE(c->setCutOut(true));
        c->currentCut->clearTabs();
        return c;
    }
    QList<Carving*> carvings() const
    {
        QList<Carving*> out;
        for (CarvingNode* n : board->rootList(0))
            out.append(static_cast<Carving*>(n));
        return out;
    }
    Carving* named(const QString& name) const
    {
        for (Carving* c : carvings())
            if (c->name == name)
                return c;
        return nullptr;
    }
    using Point2dList = QList<TykMath::Point2d>;
    static Point2dList tabs(const Carving* c)
    {
        return c->currentCut && c->currentCut->tabAnchors ? *c->currentCut->tabAnchors : Point2dList();
    }
    static int tabsOnRow(const Carving* c, double row)
    {
        const Point2dList t = tabs(c);
        return static_cast<int>(std::count_if(t.begin(), t.end(), [&](const auto& p) { return std::fabs(p.y - row) <= 1.28; }));
    }

    std::unique_ptr<Board> board = makeBoard(1536, 1024);
};

TEST_F(BandCompletion, NoSupportStockLeavesEveryCutOutAlone)
{
    Carving* c = cutOut(128, 128, 1280, 256);
    LogCapture log;
    board->completeCutOutsAtBand(Low, High, 0, 0);
    EXPECT_EQ(carvings(), QList<Carving*>({c}));
    double x, y, w, h;
    c->dimensions(&x, &y, &w, &h);
    EXPECT_EQ(QList<double>({x, y, w, h}), QList<double>({128, 128, 1280, 256}));
    EXPECT_FALSE(log.contains(QStringLiteral("completeCutOutsAtBand")));
}

TEST_F(BandCompletion, OnlyCutOutsCrossingAnEdgeAreCandidates)
{
    Carving* inside = cutOut(128, 300, 256, 256, QStringLiteral("Inside"));
    Carving* touching = cutOut(512, 128, 256, 128, QStringLiteral("Touching"));
    Carving* plain = box(board.get(), 900, 128, 256, 256);
    plain->name = QStringLiteral("Not cut out");
    LogCapture log;
    board->completeCutOutsAtBand(Low, High, 64, 64);
    // The one touching the band from outside gives no piece and stays.
    EXPECT_TRUE(log.contains(
        QStringLiteral("completeCutOutsAtBand: \"Touching\" produced no clipped outline; left as it was")));
    EXPECT_FALSE(log.contains(QStringLiteral("\"Inside\"")));
    EXPECT_FALSE(log.contains(QStringLiteral("\"Not cut out\"")));
    QList<Carving*> now = carvings();
    std::sort(now.begin(), now.end());
    QList<Carving*> expected{inside, touching, plain};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(now, expected);
    EXPECT_EQ(tabs(inside).size(), 0);
}

TEST_F(BandCompletion, ARectangleAcrossTheLowEdgeGetsDefaultAndSeamTabs)
{
    // 10 in wide, 2 in tall, half of it below the band.
    cutOut(128, 128, 1280, 256);
    LogCapture log;
    board->completeCutOutsAtBand(Low, High, 64, 64);
    ASSERT_EQ(carvings().size(), 1);
    Carving* piece = carvings().first();
    EXPECT_EQ(piece->name, QStringLiteral("Box"));
    EXPECT_TRUE(piece->cutOut);
    double x, y, w, h;
    piece->dimensions(&x, &y, &w, &h);
    EXPECT_EQ(QList<double>({x, y, w, h}), QList<double>({128, 256, 1280, 128}));
    EXPECT_TRUE(log.contains(QStringLiteral("completeCutOutsAtBand: \"Box\" clipped to the band -> 1 outline(s)")));
    // Five default tabs over its 22 in; those on the seam are replaced by one
    // in the middle of the seam, and the rest of the outline keeps two or more.
    const Point2dList t = tabs(piece);
    ASSERT_EQ(tabsOnRow(piece, Low), 1);
    for (const auto& p : t)
        if (std::fabs(p.y - Low) <= 1.28) {
            EXPECT_NEAR(p.x, 768, 1e-6);
        }
    EXPECT_GE(t.size() - 1, 2);
    EXPECT_LE(t.size() - 1, 3);
    EXPECT_TRUE(log.contains(QStringLiteral("completeCutOutsAtBand: \"Box\" piece keeps 0 of the 0 placed tab(s) -- "
                                            "none on it, default tabs placed, 1 on the seam, 0 added at the ends")))
        << log.lines().join(QLatin1Char(10)).toStdString();
}

TEST_F(BandCompletion, ARunWithTooFewTabsGetsThemAtItsThirds)
{
    Carving* c = cutOut(128, 128, 1280, 256);
    // One default tab only.
    c->currentCut->minimumTabs = 1;
    c->currentCut->tabSpacing = 1;
    LogCapture log;
    board->completeCutOutsAtBand(Low, High, 64, 64);
    ASSERT_EQ(carvings().size(), 1);
    Carving* piece = carvings().first();
    EXPECT_TRUE(log.contains(QStringLiteral("completeCutOutsAtBand: \"Box\" piece keeps 0 of the 0 placed tab(s) -- "
                                            "none on it, default tabs placed, 1 on the seam, 2 added at the ends")))
        << log.lines().join(QLatin1Char(10)).toStdString();
    // The run climbs 1 in, crosses the 10 in top and comes down: its thirds
    // lie on the top, 3 and 7 in from its ends, whichever way it runs.
    QList<double> top;
    for (const auto& p : tabs(piece)) {
        if (std::fabs(p.y - 384) <= 1)
            top.append(p.x);
        else
            EXPECT_NEAR(p.y, Low, 1e-6);
    }
    std::sort(top.begin(), top.end());
    // The sampled outline repeats each corner (two equal points in a row);
    // the tabs' nearest runs still come out.
    SmPath* path = piece->getSmPath();
    ASSERT_TRUE(path);
    bool repeated = false;
    for (long i = 1; i < path->sampleCount(); ++i) {
        double ax, ay, bx, by;
        path->getPoint(i - 1, ax, ay);
        path->getPoint(i, bx, by);
        repeated = repeated || (ax == bx && ay == by);
    }
    EXPECT_TRUE(repeated);
    ASSERT_EQ(top.size(), 2);
    EXPECT_NEAR(top[0], 128 + 384, 1.5);
    EXPECT_NEAR(top[1], 128 + 896, 1.5);
    EXPECT_EQ(tabs(piece).size(), 3);
}

TEST_F(BandCompletion, PlacedTabsOnThePieceInsideTheBandAreKept)
{
    Carving* c = cutOut(128, 128, 1280, 256);
    const Point2dList placed{{128, Low},        // exactly on the edge: not kept
                             {128, Low + 1.28}, // 1/100 in inside, on the path
                             {1408, 320},       // on the path
                             {128, 200},        // outside the band
                             {600, 300}};       // inside the band, off the path
    c->currentCut->setTabAnchors(placed, false);
    LogCapture log;
    board->completeCutOutsAtBand(Low, High, 64, 64);
    ASSERT_EQ(carvings().size(), 1);
    Carving* piece = carvings().first();
    EXPECT_TRUE(log.contains(QStringLiteral("completeCutOutsAtBand: \"Box\" piece keeps 2 of the 5 placed tab(s), 1 "
                                            "on the seam, 0 added at the ends")))
        << log.lines().join(QLatin1Char(10)).toStdString();
    const Point2dList t = tabs(piece);
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].x, 128);
    EXPECT_EQ(t[0].y, Low + 1.28);
    EXPECT_EQ(t[1].x, 1408);
    EXPECT_EQ(t[1].y, 320);
    EXPECT_NEAR(t[2].x, 768, 1e-6);
    EXPECT_EQ(t[2].y, Low);
}

TEST_F(BandCompletion, ABandEdgeWithoutSupportClipsNothing)
{
    // Across the high edge, but nothing supports the stock after the band.
    Carving* c = cutOut(128, 700, 1280, 200);
    board->completeCutOutsAtBand(Low, High, 64, 0);
    ASSERT_EQ(carvings().size(), 1);
    EXPECT_EQ(carvings().first(), c);
}

TEST_F(BandCompletion, APathCarvingBecomesPathPieces)
{
    Path outline(1);
    for (QPointF p : {QPointF(128, 128), QPointF(640, 128), QPointF(640, 512), QPointF(128, 512), QPointF(128, 128)})
        outline.put(p.x(), p.y(), 0);
    auto* c = new Carving(board.get(), 0, &outline, 128, 128, 512, 384);
    c->name = QStringLiteral("Traced");
    ASSERT_TRUE(c->setCutOut(true));
    LogCapture log;
    board->completeCutOutsAtBand(Low, High, 64, 64);
    EXPECT_TRUE(log.contains(QStringLiteral("completeCutOutsAtBand: \"Traced\" (path) clipped to the band -> 1 "
                                            "outline(s)")))
        << log.lines().join(QLatin1Char(10)).toStdString();
    ASSERT_EQ(carvings().size(), 1);
    Carving* piece = carvings().first();
    EXPECT_NE(piece, c);
    EXPECT_EQ(piece->carvingType(), Carving::PathCarving);
    EXPECT_EQ(piece->name, QStringLiteral("Traced"));
    EXPECT_TRUE(piece->cutOut);
    double x, y, w, h;
    piece->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(y, Low, 2);
    EXPECT_NEAR(y + h, 512, 2);
    EXPECT_NEAR(x, 128, 2);
    EXPECT_NEAR(w, 512, 3);
    EXPECT_GE(tabsOnRow(piece, Low), 1);
}

TEST_F(BandCompletion, ARoutedCutOutLeavesAPieceAndAnOpenRout)
{
    Bit router(QStringLiteral("router"), Bit::Straight, 0.25f, 0, 0);
    Carving* c = cutOut(128, 128, 1280, 256);
    c->defaultCut->bit = &router;
    c->defaultCut->inset = Dim(8);
    LogCapture log;
    board->completeCutOutsAtBand(Low, High, 64, 64);
    Carving* piece = named(QStringLiteral("Box"));
    Carving* rout = named(QStringLiteral("Box Rout"));
    ASSERT_TRUE(piece);
    ASSERT_TRUE(rout) << log.lines().join(QLatin1Char(10)).toStdString();
    EXPECT_EQ(carvings().size(), 2);
    // The piece is only cut out.
    EXPECT_TRUE(piece->cutOut);
    EXPECT_EQ(piece->currentCut->bit, nullptr);
    EXPECT_EQ(piece->currentCut->profile, CutProfile::None);
    EXPECT_FALSE(piece->currentCut->conform);
    // The rout is open, not cut out, and runs up, across and down the
    // source's edges inside the band.
    EXPECT_FALSE(rout->cutOut);
    EXPECT_FALSE(rout->closed || rout->autoClose);
    ASSERT_TRUE(rout->currentCut->bit);
    EXPECT_EQ(rout->currentCut->bit->description.name, QStringLiteral("router"));
    EXPECT_EQ(tabs(rout).size(), 0);
    QList<Vertex*> points;
    for (Vertex* v : rout->vertices())
        if (v->vertexType == Vertex::OutlinePoint)
            points.append(v);
    ASSERT_EQ(points.size(), 4);
    EXPECT_NEAR(points.first()->ConsPoint::y, Low, 1);
    EXPECT_NEAR(points.last()->ConsPoint::y, Low, 1);
    EXPECT_NEAR(points[1]->ConsPoint::y, 384, 1);
    EXPECT_NEAR(points[2]->ConsPoint::y, 384, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("splitRoutFromCutOut: \"Box\" -> rout run of 3 edge(s)")));
    // The rout's inset puts its offset on the design's side of the outline.
    const bool flipped = log.contains(QStringLiteral(
        "splitRoutFromCutOut: run's offset landed outside the outline, design has it inside -- offsetting it the "
        "other way"));
    EXPECT_DOUBLE_EQ(double(rout->currentCut->inset), flipped ? -8.0 : 8.0);
    bool routInside = false;
    ASSERT_TRUE(offsetLandsInside(rout, outlinePolygon(piece), routInside));
    EXPECT_TRUE(routInside);
}

TEST_F(BandCompletion, APieceClippedAtBothEdgesGetsARoutOnEachSide)
{
    Bit router(QStringLiteral("router"), Bit::Straight, 0.25f, 0, 0);
    // 2 in wide, centred across the board, reaching past both band edges.
    Carving* c = cutOut(640, 128, 256, 768);
    c->hCentered = true;
    c->defaultCut->bit = &router;
    LogCapture log;
    board->completeCutOutsAtBand(Low, High, 64, 64);
    QList<double> sides;
    for (Carving* r : carvings()) {
        if (r->name != QStringLiteral("Box Rout"))
            continue;
        double x, y, w, h;
        r->dimensions(&x, &y, &w, &h);
        // One edge each, from band edge to band edge, left where it was.
        EXPECT_EQ(w, 0);
        EXPECT_EQ(QList<double>({y, y + h}), QList<double>({double(Low), double(High)}));
        sides.append(x);
    }
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, QList<double>({640, 896}));
    Carving* piece = named(QStringLiteral("Box"));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->currentCut->bit, nullptr);
    // Seam tabs on both edges.
    EXPECT_EQ(tabsOnRow(piece, Low), 1);
    EXPECT_EQ(tabsOnRow(piece, High), 1);
}

// ---- Support cuts ----

TEST(SupportCut, AFullDepthCutAcrossTheBoard)
{
    auto board = makeBoard(1536, 1024);
    ASSERT_TRUE(board->addSupportCut(256));
    ASSERT_EQ(board->rootList(0).size(), 1);
    auto* c = static_cast<Carving*>(board->rootList(0).first());
    EXPECT_EQ(c->name, QStringLiteral("Support Cut"));
    EXPECT_TRUE(c->cutOut);
    EXPECT_TRUE(c->currentCut->fullDepth);
    EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 96);
    EXPECT_GE(c->currentCut->tabCount(), 1);
    double x, y, w, h;
    c->dimensions(&x, &y, &w, &h);
    EXPECT_EQ(QList<double>({x, y, w, h}), QList<double>({0, 256, 1536, 0}));

    // A rotary board cuts nothing out.
    auto rotary = makeBoard(1536, 1024);
    rotary->rotary = true;
    EXPECT_FALSE(rotary->addSupportCut(256));
    EXPECT_TRUE(rotary->rootList(0).isEmpty());
}

// ---- Tile boards ----

class TiledProject : public ::testing::Test {
protected:
    TiledProject()
    {
        // Work at both ends: three tiles with support before and after.
        FaceGrid& g = source->grids[0];
        g.z[0] = 32;
        g.z[static_cast<qsizetype>(1499 >> source->resolutionShift) * g.columns()] = 32;
        source->tiled = true;
        source->tileLengths = {600, 600, 600};
        source->tileSupport = 64;
        source->tileLayoutValid = false;
    }
    std::unique_ptr<Board> source = makeBoard(1536, 1500);
};

TEST_F(TiledProject, TileBoardsCarryCompleteCutOuts)
{
    // Across the edge at row 472 between the first two tiles.
    Carving* c = box(source.get(), 128, 400, 1280, 200);
    c->name = QStringLiteral("Shelf");
    ASSERT_TRUE(c->setCutOut(true));
    c->currentCut->clearTabs();
    for (int n = 0; n < 2; ++n) {
        QString error;
        std::unique_ptr<Board> t(source->makeTileBoard(n, error));
        ASSERT_TRUE(t) << error.toStdString();
        ASSERT_EQ(t->rootList(0).size(), 1) << n;
        auto* piece = static_cast<Carving*>(t->rootList(0).first());
        EXPECT_EQ(piece->name, QStringLiteral("Shelf"));
        EXPECT_TRUE(piece->cutOut);
        double x, y, w, h;
        piece->dimensions(&x, &y, &w, &h);
        // Wholly inside the band, with a tab in the middle of the seam.
        EXPECT_GE(y, t->bandStart) << n;
        EXPECT_LE(y + h, t->bandEnd) << n;
        const double seam = n == 0 ? t->bandEnd : t->bandStart;
        int onSeam = 0;
        for (int k = 0; k < piece->currentCut->tabCount(); ++k) {
            const TykMath::Point2d p = piece->currentCut->tabAnchor(k);
            if (std::fabs(p.y - seam) <= 1.28) {
                ++onSeam;
                EXPECT_NEAR(p.x, 768, 1e-6);
            }
        }
        EXPECT_EQ(onSeam, 1) << n;
        EXPECT_GE(piece->currentCut->tabCount(), 3) << n;
        EXPECT_FALSE(t->hasCutOut() && piece->currentCut->tabCount() == 0);
    }
}

TEST_F(TiledProject, TileBoardsWithoutCutOutsGetSupportCuts)
{
    source->cutSupportOff = true;
    box(source.get(), 128, 600, 256, 128)->name = QStringLiteral("Not cut out");
    QString error;
    std::unique_ptr<Board> t(source->makeTileBoard(1, error));
    ASSERT_TRUE(t) << error.toStdString();
    QList<double> rows;
    for (CarvingNode* n : t->rootList(0)) {
        auto* c = static_cast<Carving*>(n);
        if (c->name != QStringLiteral("Support Cut"))
            continue;
        EXPECT_TRUE(c->cutOut);
        double x, y, w, h;
        c->dimensions(&x, &y, &w, &h);
        rows.append(y);
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, QList<double>({double(t->bandStart), double(t->bandEnd)}));
}

} // namespace

} // namespace boardbandcompletiontest
