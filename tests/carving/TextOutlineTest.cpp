// The text of a relief as board geometry: its glyph splines placed on the
// carving's extent, as smooth paths, and converted into editable outlines.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"

#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/SplineOutline.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSpacerSpline.h"
#include "geometry/Path.h"
#include "geometry/Transform3d.h"
#include "paths/SmPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace textoutlinetest {

using TykMath::Point3d;

namespace {

// Items in glyph units: a closed 10 x 20 box, a closed contour of a line,
// a quadratic and a cubic, and whatever the test adds after them.
QList<VSplineBase*> boxAndDrop()
{
    return {
        new VLinearSpline(Point3d(0, 0, 0), Point3d(10, 0, 0)),
        new VLinearSpline(Point3d(10, 0, 0), Point3d(10, 20, 0)),
        new VLinearSpline(Point3d(10, 20, 0), Point3d(0, 20, 0)),
        new VLinearSpline(Point3d(0, 20, 0), Point3d(0, 0, 0)),
        new VSpacerSpline(Point3d(0, 0, 0), Point3d(0, 0, 0)),
        new VLinearSpline(Point3d(2, 2, 0), Point3d(8, 2, 0)),
        new VQuadraticSpline(Point3d(8, 2, 0), Point3d(8, 5, 0), Point3d(5, 8, 0)),
        new VCubicSpline(Point3d(5, 8, 0), Point3d(3, 7, 0), Point3d(2, 4, 0), Point3d(2, 2, 0)),
    };
}

class TextOutline : public ::testing::Test {
protected:
    // A text relief drawn from the items, placed at (x, y, w, h).
    Carving* relief(const QList<VSplineBase*>& items, double x, double y, double w, double h)
    {
        auto* data = new SplineData;
        for (VSplineBase* item : items)
            data->splines->append(item);
        const SplineOutline outline(data);
        const Pattern pattern(QStringLiteral("sign"), QStringLiteral("D"), &outline, {}, QFont(), 0, 0,
                              Pattern::Outline, false);
        return new Carving(&board, 0, pattern, x, y, w, h, 0);
    }

    static QRectF box(SmPath* path)
    {
        path->resetBoundingBox();
        return QRectF(QPointF(path->minX(), path->minY()), QPointF(path->maxX(), path->maxY()));
    }

    static QPointF at(Vertex* v) { return QPointF(v->x(), v->y()); }
    // The outline's corners, without the midpoints of its segments.
    static QList<Vertex*> corners(Carving* c)
    {
        QList<Vertex*> out;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                out.append(v);
        return out;
    }

    TestBoard board;
};

void expectNear(QPointF a, QPointF b, const char* what)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-6) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-6) << what;
}

} // namespace

TEST_F(TextOutline, PathsLandOnTheCarvingsExtent)
{
    Carving* c = relief(boxAndDrop(), 100, 200, 50, 100);
    ASSERT_TRUE(c->canConvertToCLines());
    QList<SmPath*> paths;
    ASSERT_TRUE(c->textOutlinePaths(paths));
    ASSERT_EQ(paths.size(), 2);
    // The box contour spans the glyphs' box, scaled 5 times onto the extent.
    const QRectF outer = box(paths[0]);
    EXPECT_NEAR(outer.left(), 100, 1e-6);
    EXPECT_NEAR(outer.top(), 200, 1e-6);
    EXPECT_NEAR(outer.right(), 150, 1e-6);
    EXPECT_NEAR(outer.bottom(), 300, 1e-6);
    EXPECT_EQ(paths[0]->curveCount(), 4);
    // The spacer adds nothing; the second contour is a line and two Beziers.
    EXPECT_EQ(paths[1]->curveCount(), 3);
    qDeleteAll(paths);
}

TEST_F(TextOutline, ZeroLengthPiecesAreDroppedAndAnOpenTailIsStillHandedOut)
{
    QList<VSplineBase*> items = boxAndDrop();
    items.insert(1, new VLinearSpline(Point3d(10, 0, 0), Point3d(10, 0, 0)));
    items.append(new VMarkerSpline(Point3d(0, 0, 0), Point3d(1, 1, 0)));
    items.append(new VLinearSpline(Point3d(4, 10, 0), Point3d(6, 12, 0)));
    Carving* c = relief(items, 0, 0, 10, 20);
    QList<SmPath*> paths;
    ASSERT_TRUE(c->textOutlinePaths(paths));
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths[0]->curveCount(), 4);
    EXPECT_EQ(paths[2]->curveCount(), 1);
    qDeleteAll(paths);
}

TEST_F(TextOutline, TurnedTextStillFillsTheExtent)
{
    Carving* c = relief(boxAndDrop(), 0, 0, 40, 20);
    c->angle = 90;
    TykMath::Transform3d t;
    SplineData* placed = c->textSplinesPlaced(t);
    ASSERT_TRUE(placed);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const VSplineBase* s : placed->splines->items)
        for (const Point3d& p : {s->start, s->end}) {
            const Point3d m = t.mapped(p);
            minX = std::min(minX, m.x), maxX = std::max(maxX, m.x);
            minY = std::min(minY, m.y), maxY = std::max(maxY, m.y);
        }
    EXPECT_NEAR(minX, 0, 1e-6);
    EXPECT_NEAR(minY, 0, 1e-6);
    EXPECT_NEAR(maxX, 40, 1e-6);
    EXPECT_NEAR(maxY, 20, 1e-6);
    SplineData::release(placed);
}

