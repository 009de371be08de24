// The crop dialog: the shown size, the box mapped back to the source
// picture, the whole picture for an untouched or nearly whole box, and the
// smallest box a drag may make.
#include "account/dialogs/CropView.h"
#include "account/dialogs/ImageCropDialog.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40));
    return image;
}

TEST(ImageCropDialog, BoxesMapBackToTheSourcePicture)
{
    const QImage source = picture(1120, 560);
    struct Case {
        QRect box;
        QRect expected; // null: the whole picture
        const char* label;
    };
    const Case cases[] = {
        {QRect(QPoint(50, 20), QPoint(349, 219)), QRect(100, 40, 600, 400), "a box at half scale"},
        {QRect(0, 0, 550, 280), QRect(), "550 of 560 wide at full height counts as whole"},
        {QRect(0, 0, 540, 280), QRect(0, 0, 1080, 560), "540 wide does not"},
        {QRect(10, 10, 1, 1), QRect(), "a one-pixel box"},
        {QRect(0, 0, 560, 280), QRect(), "untouched"},
    };
    for (const Case& c : cases) {
        ImageCropDialog dialog(source);
        EXPECT_DOUBLE_EQ(dialog.displayScale(), 0.5);
        EXPECT_EQ(dialog.view()->size(), QSize(560, 280));
        dialog.view()->setSelection(c.box);
        const QImage result = dialog.cropped();
        if (c.expected.isNull())
            EXPECT_EQ(result, source) << c.label;
        else
            EXPECT_EQ(result, source.copy(c.expected)) << c.label;
    }
}

TEST(ImageCropDialog, SmallPicturesAreShownUnscaled)
{
    ImageCropDialog dialog(picture(400, 560));
    EXPECT_DOUBLE_EQ(dialog.displayScale(), 1.0);
    EXPECT_EQ(dialog.view()->size(), QSize(400, 560));
    EXPECT_EQ(dialog.cropped().size(), QSize(400, 560));
}

TEST(ImageCropDialog, DragsKeepTheLastValidBox)
{
    const QImage source = picture(1120, 560);
    ImageCropDialog dialog(source);
    CropView* view = dialog.view();
    view->setSelection(QRect(QPoint(100, 50), QPoint(199, 149)));
    // The right handle dragged to 7 pixels from the left side: too narrow.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(199, 99));
    QTest::mouseMove(view, QPoint(150, 99));
    EXPECT_EQ(view->selection(), QRect(QPoint(100, 50), QPoint(150, 149)));
    QTest::mouseMove(view, QPoint(106, 99));
    EXPECT_EQ(view->selection(), QRect(QPoint(100, 50), QPoint(150, 149))) << "the last valid box stays";
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(106, 99));

    // Moved past the right edge the box shrinks; back within the same drag it is whole.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(125, 100));
    QTest::mouseMove(view, QPoint(125 + 450, 100));
    EXPECT_EQ(view->selection().right(), 559);
    QTest::mouseMove(view, QPoint(135, 100));
    EXPECT_EQ(view->selection(), QRect(QPoint(110, 50), QPoint(160, 149)));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(135, 100));

    // Click and release outside the box: a one-pixel box, the whole picture.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(400, 250));
    EXPECT_EQ(view->selection().size(), QSize(1, 1));
    EXPECT_EQ(dialog.cropped(), source);
}

TEST(ImageCropDialog, HitTestFindsHandlesBeforeTheInside)
{
    CropView view(QPixmap(200, 200));
    view.setSelection(QRect(QPoint(50, 50), QPoint(149, 149)));
    const struct {
        QPoint point;
        CropView::ModeEnum mode;
    } cases[] = {{{42, 42}, CropView::TopLeft}, {{57, 57}, CropView::TopLeft}, {{58, 58}, CropView::Move},
                 {{99, 50}, CropView::Top},     {{149, 99}, CropView::Right},  {{149, 149}, CropView::BottomRight},
                 {{10, 10}, CropView::None},    {{50, 99}, CropView::Left}};
    for (const auto& c : cases)
        EXPECT_EQ(view.hitTest(c.point), c.mode) << c.point.x() << "," << c.point.y();
}

} // namespace
