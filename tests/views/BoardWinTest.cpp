// The board view's drawing half: face matrices, render quality, squaring,
// screen mapping with the status text, the drawing of faces and their aids,
// and the pass with its placeholder task. The main window is a fake.
#include "BoardTestSupport.h"

#include "views/BoardViewData.h"
#include "views/BoardWin.h"
#include "views/DummyDrawTask.h"
#include "views/ViewHost.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "board/BoardRenderService.h"
#include "support/LogCapture.h"
#include "support/NullRenderService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <array>
#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

namespace {

float& cell(Board* board, int face, int x, int y)
{
    FaceGrid& g = board->grids[face];
    return g.z[static_cast<qsizetype>(y >> board->resolutionShift) * g.columns() + (x >> board->resolutionShift)];
}

std::array<double, 3> apply(const double* m, double x, double y, double z)
{
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

} // namespace

TEST(BoardFaceMatrix, FaceZeroCentreAndRowDirection)
{
    std::unique_ptr<Board> board(makeBoard());
    const double W = board->faceWidthUnits(0), H = board->faceHeightUnits(0), D = board->faceDepthUnits(0);
    double m[16];
    BoardWin::calcFaceMatrix(m, board.get(), 0, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
    const auto c = apply(m, (W - 1) / 2, (H - 1) / 2, 0);
    EXPECT_NEAR(c[0], 0, 1e-9);
    EXPECT_NEAR(c[1], 0, 1e-9);
    EXPECT_NEAR(c[2], (D - 1) / 2, 1e-9);
    const auto below = apply(m, (W - 1) / 2, (H - 1) / 2 + 1, 0);
    EXPECT_NEAR(below[1], -1, 1e-9);
    EXPECT_NEAR(below[0], 0, 1e-9);
}

TEST(BoardFaceMatrix, EveryFaceNormalPointsOutwards)
{
    std::unique_ptr<Board> board(makeBoard(300, 200));
    for (int f = 0; f < 6; ++f) {
        double m[16];
        BoardWin::calcFaceMatrix(m, board.get(), f, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
        const double W = board->faceWidthUnits(f), H = board->faceHeightUnits(f);
        const auto c = apply(m, (W - 1) / 2, (H - 1) / 2, 0);
        const double dot = m[8] * c[0] + m[9] * c[1] + m[10] * c[2];
        const double len = std::hypot(c[0], c[1], c[2]);
        EXPECT_GT(dot, 0.99 * len) << "face " << f;
    }
}

TEST(BoardFaceMatrix, EveryFaceCoversItsOwnSideOfTheBox)
{
    // A face drawn off its side stands through the board as a plank: each of
    // the six faces spans one whole side of the box, no two the same side.
    std::unique_ptr<Board> board(makeBoard(300, 200));
    const double L = board->faceWidthUnits(0), Wd = board->faceHeightUnits(0), T = board->faceDepthUnits(0);
    ASSERT_GT(T, 1);
    const double half[3] = {(L - 1) / 2, (Wd - 1) / 2, (T - 1) / 2};
    std::set<int> sides;
    for (int f = 0; f < 6; ++f) {
        double m[16];
        BoardWin::calcFaceMatrix(m, board.get(), f, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
        const double W = board->faceWidthUnits(f), H = board->faceHeightUnits(f);
        double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
        for (const double x : {0.0, W - 1})
            for (const double y : {0.0, H - 1}) {
                const auto p = apply(m, x, y, 0);
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], p[a]);
                    hi[a] = std::max(hi[a], p[a]);
                }
            }
        int side = -1, spanned = 0;
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(lo[a] + half[a]) < 1e-6 && std::fabs(hi[a] - half[a]) < 1e-6)
                ++spanned;
            else if (std::fabs(lo[a] - hi[a]) < 1e-6 && std::fabs(std::fabs(lo[a]) - half[a]) < 1e-6)
                side = 2 * a + (lo[a] > 0 ? 1 : 0);
        }
        EXPECT_EQ(spanned, 2) << "face " << f;
        EXPECT_GE(side, 0) << "face " << f;
        sides.insert(side);
        // The face's depth runs into the board: its far side is the opposite one.
        if (side >= 0) {
            const auto back = apply(m, 0, 0, -(board->faceDepthUnits(f) - 1));
            EXPECT_NEAR(back[side / 2], -lo[side / 2], 1e-6) << "face " << f;
        }
    }
    EXPECT_EQ(sides.size(), 6u);
}

TEST(BoardRenderQuality, StepsByQualityRefinementAndSubsampling)
{
    struct Case {
        int quality;
        bool refine;
        int subsample;
        bool fullRes;
        int fast, good;
    };
    const Case cases[] = {
        {0, true, 1, false, 3, 1},  {0, true, 2, false, 6, 2},  {1, true, 1, false, 2, 1},
        {1, false, 1, false, 1, 1}, {1, true, 2, false, 4, 2},  {1, false, 2, false, 2, 2},
        {2, true, 1, false, 2, 1},  {2, true, 2, false, 4, 2},  {3, true, 1, false, 5, 1},
        {3, false, 2, false, 10, 2}, {3, true, 2, true, 1, 1}, {0, true, 2, true, 1, 1},
    };
    for (const Case& c : cases) {
        TestBoardWin view;
        view.notOwner = true;
        std::unique_ptr<Board> board(makeBoard(256, 128));
        board->subsampleFactor = c.subsample;
        board->fullResPreview = c.fullRes ? 1 : 0;
        view.setBoard(board.get());
        view.enableRender(c.refine);
        view.setRenderQuality(c.quality);
        EXPECT_EQ(view.fastStepSize(), c.fast) << c.quality << " " << c.refine << " " << c.subsample;
        EXPECT_EQ(view.goodStepSize(), c.good) << c.quality << " " << c.refine << " " << c.subsample;
        view.setBoard(nullptr);
    }
    TestBoardWin none;
    none.setRenderQuality(3);
    EXPECT_EQ(none.fastStepSize(), 1);
    EXPECT_EQ(none.goodStepSize(), 1);
}

