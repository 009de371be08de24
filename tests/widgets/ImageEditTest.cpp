/*
 * Checks the selection rectangle a user drags over a scaled image. The widget works in display
 * pixels (displaySelection, controlPointAt), while selectedArea, updateSelection and the
 * areaChanged signal use source pixels. A 400 x 200 image shown in 200 x 200 has scale 0.5, so one
 * display pixel stands for two source pixels; the tests with a 200 x 200 image have scale 1 and
 * both systems agree.
 */
#include "widgets/ImageEdit.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Presses at the start, sends one move for each point and releases at the last point, or at the
// start if the path is empty. A move reports no button of its own but the left one as held, as Qt
// does during a drag. sendEvent delivers at once, so the selection can be read right after the
// call.
void drag(ImageEdit& edit, QPoint from, const QList<QPoint>& path)
{
    QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, from);
    for (const QPoint& p : path) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), edit.mapToGlobal(QPointF(p)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&edit, &move);
    }
    QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, path.isEmpty() ? from : path.last());
}

QImage image(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::gray);
    return img;
}

} // namespace

TEST(ImageEdit, DisplayAndMappingToSource)
{
    ImageEdit edit;
    // Limits of 0 and 0 leave the whole image selected.
    EXPECT_TRUE(edit.setImage(image(400, 200), QSize(200, 200), 0, 0));
    EXPECT_EQ(edit.displaySize(), QSize(200, 100));
    EXPECT_EQ(edit.selectedArea(), QRect(0, 0, 400, 200));
    EXPECT_EQ(edit.calculateAspect(QPoint(0, 0), QPoint(200, 100)), 2.0);
}

TEST(ImageEdit, AspectLimitsNarrowTheSelectionInsideTheImage)
{
    // The image is displayed at 200 x 100, ratio 2. A maximum of 1 cuts the width to 100 and
    // leaves 50 on each side, x 50 to 149. A minimum of 3 cuts the height to 67 rows, y 16 to 82,
    // close to 200 / 3.
    const struct {
        double min, max;
        bool untouched;
        QRect display; // x1, y1, x2, y2 as a rectangle
    } cases[] = {
        {0.5, 3.0, true, QRect(QPoint(0, 0), QPoint(199, 99))},
        {0.5, 1.0, false, QRect(QPoint(50, 0), QPoint(149, 99))}, // too wide: width about the centre
        {3.0, 4.0, false, QRect(QPoint(0, 16), QPoint(199, 82))}, // too tall for 3 : 1: height shrinks
    };
    for (const auto& c : cases) {
        ImageEdit edit;
        EXPECT_EQ(edit.setImage(image(400, 200), QSize(200, 200), c.min, c.max), c.untouched) << c.min;
        EXPECT_EQ(edit.displaySelection(), c.display) << c.min;
        const QRect area = edit.selectedArea();
        EXPECT_TRUE(QRect(0, 0, 400, 200).contains(area)) << c.min;
    }
}

TEST(ImageEdit, SideDragRefusesWidthBelowThirty)
{
    ImageEdit edit;
    edit.resize(200, 200);
    edit.setImage(image(400, 200), QSize(200, 200), 0, 0);
    QSignalSpy spy(&edit, &ImageEdit::areaChanged);
    // Right side from x 200 (clamped to 199) to 40: width 40 accepted.
    drag(edit, QPoint(199, 50), {QPoint(150, 50), QPoint(40, 50)});
    // QRect::right() is the last pixel inside, so adding 1 gives the position of the side itself.
    EXPECT_EQ(edit.displaySelection().right() + 1, 40);
    drag(edit, QPoint(40, 50), {QPoint(29, 50)}); // width 29: refused
    EXPECT_EQ(edit.displaySelection().right() + 1, 40);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.last().at(0).toRect(), edit.selectedArea());
}

