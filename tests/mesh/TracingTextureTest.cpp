// The tracing picture's texture: its size from the scale, the powers of two
// without that support, the largest size in steps of 1/128, and the rows
// upside down.
#include "mesh/TracingTexture.h"

#include <gtest/gtest.h>

TEST(TracingTexture, SizesFollowTheScaleAndTheDriversLimits)
{
    // Without support for other sizes each side goes up to the next power of two: 640 to 1024, 384
    // to 512. For 6000 x 3000 the factor 4096 / 6000 is 87.4 / 128, taken down to 87 / 128, which
    // gives 4078 x 2039; 88 / 128 would give 4125, too large. In the row of halves, 1.5 becomes 2
    // and 2.5 becomes 3.
    const struct {
        const char* label;
        QSize selection;
        double scale;
        TextureLimits limits;
        QSize expected;
    } rows[] = {
        {"twice 320 x 192", {320, 192}, 2, {true, 4096}, {640, 384}},
        {"no non-power-of-two support", {320, 192}, 2, {false, 4096}, {1024, 512}},
        {"an exact power of two stays", {256, 128}, 2, {false, 4096}, {512, 256}},
        {"6000 x 3000 within 4096: 87/128", {3000, 1500}, 2, {true, 4096}, {4078, 2039}},
        {"halves away from zero", {3, 5}, 0.5, {true, 4096}, {2, 3}},
        {"a tiny scale keeps a pixel", {10, 10}, 0.001, {true, 4096}, {1, 1}},
    };
    for (const auto& r : rows) {
        QImage picture(r.selection, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const QImage texture = prepareTracingTexture(picture, picture.rect(), r.scale, r.limits);
        EXPECT_EQ(texture.size(), r.expected) << r.label;
        EXPECT_EQ(texture.format(), QImage::Format_ARGB32) << r.label;
    }
}

TEST(TracingTexture, TheFirstTextureRowIsTheLastSelectedRow)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgb(x * 30, y * 40, 7));
    const QRect selection(2, 1, 4, 3); // rows 1..3, columns 2..5
    const QImage texture = prepareTracingTexture(picture, selection, 1, {});
    ASSERT_EQ(texture.size(), QSize(4, 3));
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(texture.pixel(j, 2 - k), picture.pixel(2 + j, 1 + k)) << j << "," << k;
}

TEST(TracingTexture, NothingToMakeGivesNoTexture)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_TRUE(prepareTracingTexture(QImage(), QRect(0, 0, 4, 4), 1, {}).isNull());
    EXPECT_TRUE(prepareTracingTexture(picture, QRect(), 1, {}).isNull());
    EXPECT_TRUE(prepareTracingTexture(picture, QRect(20, 20, 4, 4), 1, {}).isNull()) << "outside the picture";
    // NaN compares false with everything, so a plain test for scale <= 0 would let it through.
    for (double scale : {0.0, -1.0, std::nan("")})
        EXPECT_TRUE(prepareTracingTexture(picture, picture.rect(), scale, {}).isNull()) << scale;
    EXPECT_TRUE(prepareTracingTexture(picture, picture.rect(), 1, {true, 0}).isNull());
    // A huge scale is held to the largest size.
    EXPECT_EQ(prepareTracingTexture(picture, picture.rect(), 1e12, {true, 64}).size(), QSize(64, 64));
}
