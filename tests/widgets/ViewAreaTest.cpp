/*
 * Checks how a ViewArea fits, zooms and pans the object that its child view draws. The host asks
 * the view for the object's rectangle, derives from it a scale, a pan and limits for both, and
 * shows the pan on scroll bars where they are allowed. Input events are sent to the child; the
 * host handles zooming and panning itself and passes presses and keys to the view. Most expected
 * numbers start from the fixture's fit, so a change to its sizes changes them too.
 */
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>

namespace {

// A flat object of 100 x 50 units drawn from the child's top-left corner.
class FakeView : public QWidget, public ViewObject {
public:
    explicit FakeView(QWidget* parent) : QWidget(parent) {}

    // The pan is the rectangle's top-left corner. The empty and answer fields are looked at first,
    // so a test can have nothing to show, or one fixed rectangle whatever the scale.
    QRect objectRect(float scale, int panX, int panY) override
    {
        if (empty)
            return QRect();
        if (answer)
            return *answer;
        return QRect(panX, panY, int(std::lround(units.width() * scale)),
                     int(std::lround(units.height() * scale)));
    }
    ObjectPoint objectCoord(int x, int y) override { return {x, y, 0, true}; }
    QPoint screenCoord(int x, int y) override { return {x, y}; }
    void updateView() override { ++redraws; }
    void updateView(int, int, int, int) override { ++redraws; }
    // The returned mode decides what the host does with the moves that follow, so a test chooses
    // the kind of drag through pressMode.
    InputMode mousePress(QMouseEvent*) override
    {
        ++presses;
        return pressMode;
    }
    InputMode mouseDblPress(QMouseEvent*) override
    {
        ++doublePresses;
        return InputTaken;
    }
    int keyPress(QKeyEvent*) override
    {
        ++keys;
        // 0 means that the view did not take the key, which then goes on to the child.
        return 0;
    }
    void keyButtonUpdate(int modifiers) override { lastModifiers = modifiers; }

    bool empty = false;
    std::optional<QRect> answer; // at every scale, when set
    QSize units{100, 50};
    InputMode pressMode = PanDrag;
    int redraws = 0, presses = 0, doublePresses = 0, keys = 0;
    // Lies outside the values the tests expect, so a reported 0 can be told from no report at all.
    int lastModifiers = -1;
};

// A 600 x 400 host without bars around a fitted 100 x 50 object: the fit
// scale is min(600 / 150, 400 / 75) = 4, the object 400 x 200 pixels centred
// at pan (300 - 399 / 2, 200 - 199 / 2) = (101, 101).
class ViewAreaFit : public ::testing::Test {
protected:
    // The bars are switched off before the layout, so the child gets the full 600 x 400 that the
    // expected numbers rest on. The view is a child of the host, which deletes it.
    void SetUp() override
    {
        host.allowHBar(false);
        host.allowVBar(false);
        host.resize(600, 400);
        view = new FakeView(&host);
        view->host = &host;
        host.setChild(view, view);
        host.updateArea(false);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Fits again now that the window is exposed, so each test starts from scale 4 and pan
        // (101, 101).
        host.childResize(nullptr);
    }

    // Sends the event to the child, whose events the host reacts to. In Qt an angle of 120 is one
    // notch, turned away from the user.
    void wheel(int angle, QPointF at)
    {
        QWheelEvent ev(at, view->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &ev);
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent ev(type, at, view->mapToGlobal(at), button,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), mods);
        QApplication::sendEvent(view, &ev);
    }

    ViewArea host;
    FakeView* view = nullptr;
};

} // namespace

// The object is 400 x 200 pixels, so its last pixel lies 399 and 199 beyond the pan; the lower pan
// limits are built from these numbers.
TEST_F(ViewAreaFit, FitCentresTheObjectAtTwoThirdsOfTheView)
{
    EXPECT_EQ(view->size(), QSize(600, 400));
    EXPECT_FLOAT_EQ(host.currentScale(), 4.0f);
    EXPECT_FLOAT_EQ(host.minScale(), 0.4f);
    EXPECT_FLOAT_EQ(host.maxScale(), 160.0f); // 40 x 4 beats 400 / 100
    EXPECT_EQ(host.panX(), 101);
    EXPECT_EQ(host.panY(), 101);
    // A tenth of the view (60 and 40 pixels) stays between the far edge and the border.
    EXPECT_EQ(host.minPanX(), 60 - 399);
    EXPECT_EQ(host.maxPanX(), 600 - 60);
    EXPECT_EQ(host.minPanY(), 40 - 199);
    EXPECT_EQ(host.maxPanY(), 400 - 40);
    // The fit itself does not make the scale the default; the first query does.
    EXPECT_FLOAT_EQ(host.knownDefaultScale(), 0.0f);
    EXPECT_FLOAT_EQ(host.scale(), 4.0f);
    EXPECT_FLOAT_EQ(host.knownDefaultScale(), 4.0f);
}

