// What judged layer elements become: parts for the stack, mirror twins, the
// overlay picture and the report.
#include "generators/LayerElements.h"

#include "board/LayerSlice.h"
#include "generators/LayerSlicer.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// QRect's right() and bottom() are inclusive, so {2, 2, 8, 8} sets pixels 2 to 9. A rectangle of
// size 0 ends at -1 and sets nothing, which is how the tests make an empty mask. Nothing is
// clipped, so the rectangle must lie inside the picture.
QImage maskOf(int w, int h, QRect inside)
{
    QImage mask(w, h, QImage::Format_Grayscale8);
    // A new QImage has undefined contents, so the pixels outside the rectangle must be cleared
    // first.
    mask.fill(0);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            mask.scanLine(y)[x] = 255;
    return mask;
}

// Only these fields are set; measurements and colour keep their defaults, so tests that need them
// fill them in.
LayerElement element(int id, const QImage& mask, LayerElement::Role role = LayerElement::Cut, int stack = 0)
{
    LayerElement e;
    e.id = id;
    e.name = QStringLiteral("wing");
    e.mask = mask;
    e.role = role;
    e.stackOrder = stack;
    return e;
}

// Each cell has the same height, 500, so differences in a result come from the masks alone.
Pattern flat(int w, int h)
{
    std::vector<float> cells(size_t(w) * h, 500.0f);
    Pattern p(QString(), w, h, cells.data(), 1000, 0, 0, 0, 0);
    p.setRise(1.0f);
    return p;
}

} // namespace

TEST(LayerElementParts, AllEngravedGivesTheFirstError)
{
    QString error;
    const QList<LayerElement> engraved{element(0, maskOf(20, 20, {2, 2, 8, 8}), LayerElement::Engrave)};
    // An empty list must give the same message as a list in which everything is engraved, since
    // neither leaves a part to cut.
    for (const QList<LayerElement>& list : {engraved, QList<LayerElement>{}}) {
        QList<LayerSlice> parts = LayerElements::sliceParts(flat(20, 20), list, LayerSliceSpec{0.125}, 0, 0, &error);
        EXPECT_TRUE(parts.isEmpty());
        EXPECT_EQ(error, QStringLiteral("Every element is being engraved, so there are no parts to cut. Make the "
                                        "design bigger, or set an element to Cut by hand."));
    }
}

TEST(LayerElementParts, AnElementWithoutASliceKeepsTheHeightsConsecutive)
{
    // The middle one's mask is empty: its footprint slices to nothing.
    const QList<LayerElement> list{
        element(0, maskOf(40, 40, {2, 2, 10, 10}), LayerElement::Cut, 0),
        element(1, maskOf(40, 40, {0, 0, 0, 0}), LayerElement::Cut, 1),
        element(2, maskOf(40, 40, {20, 20, 10, 10}), LayerElement::Cut, 2),
    };
    LayerSliceSpec spec;
    spec.thickness = 0.25;
    QList<LayerSlice> parts = LayerElements::sliceParts(flat(40, 40), list, spec, 0, 0, nullptr);
    // The indexing below relies on both parts being there, so the test stops here if the count is
    // wrong.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_DOUBLE_EQ(parts[0].z, 0);
    // The last element has stack order 2 but rests at 0.25, one thickness up, and not at 0.5.
    // Heights count the parts actually made, so the skipped element leaves no gap.
    EXPECT_DOUBLE_EQ(parts[1].z, 0.25);
    // The caller has to release the slices it was given.
    LayerSlicer::free(parts);
}

TEST(LayerElementParts, FootprintAndMaskedRelief)
{
    const Pattern relief = flat(10, 10);
    // Columns 0 to 4 are set, so x = 2 is inside the mask and x = 7 outside.
    const LayerElement half = element(0, maskOf(10, 10, {0, 0, 5, 10}));
    const Pattern foot = LayerElements::maskFootprint(relief, half);
    // The footprint drops the relief: each covered cell becomes 1 at a depth of 1, whatever its
    // height was. The masked pattern below keeps the 500 instead.
    EXPECT_EQ(foot.body->cell(2, 2), 1.0f);
    EXPECT_EQ(foot.body->cell(7, 2), 0.0f);
    EXPECT_EQ(foot.body->depth, 1);
    const Pattern masked = LayerElements::maskedPattern(relief, half);
    EXPECT_EQ(masked.body->cell(2, 2), 500.0f);
    EXPECT_EQ(masked.body->cell(7, 2), 0.0f);
    EXPECT_EQ(relief.body->cell(7, 2), 500.0f) << "the source keeps its heights";
    // No mask: the copy as it was.
    const Pattern same = LayerElements::maskFootprint(relief, element(1, QImage()));
    EXPECT_EQ(same.body->cell(7, 2), 500.0f);
    EXPECT_EQ(same.body->depth, relief.body->depth);
}