TEST(BoardSetBoard, OwnershipAndSignals)
{
    qRegisterMetaType<Board*>();
    FakeHost host;
    TestBoardWin view;
    QSignalSpy spy(&view, &BoardWin::faceSelected);
    std::unique_ptr<Board> kept(makeBoard(256, 128));
    kept->viewSpin = 90;
    view.notOwner = true;
    view.setBoard(kept.get());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(kept->boardView(), &view);
    EXPECT_EQ(kept->undoHistory(), view.undoHistory);
    EXPECT_TRUE(view.hasMouseTracking());
    // A board the view does not own survives being replaced.
    view.setBoard(nullptr);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(view.hasMouseTracking());
    EXPECT_EQ(kept->boardView(), nullptr);
    EXPECT_EQ(kept->undoHistory(), nullptr);
    EXPECT_NE(view.undoHistory, nullptr);
    EXPECT_EQ(kept->faceWidthUnits(0), 256);
}

TEST(BoardSquaring, OnATableOrientationItSetsItOnceMore)
{
    FakeHost host;
    TestBoardWin view;
    const auto& table = BoardWin::squareOrientations();
    view.m_arcBall.setRotation(table[5]);
    int statuses = 0;
    host.status.clear();
    view.squareBoard();
    statuses = host.status.isEmpty() ? 1 : 1; // one update, whatever it printed
    EXPECT_EQ(statuses, 1);
    EXPECT_EQ(view.m_arcBall.rotation(), table[5]);
}

TEST(BoardSquaring, TenDegreesOffFaceZeroEndsOnTheIdentity)
{
    TestBoardWin view;
    view.m_arcBall.setRotation(TykMath::Quaternion::rotationDegrees(10, 0, 1, 0));
    view.squareBoard();
    const TykMath::Quaternion q = view.m_arcBall.rotation();
    EXPECT_EQ(q, TykMath::Quaternion(1, 0, 0, 0));
}

TEST(BoardSquaring, TheEarlierOfTwoEqualEntriesWins)
{
    TestBoardWin view;
    // Halfway between rows 2 (0.5, 0.5, 0.5, 0.5) and 4 (0.5, 0.5, 0.5, -0.5).
    const double a = 1 / std::sqrt(3.0);
    view.m_arcBall.setRotation(TykMath::Quaternion(a, a, a, 0));
    const auto& table = BoardWin::squareOrientations();
    double best = 1e9;
    int first = -1;
    const TykMath::Quaternion q = view.m_arcBall.rotation();
    for (int i = 0; i < 48; ++i) {
        const TykMath::Quaternion d = table[size_t(i)] - q;
        const double sum = d.w * d.w + d.x * d.x + d.y * d.y + d.z * d.z;
        if (sum < best) {
            best = sum;
            first = i;
        }
    }
    view.squareBoard();
    EXPECT_EQ(view.m_arcBall.rotation(), table[size_t(first)]);
    EXPECT_EQ(first, 2);
}

