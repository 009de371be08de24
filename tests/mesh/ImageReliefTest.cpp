// Pictures and height maps as reliefs: the pixel cap, transparency, the
// height-map scale and resolution, the raise and the smoothing kernel.
#include "mesh/ImageRelief.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

namespace {

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A relief of w x h cells, all 0 but the listed ones.
Pattern reliefOf(int w, int h, const QList<QPair<int, float>>& cells, int depth)
{
    // Cells lie row by row, so a listed cell's index is y * w + x: 12 in a 5 x 5 relief is the
    // cell (2, 2).
    std::vector<float> values(size_t(w) * size_t(h), 0.0f);
    for (const auto& [at, v] : cells)
        values[size_t(at)] = v;
    return Pattern(QStringLiteral("r"), w, h, values.data(), depth, 0, 0, w, w * h);
}

} // namespace

TEST(ImageRelief, LargePicturesAreCappedByTheSquareRootOfTheExcess)
{
    // The rows put the cap at 6,000,000 pixels. 4000 x 3000 has twice as many, so both sides
    // shrink by sqrt(6/12) = 0.7071, to 2828.4 and 2121.3 before the fraction goes. The area then
    // lands just under the cap.
    const struct {
        int w, h;
        QSize expected;
    } rows[] = {
        {4000, 3000, {2828, 2121}}, // 12,000,000 pixels, scaled by sqrt(0.5)
        {3000, 2000, {3000, 2000}}, // exactly at the cap: kept
        {640, 480, {640, 480}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ImageRelief::cappedSize(r.w, r.h), r.expected) << r.w << " x " << r.h;
}

TEST(ImageRelief, APictureIsDarkHighAndAnyTransparencyIsBackground)
{
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 255));
    // Black with an alpha one short of opaque: judged by colour alone it would stand as high as
    // its neighbour, so a 0 can only come from the alpha.
    picture.setPixel(1, 0, qRgba(0, 0, 0, 254));
    picture.setPixel(2, 0, qRgba(200, 200, 200, 255));
    const Pattern relief = ImageRelief::pictureRelief(picture, QStringLiteral("p"));
    ASSERT_EQ(relief.width(), 3);
    EXPECT_EQ(relief.name, QStringLiteral("p"));
    EXPECT_EQ(relief.body->cell(0, 0), Pattern::FullScale);
    EXPECT_EQ(relief.body->cell(1, 0), 0) << "not fully opaque";
    EXPECT_GT(relief.body->cell(2, 0), 0);
    EXPECT_LT(relief.body->cell(2, 0), relief.body->cell(0, 0));
    // A size given scales the picture to exactly that many cells.
    EXPECT_EQ(ImageRelief::pictureRelief(picture, QString(), 30, 7).width(), 30);
    EXPECT_EQ(ImageRelief::pictureRelief(picture, QString(), 30, 7).height(), 7);
    // A null picture gives a Pattern without a body, so a caller has to test body before it reads
    // a cell.
    EXPECT_FALSE(ImageRelief::pictureRelief(QImage(), QString()).body);
}

TEST(ImageRelief, HeightMapsSpreadRedAndGreenOverTheScale)
{
    QImage map(4, 1, QImage::Format_ARGB32);
    map.setPixel(0, 0, qRgba(255, 255, 255, 255)); // 65535: the top
    map.setPixel(1, 0, qRgba(128, 0, 0, 128));     // alpha 128 still counts
    map.setPixel(2, 0, qRgba(255, 255, 255, 127)); // below 128: background
    map.setPixel(3, 0, qRgba(0, 0, 0, 255));
    const Pattern relief = ImageRelief::heightmapRelief(map, 0, QStringLiteral("hm"));
    ASSERT_EQ(relief.width(), 4);
    EXPECT_FLOAT_EQ(relief.body->cell(0, 0), 16384.0f);
    // Red is the high byte and green the low one: 128 * 256 + 0 = 32768 of 65535, which is 8192.1
    // on the scale of 16384.
    EXPECT_NEAR(relief.body->cell(1, 0), 128 * 256 / 65535.0 * 16384, 1e-2);
    EXPECT_EQ(relief.body->cell(2, 0), 0);
    EXPECT_EQ(relief.body->cell(3, 0), 0);
    EXPECT_EQ(relief.body->depth, 16384);
    EXPECT_FLOAT_EQ(relief.body->rise, 0.4f);
    // An 8-bit grey picture maps 0..255 evenly onto 0..16384.
    QImage grey(1, 1, QImage::Format_Grayscale8);
    // With equal channels red and green give 51 * 256 + 51 = 13107, and 13107 / 65535 is the same
    // 0.2 as 51 / 255, so 3276.8 is expected.
    grey.setPixel(0, 0, qRgb(51, 51, 51));
    EXPECT_NEAR(ImageRelief::heightmapRelief(grey, 0, {}).body->cell(0, 0), 51 / 255.0 * 16384, 1e-2);
}

