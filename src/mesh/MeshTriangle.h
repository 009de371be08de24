// One placed triangle of the 3MF and OBJ readers: three corners and the unit
// normal of (b - a) x (c - a), zero for a triangle without area.
#pragma once

#include <QString>

#include <cmath>

struct MeshTriangle {
    double a[3] = {0, 0, 0};
    double b[3] = {0, 0, 0};
    double c[3] = {0, 0, 0};
    double normal[3] = {0, 0, 0};

    static MeshTriangle make(const double* a, const double* b, const double* c);
};

inline MeshTriangle MeshTriangle::make(const double* pa, const double* pb, const double* pc)
{
    MeshTriangle t;
    for (int i = 0; i < 3; ++i) {
        t.a[i] = pa[i];
        t.b[i] = pb[i];
        t.c[i] = pc[i];
    }
    const double u[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    const double v[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (len2 > 0) {
        const double len = std::sqrt(len2);
        for (int i = 0; i < 3; ++i)
            t.normal[i] = n[i] / len;
    }
    return t;
}

// The most triangles the 3MF and OBJ readers keep (40,000,000, 3.8 GB of
// records). Tests and the fuzz target lower it; every limit runs the same code.
namespace MeshLimits {
qsizetype triangleLimit();
void setTriangleLimit(qsizetype limit);
// The note a reader adds when the limit cut its model short.
QString triangleLimitNote();
} // namespace MeshLimits
