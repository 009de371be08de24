/*
 * Builds the frame of a box face in steps: calcFaceQuat gives the face's fixed turn,
 * calcFaceMatrix combines it with a rotation and an offset into a GL matrix, and calcPlane reads a
 * plane back from such a matrix.
 */
#include "views/FaceUtil.h"

TykMath::Quaternion FaceUtil::calcFaceQuat(Face face)
{
    switch (face) {
    case Face1: return TykMath::Quaternion::rotationDegrees(90.0, 1.0, 0.0, 0.0);
    case Face2: return TykMath::Quaternion::rotationDegrees(90.0, 0.0, 1.0, 0.0);
    case Face3: return TykMath::Quaternion::rotationDegrees(180.0, 0.0, 1.0, 0.0);
    case Face4: return TykMath::Quaternion::rotationDegrees(-90.0, 1.0, 0.0, 0.0);
    case Face5: return TykMath::Quaternion::rotationDegrees(-90.0, 0.0, 1.0, 0.0);
    default: return TykMath::Quaternion(1.0, 0.0, 0.0, 0.0);
    }
}

void FaceUtil::calcFaceMatrix(double* out, Face face, const TykMath::Quaternion& rotation,
                              const TykMath::Vector3d& offset)
{
    // Quaternion products do not commute, so swapping the factors would give another orientation.
    const TykMath::Quaternion q = calcFaceQuat(face) * rotation;
    // toMatrix writes row by row; GL takes columns.
    double rows[16];
    TykMath::toMatrix(q, rows);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = rows[r * 4 + c];
    // M · T(offset): the offset is taken in the turned frame.
    for (int r = 0; r < 3; ++r)
        out[12 + r] = out[r] * offset.x + out[4 + r] * offset.y + out[8 + r] * offset.z + out[12 + r];
}

Plane3d FaceUtil::calcPlane(const double* m)
{
    // In column-major order the columns start at 0, 4, 8 and 12: the x axis, y axis, z axis and
    // origin.
    const Point3d<double> X(m[0], m[1], m[2]), Y(m[4], m[5], m[6]), t(m[12], m[13], m[14]);
    Plane3d plane;
    // Three corners of a square around the origin; their order fixes the direction in which the
    // plane's points are wound.
    plane.set(t - X + Y, t + X + Y, t + X - Y);
    return plane;
}
