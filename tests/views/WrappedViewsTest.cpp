// The rotary and fourth-axis views: the board's face 0 wrapped round its axis,
// the reduced grid of a board with a work shift, giving up on input, and a
// board that outlives the view.
#include "BoardTestSupport.h"

#include "views/FourthAxisBoardWin.h"
#include "views/RotaryBoardWin.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <set>

#include <gtest/gtest.h>

namespace {

// Adds to either wrapped view what the tests need: access to the pending input flag, a wait for
// exposure and a capture of the drawn geometry.
template <class View> class Wrapped : public View {
public:
    Wrapped() : View(nullptr, "wrapped") {}
    using GLWin::m_inputPending;
    bool showAt(int w, int h)
    {
        // The base depends on the template parameter, so its members are found only through
        // this->.
        this->resize(w, h);
        this->show();
        return QTest::qWaitForWindowExposed(this);
    }
    GLWin::Capture capture(int step = 1)
    {
        GLWin::Capture c;
        this->setGoodStepSize(step);
        this->setCapture(&c);
        this->renderPixmap(0, 0);
        // The capture is a local, so the view must let go of its address before the function
        // returns.
        this->setCapture(nullptr);
        return c;
    }
};

// The relief strips' vertices (the quad strips of the surface).
std::vector<std::array<float, 3>> reliefVertices(const GLWin::Capture& c)
{
    // Flattens the strips into one list and drops batches of other kinds. Where a strip ends is
    // lost, which does not matter to checks made vertex by vertex.
    std::vector<std::array<float, 3>> out;
    for (const auto& b : c.batches)
        if (b.mode == GL_TRIANGLE_STRIP || b.mode == GL_QUAD_STRIP)
            out.insert(out.end(), b.vertices.begin(), b.vertices.end());
    return out;
}

} // namespace

TEST(WrappedViews, ABlankRotaryBoardIsACylinderOfItsUnrolledWidth)
{
    std::unique_ptr<Board> board(makeBoard(628, 256));
    Wrapped<RotaryBoardWin> view;
    view.setBoard(board.get());
    ASSERT_TRUE(view.showAt(300, 300));
    const auto v = reliefVertices(view.capture());
    ASSERT_FALSE(v.empty());
    // The width becomes the circumference: 628 / 2π is about 99.95. The axis runs along y through
    // x = 314, half the width, at z = 0.
    const double R = 628 / (2 * M_PI);
    for (const auto& p : v)
        ASSERT_NEAR(std::hypot(p[0] - 314, p[2]), R, 1.0);
    view.setBoard(nullptr);
}

TEST(WrappedViews, AWorkShiftDrawsTheReducedGridScaledUp)
{
    for (int which = 0; which < 2; ++which) {
        std::unique_ptr<Board> board(makeBoard(1024, 512));
        // A factor of 4 is a shift of 2, so the 1024 x 512 grid is reduced to 256 x 128.
        ASSERT_TRUE(board->setResolutionSubsampleFactor(4, false));
        ASSERT_EQ(board->resolutionShift, 2);
        // Declared after the board, so the view is destroyed first, even when an assertion leaves
        // the test early.
        std::unique_ptr<BoardWin> owner;
        GLWin::Capture c;
        if (which == 0) {
            auto* view = new Wrapped<RotaryBoardWin>;
            owner.reset(view);
            view->setBoard(board.get());
            ASSERT_TRUE(view->showAt(300, 300));
            c = view->capture(3);
        } else {
            auto* view = new Wrapped<FourthAxisBoardWin>;
            owner.reset(view);
            view->setBoard(board.get());
            ASSERT_TRUE(view->showAt(300, 300));
            c = view->capture(3);
        }
        const auto v = reliefVertices(c);
        ASSERT_FALSE(v.empty()) << which;
        // Rows (rotary) or columns (fourth axis) of the quarter-size grid at step 1.
        std::set<int> lines;
        // Rounding y into a set counts each line once, however many vertices lie on it. A step of
        // 3 was asked for, yet all 128 rows (512 / 4) or 256 columns (1024 / 4) must be there.
        for (const auto& p : v)
            lines.insert(int(std::lround(p[1])));
        if (which == 0) {
            EXPECT_EQ(lines.size(), 128u);
            EXPECT_EQ(*lines.rbegin(), 127);
            for (const auto& p : v)
                ASSERT_NEAR(std::hypot(p[0] - 128, p[2]), 256 / (2 * M_PI), 1.0);
        } else {
            EXPECT_EQ(lines.size(), 256u);
        }
        owner->setBoard(nullptr);
    }
}

TEST(WrappedViews, GivingUpDrawsNoDiscsAndReportsIt)
{
    std::unique_ptr<Board> board(makeBoard(628, 2560));
    Wrapped<RotaryBoardWin> view;
    view.setBoard(board.get());
    ASSERT_TRUE(view.showAt(300, 300));
    // drawBoard is called directly here, outside a paint, so the context has to be made current by
    // hand.
    view.makeCurrent();
    // Raised only once the view is shown, and lowered again before the board is taken away, so
    // that it covers just this one call.
    view.m_inputPending = true;
    const bool done =
        view.drawBoard(board.get(), 0, 1, 1, true, 0, 0, 0, TykMath::Quaternion(1, 0, 0, 0));
    EXPECT_FALSE(done);
    view.m_inputPending = false;
    view.setBoard(nullptr);
}

TEST(WrappedViews, TheBoardOutlivesTheViewAndTrackingFollowsIt)
{
    std::unique_ptr<Board> board(makeBoard(256, 128));
    {
        Wrapped<FourthAxisBoardWin> view;
        view.setBoard(board.get());
        EXPECT_TRUE(view.hasMouseTracking());
        view.setBoard(nullptr);
        EXPECT_FALSE(view.hasMouseTracking());
        // The board is set again so that the view is destroyed while still holding it. Its
        // destruction must neither delete the board nor leave boardView pointing at a view that is
        // gone.
        view.setBoard(board.get());
    }
    // Still whole: its grids and trees answer.
    EXPECT_EQ(board->faceWidthUnits(0), 256);
    EXPECT_EQ(board->rootList(0).size(), 0);
    EXPECT_EQ(board->boardView(), nullptr);
}
