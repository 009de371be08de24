// Image tone layers: the working picture, the layer count and smoothing
// limits, the three numbering methods, the merging of scraps, the preview's
// colours and the stepped relief.
#include "generators/ImageLayers.h"

#include "patterns/Pattern.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Calls `grey` once for each pixel, row by row from the top left, so a function with state, such
// as the random one below, gives the same picture on each run. Format_Grayscale8 holds one byte
// per pixel, which is why x indexes the scan line directly; the cast keeps only the low eight
// bits, so the function should stay within 0 to 255.
QImage greyImage(int w, int h, const std::function<int(int, int)>& grey)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar(grey(x, y));
    return image;
}

// Smoothing, edge protection and merging are all switched off, so the labels come from the method
// alone. A test that needs one of these steps turns just that one back on.
ImageLayerOptions plain(ImageLayerOptions::Method method, int layers)
{
    ImageLayerOptions o;
    o.method = method;
    o.layers = layers;
    o.smoothing = 0;
    o.edgeThreshold = 0;
    o.minRegion = 0;
    return o;
}

// Reads the raw byte, so it serves for grey pictures and edge maps as well as labels. Neither
// format nor bounds are checked: the picture must hold one byte per pixel and contain (x, y).
int label(const QImage& labels, int x, int y)
{
    return labels.constScanLine(y)[x];
}

// The search starts at 0, so a picture without pixels gives 0 too.
int largestLabel(const QImage& labels)
{
    int top = 0;
    for (int y = 0; y < labels.height(); ++y)
        for (int x = 0; x < labels.width(); ++x)
            top = std::max(top, label(labels, x, y));
    return top;
}

} // namespace

TEST(ImageLayers, TheWorkingPictureIsBounded)
{
    QImage wide(3200, 1000, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const QImage w = ImageLayers::toGray(wide, false);
    // The longer side is halved from 3200 to 1600 and the shorter follows in proportion, 1000 to
    // 500.
    EXPECT_EQ(w.size(), QSize(1600, 500));
    EXPECT_EQ(w.format(), QImage::Format_Grayscale8);
    QImage square(1600, 1600, QImage::Format_RGB32);
    square.fill(Qt::white);
    // A side exactly at the limit is not scaled.
    EXPECT_EQ(ImageLayers::toGray(square, false).size(), QSize(1600, 1600));
    // A sliver keeps a row.
    QImage sliver(8000, 2, QImage::Format_RGB32);
    sliver.fill(Qt::white);
    // In proportion the height would be 2 x 1600 / 8000 = 0.4 of a row; it is held at 1 so that
    // the picture does not vanish.
    EXPECT_EQ(ImageLayers::toGray(sliver, false).size(), QSize(1600, 1));
    EXPECT_EQ(ImageLayers::workingSizeLimit(), 1600);
    EXPECT_TRUE(ImageLayers::toGray(QImage(), false).isNull());
}

TEST(ImageLayers, GreyFromTheChannels)
{
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    image.setPixel(2, 0, qRgb(0, 255, 0));
    image.setPixel(3, 0, qRgb(0, 0, 255));
    const QImage g = ImageLayers::toGray(image, false);
    const QImage inv = ImageLayers::toGray(image, true);
    // The weights 11, 16 and 5 add up to 32, so the shift by 5 keeps white at 255. The pure
    // channels truncate to 87, 127 and 39, and the inverted picture has 168, 128 and 216.
    const int expected[] = {255, (11 * 255) >> 5, (16 * 255) >> 5, (5 * 255) >> 5};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(label(g, x, 0), expected[x]) << x;
        EXPECT_EQ(label(inv, x, 0), 255 - expected[x]) << x;
    }
}

TEST(ImageLayers, LayerCountIsHeldToTwoToThirtyTwo)
{
    // The ramp holds each grey from 0 to 255, so no band is empty and the largest label is the
    // layer count less one. Asking for 0 or 1 layers therefore shows as label 1, and 40 as label
    // 31.
    const QImage ramp = greyImage(256, 4, [](int x, int) { return x; });
    struct Row {
        int layers, top;
    } rows[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {32, 31}, {40, 31}};
    for (const Row& r : rows)
        EXPECT_EQ(largestLabel(ImageLayers::segment(ramp, plain(ImageLayerOptions::ToneBands, r.layers))),
                  r.top)
            << r.layers;
}

