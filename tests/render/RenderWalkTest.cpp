// The face render walk: render indices and raster rectangles, the lists, the
// closing touches of rotary and sled boards, and the compile pass's laser
// merge-back.
#include "render/BoardRenderer.h"
#include "render/LayerMerge.h"
#include "render/RenderBody.h"
#include "render/RenderWalk.h"
#include "render/RotaryKeepOut.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingShapeOps.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"

#include "support/LogCapture.h"
#include "support/StubOutline.h"

#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

Carving* patternCarving(Board& board, int w, int h, const QString& name = QStringLiteral("p"))
{
    auto* c = new Carving(&board, 0, Carving::PatternCarving);
    c->name = name;
    if (w > 0) {
        c->pattern = Pattern(QStringLiteral("r"));
        c->pattern.body = new Pattern::Data(w, h, nullptr, true);
        c->pattern.body->depth = 2;
        std::fill(c->pattern.body->grid, c->pattern.body->grid + w * h, 2.0f);
    }
    return c;
}

class Walk : public ::testing::Test {
protected:
    Walk() { BoardRenderer::install(); }
};

TEST_F(Walk, FaceWithoutCarvingsHasOwnerBoundTwo)
{
    Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
    board.ownerBound[0] = 9;
    RenderWalk::Lists lists = RenderWalk::buildLists(board, Board::Face0);
    EXPECT_TRUE(lists.reliefs.isEmpty());
    EXPECT_TRUE(lists.tabs.isEmpty());
    EXPECT_EQ(board.ownerBound[0], 2);
    EXPECT_TRUE(board.renderLists[0].isEmpty());
}

TEST_F(Walk, HiddenCarvingKeepsItsIndex)
{
    Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
    // Each new carving goes to the top of the list.
    Carving* last = patternCarving(board, 4, 4);
    Carving* hidden = patternCarving(board, 4, 4);
    Carving* first = patternCarving(board, 4, 4);
    hidden->hidden = true;
    RenderWalk::Lists lists = RenderWalk::buildLists(board, Board::Face0);
    EXPECT_EQ(first->renderId, 1);
    EXPECT_EQ(hidden->renderId, 2);
    EXPECT_EQ(last->renderId, 3);
    EXPECT_EQ(board.ownerBound[0], 5);
    EXPECT_EQ(lists.reliefs, (QList<Carving*>{first, last}));
    EXPECT_EQ(board.renderLists[0], (QList<Carving*>{first, hidden, last}));
}

