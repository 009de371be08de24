/*
 * Feeds face numbers with hand-worked answers through FaceUtil to pin which way each face of the
 * cube looks. A face, a rotation and an offset go into calcFaceMatrix, and the matrix it fills is
 * read both by calcPlane and directly at elements 12 to 14, where the frame's origin sits. The
 * turn for a face alone is checked through calcFaceQuat. The last test adds a rotation of the
 * whole cube.
 */
#include "views/FaceUtil.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(FaceUtil, FacePlanesOfTheViewCube)
{
    // Identity rotation, offset (0, 0, 37.5): the planes of a 75-unit cube.
    const struct {
        int face;
        int axis; // 0 x, 1 y, 2 z
        double value;
    } cases[] = {{0, 2, 37.5}, {1, 1, -37.5}, {2, 0, 37.5}, {3, 2, -37.5}, {4, 1, 37.5}, {5, 0, -37.5}};
    for (const auto& c : cases) {
        double m[16];
        FaceUtil::calcFaceMatrix(m, FaceUtil::Face(c.face), TykMath::Quaternion(1, 0, 0, 0),
                                 TykMath::Vector3d(0, 0, 37.5));
        const Plane3d plane = FaceUtil::calcPlane(m);
        const double n[3] = {plane.a, plane.b, plane.c};
        // Only the size of each normal component is compared, so a plane facing the opposite way
        // passes too.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(std::abs(n[i]), i == c.axis ? 1.0 : 0.0, 1e-12) << c.face;
        Point3d<double> p(0, 0, 0);
        (c.axis == 0 ? p.x : c.axis == 1 ? p.y : p.z) = c.value;
        EXPECT_NEAR(plane.distance(p), 0.0, 1e-9) << c.face;
        // The frame's origin lies on the plane.
        EXPECT_NEAR(plane.distance({m[12], m[13], m[14]}), 0.0, 1e-9) << c.face;
    }
}

TEST(FaceUtil, FaceTurns)
{
    // This is both the cosine and sine of 45 degrees, so (s, s, 0, 0) is a quarter turn about x.
    const double s = std::sqrt(0.5);
    const struct {
        int face;
        double w, x, y, z;
    } cases[] = {{0, 1, 0, 0, 0},  {1, s, s, 0, 0},  {2, s, 0, s, 0},
                 {3, 0, 0, 1, 0},  {4, s, -s, 0, 0}, {5, s, 0, -s, 0},
                 {6, 1, 0, 0, 0},  {-1, 1, 0, 0, 0}};
    // Faces 6 and -1 lie outside 0 to 5 and must give the identity turn.
    for (const auto& c : cases) {
        const TykMath::Quaternion q = FaceUtil::calcFaceQuat(FaceUtil::Face(c.face));
        EXPECT_NEAR(q.w, c.w, 1e-12) << c.face;
        EXPECT_NEAR(q.x, c.x, 1e-12) << c.face;
        EXPECT_NEAR(q.y, c.y, 1e-12) << c.face;
        EXPECT_NEAR(q.z, c.z, 1e-12) << c.face;
    }
}

TEST(FaceUtil, TheRotationTurnsTheFrame)
{
    // Face 0 turned a quarter about x: the frame's origin goes to y = -37.5.
    double m[16];
    FaceUtil::calcFaceMatrix(m, FaceUtil::Face0, TykMath::Quaternion::rotationDegrees(90, 1, 0, 0),
                             TykMath::Vector3d(0, 0, 37.5));
    EXPECT_NEAR(m[12], 0.0, 1e-12);
    EXPECT_NEAR(m[13], -37.5, 1e-12);
    EXPECT_NEAR(m[14], 0.0, 1e-12);
}
