// The basic shapes: circles and ellipses of four arcs, rectangles held square
// by angle constraints or with Bezier corners, lines, polygons and polylines.
#include "SvgTestSupport.h"

#include "constraints/Constraint.h"

#include <QSet>

#include <cmath>

namespace svgtest {

namespace {

// Walks every vertex, not just the outline points, and gathers the constraints in a set: one that
// is listed by several vertices counts once. Inactive constraints are left out.
int angleConstraints(const Carving* c)
{
    QSet<const Constraint*> seen;
    for (const Vertex* v : c->vertices())
        for (int i = 0; i < v->constraints.count; ++i) {
            const Constraint* k = v->constraints.at(i);
            if (k->kind == Constraint::Angle && k->isActive())
                seen.insert(k);
        }
    return int(seen.size());
}

// Gives the first carving of that name, or null when there is none, so callers assert the result
// before using it.
Carving* named(const QList<Carving*>& list, const char* name)
{
    for (Carving* c : list)
        if (c->name == QLatin1String(name))
            return c;
    return nullptr;
}

} // namespace

TEST_F(SvgBoard, CircleIsFourArcsAboutItsCentre)
{
    ASSERT_TRUE(importText(svg("<circle cx=\"50\" cy=\"40\" r=\"20\"/>")));
    Carving* c = named(carvings(), "circle");
    ASSERT_NE(c, nullptr);
    const QList<Vertex*> v = outline(c);
    ASSERT_EQ(v.size(), 5);
    const double s = importer->scale;
    // Drawing to board: take off the origin, multiply by the scale, add the offset. The three
    // values are read from the importer after the import, and lengths such as the radius need the
    // scale alone.
    const double mx = (50 - importer->origin.x) * s + importer->offset.x;
    const double my = (40 - importer->origin.y) * s + importer->offset.y;
    // Five outline points make four arcs. The loop covers the four that begin an arc; the fifth
    // repeats the first, which is why the carving needs no autoClose.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i]->form, Vertex::ArcForm);
        const D<double> centre = v[i]->center();
        EXPECT_NEAR(centre.dx, mx, 1e-6);
        EXPECT_NEAR(centre.dy, my, 1e-6);
        EXPECT_NEAR(std::hypot(v[i]->x() - mx, v[i]->y() - my), 20 * s, 1e-6);
    }
    EXPECT_NEAR(v[4]->x(), v[0]->x(), 1e-9);
    EXPECT_TRUE(v[4]->keepAspect);
    EXPECT_FALSE(v[4]->allowX);
    EXPECT_DOUBLE_EQ(c->_aspectRatio, 1.0);
    EXPECT_FALSE(c->autoClose);
    EXPECT_TRUE(c->selected);
}

TEST_F(SvgBoard, EllipseIsFourBezierQuartersThroughItsEnds)
{
    ASSERT_TRUE(importText(svg("<ellipse cx=\"50\" cy=\"40\" rx=\"30\" ry=\"10\"/>")));
    Carving* c = named(carvings(), "ellipse");
    ASSERT_NE(c, nullptr);
    const QList<Vertex*> v = outline(c);
    ASSERT_EQ(v.size(), 4);
    const double s = importer->scale;
    // Points 0 and 2 are the ends of the long axis, 2 x 30 = 60 apart, and points 1 and 3 those of
    // the short one, 2 x 10 = 20. The differences are signed, so they also fix where the outline
    // starts and which way it runs. Four points are enough here because autoClose supplies the
    // last quarter.
    EXPECT_NEAR(v[0]->x() - v[2]->x(), 60 * s, 1e-6);
    EXPECT_NEAR(v[1]->y() - v[3]->y(), 20 * s, 1e-6);
    for (Vertex* q : v)
        EXPECT_EQ(q->form, Vertex::BezierForm);
    EXPECT_TRUE(c->autoClose);
}

