// Layer elements: the element maps, snapping onto the relief, the measure
// against the relief and the cut-or-engrave judgement.
#include "generators/LayerElements.h"

#include "MemoryLimit.h"
#include "patterns/Pattern.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

QImage blank(int w, int h, int value = 0)
{
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(value);
    return mask;
}

void setRect(QImage& mask, QRect r, int value = 255)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            mask.scanLine(y)[x] = uchar(value);
}

// A relief of w x h cells whose heights come from `height(x, y)`, rise 1 in.
template <typename F>
Pattern reliefOf(int w, int h, F height)
{
    std::vector<float> cells(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cells[size_t(y) * w + x] = float(height(x, y));
    Pattern p(QString(), w, h, cells.data(), 1000, 0, 0, 0, 0);
    p.setRise(1.0f);
    return p;
}

LayerElement elementOf(const QImage& mask, int id = 0)
{
    LayerElement e;
    e.id = id;
    e.name = QStringLiteral("e%1").arg(id);
    e.mask = mask;
    return e;
}

} // namespace

TEST(LayerElementMaps, ColourCounts)
{
    struct Case {
        int colours;
        int elements;
    } cases[] = {{64, 63}, {65, 0}, {1, 0}};
    for (const Case& c : cases) {
        QImage picture(c.colours, 3, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 0));
        for (int x = 0; x < c.colours; ++x)
            picture.setPixel(x, 1, qRgb(x * 3, 10, 20));
        // The border's commonest colour is the background.
        for (int x = 0; x < c.colours; ++x) {
            picture.setPixel(x, 0, qRgb(0, 10, 20));
            picture.setPixel(x, 2, qRgb(0, 10, 20));
        }
        EXPECT_EQ(LayerElements::fromIndexedImage(picture).size(), c.elements) << c.colours;
    }
    EXPECT_TRUE(LayerElements::fromIndexedImage(QImage()).isEmpty());
}

TEST(LayerElementMaps, WhiteBorderWithAFrameLineKeepsWhite)
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        picture.setPixel(0, y, qRgb(0, 0, 0));
    const QList<LayerElement> elements = LayerElements::fromIndexedImage(picture);
    ASSERT_EQ(elements.size(), 1);
    EXPECT_EQ(elements[0].color, QColor(Qt::black));
    EXPECT_EQ(elements[0].name, QStringLiteral("Element 1"));
    EXPECT_EQ(elements[0].mask.pixelColor(0, 5).red(), 255);
    EXPECT_EQ(elements[0].mask.pixelColor(5, 5).red(), 0);
}

TEST(LayerElementMaps, LabelsSkipAMissingBand)
{
    QImage labels = blank(4, 2, 0);
    setRect(labels, QRect(2, 0, 2, 2), 2);
    const QList<LayerElement> elements = LayerElements::fromSegmentation(labels, 3);
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(elements[0].name, QStringLiteral("Band 1"));
    EXPECT_EQ(elements[0].id, 0);
    EXPECT_EQ(elements[1].name, QStringLiteral("Band 3"));
    EXPECT_EQ(elements[1].id, 1);
    EXPECT_TRUE(LayerElements::fromSegmentation(labels, 0).isEmpty());
}

TEST(LayerElementMaps, ReliefRegions)
{
    // Two cells of the same level meeting only at a corner are two regions.
    const Pattern corner = reliefOf(2, 2, [](int x, int y) { return x == y ? 1000 : 0; });
    int w = 0, h = 0;
    QList<LevelRegion> regions = LayerElements::reliefLevelMap(corner, 4, 1, &w, &h);
    EXPECT_EQ(regions.size(), 2);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(regions[0].level, 3) << "the maximum lies in the top level";

    EXPECT_TRUE(LayerElements::fromRelief(reliefOf(3, 3, [](int, int) { return 0; }), 4, 1, 0).isEmpty());

    // Three plateaus of 6, 4 and 2 cells.
    const Pattern steps = reliefOf(12, 1, [](int x, int) { return x < 6 ? 250 : x < 10 ? 600 : 1000; });
    const QList<LayerElement> all = LayerElements::fromRelief(steps, 4, 1, 0);
    EXPECT_EQ(all.size(), 3);
    const QList<LayerElement> two = LayerElements::fromRelief(steps, 4, 1, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].name, QStringLiteral("Level 2 piece 1"));
    EXPECT_EQ(two[1].name, QStringLiteral("Level 3 piece 2"));
}