TEST_F(ViewAreaFit, LargeObjectsGetTheViewportBasedMaximum)
{
    view->units = QSize(100000, 50000);
    host.childResize(nullptr);
    // scale = min(600 / 150000, 400 / 75000) = 0.004; max = max(400 / 100, 40 x 0.004)
    EXPECT_FLOAT_EQ(host.currentScale(), 0.004f);
    EXPECT_FLOAT_EQ(host.maxScale(), 4.0f);
    EXPECT_FLOAT_EQ(host.minScale(), 0.0004f);
}

TEST_F(ViewAreaFit, NothingToShowZeroesScaleAndPan)
{
    view->empty = true;
    // An empty rectangle clears what the first fit had set, so no old scale or limit stays in use.
    host.childResize(nullptr);
    EXPECT_FLOAT_EQ(host.currentScale(), 0.0f);
    EXPECT_FLOAT_EQ(host.maxScale(), 0.0f);
    EXPECT_EQ(host.panX(), 0);
    EXPECT_EQ(host.maxPanY(), 0);
    host.zoom(2.0f, false);
    EXPECT_FLOAT_EQ(host.currentScale(), 0.0f) << "zoom does nothing until a fit succeeds";
}

TEST_F(ViewAreaFit, ZoomScalesPanAndClampsToLimits)
{
    // The pan is multiplied along with the scale, 101 to 202, and the limits are computed again
    // for an object 800 pixels wide.
    host.zoom(2.0f, false);
    EXPECT_FLOAT_EQ(host.currentScale(), 8.0f);
    EXPECT_EQ(host.panX(), 202);
    EXPECT_EQ(host.panY(), 202);
    EXPECT_EQ(host.minPanX(), 60 - 799);

    host.zoom(1000.0f, false);
    EXPECT_FLOAT_EQ(host.currentScale(), 160.0f);
    host.zoom(0.0001f, false);
    EXPECT_FLOAT_EQ(host.currentScale(), 0.4f);
    host.zoom(-1.0f, false);
    EXPECT_FLOAT_EQ(host.currentScale(), 0.4f);
}

TEST_F(ViewAreaFit, ZoomAboutAPointBringsItToTheMiddleFirst)
{
    host.zoom(2.0f, QPoint(100, 100), false);
    // pan (101, 101) + (300 - 100, 200 - 100), then doubled
    EXPECT_EQ(host.panX(), 602);
    EXPECT_EQ(host.panY(), 402);
    // The pan lies beyond the computed maxima (540, 360): the limits move to it.
    EXPECT_EQ(host.maxPanX(), 602);
    EXPECT_EQ(host.maxPanY(), 402);
}

TEST_F(ViewAreaFit, WheelNotchZoomsAboutThePointer)
{
    // At the centre the pan only scales: 101 x 0.88 = 88.88.
    wheel(120, QPointF(300, 200));
    // A notch away from the user multiplies the scale by 0.88: 4 x 0.88 = 3.52.
    EXPECT_NEAR(host.currentScale(), 3.52f, 1e-5);
    EXPECT_EQ(host.panX(), 89);
    EXPECT_EQ(host.panY(), 89);
}

TEST_F(ViewAreaFit, WheelOffCentreShiftsThePanFirst)
{
    // c = (300, 200), m = (100, 100), d = (200, 100); P = 2c - m - round(d x 0.88)
    // = (324, 212); pan (101, 101) + (300 - 324, 200 - 212) = (77, 89), then x 0.88.
    wheel(120, QPointF(100, 100));
    EXPECT_EQ(host.panX(), 68);
    EXPECT_EQ(host.panY(), 78);
}

TEST_F(ViewAreaFit, WheelAtTheMaximumScaleDoesNothingTowardTheUser)
{
    host.zoom(1000.0f, false);
    const int px = host.panX();
    // The pointer is off the centre, which would normally shift the pan first; a zoom that cannot
    // happen must leave the pan alone too.
    wheel(-120, QPointF(100, 100));
    EXPECT_FLOAT_EQ(host.currentScale(), 160.0f);
    EXPECT_EQ(host.panX(), px);
    wheel(120, QPointF(300, 200));
    EXPECT_NEAR(host.currentScale(), 160.0f * 0.88f, 1e-3);
}