TEST_F(SvgBoard, SquareCorneredRectHasFourRightAngles)
{
    ASSERT_TRUE(importText(svg("<rect x=\"10\" y=\"10\" width=\"40\" height=\"40\"/>"
                               "<rect x=\"60\" y=\"10\" width=\"40\" height=\"20\"/>")));
    ASSERT_EQ(carvings().size(), 2);
    for (Carving* c : carvings()) {
        EXPECT_EQ(angleConstraints(c), 4);
        EXPECT_EQ(outline(c).size(), 4);
        EXPECT_TRUE(c->autoClose);
    }
    // Only the square keeps its aspect when dragged.
    Carving* square = carvings()[0];
    // The carvings are expected in the order of the drawing, so index 0 is the 40 x 40 rect and
    // index 1 the 40 x 20 one.
    EXPECT_DOUBLE_EQ(square->_aspectRatio, 1.0);
    for (Vertex* v : square->vertices()) {
        // The midpoints carry the flag as well as the corners; other vertex types are not checked.
        if (v->vertexType == Vertex::OutlinePoint || v->vertexType == Vertex::MidPoint) {
            EXPECT_TRUE(v->keepAspect);
        }
    }
    for (Vertex* v : outline(carvings()[1]))
        EXPECT_FALSE(v->keepAspect);
    // The corners are where the drawing put them.
    const QList<Vertex*> v = outline(square);
    const double s = importer->scale;
    // Points 0 and 2 are opposite corners, with point 0 at the smaller x and y.
    EXPECT_NEAR(v[2]->x() - v[0]->x(), 40 * s, 1e-6);
    EXPECT_NEAR(v[2]->y() - v[0]->y(), 40 * s, 1e-6);
}

TEST_F(SvgBoard, RoundedCornerIsOneCubicWithTheQuarterCircleHandle)
{
    ASSERT_TRUE(importText(svg("<rect x=\"0\" y=\"0\" width=\"40\" height=\"40\" rx=\"5\"/>")));
    ASSERT_EQ(carvings().size(), 1);
    Carving* c = carvings()[0];
    EXPECT_EQ(angleConstraints(c), 0);
    EXPECT_DOUBLE_EQ(c->_aspectRatio, 1.0);
    const QList<Vertex*> v = outline(c);
    ASSERT_EQ(v.size(), 8);
    const double s = importer->scale;
    // (sqrt(7) - 1) / 3 is about 0.5486, so a radius of 5 gives a handle of about 2.743 drawing
    // units before scaling.
    const double handle = (std::sqrt(7.0) - 1) / 3 * 5 * s;
    // Each corner takes two points: the even one begins the curve and the odd one ends it. The two
    // handles that face each other across the corner are measured; handles are offsets from their
    // vertex, so hypot gives their length.
    for (int i = 0; i < 8; i += 2) {
        EXPECT_EQ(v[i]->form, Vertex::BezierForm);
        EXPECT_NEAR(std::hypot(v[i]->nextHandle->x, v[i]->nextHandle->y), handle, 1e-6);
        EXPECT_NEAR(std::hypot(v[i + 1]->prevHandle->x, v[i + 1]->prevHandle->y), handle, 1e-6);
        EXPECT_FALSE(v[i]->keepAspect);
    }
    // The first corner runs from (35, 0) to (40, 5).
    EXPECT_NEAR(v[0]->x() - importer->offset.x, 35 * s, 1e-6);
    // The origin is left out of both checks, which works only while the drawing starts at (0, 0).
    EXPECT_NEAR(v[1]->y() - importer->offset.y, 5 * s, 1e-6);
    EXPECT_TRUE(c->autoClose);
}

TEST_F(SvgBoard, RoundedCornerWithOneRadiusTakesTheOther)
{
    ASSERT_TRUE(importText(svg("<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" ry=\"4\"/>")));
    ASSERT_EQ(carvings().size(), 1);
    const QList<Vertex*> v = outline(carvings()[0]);
    ASSERT_EQ(v.size(), 8);
    const double s = importer->scale;
    // With rx absent, a handle worked out from it could come out as not a number, so all eight
    // points are looked at and not just the first.
    for (Vertex* p : v) {
        EXPECT_TRUE(std::isfinite(p->x()) && std::isfinite(p->y()));
        EXPECT_TRUE(std::isfinite(p->nextHandle->x) && std::isfinite(p->prevHandle->y));
    }
    // rx takes ry's 4: the first corner starts 4 in from the right.
    EXPECT_NEAR(v[0]->x() - importer->offset.x, 36 * s, 1e-6);
}

