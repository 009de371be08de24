// The plaque preview: its geometry, what it draws, and the placement the
// mouse and the wheel make.
#include "generators/dialogs/PicturePreview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The fill is needed because a new QImage holds uninitialised memory. The default red has a green
// part of 0, which the handle test relies on to tell the picture from the white outlines.
QImage picture(int w, int h, QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// sendEvent delivers before it returns and leaves the event with the caller, so the event can live
// on the stack and a test can read the new placement on its next line.
void press(PicturePreview& view, QPointF at)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

void moveTo(PicturePreview& view, QPointF at)
{
    // A move names no button as its cause but lists the left one as held, which is how Qt reports
    // a drag.
    QMouseEvent event(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// The delta is in eighths of a degree, so 120 is one notch of an ordinary mouse wheel.
void wheel(PicturePreview& view, int delta)
{
    const QPointF at(300, 250);
    QWheelEvent event(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &event);
}

// The pixel numbers in the tests hold only for this 600 x 500 size. load() sets the picture before
// it calls fitPicture(), because the fit needs the picture's aspect.
struct PictureView : ::testing::Test {
    void SetUp() override { view.resize(600, 500); }
    void load(const QImage& image)
    {
        view.picture = image;
        view.fitPicture();
    }
    PicturePreview view;
};

} // namespace

TEST_F(PictureView, DefaultPlaqueScaleAndBoardPlace)
{
    // At 43 pixels an inch the 344 x 430 plaque is 8 x 10 in, centred across: (600 - 344) / 2 =
    // 128. The path inset by 1 in starts at 128 + 43 = 171 and measures 6 x 8 in.
    EXPECT_DOUBLE_EQ(view.scale(), 43);
    EXPECT_DOUBLE_EQ(view.origin().x(), 128);
    EXPECT_DOUBLE_EQ(view.origin().y(), 41);
    const QRectF plaque = view.plaquePath(false, 0).boundingRect();
    EXPECT_EQ(plaque, QRectF(128, 41, 344, 430));
    EXPECT_EQ(view.plaquePath(true, 1).boundingRect(), QRectF(171, 84, 258, 344));

    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(126, 200), QColor(18, 16, 15)) << "left of the board";
    const QColor wood = drawn.pixelColor(130, 44);
    EXPECT_NEAR(wood.red(), 184, 3);
    EXPECT_NEAR(wood.green(), 122, 3);
    EXPECT_EQ(drawn.pixelColor(300, 256), QColor(110, 60, 16)) << "the empty opening's dark wood";
}

TEST_F(PictureView, WidePictureFillsTheHeightAndOverflowsEvenly)
{
    // Aspect 2 over the 6 x 8 in opening: the height of 8 in gives a width of 16, and the 10 in of
    // excess is shared as (6 - 16) / 2 = -5.
    load(picture(2000, 1000));
    EXPECT_NEAR(view.pictureSize.width(), 16, 1e-9);
    EXPECT_NEAR(view.pictureSize.height(), 8, 1e-9);
    EXPECT_NEAR(view.pictureOffset.x(), -5, 1e-9);
    EXPECT_NEAR(view.pictureOffset.y(), 0, 1e-9);
    // One pixel high: the aspect is the width in pixels.
    load(picture(6, 1));
    EXPECT_NEAR(view.pictureSize.width(), 48, 1e-9);
}

TEST_F(PictureView, CornerDragKeepsTheOppositeCornerAndTheAspect)
{
    load(picture(600, 800));
    ASSERT_NEAR(view.pictureSize.width(), 6, 1e-9);
    const QRectF before = view.pictureRect();
    const QPointF bottomRight = before.bottomRight();
    // Two pixels inside the corner is still on its handle, and the drag is measured from this
    // point, not from the corner itself.
    const QPointF start = before.topLeft() + QPointF(2, 2);
    press(view, start);
    moveTo(view, start + QPointF(43, 17)); // 1 in right; the vertical part does not count
    EXPECT_NEAR(view.pictureSize.width(), 5, 1e-9);
    EXPECT_NEAR(view.pictureSize.height(), 5 * 8 / 6.0, 1e-9);
    EXPECT_NEAR(view.pictureRect().bottomRight().x(), bottomRight.x(), 1e-9);
    EXPECT_NEAR(view.pictureRect().bottomRight().y(), bottomRight.y(), 1e-9);
    // 20 in to the right would make the width negative (6 - 20), so it stops at the minimum of
    // 0.25 in.
    moveTo(view, start + QPointF(43 * 20, 0));
    EXPECT_DOUBLE_EQ(view.pictureSize.width(), 0.25);
}

TEST_F(PictureView, WheelZoomsAboutTheCentre)
{
    load(picture(600, 800));
    const QPointF centre = view.pictureRect().center();
    // One notch scales by 1.05, so 6 x 8 becomes 6.3 x 8.4. The notch back has to divide by the
    // same factor: multiplying by 0.95 would end at 5.985, not 6.
    wheel(view, 120);
    EXPECT_NEAR(view.pictureSize.width(), 6.3, 1e-9);
    EXPECT_NEAR(view.pictureSize.height(), 8.4, 1e-9);
    EXPECT_NEAR(view.pictureRect().center().x(), centre.x(), 1e-9);
    wheel(view, -120);
    EXPECT_NEAR(view.pictureSize.width(), 6, 1e-9);
    EXPECT_NEAR(view.pictureRect().center().y(), centre.y(), 1e-9);
}

TEST_F(PictureView, BorderChangeRefitsOuterEdgeKeepsThePlacement)
{
    load(picture(600, 800));
    // An offset that no fit would give for this picture, so a refit shows up as a change of it.
    view.pictureOffset = QPointF(0.5, 0.5);
    PictureCarving::Spec spec = view.spec;
    spec.outerEdge = true;
    view.setSpec(spec);
    EXPECT_EQ(view.pictureOffset, QPointF(0.5, 0.5));
    spec.borderIn = 1.5; // a 5 x 7 in area: the height rules
    view.setSpec(spec);
    // Filling the width of 5 in would give a height of only 6.67, short of 7. The height of 7
    // gives a width of 5.25, which overflows by 0.125 in on each side.
    EXPECT_NEAR(view.pictureSize.height(), 7, 1e-9);
    EXPECT_NEAR(view.pictureOffset.x(), (5 - 5.25) / 2, 1e-9);
    EXPECT_NEAR(view.pictureOffset.y(), 0, 1e-9);
}

TEST_F(PictureView, HandlesStayInsideWhenThePictureOverflows)
{
    load(picture(600, 800));
    // At 43 pixels an inch this puts the picture's corners at about (-259, -346) and (1461, 1374),
    // all outside the widget.
    view.pictureOffset = QPointF(-10, -10);
    view.pictureSize = QSizeF(40, 40);
    const QImage drawn = view.grab().toImage();
    // Each clamped handle has its white outline inside the widget (the
    // picture is red and the background dark: green tells the outline).
    for (QPoint corner : {QPoint(0, 0), QPoint(590, 0), QPoint(0, 490), QPoint(590, 490)}) {
        int white = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                white += drawn.pixelColor(corner + QPoint(x, y)).green() > 100;
        EXPECT_GE(white, 10) << corner.x() << "," << corner.y();
    }
    // A clamped handle still picks its corner.
    EXPECT_EQ(view.cornerAt(QPointF(3, 3)), 0);
    EXPECT_EQ(view.cornerAt(QPointF(596, 496)), 3);
}

TEST_F(PictureView, NoOpeningGivesNoPlacementAndNoFill)
{
    PictureCarving::Spec spec = view.spec;
    // Two borders of 4 in use up the whole 8 in width, so the opening has no width to fit a
    // picture into.
    spec.borderIn = 4;
    view.setSpec(spec);
    load(picture(600, 800));
    EXPECT_EQ(view.pictureSize, QSizeF(0, 0));
    EXPECT_EQ(view.pictureOffset, QPointF(0, 0));
    // Without a picture an opening would show its dark wood at (300, 256), the plaque's centre.
    // That colour must be absent here.
    view.picture = QImage();
    const QImage drawn = view.grab().toImage();
    EXPECT_NE(drawn.pixelColor(300, 256), QColor(110, 60, 16));
}