TEST_F(ViewAreaFit, PanDragMovesWithinLimits)
{
    view->pressMode = ViewObject::PanDrag;
    mouse(QEvent::MouseButtonPress, QPointF(10, 10));
    EXPECT_EQ(host.inputMode(), ViewObject::PanDrag);
    // The move counts in whole pixels: (5.4, 2.6) becomes (5, 3) and takes the pan from (101, 101)
    // to (106, 104).
    mouse(QEvent::MouseMove, QPointF(15.4, 12.6));
    EXPECT_EQ(host.panX(), 106);
    EXPECT_EQ(host.panY(), 104);
    mouse(QEvent::MouseMove, QPointF(2000, 13));
    EXPECT_EQ(host.panX(), host.maxPanX());
    mouse(QEvent::MouseButtonRelease, QPointF(2000, 13));
    EXPECT_EQ(host.inputMode(), 0);
}

TEST_F(ViewAreaFit, ZoomDragDownZoomsIn)
{
    EXPECT_FLOAT_EQ(host.scale(), 4.0f);
    view->pressMode = ViewObject::ZoomDrag;
    mouse(QEvent::MouseButtonPress, QPointF(10, 10));
    mouse(QEvent::MouseMove, QPointF(10, 40));
    // (30 / 300 + 4) / 4 = 1.025
    EXPECT_NEAR(host.currentScale(), 4.1f, 1e-5);
}

TEST_F(ViewAreaFit, PressDuringADragDoesNotReachTheView)
{
    // The default press mode is PanDrag, so this press starts a drag. Another button is held back
    // from the view until a release ends it.
    mouse(QEvent::MouseButtonPress, QPointF(10, 10));
    mouse(QEvent::MouseButtonPress, QPointF(20, 20), Qt::RightButton);
    EXPECT_EQ(view->presses, 1);
    mouse(QEvent::MouseButtonRelease, QPointF(20, 20));
    mouse(QEvent::MouseButtonPress, QPointF(20, 20));
    EXPECT_EQ(view->presses, 2);
}

TEST_F(ViewAreaFit, BlockedInputLetsOnlyDoubleClicksThrough)
{
    host.setInputBlocked(true);
    mouse(QEvent::MouseButtonPress, QPointF(10, 10));
    mouse(QEvent::MouseButtonDblClick, QPointF(10, 10));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(view, &key);
    wheel(120, QPointF(300, 200));
    EXPECT_EQ(view->presses, 0);
    EXPECT_EQ(view->doublePresses, 1);
    EXPECT_EQ(view->keys, 0);
    EXPECT_FLOAT_EQ(host.currentScale(), 4.0f);
}