TEST_F(Walk, PatternCarvingWithoutReliefLogsNoRasterWithAShortName)
{
    Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
    Carving* c = patternCarving(board, 0, 0, QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    LogCapture log;
    RenderWalk::buildLists(board, Board::Face0);
    EXPECT_EQ(c->renderWidth, 0);
    bool found = false;
    for (const QString& line : log.lines())
        if (line.startsWith("render: NO RASTER for 'abcdefghijklmnopqrst' -- region=0 decorated=0 isRaster=1 "
                            "patternWH=0x0 renderMode=0 traj=0 tab=0 surfType=-1 surfDirty=-1"))
            found = true;
    EXPECT_TRUE(found) << log.lines().join("\n").toStdString();
}

TEST_F(Walk, ReliefInsideAVectorGroupIsLeftToTheGroup)
{
    Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
    auto* group = new CarvingVectorGroup(&board, 0, nullptr);
    auto* c = new Carving(nullptr, 0, Carving::PatternCarving);
    c->setBoard(&board);
    c->pattern = Pattern(QStringLiteral("r"));
    c->pattern.body = new Pattern::Data(4, 4, nullptr, true);
    // A text relief with its outline: what joins a vector group.
    c->pattern.body->text = new QString(QStringLiteral("A"));
    c->pattern.body->vdata = new StubOutline;
    ASSERT_TRUE(group->addNode(c, 0, false));
    c->parent = group;
    ASSERT_EQ(c->enclosingVectorGroup(), group);
    c->renderX = c->renderY = c->renderWidth = c->renderHeight = 9;
    c->dirty = false;
    RenderWalk::Lists lists = RenderWalk::buildLists(board, Board::Face0);
    EXPECT_EQ(c->renderId, 1);
    EXPECT_TRUE(lists.reliefs.isEmpty());
    EXPECT_EQ(c->renderX, 0);
    EXPECT_EQ(c->renderY, 0);
    EXPECT_EQ(c->renderWidth, 0);
    EXPECT_EQ(c->renderHeight, 0);
}

TEST_F(Walk, ReliefMergesIntoTheFace)
{
    Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
    Carving* c = patternCarving(board, 8, 8);
    c->currentCut->depth = 4;
    c->currentCut->riseDimension = true;
    c->currentCut->rise = 1;
    board.render(Board::Face0, false, nullptr);
    EXPECT_EQ(c->renderDepth, 4);
    // The relief keeps its own size at the carving's place (no outline: the origin).
    const FaceGrid& g = board.grids[0];
    const int x = c->renderX + 1;
    const int y = c->renderY + 1;
    EXPECT_EQ(g.ownerAt(c->renderX + 9, c->renderY + 1), 0);
    EXPECT_FLOAT_EQ(g.z[y * g.columns() + x], 64 - 16);
    EXPECT_EQ(g.ownerAt(x, y), 1);
}

// The shape operations as far as the walk asks them: a trajectory that lays
// out a given relief at a given point.
class TrajectoryOps : public CarvingShapeOps {
public:
    void destroy(Envelope*) override {}
    void destroy(PatternTrajectory*) override {}
    void setEnvelopeDirty(Envelope*) override {}
    void sourcePatternChanged(Envelope*) override {}
    Envelope* loadEnvelope(Fio*, Carving*, bool* broken) override
    {
        *broken = true;
        return nullptr;
    }
    bool save(const Envelope*, Fio*) override { return false; }
    PatternTrajectory* loadTrajectory(Fio*, Carving*) override { return nullptr; }
    bool save(const PatternTrajectory*, Fio*) override { return false; }
    Pattern trajectoryPattern(PatternTrajectory* trajectory, int* x, int* y) override
    {
        asked.append(trajectory);
        *x = 20;
        *y = 12;
        return laid;
    }
    Pattern laid;
    QList<PatternTrajectory*> asked;
};

// A carving laid along a pattern trajectory is a relief of the trajectory's
// pattern at the trajectory's origin, brought up to date by the walk.
TEST_F(Walk, TrajectoryCarvingTakesTheTrajectorysRelief)
{
    TrajectoryOps ops;
    ops.laid = Pattern(QStringLiteral("laid"));
    ops.laid.body = new Pattern::Data(10, 6, nullptr, true);
    CarvingShapeOps::setInstance(&ops);
    int token = 0;
    auto* path = reinterpret_cast<PatternTrajectory*>(&token);
    {
        Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        c->trajectory = path;
        c->currentCut->depth = 3;
        RenderWalk::Lists lists = RenderWalk::buildLists(board, Board::Face0);
        EXPECT_EQ(ops.asked, QList<PatternTrajectory*>({path}));
        EXPECT_EQ(lists.reliefs, QList<Carving*>({c}));
        EXPECT_EQ(c->renderPattern.body, ops.laid.body);
        EXPECT_EQ(QRect(c->renderX, c->renderY, c->renderWidth, c->renderHeight), QRect(20, 12, 10, 6));
        EXPECT_EQ(c->renderDepth, 3);
    }
    CarvingShapeOps::setInstance(nullptr);
}

// With the phase switch set the walk logs its sections in its own lines;
// the transform figures count the reliefs of this render's milling layer
// only.
TEST_F(Walk, PhaseLinesAndTransformFigures)
{
    qputenv("HB_RENDER_PHASES", "1");
    Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
    patternCarving(board, 8, 8);
    patternCarving(board, 4, 2);
    for (int pass = 0; pass < 2; ++pass) {
        LogCapture log;
        board.render(Board::Face0, false, nullptr);
        // 8 x 8 and 4 x 2 float cells.
        EXPECT_EQ(LayerMerge::transformedBytes.load(), (64 + 8) * 4) << pass;
        const QString text = log.lines().join("\n");
        for (const char* pattern :
             {R"(^PHASE renderLayer\(milling\): \d+ ms  \(transformed \d+ ms\)  RSS -1 MB$)",
              R"(^PHASE reliefs built 0 MB   RSS -1 MB$)",
              R"(^PHASE SECTIONS face 0: rasterGroups \d+, nonRaster\+pockets \d+, cutOut \d+, vectorGroups\+rest \d+ \(ms\)$)",
              R"(^PHASE RASTER face 0: featherAboveBoard \d+, trim/split \d+, carveRaster \d+, roughing \d+, doDraft \d+ \(ms\)$)",
              R"(^PHASE feather \d+ ms, applyBit \d+ ms   RSS -1 MB$)"})
            EXPECT_TRUE(text.contains(QRegularExpression(QString::fromLatin1(pattern),
                                                         QRegularExpression::MultilineOption)))
                << pattern << "\n" << text.toStdString();
    }
    qunsetenv("HB_RENDER_PHASES");
    LogCapture quiet;
    board.render(Board::Face0, false, nullptr);
    for (const QString& line : quiet.lines())
        EXPECT_FALSE(line.startsWith("PHASE")) << line.toStdString();
}

// A relief is drawn as placed: scaled to its box and flipped as the carving
// is, not at the pattern's own size.
TEST_F(Walk, ReliefIsDrawnScaledAndFlippedToItsBox)
{
    // 8 x 4 cells, the left half at the full level, the right half at half.
    Pattern source(QStringLiteral("half"));
    source.body = new Pattern::Data(8, 4, nullptr, true);
    source.body->depth = 2;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            source.body->grid[y * 8 + x] = x < 4 ? 2.0f : 1.0f;
    struct Drawn {
        float left, right;
        int farOwner, outsideOwner, id, width, height;
    };
    auto draw = [&](bool flipped) {
        Board board(128, 64, 64, 10, Board::Inches, "w", false, false, false, false);
        auto* c = new Carving(&board, 0, source, 8, 8, 32, 16, 4);
        c->floorFeather = false;
        c->hFlipped = flipped;
        c->currentCut->riseDimension = true;
        c->currentCut->rise = 1;
        board.render(Board::Face0, false, nullptr);
        const FaceGrid& g = board.grids[0];
        auto z = [&](int x, int y) { return g.z[y * g.columns() + x]; };
        return Drawn{z(8 + 4, 8 + 8),           z(8 + 28, 8 + 8), g.ownerAt(8 + 30, 8 + 14),
                     g.ownerAt(8 + 33, 8 + 14), c->renderId,     c->renderWidth,
                     c->renderHeight};
    };
    const Drawn plain = draw(false);
    EXPECT_EQ(plain.width, 32);
    EXPECT_EQ(plain.height, 16);
    // Across the whole box, not just its first 8 x 4 cells.
    EXPECT_EQ(plain.farOwner, plain.id);
    EXPECT_EQ(plain.outsideOwner, 0);
    EXPECT_NE(plain.left, plain.right);

    const Drawn flipped = draw(true);
    EXPECT_FLOAT_EQ(flipped.left, plain.right);
    EXPECT_FLOAT_EQ(flipped.right, plain.left);
}

// A rotary blank 4 inches long at 128 units per inch: the head keep-out is
// 64 rows, the tail 38, the carving zone rows 76 to 460.
TEST_F(Walk, RotaryKeepOutsAndRamps)
{
    Board board(128, 32, 512, 64, Board::Inches, "r", false, false, false, false);
    board.rotary = true;
    board.coreRadius = 0;
    FaceGrid& g = board.grids[0];
    const int a = static_cast<int>((RotaryKeepOut::HeadRegion + RotaryKeepOut::PartingRegion) * 128);
    const int b = static_cast<int>((RotaryKeepOut::PartingRegion + RotaryKeepOut::TailRegion) * 128);
    ASSERT_EQ(a, 76);
    ASSERT_EQ(b, 51);
    for (int i = 0; i < g.rows(); ++i)
        for (int j = 0; j < g.columns(); ++j)
            g.z[i * g.columns() + j] = i >= a && i < 512 - b ? 300.0f : 900.0f;
    g.z[200 * g.columns() + 5] = 150.5f;
    RenderWalk::rotaryFinish(board, Board::Face0);
    EXPECT_FLOAT_EQ(board.rotaryBackDepth, 150);
    auto row = [&](int i) { return g.z[i * g.columns() + 7]; };
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ(row(i), 150) << i;
    for (int i = 512 - 38; i < 512; ++i)
        ASSERT_FLOAT_EQ(row(i), 150) << i;
    // The ramps climb from the keep-outs towards the full depth (1024).
    const float slope = (1024.0f - 150) / static_cast<float>(RotaryKeepOut::PartingRegion * 128);
    EXPECT_FLOAT_EQ(row(64), 150);
    EXPECT_NEAR(row(75), 150 + 11 * slope, 1e-3);
    EXPECT_FLOAT_EQ(row(512 - 39), 150);
    EXPECT_NEAR(row(512 - b), 150 + 12 * slope, 1e-3);
    // The carving zone is left as it was.
    EXPECT_FLOAT_EQ(row(76), 300);
    EXPECT_FLOAT_EQ(row(460), 300);
}

TEST_F(Walk, RotaryFinishStaysOnTheWorkingGrid)
{
    // At factor 4 the unit rows map to working rows.
    Board board(128, 32, 512, 64, Board::Inches, "r", false, false, false, false);
    board.rotary = true;
    board.coreRadius = 0;
    ASSERT_TRUE(board.setResolutionSubsampleFactor(4, false));
    FaceGrid& g = board.grids[0];
    ASSERT_EQ(g.rows(), 128);
    std::fill(g.z.get(), g.z.get() + g.columns() * g.rows(), 200.0f);
    RenderWalk::rotaryFinish(board, Board::Face0);
    EXPECT_FLOAT_EQ(board.rotaryBackDepth, 200);
    EXPECT_FLOAT_EQ(g.z[15 * g.columns()], 200); // unit row 60, head keep-out
    EXPECT_GT(g.z[18 * g.columns()], 200);       // unit row 72, head ramp
    EXPECT_FLOAT_EQ(g.z[127 * g.columns()], 200);

    // A blank shorter than its keep-outs has no carving zone: nothing is
    // written (and nothing past the grid).
    Board shortBoard(128, 32, 100, 64, Board::Inches, "s", false, false, false, false);
    shortBoard.rotary = true;
    FaceGrid& s = shortBoard.grids[0];
    std::fill(s.z.get(), s.z.get() + s.columns() * s.rows(), 77.0f);
    RenderWalk::rotaryFinish(shortBoard, Board::Face0);
    for (int i = 0; i < s.columns() * s.rows(); ++i)
        ASSERT_FLOAT_EQ(s.z[i], 77);
}

TEST_F(Walk, CarveOnScanIsClippedToTheFace)
{
    Board board(128, 16, 16, 10, Board::Inches, "s", false, false, false, false);
    board.sled = true;
    // A scan larger than the face, half its full level everywhere.
    board.scanPatternB = Pattern(QStringLiteral("scan"));
    board.scanPatternB.body = new Pattern::Data(40, 40, nullptr, true);
    board.scanPatternB.body->depth = 100;
    board.scanPatternB.body->rise = 0.0625f;
    std::fill(board.scanPatternB.body->grid, board.scanPatternB.body->grid + 1600, 50.0f);
    FaceGrid& g = board.grids[0];
    g.z[0] = 10;
    g.z[1] = 90;
    RenderWalk::carveOnScan(board, Board::Face0);
    // d = trunc(0.5 * 0.0625 * 2048) = 64.
    EXPECT_FLOAT_EQ(g.z[0], 64);
    EXPECT_FLOAT_EQ(g.z[1], 90);
    EXPECT_FLOAT_EQ(g.z[255], 64);
    board.sledAdd = true;
    RenderWalk::carveOnScan(board, Board::Face0);
    EXPECT_FLOAT_EQ(g.z[0], 128);
    // Never past the board's thickness.
    board.scanPatternB.body->rise = 1.0f;
    RenderWalk::carveOnScan(board, Board::Face0);
    EXPECT_FLOAT_EQ(g.z[0], 160);
}

TEST_F(Walk, LaserMergeBackKeepsMillingOwners)
{
    Board board(128, 4, 1, 10, Board::Inches, "l", false, false, false, false);
    FaceGrid& g = board.grids[0];
    ASSERT_EQ(g.columns() * g.rows(), 4);
    // The laser layer as rendered: owners 5 and 6 in cells 1 and 2.
    const quint16 laser[4] = {0, 5, 6, 0};
    std::copy(laser, laser + 4, g.owner.get());
    std::fill(g.z.get(), g.z.get() + 4, 99.0f);
    // The milling maps saved before it: owner 2 in cells 0 and 1.
    const std::vector<float> millingZ = {10, 20, 0, 0};
    const std::vector<quint16> millingOwner = {2, 2, 0, 0};
    RenderWalk::laserMergeBack(board, Board::Face0, millingZ, millingOwner);
    EXPECT_EQ(std::vector<float>(g.z.get(), g.z.get() + 4), millingZ);
    EXPECT_EQ(std::vector<quint16>(g.owner.get(), g.owner.get() + 4), (std::vector<quint16>{2, 2, 6, 0}));

    board.laserEditMode = true;
    std::copy(laser, laser + 4, g.owner.get());
    RenderWalk::laserMergeBack(board, Board::Face0, millingZ, millingOwner);
    EXPECT_EQ(std::vector<quint16>(g.owner.get(), g.owner.get() + 4), (std::vector<quint16>{2, 5, 6, 0}));
}

TEST_F(Walk, FaceOrder)
{
    Board board(128, 64, 64, 10, Board::Inches, "o", false, false, false, false);
    EXPECT_TRUE(RenderBody::faceOrder(board).isEmpty());
    board.rotary = true;
    EXPECT_EQ(RenderBody::faceOrder(board), QList<int>({0}));
    board.rotary = false;
    new Carving(&board, 3, Carving::VectorOutline);
    EXPECT_EQ(RenderBody::faceOrder(board), QList<int>({3}));
    new Carving(&board, 0, Carving::VectorOutline);
    EXPECT_EQ(RenderBody::faceOrder(board), QList<int>({3, 0}));
    board.co2Car = true;
    EXPECT_EQ(RenderBody::faceOrder(board), QList<int>({3, 0}));
}

} // namespace