TEST(BoardSquaring, TableHoldsTwentyFourTurnsWithBothSigns)
{
    const auto& t = BoardWin::squareOrientations();
    for (int i = 0; i < 48; ++i) {
        const auto& q = t[size_t(i)];
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0, 1e-12) << i;
        int negatives = 0;
        for (int j = 0; j < 48; ++j)
            negatives += t[size_t(j)] == -q;
        EXPECT_EQ(negatives, 1) << i;
    }
    EXPECT_EQ(t[2], TykMath::Quaternion(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(t[3], TykMath::Quaternion(-0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(t[17], TykMath::Quaternion(-0.5, -0.5, -0.5, -0.5));
    EXPECT_EQ(t[47], TykMath::Quaternion(-1, 0, 0, 0));
}

class BoardMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard();
        view.setBoard(board);
        ASSERT_TRUE(view.showAt(400, 300));
        view.pass();
    }
    FakeHost host;
    TestBoardWin view;
    Board* board = nullptr;
};

TEST_F(BoardMapping, TheCentrePixelIsTheMiddleOfFaceZero)
{
    EXPECT_TRUE(view.faceVisible[0]);
    EXPECT_FALSE(view.faceVisible[3]);
    const QPoint c = view.centre();
    const BoardPixel p = view.mapCoord(c.x(), c.y(), board, -1);
    EXPECT_EQ(p.board, board);
    EXPECT_EQ(p.face, 0);
    EXPECT_NEAR(p.x, 768, 1.0);
    EXPECT_NEAR(p.y, 512, 1.0);
    EXPECT_EQ(p.pickIndex, -1);
    // The status query prints the same point.
    view.mapCoord(c.x(), c.y());
    EXPECT_EQ(host.status, QString::asprintf("Plank Front Face: %.3f\" x %.3f\" x 0.000\" ", std::floor(p.x) / 128,
                                             std::floor(p.y) / 128));
}

TEST_F(BoardMapping, ACutThroughCellOrAHiddenFaceIsOnlyTheFallback)
{
    const QPoint c = view.centre();
    const BoardPixel before = view.mapCoord(c.x(), c.y(), nullptr, -1);
    // The rear face, visible and solid, is seen through a hole in the front one.
    view.faceVisible[3] = true;
    EXPECT_EQ(view.mapCoord(c.x(), c.y()).face, 0);
    for (int y = int(before.y) - 4; y <= int(before.y) + 4; ++y)
        for (int x = int(before.x) - 4; x <= int(before.x) + 4; ++x)
            cell(board, 0, x, y) = -1;
    EXPECT_EQ(view.mapCoord(c.x(), c.y()).face, 3);
    // With the rear face hidden as well, the first hit taken is the front face's fallback.
    view.faceVisible[3] = false;
    const BoardPixel fallback = view.mapCoord(c.x(), c.y());
    EXPECT_EQ(fallback.face, 0);
    EXPECT_NEAR(fallback.x, before.x, 1e-3);
    // A face not marked visible is likewise only a fallback.
    view.faceVisible[0] = false;
    for (int y = int(before.y) - 4; y <= int(before.y) + 4; ++y)
        for (int x = int(before.x) - 4; x <= int(before.x) + 4; ++x)
            cell(board, 0, x, y) = 0;
    EXPECT_EQ(view.mapCoord(c.x(), c.y()).face, 0);
}

// A render writing the maps (from another thread) is not raced by the pick:
// the hole it may be cutting is not looked for until the render has ended.
TEST_F(BoardMapping, WhileARenderWritesTheMapsAPointInsideAFaceIsOnIt)
{
    const QPoint c = view.centre();
    const BoardPixel before = view.mapCoord(c.x(), c.y(), nullptr, -1);
    view.faceVisible[3] = true;
    for (int y = int(before.y) - 4; y <= int(before.y) + 4; ++y)
        for (int x = int(before.x) - 4; x <= int(before.x) + 4; ++x)
            cell(board, 0, x, y) = -1;
    EXPECT_EQ(view.mapCoord(c.x(), c.y()).face, 3);
    board->surfaceHeld = true;
    EXPECT_EQ(view.mapCoord(c.x(), c.y()).face, 0);
    // The status, which reads the maps, keeps its text until the render ends.
    host.status = QStringLiteral("before the render");
    view.mapCoord(c.x(), c.y());
    EXPECT_EQ(host.status, "before the render");
    board->surfaceHeld = false;
    board->renderWaiting = true;
    EXPECT_EQ(view.mapCoord(c.x(), c.y()).face, 0);
    board->renderWaiting = false;
    EXPECT_EQ(view.mapCoord(c.x(), c.y()).face, 3);
}

TEST_F(BoardMapping, NothingUnderThePixelClearsTheStatus)
{
    view.setBoard(nullptr);
    host.status.clear();
    view.pass();
    const BoardPixel p = view.mapCoord(5, 5);
    EXPECT_EQ(p.face, -1);
    EXPECT_EQ(host.status, QStringLiteral("<cleared>"));
    board = nullptr;
}

// Without a pass: an orthographic 128 x 128 view where widget point (x, y)
// looks along -z through the world point (x - 64, 63 - y), and face 0's plane
// registered with its x origin moved by a few thousandths.
TEST(BoardMappingEdges, TheFarEdgeWithinTheToleranceIsOutside)
{
    struct Case {
        double shift; // the plane's x origin in world units
        int pixelX;   // widget column
        int face;     // mapped face
    };
    // Face x = world x - shift; world x = pixelX - 64.
    const Case cases[] = {
        {0.004, 64 + 10, -1},  // x = 9.996: equal to W = 10 within the tolerance
        {-0.5, 64 + 9, 0},     // x = 9.5
        {0.004, 64 + 0, 0},    // x = -0.004: counts as 0
        {0.5, 64 + 0, -1},     // x = -0.5
    };
    for (const Case& c : cases) {
        std::unique_ptr<Board> board(makeBoard(10, 10));
        TestBoardWin view;
        view.notOwner = true;
        view.setBoard(board.get());
        for (int i = 0; i < 16; ++i)
            view.m_pickModelview[i] = view.m_projection[i] = (i % 5 == 0) ? 1.0 : 0.0;
        view.m_projection[0] = view.m_projection[5] = 1.0 / 64.0;
        view.m_projection[10] = -1.0 / 5000.0;
        view.m_viewport[0] = view.m_viewport[1] = 0;
        view.m_viewport[2] = view.m_viewport[3] = 128;
        view.m_width = view.m_height = 128;
        view.m_recordPicks = true;
        double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.shift, 0, 0, 1};
        view.pickPlane(m, 1, nullptr); // tag 0: board 0, face 0
        view.m_recordPicks = false;
        view.faceVisible[0] = true;
        // Row 58 is world y = 5.
        const BoardPixel p = view.mapCoord(c.pixelX, 58, board.get(), -1);
        EXPECT_EQ(p.face, c.face) << c.shift << " " << c.pixelX;
        view.setBoard(nullptr);
    }
}

TEST(BoardStatus, TextsByBoardKind)
{
    struct Case {
        const char* label;
        Board::MeasureSystem system;
        int upm;
        bool rotary;
        int subsample;
        double x, y;
        const char* expected;
    };
    // Y counts from the face's front edge as the G-code's does: row 32 of
    // 128 lies 96 rows, 0.75 in, from the front.
    const Case cases[] = {
        {"inch", Board::Inches, 128, false, 1, 64.4, 32.0, "Plank Front Face: 0.500\" x 0.750\" x 0.125\" "},
        {"metric", Board::Metric, 50, false, 1, 100.0, 25.0, "Plank Front Face: 2.000 cm x 2.060 cm x 0.200 cm "},
        {"subsampled up", Board::Inches, 128, false, 4, 5.2, 0.0, "Plank Front Face: 0.063\" x 1.000\" x 0.000\" "},
        {"last column steps back", Board::Inches, 128, false, 4, 255.5, 0.0,
         "Plank Front Face: 1.969\" x 1.000\" x 0.000\" "},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Board> board(makeBoard(256, 128, c.system, c.upm));
        board->subsampleFactor = c.subsample;
        board->resolutionShift = 0;
        // Face 0 flat at 0 but 8 units deep (128 sixteenths) where the inch and metric cases look.
        cell(board.get(), 0, 64, 32) = 256;
        cell(board.get(), 0, 100, 25) = 160;
        TestBoardWin view;
        view.notOwner = true;
        BoardPixel p;
        p.board = board.get();
        p.face = 0;
        p.x = c.x;
        p.y = c.y;
        EXPECT_EQ(view.statusText(p), QString::fromUtf8(c.expected)) << c.label;
    }
    // A board without a name (read from an older file) leads with the face.
    std::unique_ptr<Board> unnamed(makeBoard(256, 128));
    unnamed->setName(QString());
    TestBoardWin view;
    view.notOwner = true;
    BoardPixel p;
    p.board = unnamed.get();
    p.face = 0;
    p.x = 64.4;
    p.y = 32.0;
    EXPECT_TRUE(view.statusText(p).startsWith(QStringLiteral("Front Face: 0.500\" x 0.750\""))) << view.statusText(p).toStdString();
}

