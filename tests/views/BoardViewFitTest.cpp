// What the board view draws, read back from the frame buffer: a board opened
// in its host is fitted to the view, whole and centred, and stays so when the
// view is resized; a tilted board shows nothing of itself above its top edge.
#include "BoardTestSupport.h"

#include "views/BoardWin.h"
#include "views/FourthAxisBoardWin.h"
#include "views/RotaryBoardWin.h"

#include "board/Board.h"
#include "geometry/Quaternion.h"
#include "widgets/ViewArea.h"

#include <QImage>
#include <QTest>

#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The untextured wood colour, lit or in shadow: red over green over blue
// (the clear colour is black, the view's lines grey or white).
bool isWood(QRgb p)
{
    return qRed(p) >= 16 && qRed(p) > qGreen(p) && qGreen(p) > qBlue(p);
}

struct WoodBounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
};

WoodBounds woodBounds(const QImage& image)
{
    WoodBounds b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isWood(image.pixel(x, y))) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                ++b.count;
            }
    return b;
}

// A 12 x 8 inch board, 3/4 inch thick, at the resolution a new board gets.
Board* newTwelveByEight()
{
    return new Board(512, 12 * 512, 8 * 512, 384, Board::Inches, QStringLiteral("Oak"), false, false, false, false);
}

class BoardViewFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(900, 600);
        view = new TestBoardWin;
        view->setParent(&area);
        view->notOwner = true;
        view->host = &area;
        view->setCubeShown(false);
        area.setChild(view, view);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        settle();
    }
    void TearDown() override
    {
        view->setBoard(nullptr);
        delete view;
    }
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    QImage frame()
    {
        view->setGoodStepSize(1);
        return view->renderPixmap(0, 0).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The whole board inside the picture, centred, filling two thirds of
    // the view across its tighter direction.
    void expectWhole(const QImage& image, const char* when)
    {
        const WoodBounds b = woodBounds(image);
        ASSERT_GT(b.count, 1000) << when;
        const int w = image.width(), h = image.height();
        EXPECT_GT(b.left, 0) << when;
        EXPECT_GT(b.top, 0) << when;
        EXPECT_LT(b.right, w - 1) << when;
        EXPECT_LT(b.bottom, h - 1) << when;
        EXPECT_NEAR((b.left + b.right) / 2.0, w / 2.0, w * 0.03) << when;
        EXPECT_NEAR((b.top + b.bottom) / 2.0, h / 2.0, h * 0.03) << when;
        const double across = std::max(double(b.right - b.left) / w, double(b.bottom - b.top) / h);
        EXPECT_GT(across, 0.6) << when;
    }

    FakeHost host;
    ViewArea area;
    TestBoardWin* view = nullptr;
    std::unique_ptr<Board> board;
};

} // namespace

TEST_F(BoardViewFit, ANewBoardShowsWholeAndStaysWholeWhenResized)
{
    board.reset(newTwelveByEight());
    view->setBoard(board.get());
    settle();
    expectWhole(frame(), "new board");
    area.resize(1200, 500);
    settle();
    ASSERT_GT(view->viewWidth(), 1000);
    expectWhole(frame(), "after a resize");
    area.resize(500, 700);
    settle();
    expectWhole(frame(), "after a second resize");
}

TEST_F(BoardViewFit, SquaringATurnedBoardFitsItAgain)
{
    board.reset(newTwelveByEight());
    view->setBoard(board.get());
    settle();
    area.zoom(4.0f, true);
    view->m_arcBall.setRotation(TykMath::Quaternion::rotationDegrees(10, 0, 0, 1));
    EXPECT_LT(woodBounds(frame()).left, 1); // zoomed in, cut off
    view->squareBoard();
    settle();
    expectWhole(frame(), "squared");
}