TEST_F(SvgBoard, PolygonDropsItsRepeatedFirstPointAndCloses)
{
    ASSERT_TRUE(importText(svg("<polygon points=\"0,0 40,0 40,40 0,0\"/><polyline points=\"0 50,40 50 40 90 0 50\"/>")));
    Carving* polygon = named(carvings(), "polygon");
    Carving* polyline = named(carvings(), "polyline");
    ASSERT_NE(polygon, nullptr);
    ASSERT_NE(polyline, nullptr);
    // Four points are written but the last equals the first, which leaves three; autoClose draws
    // the side back.
    EXPECT_EQ(outline(polygon).size(), 3);
    EXPECT_TRUE(polygon->autoClose);
    // A polyline is never closed, even when it ends where it began.
    EXPECT_EQ(outline(polyline).size(), 4);
    EXPECT_FALSE(polyline->autoClose);
}

TEST_F(SvgBoard, PartialPointIsReportedOncePerPass)
{
    // The two points left of the polygon lie on one horizontal line, so the line element is what
    // gives this drawing a height.
    QString error;
    ASSERT_TRUE(importText(svg("<polygon points=\"0,0 40,0 40\"/><line x1=\"0\" y1=\"0\" x2=\"40\" y2=\"40\"/>"),
                           &error));
    // Run together, one from each pass.
    EXPECT_EQ(error, QStringLiteral("polygon: a partial point was ignoredpolygon: a partial point was ignored"));
    Carving* polygon = named(carvings(), "polygon");
    ASSERT_NE(polygon, nullptr);
    // Five numbers make two pairs; the fifth, 40, is dropped.
    EXPECT_EQ(outline(polygon).size(), 2);
}

TEST_F(SvgBoard, LineWithCoincidentEndsKeepsOneVertex)
{
    // The first line has no extent at all; the second gives the drawing a size to be scaled by.
    ASSERT_TRUE(importText(svg("<line x1=\"5\" y1=\"5\" x2=\"5\" y2=\"5\"/><line x1=\"0\" y1=\"0\" x2=\"40\" y2=\"40\"/>")));
    ASSERT_EQ(carvings().size(), 2);
    EXPECT_EQ(outline(carvings()[0]).size(), 1);
    EXPECT_EQ(outline(carvings()[1]).size(), 2);
}

TEST_F(SvgBoard, PolygonWithANumberWithoutValueFails)
{
    QString error;
    // 1e999 is beyond the range of a double. Unlike a left-over number, it fails the whole import,
    // and the face is expected to stay empty.
    EXPECT_FALSE(importText(svg("<polygon points=\"0,0 40,0 40,1e999\"/>"), &error));
    EXPECT_EQ(error, QStringLiteral("processing error for element: polygon"));
    EXPECT_EQ(faceNodes(), 0);
}

struct PointList {
    const char* label;
    const char* text;
    std::vector<double> values;
    bool partial;
};

// SvgBoard is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class PointLists : public SvgBoard, public ::testing::WithParamInterface<PointList> {};

TEST_P(PointLists, ReadInPairs)
{
    // The preview pass maps nothing, so the values come back as written.
    SvgImporter reader(board.get(), 0, &history);
    // Both flags start false, so `ok` has to be set by the call itself.
    bool partial = false, ok = false;
    const QList<double> got = reader.pointValues(QString::fromUtf8(GetParam().text), &partial, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(partial, GetParam().partial);
    // Compared without a tolerance, which is fine for this table: each value, such as -2.5 or 0.5,
    // is exact in binary.
    EXPECT_EQ(std::vector<double>(got.begin(), got.end()), GetParam().values);
}

// In "-1-2.5.5+3e1" a sign or a second decimal point starts a new number: -1, -2.5, 0.5, 30. In "1
// 2 345" the odd number goes as a whole and must not be split, say into 34 and 5, to make up a
// pair.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PointLists,
    ::testing::Values(PointList{"spaces", "1 2 3 4", {1, 2, 3, 4}, false},
                      PointList{"commaInPair", "1,2 3,4", {1, 2, 3, 4}, false},
                      PointList{"commaBetweenPairs", "1 2,3 4", {1, 2, 3, 4}, false},
                      PointList{"signsAndPoints", "-1-2.5.5+3e1", {-1, -2.5, 0.5, 30}, false},
                      PointList{"leftOverNumberDroppedWhole", "1 2 345", {1, 2}, true},
                      PointList{"otherTextPassedOver", "1 x 2 ; 3 4", {1, 2, 3, 4}, false}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace svgtest