TEST_F(TextOutline, TextWithoutWidthKeepsItsProportionsInsteadOfDividingByZero)
{
    // A single upright stroke: its box has no width.
    Carving* c = relief({new VLinearSpline(Point3d(5, 0, 0), Point3d(5, 20, 0)),
                         new VLinearSpline(Point3d(5, 20, 0), Point3d(5, 0, 0))},
                        30, 40, 8, 60);
    QList<SmPath*> paths;
    ASSERT_TRUE(c->textOutlinePaths(paths));
    ASSERT_EQ(paths.size(), 1);
    const QRectF b = box(paths[0]);
    EXPECT_TRUE(std::isfinite(b.left()) && std::isfinite(b.right()));
    EXPECT_NEAR(b.left(), 30, 1e-6);
    EXPECT_NEAR(b.top(), 40, 1e-6);
    EXPECT_NEAR(b.bottom(), 100, 1e-6);
    qDeleteAll(paths);
}

TEST_F(TextOutline, ConvertMakesClosedOutlinesInAGroup)
{
    Carving* c = relief(boxAndDrop(), 100, 200, 50, 100);
    c->setSelected(true, false);
    ASSERT_TRUE(c->convertToCLines());
    EXPECT_FALSE(c->selected);
    // The group sits at the top of the face's list and holds both figures.
    auto* group = dynamic_cast<CarvingGroup*>(board.roots[0].first());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name, QStringLiteral("_converted_text"));
    ASSERT_EQ(group->children.size(), 2);
    QList<Carving*> figures;
    for (CarvingNode* n : group->children)
        figures.append(dynamic_cast<Carving*>(n));
    for (Carving* f : figures) {
        ASSERT_TRUE(f);
        EXPECT_EQ(f->name, QStringLiteral("text"));
        EXPECT_TRUE(f->selected);
        EXPECT_EQ(f->carvingType(), Carving::VectorOutline);
    }
    // Find the box and the curved contour whatever the group's order.
    Carving* square = corners(figures[0]).size() == 4 ? figures[0] : figures[1];
    Carving* curved = square == figures[0] ? figures[1] : figures[0];
    ASSERT_EQ(corners(square).size(), 4);
    expectNear(at(corners(square)[2]), QPointF(150, 300), "box corner");
    ASSERT_EQ(corners(curved).size(), 3);
    Vertex* start = corners(curved)[0];
    Vertex* apex = corners(curved)[2];
    expectNear(at(start), QPointF(110, 210), "start");
    // The quadratic (8,2)-(5,8) with control (8,5) gets cubic handles at a
    // third and two thirds: (8,4) and (7,6) in glyph units.
    Vertex* corner = corners(curved)[1];
    EXPECT_EQ(corner->form, Vertex::BezierForm);
    double hx = 0, hy = 0;
    ASSERT_TRUE(corner->getNextBezierControlPoint(hx, hy));
    expectNear(QPointF(hx, hy), QPointF(140, 220), "quadratic's first handle");
    ASSERT_TRUE(apex->getPrevBezierControlPoint(hx, hy));
    expectNear(QPointF(hx, hy), QPointF(135, 230), "quadratic's second handle");
    // The cubic closes the figure: its handles sit on the apex and the start.
    ASSERT_TRUE(apex->getNextBezierControlPoint(hx, hy));
    expectNear(QPointF(hx, hy), QPointF(115, 235), "cubic's first handle");
    ASSERT_TRUE(start->getPrevBezierControlPoint(hx, hy));
    expectNear(QPointF(hx, hy), QPointF(110, 220), "cubic's second handle");
    EXPECT_EQ(start->form, Vertex::BezierForm);
}

TEST_F(TextOutline, AnOpenLastFigureStaysOutsideTheGroup)
{
    QList<VSplineBase*> items = boxAndDrop();
    items.append(new VLinearSpline(Point3d(4, 10, 0), Point3d(6, 12, 0)));
    Carving* c = relief(items, 0, 0, 10, 20);
    ASSERT_TRUE(c->convertToCLines());
    auto* open = dynamic_cast<Carving*>(board.roots[0].first());
    ASSERT_TRUE(open);
    EXPECT_EQ(open->name, QStringLiteral("text"));
    EXPECT_FALSE(open->selected);
    EXPECT_EQ(corners(open).size(), 2);
    auto* group = dynamic_cast<CarvingGroup*>(board.roots[0][1]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children.size(), 2);
}

TEST_F(TextOutline, OnlyTextCarvingsConvert)
{
    Carving* c = relief(boxAndDrop(), 0, 0, 10, 20);
    c->_carvingType = Carving::VectorOutline; // a plain outline whose pattern carries a text
    EXPECT_FALSE(c->canConvertToCLines());
    EXPECT_FALSE(c->convertToCLines());
    TykMath::Transform3d t;
    EXPECT_EQ(c->textSplinesPlaced(t), nullptr);
}

TEST_F(TextOutline, AVectorTextIsCutWhereTheCarvingStands)
{
    // The glyphs' own items stand about the origin (10 x 20): the paths the
    // walk cuts (and the view shows) span the carving's extent instead, as
    // the outline drawn for it does.
    Carving* c = relief(boxAndDrop(), 100, 200, 50, 100);
    c->vectorStale = true;
    c->render();
    ASSERT_FALSE(c->pathList.isEmpty());
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int i = 0; i < c->pathList.count(); ++i) {
        const Path* p = c->pathList.at(i);
        x0 = std::min(x0, p->minX());
        y0 = std::min(y0, p->minY());
        x1 = std::max(x1, p->maxX());
        y1 = std::max(y1, p->maxY());
    }
    EXPECT_NEAR(x0, 100, 1);
    EXPECT_NEAR(y0, 200, 1);
    EXPECT_NEAR(x1, 150, 1);
    EXPECT_NEAR(y1, 300, 1);
}

} // namespace textoutlinetest