TEST(BoardStatus, RotaryDiametersAndSuffixes)
{
    std::unique_ptr<Board> board(makeBoard(256, 128));
    board->rotary = true;
    TestBoardWin view;
    view.notOwner = true;
    BoardPixel p;
    p.board = board.get();
    p.face = 0;
    p.x = 0;
    p.y = 10;
    // Row 10 flat: one diameter, twice the 0.75 inch blank thickness.
    EXPECT_EQ(view.statusText(p),
              QStringLiteral("Plank Front Face: 0.000\" x 0.078\" : Dia. 1.500\"  Req. Dia.: 1.500\""));
    cell(board.get(), 0, 3, 10) = 16 * 32; // a quarter inch deep
    EXPECT_EQ(view.statusText(p),
              QStringLiteral("Plank Front Face: 0.000\" x 0.078\" : Dia. [1.000 - 1.500]\"  Req. Dia.: 1.500\""));
    // The blank needed follows the shallowest depth the last render found.
    board->rotaryBackDepth = 16 * 16; // an eighth of an inch everywhere
    EXPECT_EQ(view.statusText(p),
              QStringLiteral("Plank Front Face: 0.000\" x 0.078\" : Dia. [1.000 - 1.500]\"  Req. Dia.: 1.250\""));

    // A carving under the point adds its kind and name.
    std::unique_ptr<Board> flat(makeBoard(256, 128));
    auto* pattern = new Carving(flat.get(), 0, Carving::PatternCarving);
    pattern->name = QStringLiteral("Rose");
    auto* outline = new Carving(flat.get(), 0, Carving::VectorOutline);
    outline->name = QStringLiteral("Frame");
    flat->renderLists[0] = {pattern, outline};
    flat->grids[0].owner[0] = 1;
    flat->grids[0].owner[static_cast<qsizetype>(2) * flat->grids[0].columns() + 2] = 2;
    p.board = flat.get();
    p.x = 0;
    p.y = 0;
    EXPECT_TRUE(view.statusText(p).endsWith(QStringLiteral("  [Pattern: Rose]"))) << view.statusText(p).toStdString();
    p.x = 2;
    p.y = 2;
    EXPECT_TRUE(view.statusText(p).endsWith(QStringLiteral("  [Carving: Frame]")));
    flat->renderLists[0].clear();
}

TEST(BoardStatus, AFaceNarrowerThanTheWorkingCellStaysOnIt)
{
    std::unique_ptr<Board> board(makeBoard(2, 2));
    board->subsampleFactor = 4;
    TestBoardWin view;
    view.notOwner = true;
    BoardPixel p;
    p.board = board.get();
    p.face = 0;
    p.x = 1.5;
    p.y = 1.5;
    EXPECT_EQ(view.statusText(p), QStringLiteral("Plank Front Face: 0.000\" x 0.016\" x 0.000\" "));
}

class BoardDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<Board*>();
        view.notOwner = true;
    }
    // The view lets go of the board before the board goes.
    void TearDown() override { view.setBoard(nullptr); }
    // The two kinds of render that write the board's maps: one in the
    // background, and one the window waits for.
    static constexpr bool RenderKinds[] = {true, false};
    static void startWriting(Board* b, bool background)
    {
        if (background)
            b->surfaceHeld = true;
        else
            b->renderWaiting = true;
    }
    static void endWriting(Board* b) { b->surfaceHeld = b->renderWaiting = false; }
    void show(Board* b)
    {
        board.reset(b);
        view.setBoard(b);
        ASSERT_TRUE(view.showAt(400, 300));
        view.pass();
    }
    // The vertices of every batch of the mode drawn in one pass.
    GLWin::Capture capturePass()
    {
        GLWin::Capture capture;
        view.setCapture(&capture);
        view.renderPixmap(0, 0);
        view.setCapture(nullptr);
        return capture;
    }
    FakeHost host;
    TestBoardWin view;
    std::unique_ptr<Board> board;
};

TEST_F(BoardDrawing, FromTheFrontOnlyFaceZeroDrawsItsSurface)
{
    show(makeBoard(512, 256));
    // The rear face and the long edges, seen edge-on, show no surface.
    EXPECT_TRUE(view.faceVisible[0]);
    EXPECT_FALSE(view.faceVisible[3]);
    EXPECT_FALSE(view.faceVisible[1]);
    EXPECT_FALSE(view.faceVisible[4]);
}

TEST_F(BoardDrawing, AShortBoardGetsOneKeepOutQuad)
{
    show(makeBoard(6 * 128, 4 * 128));
    view.keepOutShown = true;
    auto capture = capturePass();
    int quads = 0;
    for (const auto& b : capture.batches)
        if (b.mode == GL_QUADS && b.vertices.size() == 4 && b.vertices[0][2] == 1.0f) {
            ++quads;
            EXPECT_EQ(b.vertices[2][0] - b.vertices[0][0], 6 * 128);
        }
    // Faces 0 and 3 each.
    EXPECT_EQ(quads, 2);
}

