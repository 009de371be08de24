// Turns to a face, the view cube (its size, colour and face picking) and the
// base mouse handlers.
#include "TestView.h"

#include "views/FaceUtil.h"
#include "widgets/ViewArea.h"

#include <QMouseEvent>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Fixture for face turns. A TestView sits in a shown ViewArea, and the tests drive each flip
// themselves with stepFaceFlip, so they know exactly how many steps have run.
class Turns : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = new TestView(&host);
        view->objectSize = QSize(100, 100);
        host.setChild(view, view);
        host.resize(300, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.resetView();
        // The tests set zooms as multiples of this scale and compare against it. At zero, twice or
        // three times the default would equal the default and the checks would prove nothing.
        ASSERT_GT(host.defaultScale(), 0.0f);
    }

    // Compares component by component, so the sign counts: q and -q are the same rotation but
    // would not match here.
    void expectRotation(const TykMath::Quaternion& q)
    {
        const TykMath::Quaternion r = view->arcBall().rotation();
        EXPECT_DOUBLE_EQ(r.w, q.w);
        EXPECT_DOUBLE_EQ(r.x, q.x);
        EXPECT_DOUBLE_EQ(r.y, q.y);
        EXPECT_DOUBLE_EQ(r.z, q.z);
    }

    ViewArea host;
    TestView* view = nullptr;
};

} // namespace

TEST_F(Turns, ATurnToTheCurrentOrientationSnapsAndResetsZoomAndPan)
{
    // Zoom and pan are moved off their defaults first, because the view already faces 0 and only
    // they can show that the turn did something.
    host.setZoomAndPan(host.defaultScale() * 2.0f, 12, -7);
    view->setFace(0);
    EXPECT_FALSE(view->faceFlipRunning());
    EXPECT_EQ(host.currentScale(), host.defaultScale());
    EXPECT_EQ(host.panX(), 0);
    EXPECT_EQ(host.panY(), 0);
    expectRotation({1, 0, 0, 0});
}

TEST_F(Turns, ATurnOfNStepsEndsExactlyOnItsTarget)
{
    // The target of face 3 is a half turn about x, {0, 1, 0, 0}. The loop runs steps 1 to 7, after
    // each of which the flip must still be running; the step after it is the eighth.
    const float zoom = host.defaultScale();
    host.setZoomAndPan(zoom * 3.0f, 40, 20);
    view->setFace(3);
    ASSERT_TRUE(view->faceFlipRunning());
    const int n = view->faceFlipSteps();
    EXPECT_EQ(n, 8);
    for (int i = 1; i < n; ++i) {
        view->stepFaceFlip();
        EXPECT_TRUE(view->faceFlipRunning()) << i;
    }
    // Half way the zoom and pan have moved half of their way.
    view->stepFaceFlip();
    // The last step both lands on the target and ends the run. Zoom is compared for equality, so
    // the end value has to be exact, with no rounding left over from the steps before.
    EXPECT_FALSE(view->faceFlipRunning());
    expectRotation({0, 1, 0, 0});
    EXPECT_EQ(host.currentScale(), zoom);
    EXPECT_EQ(host.panX(), 0);
    EXPECT_EQ(host.panY(), 0);
}

TEST_F(Turns, ZoomAndPanGlideOnTheWay)
{
    const float zoom = host.defaultScale();
    host.setZoomAndPan(zoom * 3.0f, 40, 20);
    view->setFace(3);
    const int n = view->faceFlipSteps();
    // Four of the eight steps: zoom goes from 3 to 1 times the default and so stands at 2, while
    // pan has come from (40, 20) to (20, 10).
    for (int i = 0; i < n / 2; ++i)
        view->stepFaceFlip();
    EXPECT_NEAR(host.currentScale(), zoom * 2.0f, zoom * 1e-4);
    EXPECT_EQ(host.panX(), 20);
    EXPECT_EQ(host.panY(), 10);
    const TykMath::Quaternion r = view->arcBall().rotation();
    // A rotation between the two ends must still be a unit quaternion, or the view would be scaled
    // as well as turned.
    EXPECT_NEAR(r.magnitude2(), 1.0, 1e-12);
}