TEST(ImageLayers, ToneBandsOfFour)
{
    // Four bands over 256 greys are 64 wide: 63 is the last grey of band 0, 64 the first of band
    // 1, and 255 lies in band 3.
    const QImage g = greyImage(3, 1, [](int x, int) { return x == 0 ? 63 : x == 1 ? 64 : 255; });
    const QImage labels = ImageLayers::segment(g, plain(ImageLayerOptions::ToneBands, 4));
    ASSERT_EQ(labels.size(), QSize(3, 1));
    EXPECT_EQ(label(labels, 0, 0), 0);
    EXPECT_EQ(label(labels, 1, 0), 1);
    EXPECT_EQ(label(labels, 2, 0), 3);
}

TEST(ImageLayers, AtMostSixSmoothingPasses)
{
    // Noise keeps changing under passes of the median for a while.
    QRandomGenerator random(7);
    const QImage noise = greyImage(200, 200, [&](int, int) { return int(random.bounded(256)); });
    const auto smoothed = [&](int passes) {
        // With 32 layers a band is only 8 greys wide, so small changes made by a pass still show
        // in the labels. Fewer layers could hide them.
        ImageLayerOptions o = plain(ImageLayerOptions::ToneBands, 32);
        o.smoothing = passes;
        return ImageLayers::segment(noise, o);
    };
    EXPECT_EQ(smoothed(10), smoothed(6));
    // The sixth pass must still change something; otherwise 10 and 6 passes could agree merely
    // because the picture had settled, and not because of the limit.
    EXPECT_NE(smoothed(6), smoothed(5));
    EXPECT_NE(smoothed(1), smoothed(0));
    EXPECT_EQ(smoothed(-3), smoothed(0));
    // The outer rows and columns are never smoothed.
    const QImage once = smoothed(6), none = smoothed(0);
    // One index runs along rows and columns alike, which works because the picture is square.
    for (int x = 0; x < 200; ++x) {
        EXPECT_EQ(label(once, x, 0), label(none, x, 0));
        EXPECT_EQ(label(once, x, 199), label(none, x, 199));
        EXPECT_EQ(label(once, 0, x), label(none, 0, x));
    }
}

TEST(ImageLayers, StrongEdgesAreKeptFromSmoothing)
{
    // The corner of a bright square: the median rounds it off (four of its
    // nine are bright) unless its edge strength protects it.
    const QImage square =
        greyImage(30, 30, [](int x, int y) { return x >= 10 && y >= 10 && x < 20 && y < 20 ? 255 : 0; });
    ImageLayerOptions o = plain(ImageLayerOptions::ToneBands, 2);
    o.smoothing = 1;
    // A threshold of 0 turns protection off; it does not protect every pixel. The median of the
    // nine is the fifth value, and with five dark pixels that is 0.
    EXPECT_EQ(label(ImageLayers::segment(square, o), 10, 10), 0);
    o.edgeThreshold = 40;
    EXPECT_EQ(label(ImageLayers::segment(square, o), 10, 10), 1);
    // Edge strengths are held in bytes, so none reaches 256 and the corner is rounded off again.
    o.edgeThreshold = 256;
    EXPECT_EQ(label(ImageLayers::segment(square, o), 10, 10), 0);
}

