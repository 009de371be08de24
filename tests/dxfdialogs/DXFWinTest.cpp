// The workspace view on llvmpipe: its coordinate mapping, grid ladder, hit test, the band,
// snapped rotation, the zooms, and what a frame draws (bounded at the deepest zoom, red for the
// selection, nothing of the deleted list).
#include "DxfDialogsFixtures.h"

#include "dxf/dialogs/DXFWin.h"
#include "dxf/dialogs/DXFWinShape.h"
#include "dxf/DXFConcreteModelIterator.h"
#include "dxf/DXFFullModelIterator.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Builds a view over a drawing held in memory and drives it by calling its mouse handlers
// directly, so simulated input does not go through the event queue. A test calls open first, since
// view is null until then. Members are destroyed in reverse order, so the host area goes before
// the model that was handed to the view.
class WorkspaceView : public ::testing::Test {
protected:
    // Sets the model first, then announces its items to the view one at a time. With shown false
    // the test sets scale and pan itself, which gives exact pixel positions. With shown true the
    // window must be exposed before resetZoom fits the drawing to it. A failed ASSERT returns from
    // this helper alone; the test body would still go on.
    void open(std::unique_ptr<DXFModel> m, bool shown)
    {
        initCursors();
        model = std::move(m);
        area = std::make_unique<ViewArea>();
        area->resize(400, 300);
        view = new DXFWin(area.get(), "dxf");
        view->setModel(model.get());
        area->setChild(view, view);
        DXFFullModelIterator it(new DXFConcreteModelIterator(model->topLevelItems()));
        for (DXFModelItem* item = it.first(); item; item = it.next())
            view->created(item);
        if (shown) {
            area->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
            view->resetZoom();
        }
    }

    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(p), b, b, m);
        view->mousePress(&e);
    }
    // A move event is caused by no button and merely reports those held, hence NoButton beside b.
    // The mode starts at 0 and the point is null on every call, so these arguments carry nothing
    // from one move to the next.
    void move(QPoint p, Qt::MouseButtons b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, b, m);
        int mode = 0;
        view->mouseMove(&e, mode, QPoint());
    }
    // On release the button is named as the cause but is no longer held, so the held set is empty;
    // press passes it in both places.
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), b, Qt::NoButton, m);
        view->mouseRelease(&e, 0);
    }
    // The capture is attached for this one render and detached before returning, because callers
    // pass a local that dies before the view does.
    QImage frame(GLWin::Capture* capture = nullptr)
    {
        view->setCapture(capture);
        const QImage image = view->renderPixmap(0, 0).toImage();
        view->setCapture(nullptr);
        return image;
    }

    std::unique_ptr<DXFModel> model;
    std::unique_ptr<ViewArea> area;
    DXFWin* view = nullptr;
};

// Screen is model times scale plus pan. Pixel (35, -2) gives x = (35 - 10) / 2.5 = 10 and y = (-2
// + 7) / 2.5 = 2, and the way back must land on the same pixel.
TEST_F(WorkspaceView, ModelAndScreenCoordinatesMapBothWays)
{
    open(dxfModelOf({dxfLine(0.3, 0.1, 2.1, 1.1)}), false);
    area->setZoomAndPan(2.5f, 10, -7);
    const DoublePoint q = view->objectCoord(QPoint(35, -2));
    EXPECT_DOUBLE_EQ(q.x, 10);
    EXPECT_DOUBLE_EQ(q.y, 2);
    EXPECT_EQ(view->screenCoord(q), QPoint(35, -2));
    // Half a pixel rounds away from zero.
    EXPECT_EQ(view->screenCoord(DoublePoint(0.2, -0.2)), QPoint(11, -8));
    // Scale and pan are passed in here, so the 2.5 set above plays no part: at 10 the line spans x
    // 3 to 21 and y 1 to 11, which is a width of 18 and a height of 10.
    const QRect r = view->objectRect(10.0f, 0, 0);
    EXPECT_EQ(r, QRect(3, 1, 18, 10));
}