TEST(LayerElementMaps, SnapToRelief)
{
    // One region of 10 cells (a 10 x 1 plateau).
    const Pattern plateau = reliefOf(10, 1, [](int, int) { return 1000; });
    struct Case {
        int covered; // cells of the region on the first mask
        int secondCovered;
        int winner; // -1 none
    } cases[] = {{5, 0, 0}, {4, 0, -1}, {5, 5, 0}};
    for (const Case& c : cases) {
        QImage first = blank(10, 1), second = blank(10, 1);
        setRect(first, QRect(0, 0, c.covered, 1));
        if (c.secondCovered)
            setRect(second, QRect(10 - c.secondCovered, 0, c.secondCovered, 1));
        QList<LayerElement> elements{elementOf(first, 0), elementOf(second, 1)};
        const int count = LayerElements::snapToRelief(elements, plateau, 4, 1);
        if (c.winner < 0) {
            EXPECT_EQ(count, 2) << c.covered << ": unchanged";
            EXPECT_EQ(elements[0].mask, first);
        } else {
            ASSERT_EQ(count, 1);
            EXPECT_EQ(elements[0].id, c.winner);
            EXPECT_EQ(elements[0].mask, blank(10, 1, 255)) << "the whole region";
            EXPECT_FALSE(elements[0].measured);
        }
    }
}

TEST(LayerElementMeasure, EmptyMaskStaysUnmeasuredAndKeepsItsRole)
{
    QList<LayerElement> elements{elementOf(blank(10, 10))};
    elements[0].role = LayerElement::Engrave;
    LayerElements::fuse(elements, reliefOf(10, 10, [](int, int) { return 500; }), LayerElementSpec());
    EXPECT_FALSE(elements[0].measured);
    EXPECT_FALSE(elements[0].classified);
    EXPECT_EQ(elements[0].role, LayerElement::Engrave);
    EXPECT_TRUE(elements[0].reason.isEmpty());
}

TEST(LayerElementMeasure, TheRimIsLeftOutOfWideElements)
{
    // Heights 100 on the rim of the square and 900 inside it; a 3-4 chamfer
    // gives distances 3, 6, 9 ... inward (4 and 6 diagonally), so a square
    // whose deepest pixel is 4 samples everything, one of 6 only its inside.
    struct Case {
        int side;
        int maxDistance;
        double height; // inches: 900 is the relief's top, 1 in
    } cases[] = {{2, 3, 100 / 900.0}, {3, 6, 1.0}};
    for (const Case& c : cases) {
        QImage mask = blank(10, 10);
        setRect(mask, QRect(2, 2, c.side, c.side));
        const Pattern relief = reliefOf(10, 10, [&](int x, int y) {
            const bool inside = x >= 2 && y >= 2 && x < 2 + c.side && y < 2 + c.side;
            const bool rim = x == 2 || y == 2 || x == 1 + c.side || y == 1 + c.side;
            if (x == 9 && y == 9)
                return 900;
            return inside && !rim ? 900 : (inside ? 100 : 0);
        });
        QList<LayerElement> elements{elementOf(mask)};
        LayerElements::measure(elements, relief);
        EXPECT_TRUE(elements[0].measured);
        EXPECT_EQ(elements[0].maxDistance, c.maxDistance) << c.side;
        EXPECT_EQ(elements[0].distanceCounts.size(), c.maxDistance + 2);
        EXPECT_EQ(elements[0].distanceCounts.last(), c.side * c.side);
        EXPECT_NEAR(elements[0].height, c.height, 1e-6) << c.side;
    }
}

TEST(LayerElementMeasure, EqualHeightsPutTheLargerLower)
{
    QImage small = blank(20, 20), large = blank(20, 20);
    setRect(small, QRect(0, 0, 3, 3));
    setRect(large, QRect(10, 10, 8, 8));
    QList<LayerElement> elements{elementOf(small, 0), elementOf(large, 1)};
    LayerElements::measure(elements, reliefOf(20, 20, [](int, int) { return 500; }));
    EXPECT_EQ(elements[1].stackOrder, 0);
    EXPECT_EQ(elements[0].stackOrder, 1);
}

