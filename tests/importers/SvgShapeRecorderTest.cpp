// What the recording paint device takes from Qt's SVG renderer: paint type and
// colour per shape, transformed cubic runs, closed subpaths, and nothing for
// hidden elements or text.
#include "SvgTestSupport.h"

#include "importers/SvgInputGuard.h"
#include "importers/SvgShapeRecorder.h"

#include <QPainter>

namespace svgtest {

namespace {

// The 1000 x 1000 view box of svgBox matches the document size, so points can be compared with the
// numbers written in `body`. A failed recording is only noted by EXPECT_TRUE and the image still
// comes back, so callers assert the number of shapes before they index into it.
SvgShapeImage recorded(const QByteArray& body)
{
    SvgShapeImage image;
    EXPECT_TRUE(SvgShapeRecorder::record(svgBox(body), &image));
    return image;
}

// `xy` is a flat list of x, y pairs: point 3 is xy[6] and xy[7]. The index isn't checked here, so
// `i` must stay below pointCount().
QPointF pointOf(const SvgShapeImage::SubPath& p, int i)
{
    return QPointF(p.xy[size_t(2 * i)], p.xy[size_t(2 * i + 1)]);
}

} // namespace

TEST(SvgShapeRecorder, BlackRectIsOneSolidClosedShapeOfLines)
{
    const SvgShapeImage image = recorded("<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" fill=\"#000000\"/>");
    ASSERT_EQ(image.shapes.size(), 1);
    const SvgShapeImage::Shape& s = image.shapes[0];
    EXPECT_EQ(s.paint, SvgShapeImage::SolidPaint);
    // The mask drops the top byte, so only the three colour bytes are compared.
    EXPECT_EQ(s.colour & 0xffffff, 0u);
    ASSERT_EQ(s.paths.size(), 1);
    const SvgShapeImage::SubPath& p = s.paths[0];
    EXPECT_TRUE(p.closed);
    // Four sides as cubics: a start and three points each.
    ASSERT_EQ(p.pointCount(), 13);
    // The top side runs from x = 10 to 40. As a cubic its two controls lie at the thirds, 20 and
    // 30, and point 3 is the next corner.
    EXPECT_EQ(pointOf(p, 0), QPointF(10, 20));
    EXPECT_EQ(pointOf(p, 1), QPointF(20, 20));
    EXPECT_EQ(pointOf(p, 2), QPointF(30, 20));
    EXPECT_EQ(pointOf(p, 3), QPointF(40, 20));
    // Point 12 is the end of the fourth cubic (3 x 4) and repeats the start, so a closed subpath
    // carries its first point twice as well as the flag.
    EXPECT_EQ(pointOf(p, 12), QPointF(10, 20));
}

TEST(SvgShapeRecorder, PaintTypesAndColourWithRedInTheLowestByte)
{
    const SvgShapeImage image = recorded(
        "<defs><linearGradient id=\"l\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" "
        "stop-color=\"blue\"/></linearGradient><radialGradient id=\"r\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\"><stop offset=\"0\" stop-color=\"red\"/>"
        "</radialGradient></defs>"
        "<rect width=\"5\" height=\"5\" fill=\"#ff8000\"/>"
        "<rect width=\"5\" height=\"5\" fill=\"url(#l)\"/>"
        "<rect width=\"5\" height=\"5\" fill=\"url(#r)\"/>"
        "<path d=\"M0 0 L 5 5\" fill=\"none\" stroke=\"black\"/>"
        "<rect width=\"5\" height=\"5\" fill=\"black\" stroke=\"black\"/>");
    // A filled and stroked element is one shape.
    ASSERT_EQ(image.shapes.size(), 5);
    EXPECT_EQ(image.shapes[0].paint, SvgShapeImage::SolidPaint);
    // #ff8000 is red ff, green 80, blue 00. With red in the lowest byte that reads 0x0080ff.
    EXPECT_EQ(image.shapes[0].colour & 0xffffff, 0x0080ffu);
    EXPECT_EQ(image.shapes[1].paint, SvgShapeImage::LinearPaint);
    EXPECT_EQ(image.shapes[2].paint, SvgShapeImage::RadialPaint);
    // A path with only a stroke still makes a shape, marked as having no fill paint.
    EXPECT_EQ(image.shapes[3].paint, SvgShapeImage::NoPaint);
    EXPECT_FALSE(image.shapes[3].paths[0].closed);
}

TEST(SvgShapeRecorder, TransformsAndUsesMoveThePoints)
{
    const SvgShapeImage image =
        recorded("<defs><rect id=\"a\" width=\"2\" height=\"2\"/></defs>"
                 "<g transform=\"translate(10,20) scale(2)\"><rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/></g>"
                 "<use href=\"#a\" x=\"100\"/><use href=\"#a\" x=\"200\" y=\"5\"/>");
    // The rect inside defs adds no shape of its own; the three are the grouped rect and one for
    // each use.
    ASSERT_EQ(image.shapes.size(), 3);
    // The scale applies before the translation: (1, 1) becomes (2 + 10, 2 + 20) = (12, 22). The
    // side's other end, x = 3, lands on 6 + 10 = 16.
    EXPECT_EQ(pointOf(image.shapes[0].paths[0], 0), QPointF(12, 22));
    EXPECT_EQ(pointOf(image.shapes[0].paths[0], 3), QPointF(16, 22));
    EXPECT_EQ(pointOf(image.shapes[1].paths[0], 0), QPointF(100, 0));
    EXPECT_EQ(pointOf(image.shapes[2].paths[0], 0), QPointF(200, 5));
}

TEST(SvgShapeRecorder, CurvesBecomeCubicRunsAndOnlyZCloses)
{
    const SvgShapeImage image = recorded("<path d=\"M0 0 Q 10 10 20 0 T 40 0\"/>"
                                         "<path d=\"M0 0 A 10 10 0 0 1 20 0 Z\"/>"
                                         "<path d=\"M0 0 L 10 0 L 10 10 M 20 20 L 30 20 L 30 30 Z\"/>");
    ASSERT_EQ(image.shapes.size(), 3);
    const SvgShapeImage::SubPath& quads = image.shapes[0].paths[0];
    // Q and T give one cubic each: 1 + 2 x 3 = 7 points.
    EXPECT_EQ(quads.pointCount(), 7);
    EXPECT_FALSE(quads.closed);
    // A quadratic's cubic controls lie two thirds of the way to its control.
    EXPECT_NEAR(quads.xy[2], 20.0 / 3, 1e-9);
    EXPECT_NEAR(quads.xy[3], 20.0 / 3, 1e-9);
    const SvgShapeImage::SubPath& arc = image.shapes[1].paths[0];
    EXPECT_GE(arc.pointCount(), 4);
    // How many cubics an arc is split into is left to Qt, so only the form is held: one start
    // point and then threes.
    EXPECT_EQ((arc.pointCount() - 1) % 3, 0);
    EXPECT_TRUE(arc.closed);
    // The second M starts a new subpath within the same shape, and the Z at the end closes that
    // one only.
    ASSERT_EQ(image.shapes[2].paths.size(), 2);
    EXPECT_FALSE(image.shapes[2].paths[0].closed);
    EXPECT_TRUE(image.shapes[2].paths[1].closed);
}

// The label ends up in the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Unseen {
    const char* label;
    const char* body;
};