TEST_F(ViewAreaFit, ModifierKeysAreToldToTheView)
{
    // A modifier key goes to keyButtonUpdate() and not to keyPress(), so the key count stays 0.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(view, &shift);
    EXPECT_EQ(view->lastModifiers, int(Qt::ShiftModifier));
    EXPECT_EQ(view->keys, 0);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(view, &shiftUp);
    EXPECT_EQ(view->lastModifiers, 0);
    view->pressMode = ViewObject::InputTaken;
    mouse(QEvent::MouseMove, QPointF(5, 5), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(view->lastModifiers, int(Qt::ControlModifier));
    // A key the view does not take goes on to the child.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(view, &a);
    EXPECT_EQ(view->keys, 1);
    EXPECT_FALSE(a.isAccepted());
}

TEST_F(ViewAreaFit, ChildResizeRescalesByTheAreaRatio)
{
    QTest::qWait(1); // let the settle timer clear the host's own resize
    ASSERT_FALSE(host.resizePending());
    EXPECT_FLOAT_EQ(host.scale(), 4.0f);
    // Both sides double, so the area is four times as large, and the scale, its default, its
    // limits and the pan all double: 4 to 8 and 101 to 202, for example.
    view->resize(1200, 800);
    EXPECT_FLOAT_EQ(host.currentScale(), 8.0f);
    EXPECT_FLOAT_EQ(host.knownDefaultScale(), 8.0f);
    EXPECT_FLOAT_EQ(host.minScale(), 0.8f);
    EXPECT_FLOAT_EQ(host.maxScale(), 320.0f);
    EXPECT_EQ(host.panX(), 202);
}

// The default is forgotten only while the current scale equals it. After the first resize scale()
// takes 4 again; the zoom to 8 then sets the two apart, and the second resize keeps the default.
TEST_F(ViewAreaFit, GLResizeWhileUnzoomedForgetsTheDefault)
{
    host.scale();
    host.onGLViewResized();
    EXPECT_FLOAT_EQ(host.knownDefaultScale(), 0.0f);
    host.scale();
    host.zoom(2.0f, false);
    host.onGLViewResized();
    EXPECT_FLOAT_EQ(host.knownDefaultScale(), 4.0f);
}

TEST(ViewArea, PanLimitsFollowTheObjectAndWidenToThePan)
{
    ViewArea host;
    host.allowHBar(false);
    host.allowVBar(false);
    host.resize(500, 300);
    // Declared after the host, so it is destroyed first and leaves the host's children before the
    // host would delete them.
    FakeView view(&host);
    host.setChild(&view, &view);
    host.updateArea(false);
    ASSERT_EQ(view.width(), 500);
    // An object spanning pixels 100 to 300: a tenth (50) of the view stays visible.
    const QRect object(QPoint(100, 0), QPoint(300, 50));
    // The far edge, 300, may go left to 50, giving 50 - 300 = -250; the near edge, 100, may go
    // right to 450, giving 450 - 100 = 350.
    host.setMinMaxPan(object);
    EXPECT_EQ(host.minPanX(), -250);
    EXPECT_EQ(host.maxPanX(), 350);
    // This rectangle starts at 0, which raises the maximum to 450 and lets the pan of 400 through
    // before the tighter limits return.
    host.setMinMaxPan(QRect(QPoint(0, 0), QPoint(300, 50)));
    host.pan(400, 0);
    ASSERT_EQ(host.panX(), 400);
    host.setMinMaxPan(object);
    EXPECT_EQ(host.panX(), 400) << "the pan itself never moves here";
    EXPECT_EQ(host.maxPanX(), 400);
    EXPECT_EQ(host.minPanX(), -250);
    // Unlike the calls above, an empty rectangle resets the pan itself together with the limits.
    host.setMinMaxPan(QRect());
    EXPECT_EQ(host.panX(), 0);
    EXPECT_EQ(host.maxPanX(), 0);
}

TEST(ViewArea, ScrollBarsShowTheInvertedPanAndKeepTheScale)
{
    ViewArea host;
    host.resize(600, 400);
    auto* view = new FakeView(&host);
    host.setChild(view, view);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::qWait(1);
    host.childResize(nullptr);
    QScrollBar* h = host.horizontalBar();
    ASSERT_TRUE(h && !h->isHidden());
    const float fitted = host.currentScale();
    // The bars took room from the child; that resize did not rescale.
    EXPECT_LT(view->width(), 600);
    EXPECT_FLOAT_EQ(host.currentScale(), fitted);
    // The bar runs against the pan: with limits -250 and 350, a pan of 100 would give the value 0.
    // The bar's maximum therefore stands for the smallest pan.
    EXPECT_EQ(h->value(), host.minPanX() + host.maxPanX() - host.panX());
    h->setValue(h->maximum());
    EXPECT_EQ(host.panX(), host.minPanX());
    host.verticalBar()->setValue(host.verticalBar()->minimum());
    EXPECT_EQ(host.panY(), host.maxPanY());

    host.allowVBar(false);
    EXPECT_EQ(host.verticalBar(), nullptr);
}

// Whatever rectangle a view answers (a view not shown yet, a huge zoom), the
// fit, the pan limits and the scroll bars are numbers a scroll bar takes:
// limits within a quarter of the int range, in order, with a positive step.
TEST(ViewArea, AnyRectangleGivesPanLimitsAScrollBarTakes)
{
    // With this bound the inverted bar value, min + max - pan, is at most 3 x 2^28 = 805306368,
    // well below INT_MAX.
    const int most = 1 << 28;
    const struct {
        const char* label;
        QRect rect;
    } cases[] = {
        {"the whole int plane", QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX))},
        {"at the far corner", QRect(QPoint(INT_MAX - 10, INT_MAX - 10), QPoint(INT_MAX, INT_MAX))},
        {"at the near corner", QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MIN + 10, INT_MIN + 10))},
        {"wider than the int range", QRect(QPoint(-2'000'000'000, 0), QPoint(2'000'000'000, 10))},
        {"empty", QRect()},
        {"negative size", QRect(100, 100, -50, -20)},
        {"a pixel", QRect(0, 0, 1, 1)},
        {"ordinary", QRect(-40, -30, 400, 200)},
    };
    for (const auto& c : cases) {
        ViewArea host;
        host.resize(600, 400);
        auto* view = new FakeView(&host);
        host.setChild(view, view);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host)) << c.label;
        view->answer = c.rect;
        host.childResize(nullptr);
        const float scale = host.currentScale();
        EXPECT_TRUE(std::isfinite(scale) && scale >= 0.0f) << c.label;
        if (!c.rect.isValid()) {
            EXPECT_EQ(scale, 0.0f) << c.label;
        }
        host.setMinMaxPan(c.rect);
        // Pushes the pan as far as an int goes, in opposite directions, before zooming. Eight
        // times a pan of 2^28 would be 2^31, one more than INT_MAX, so the bound has to hold after
        // scaling as well.
        host.pan(INT_MAX, INT_MIN);
        host.zoom(8.0f, false);
        for (const QScrollBar* bar : {host.horizontalBar(), host.verticalBar()}) {
            ASSERT_TRUE(bar) << c.label;
            EXPECT_LE(bar->minimum(), bar->maximum()) << c.label;
            EXPECT_GE(bar->minimum(), -most) << c.label;
            EXPECT_LE(bar->maximum(), most) << c.label;
            EXPECT_GT(bar->singleStep(), 0) << c.label;
            EXPECT_GE(bar->pageStep(), 0) << c.label;
        }
        EXPECT_LE(host.minPanX(), host.panX()) << c.label;
        EXPECT_LE(host.panX(), host.maxPanX()) << c.label;
        EXPECT_LE(host.minPanY(), host.panY()) << c.label;
        EXPECT_LE(host.panY(), host.maxPanY()) << c.label;
        EXPECT_LE(std::abs(host.panX()), most) << c.label;
        EXPECT_LE(std::abs(host.panY()), most) << c.label;
    }
}

