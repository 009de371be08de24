// The path data reader: numbers, implicit repeats, relative commands, the
// smooth curves' reflected controls, arcs cut into cubic pieces, closing and
// failures. Each row is a path and the outline it must give, in the drawing's
// own units (the test maps the board positions back).
#include "SvgTestSupport.h"

#include <cmath>
#include <numbers>

namespace svgtest {

namespace {

struct Pt {
    double x, y;
};

struct PathCase {
    const char* label;
    const char* data;
    const char* extra; // more elements, to give the drawing an extent
    // The outline points of the path's first carving, with each one's form
    // (1 line, 6 Bezier).
    std::vector<Pt> points;
    std::vector<int> forms;
    bool closed;
    int carvings; // path carvings made
};

class PathRows : public SvgBoard, public ::testing::WithParamInterface<PathCase> {
protected:
    Pt drawn(double bx, double by) const
    {
        return Pt{(bx - importer->offset.x) / importer->scale + importer->origin.x,
                  (by - importer->offset.y) / importer->scale + importer->origin.y};
    }
    QList<Carving*> paths() const
    {
        QList<Carving*> out;
        for (Carving* c : carvings())
            if (c->name == QStringLiteral("path"))
                out.append(c);
        return out;
    }
};

} // namespace

TEST_P(PathRows, GivesTheOutline)
{
    const PathCase& row = GetParam();
    QString error;
    ASSERT_TRUE(importText(svg(QByteArray("<path d=\"") + row.data + "\"/>" + row.extra), &error))
        << qPrintable(error);
    // Nothing a row draws is left out or removed as a repeat.
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    const QList<Carving*> made = paths();
    ASSERT_EQ(int(made.size()), row.carvings);
    if (row.carvings == 0)
        return;
    const QList<Vertex*> v = outline(made[0]);
    ASSERT_EQ(v.size(), qsizetype(row.points.size()));
    for (qsizetype i = 0; i < v.size(); ++i) {
        const Pt p = drawn(v[i]->x(), v[i]->y());
        EXPECT_NEAR(p.x, row.points[i].x, 1e-6) << "point " << i;
        EXPECT_NEAR(p.y, row.points[i].y, 1e-6) << "point " << i;
        if (!row.forms.empty()) {
            EXPECT_EQ(int(v[i]->form), row.forms[i]) << "point " << i;
        }
    }
    EXPECT_EQ(made[0]->autoClose, row.closed);
}

INSTANTIATE_TEST_SUITE_P(
    Data, PathRows,
    ::testing::Values(
        PathCase{"signEndsNumber", "M10-20 L30 0", "", {{10, -20}, {30, 0}}, {}, false, 1},
        PathCase{"pointEndsNumber", "M.5.5 L2 2", "", {{0.5, 0.5}, {2, 2}}, {}, false, 1},
        PathCase{"exponents", "M1e1,2E+1 L0 0", "", {{10, 20}, {0, 0}}, {}, false, 1},
        PathCase{"implicitLines", "M 0 0 10 0 10 10", "", {{0, 0}, {10, 0}, {10, 10}}, {1, 1, 1}, true, 1},
        PathCase{"overSeveralLines", "M 0 0\n\tL 10 0\r\n L 10 10 Z", "", {{0, 0}, {10, 0}, {10, 10}}, {}, true, 1},
        PathCase{"leadingRelativeMove", "m 5 5 10 0 0 10", "", {{5, 5}, {15, 5}, {15, 15}}, {}, true, 1},
        PathCase{"horizontalVertical", "M 0 0 H 10 V 10 h -5 v 0", "", {{0, 0}, {10, 0}, {10, 10}, {5, 10}}, {},
                 true, 1},
        PathCase{"fillNoneStaysOpen", "M 0 0 L 10 0 L 10 10\" fill=\"none", "",
                 {{0, 0}, {10, 0}, {10, 10}}, {}, false, 1},
        PathCase{"fillNoneButEndsOnStart", "M 0 0 L 10 0 L 10 10 L 0.0001 0\" fill=\" NONE ", "",
                 {{0, 0}, {10, 0}, {10, 10}, {0.0001, 0}}, {}, true, 1},
        PathCase{"closeThenRelativeMove", "M 0 0 L 10 0 L 10 10 Z m 5 5 l 1 0", "",
                 {{0, 0}, {10, 0}, {10, 10}}, {}, true, 2},
        PathCase{"twoSubpaths", "M 0 0 L 10 0 L 10 5 M 20 0 L 30 0 L 30 5", "", {{0, 0}, {10, 0}, {10, 5}}, {},
                 false, 2},
        PathCase{"sAfterLine", "M0 0 L10 0 S 20 10 30 0\" fill=\"none", "", {{0, 0}, {10, 0}, {30, 0}}, {1, 6, 6},
                 false, 1},
        PathCase{"quadraticThenSmooth", "M0,0 Q 10,10 20,0 T 40,0\" fill=\"none", "", {{0, 0}, {20, 0}, {40, 0}},
                 {6, 6, 6}, false, 1},
        PathCase{"droppedCubicKeepsReflection", "M0 0 C 5 5 5 -5 0 0 L 10 0", "", {{0, 0}, {10, 0}}, {1, 1}, false,
                 1},
        PathCase{"arcWithZeroRadiusIsALine", "M 0 0 A 0 5 0 0 1 10 10", "", {{0, 0}, {10, 10}}, {1, 1}, false, 1},
        PathCase{"arcOntoItselfDrawsNothing", "M 0 0 L 10 0 A 5 5 0 0 1 10 0", "", {{0, 0}, {10, 0}}, {}, false,
                 1},
        PathCase{"lineAfterCloseStartsAtSubpathStart", "M0 0 Z L 5 5", "", {{0, 0}, {5, 5}}, {}, false, 1},
        // A move that nothing draws from makes no carving: at the end of the
        // data, after a closepath (as cairo ends every path), before another
        // move, or closed at once.
        PathCase{"closingLoneMove", "M 0 0 L 10 0 L 10 10 Z M 0 0", "", {{0, 0}, {10, 0}, {10, 10}}, {}, true, 1},
        PathCase{"trailingLoneMove", "M 0 0 L 10 0 L 10 10 M 50 50", "", {{0, 0}, {10, 0}, {10, 10}}, {}, true, 1},
        PathCase{"trailingRelativeMoves", "m 0 0 l 10 0 l 0 10 z m 5 5 m 1 1", "", {{0, 0}, {10, 0}, {10, 10}}, {},
                 true, 1},
        PathCase{"moveBeforeMove", "M 5 5 M 0 0 L 10 0\" fill=\"none", "", {{0, 0}, {10, 0}}, {}, false, 1},
        PathCase{"moveClosedAtOnce", "M 3 3 Z M 0 0 L 10 0 L 10 10", "", {{0, 0}, {10, 0}, {10, 10}}, {}, true, 1},
        PathCase{"moveAlone", "M 3 3", "<rect width=\"10\" height=\"10\"/>", {}, {}, false, 0},
        PathCase{"zeroLengthLineAfterAMove", "M 3 3 L 3 3 M 0 0 L 10 0 L 10 10", "", {{0, 0}, {10, 0}, {10, 10}}, {},
                 true, 1}),
    [](const auto& info) { return std::string(info.param.label); });

// A move alone is no part of the drawing's extent: the fit is the one of
// what is drawn, wherever the lone moves lie.
TEST_F(SvgBoard, LoneMovesLeaveTheFitAlone)
{
    ASSERT_TRUE(importText(svg("<path d=\"M 0 0 L 10 0 L 10 10 Z\"/>")));
    const double scale = importer->scale;
    const TykMath::Point2d origin = importer->origin;
    for (const char* d : {"M 0 0 L 10 0 L 10 10 Z M 500 500", "M -300 -40 M 0 0 L 10 0 L 10 10 Z",
                          "M 90 90 Z M 0 0 L 10 0 L 10 10 Z"}) {
        QString error;
        ASSERT_TRUE(importText(svg(QByteArray("<path d=\"") + d + "\"/>"), &error)) << d;
        EXPECT_TRUE(error.isEmpty()) << d << ": " << qPrintable(error);
        EXPECT_EQ(importer->scale, scale) << d;
        EXPECT_EQ(importer->origin.x, origin.x) << d;
        EXPECT_EQ(importer->origin.y, origin.y) << d;
        EXPECT_EQ(carvings().size(), 1) << d;
    }
}

TEST_F(SvgBoard, FirstSubpathOfTwoIsLeftOpenAndUnselected)
{
    ASSERT_TRUE(importText(svg("<path d=\"M 0 0 L 10 0 L 10 5 M 20 0 L 30 0 L 30 5\"/>")));
    ASSERT_EQ(carvings().size(), 2);
    EXPECT_FALSE(carvings()[0]->autoClose);
    EXPECT_FALSE(carvings()[0]->selected);
    EXPECT_TRUE(carvings()[1]->autoClose);
    EXPECT_TRUE(carvings()[1]->selected);
}

TEST_F(SvgBoard, RelativeMoveAfterCloseStartsAtTheSubpathStart)
{
    ASSERT_TRUE(importText(svg("<path d=\"M 0 0 L 10 0 L 10 10 Z m 5 5 l 1 0 l 0 1\"/>")));
    ASSERT_EQ(carvings().size(), 2);
    const QList<Vertex*> v = outline(carvings()[1]);
    ASSERT_EQ(v.size(), 3);
    const double s = importer->scale;
    EXPECT_NEAR((v[0]->x() - importer->offset.x) / s, 5, 1e-9);
    EXPECT_NEAR((v[1]->x() - importer->offset.x) / s, 6, 1e-9);
}

TEST_F(SvgBoard, SmoothQuadraticCarriesTheReflectedControl)
{
    ASSERT_TRUE(importText(svg("<path fill=\"none\" d=\"M0,0 Q 10,10 20,0 T 40,0\"/><line x1=\"0\" y1=\"-20\" x2=\"0\" y2=\"20\"/>")));
    QList<Vertex*> v;
    for (Carving* c : carvings())
        if (c->name == QStringLiteral("path"))
            v = outline(c);
    ASSERT_EQ(v.size(), 3);
    const double s = importer->scale;
    // The T's control point is (30, -10): its cubic's handles lie two thirds
    // of the way from each end towards it.
    EXPECT_NEAR(v[1]->nextHandle->x / s, 2.0 / 3 * 10, 1e-9);
    EXPECT_NEAR(v[1]->nextHandle->y / s, 2.0 / 3 * -10, 1e-9);
    EXPECT_NEAR(v[2]->prevHandle->x / s, 2.0 / 3 * -10, 1e-9);
    EXPECT_NEAR(v[2]->prevHandle->y / s, 2.0 / 3 * -10, 1e-9);
    // And the Q's first handle points at (10, 10).
    EXPECT_NEAR(v[0]->nextHandle->x / s, 2.0 / 3 * 10, 1e-9);
    EXPECT_NEAR(v[0]->nextHandle->y / s, 2.0 / 3 * 10, 1e-9);
}

TEST_F(SvgBoard, ControlPointAtTheOriginIsStillAControlPoint)
{
    // Dropped at the board's origin, the drawing's minimum corner (0, 0), the
    // C's second control point, lands on board (0, 0). The S must reflect it
    // about (30, 10), not take it for "no previous cubic".
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    importer->dropAtPoint = true;
    QString error;
    ASSERT_TRUE(importer->import(write(svg("<path fill=\"none\" d=\"M 10 10 C 20 20 0 0 30 10 S 50 20 60 10\"/>")),
                                 error));
    ASSERT_EQ(importer->offset.x, 0);
    ASSERT_EQ(importer->origin.x, 0);
    const QList<Vertex*> v = outline(carvings()[0]);
    ASSERT_EQ(v.size(), 3);
    const double s = importer->scale;
    EXPECT_NEAR(v[1]->nextHandle->x / s, 30, 1e-9);
    EXPECT_NEAR(v[1]->nextHandle->y / s, 10, 1e-9);
}

TEST_F(SvgBoard, ArcOfHundredDegreesTakesThreePieces)
{
    const double a = 100 * std::numbers::pi / 180;
    const QByteArray d = QStringLiteral("M 10 0 A 10 10 0 0 1 %1 %2").arg(10 * std::cos(a), 0, 'g', 17).arg(10 * std::sin(a), 0, 'g', 17).toUtf8();
    ASSERT_TRUE(importText(svg("<path fill=\"none\" d=\"" + d + "\"/><circle cx=\"0\" cy=\"0\" r=\"10\"/>")));
    QList<Vertex*> v;
    for (Carving* c : carvings())
        if (c->name == QStringLiteral("path"))
            v = outline(c);
    ASSERT_EQ(v.size(), 4);
    const double s = importer->scale;
    const TykMath::Point2d o = importer->offset, m = importer->origin;
    for (Vertex* p : v) {
        const double x = (p->x() - o.x) / s + m.x, y = (p->y() - o.y) / s + m.y;
        EXPECT_NEAR(std::hypot(x, y), 10, 1e-6);
        EXPECT_EQ(p->form, Vertex::BezierForm);
    }
    // Each piece of 100/3 degrees: handle length alpha * r.
    const double d3 = a / 3;
    const double alpha = std::sin(d3) * (std::sqrt(4 + 3 * std::pow(std::tan(d3 / 2), 2)) - 1) / 3;
    EXPECT_NEAR(std::hypot(v[0]->nextHandle->x, v[0]->nextHandle->y) / s, alpha * 10, 1e-6);
}

TEST_F(SvgBoard, ArcTooSmallToReachIsScaledUp)
{
    // Radius 1 cannot reach from (0, 0) to (10, 0): Lambda is 25, the radius
    // grows to 5, a half circle about (5, 0) in four pieces.
    ASSERT_TRUE(importText(svg("<path fill=\"none\" d=\"M0 0 A 1 1 0 0 1 10 0\"/>"
                               "<line x1=\"0\" y1=\"-5\" x2=\"10\" y2=\"5\"/>")));
    QList<Vertex*> v;
    for (Carving* c : carvings())
        if (c->name == QStringLiteral("path"))
            v = outline(c);
    ASSERT_EQ(v.size(), 5);
    const double s = importer->scale;
    const TykMath::Point2d o = importer->offset, m = importer->origin;
    for (Vertex* p : v)
        EXPECT_NEAR(std::hypot((p->x() - o.x) / s + m.x - 5, (p->y() - o.y) / s + m.y), 5, 1e-6);
}

TEST(SvgEllipticArc, ConvertsEndpointsToCentre)
{
    double cx = 0, cy = 0, t1 = 0, dt = 0;
    // A quarter circle from (1, 0) to (0, 1) about the origin, sweeping positive.
    SvgImporter::calcEllipticArc(1, 0, 0, 1, 1, 1, 0, 0, 1, cx, cy, t1, dt);
    EXPECT_NEAR(cx, 0, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_NEAR(t1, 0, 1e-12);
    EXPECT_NEAR(dt, std::numbers::pi / 2, 1e-12);
    // The large arc the other way round: centre (1, 1), three quarters.
    SvgImporter::calcEllipticArc(1, 0, 0, 1, 1, 1, 0, 1, 1, cx, cy, t1, dt);
    EXPECT_NEAR(cx, 1, 1e-12);
    EXPECT_NEAR(cy, 1, 1e-12);
    EXPECT_NEAR(dt, 3 * std::numbers::pi / 2, 1e-12);
    // Sweep 0 turns the sweep negative.
    SvgImporter::calcEllipticArc(1, 0, 0, 1, 1, 1, 0, 0, 0, cx, cy, t1, dt);
    EXPECT_NEAR(dt, -std::numbers::pi / 2, 1e-12);
}

struct BadPath {
    const char* label;
    const char* data;
    const char* error;
};

class BadPaths : public SvgBoard, public ::testing::WithParamInterface<BadPath> {};

TEST_P(BadPaths, FailInThePreviewPassAndMakeNothing)
{
    const int events = int(history.events.size());
    QString error;
    EXPECT_FALSE(importText(svg(QByteArray("<rect width=\"40\" height=\"40\"/><path d=\"") + GetParam().data + "\"/>"),
                            &error));
    EXPECT_EQ(error, QString::fromUtf8(GetParam().error));
    EXPECT_EQ(faceNodes(), 0);
    EXPECT_EQ(int(history.events.size()), events);
}

INSTANTIATE_TEST_SUITE_P(
    Data, BadPaths,
    ::testing::Values(BadPath{"missingArgument", "M 0 0 L", "processing error for element: path (subCommand: L)"},
                      BadPath{"drawsBeforeMoving", "L 5 5", "processing error for element: path (subCommand: L)"},
                      BadPath{"startsWithANumber", "5 5", "processing error for element: path (subCommand: )"},
                      BadPath{"numberAfterClose", "M 0 0 L 5 5 Z 3 3",
                              "processing error for element: path (subCommand: Z)"},
                      BadPath{"badFlag", "M 0 0 A 5 5 0 2 1 10 0", "processing error for element: path (subCommand: A)"},
                      BadPath{"overflowingNumber", "M 0 0 L 1e999 0",
                              "processing error for element: path (subCommand: L)"},
                      BadPath{"notANumber", "M 0 0 L nan 0", "processing error for element: path (subCommand: L)"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace svgtest
