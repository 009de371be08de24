// Relief patterns from and to pictures, and the content digest.
#include "FakeOutline.h"
#include "ReliefGrid.h"

#include "core/Md5.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <limits>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

namespace patternimagetest {

namespace {

using ReliefGrid::cells;
using ReliefGrid::make;

float floatFromBits(quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

TEST(PatternImage, DarkBecomesHigh)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(2, 0, qRgb(1, 1, 1)); // as dark as black on this scale
    Pattern p("old");
    p.importImage(image, "picture");
    EXPECT_EQ(p.name, "picture");
    EXPECT_EQ(cells(p), (std::vector<float>{1048576, 1, 1048576}));
    EXPECT_EQ(p.body->depth, 1048576);

    p.importImage(image);
    EXPECT_EQ(p.name, "picture") << "a null name keeps the old one";
    p.importImage(image, QString(""));
    EXPECT_EQ(p.name, "");
}

TEST(PatternImage, AlphaScalesOrCuts)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 128));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    image.setPixel(3, 0, qRgba(255, 255, 255, 255));
    Pattern cut;
    cut.importImage(image, "cut", true);
    EXPECT_EQ(cells(cut), (std::vector<float>{1048576, 0, 0, 1})) << "the whole soft rim drops";

    // Without the cut, 255 x alpha: 255, 128.5, 0.498 and 1, normalised.
    Pattern scaled;
    scaled.importImage(image, "soft", false);
    const std::vector<float> v = cells(scaled);
    EXPECT_EQ(v[0], 1048576);
    EXPECT_EQ(v[2], 1) << "a transparent pixel is the lowest relief, not a hole";
    EXPECT_GT(v[1], 500000);
    EXPECT_LT(v[1], 540000);
    EXPECT_GT(v[3], 1);
}

TEST(PatternImage, ResampledImportPicksPixelsAndLightIsHigh)
{
    QImage image(4, 2, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) {
        image.setPixel(x, 0, qRgb(x * 60, x * 60, x * 60));
        image.setPixel(x, 1, qRgb(0, 0, 0));
    }
    Pattern p;
    p.importImg(image, 2, 1, 2.0f, 1.0f);
    ASSERT_EQ(p.body->gridWidth, 2);
    // Pixels 0 (black, kept as 1) and 2 (grey 120), normalised.
    EXPECT_EQ(cells(p), (std::vector<float>{1, 1048576}));

    Pattern own;
    own.importImg(image, 0, 0, 0, 0);
    ASSERT_EQ(own.body->gridWidth, 4);
    ASSERT_EQ(own.body->gridHeight, 2);
    EXPECT_EQ(own.body->grid[0], 1);
    EXPECT_EQ(own.body->grid[3], 1048576);
    EXPECT_EQ(own.body->grid[4], 1);

    Pattern half;
    half.importImg(image, 100, 0, 1, 1);
    ASSERT_EQ(half.body->gridWidth, 4);
    for (float v : cells(half))
        EXPECT_EQ(v, 0);

    Pattern beyond;
    beyond.importImg(image, 3, 1, 3.0f, 1.0f);
    EXPECT_EQ(beyond.body->grid[2], 0) << "a sample past the picture stays empty";
}

// Steps that are no number, infinite, below zero or far past the picture
// sample nothing (no cast of them): the grid is made and stays empty.
TEST(PatternImage, ResampledImportWithStepsPastThePicture)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(200, 200, 200));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float steps[][2] = {{nan, 1}, {1, inf}, {-1, 1}, {1e30f, 1e30f}};
    for (const auto& step : steps) {
        Pattern p;
        p.importImg(image, 3, 2, step[0], step[1]);
        ASSERT_EQ(p.body->gridWidth, 3);
        ASSERT_EQ(p.body->gridHeight, 2);
        int filled = 0;
        for (float v : cells(p))
            filled += v != 0;
        // Only a step far past the picture still finds its first pixel.
        EXPECT_EQ(filled, step[0] == 1e30f ? 1 : 0) << step[0] << " " << step[1];
    }
}

TEST(PatternImage, GreyLevels)
{
    struct Case {
        int r, g, b, grey;
    } cases[] = {{0, 0, 0, 0}, {255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 28}};
    for (const Case& c : cases)
        EXPECT_EQ(Pattern::rgbToGrey(c.r, c.g, c.b), c.grey) << c.r << "," << c.g << "," << c.b;
}