TEST(ImageEdit, CornerDragKeepsTheRatio)
{
    ImageEdit edit;
    edit.resize(200, 200);
    edit.setImage(image(200, 200), QSize(200, 200), 0, 0);
    edit.updateSelection(100, 50);
    EXPECT_EQ(edit.selectedArea(), QRect(0, 0, 100, 50));
    drag(edit, QPoint(99, 49), {QPoint(120, 58), QPoint(140, 70), QPoint(160, 79)});
    const QRect sel = edit.displaySelection();
    EXPECT_GT(sel.width(), 100);
    // Whole pixels cannot always hold the ratio exactly: 160 by 79 is 2.025, hence the tolerance.
    EXPECT_NEAR(double(sel.width()) / sel.height(), 2.0, 0.05);
}

TEST(ImageEdit, MoveStopsInsideTheRightBorder)
{
    ImageEdit edit;
    edit.resize(200, 200);
    edit.setImage(image(200, 200), QSize(200, 200), 0, 0);
    edit.updateSelection(100, 100);
    // The pointer travels 149 to the right, which would take the right side from 100 to 249 in an
    // image 200 wide. The move has to stop at the border without squeezing the width.
    drag(edit, QPoint(50, 50), {QPoint(120, 50), QPoint(190, 50), QPoint(199, 50)});
    EXPECT_EQ(edit.displaySelection().right() + 1, 199);
    EXPECT_EQ(edit.displaySelection().width(), 100);
}

TEST(ImageEdit, ControlPointsAroundTheSelection)
{
    ImageEdit edit;
    edit.setImage(image(200, 200), QSize(200, 200), 0, 0);
    edit.updateSelection(100, 100);
    // The selection covers 0 to 100 both ways. The grab zone reaches past the picture, so x = -5
    // still hits the left side and -11 does not. Near two sides at once, as at (2, 2), the corner
    // wins over either edge.
    const struct {
        QPoint at;
        ImageEdit::ControlPoint point;
    } cases[] = {
        {QPoint(-5, 50), ImageEdit::LeftEdge},      {QPoint(-11, 50), ImageEdit::None},
        {QPoint(50, 50), ImageEdit::Inside},        {QPoint(2, 2), ImageEdit::TopLeft},
        {QPoint(98, 2), ImageEdit::TopRight},       {QPoint(2, 98), ImageEdit::BottomLeft},
        {QPoint(105, 105), ImageEdit::BottomRight}, {QPoint(50, 95), ImageEdit::BottomEdge},
        {QPoint(50, 3), ImageEdit::TopEdge},        {QPoint(95, 50), ImageEdit::RightEdge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edit.controlPointAt(c.at), c.point) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(ImageEdit::cursorFor(ImageEdit::LeftEdge), Qt::SizeHorCursor);
    EXPECT_EQ(ImageEdit::cursorFor(ImageEdit::None), Qt::ArrowCursor);
}

TEST(ImageEdit, UpdateSelectionStaysInsideTheSource)
{
    ImageEdit edit;
    edit.setImage(image(400, 200), QSize(200, 200), 0, 0);
    edit.updateSelection(1000, 1000);
    EXPECT_EQ(edit.selectedArea(), QRect(0, 0, 400, 200));
}

TEST(ImageEdit, ResizeCarriesTheSelectionOver)
{
    ImageEdit edit;
    edit.resize(200, 200);
    edit.setImage(image(400, 200), QSize(200, 200), 0, 0);
    edit.updateSelection(200, 100);
    QSignalSpy spy(&edit, &ImageEdit::areaChanged);
    edit.resize(400, 400);
    // Qt holds back the resize event of a hidden widget until it is shown, so the new display size
    // can be checked only after this.
    edit.show();
    EXPECT_EQ(edit.displaySize(), QSize(400, 200));
    EXPECT_EQ(edit.selectedArea(), QRect(0, 0, 200, 100));
    // The scale went from 0.5 to 1 but the source area is the same, so there is no change to
    // report.
    EXPECT_EQ(spy.count(), 0);
}
