// Curves and surfaces drawing themselves into a board view.
#include "curves/CurveView.h"
#include "curves/SmCurve.h"
#include "curves/SmSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Stands in for a real view and keeps what the draw calls hand over, so the tests can inspect it.
// Strips pile up from one draw to the next, while the grid fields hold the latest call alone.
class RecordingView : public CurveView {
public:
    // The answer makeCurrent gives. False plays a view whose context can't be had.
    bool ready = true;
    int currents = 0;
    QList<QList<QPointF>> strips;
    QList<QVector3D> grid;
    int columns = 0, rows = 0;
    quint32 name = 0;

    bool makeCurrent() override
    {
        ++currents;
        return ready;
    }
    void drawLineStrip(const QList<QPointF>& points) override { strips.append(points); }
    void drawSurfaceGrid(quint32 selectionName, const QList<QVector3D>& points, int c, int r) override
    {
        name = selectionName;
        grid = points;
        columns = c;
        rows = r;
    }
};

} // namespace

TEST(CurveDraw, LineOfLengthTenIsDrawnWithTwoSamplesPerUnit)
{
    SmCurve line;
    ASSERT_TRUE(line.makeLine(0, 0, 0, 10, 0, 0));
    RecordingView view;
    line.draw(&view);
    ASSERT_EQ(view.strips.size(), 1);
    const QList<QPointF>& p = view.strips.first();
    // Ten units at two samples each make 20 steps, so 21 points once both ends count, with point i
    // at i * 0.5.
    ASSERT_EQ(p.size(), 21);
    for (int i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(p[i].x(), i * 0.5, 1e-9);
        EXPECT_NEAR(p[i].y(), 0.0, 1e-12);
    }
}

TEST(CurveDraw, ArcEndsOnItsEndPoint)
{
    SmCurve arc;
    ASSERT_TRUE(arc.makeArc(0, 0, 0, 3, 0, M_PI / 2, false));
    RecordingView view;
    arc.draw(&view);
    ASSERT_EQ(view.strips.size(), 1);
    const QList<QPointF>& p = view.strips.first();
    // Two samples per unit over 4.71 units come to about 9.4, so the bound leaves the rounding
    // open.
    ASSERT_GE(p.size(), 9); // about 4.71 units long
    EXPECT_NEAR(p.first().x(), 3.0, 1e-9);
    EXPECT_NEAR(p.last().x(), 0.0, 1e-9);
    EXPECT_NEAR(p.last().y(), 3.0, 1e-9);
    for (const QPointF& q : p)
        EXPECT_NEAR(std::hypot(q.x(), q.y()), 3.0, 1e-6);
}

TEST(CurveDraw, NothingWithoutViewCurveOrContext)
{
    SmCurve empty;
    RecordingView view;
    empty.draw(&view);
    EXPECT_TRUE(view.strips.isEmpty());

    SmCurve line;
    ASSERT_TRUE(line.makeLine(0, 0, 0, 1, 1, 0));
    line.draw(nullptr);
    // The line itself can be drawn, so an empty list after this comes from the refused context.
    view.ready = false;
    line.draw(&view);
    EXPECT_TRUE(view.strips.isEmpty());
}

TEST(SurfaceDraw, GridOverTheParameterBoxUnderItsAddress)
{
    // A bilinear patch from (0, 0, 0) to (4, 2, 1), rising along x.
    nurbs::SplineSurface patch(
        1, 1, 2, 2, {nurbs::Vec3(0, 0, 0), nurbs::Vec3(0, 2, 0), nurbs::Vec3(4, 0, 1), nurbs::Vec3(4, 2, 1)},
        {0, 0, 1, 1}, {0, 0, 1, 1});
    SmSurface surface;
    RecordingView view;
    surface.draw(&view);
    // A surface without data has to give up before it even asks for the context.
    EXPECT_EQ(view.currents, 0);

    surface.setSurface(patch);
    surface.draw(&view);
    ASSERT_GT(view.columns, 1);
    ASSERT_GT(view.rows, 1);
    ASSERT_EQ(view.grid.size(), view.columns * view.rows);
    // The selection name is the low 32 bits of the object's address, so a 64-bit address loses its
    // upper half.
    EXPECT_EQ(view.name, quint32(reinterpret_cast<quintptr>(&surface) & 0xffffffffu));
    EXPECT_EQ(view.grid.first(), QVector3D(0, 0, 0));
    EXPECT_EQ(view.grid.last(), QVector3D(4, 2, 1));
    // The height is 0 at x = 0 and 1 at x = 4, so a bilinear patch has z = x / 4 throughout; a
    // sample at x = 2 lies at 0.5.
    for (const QVector3D& p : view.grid)
        EXPECT_NEAR(p.z(), p.x() / 4.0, 1e-6);
}
