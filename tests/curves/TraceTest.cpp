// Shading a height image: normals, reflection, brightness and the alpha rule.
#include "curves/Trace.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the shading in two ways: normals, reflection and the vectors to sun and camera are read
// straight from Trace, while brightness and alpha are read from the pixels doTrace writes. The
// heights sit in the red channel of an ordinary image, which is what the helper fills. Trace is
// given the addresses of the height, output and colour images, so each test declares those first
// and keeps them alive for as long as it uses the Trace.
QImage flatHeights(int w, int h, int red, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(qRgb(red, 0, 0));
    return image;
}

} // namespace

TEST(Trace, NormalOfFlatInsideAndOfBorder)
{
    QImage heights = flatHeights(5, 5, 100);
    // A steep step that only the border pixels see.
    heights.setPixel(0, 0, qRgb(250, 0, 0));
    QImage out(5, 5, QImage::Format_ARGB32);
    QImage colour = flatHeights(5, 5, 0);
    Vector camera(0, 0, 10), sun(0, 0, 10);
    Trace trace(&heights, &out, &colour, camera, sun, 1, 1);
    // The list takes the raised corner itself, three edges and three inner pixels. (1, 1) touches
    // the corner only diagonally, so its upright normal shows that diagonal neighbours do not tilt
    // it.
    for (auto [x, y] : {std::pair{0, 0}, {0, 2}, {4, 2}, {2, 4}, {2, 2}, {1, 1}, {3, 3}}) {
        const Vector n = trace.normal(x, y);
        EXPECT_DOUBLE_EQ(n.x, 0) << x << "," << y;
        EXPECT_DOUBLE_EQ(n.y, 0) << x << "," << y;
        EXPECT_DOUBLE_EQ(n.z, 1) << x << "," << y;
    }
}

TEST(Trace, NormalOfSlopeLeansAgainstIt)
{
    QImage heights = flatHeights(5, 5, 100);
    for (int y = 0; y < 5; ++y)
        heights.setPixel(3, y, qRgb(120, 0, 0));
    QImage out(5, 5, QImage::Format_ARGB32);
    QImage colour = flatHeights(5, 5, 0);
    Vector camera(0, 0, 10), sun(0, 0, 10);
    // The 10 in u is the rise from column 1 to column 3 times the last constructor argument: (120
    // - 100) * 0.5.
    Trace trace(&heights, &out, &colour, camera, sun, 1, 0.5);
    // u = (2, 0, 10), v = (0, 2, 0): u x v = (-20, 0, 4).
    const Vector n = trace.normal(2, 2);
    const double len = std::sqrt(400.0 + 16.0);
    EXPECT_NEAR(n.x, -20 / len, 1e-12);
    EXPECT_NEAR(n.y, 0, 1e-12);
    EXPECT_NEAR(n.z, 4 / len, 1e-12);
}

TEST(Trace, Reflect)
{
    Vector v(1, 0, -1), n(0, 0, 1);
    const Vector r = Trace::reflect(v, n);
    const double h = std::sqrt(0.5);
    EXPECT_NEAR(r.x, -h * h, 1e-12);
    EXPECT_NEAR(r.y, 0, 1e-12);
    EXPECT_NEAR(r.z, h, 1e-12);
    // A vector of length 5 along the normal comes back with z = 1, so the input's length does not
    // carry over.
    Vector up(0, 0, 5);
    const Vector straight = Trace::reflect(up, n);
    EXPECT_DOUBLE_EQ(straight.z, 1);
}

TEST(Trace, SunAndCameraVectors)
{
    QImage heights = flatHeights(3, 3, 1);
    QImage out(3, 3, QImage::Format_ARGB32);
    Vector camera(1, 2, 3), sun(4, 5, 6);
    Trace trace(&heights, &out, &heights, camera, sun, 1, 1);
    // Pixel (1, 1) is taken off x and y only: (4 - 1, 5 - 1, 6). The height of 1 there leaves z
    // alone.
    const Vector s = trace.toSun(1, 1);
    const Vector c = trace.toCamera(1, 1);
    EXPECT_EQ(s.x, 3);
    EXPECT_EQ(s.y, 4);
    EXPECT_EQ(s.z, 6);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 1);
    EXPECT_EQ(c.z, 3);
}

TEST(Trace, BrightnessScalesColourAndSaturates)
{
    struct Case {
        double ambient;
        QRgb expected;
    };
    // Sun and camera straight above a flat image: the reflection meets the
    // sun, so the brightness is the ambient level itself.
    const Case cases[] = {
        {0.5, qRgba(100, 50, 25, 255)},
        {1.0, qRgba(200, 100, 50, 255)},
        // Twice the light saturates instead of wrapping (400 would wrap to 144).
        {2.0, qRgba(255, 200, 100, 255)},
    };
    for (const Case& c : cases) {
        QImage heights = flatHeights(5, 5, 100);
        QImage colour(5, 5, QImage::Format_RGB32);
        colour.fill(qRgb(200, 100, 50));
        QImage out(5, 5, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels. Clearing it makes sure the expected alpha of
        // 255 was written by the trace.
        out.fill(0);
        Vector camera(0, 0, 10), sun(0, 0, 10);
        Trace trace(&heights, &out, &colour, camera, sun, 1, 1);
        trace.doTrace(c.ambient);
        EXPECT_EQ(out.pixel(3, 3), c.expected) << c.ambient;
    }
}

TEST(Trace, AlphaComesFromHeightImage)
{
    QImage colour(4, 4, QImage::Format_RGB32);
    colour.fill(qRgb(10, 20, 30));
    Vector camera(0, 0, 10), sun(0, 0, 10);
    {
        // No alpha channel: black height pixels are transparent, others opaque.
        QImage heights = flatHeights(4, 4, 50);
        heights.setPixel(1, 2, qRgb(0, 0, 0));
        QImage out(4, 4, QImage::Format_ARGB32);
        // The temporary Trace is gone after this statement; its result stays in out.
        Trace(&heights, &out, &colour, camera, sun, 1, 1).doTrace(1);
        EXPECT_EQ(qAlpha(out.pixel(1, 2)), 0);
        EXPECT_EQ(qAlpha(out.pixel(2, 2)), 255);
    }
    {
        // With an alpha channel the black rule no longer applies: these pixels are black too, yet
        // their 77 is passed on.
        QImage heights(4, 4, QImage::Format_ARGB32);
        heights.fill(qRgba(0, 0, 0, 77));
        QImage out(4, 4, QImage::Format_ARGB32);
        Trace(&heights, &out, &colour, camera, sun, 1, 1).doTrace(1);
        EXPECT_EQ(qAlpha(out.pixel(1, 2)), 77);
    }
}