TEST(ImageLayers, ToneClusters)
{
    const QImage two = greyImage(10, 10, [](int x, int) { return x < 5 ? 10 : 200; });
    // Each tone forms a cluster of its own, so the centres settle on the two greys exactly.
    EXPECT_EQ(ImageLayers::toneCentres(two, 2), (QList<int>{10, 200}));
    const QImage labels = ImageLayers::segment(two, plain(ImageLayerOptions::ToneClusters, 2));
    EXPECT_EQ(label(labels, 0, 0), 0);
    EXPECT_EQ(label(labels, 9, 9), 1);
    // No pixels at all: the centres spread evenly.
    EXPECT_EQ(ImageLayers::toneCentres(QImage(), 2), (QList<int>{63, 191}));
    // The centres lie in the middle of equal shares of 0 to 255, truncated: 31.875, 95.625,
    // 159.375 and 223.125 become 31, 95, 159 and 223.
    EXPECT_EQ(ImageLayers::toneCentres(QImage(), 4), (QList<int>{31, 95, 159, 223}));
    // Three tones over four centres: a seed left with no tones keeps its place.
    const QImage three = greyImage(9, 1, [](int x, int) { return x < 3 ? 20 : x < 6 ? 120 : 240; });
    const QList<int> c = ImageLayers::toneCentres(three, 4);
    ASSERT_EQ(c.size(), 4);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
    // Only the three real tones are pinned down. The spare centre may lie anywhere, as long as the
    // list stays sorted.
    EXPECT_TRUE(c.contains(20) && c.contains(120) && c.contains(240));
}

TEST(ImageLayers, ShapeDepthRisesInRingsToTheCentre)
{
    // The disc covers columns 10 to 90 of its middle row, which leaves a dark margin of ten pixels
    // all round to measure depth from.
    const int side = 101, c = 50, radius = 40;
    const QImage disc = greyImage(side, side, [&](int x, int y) {
        return (x - c) * (x - c) + (y - c) * (y - c) <= radius * radius ? 255 : 0;
    });
    const QImage labels = ImageLayers::segment(disc, plain(ImageLayerOptions::ShapeDepth, 4));
    EXPECT_EQ(label(labels, 0, 0), 0);
    EXPECT_EQ(label(labels, c + radius + 3, c), 0);
    EXPECT_EQ(label(labels, c, c), 3);
    // Along a radius the labels never fall and pass through every step.
    int last = 0;
    QList<int> seen;
    // Starts on the outermost bright pixel, x = 10. The expected list begins with 0, so the rim of
    // the shape shares its label with the ground and only deeper pixels rise above it.
    for (int x = c - radius; x <= c; ++x) {
        const int l = label(labels, x, c);
        EXPECT_GE(l, last) << x;
        last = l;
        if (!seen.contains(l))
            seen.append(l);
    }
    EXPECT_EQ(seen, (QList<int>{0, 1, 2, 3}));
    // One tone only: nothing stands above the threshold, all is ground.
    const QImage white = greyImage(8, 8, [](int, int) { return 255; });
    EXPECT_EQ(largestLabel(ImageLayers::segment(white, plain(ImageLayerOptions::ShapeDepth, 32))), 0);
}

TEST(ImageLayers, SmallRegionsMerge)
{
    // Bands of four: grey 100 is layer 1, 150 layer 2, 230 layer 3.
    const QImage speck = greyImage(9, 9, [](int x, int y) { return x == 4 && y == 4 ? 150 : 100; });
    struct Row {
        int minRegion, centre;
    } rows[] = {{2, 1}, {1, 2}, {0, 2}};
    // The speck is a region of one pixel. It merges when its size is below the minimum, so 2
    // removes it while 1 and 0 leave it as layer 2.
    for (const Row& r : rows) {
        ImageLayerOptions o = plain(ImageLayerOptions::ToneBands, 4);
        o.minRegion = r.minRegion;
        EXPECT_EQ(label(ImageLayers::segment(speck, o), 4, 4), r.centre) << r.minRegion;
    }

    // Two neighbours of layer 1 (left, above) and two of layer 3: the lower wins.
    const int tie[3][3] = {{100, 100, 230}, {100, 150, 230}, {100, 230, 230}};
    const QImage tied = greyImage(3, 3, [&](int x, int y) { return tie[y][x]; });
    ImageLayerOptions o = plain(ImageLayerOptions::ToneBands, 4);
    // The centre is the only region under two pixels. The 100s and the 230s form connected regions
    // of four each, so they keep layers 1 and 3.
    o.minRegion = 2;
    const QImage labels = ImageLayers::segment(tied, o);
    EXPECT_EQ(label(labels, 1, 1), 1);
    EXPECT_EQ(label(labels, 2, 2), 3);
    EXPECT_EQ(label(labels, 0, 0), 1);
}

