// Fitting a traced or drawn run of points into the vertices of a drawn figure.
#include "../constraints/VertexFixture.h"

#include "curves/SplineUtil.h"

#include <cmath>

namespace splinefitcarvingtest {

namespace {

// A figure that appends the vertices the fit adds.
class GrowingCarving : public FakeCarving {
public:
    using FakeCarving::FakeCarving;
    // The last argument is ignored and the vertex goes to the end, so the list holds the vertices
    // in the order in which the fit adds them. The join is set separately, as add() is not given
    // it.
    Vertex* addVertex(double x, double y, Vertex::Type type, Vertex::Form form, Vertex::Intersect join,
                      Vertex*) override
    {
        Vertex* v = add(x, y, type, form);
        v->join = join;
        return v;
    }
};

class SplineFitCarving : public VertexFixture {
protected:
    // The fixture's list owns the figure; the bare pointer is taken before the move, which leaves
    // the unique pointer empty.
    GrowingCarving* figure()
    {
        auto c = std::make_unique<GrowingCarving>(board.get());
        GrowingCarving* raw = c.get();
        carvings.push_back(std::move(c));
        return raw;
    }
};

// 91 points two degrees apart, counter-clockwise from (cx + r, cy) to (cx - r, cy), both ends
// included.
QList<Point3d<double>> halfCircle(double r, double cx = 0, double cy = 0)
{
    QList<Point3d<double>> points;
    for (int d = 0; d <= 180; d += 2)
        points.append(
            Point3d<double>(cx + r * std::cos(d * M_PI / 180), cy + r * std::sin(d * M_PI / 180), 0));
    return points;
}

} // namespace

TEST_F(SplineFitCarving, StraightRunAddsTwoVerticesWithThirdPointHandles)
{
    GrowingCarving* c = figure();
    QList<Point3d<double>> points;
    for (int i = 0; i <= 9; ++i)
        points.append(Point3d<double>(10 + 3 * i, 20, 0));
    SplineUtil::splineFit(points, c, false, 0.5, 0.1);
    ASSERT_EQ(c->vertices().size(), 2);
    Vertex* a = c->vertices()[0];
    Vertex* b = c->vertices()[1];
    EXPECT_DOUBLE_EQ(a->x(), 10.0);
    EXPECT_DOUBLE_EQ(b->x(), 37.0);
    EXPECT_EQ(a->form, Vertex::BezierForm);
    EXPECT_EQ(a->join, Vertex::PlainJoin);
    double hx, hy;
    a->getNextBezierControlPoint(hx, hy);
    // The run goes from x = 10 to x = 37, so a third of it is 9: the handles stand at 10 + 9 = 19
    // and 37 - 9 = 28. The eight points in between add no vertices.
    EXPECT_NEAR(hx, 19.0, 1e-9);
    EXPECT_NEAR(hy, 20.0, 1e-9);
    b->getPrevBezierControlPoint(hx, hy);
    EXPECT_NEAR(hx, 28.0, 1e-9);
}

TEST_F(SplineFitCarving, CurvedRunChainsSmoothCubicsOnTheCircle)
{
    GrowingCarving* c = figure();
    QList<Point3d<double>> points = halfCircle(60, 100, 100);
    SplineUtil::splineFit(points, c, false, 0.25, 0.05);
    const QList<Vertex*>& v = c->vertices();
    ASSERT_GE(v.size(), 2);
    EXPECT_NEAR(v.first()->x(), 160.0, 1e-9);
    EXPECT_NEAR(v.last()->x(), 40.0, 1e-9);
    // The last vertex starts no piece, so the loop stops before it and its form is not looked at.
    for (int i = 0; i + 1 < v.size(); ++i) {
        EXPECT_EQ(v[i]->form, Vertex::BezierForm);
        if (i > 0) { // joins between pieces of one smooth arc are tangent
            EXPECT_EQ(v[i]->join, Vertex::TangentJoin) << i;
        }
        // A piece is the cubic through a vertex, its next handle, the previous handle of the
        // vertex after it, and that vertex.
        DoublePoint bez[4];
        bez[0] = DoublePoint(v[i]->x(), v[i]->y());
        v[i]->getNextBezierControlPoint(bez[1].x, bez[1].y);
        v[i + 1]->getPrevBezierControlPoint(bez[2].x, bez[2].y);
        bez[3] = DoublePoint(v[i + 1]->x(), v[i + 1]->y());
        // Steps of 0.125 are exact in binary, so t reaches 1.0 and the end of each piece is
        // checked too.
        for (double t = 0; t <= 1.0; t += 0.125) {
            DoublePoint p = SplineUtil::eval(bez, t);
            EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), 60.0, 1.0) << "piece " << i << " t " << t;
        }
    }
}

TEST_F(SplineFitCarving, ContinuesFromTheLastOutlinePoint)
{
    GrowingCarving* c = figure();
    Vertex* start = c->add(10, 20);
    QList<Point3d<double>> points;
    for (int i = 0; i <= 5; ++i)
        points.append(Point3d<double>(10 + 4 * i, 20 + 4 * i, 0));
    SplineUtil::splineFit(points, c, true, 0.5, 0.1);
    // The run begins on the existing vertex, so that point is not added again: the six points
    // bring just one new vertex, at (30, 40).
    ASSERT_EQ(c->vertices().size(), 2);
    EXPECT_EQ(c->vertices().first(), start);
    // The old vertex now starts a cubic piece, so the fit has to change its form as well.
    EXPECT_EQ(start->form, Vertex::BezierForm);
    EXPECT_DOUBLE_EQ(c->vertices().last()->x(), 30.0);
}

TEST_F(SplineFitCarving, NothingForOnePointOrNoFigure)
{
    GrowingCarving* c = figure();
    QList<Point3d<double>> one{Point3d<double>(1, 1, 0)};
    SplineUtil::splineFit(one, c, false, 0.5, 0.1);
    EXPECT_TRUE(c->vertices().isEmpty());
    QList<Point3d<double>> two{Point3d<double>(1, 1, 0), Point3d<double>(5, 1, 0)};
    // Without a figure the call just has to return; there is nothing to look at afterwards.
    SplineUtil::splineFit(two, static_cast<VertexCarving*>(nullptr), false, 0.5, 0.1);
}

} // namespace splinefitcarvingtest
