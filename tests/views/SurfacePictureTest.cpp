// The board view's kept picture of its surfaces: a frame that moves only a
// figure copies the surfaces back and looks as a frame drawn whole does; a
// change of the field, the view or the lights draws them again; a fine
// picture serves the coarse pass that follows an input; a view moved into
// another window keeps its pictures in its new context.
#include "BoardTestSupport.h"

#include "views/BoardWin.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "geometry/Quaternion.h"

#include <QCoreApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTest>
#include <QWidget>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

class PictureView : public TestBoardWin {
public:
    using GLWin::draw;
    using GLWin::m_panX;
    using GLWin::m_viewScale;
};

class SurfacePicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view.showAt(W, H));
        view.setCubeShown(false);
        view.notOwner = true;
        board.reset(makeBoard());
        // A rolling relief, so that the lights and the step show in it.
        FaceGrid& g = board->grids[0];
        for (int r = 0; r < g.rows(); ++r)
            for (int c = 0; c < g.columns(); ++c)
                g.z[qsizetype(r) * g.columns() + c] =
                    float(200.0 * (1.0 + std::sin(c / 20.0) * std::cos(r / 15.0)));
        figure = new Carving(board.get(), 0, Carving::VectorOutline);
        const double u = board->unitsPerInch();
        for (const QPointF p :
             {QPointF(2 * u, 2 * u), QPointF(5 * u, 2 * u), QPointF(5 * u, 5 * u), QPointF(2 * u, 5 * u)})
            figure->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin,
                              nullptr);
        figure->setAutoClose(true);
        figure->updateCarving(0);
        figure->setSelected(true, false);
        view.setBoard(board.get());
        view.makeCurrent();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo = std::make_unique<QOpenGLFramebufferObject>(W, H, format);
        view.m_viewScale = 0.5f;
        // The first pass finds which faces are in view from the one before.
        frame(view.fastStepSize());
    }
    void TearDown() override
    {
        view.makeCurrent();
        fbo.reset();
        view.setBoard(nullptr);
        board.reset();
    }
    // One on-screen pass at the step into the test's frame buffer, read back.
    QImage frame(int step)
    {
        view.makeCurrent();
        fbo->bind();
        glViewport(0, 0, W, H);
        view.preparePass();
        view.m_recordPicks = true;
        view.pickClear();
        EXPECT_TRUE(view.draw(step, step, false));
        view.m_recordPicks = false;
        glFinish();
        QImage image = fbo->toImage().convertToFormat(QImage::Format_RGB32);
        fbo->release();
        return image;
    }
    // A refinement pass as the view's timer makes it; false when it gave up.
    bool refine(int step, QImage* image)
    {
        view.makeCurrent();
        fbo->bind();
        glViewport(0, 0, W, H);
        view.preparePass();
        view.m_inputPending = false;
        const bool complete = view.draw(step, step, true);
        glFinish();
        *image = fbo->toImage().convertToFormat(QImage::Format_RGB32);
        fbo->release();
        return complete;
    }
    // The same pass with nothing kept: the surfaces drawn whole.
    QImage wholeFrame(int step)
    {
        view.makeCurrent();
        view.freeSurfacePictures();
        return frame(step);
    }
    static int difference(const QImage& a, const QImage& b)
    {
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
    PictureView view;
    std::unique_ptr<Board> board;
    Carving* figure = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

} // namespace

TEST_F(SurfacePicture, AMovedFigureIsDrawnOverTheKeptSurfaces)
{
    // Seen from above and tilted: the figure's lines meet the kept depth as
    // they met the drawn surfaces.
    for (const double tilt : {0.0, -50.0}) {
        view.m_arcBall.setRotation(TykMath::Quaternion::rotationDegrees(tilt, 1, 0, 0));
        const int fast = view.fastStepSize();
        frame(fast);
        const QImage before = frame(fast);
        const size_t restored = view.surfacesRestored();
        figure->offset(board->unitsPerInch(), 0, false);
        const QImage moved = frame(fast);
        EXPECT_EQ(view.surfacesRestored(), restored + 1) << "the surfaces came from the kept picture, tilt " << tilt;
        EXPECT_GT(difference(before, moved), 32) << "the figure moved on the picture, tilt " << tilt;
        // Colour and depth copied back: the same frame as one drawn whole.
        EXPECT_EQ(difference(moved, wholeFrame(fast)), 0) << "tilt " << tilt;
    }
}