TEST_F(BoardViewFit, ATiltedBoardShowsNoPlankAboveItsTopEdge)
{
    board.reset(newTwelveByEight());
    // One pocket in the middle of the top face.
    FaceGrid& g = board->grids[0];
    for (int r = g.rows() / 3; r < 2 * g.rows() / 3; ++r)
        for (int c = g.columns() / 3; c < 2 * g.columns() / 3; ++c)
            g.z[static_cast<qsizetype>(r) * g.columns() + c] = 1000.0f;
    view->setBoard(board.get());
    settle();
    // Turned about x the far edge rises: seen from above the front, as a user tilts it.
    for (const double tilt : {-30.0, -60.0}) {
        view->m_arcBall.setRotation(TykMath::Quaternion::rotationDegrees(tilt, 1, 0, 0));
        const QImage image = frame();
        if (qEnvironmentVariableIsSet("HB_SAVE_FRAMES"))
            image.save(QStringLiteral("/tmp/tilt%1.png").arg(int(tilt)));
        // The top face's far edge, projected as the pass projects it.
        double face[16], m[16];
        BoardWin::calcFaceMatrix(face, board.get(), 0, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                double s = 0;
                for (int k = 0; k < 4; ++k)
                    s += view->m_pickModelview[k * 4 + r] * face[c * 4 + k];
                m[c * 4 + r] = s;
            }
        const int W = board->faceWidthUnits(0), H = board->faceHeightUnits(0);
        double top = -1e9;
        double ends[2][2];
        for (const int row : {0, H - 1}) {
            double a[3], b[3];
            gluProject(0, row, 0, m, view->m_projection, view->m_viewport, &a[0], &a[1], &a[2]);
            gluProject(W - 1, row, 0, m, view->m_projection, view->m_viewport, &b[0], &b[1], &b[2]);
            if (std::min(a[1], b[1]) > top) {
                top = std::min(a[1], b[1]);
                ends[0][0] = a[0];
                ends[0][1] = a[1];
                ends[1][0] = b[0];
                ends[1][1] = b[1];
            }
        }
        const int h = image.height();
        int above = 0, wood = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (!isWood(image.pixel(x, y)))
                    continue;
                ++wood;
                // Window y grows upwards; the edge line at this x.
                const double t = (x - ends[0][0]) / (ends[1][0] - ends[0][0]);
                const double edgeY = ends[0][1] + t * (ends[1][1] - ends[0][1]);
                if (h - 1 - y > edgeY + 2)
                    ++above;
            }
        EXPECT_GT(wood, 1000) << "tilt " << tilt;
        EXPECT_EQ(above, 0) << "tilt " << tilt;
    }
}

TEST(WrappedViewFit, TheTurnedBlankFillsItsView)
{
    // The rotary and fourth-axis views fit the cylinder they draw, not the
    // unrolled board (which would leave the blank a sliver in the middle).
    FakeHost host;
    for (const bool rotary : {true, false}) {
        ViewArea area;
        area.resize(800, 500);
        BoardWin* view = rotary ? static_cast<BoardWin*>(new RotaryBoardWin(&area, "rotary"))
                                : static_cast<BoardWin*>(new FourthAxisBoardWin(&area, "fourth axis"));
        view->setCubeShown(false);
        area.setChild(view, view);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        std::unique_ptr<Board> board(makeBoard(12 * 128, 4 * 128));
        view->setBoard(board.get());
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        area.resetView();
        view->setGoodStepSize(1);
        const QImage image = view->renderPixmap(0, 0).toImage().convertToFormat(QImage::Format_RGB32);
        const WoodBounds b = woodBounds(image);
        const char* label = rotary ? "rotary" : "fourth axis";
        ASSERT_GT(b.count, 1000) << label;
        EXPECT_GT(b.left, 0) << label;
        EXPECT_GT(b.top, 0) << label;
        EXPECT_LT(b.right, image.width() - 1) << label;
        EXPECT_LT(b.bottom, image.height() - 1) << label;
        const double across =
            std::max(double(b.right - b.left) / image.width(), double(b.bottom - b.top) / image.height());
        EXPECT_GT(across, 0.55) << label;
        view->setBoard(nullptr);
        delete view;
    }
}