TEST(LayerElementMeasure, AFullMaskIsMeasuredFromItsEdge)
{
    // Every pixel set: measured as if the design's surroundings were unset,
    // so the distances stay within the mask and the count table small.
    std::optional<MemoryLimit> limit;
    if (MemoryLimit::usable())
        limit.emplace(qint64(160) << 20);
    QList<LayerElement> elements{elementOf(blank(1000, 1000, 255))};
    LayerElements::measure(elements, Pattern());
    ASSERT_TRUE(elements[0].measured);
    EXPECT_EQ(elements[0].maxDistance, 1500);
    EXPECT_EQ(elements[0].distanceCounts.size(), 1502);
    EXPECT_EQ(elements[0].pixels, 1000000);
}

TEST(LayerElementClassify, RulesAndReasons)
{
    // A 200-pixel-wide design judged at 2 in: 100 pixels per inch.
    auto judged = [](QRect square, LayerElementSpec spec) {
        QImage mask = blank(200, 200);
        setRect(mask, square);
        QList<LayerElement> elements{elementOf(mask)};
        LayerElements::measure(elements, Pattern());
        LayerElements::classify(elements, spec);
        return elements[0];
    };
    LayerElementSpec spec;
    spec.width = 2;

    // Narrow: 9 pixels across is under 0.125 in.
    LayerElement narrow = judged(QRect(0, 0, 9, 150), spec);
    EXPECT_EQ(narrow.role, LayerElement::Engrave);
    EXPECT_EQ(narrow.reason, QStringLiteral("widest point %1\" is under the 0.125\" minimum")
                                 .arg(narrow.widest, 0, 'f', 3));
    // Small: 20 x 20 pixels is 0.04 sq in.
    LayerElement small = judged(QRect(50, 50, 20, 20), spec);
    EXPECT_EQ(small.role, LayerElement::Engrave);
    EXPECT_EQ(small.reason, QStringLiteral("area 0.040 sq\" is too small to handle and glue"));
    // Wide and big enough.
    LayerElement cut = judged(QRect(10, 10, 100, 100), spec);
    EXPECT_EQ(cut.role, LayerElement::Cut);
    EXPECT_EQ(cut.reason, QStringLiteral("%1\" at its widest, 1.00 sq\"").arg(cut.widest, 0, 'f', 3));
    // Mostly narrow: a share above the rule.
    LayerElementSpec strict = spec;
    strict.minFeature = 0.5;
    strict.maxNarrowShare = 0.3;
    LayerElement share = judged(QRect(10, 10, 60, 60), strict);
    EXPECT_EQ(share.role, LayerElement::Engrave);
    EXPECT_EQ(share.reason, QStringLiteral("%1% of it is narrower than 0.500\" and would break")
                                .arg(share.narrowShare * 100, 0, 'f', 0));
    // A share of 1.0 never engraves by share.
    strict.maxNarrowShare = 1.0;
    EXPECT_EQ(judged(QRect(10, 10, 60, 60), strict).role, LayerElement::Cut);

    // The widest point exactly at the minimum is not engraved.
    LayerElementSpec exact = spec;
    exact.minFeature = cut.widest;
    exact.maxNarrowShare = 1.0;
    EXPECT_EQ(judged(QRect(10, 10, 100, 100), exact).role, LayerElement::Cut);

    // No width: nothing judged, the role kept, the reason emptied.
    LayerElementSpec none = spec;
    none.width = 0;
    QImage mask = blank(200, 200);
    setRect(mask, QRect(0, 0, 9, 150));
    QList<LayerElement> elements{elementOf(mask)};
    elements[0].reason = QStringLiteral("old");
    elements[0].role = LayerElement::Engrave;
    LayerElements::fuse(elements, Pattern(), none);
    EXPECT_FALSE(elements[0].classified);
    EXPECT_EQ(elements[0].role, LayerElement::Engrave);
    EXPECT_TRUE(elements[0].reason.isEmpty());
}