TEST_F(Turns, ANewFlipStopsTheOldOne)
{
    view->setFace(3);
    view->stepFaceFlip();
    // This flip starts from wherever the first one stood after one step. The step count is read
    // afterwards, so it belongs to the new flip, and the end must be face 1's target with nothing
    // of face 3's left in it.
    view->setFace(1);
    ASSERT_TRUE(view->faceFlipRunning());
    const int n = view->faceFlipSteps();
    for (int i = 0; i < n; ++i)
        view->stepFaceFlip();
    EXPECT_FALSE(view->faceFlipRunning());
    const double s = std::sqrt(0.5);
    expectRotation({0, 0, s, s});
}

// The size is not proportional to the height: going from 400 to 800 takes it from 150 to 200.
// Doubling the pixel ratio does double it, from 150 to 300.
TEST(ViewCube, SizeFollowsHeightAndRatio)
{
    EXPECT_EQ(GLWin::cubeSize(400, 1.0), 150);
    EXPECT_EQ(GLWin::cubeSize(400, 2.0), 300);
    EXPECT_EQ(GLWin::cubeSize(800, 1.0), 200);
}

namespace {

// Fixture for a view with no host, 400 x 400 and with its cube shown. Tests call render() before
// they read the cube's viewport or pick a face.
class Cube : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are static and shared by every GLWin, so they are set before the view is first
        // shown, and TearDown sets both to -1 to keep the values out of later tests.
        GLWin::_ambientLight = 2;
        GLWin::_lightPos = 0;
        ASSERT_TRUE(view.showAt(400, 400));
        view.setCubeShown(true);
    }
    void TearDown() override { GLWin::_ambientLight = GLWin::_lightPos = -1; }

    // An on-screen pass at the device pixel ratio, as the user sees it.
    QImage render()
    {
        QImage image = view.grabFramebuffer();
        // Leaves the view's context current for the GL work a test asks for next.
        view.makeCurrent();
        return image;
    }
    // In device pixels counted from the bottom left, as GL viewports are. At ratio 1 the viewport
    // {0, 250, 150, 150} gives (75, 325).
    QPoint cubeCentre() const
    {
        const int* vp = view.cubeViewport();
        return {vp[0] + vp[2] / 2, vp[1] + vp[3] / 2};
    }
    // The same point as a widget position.
    QPoint cubeCentreWidget() const
    {
        // Turns y over, since widget rows count from the top, and divides by the pixel ratio. (75,
        // 325) at ratio 1 becomes (75, 400 - 1 - 325) = (75, 74); at ratio 2, (150, 650) becomes
        // (75, 74) too.
        const QPoint d = cubeCentre();
        const double r = view.devicePixelRatioF();
        return {int(d.x() / r), int((view.height() * r - 1 - d.y()) / r)};
    }
    void finishFlip()
    {
        while (view.faceFlipRunning())
            view.stepFaceFlip();
    }
    // The face that a rotation brings forward: its outward normal turns nearest to +z.
    static int forwardFace(const TykMath::Quaternion& q)
    {
        // Indexed by the face number that pickFace returns, so the two can be compared directly.
        const double normals[6][3] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}};
        double m[16];
        ArcBall ball;
        ball.setRotation(q);
        std::copy(ball.matrix(), ball.matrix() + 16, m);
        int best = -1;
        double bestZ = -1e9;
        for (int f = 0; f < 6; ++f) {
            // The matrix is stored by columns, so elements 2, 6 and 10 form the row that yields
            // the turned z. For {0, 1, 0, 0} element 10 is -1, which brings the normal (0, 0, -1)
            // forward: face 3.
            const double z = m[2] * normals[f][0] + m[6] * normals[f][1] + m[10] * normals[f][2];
            if (z > bestZ) {
                bestZ = z;
                best = f;
            }
        }
        return best;
    }

    TestView view;
};

// The one position serves as local and global, and the button is given both as the cause of the
// event and as the buttons held.
QMouseEvent mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
{
    return QMouseEvent(type, QPointF(at), QPointF(at), button, button, modifiers);
}

} // namespace

