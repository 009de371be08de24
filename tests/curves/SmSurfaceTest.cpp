// Surfaces: the surface file, evaluation, fitting into a box and the height grid.
#include "curves/SmSurface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

namespace smsurfacetest {

using nurbs::SplineSurface;
using nurbs::Vec3;

namespace {

// A bilinear patch over [x, x + sx] x [y, y + sy] with heights z00, z10, z01, z11 at its corners.
SplineSurface patch(double x, double y, double sx, double sy, double z00, double z10, double z01, double z11)
{
    return SplineSurface(1, 1, 2, 2, {{x, y, z00}, {x, y + sy, z01}, {x + sx, y, z10}, {x + sx, y + sy, z11}},
                         {0, 0, 1, 1}, {0, 0, 1, 1});
}

} // namespace

TEST(SmSurface, HeightGridOfASurfaceBox)
{
    SmSurface s;
    s.setSurface(patch(2.7, 1.1, 10.5, 3.2, 1, 1, 1, 1));
    int x0, y0, w, h;
    double* data = nullptr;
    s.evaluateForHeightData(x0, y0, w, h, data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(x0, 2);
    EXPECT_EQ(y0, 1);
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(data[size_t(1 * w + 5)], 1.0);
    delete[] data;
}

// A surface read from a file may lie past any int, or be no number: it
// gives no grid instead of a cast out of range.
TEST(SmSurface, NoHeightGridForASurfaceBeyondTheCounters)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SplineSurface surfaces[] = {patch(1e300, 0, 4, 4, 0, 1, 2, 3), patch(-3e9, 5, 4, 4, 0, 1, 2, 3),
                                      patch(0, 0, 1e12, 1e12, 0, 1, 2, 3), patch(nan, 0, 4, 4, 0, 1, 2, 3)};
    for (const SplineSurface& surface : surfaces) {
        SmSurface s;
        s.setSurface(surface);
        int x0 = 0, y0 = 0, w = 0, h = 0;
        double* data = reinterpret_cast<double*>(&x0);
        s.evaluateForHeightData(x0, y0, w, h, data);
        EXPECT_EQ(data, nullptr);
    }
}

TEST(SmSurface, ScaleAndMove)
{
    SmSurface flat;
    flat.setSurface(patch(10, 10, 5, 2, 3, 3, 3, 3));
    flat.scaleTo(20, 4, 9); // no height: z keeps its scale
    flat.moveTo(0, 0, 0);
    double z;
    ASSERT_TRUE(flat.evaluate(0, 0, z));
    EXPECT_NEAR(z, 0, 1e-12);
    Vec3 far = flat.getSurface()->point(1, 1);
    EXPECT_NEAR(far.x, 20, 1e-9);
    EXPECT_NEAR(far.y, 4, 1e-9);

    SmSurface ramp;
    ramp.setSurface(patch(0, 0, 10, 10, 0, 2, 0, 2));
    ramp.scaleTo(10, 10, 6);
    ramp.moveTo(5, 5, 1);
    Vec3 hi = ramp.getSurface()->point(1, 1);
    EXPECT_NEAR(hi.z, 7, 1e-9);
    EXPECT_NEAR(ramp.getSurface()->point(0, 0).x, 5, 1e-9);
}

TEST(SmSurface, FileRoundTripAndBadFiles)
{
    SplineSurface p = patch(0, 0, 4, 4, 0, 1, 2, 3);
    QString path = QDir::temp().filePath("surface.txt");
    ASSERT_TRUE(p.writeToFile(path.toStdString()));
    SmSurface s;
    ASSERT_TRUE(s.readFromFile(path.toLocal8Bit().constData()));
    double z;
    s.evaluate(0.5, 0.5, z);
    EXPECT_NEAR(z, 1.5, 1e-12);
    double u0, u1, v0, v1;
    s.range(u0, u1, v0, v1);
    EXPECT_EQ(u1, 1.0);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bspline-surface 1\n1 1 2000000 2000000\n0 0 1 1\n");
    f.close();
    EXPECT_FALSE(s.readFromFile(path.toLocal8Bit().constData()));
    s.evaluate(0.5, 0.5, z);
    EXPECT_NEAR(z, 1.5, 1e-12); // unchanged
    EXPECT_FALSE(s.readFromFile("/nonexistent/surface"));
    SmSurface empty;
    int x0, y0, w, h;
    double* data = reinterpret_cast<double*>(1);
    empty.evaluateForHeightData(x0, y0, w, h, data);
    EXPECT_EQ(data, nullptr);
}

} // namespace smsurfacetest