TEST(ViewArea, WithoutAViewForwardingIsEmpty)
{
    ViewArea host(nullptr, "/projects/sign board.tvn");
    EXPECT_EQ(host.windowTitle(), "sign board.tvn");
    EXPECT_TRUE(host.getPixmap().isNull());
    EXPECT_EQ(host.screenCoord(3, 4), QPoint(0, 0));
    EXPECT_FALSE(host.objectCoord(3, 4).hit);
    // fromLocalFile() takes its argument as a plain path, so %20 is part of the name, while the
    // URL text below is decoded to a space. The trailing slash does not leave the title empty.
    host.setWindowName(QUrl::fromLocalFile("/a/b/Sign%20Board.tvn/"));
    EXPECT_EQ(host.windowTitle(), "Sign%20Board.tvn");
    host.setWindowName(QUrl(QStringLiteral("file:///a/Sign%20Board.tvn")));
    EXPECT_EQ(host.windowTitle(), "Sign Board.tvn");
}

TEST_F(ViewAreaFit, PinchZoomsAndOtherGesturesPassOn)
{
    const QPointF centre(300, 200);
    // The gesture's value is added to 1 to get the factor: 0.1 gives 4 x 1.1 = 4.4.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, centre,
                              centre, view->mapToGlobal(centre), 0.1, QPointF());
    QApplication::sendEvent(view, &pinch);
    EXPECT_TRUE(pinch.isAccepted());
    EXPECT_NEAR(host.currentScale(), 4.4f, 1e-5);

    // 1 - 1.5 = -0.5 cannot serve as a factor, so the scale stays, yet the event still counts as
    // taken.
    QNativeGestureEvent shrink(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, centre,
                               centre, view->mapToGlobal(centre), -1.5, QPointF());
    QApplication::sendEvent(view, &shrink);
    EXPECT_TRUE(shrink.isAccepted()) << "a zoom gesture is taken whatever its factor";
    EXPECT_NEAR(host.currentScale(), 4.4f, 1e-5);

    QNativeGestureEvent turn(Qt::RotateNativeGesture, QPointingDevice::primaryPointingDevice(), 2, centre,
                             centre, view->mapToGlobal(centre), 15, QPointF());
    host.childNativeGestureEvent(&turn);
    EXPECT_FALSE(turn.isAccepted());
}

TEST(ViewArea, CachedWindowGeometryIsRestored)
{
    QWidget window;
    window.setGeometry(50, 60, 500, 400);
    // Owned by the window, whose destructor deletes it. The geometry that is cached is the
    // window's, not the host's own.
    auto* host = new ViewArea(&window);
    EXPECT_EQ(host->applyCachedGeometry(false), 0) << "nothing cached yet";
    host->cacheGeometry();
    window.setGeometry(10, 10, 300, 200);
    host->applyCachedGeometry(true);
    EXPECT_EQ(window.geometry(), QRect(10, 10, 300, 200)) << "asked to keep the geometry";
    // WindowNoState is 0, the same answer as with nothing cached, so it is the geometry below that
    // proves the restore.
    EXPECT_EQ(host->applyCachedGeometry(false), int(Qt::WindowNoState));
    EXPECT_EQ(window.geometry(), QRect(50, 60, 500, 400));
}