TEST(ImageLayers, PreviewColours)
{
    // Layer 1 in the lower right quarter of an 8 x 8 picture.
    const QImage quarter = greyImage(8, 8, [](int x, int y) { return x >= 4 && y >= 4 ? 200 : 50; });
    ImageLayerOptions o = plain(ImageLayerOptions::ToneBands, 2);
    const QImage p = ImageLayers::preview(quarter, o, false);
    ASSERT_EQ(p.size(), QSize(8, 8));
    EXPECT_EQ(p.format(), QImage::Format_ARGB32);
    EXPECT_EQ(p.pixel(0, 0), qRgb(70, 50, 35));
    EXPECT_EQ(p.pixel(7, 7), qRgb(235, 200, 155));
    const QRgb line = qRgb(0x19, 0x19, 0x19);
    // A pixel takes the line colour when its right or lower neighbour has another layer. The line
    // is thus one pixel wide and lies on the left and upper side of the change, which is why (4,
    // 5) keeps its own colour.
    EXPECT_EQ(p.pixel(3, 5), line) << "left of the change";
    EXPECT_EQ(p.pixel(5, 3), line) << "above the change";
    EXPECT_EQ(p.pixel(3, 3), qRgb(70, 50, 35)) << "only diagonal to it";
    EXPECT_EQ(p.pixel(4, 5), qRgb(235, 200, 155)) << "right of the change";

    // The palette runs over every layer.
    const QImage ramp = greyImage(256, 2, [](int x, int) { return x; });
    const QImage four = ImageLayers::preview(ramp, plain(ImageLayerOptions::ToneBands, 4), false);
    EXPECT_EQ(four.pixel(30, 0), qRgb(70, 50, 35));
    // Layer 1 of 0 to 3 lies a third of the way between the end colours: 70 + 55, 50 + 50 and 35 +
    // 40.
    EXPECT_EQ(four.pixel(100, 0), qRgb(125, 100, 75)) << "x = 1/3, truncated";
    EXPECT_EQ(four.pixel(255, 0), qRgb(235, 200, 155));

    // Edges drawn over the boundary only when asked for and protected.
    o.edgeThreshold = 40;
    const QImage edges = ImageLayers::preview(quarter, o, true);
    const QRgb blue = qRgb(0x5A, 0xAA, 0xFF);
    // The step of 150 greys gives a strength of (4 x 150) / 4 = 150 on both sides of the change,
    // well over 40. The blue is therefore two pixels wide and replaces the boundary line at (3,
    // 5).
    EXPECT_EQ(edges.pixel(3, 5), blue);
    EXPECT_EQ(edges.pixel(4, 5), blue);
    EXPECT_EQ(edges.pixel(1, 1), qRgb(70, 50, 35));
    EXPECT_EQ(ImageLayers::preview(quarter, o, false).pixel(3, 5), line);
    EXPECT_TRUE(ImageLayers::preview(QImage(), o, true).isNull());
}

TEST(ImageLayers, TheSteppedRelief)
{
    const QImage ramp = greyImage(256, 2, [](int x, int) { return x; });
    // A rise of 0 asks for the default, 0.5, as checked below; the 1.25 passed later is taken as
    // it is.
    const Pattern p = ImageLayers::toPattern(ramp, plain(ImageLayerOptions::ToneBands, 4), 0);
    ASSERT_TRUE(p.body && p.body->grid);
    EXPECT_EQ(p.name, QStringLiteral("Image Layers"));
    EXPECT_EQ(p.width(), 256);
    EXPECT_FLOAT_EQ(p.body->rise, 0.5f);
    EXPECT_EQ(p.body->depth, 4);
    // A cell holds its layer plus one, against a depth equal to the layer count. Even the lowest
    // layer thus has 1/4 of the height instead of none.
    EXPECT_EQ(p.body->grid[0], 1) << "layer 0 at a quarter";
    EXPECT_EQ(p.body->grid[255], 4);
    EXPECT_FLOAT_EQ(ImageLayers::toPattern(ramp, plain(ImageLayerOptions::ToneBands, 4), 1.25).body->rise,
                    1.25f);
    EXPECT_EQ(ImageLayers::toPattern(QImage(), ImageLayerOptions(), 1).body, nullptr);
}