TEST(LayerElementParts, MirrorTwins)
{
    // Symmetric: its mirror is itself.
    QList<LayerElement> symmetric{element(0, maskOf(20, 10, {5, 2, 10, 6}))};
    // In a picture 20 wide, column x mirrors to 19 - x. Columns 5 to 14 map onto themselves, while
    // 1 to 5 in the cases below map to 14 to 18.
    EXPECT_EQ(LayerElements::mirrorMissing(symmetric, true), 0);
    // A left wing with its right wing present.
    QList<LayerElement> pair{element(0, maskOf(20, 10, {1, 2, 5, 6})), element(1, maskOf(20, 10, {14, 2, 5, 6}))};
    EXPECT_EQ(LayerElements::mirrorMissing(pair, true), 0);
    // A lone left wing.
    QList<LayerElement> lone{element(0, maskOf(20, 10, {1, 2, 5, 6}), LayerElement::Engrave)};
    // Must run before the call with true, which appends the twin to this same list.
    EXPECT_EQ(LayerElements::mirrorMissing(lone, false), 0);
    ASSERT_EQ(LayerElements::mirrorMissing(lone, true), 1);
    EXPECT_EQ(lone[1].name, QStringLiteral("wing (mirrored)"));
    EXPECT_EQ(lone[1].role, LayerElement::Engrave);
    EXPECT_EQ(lone[1].id, 1);
    EXPECT_EQ(lone[1].mask, maskOf(20, 10, {14, 2, 5, 6}));

    // An empty mask has no pixels to be covered; it counts as fully covered, so there is no
    // division by zero.
    EXPECT_DOUBLE_EQ(LayerElements::maskCoverage(maskOf(5, 5, {0, 0, 0, 0}), {}), 1.0);
}

TEST(LayerElementParts, OverlayPixels)
{
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QList<LayerElement> elements{element(0, maskOf(10, 10, {0, 0, 5, 5})), element(1, maskOf(10, 10, {5, 5, 5, 5}))};
    // One channel of `over` at `alpha` on white.
    auto mix = [](int over, int alpha) { return qRound((over * alpha + 255 * (255 - alpha)) / 255.0); };
    const QColor hue0 = QColor::fromHsv(0, 210, 235);
    const QColor hue1 = QColor::fromHsv(137, 210, 235);

    // No pick: fills at 90, outlines at 200, the picture not darkened.
    QImage shown = LayerElements::overlay(picture, elements, false, -1);
    // (2, 2) lies inside element 0 and shows the fill, while (0, 2) is on its border and shows the
    // outline. The tolerance of 2 allows for rounding in the blending.
    EXPECT_NEAR(shown.pixelColor(2, 2).red(), mix(hue0.red(), 90), 2);
    EXPECT_NEAR(shown.pixelColor(0, 2).red(), mix(hue0.lighter(115).red(), 200), 2);
    EXPECT_NEAR(shown.pixelColor(7, 7).green(), mix(hue1.green(), 90), 2);
    EXPECT_EQ(shown.pixelColor(8, 1), QColor(Qt::white));

    // Element 1 picked: the picture darkened by 110, it filled at 165.
    shown = LayerElements::overlay(picture, elements, false, 1);
    // White under black at alpha 110 leaves 255 - 110 = 145.
    const int dark = qRound(255 * (255 - 110) / 255.0);
    EXPECT_NEAR(shown.pixelColor(8, 1).red(), dark, 2);
    EXPECT_NEAR(shown.pixelColor(2, 2).red(), dark, 2) << "the others get no fill";

    // By role: Cut is blue whatever its own colour.
    elements[0].color = Qt::green;
    shown = LayerElements::overlay(picture, elements, true, -1);
    EXPECT_NEAR(shown.pixelColor(2, 2).blue(), mix(230, 90), 2);
    EXPECT_TRUE(LayerElements::overlay(QImage(), elements, true, -1).isNull());

    // Hues by id.
    EXPECT_EQ(QColor::fromHsv((2 * 137) % 360, 210, 235).hue(), 274);
}

TEST(LayerElementParts, SummaryLines)
{
    LayerElementSpec spec;
    // With no elements the report is just the header line, including its line break.
    EXPECT_EQ(LayerElements::summary({}, spec), QStringLiteral("output 12.00\" wide, min feature 0.125\", min part 0.050 sq\"\n"));
    LayerElement e = element(0, QImage());
    // The name contains a place marker on purpose. If it were inserted before other values with
    // QString::arg, a later value would replace the %1; it has to come out unchanged.
    e.name = QStringLiteral("bird %1");
    e.stackOrder = 3;
    e.height = 0.25;
    e.topHeight = 0.5;
    e.area = 1.5;
    e.widest = 0.75;
    e.reason = QStringLiteral("fine");
    // Section 0 is the header, so section 1 is the row of the first element.
    EXPECT_EQ(LayerElements::summary({e}, spec).section(QLatin1Char('\n'), 1, 1),
              QStringLiteral("  # 3 bird %1             h= 0.250\" (max  0.500\")    1.500 sq\"  widest  0.750\"  Cut      [fine]"));
    // An unknown role is named like Cut.
    EXPECT_EQ(LayerElements::roleName(LayerElement::Role(7)), QStringLiteral("Cut"));
}
