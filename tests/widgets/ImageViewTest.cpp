/*
 * Checks that an image is scaled to fit a given size, centred in the scene, and zoomed by the
 * wheel in steps of two. The item keeps its own size, and the scale sits in the view's transform.
 */
#include "widgets/ImageView.h"
#include "widgets/ImageItem.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Sends the event to the viewport, where a scroll area receives its wheel input. A delta of 120 is
// one notch.
void wheel(ImageView& view, int delta)
{
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &event);
}

} // namespace

TEST(ImageView, FitsTheImageAndZoomsWithinLimits)
{
    ImageView view(nullptr, "viewer");
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    view.setImage(QImage(), QSize(400, 400)); // ignored
    EXPECT_EQ(view.item(), nullptr);
    view.setImage(image, QSize(400, 400));
    EXPECT_EQ(view.fitScale(), 2.0);
    EXPECT_EQ(view.zoom(), 2.0);
    ASSERT_TRUE(view.item());
    EXPECT_EQ(view.item()->boundingRect(), QRectF(0, 0, 200, 100));
    // Centred at its unscaled size: (400 - 200) / 2 = 100 and (400 - 100) / 2 = 150.
    EXPECT_EQ(view.item()->pos(), QPointF(100, 150));
    EXPECT_EQ(view.item()->zValue(), 255);
    EXPECT_EQ(view.sceneRect(), QRectF(0, 0, 400, 400));
    EXPECT_DOUBLE_EQ(view.transform().m11(), 2.0);

    wheel(view, 120);
    EXPECT_EQ(view.zoom(), 4.0);
    wheel(view, -120);
    wheel(view, -120); // would go below the fit scale
    EXPECT_EQ(view.zoom(), 2.0);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 2.0);
    // Six notches take 2 to 128; the last two must change nothing.
    for (int i = 0; i < 8; ++i)
        wheel(view, 120);
    EXPECT_EQ(view.zoom(), 128.0); // at most 64 times the fit scale
}