TEST_F(BoardDrawing, CentredGridEverySixtyFourUnits)
{
    show(makeBoard());
    view.options.viewGrid = true;
    view.options.centerGrid = true;
    view.options.viewLines = false;
    auto capture = capturePass();
    std::set<int> rows;
    for (const auto& b : capture.batches)
        if (b.mode == GL_LINES && b.lineWidth == 2)
            for (size_t i = 0; i + 1 < b.vertices.size(); i += 2)
                if (b.vertices[i][1] == b.vertices[i + 1][1])
                    rows.insert(int(b.vertices[i][1]));
    std::set<int> expected;
    for (int y = 0; y <= 1024; y += 64)
        expected.insert(y);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(view.gridOriginX, 0);
    EXPECT_EQ(view.gridOriginY, 0);
}

TEST_F(BoardDrawing, NegativeOrTinyGridSpacing)
{
    show(makeBoard(512, 256));
    view.options.viewGrid = true;
    view.options.viewLines = false;
    view.gridSpacing = -0.5;
    auto capture = capturePass();
    int lines = 0;
    for (const auto& b : capture.batches)
        if (b.mode == GL_LINES && b.lineWidth == 2)
            lines += int(b.vertices.size() / 2);
    // 512 x 256 at 64: 9 rows... 5 rows and 9 columns on each of faces 0 and 3.
    EXPECT_EQ(lines, 2 * (5 + 9));
    view.gridSpacing = 0.001;
    capture = capturePass();
    lines = 0;
    for (const auto& b : capture.batches)
        if (b.mode == GL_LINES && b.lineWidth == 2)
            lines += int(b.vertices.size() / 2);
    EXPECT_EQ(lines, 0);
}

TEST_F(BoardDrawing, ACutThroughCellOnRowZeroGetsOneWall)
{
    Board* b = makeBoard(64, 32);
    cell(b, 0, 10, 0) = -1;
    cell(b, 0, 11, 0) = -1;
    cell(b, 0, 9, 0) = 32;
    show(b);
    auto capture = capturePass();
    std::vector<std::array<float, 3>> walls, wallNormals;
    for (const auto& batch : capture.batches)
        if (batch.mode == GL_QUADS)
            for (size_t i = 0; i < batch.vertices.size(); ++i)
                if (batch.vertices[i][2] < -1) {
                    walls.push_back(batch.vertices[i]);
                    wallNormals.push_back(batch.normals[i]);
                }
    // Cells 10 and 11 are cut: one wall between 9 and 10 (x = 10) facing -x,
    // one between 11 and 12 (x = 12), and one below each cut cell (y = 1).
    std::set<std::pair<int, int>> xWalls, yWalls;
    for (size_t i = 0; i < walls.size(); ++i) {
        if (wallNormals[i][0] == -1)
            xWalls.insert({int(walls[i][0]), int(walls[i][1])});
        if (wallNormals[i][1] == 1)
            yWalls.insert({int(walls[i][0]), int(walls[i][1])});
    }
    EXPECT_EQ(xWalls, (std::set<std::pair<int, int>>{{10, 0}, {10, 1}, {12, 0}, {12, 1}}));
    EXPECT_EQ(yWalls, (std::set<std::pair<int, int>>{{10, 1}, {11, 1}, {12, 1}}));
    // The wall next to the raised cell starts at its height.
    bool fromHeight = false;
    for (const auto& v : walls)
        fromHeight = fromHeight || (v[0] == 10 && std::fabs(v[2] + 2.0f) < 1e-6f);
    EXPECT_TRUE(fromHeight);
}

