// The view base without reading pixels: projection, lights, colour caching,
// decimation, strips and normals, and the drawing passes.
#include "TestView.h"

#include "widgets/ViewArea.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPixmap>
#include <QTest>

#include <GL/gl.h>

#include <cmath>
#include <set>

#include <gtest/gtest.h>

namespace {

// Drives a TestView and checks what it recorded or computed, without comparing pixels. Before each
// fixture test three static GLWin settings go back to -1, a 128 x 128 view is shown and its first
// passes run out, then the recorded lists are cleared so a test sees just its own passes. Geometry
// tests collect the vertices of drawSurface() in a Capture; pass tests call update(), wait in
// settle() and compare step sizes. Two tests outside the fixture build their own views, one never
// shown and one inside a ViewArea.
class GLWinBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static settings outlive the view, so a value left by one test would reach the next.
        GLWin::_ambientLight = -1;
        GLWin::_lightPos = -1;
        GLWin::_perspectiveLevel = -1;
        ASSERT_TRUE(view.showAt(128, 128));
        settle();
        view.steps.clear();
        view.complete.clear();
    }

    // Runs the event loop until no refinement is pending.
    void settle()
    {
        QElapsedTimer t;
        t.start();
        // update() only queues a paint, so refinementRunning() may still be false at first;
        // waiting before the check keeps the loop from ending too early. The 5 seconds stop an
        // endless refinement from hanging the run.
        do {
            QTest::qWait(20);
        } while (view.refinementRunning() && t.elapsed() < 5000);
        QTest::qWait(20);
    }

    // The sixth argument, -1.0f, is the value that marks a sample without data. The view is given
    // a pointer to the local capture, so it is taken away again before the function returns.
    GLWin::Capture captureSurface(const std::vector<float>& grid, int W, int H, int step)
    {
        view.makeCurrent();
        GLWin::Capture capture;
        view.setCapture(&capture);
        EXPECT_TRUE(view.drawSurface(grid.data(), W, H, 4, 1.0f, -1.0f, step, step, nullptr, false, false, false));
        view.setCapture(nullptr);
        view.endDraw();
        return capture;
    }

    TestView view;
};

} // namespace

TEST_F(GLWinBase, DecimationDrawsEveryStepthColumnFromTheFirst)
{
    // W = 10, step 4: columns 0, 4 and 8; column 9 is not drawn.
    const std::vector<float> grid(10 * 5, 0.0f);
    const GLWin::Capture capture = captureSurface(grid, 10, 5, 4);
    std::set<float> xs, ys;
    for (const auto& b : capture.batches)
        for (const auto& v : b.vertices) {
            xs.insert(v[0]);
            ys.insert(v[1]);
        }
    EXPECT_EQ(xs, (std::set<float>{0, 4, 8}));
    EXPECT_EQ(ys, (std::set<float>{0, 4}));
}

