// The orientation of the six faces of a box (the view cube, the faces of a
// board): a turn, the GL matrix of a frame lying on the face, and its plane.
// Opposite faces are 0 and 3, 1 and 4, 2 and 5.
#pragma once

#include "geometry/Quaternion.h"
#include "geometry/Vector3d.h"
#include "geometry/legacy/Plane3d.h"

class FaceUtil {
public:
    enum Face { Face0, Face1, Face2, Face3, Face4, Face5 };

    // The identity for a value outside 0 to 5.
    static TykMath::Quaternion calcFaceQuat(Face face);
    // Column-major (GL order): the face's turn composed with the rotation, then
    // moved by the offset within the turned frame.
    static void calcFaceMatrix(double* out16, Face face, const TykMath::Quaternion& rotation,
                               const TykMath::Vector3d& offset);
    // The frame's z = 0 plane.
    static Plane3d calcPlane(const double* matrix16);
};