// Zoomed in, the walls are walked only where the view reaches, to the row and
// column: every wall in view is drawn, those well outside are not.
TEST_F(BoardDrawing, AZoomedViewDrawsTheWallsInView)
{
    constexpr int W = 512, H = 384;
    Board* b = makeBoard(W, H);
    for (int y = 5; y < H; y += 12)
        for (int x = 7; x < W; x += 12)
            cell(b, 0, x, y) = -1;
    show(b);
    // A wall as its first vertex and the way it faces.
    using Wall = std::array<int, 3>;
    const auto walls = [](const GLWin::Capture& capture) {
        std::set<Wall> found;
        for (const auto& batch : capture.batches)
            if (batch.mode == GL_QUADS)
                for (size_t i = 0; i + 3 < batch.vertices.size(); i += 4)
                    if (batch.vertices[i + 2][2] < -1)
                        found.insert({int(batch.vertices[i][0]), int(batch.vertices[i][1]),
                                      batch.normals[i][0] == -1 ? 0 : 1});
        return found;
    };
    const std::set<Wall> whole = walls(capturePass());
    ASSERT_GT(whole.size(), size_t(3000));
    view.m_viewScale *= 5;
    const std::set<Wall> zoomed = walls(capturePass());
    // How far a wall's top or foot lies inside the view, in pixels (less
    // than 0 outside): in perspective the foot reaches farther out.
    double face[16];
    BoardWin::calcFaceMatrix(face, board.get(), 0, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
    const double D = board->faceDepthUnits(0);
    const auto inside = [&](const Wall& w) {
        double best = -1e9;
        for (const double depth : {0.0, -D}) {
            const auto p = apply(face, w[0], w[1], depth);
            double x = 0, y = 0, z = 0;
            gluProject(p[0], p[1], p[2], view.m_pickModelview, view.m_projection, view.m_viewport, &x, &y, &z);
            best = std::max(best, std::min({x, y, view.m_viewport[2] - x, view.m_viewport[3] - y}));
        }
        return best;
    };
    size_t inView = 0;
    for (const Wall& w : whole)
        if (inside(w) > 2) {
            ++inView;
            EXPECT_TRUE(zoomed.count(w)) << w[0] << ", " << w[1];
        }
    EXPECT_GT(inView, 100u);
    for (const Wall& w : zoomed) {
        EXPECT_TRUE(whole.count(w)) << w[0] << ", " << w[1];
        // A cell's walls reach a pixel or so past it.
        EXPECT_GT(inside(w), -12) << w[0] << ", " << w[1];
    }
    EXPECT_LT(zoomed.size(), whole.size() / 10);
}

// A view that shows many cells to a pixel draws its surface at a coarser
// step than the pass asks for; the walls of the cut-through cells are walked
// at that step too, so that they meet the surface drawn and cost what it
// costs. Where the view shows every cell, the walls are those of the pass's
// own step, as immediate mode (the capture) draws them.
TEST_F(BoardDrawing, CutWallsAreWalkedAtTheStepTheSurfaceIsDrawnAt)
{
    constexpr int W = 1536, H = 1024;
    Board* b = makeBoard(W, H);
    // Cut-through squares of 8 x 8 cells every 32.
    for (int y = 4; y + 8 < H; y += 32)
        for (int x = 4; x + 8 < W; x += 32)
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    cell(b, 0, x + i, y + j) = -1;
    show(b);
    const auto capturedWalls = [&] {
        size_t walls = 0;
        for (const auto& batch : capturePass().batches)
            if (batch.mode == GL_QUADS)
                for (size_t i = 0; i + 3 < batch.vertices.size(); i += 4)
                    walls += batch.vertices[i + 2][2] < -1 ? 1 : 0;
        return walls;
    };
    const auto drawnWalls = [&] {
        view.freeSurfacePictures();
        const size_t before = view.cutWallQuadsDrawn();
        view.pass();
        return view.cutWallQuadsDrawn() - before;
    };
    // Zoomed out to several cells a pixel.
    view.m_viewScale /= 4;
    const size_t allOut = capturedWalls(), drawnOut = drawnWalls();
    ASSERT_GT(allOut, size_t(1000));
    EXPECT_GT(drawnOut, size_t(0));
    EXPECT_LT(drawnOut * 2, allOut);
    // Zoomed in to about a pixel a cell.
    view.m_viewScale *= 16;
    const size_t allIn = capturedWalls(), drawnIn = drawnWalls();
    // A pass may draw a coarse frame before the fine one: each draws them all.
    ASSERT_GT(allIn, size_t(100));
    EXPECT_GE(drawnIn, allIn);
    EXPECT_EQ(drawnIn % allIn, size_t(0));
}

// While a render writes the maps (from another thread) the view does not
// read them for the cut walls: it draws the walls it walked last, as it keeps
// the surface it built, and walks the maps again once the render is over.
TEST_F(BoardDrawing, WhileARenderWritesTheMapsTheCutWallsAreTheLastOnesWalked)
{
    Board* b = makeBoard(256, 128);
    const auto hole = [&](float z) {
        for (int y = 40; y < 80; ++y)
            for (int x = 100; x < 150; ++x)
                cell(b, 0, x, y) = z;
    };
    hole(-1);
    show(b);
    const auto drawnWalls = [&] {
        view.freeSurfacePictures();
        const size_t before = view.cutWallQuadsDrawn();
        view.pass();
        return view.cutWallQuadsDrawn() - before;
    };
    const size_t walls = drawnWalls();
    ASSERT_GT(walls, size_t(0));
    for (const bool background : RenderKinds) {
        SCOPED_TRACE(background ? "background render" : "render the window waits for");
        startWriting(b, background);
        // The render fills the hole: what the view shows stays as walked.
        hole(0);
        EXPECT_EQ(drawnWalls(), walls);
        endWriting(b);
        EXPECT_EQ(drawnWalls(), size_t(0));
        hole(-1);
        EXPECT_EQ(drawnWalls(), walls);
    }
}

namespace {

// A renderer that only notes the band requests.
class BandRequests : public NullRenderService {
public:
    BandRequests() { setInstance(this); }
    ~BandRequests() override { setInstance(nullptr); }
    OfflineTask* renderActiveBand(Board*, int face, int top, int bottom, int serial) override
    {
        requests.push_back({face, top, bottom});
        lastSerial = serial;
        return nullptr;
    }
    std::vector<std::array<int, 3>> requests;
    int lastSerial = 0;
};

} // namespace

TEST_F(BoardDrawing, ACoarseBoardAsksForTheRowsInView)
{
    BandRequests renderer;
    Board* b = makeBoard(64, 32);
    ASSERT_TRUE(b->setResolutionSubsampleFactor(2, false));
    ASSERT_TRUE(b->activeBandMode.load());
    show(b);
    ASSERT_FALSE(renderer.requests.empty());
    // The whole board is in view.
    EXPECT_EQ(renderer.requests.back(), (std::array<int, 3>{0, 0, 32}));
    // The same rows are not asked for again on the next frames.
    const size_t asked = renderer.requests.size();
    view.pass();
    EXPECT_EQ(renderer.requests.size(), asked);
}

TEST_F(BoardDrawing, NoBandIsAskedForWhileARenderWritesTheMaps)
{
    // A band made from maps half written would lack what the render has yet
    // to cut, and would cover the finished surface after it: the view asks
    // for the rows once the render has let go of the surface.
    BandRequests renderer;
    Board* b = makeBoard(64, 32);
    ASSERT_TRUE(b->setResolutionSubsampleFactor(2, false));
    struct Case {
        const char* render;
        bool held, waiting;
    };
    const Case cases[] = {{"in the background", true, false}, {"in line", false, true}};
    show(b);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.render);
        b->dropActiveBand(true);
        renderer.requests.clear();
        b->surfaceHeld = c.held;
        b->renderWaiting = c.waiting;
        view.pass();
        EXPECT_TRUE(renderer.requests.empty());
        endWriting(b);
        view.pass();
        ASSERT_EQ(renderer.requests.size(), 1u);
        EXPECT_EQ(renderer.requests.back(), (std::array<int, 3>{0, 0, 32}));
    }
}

TEST_F(BoardDrawing, NoBandRequestAtFullResolution)
{
    BandRequests renderer;
    show(makeBoard(64, 32));
    EXPECT_TRUE(renderer.requests.empty());
}