TEST_F(Cube, TheCubeSquareIsDrawnAndPicked)
{
    const QImage image = render();
    const int* vp = view.cubeViewport();
    // 150 device pixels at ratio 1, 300 at ratio 2 (the run with QT_SCALE_FACTOR=2).
    const int ratio = int(view.devicePixelRatioF() + 0.5);
    EXPECT_EQ(vp[2], 150 * ratio);
    EXPECT_EQ(vp[3], 150 * ratio);
    EXPECT_EQ(vp[0], 0);
    // The viewport's y counts from the bottom, so 400 - 150 = 250 puts the square at the top left
    // of the view.
    EXPECT_EQ(vp[1], 400 * ratio - 150 * ratio);
    // The centre of the square (rows from the top of the device image), on a
    // translucent blue face over the clear colour.
    ASSERT_EQ(image.height(), 400 * ratio);
    const QRgb p = image.pixel(vp[2] / 2, vp[3] / 2);
    EXPECT_GT(qBlue(p), 40);
    EXPECT_GT(qBlue(p), qRed(p));
    EXPECT_LT(qBlue(p), 255);
    EXPECT_EQ(view.pickFace(cubeCentre()), 0);
    EXPECT_TRUE(view.inCube(cubeCentreWidget()));
    EXPECT_FALSE(view.inCube(QPoint(300, 300)));
}

TEST_F(Cube, AnOffscreenRenderPutsTheCubeWhereTheScreenHasIt)
{
    const QImage screen = render();
    // Copied by value, because cubeViewport returns a pointer and the offscreen pass may rewrite
    // what it points to.
    const int onScreen[4] = {view.cubeViewport()[0], view.cubeViewport()[1], view.cubeViewport()[2],
                             view.cubeViewport()[3]};
    const QImage offscreen = view.renderPixmap(0, 0).toImage().convertToFormat(QImage::Format_RGB32);
    // Device pixels with the ratio, as the grab of the screen.
    ASSERT_EQ(offscreen.size(), screen.size());
    EXPECT_DOUBLE_EQ(offscreen.devicePixelRatio(), view.devicePixelRatioF());
    const int* vp = view.cubeViewport();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(vp[i], onScreen[i]) << i;
    // The cube's face at the centre of its square, and the clear colour
    // beside the square, in both images.
    const QPoint centre(vp[2] / 2, vp[3] / 2);
    const QPoint beside(vp[2] + 20, vp[3] / 2);
    for (const QImage* image : {&screen, &offscreen}) {
        const QRgb p = image->pixel(centre);
        EXPECT_GT(qBlue(p), 40);
        EXPECT_GT(qBlue(p), qRed(p));
        const QRgb q = image->pixel(beside);
        EXPECT_FALSE(qBlue(q) > 40 && qBlue(q) > qRed(q) + 20) << "beside the square";
    }
    // Picking still finds the cube after the offscreen pass.
    EXPECT_EQ(view.pickFace(cubeCentre()), 0);
    // An asked size is given in pixels.
    EXPECT_EQ(view.renderPixmap(200, 100).size(), QSize(200, 100));
}

TEST_F(Cube, EachNamedTurnBringsItsFaceForward)
{
    const double s = std::sqrt(0.5);
    // The last entry is an oblique view. Its turned z for face 0 is 1 - 2(0.26² + 0.26²), about
    // 0.73, more than any other face can reach, so face 0 is still the one expected.
    const TykMath::Quaternion table[7] = {{1, 0, 0, 0},  {0, 0, s, s},   {0.5, -0.5, 0.5, 0.5}, {0, 1, 0, 0},
                                          {s, -s, 0, 0}, {-0.5, 0.5, 0.5, 0.5}, {-0.92, 0.26, 0.26, 0.14}};
    for (int k = 0; k < 7; ++k) {
        view.setFace(k);
        finishFlip();
        render();
        EXPECT_EQ(view.pickFace(cubeCentre()), forwardFace(table[k])) << k;
    }
}

