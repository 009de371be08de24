/*
 * Checks the pixels that highlighting gives a picture, and that icon sets built from file paths
 * leave out pictures that do not exist. Pictures are filled in memory, run through highlightPixmap
 * and compared at chosen points with colours worked out by hand or by mergePixel.
 */
#include "widgets/IconFactory.h"
#include "widgets/CarveToolIF.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(IconFactory, OpaquePictureGetsTheTwoPixelFrame)
{
    QImage img(22, 22, QImage::Format_ARGB32);
    img.fill(qRgba(100, 50, 0, 255));
    const QImage out = IconFactory::highlightPixmap(QPixmap::fromImage(img)).toImage();
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 136, 208));
    EXPECT_EQ(out.pixel(21, 10), qRgb(0, 136, 208));
    EXPECT_EQ(QColor(out.pixel(10, 10)), QColor(100, 50, 0));
    // Inner ring: 50/255 of the pixel, the rest frame blue.
    const QRgb once = IconFactory::mergePixel(qRgb(100, 50, 0), 50, 0, 136, 208);
    EXPECT_EQ(out.pixel(10, 1), once);
    // Integer division drops the fractions: red 5000 / 255 = 19, green 30380 / 255 = 119, blue
    // 42640 / 255 = 167.
    EXPECT_EQ(QColor(once), QColor((50 * 100) / 255, (50 * 50 + 205 * 136) / 255, (205 * 208) / 255));
    // The inner ring's corner belongs to both a row and a column, so the second blend starts from
    // the result of the first.
    EXPECT_EQ(out.pixel(1, 1), IconFactory::mergePixel(once, 50, 0, 136, 208)); // merged twice
}

TEST(IconFactory, TransparentPictureGetsBackdropWithoutFrame)
{
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QImage out = IconFactory::highlightPixmap(QPixmap::fromImage(img)).toImage();
    // Corner and centre have the same colour, which shows that no frame was drawn.
    EXPECT_EQ(out.pixel(0, 0), qRgb(207, 237, 252));
    EXPECT_EQ(out.pixel(10, 10), qRgb(207, 237, 252));
    EXPECT_TRUE(IconFactory::highlightPixmap(QPixmap()).isNull());
}

TEST(IconFactory, IconSetsSkipMissingPictures)
{
    QTemporaryDir dir;
    QImage img(22, 22, QImage::Format_ARGB32);
    img.fill(Qt::red);
    const QString normal = dir.filePath("tool_22.png");
    ASSERT_TRUE(img.save(normal));
    const QIcon icon =
        IconFactory::createIconSet(normal, dir.filePath("none_22BW.png"), QString(), QString());
    EXPECT_FALSE(icon.isNull());
    // The one picture that exists must also serve the On state.
    EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::On), QList<QSize>{QSize(22, 22)});
    EXPECT_TRUE(icon.availableSizes(QIcon::Disabled, QIcon::Off).isEmpty());
    EXPECT_TRUE(
        IconFactory::createIconSet(dir.filePath("a"), dir.filePath("b"), dir.filePath("c"), dir.filePath("d"))
            .isNull());

    std::unique_ptr<QPixmap> outline(CarveToolIF::buildPixmap(
        QPolygon({QPoint(0, 0), QPoint(10, 20), QPoint(20, 40), QPoint(30, 80)}), 32, false, true));
    // The points span 30 by 80, yet the pixmap keeps the requested square size.
    EXPECT_EQ(outline->size(), QSize(32, 32));
}