TEST(PatternImage, ReliefToPicture)
{
    Pattern p = make(3, 1, {1048576, 1, 0});
    QImage image = p.getImage(false);
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    ASSERT_EQ(image.size(), QSize(3, 1));
    EXPECT_EQ(image.pixelIndex(0, 0), 1);
    EXPECT_EQ(image.pixelIndex(1, 0), 254);
    EXPECT_EQ(image.pixelIndex(2, 0), 0);
    EXPECT_EQ(qAlpha(image.color(0)), 254);
    EXPECT_EQ(image.color(200), qRgb(200, 200, 200));
    EXPECT_EQ(qAlpha(p.getImage(true).color(0)), 0);
    EXPECT_TRUE(Pattern("none").getImage(false).isNull());

    // A relief whose highest cell is below 1 has no whole-number top to
    // divide by; its cells still land on the scale.
    QImage low = make(2, 1, {0.5f, 0.25f}).getImage(false);
    EXPECT_GE(low.pixelIndex(0, 0), 1);
    EXPECT_LE(low.pixelIndex(1, 0), 255);

    Pattern bare("bare");
    bare.body = new Pattern::Data(2, 2, nullptr, false);
    QImage blank = bare.getImage(false);
    EXPECT_EQ(blank.size(), QSize(2, 2));
    EXPECT_EQ(blank.pixelIndex(1, 1), 0);
}

TEST(PatternImage, OutlineIsDrawnOverAnOpaqueBackground)
{
    std::unique_ptr<FakeOutline> outline(FakeOutline::rect(0, 0, 10, 5));
    Pattern p("sign", "A", outline.get(), {}, QFont("Serif", 12), 0, 0, Pattern::Outline, true);
    const QImage image = p.getImage(false);
    ASSERT_EQ(image.size(), QSize(10, 5));
    EXPECT_EQ(qAlpha(image.color(0)), 255);
    // The left and top edges lie in the relief; the right and bottom ones
    // fall on column 10 and row 5, just outside it.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(image.pixelIndex(x, 0), 1) << x;
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(image.pixelIndex(0, y), 1) << y;
    EXPECT_EQ(image.pixelIndex(5, 2), 0);
    EXPECT_EQ(image.pixelIndex(9, 4), 0);
}

// A picture of a relief read back as a relief gives the relief's own
// normalised heights wherever the grey scale holds them exactly.
TEST(PatternImage, RoundTripThroughPicture)
{
    Pattern relief = make(4, 1, {254, 127, 1, 0});
    Pattern back;
    back.importImage(relief.getImage(true), "back", true);
    relief.body->fix(false);
    EXPECT_EQ(cells(back), cells(relief));
}

TEST(PatternImage, DumpWritesPng)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("dump");
    make(2, 2, {1, 2, 3, 0}).dumpImage(base);
    QImage read(base + ".png");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(2, 2));
    EXPECT_EQ(qAlpha(read.pixel(1, 1)), 0);

    Pattern("none").dumpImage(dir.filePath("none"));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
}

TEST(PatternImage, DigestReadsTheLowByteOfEachCell)
{
    // 1.0f is 3F 80 00 00 and its neighbour 3F 80 00 01: the digest feeds
    // 00 00 00 00 and 00 00 00 01.
    Pattern p = make(2, 1, {1.0f, floatFromBits(0x3F800001u)});
    Md5 expected;
    expected.reset();
    for (unsigned char b : {0, 0, 0, 0, 0, 0, 0, 1})
        expected.addByte(b);
    EXPECT_EQ(p.md5Sum(), expected.finish());
    EXPECT_EQ(p.md5Sum().size(), 32);

    // Values that differ only above their lowest byte share a digest; the
    // size enters through the cell count.
    Pattern q = make(2, 1, {floatFromBits(0x12345600u), floatFromBits(0x7F000001u)});
    EXPECT_EQ(q.md5Sum(), p.md5Sum());
    EXPECT_NE(make(3, 1, {1, 1, 1}).md5Sum(), make(2, 1, {1, 1}).md5Sum());

    EXPECT_EQ(Pattern("none").md5Sum(), QString());
    Pattern bare("bare");
    bare.body = new Pattern::Data(2, 2, nullptr, false);
    EXPECT_EQ(bare.md5Sum(), QString());
}

} // namespace patternimagetest
