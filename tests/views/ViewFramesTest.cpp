// The frames the board view draws on screen: each is composed and shown
// whole, so the view draws one only when something it shows changed. Left
// alone after its picture settles it draws none; asked again with nothing
// changed it draws one frame from its kept fine picture and no refinement
// after it; a change it draws (the field, the camera, an overlay) reaches
// the screen as the same picture a whole fine pass makes.
#include "BoardTestSupport.h"

#include "views/BoardWin.h"

#include "board/Board.h"
#include "geometry/Quaternion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

class FramesView : public TestBoardWin {
public:
    using GLWin::m_viewScale;
};

class ViewFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view.showAt(W, H));
        view.setCubeShown(false);
        view.notOwner = true;
        board.reset(makeBoard());
        // Coarse and fine passes that differ: three samples a step, then one.
        board->fullResPreview = 0;
        board->subsampleFactor = 1;
        FaceGrid& g = board->grids[0];
        for (int r = 0; r < g.rows(); ++r)
            for (int c = 0; c < g.columns(); ++c)
                g.z[qsizetype(r) * g.columns() + c] =
                    float(200.0 * (1.0 + std::sin(c / 20.0) * std::cos(r / 15.0)));
        view.setBoard(board.get());
        view.setRenderQuality(0);
        ASSERT_EQ(view.fastStepSize(), 3);
        ASSERT_EQ(view.goodStepSize(), 1);
        view.m_viewScale = 0.5f;
        view.update(true);
        ASSERT_TRUE(settle());
    }
    void TearDown() override
    {
        view.setBoard(nullptr);
        board.reset();
    }

    // Runs the event loop until the view has drawn no frame for a while and
    // no refinement is pending; false when it never comes to rest.
    bool settle()
    {
        QElapsedTimer quiet;
        quiet.start();
        size_t frames = view.framesDrawn();
        return QTest::qWaitFor(
            [&] {
                if (view.framesDrawn() != frames) {
                    frames = view.framesDrawn();
                    quiet.restart();
                    return false;
                }
                return !view.refinementRunning() && quiet.elapsed() > 300;
            },
            20000);
    }
    // The picture the view shows: its own frame buffer as last drawn, read
    // without drawing again (making the view current binds that buffer).
    QImage shown()
    {
        view.makeCurrent();
        const double ratio = view.devicePixelRatioF();
        const int w = int(W * ratio + 0.5), h = int(H * ratio + 0.5);
        QImage image(w, h, QImage::Format_RGBA8888);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
    }
    // The picture a whole pass at the fine step makes, off screen.
    QImage whole()
    {
        return view.renderPixmap(0, 0).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int difference(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return 256;
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            }
        return worst;
    }

    static constexpr int W = 480, H = 320;
    FakeHost host;
    FramesView view;
    std::unique_ptr<Board> board;
};

} // namespace

TEST_F(ViewFrames, ASettledViewDrawsNoFurtherFrame)
{
    const size_t frames = view.framesDrawn();
    QTest::qWait(500);
    EXPECT_EQ(view.framesDrawn(), frames);
    EXPECT_FALSE(view.refinementRunning());
    EXPECT_EQ(difference(shown(), whole()), 0) << "the settled frame is the fine one";
}

// A request that changes nothing drawn (a refresh of the selection's
// summary, a finished render that changed no sample) draws one frame: the
// coarse pass copies the kept fine picture back, so no refinement follows.
TEST_F(ViewFrames, ARequestThatChangesNothingDrawsOneFrameAndNoRefinement)
{
    const QImage before = shown();
    const size_t frames = view.framesDrawn(), refinements = view.refinementFramesDrawn();
    const size_t restored = view.surfacesRestored();
    view.update(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(view.framesDrawn(), frames + 1);
    EXPECT_EQ(view.refinementFramesDrawn(), refinements);
    EXPECT_EQ(view.surfacesRestored(), restored + 1);
    EXPECT_EQ(difference(shown(), before), 0);
}

// What the view draws changing: the screen ends on the new picture, the
// one a whole fine pass makes. A change of the surfaces (the camera, the
// samples) is refined after its coarse frame; one drawn over them (an
// overlay) is one frame over the kept fine surfaces.
TEST_F(ViewFrames, AChangeThatIsDrawnReachesTheScreenFine)
{
    struct Case {
        const char* label;
        bool surfaces;
        std::function<void(FramesView&, Board&)> change;
    };
    const Case cases[] = {
        {"a zoom", true, [](FramesView& v, Board&) { v.m_viewScale = 0.6f; }},
        {"a turn", true,
         [](FramesView& v, Board&) { v.m_arcBall.setRotation(TykMath::Quaternion(0.95, 0.3, 0.0, 0.0)); }},
        {"the grid shown", false,
         [](FramesView& v, Board&) {
             BoardWin::Options o = v.getOptions();
             o.viewGrid = true;
             v.setOptions(o);
         }},
        {"a render's new samples", true,
         [](FramesView&, Board& b) {
             FaceGrid& g = b.grids[0];
             for (int r = 100; r < 400; ++r)
                 for (int c = 200; c < 700; ++c)
                     g.z[qsizetype(r) * g.columns() + c] = -40.0f;
         }},
    };
    for (const Case& c : cases) {
        const QImage before = shown();
        const size_t refinements = view.refinementFramesDrawn(), drawn = view.framesDrawn();
        c.change(view, *board);
        ASSERT_EQ(view.goodStepSize(), 1) << c.label;
        view.update(false);
        ASSERT_TRUE(settle()) << c.label;
        const QImage now = shown();
        EXPECT_GT(difference(now, before), 0) << c.label << ": the screen shows the change";
        if (c.surfaces) {
            EXPECT_GT(view.refinementFramesDrawn(), refinements) << c.label << ": refined";
        } else {
            EXPECT_EQ(view.refinementFramesDrawn(), refinements) << c.label << ": not refined";
            EXPECT_EQ(view.framesDrawn(), drawn + 1) << c.label << ": one frame";
        }
        EXPECT_EQ(difference(now, whole()), 0) << c.label << ": the screen ends on the fine picture";
        // And left alone it then draws nothing more.
        const size_t frames = view.framesDrawn();
        QTest::qWait(200);
        EXPECT_EQ(view.framesDrawn(), frames) << c.label;
    }
}
