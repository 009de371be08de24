// The attributes that place SVG geometry: transform lists, lengths and view
// boxes, against images of points worked out by hand.
#include "importers/SvgGeometryAttributes.h"

#include <gtest/gtest.h>

namespace {

namespace G = SvgGeometryAttributes;

// For the rows with ok false the expected image is (1, 2) itself: a list that fails to parse must
// leave the identity.
struct TransformCase {
    // Becomes the suffix of the test's name, so it has to be unique in its table and made of
    // letters, digits and underscores.
    const char* label;
    const char* text;
    bool ok;
    // The image of the point (1, 2).
    double x, y;
};

class SvgTransformList : public ::testing::TestWithParam<TransformCase> {};

TEST_P(SvgTransformList, MapsAsTheFunctionsSay)
{
    const TransformCase& c = GetParam();
    // Deliberately not the identity: left as it is, it would send (1, 2) to (6, 11). The rows that
    // expect (1, 2) therefore show that the transform is overwritten, for an empty list and for a
    // failed one.
    QTransform t(5, 0, 0, 5, 1, 1);
    EXPECT_EQ(G::transformList(QString::fromLatin1(c.text), &t), c.ok);
    const QPointF p = t.map(QPointF(1, 2));
    // The rotations and skews go through trigonometric functions, so the images are compared with
    // a tolerance.
    EXPECT_NEAR(p.x(), c.x, 1e-12);
    EXPECT_NEAR(p.y(), c.y, 1e-12);
}

// Worked rows: matrix(1 2 3 4 5 6) gives x = 1*1 + 3*2 + 5 = 12 and y = 2*1 + 4*2 + 6 = 16.
// rotate(90 1 1) takes (1, 2) to (0, 1) relative to the centre, turns that to (-1, 0) and moves it
// back to (0, 1). goodThenBad would give (2, 4) if the scale read before the error were kept.
INSTANTIATE_TEST_SUITE_P(
    Lists, SvgTransformList,
    ::testing::Values(TransformCase{"empty", "", true, 1, 2}, TransformCase{"translateX", "translate(10)", true, 11, 2},
                      TransformCase{"translate", " translate( 10 , 20 ) ", true, 11, 22},
                      TransformCase{"scaleUniform", "scale(2)", true, 2, 4},
                      TransformCase{"scale", "scale(2 3)", true, 2, 6},
                      TransformCase{"rotate", "rotate(90)", true, -2, 1},
                      TransformCase{"rotateAboutAPoint", "rotate(90 1 1)", true, 0, 1},
                      TransformCase{"skewX", "skewX(45)", true, 3, 2}, TransformCase{"skewY", "skewY(45)", true, 1, 3},
                      TransformCase{"matrix", "matrix(1 2 3 4 5 6)", true, 12, 16},
                      TransformCase{"matrixWithCommas", "matrix(1,2,3,4,5,6)", true, 12, 16},
                      // A list applies from its last function to its first.
                      TransformCase{"scaleThenMove", "translate(10 0) scale(2)", true, 12, 4},
                      TransformCase{"moveThenScale", "scale(2),translate(10,0)", true, 22, 4},
                      TransformCase{"moveThenTurn", "rotate(90)translate(1 0)", true, -2, 2},
                      TransformCase{"unclosed", "translate(1", false, 1, 2},
                      TransformCase{"noArguments", "scale()", false, 1, 2},
                      TransformCase{"tooManyArguments", "skewX(1 2)", false, 1, 2},
                      TransformCase{"unknownFunction", "shear(1)", false, 1, 2},
                      TransformCase{"overflow", "translate(1e999)", false, 1, 2},
                      TransformCase{"goodThenBad", "scale(2) rotate(", false, 1, 2}),
    [](const auto& info) { return std::string(info.param.label); });

// Two opposite corners are enough to pin the scale and the offset on each axis, as long as the
// mapping neither turns nor skews.
struct ViewBoxCase {
    const char* label;
    const char* preserve;
    // The images of the view box's corners (0, 0) and (10, 20) on a 100 x
    // 100 viewport at (0, 0).
    double x0, y0, x1, y1;
};

class SvgViewBox : public ::testing::TestWithParam<ViewBoxCase> {};

TEST_P(SvgViewBox, MapsOntoTheViewport)
{
    const ViewBoxCase& c = GetParam();
    const QTransform t =
        G::viewBoxToViewport(QRectF(0, 0, 10, 20), QString::fromLatin1(c.preserve), 0, 0, 100, 100);
    EXPECT_NEAR(t.map(QPointF(0, 0)).x(), c.x0, 1e-12);
    EXPECT_NEAR(t.map(QPointF(0, 0)).y(), c.y0, 1e-12);
    EXPECT_NEAR(t.map(QPointF(10, 20)).x(), c.x1, 1e-12);
    EXPECT_NEAR(t.map(QPointF(10, 20)).y(), c.y1, 1e-12);
}

// The viewport allows a scale of 100 / 10 = 10 across and 100 / 20 = 5 down. Meeting takes the
// smaller, so the box becomes 50 x 100 and the 50 left over across is split by the alignment: 0,
// 25 or 50 on the left. Slicing takes the larger, giving 100 x 200, and YMax pushes the surplus
// 100 above the top, hence y0 = -100. "none" uses both scales.
INSTANTIATE_TEST_SUITE_P(Aspects, SvgViewBox,
                         ::testing::Values(ViewBoxCase{"defaultMeetsInTheMiddle", "", 25, 0, 75, 100},
                                           ViewBoxCase{"minCorner", "xMinYMin meet", 0, 0, 50, 100},
                                           ViewBoxCase{"maxCorner", "xMaxYMax", 50, 0, 100, 100},
                                           ViewBoxCase{"stretched", "none", 0, 0, 100, 100},
                                           ViewBoxCase{"sliceAtTheBottom", "xMaxYMax slice", 0, -100, 100, 100}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SvgGeometryAttributes, NestedViewportMapsItsBoxOntoItsPlace)
{
    // A 24-unit view box shown 48 units wide at (8, 8): a circle of radius
    // 12 about (12, 12) becomes one of radius 24 about (32, 32).
    QXmlStreamAttributes a;
    a.append(QStringLiteral("x"), QStringLiteral("8"));
    a.append(QStringLiteral("y"), QStringLiteral("8"));
    a.append(QStringLiteral("width"), QStringLiteral("48"));
    a.append(QStringLiteral("height"), QStringLiteral("48"));
    a.append(QStringLiteral("viewBox"), QStringLiteral("0 0 24 24"));
    // Read and written by the call: it goes in as the parent's viewport size and comes back as the
    // view box's own size, 24 x 24.
    QSizeF size(128, 64);
    const QTransform t = G::viewport(a, false, &size);
    EXPECT_EQ(t.map(QPointF(12, 12)), QPointF(32, 32));
    EXPECT_EQ(t.map(QPointF(24, 12)), QPointF(56, 32));
    EXPECT_EQ(size, QSizeF(24, 24));
    // Without a size it fills the parent's viewport, and percentages measure
    // against it.
    QXmlStreamAttributes half;
    // 50% of the parent's 128 is 64, and the missing height takes the full 64, so the 10-unit box
    // scales by 6.4 and its corner lands on (64, 64).
    half.append(QStringLiteral("width"), QStringLiteral("50%"));
    half.append(QStringLiteral("viewBox"), QStringLiteral("0 0 10 10"));
    // Set again because the call above replaced it with the nested size.
    size = QSizeF(128, 64);
    EXPECT_EQ(G::viewport(half, false, &size).map(QPointF(10, 10)), QPointF(64, 64));
}

TEST(SvgGeometryAttributes, LengthsAndDisplay)
{
    double v = -1;
    EXPECT_TRUE(G::length(u"12", 0, &v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(G::length(u" 1in ", 0, &v));
    EXPECT_EQ(v, 96);
    // 25.4 mm is one inch, so 96 again, but reached through a division that may round.
    EXPECT_TRUE(G::length(u"25.4mm", 0, &v));
    EXPECT_NEAR(v, 96, 1e-12);
    // The second argument is what a percentage is measured against; the other calls pass 0 as they
    // do not need it.
    EXPECT_TRUE(G::length(u"50%", 80, &v));
    EXPECT_EQ(v, 40);
    EXPECT_FALSE(G::length(u"3em", 0, &v));
    // Empty text is refused, not read as 0.
    EXPECT_FALSE(G::length(u"", 0, &v));

    QXmlStreamAttributes a;
    EXPECT_FALSE(G::notDisplayed(a));
    // The declaration counts although it is not the first and has spaces around its name and
    // value.
    a.append(QStringLiteral("style"), QStringLiteral("fill:red; display : none"));
    EXPECT_TRUE(G::notDisplayed(a));
    QXmlStreamAttributes shown;
    // The "none" here belongs to fill, so finding that word somewhere in the style must not hide
    // the element.
    shown.append(QStringLiteral("style"), QStringLiteral("display:inline;fill:none"));
    shown.append(QStringLiteral("display"), QStringLiteral("block"));
    EXPECT_FALSE(G::notDisplayed(shown));
}

} // namespace