TEST_F(WorkspaceView, GridStepsClimbAndDescendTheLadder)
{
    open(dxfModelOf({dxfLine(0, 0, 1, 1)}), false);
    struct Row {
        double span; // inches across the larger side of the 400 x 300 host
        E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE preview;
        double step; // in preview units
    };
    // The expected steps all come out between about 8 and 10 pixels. A span of 40 inches is 10
    // pixels an inch, so a step of 1 is 10 pixels; 120 inches is 3.33 pixels an inch, so 2.5 is
    // 8.3 pixels.
    const Row rows[] = {
        {40, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 1},   {80, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 2},
        {200, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 5},  {400, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 10},
        {800, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 20}, {20, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 0.5},
        {8, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 0.2},  {4, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 0.1},
        {120, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES, 2.5}, {40, E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS, 2.5},
    };
    for (const Row& row : rows) {
        area->setZoomAndPan(float(400 / row.span), 0, 0);
        view->setPreviewUnits(row.preview);
        const double f = row.preview == E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES ? 1 : 2.54;
        // gridStep answers in inches whatever the preview unit, so the factor turns it into
        // preview units before comparing. In the centimetre row the step is 2.5 / 2.54, about
        // 0.984 inches.
        EXPECT_NEAR(view->gridStep() * f, row.step, 1e-6) << row.span;
        EXPECT_NEAR(view->majorStep(), 5 * view->gridStep(), 1e-12);
    }
}

// At scale 10 a model unit is 10 pixels. The point (5, 0.2) is 2 pixels from both copies of the
// first line, a true tie, while (5, 1.8) is 2 pixels from the line at y 2 and 18 from the others.
TEST_F(WorkspaceView, HitTestPrefersTheNearestAndKeepsTheFirstOfEqualDistances)
{
    open(dxfModelOf({dxfLine(0, 0, 10, 0), dxfLine(0, 0, 10, 0), dxfLine(0, 2, 10, 2)}), false);
    area->setZoomAndPan(10.0f, 0, 0);
    const QList<DXFShape*> s = dxfShapes(*model);
    DXFWinShape* a = view->drawingObject(s[0]);
    DXFWinShape* b = view->drawingObject(s[1]);
    // The tie is expected to go to the item whose pointer sorts first, which depends on the
    // allocator, so the test works out the winner. std::less gives a total order even for pointers
    // to unrelated objects, which a plain < does not promise.
    DXFWinShape* first = std::less<DXFModelItem*>()(s[0], s[1]) ? a : b;
    EXPECT_EQ(view->hitShape(DoublePoint(5, 0.2)), first);
    EXPECT_EQ(view->hitShape(DoublePoint(5, 1.8))->item(), s[2]);
    EXPECT_EQ(view->hitShape(DoublePoint(5, 1.0)), nullptr) << "half a pixel beyond the 5-pixel tolerance";
}

// Deleting moves the second line out of sight but not out of the extents: maxY stays 30 although a
// hit on the line's middle, (5, 25), finds nothing. The hit on the remaining line shows that the
// miss is not just a view that finds nothing at all.
TEST_F(WorkspaceView, DeletedItemsAreNeitherDrawnNorHitButCountInTheBox)
{
    open(dxfModelOf({dxfLine(0, 0, 10, 0), dxfLine(0, 20, 10, 30)}), true);
    const QList<DXFShape*> s = dxfShapes(*model);
    model->selectAll(false);
    s[1]->setSelected(true);
    model->deleteSelectedItems();
    view->resetZoom();
    EXPECT_DOUBLE_EQ(view->boundingBox().maxY, 30);
    EXPECT_EQ(view->hitShape(DoublePoint(5, 25)), nullptr);
    ASSERT_NE(view->hitShape(DoublePoint(5, 0)), nullptr);
    // The grid is toggled before the capture because its lines would add vertices above the limit
    // of 15, which separates the kept line at y 0 from the deleted one at y 20 to 30.
    view->toggleGrid();
    GLWin::Capture capture;
    frame(&capture);
    for (const auto& batch : capture.batches)
        for (const auto& v : batch.vertices)
            EXPECT_LT(v[1], 15) << "nothing of the deleted line";
}