class UnseenShapes : public ::testing::TestWithParam<Unseen> {};

TEST_P(UnseenShapes, RecordNothing)
{
    // The clean copy the reader paints leaves text out: a paint engine is
    // handed glyphs as filled paths, which would carve as outlines.
    QByteArray clean;
    QString error;
    ASSERT_EQ(SvgInputGuard::cleanCopy(svgBox(GetParam().body), true, &clean, &error), SvgInputGuard::Accepted);
    SvgShapeImage image;
    // Success is asserted first, since a refused drawing would also leave the list empty and prove
    // nothing about hidden elements.
    ASSERT_TRUE(SvgShapeRecorder::record(clean, &image));
    EXPECT_TRUE(image.shapes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Elements, UnseenShapes,
    ::testing::Values(Unseen{"displayNone", "<rect width=\"5\" height=\"5\" style=\"display:none\"/>"},
                      Unseen{"hiddenGroup", "<g display=\"none\"><rect width=\"5\" height=\"5\"/></g>"},
                      Unseen{"visibilityHidden", "<rect width=\"5\" height=\"5\" visibility=\"hidden\"/>"},
                      Unseen{"text", "<text x=\"10\" y=\"20\" font-size=\"12\">Oak</text>"},
                      Unseen{"picture", "<image width=\"5\" height=\"5\" href=\"data:image/png;base64,AAAA\"/>"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SvgShapeRecorder, PointsThatOverflowMarkTheImage)
{
    // Qt's SVG parser and its paths drop numbers that are not finite; a
    // finite point under a finite transform can still overflow.
    SvgShapeRecorder device(QSize(100, 100));
    {
        // The inner block destroys the painter, which ends painting on the device before its image
        // is read.
        QPainter painter(&device);
        painter.scale(1e300, 1e300);
        // The far corner maps to 1e10 x 1e300 = 1e310, past the largest double of about 1.8e308,
        // though the rectangle and the scale are both finite.
        painter.drawRect(QRectF(0, 0, 1e10, 1e10));
    }
    EXPECT_FALSE(device.image().finite);
}

TEST(SvgShapeRecorder, BytesTheRendererRefusesRecordNothing)
{
    SvgShapeImage image;
    // Called directly because `recorded` expects success. The first text is well-formed XML with
    // another root, the second stops inside a tag.
    EXPECT_FALSE(SvgShapeRecorder::record("<html><body/></html>", &image));
    EXPECT_FALSE(SvgShapeRecorder::record("<svg><rect", &image));
}

} // namespace svgtest