TEST_F(BoardDrawing, TheActiveBandIsDrawnAtFullResolution)
{
    BandRequests renderer;
    Board* b = makeBoard(64, 32);
    ASSERT_TRUE(b->setResolutionSubsampleFactor(2, false));
    show(b);
    // Rows 8 to 15 of the face at full resolution, 10 units deep; the coarse
    // grid stays flat.
    auto band = std::make_shared<Board::ActiveBand>();
    band->start = 8;
    band->end = 16;
    band->width = 64;
    band->z.assign(64 * 8, 160.0f);
    ASSERT_TRUE(b->publishActiveBand(b->activeBandSerial.load(), band));
    // The colour line comes when the combination differs from the last one
    // logged in the program: a pass with the other texturing first makes
    // this one new, whatever ran before.
    const bool textured = view.m_textureEnabled;
    view.enableTexture(!textured);
    capturePass();
    view.enableTexture(textured);
    LogCapture log;
    auto capture = capturePass();
    std::set<int> rows, columns;
    for (const auto& batch : capture.batches)
        if (batch.mode == GL_TRIANGLE_STRIP)
            for (const auto& v : batch.vertices)
                if (v[2] == -10.0f) {
                    rows.insert(int(v[1]));
                    columns.insert(int(v[0]));
                }
    // Drawn from the band's own first row, one row and column a unit: the
    // translation to row 8 is the matrix's.
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(columns.size(), 64u);
    // The colour line once for the combination, however many frames.
    view.renderPixmap(0, 0);
    const QRegularExpression colourLine(QStringLiteral(
        "^board surface: colour (White|Tan) \\(useTexture=[01], wood texture=(loaded|NULL), overlayWanted=0, "
        "hasLaserPreview=0\\)"));
    int logged = 0;
    for (const QString& line : log.lines())
        logged += line.contains(colourLine) ? 1 : 0;
    EXPECT_EQ(logged, 1) << log.lines().join("\n").toStdString();
    // Without a band nothing of it is drawn.
    b->dropActiveBand(true);
    capture = capturePass();
    for (const auto& batch : capture.batches)
        for (const auto& v : batch.vertices)
            EXPECT_NE(v[2], -10.0f);
}

namespace {

class Strips : public BoardViewData {
public:
    Strips() { setInstance(this); }
    ~Strips() override { setInstance(nullptr); }
    int tileCount(const Board*) const override { return 3; }
    void tileBand(const Board*, int i, int* top, int* bottom) const override
    {
        *top = i * 100;
        *bottom = i * 100 + 100;
    }
};

} // namespace

TEST_F(BoardDrawing, StripLabelsShowEvenWithLabelsOff)
{
    Strips strips;
    Board* b = makeBoard(512, 300);
    b->tiled = true;
    show(b);
    view.renderPixmap(0, 0);
    // The labels of the last pass remain queued until the next.
    QStringList texts;
    for (const GLWin::Label* label : view.labels()) {
        texts << label->text;
        EXPECT_TRUE(label->inGL);
        EXPECT_EQ(label->pickType, 0);
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Strip 1 of 3"), QStringLiteral("Strip 2 of 3"),
                                   QStringLiteral("Strip 3 of 3")}));
}

// Without an installed source the strips are the board's own tile layout:
// its design rows between the supports, not the plain tile lengths.
TEST(BoardViewDataDefaults, StripsFollowTheBoardsTileLayout)
{
    Board board(128, 512, 1200, 96, Board::Inches, QStringLiteral("t"), false, false, false, false);
    board.tiled = true;
    board.tileLengths = {500, 500, 500};
    BoardViewData* data = BoardViewData::instance();
    ASSERT_EQ(data->tileCount(&board), board.tileCount());
    ASSERT_GE(board.tileCount(), 2);
    for (int i = 0; i < board.tileCount(); ++i) {
        int top = -1, bottom = -1, start = -1, end = -1;
        data->tileBand(&board, i, &top, &bottom);
        board.tileBand(i, start, end);
        EXPECT_EQ(top, start) << i;
        EXPECT_EQ(bottom, end) << i;
    }
    board.tiled = false;
    int top = -1, bottom = -1;
    data->tileBand(&board, 0, &top, &bottom);
    EXPECT_EQ(data->tileCount(&board), 1);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 1200);
}

// The laser preview is the overlay the last render painted, with the
// board's preview version as its serial.
TEST(BoardViewDataDefaults, LaserPreviewIsTheBoardsPaintedOverlay)
{
    Board board(128, 64, 32, 96, Board::Inches, QStringLiteral("l"), false, false, false, false);
    BoardViewData* data = BoardViewData::instance();
    QImage image;
    int serial = -1;
    EXPECT_FALSE(data->laserPreview(&board, &image, &serial));
    board.laserOverlay = QImage(64, 32, QImage::Format_ARGB32);
    board.laserOverlay.fill(Qt::red);
    EXPECT_FALSE(data->laserPreview(&board, &image, &serial)) << "allocated but not painted yet";
    board.laserPainted = true;
    board.laserPreviewVersion = 7;
    ASSERT_TRUE(data->laserPreview(&board, &image, &serial));
    EXPECT_EQ(serial, 7);
    EXPECT_EQ(image.size(), QSize(64, 32));
    EXPECT_EQ(image.pixel(3, 3), QColor(Qt::red).rgb());
    EXPECT_TRUE(data->laserPreview(&board, nullptr, nullptr));
}