TEST_F(WorkspaceView, ClickSelectsAndAClickWithoutAMoveInEmptySpaceDeselects)
{
    open(dxfModelOf({dxfLine(0, 0, 10, 0), dxfLine(0, 10, 10, 10)}), false);
    area->setZoomAndPan(10.0f, 0, 0);
    const QList<DXFShape*> s = dxfShapes(*model);
    model->selectAll(false);
    press(QPoint(50, 0));
    release(QPoint(50, 0));
    EXPECT_TRUE(s[0]->isSelected());
    press(QPoint(50, 100), Qt::LeftButton, Qt::ControlModifier);
    release(QPoint(50, 100), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(s[0]->isSelected()) << "Command adds";
    EXPECT_TRUE(s[1]->isSelected());
    // Pixel (50, 50) is model (5, 5), 50 pixels from either line, and no modifier is held, so the
    // earlier selection is not kept. The small box up to (55, 53) touches neither line, so the
    // selection ends empty.
    press(QPoint(50, 50));
    move(QPoint(55, 53));
    release(QPoint(55, 53));
    EXPECT_FALSE(s[0]->isSelected());
    EXPECT_FALSE(s[1]->isSelected());
    EXPECT_FALSE(view->bandShown());
}

// At scale 10 the lines lie at pixels 0 to 10, 50 to 60 and 200 to 210. The band from (40, 40) to
// (71, 71) encloses the second. Pulled back to (55, 55) it still covers half of that line, yet the
// line is dropped: a shape must lie wholly inside.
TEST_F(WorkspaceView, CommandBandKeepsTheEarlierSelectionAndDropsWhatLeavesTheBand)
{
    open(dxfModelOf({dxfLine(0, 0, 1, 0), dxfLine(5, 5, 6, 6), dxfLine(20, 20, 21, 21)}), false);
    area->setZoomAndPan(10.0f, 0, 0);
    const QList<DXFShape*> s = dxfShapes(*model);
    model->selectAll(false);
    s[2]->setSelected(true);
    const auto cmd = Qt::ControlModifier;
    press(QPoint(40, 40), Qt::LeftButton, cmd);
    move(QPoint(70, 70), Qt::LeftButton, cmd);
    EXPECT_EQ(view->inputMode(), DXFWin::RubberBand);
    move(QPoint(71, 71), Qt::LeftButton, cmd);
    EXPECT_TRUE(s[1]->isSelected());
    EXPECT_TRUE(s[2]->isSelected()) << "selected when the band began";
    move(QPoint(55, 55), Qt::LeftButton, cmd);
    EXPECT_FALSE(s[1]->isSelected()) << "left the band again";
    EXPECT_TRUE(s[2]->isSelected());
    EXPECT_FALSE(s[0]->isSelected());
    release(QPoint(55, 55), Qt::LeftButton, cmd);
    EXPECT_EQ(view->inputMode(), DXFWin::Pointer);
}

// Snapping rounds to the nearest multiple of 15, so the border between 30 and 45 is 37.5: 44 and
// 38 give 45, and 37 gives 30. The drag starts at angle 0, so the pointer's angle is the rotation
// itself.
TEST_F(WorkspaceView, SnappedRotationMovesInWholeStepsOfFifteenDegrees)
{
    open(dxfModelOf({dxfLine(0, 0, 10, 0)}), false);
    area->setZoomAndPan(10.0f, 100, 100);
    model->selectAll(true);
    view->rotateMode(true);
    ASSERT_TRUE(view->inRotate());
    // The centre of the selection (5, 0) lies at pixel (150, 100).
    const auto at = [](double degrees) {
        const double a = degrees * M_PI / 180;
        return QPoint(150 + int(std::lround(80 * std::cos(a))), 100 + int(std::lround(80 * std::sin(a))));
    };
    const auto angleAt = [&](double degrees) {
        const QPoint p = at(degrees);
        return std::atan2(p.y() - 100, p.x() - 150) * 180 / M_PI;
    };
    const auto cmd = Qt::ControlModifier;
    press(at(0), Qt::LeftButton, cmd);
    move(at(44), Qt::LeftButton, cmd);
    EXPECT_NEAR(view->rotateAngle() * 180 / M_PI, 45, 1e-9);
    move(at(38), Qt::LeftButton, cmd);
    EXPECT_NEAR(view->rotateAngle() * 180 / M_PI, 45, 1e-9);
    // Whole pixels shift the angle a little. At radius 80, 37 degrees becomes the offset (64, 48),
    // about 36.87 degrees; this confirms that rounding has not carried it over the border.
    ASSERT_LT(angleAt(37), 37.5);
    move(at(37), Qt::LeftButton, cmd);
    EXPECT_NEAR(view->rotateAngle() * 180 / M_PI, 30, 1e-9);
    release(at(37), Qt::LeftButton, cmd);
    view->rotateMode(false);
    EXPECT_FALSE(view->inRotate());
}

TEST_F(WorkspaceView, WheelKeepsTheModelPointUnderTheCursor)
{
    open(dxfModelOf({dxfLine(0, 0, 10, 8)}), true);
    const QPoint p(130, 170);
    const DoublePoint before = view->objectCoord(p);
    const float s0 = area->currentScale();
    QWheelEvent in{QPointF(p), QPointF(p), QPoint(), QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false};
    EXPECT_TRUE(view->mouseWheel(&in));
    EXPECT_NEAR(area->currentScale() / s0, 1.2, 1e-5);
    const DoublePoint after = view->objectCoord(p);
    // One screen pixel in model units at the new scale, the most by which the point under the
    // cursor may drift.
    const double pixel = 1.0 / area->currentScale();
    EXPECT_NEAR(after.x, before.x, pixel);
    EXPECT_NEAR(after.y, before.y, pixel);
}

// With a width of 0 the width can give no scale, so the height must decide: a host 300 high would
// give 0.8 * 300 / 10 = 24. The fit under test is the resetZoom inside open.
TEST_F(WorkspaceView, AZeroWidthDrawingFitsByItsHeight)
{
    open(dxfModelOf({dxfLine(3, 0, 3, 10)}), true);
    // Eight tenths of the host's height.
    EXPECT_NEAR(area->currentScale(), 0.8 * area->height() / 10.0, 0.05);
    EXPECT_EQ(view->screenCoord(DoublePoint(3, 5)), QPoint(area->width() / 2, area->height() / 2));
}

TEST_F(WorkspaceView, ALongBezierAtTheDeepestZoomDrawsABoundedFrame)
{
    open(dxfModelOf({new DXFBezierSpline(DoublePoint(0, 0), DoublePoint(1e4, 0), DoublePoint(1e4, 1e4),
                                         DoublePoint(0, 1e4))}),
         true);
    // The huge factor is there to run into the upper limit, and the next line makes sure that the
    // frame is measured exactly at it.
    area->zoom(1e30f, QPoint(-1, -1), false);
    ASSERT_EQ(area->currentScale(), area->maxScale());
    GLWin::Capture capture;
    capture.keepVertices = false;
    QElapsedTimer t;
    t.start();
    frame(&capture);
    // Allows two vertices for each of the kMaxSegments and 2000 for the rest of the frame, so the
    // cost cannot grow with the zoom. Vertices are counted but not kept, to save memory.
    EXPECT_LE(capture.vertexCount, size_t(2 * DXFWinShape::kMaxSegments + 2000));
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(WorkspaceView, ASelectedShapeIsRedAndTheFrameOpaque)
{
    open(dxfModelOf({dxfLine(0, 5, 10, 5), dxfLine(0, 0, 0.001, 0)}), true);
    view->toggleGrid();
    const QList<DXFShape*> s = dxfShapes(*model);
    model->selectAll(false);
    s[0]->setSelected(true);
    // Counts clearly red and clearly blue pixels; the margins leave out the pale or mixed ones at
    // a line's edge. Each comparison adds 0 or 1.
    const auto colours = [](const QImage& image) {
        int red = 0, blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                red += qRed(c) > 120 && qBlue(c) < 60 && qGreen(c) < 60;
                blue += qBlue(c) > 120 && qRed(c) < 60;
            }
        return std::make_pair(red, blue);
    };
    const auto [red, blue] = colours(frame());
    EXPECT_GT(red, 50);
    // At the deepest zoom too, centred on the selected line.
    view->zoomToBoundingBox(DoubleRect{4.99, 4.99, 5.01, 5.01});
    area->zoom(1e30f, false);
    EXPECT_GT(colours(frame()).first, 50) << "drawn at the deepest zoom";
    view->update();
    const QImage grabbed = view->grabFramebuffer();
    // The centre is found from the image's own size, which need not equal the widget's.
    EXPECT_EQ(qAlpha(grabbed.pixel(grabbed.width() / 2, grabbed.height() / 2)), 255);
    (void)blue;
}

} // namespace