TEST(ImageRelief, HeightMapResolutionFollowsTheSizeWithinItsLimits)
{
    // The width, which is no shorter than the height in these rows, is divided by the size,
    // rounded and held between 48 and 400: 5000 / 1 comes down to 400, 200 / 8 = 25 goes up to 48.
    const struct {
        int w, h;
        double size;
        int resolution;
    } rows[] = {
        {512, 256, 0, 64},   // no size: 8 inches
        {100, 100, 8, 48},   // 12.5 rounds to 13, raised to the least
        {5000, 10, 1, 400},  // capped
        {200, 100, -3, 48},  // a size below 0 is 8 inches too: 25 -> 48
        {1000, 600, 8, 125}, // 125
    };
    for (const auto& r : rows) {
        // The pixels of these pictures are never set, so their heights are arbitrary and only the
        // resolution can be checked.
        const Pattern relief =
            ImageRelief::heightmapRelief(QImage(r.w, r.h, QImage::Format_Grayscale8), r.size, {});
        ASSERT_TRUE(relief.body) << r.w;
        EXPECT_EQ(relief.body->resolution, r.resolution) << r.w << " x " << r.h << " at " << r.size;
    }
}

TEST(ImageRelief, LoweringPastAHeightFloorsItAndRaisingKeepsTheDepthValue)
{
    Pattern relief = reliefOf(3, 1, {{0, 100}, {1, 500}}, 1000);
    ImageRelief::lower(relief, 200);
    EXPECT_EQ(relief.body->cell(0, 0), 0) << "lowered past its height";
    EXPECT_EQ(relief.body->cell(1, 0), 300);
    EXPECT_EQ(relief.body->cell(2, 0), 0) << "background stays";

    Pattern raised = reliefOf(2, 1, {{0, 900}}, 1000);
    // Has to be taken before the call below: it makes the body shared at the moment lower()
    // writes, which the check on `before` depends on.
    const Pattern before = raised;
    ImageRelief::lower(raised, -5000);
    EXPECT_EQ(raised.body->cell(0, 0), 5900);
    EXPECT_EQ(raised.body->cell(1, 0), 0);
    // 900 + 5000 = 5900 passes the depth of 1000, so depth is no ceiling for the cells and does
    // not rise with them.
    EXPECT_EQ(raised.body->depth, 1000);
    EXPECT_EQ(before.body->cell(0, 0), 900) << "a shared body is copied first";
    ImageRelief::lower(raised, -int(Pattern::FullScale) * 2);
    EXPECT_EQ(raised.body->cell(0, 0), Pattern::FullScale) << "within the height scale";
}

TEST(ImageRelief, OneSmoothingStepPullsALoneCellByItsCentreWeight)
{
    const float h = 400000;
    Pattern relief = reliefOf(5, 5, {{12, h}}, int(Pattern::FullScale));
    ImageRelief::smooth(relief, 1, 1);
    // Along one axis the cell weighs 1 and both neighbours exp(-2) = 0.1353, a sum of 1.2707. The
    // kernel covers two axes, so the sum is squared to 1.6146 and the centre keeps 1 / 1.6146 =
    // 0.6193.
    const double centre = 1.0 / std::pow(1 + 2 * std::exp(-2.0), 2);
    EXPECT_NEAR(relief.body->cell(2, 2), h * centre, h * 1e-6);
    EXPECT_NEAR(relief.body->cell(2, 2) / h, 0.6193, 1e-4);
    // No height spreads outwards: neighbours that start at 0 are background and stay so, although
    // the kernel reaches them.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (x != 2 || y != 2) {
                EXPECT_EQ(relief.body->cell(x, y), 0) << x << "," << y;
            }
}

TEST(ImageRelief, SmoothingAtTheEdgeWeighsOnlyCellsInsideAndLeavesFlatReliefFlat)
{
    // A full grid of one height: every cell, corners included, keeps it.
    Pattern flat = reliefOf(4, 3, {}, 1000);
    // Fills all 4 * 3 = 12 cells directly. If places beyond the edge were weighed as 0, the
    // corners would sink below 700.
    std::fill(flat.body->grid, flat.body->grid + 12, 700.0f);
    ImageRelief::smooth(flat, 3, 2);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(flat.body->grid[i], 700.0f, 1e-3) << i;
    // No steps: unchanged.
    Pattern lone = reliefOf(3, 3, {{4, 50}}, 1000);
    ImageRelief::smooth(lone, 0, 1);
    EXPECT_EQ(lone.body->cell(1, 1), 50);
}

TEST(ImageRelief, PicturesDecodeOnlyWhole)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    const QByteArray png = pngOf(image);
    EXPECT_EQ(ImageRelief::pictureFromBytes(png).size(), QSize(40, 30));
    // Half a PNG still has its header with the size, so a null result shows that a picture cut
    // short is dropped and not returned in part.
    EXPECT_TRUE(ImageRelief::pictureFromBytes(png.left(png.size() / 2)).isNull());
    EXPECT_TRUE(ImageRelief::pictureFromBytes(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(ImageRelief::readPicture(QStringLiteral("/nonexistent/picture.png")).isNull());
}