TEST(ImageLayers, ARepaintedPictureIsSegmentedAfresh)
{
    // The preview and the relief of one picture share a segmentation; a
    // picture changed in place must not get the old one.
    QImage picture = greyImage(16, 16, [](int, int) { return 30; });
    const ImageLayerOptions o = plain(ImageLayerOptions::ToneBands, 2);
    EXPECT_EQ(largestLabel(ImageLayers::segment(picture, o)), 0);
    // These first calls must come before the repaint, so that there is an earlier segmentation
    // that could wrongly be reused.
    EXPECT_EQ(ImageLayers::toPattern(picture, o, 1).body->grid[0], 1);
    // Size and options stay the same and only the pixels change: 220 falls in the upper of the two
    // bands, where 30 was in the lower.
    picture.fill(220);
    EXPECT_EQ(largestLabel(ImageLayers::segment(picture, o)), 1);
    EXPECT_EQ(ImageLayers::toPattern(picture, o, 1).body->grid[0], 2);
    EXPECT_EQ(ImageLayers::preview(picture, o, false).pixel(8, 8), qRgb(235, 200, 155));
}

TEST(ImageLayers, EdgesAndDistances)
{
    const QImage step = greyImage(6, 4, [](int x, int) { return x < 3 ? 0 : 200; });
    const QImage e = ImageLayers::edgeMap(step);
    ASSERT_EQ(e.size(), QSize(6, 4));
    EXPECT_EQ(label(e, 2, 1), 200) << "(4 x 200) / 4";
    EXPECT_EQ(label(e, 0, 1), 0) << "the outer columns stay 0";
    EXPECT_EQ(label(e, 2, 0), 0) << "the outer rows stay 0";
    EXPECT_EQ(label(e, 4, 2), 0);
    // A 2 x 2 picture has no inner pixel, so the map is 0 throughout despite the contrast.
    EXPECT_EQ(label(ImageLayers::edgeMap(greyImage(2, 2, [](int x, int) { return x * 255; })), 1, 1), 0);

    const QImage dot = greyImage(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 0 : 9; });
    // A straight step costs 3 and a diagonal one 4, counted to the nearest pixel of value 0. The
    // list runs row by row, so d[6] is (1, 1), one diagonal away, d[0] is two diagonals away (8)
    // and d[2] two straight steps (6).
    const QList<int> d = ImageLayers::distanceTransform(dot);
    ASSERT_EQ(d.size(), 25);
    EXPECT_EQ(d[12], 0);
    EXPECT_EQ(d[11], 3);
    EXPECT_EQ(d[6], 4);
    EXPECT_EQ(d[0], 8);
    EXPECT_EQ(d[2], 6);
    const QList<int> none = ImageLayers::distanceTransform(greyImage(3, 3, [](int, int) { return 1; }));
    // Without a pixel of value 0 there is nothing to measure from, and each entry holds this one
    // huge value. Code using the distances must not take it for a real depth.
    EXPECT_EQ(none, QList<int>(9, 268435456));
    // Another format is read as grey.
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(0, 0, 0));
    rgb.setPixel(1, 0, qRgb(255, 255, 255));
    EXPECT_EQ(ImageLayers::distanceTransform(rgb), (QList<int>{0, 3}));
}

TEST(ImageLayers, MethodNames)
{
    EXPECT_EQ(ImageLayers::methodName(ImageLayerOptions::ToneBands), QStringLiteral("Tone bands (even)"));
    EXPECT_EQ(ImageLayers::methodName(ImageLayerOptions::ToneClusters),
              QStringLiteral("Tone clusters (automatic)"));
    EXPECT_EQ(ImageLayers::methodName(ImageLayerOptions::ShapeDepth), QStringLiteral("Shape depth (domed)"));
    // A value outside the enumeration gets the name of the tone clusters.
    EXPECT_EQ(ImageLayers::methodName(ImageLayerOptions::Method(7)),
              QStringLiteral("Tone clusters (automatic)"));
}