TEST_F(SurfacePicture, WhatTheSurfacesShowChangingDrawsThemAgain)
{
    struct Case {
        const char* label;
        std::function<void()> change;
    };
    const int ambient = GLWin::_ambientLight;
    const Case cases[] = {
        {"a render changed the field",
         [&] {
             FaceGrid& g = board->grids[0];
             for (int r = 100; r < 300; ++r)
                 for (int c = 100; c < 400; ++c)
                     g.z[qsizetype(r) * g.columns() + c] = -1.0f;
         }},
        {"the view panned", [&] { view.m_panX += 40.0f; }},
        {"the view zoomed", [&] { view.m_viewScale *= 1.25f; }},
        {"the ambient light changed", [&] { GLWin::_ambientLight = GLWin::_ambientLight == 4 ? 1 : 4; }},
    };
    const int fast = view.fastStepSize();
    for (const Case& c : cases) {
        frame(fast);
        const size_t restored = view.surfacesRestored(), kept = view.surfacesKept();
        c.change();
        const QImage changed = frame(fast);
        EXPECT_EQ(view.surfacesRestored(), restored) << c.label;
        EXPECT_EQ(view.surfacesKept(), kept + 1) << c.label;
        EXPECT_EQ(difference(changed, wholeFrame(fast)), 0) << c.label;
    }
    GLWin::_ambientLight = ambient;
}

TEST_F(SurfacePicture, AFinePictureServesTheCoarsePassAfterIt)
{
    view.setFastStepSize(4);
    view.setGoodStepSize(1);
    frame(4);
    const QImage fine = frame(1);
    const size_t restored = view.surfacesRestored();
    const QImage coarse = frame(4);
    EXPECT_EQ(view.surfacesRestored(), restored + 1);
    EXPECT_EQ(difference(coarse, fine), 0) << "the drag frame shows the fine surfaces";
}

// A refinement pass draws its surfaces into a picture of their own a slice
// at a time, giving up after each one until the picture is whole; the whole
// one is the frame a pass drawn at once makes.
TEST_F(SurfacePicture, TheFinePictureIsDrawnInSlices)
{
    view.setFastStepSize(4);
    view.setGoodStepSize(1);
    view.setSliceBudget(0);
    const QImage coarse = frame(4);
    const size_t slices = view.surfaceSlicesDrawn();
    QImage image;
    int passes = 0;
    while (!refine(1, &image) && passes < 200)
        ++passes;
    ASSERT_LT(passes, 200);
    EXPECT_GT(view.surfaceSlicesDrawn() - slices, 2u) << "drawn at once";
    EXPECT_GT(difference(image, coarse), 0) << "the fine surfaces differ from the coarse ones";
    EXPECT_EQ(difference(image, wholeFrame(1)), 0);
    // A change of the field while a picture is being sliced starts it again.
    frame(4);
    refine(1, &image);
    FaceGrid& g = board->grids[0];
    for (int r = 100; r < 300; ++r)
        for (int c = 100; c < 400; ++c)
            g.z[qsizetype(r) * g.columns() + c] = -1.0f;
    passes = 0;
    while (!refine(1, &image) && passes < 200)
        ++passes;
    EXPECT_EQ(difference(image, wholeFrame(1)), 0) << "the change shows";
}

// A view moved into another window (a dock floated or docked back) draws in a
// new context: what it kept in the old one goes with that one, and it keeps
// and restores its pictures in the new one as before.
TEST_F(SurfacePicture, AViewMovedToAnotherWindowKeepsPicturesInItsNewContext)
{
    const int fast = view.fastStepSize();
    frame(fast);
    frame(fast);
    ASSERT_GT(view.surfacesRestored(), 0u);
    const QOpenGLContext* before = view.context();
    view.makeCurrent();
    fbo.reset();
    QWidget window;
    window.resize(W, H);
    view.setParent(&window);
    view.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view.show();
    QCoreApplication::processEvents();
    ASSERT_NE(view.context(), before) << "the move made no new context";
    view.makeCurrent();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fbo = std::make_unique<QOpenGLFramebufferObject>(W, H, format);
    frame(fast);
    const size_t restored = view.surfacesRestored();
    figure->offset(board->unitsPerInch(), 0, false);
    const QImage moved = frame(fast);
    EXPECT_EQ(view.surfacesRestored(), restored + 1) << "the surfaces came from a picture kept in the new context";
    EXPECT_EQ(difference(moved, wholeFrame(fast)), 0);
    view.makeCurrent();
    fbo.reset();
    view.setParent(nullptr);
}