// A strip takes two vertices per column, so 9 full columns give 18. With one sample missing in
// column 4, columns 0 to 3 give 8 and the column's other sample ends the strip as the ninth; that
// same sample opens the next strip, hence 9 and 9. With both missing nothing is shared, which
// leaves 8 and 8.
TEST_F(GLWinBase, StripsSplitAtHoles)
{
    struct Case {
        const char* label;
        std::vector<int> upperHoles, lowerHoles; // columns holding no data in the two rows
        std::vector<size_t> strips;              // vertices per strip
    };
    const Case cases[] = {
        {"no holes", {}, {}, {18}},
        {"hole above", {4}, {}, {9, 9}},
        {"hole below", {}, {4}, {9, 9}},
        {"hole through both rows", {4}, {4}, {8, 8}},
        {"hole at the first column", {0}, {}, {17}},
        // Lone column pairs make strips of one edge: no triangle.
        {"every other column", {1, 3, 5, 7}, {1, 3, 5, 7}, {2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        std::vector<float> grid(2 * 9, 0.0f);
        for (int col : c.upperHoles)
            grid[col] = -1.0f;
        for (int col : c.lowerHoles)
            grid[9 + col] = -1.0f;
        const GLWin::Capture capture = captureSurface(grid, 9, 2, 1);
        std::vector<size_t> strips;
        for (const auto& b : capture.batches) {
            EXPECT_EQ(b.mode, unsigned(GL_TRIANGLE_STRIP)) << c.label;
            strips.push_back(b.vertices.size());
        }
        EXPECT_EQ(strips, c.strips) << c.label;
    }
}

TEST_F(GLWinBase, GridsWithoutDrawableSamplesDrawNothing)
{
    std::vector<float> lone(8 * 8, -1.0f);
    lone[3 * 8 + 3] = 5.0f;
    const struct {
        const char* label;
        std::vector<float> grid;
        int W, H;
    } cases[] = {
        {"only no-data", std::vector<float>(16, -1.0f), 4, 4},
        {"one lone sample", lone, 8, 8},
        {"a single row", std::vector<float>(8, 0.0f), 8, 1},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(captureSurface(c.grid, c.W, c.H, 1).batches.empty()) << c.label;

    view.makeCurrent();
    GLWin::Capture capture;
    view.setCapture(&capture);
    // Having nothing to draw still counts as a complete pass, so a null grid, a width of 0 and a
    // negative height all return true. The three calls share one capture, checked after the last.
    EXPECT_TRUE(view.drawSurface(nullptr, 4, 4, 4, 1, -1, 1, 1, nullptr, false, false, false));
    const float one = 0.0f;
    EXPECT_TRUE(view.drawSurface(&one, 0, 4, 4, 1, -1, 1, 1, nullptr, false, false, false));
    EXPECT_TRUE(view.drawSurface(&one, 4, -1, 4, 1, -1, 1, 1, nullptr, false, false, false));
    view.setCapture(nullptr);
    EXPECT_TRUE(capture.batches.empty());
}

TEST_F(GLWinBase, NormalsHaveTheViewScaleAsLength)
{
    view.m_viewScale = 2.0f;
    const std::vector<float> flat(3 * 5, 0.0f);
    Point3d<float> out[5];
    view.calcNormals(out, flat.data(), flat.data() + 5, flat.data() + 10, 5, 0, 5, 1.0f, 1, -1.0f);
    for (const auto& n : out) {
        EXPECT_FLOAT_EQ(n.x, 0.0f);
        EXPECT_FLOAT_EQ(n.y, 0.0f);
        EXPECT_FLOAT_EQ(n.z, 2.0f);
    }
    // A ramp z = x leans the normal against x.
    std::vector<float> ramp(3 * 5);
    for (int i = 0; i < 15; ++i)
        ramp[i] = float(i % 5);
    view.calcNormals(out, ramp.data(), ramp.data() + 5, ramp.data() + 10, 5, 0, 5, 1.0f, 1, -1.0f);
    // Slope 1 gives the direction (-1, 0, 1) of length sqrt(2); stretched to the view scale of 2
    // it becomes (-sqrt(2), 0, sqrt(2)).
    EXPECT_NEAR(out[2].x, -std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(out[2].y, 0.0f, 1e-5);
    EXPECT_NEAR(out[2].z, std::sqrt(2.0f), 1e-5);
    // No data, or no neighbour with data: pointing away.
    std::vector<float> holes(3 * 5, -1.0f);
    // Index 7 is column 2 of the middle row, a sample with no neighbour; the other columns hold no
    // data. Both cases must give z = -2, the negative view scale.
    holes[7] = 3.0f;
    view.calcNormals(out, holes.data(), holes.data() + 5, holes.data() + 10, 5, 0, 5, 1.0f, 1, -1.0f);
    for (const auto& n : out) {
        EXPECT_FLOAT_EQ(n.x, 0.0f);
        EXPECT_FLOAT_EQ(n.z, -2.0f);
    }
    view.m_viewScale = 1.0f;
}

TEST_F(GLWinBase, PerspectiveProjection)
{
    view.makeCurrent();
    view.enableOrtho(false);
    view.m_width = 800;
    view.m_height = 600;
    GLWin::_perspectiveLevel = -1;
    view.setupProjection();
    EXPECT_EQ(GLWin::_perspectiveLevel, 3);
    // Half the height over the tangent of half the angle: 300 / tan(15 degrees) = 1119.6.
    EXPECT_NEAR(view.eyeDistance(), 1119.6, 0.05);
    // 30 degrees: the plane z = 0 shows the view's height at scale 1.
    EXPECT_NEAR(view.m_projection[5], 1.0 / std::tan(15.0 * M_PI / 180.0), 1e-6);
    view.enableOrtho(true);
    view.setupProjection();
    // An orthographic view reports an eye distance of 0. One unit is one pixel: 800 units fill the
    // clip range of 2, hence 2 / 800.
    EXPECT_EQ(view.eyeDistance(), 0.0);
    EXPECT_NEAR(view.m_projection[0], 2.0 / 800.0, 1e-9);
    view.m_width = view.m_height = 128;
}

TEST_F(GLWinBase, LightPositionOfEachSetting)
{
    // (x, y) worked out from the turn (0.85, x, y, 0) for a view 128 wide.
    const struct {
        // Settings -1 and 8 lie outside 0 to 7 and answer like 0. Straight up, down or sideways
        // the offset is 0.85 * 64 = 54.4, where 64 is half the width.
        int setting;
        float x, y;
    } cases[] = {
        {0, -32.64f, 26.7648f}, {1, 0.0f, 54.4f},       {2, 32.64f, 26.7648f}, {3, 54.4f, 0.0f},
        {4, -54.4f, 0.0f},      {5, -32.64f, -26.7648f}, {6, 0.0f, -54.4f},     {7, 32.64f, -26.7648f},
        {-1, -32.64f, 26.7648f}, {8, -32.64f, 26.7648f},
    };
    for (const auto& c : cases) {
        const auto p = GLWin::lightPosition(c.setting, 128);
        EXPECT_NEAR(p[0], c.x, 1e-3) << c.setting;
        EXPECT_NEAR(p[1], c.y, 1e-3) << c.setting;
        EXPECT_EQ(p[2], 64.0f) << c.setting;
        EXPECT_EQ(p[3], 0.0f) << c.setting;
    }
    EXPECT_EQ(GLWin::ambientLevel(0), 0.0f);
    EXPECT_EQ(GLWin::ambientLevel(3), 0.75f);
    EXPECT_EQ(GLWin::ambientLevel(7), 0.5f);
    EXPECT_EQ(GLWin::ambientLevel(-1), 0.5f);
}

TEST_F(GLWinBase, NamedColoursAreCached)
{
    view.makeCurrent();
    float c[4];
    const auto current = [&] {
        glGetFloatv(GL_CURRENT_COLOR, c);
        return std::array<float, 3>{c[0], c[1], c[2]};
    };
    view.setColor(GLWin::Blue, true);
    EXPECT_EQ(current(), (std::array<float, 3>{0.2f, 0.0f, 0.8f}));
    glColor3f(0.5f, 0.5f, 0.5f); // behind the cache's back
    // Blue is still the last named colour, so without the second argument set nothing is sent and
    // the grey stays. Code that calls glColor directly must therefore force the next named colour.
    view.setColor(GLWin::Blue, false);
    EXPECT_EQ(current(), (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    view.setColor(GLWin::Blue, true);
    EXPECT_EQ(current(), (std::array<float, 3>{0.2f, 0.0f, 0.8f}));
    // A QColor set in between must not hide a later named colour: White arrives without being
    // forced. Its diffuse material is 0.8, dimmer than the colour's 1.0.
    view.setColor(QColor(255, 0, 0));
    view.setColor(GLWin::White, false);
    EXPECT_EQ(current(), (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
    float diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.8f);

    EXPECT_EQ(GLWin::qcolor(GLWin::LightBlue), QColor(Qt::cyan));
    EXPECT_EQ(GLWin::qcolor(GLWin::Wood), QColor(Qt::black));
    EXPECT_EQ(GLWin::qcolor(GLWin::Color(12)), QColor(Qt::black));

    view.setSurfaceProperties(GLWin::HighGloss);
    view.setSurfaceProperties(GLWin::Finish(3));
    EXPECT_EQ(view.surfaceFinish(), GLWin::HighGloss);
}

TEST_F(GLWinBase, TexturesFromFilesThatDoNotLoadAreNone)
{
    EXPECT_EQ(view.loadTexture("/nonexistent/wood.png"), nullptr);
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    GLWin::Texture* texture = view.loadTexture(image);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->id, 0u);
    EXPECT_EQ(texture->image.format(), QImage::Format_RGBA8888);
    // The pointer is taken by reference and set to null, so the caller keeps no stale one.
    view.freeTexture(texture);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(GLWinBase, TexturesLargerThanTheLimitAreScaledDown)
{
    view.makeCurrent();
    // The limit depends on the driver, so it is asked for. The image goes 16 pixels over it in
    // width and is only 8 high, which keeps its memory small.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    QImage wide(limit + 16, 8, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    GLWin::Texture* texture = view.loadTexture(wide);
    ASSERT_NE(texture, nullptr);
    EXPECT_LE(texture->image.width(), limit);
    GLint uploaded = 0;
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &uploaded);
    EXPECT_EQ(uploaded, texture->image.width());
    view.freeTexture(texture);
}

TEST_F(GLWinBase, StepSizes)
{
    // Zero and negative sizes leave 12 and 4 in force; positive ones are taken as given. A fresh
    // view per case keeps one case's sizes out of the next.
    const struct {
        int fast, good;
        int expectFast, expectGood;
    } cases[] = {{0, 0, 12, 4}, {-3, -1, 12, 4}, {6, 2, 6, 2}};
    for (const auto& c : cases) {
        TestView v;
        v.setFastStepSize(c.fast);
        v.setGoodStepSize(c.good);
        EXPECT_EQ(v.fastStepSize(), c.expectFast);
        EXPECT_EQ(v.currentStepSize(), c.expectFast);
        EXPECT_EQ(v.goodStepSize(), c.expectGood);
    }
}

TEST_F(GLWinBase, ARepaintDrawsCoarseThenRefinesThenStops)
{
    view.update();
    settle();
    EXPECT_EQ(view.steps, (std::vector<int>{12, 4}));
    EXPECT_FALSE(view.refinementRunning());
}

TEST_F(GLWinBase, AGoodStepNotFinerThanTheFastStepDrawsNoRefinement)
{
    // First equal to the fast step, later coarser at 16: a second pass would add no detail, so the
    // coarse one must stay alone.
    view.setGoodStepSize(12);
    view.update();
    settle();
    EXPECT_EQ(view.steps, (std::vector<int>{12}));
    view.setGoodStepSize(16);
    view.steps.clear();
    view.update();
    settle();
    EXPECT_EQ(view.steps, (std::vector<int>{12}));
}

TEST_F(GLWinBase, InputDuringRefinementGivesACompleteCoarseFrame)
{
    const std::vector<float> grid(16 * 16, 0.0f);
    bool interrupted = false;
    view.scene = [&](TestView& v, int step, bool interruptible) {
        // The refinement pass is the interruptible one. sendEvent() delivers the key before it
        // returns, so the input has arrived when drawSurface() starts. The flag sends it just
        // once; otherwise each new refinement would be broken off too and the view would not come
        // to rest.
        if (interruptible && !interrupted) {
            interrupted = true;
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
            QCoreApplication::sendEvent(&v, &key);
        }
        return v.drawSurface(grid.data(), 16, 16, 4, 1, -1, step, step, nullptr, interruptible, false, false);
    };
    view.update();
    settle();
    // Coarse, the refinement that gave up, the coarse frame in its place, then the refinement again.
    EXPECT_EQ(view.steps, (std::vector<int>{12, 4, 12, 4}));
    // The second entry is false because drawSurface() gave up; the coarse frame after it is
    // complete, so no half-drawn picture is left standing.
    EXPECT_EQ(view.complete, (std::vector<bool>{true, false, true, true}));
    EXPECT_FALSE(view.refinementRunning());
}

TEST_F(GLWinBase, RenderPixmapSizes)
{
    view.resize(128, 96);
    settle();
    // A size of 0 x 0 stands for the view's own size.
    EXPECT_EQ(view.renderPixmap(0, 0).size(), QSize(128, 96));
    EXPECT_EQ(view.renderPixmap(64, 32).size(), QSize(64, 32));
    // The offscreen pass draws at the good step.
    view.steps.clear();
    view.renderPixmap(0, 0);
    EXPECT_EQ(view.steps, (std::vector<int>{4}));
}

TEST(GLWinUninitialised, RenderPixmapGrabsTheFrameBuffer)
{
    // This view is never shown, which is why the test does without the fixture and its SetUp().
    TestView view;
    view.resize(50, 40);
    const QPixmap pixmap = view.renderPixmap(0, 0);
    EXPECT_FALSE(pixmap.isNull());
}

TEST(GLWinHosted, InputThroughTheHostStopsARefinementPass)
{
    // The host's event filter takes the view's mouse events; the view still sees them first.
    ViewArea host;
    auto* view = new TestView(&host);
    host.setChild(view, view);
    host.resize(160, 120);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QElapsedTimer t;
    t.start();
    // The first paint may not have come yet, so an idle view with no recorded step is waited for
    // too; otherwise its passes would land in the lists cleared below.
    while ((view->refinementRunning() || view->steps.empty()) && t.elapsed() < 5000)
        QTest::qWait(20);
    view->steps.clear();
    view->complete.clear();
    const std::vector<float> grid(16 * 16, 0.0f);
    bool moved = false;
    view->scene = [&](TestView& v, int step, bool interruptible) {
        if (interruptible && !moved) {
            moved = true;
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(&v, &move);
        }
        return v.drawSurface(grid.data(), 16, 16, 4, 1, -1, step, step, nullptr, interruptible, false, false);
    };
    view->update();
    t.restart();
    do {
        QTest::qWait(20);
    } while (view->refinementRunning() && t.elapsed() < 5000);
    // The same sequence as for a key sent to a view without a host: the filter must not keep input
    // from ending the refinement.
    EXPECT_EQ(view->steps, (std::vector<int>{12, 4, 12, 4}));
    EXPECT_EQ(view->complete, (std::vector<bool>{true, false, true, true}));
}