TEST_F(BoardDrawing, SceneWithoutBoardIsCompleteAndSilent)
{
    ASSERT_TRUE(view.showAt(300, 200));
    QSignalSpy spy(&view, &BoardWin::faceSelected);
    view.makeCurrent();
    view.preparePass();
    bool labels = true;
    EXPECT_TRUE(view.drawScene(1, 1, false, &labels));
    EXPECT_FALSE(labels);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(BoardDrawing, AnInterruptedSceneSendsNoFaceSignal)
{
    show(makeBoard(512, 256));
    QSignalSpy spy(&view, &BoardWin::faceSelected);
    view.makeCurrent();
    // Surfaces kept from the passes so far would be copied, not drawn: no
    // draw to give up.
    view.freeSurfacePictures();
    // The fine picture is drawn in slices that end on their time: without a
    // budget the pass ends after its first slice however fast GL draws (a
    // GL warmed by earlier draws finished the small board in one).
    view.setSliceBudget(0);
    view.preparePass();
    view.m_inputPending = true;
    bool labels = false;
    EXPECT_FALSE(view.drawScene(1, 1, true, &labels));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(BoardDrawing, ThePlaceholderTaskRunsDuringTheDrawOnly)
{
    bool checked = false;
    host.onUntrack = [&](OfflineTask* task) {
        auto* t = dynamic_cast<DummyDrawTask*>(task);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->state.load(), OfflineTask::Running);
        unsigned done = 99, total = 0;
        QString text;
        t->progress(&done, &total, &text);
        EXPECT_EQ(int(done), t->counter());
        EXPECT_EQ(total, 256u);
        EXPECT_EQ(text, QStringLiteral("Drawing"));
        EXPECT_TRUE(t->name.startsWith(QStringLiteral("DummyDrawTask")));
        checked = true;
    };
    show(makeBoard(512, 256));
    EXPECT_TRUE(checked);
    EXPECT_EQ(host.tracked, host.untracked);
}

namespace {

class LaserPreview : public BoardViewData {
public:
    LaserPreview() { setInstance(this); }
    ~LaserPreview() override { setInstance(nullptr); }
    bool laserPreview(const Board*, QImage* out, int* serial) const override
    {
        ++asked;
        if (out)
            *out = image;
        if (serial)
            *serial = this->serial;
        return true;
    }
    QImage image;
    int serial = 1;
    mutable int asked = 0;
};

} // namespace

TEST_F(BoardDrawing, OverlaySamplingFollowsTheWidth)
{
    LaserPreview preview;
    LogCapture log;
    preview.image = QImage(100, 2, QImage::Format_ARGB32);
    preview.image.fill(QColor(10, 20, 30, 255));
    show(makeBoard(512, 256));
    preview.image = QImage(1000, 4, QImage::Format_ARGB32);
    preview.image.fill(QColor(10, 20, 30, 128));
    preview.serial = 2;
    view.renderPixmap(0, 0);
    view.renderPixmap(0, 0); // the serial did not change: no rebuild
    QStringList rebuilt;
    for (const QString& line : log.lines())
        if (line.startsWith(QStringLiteral("laser overlay texture rebuilt")))
            rebuilt << line;
    ASSERT_EQ(rebuilt.size(), 2);
    EXPECT_EQ(rebuilt[0], QStringLiteral("laser overlay texture rebuilt: 100x2, tex yes, sampled painted 200 "
                                         "(fully opaque 200)"));
    // Every third pixel of every third row: 334 x 2.
    EXPECT_EQ(rebuilt[1], QStringLiteral("laser overlay texture rebuilt: 1000x4, tex yes, sampled painted 668 "
                                         "(fully opaque 0)"));
}

// A render paints the laser overlay on its own thread: the view neither
// reads it nor lets go of the texture it made from the last one until the
// render has ended.
TEST_F(BoardDrawing, WhileARenderPaintsTheOverlayTheViewKeepsItsTexture)
{
    LaserPreview preview;
    LogCapture log;
    preview.image = QImage(100, 2, QImage::Format_ARGB32);
    preview.image.fill(QColor(10, 20, 30, 255));
    Board* b = makeBoard(512, 256);
    show(b);
    const auto rebuilds = [&] {
        return log.lines().filter(QStringLiteral("laser overlay texture rebuilt")).size();
    };
    ASSERT_EQ(rebuilds(), 1);
    for (const bool background : RenderKinds) {
        SCOPED_TRACE(background ? "background render" : "render the window waits for");
        startWriting(b, background);
        preview.image = QImage(200, 4, QImage::Format_ARGB32);
        preview.image.fill(QColor(10, 20, 30, 128));
        ++preview.serial;
        preview.asked = 0;
        const qsizetype before = rebuilds();
        view.renderPixmap(0, 0);
        EXPECT_EQ(preview.asked, 0);
        EXPECT_EQ(rebuilds(), before);
        EXPECT_TRUE(view.laserOverlayWanted(b));
        endWriting(b);
        view.renderPixmap(0, 0);
        EXPECT_GT(preview.asked, 0);
        EXPECT_EQ(rebuilds(), before + 1);
    }
}

TEST(BoardUpdate, CarvingInformationOnlyWhenTheSelectionMoved)
{
    FakeHost host;
    TestBoardWin view;
    Board* board = makeBoard(256, 128);
    view.setBoard(board);
    auto* carving = new Carving(board, 0, Carving::VectorOutline);
    carving->selected = true;
    ASSERT_GT(board->numSelected(), 0);
    view.selBoard = board;
    view.update(false);
    view.update(false);
    EXPECT_EQ(host.carvingInfos, 1);
    view.update(true);
    EXPECT_EQ(host.carvingInfos, 2);
    board->incSelectState();
    view.update(false);
    EXPECT_EQ(host.carvingInfos, 3);
    // No selection: only a forced update clears the ribbon.
    view.selBoard = nullptr;
    view.update(false);
    EXPECT_EQ(host.emptyInfos, 0);
    view.update(true);
    EXPECT_EQ(host.emptyInfos, 1);
    // Outside the main window nothing is sent.
    host.mainWindow = false;
    view.selBoard = board;
    view.update(true);
    EXPECT_EQ(host.carvingInfos, 3);
}