TEST_F(Cube, ADoubleClickOnTheCubeTurnsAtOnce)
{
    view.setFace(2);
    finishFlip();
    render();
    const int face = view.pickFace(cubeCentre());
    ASSERT_GE(face, 0);
    auto outside = mouse(QEvent::MouseButtonDblClick, QPoint(300, 300), Qt::LeftButton);
    view.mouseDblPress(&outside);
    const TykMath::Quaternion before = view.arcBall().rotation();
    auto on = mouse(QEvent::MouseButtonDblClick, cubeCentreWidget(), Qt::LeftButton);
    EXPECT_EQ(view.mouseDblPress(&on), 0);
    EXPECT_FALSE(view.faceFlipRunning());
    // The expected rotation comes from the face that was picked, not from the turn made above.
    const TykMath::Quaternion q = FaceUtil::calcFaceQuat(FaceUtil::Face(face));
    const TykMath::Quaternion r = view.arcBall().rotation();
    EXPECT_EQ(r, q);
    // The orientation before the click has to differ from the target, or a click that did nothing
    // would pass.
    EXPECT_NE(before, q);
}

TEST_F(Cube, ADoubleClickOutsideTheCubeDoesNothing)
{
    view.setFace(2);
    finishFlip();
    render();
    const TykMath::Quaternion before = view.arcBall().rotation();
    // The view was turned away from its starting orientation first, so a reset would show up as
    // well as a turn to another face.
    auto outside = mouse(QEvent::MouseButtonDblClick, QPoint(300, 300), Qt::LeftButton);
    view.mouseDblPress(&outside);
    EXPECT_EQ(view.arcBall().rotation(), before);
}

TEST_F(Cube, MouseModes)
{
    render();
    const struct {
        const char* label;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool onCube;
        int mode;
    } cases[] = {
        {"middle with Shift pans", Qt::MiddleButton, Qt::ShiftModifier, false, 4},
        {"middle rotates", Qt::MiddleButton, {}, false, 5},
        {"right with Control rotates", Qt::RightButton, Qt::ControlModifier, false, 5},
        {"left on the cube rotates", Qt::LeftButton, {}, true, 5},
        {"left elsewhere is the default", Qt::LeftButton, {}, false, 0},
        {"right alone is the default", Qt::RightButton, {}, false, 0},
    };
    for (const auto& c : cases) {
        const QPoint at = c.onCube ? cubeCentreWidget() : QPoint(300, 250);
        auto press = mouse(QEvent::MouseButtonPress, at, c.button, c.modifiers);
        // The mode is carried through press, move and release. mouseMove may change it: a rotation
        // starts as 5 and becomes 6 with the first move, when the arc ball begins to drag.
        ViewObject::InputMode mode = view.mousePress(&press);
        EXPECT_EQ(mode, c.mode) << c.label;
        auto move = mouse(QEvent::MouseMove, at + QPoint(10, 5), c.button, c.modifiers);
        view.mouseMove(&move, mode, at);
        if (c.mode == 5) {
            EXPECT_EQ(mode, 6) << c.label;
            EXPECT_TRUE(view.arcBall().isDragging()) << c.label;
        } else {
            EXPECT_FALSE(view.arcBall().isDragging()) << c.label;
        }
        auto release = mouse(QEvent::MouseButtonRelease, at + QPoint(10, 5), c.button, c.modifiers);
        view.mouseRelease(&release, mode);
        EXPECT_FALSE(view.arcBall().isDragging()) << c.label;
        view.resetView();
    }
}

TEST_F(Cube, ADragOnTheCubeTurnsTheView)
{
    render();
    const QPoint at = cubeCentreWidget();
    auto press = mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    ViewObject::InputMode mode = view.mousePress(&press);
    // The cube's centre is at about x = 74, so 30 to the right still lies within its 150 wide
    // square.
    auto move = mouse(QEvent::MouseMove, at + QPoint(30, 0), Qt::LeftButton);
    EXPECT_TRUE(view.mouseMove(&move, mode, at));
    auto release = mouse(QEvent::MouseButtonRelease, at + QPoint(30, 0), Qt::LeftButton);
    EXPECT_TRUE(view.mouseRelease(&release, mode));
    EXPECT_NE(view.arcBall().rotation(), TykMath::Quaternion(1, 0, 0, 0));
}
