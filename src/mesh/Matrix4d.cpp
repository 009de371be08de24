#include "mesh/Matrix4d.h"

#include <cmath>

namespace {

// The determinant of the 3 x 3 minor of `m` without row `r` and column `c`.
double minor3(const double m[4][4], int r, int c)
{
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r)
            rows[k++] = i;
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != c)
            cols[k++] = i;
    const auto at = [&](int i, int j) { return m[rows[i]][cols[j]]; };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

} // namespace

Matrix4d Matrix4d::operator+(const Matrix4d& other) const
{
    Matrix4d sum;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            sum.m[i][j] = m[i][j] + other.m[i][j];
    return sum;
}

double Matrix4d::transform(const Vector4d& v) const
{
    const double p[4] = {v.x, v.y, v.z, v.w};
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        double row = 0;
        for (int j = 0; j < 4; ++j)
            row += m[i][j] * p[j];
        sum += p[i] * row;
    }
    return sum;
}

double Matrix4d::determinant() const
{
    double det = 0;
    for (int c = 0; c < 4; ++c) {
        const double term = m[0][c] * minor3(m, 0, c);
        det += (c % 2 == 0) ? term : -term;
    }
    return det;
}

double Matrix4d::cofactor(int r, int c) const
{
    const double minor = minor3(m, r, c);
    return (r + c) % 2 == 0 ? minor : -minor;
}

Matrix4d Matrix4d::inverse(bool* ok) const
{
    const double det = determinant();
    if (ok)
        *ok = std::fabs(det) > 1e-6;
    Matrix4d inv;
    // The adjugate is the transposed matrix of cofactors.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            inv.m[c][r] = cofactor(r, c) / det;
        }
    return inv;
}
