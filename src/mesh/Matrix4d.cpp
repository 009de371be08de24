/*
 * Sums 4 x 4 quadrics, evaluates them at a point and inverts them. The determinant and the
 * cofactors share one minor routine whose row and column are template parameters, so the indices
 * of the kept elements are constants; the run-time minor3 picks the matching instance. The inverse
 * is built from both.
 */
#include "mesh/Matrix4d.h"

#include <cmath>

namespace {

// The determinant of the 3 x 3 minor of `m` without row R and column C,
// expanded along its first row.
template <int R, int C> double minor3(const double m[4][4])
{
    // The three kept rows in ascending order: R = 1 gives 0, 2, 3. Swapping two of them would flip
    // the minor's sign.
    constexpr int r0 = R == 0 ? 1 : 0, r1 = R <= 1 ? 2 : 1, r2 = R <= 2 ? 3 : 2;
    constexpr int c0 = C == 0 ? 1 : 0, c1 = C <= 1 ? 2 : 1, c2 = C <= 2 ? 3 : 2;
    return m[r0][c0] * (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) -
           m[r0][c1] * (m[r1][c0] * m[r2][c2] - m[r1][c2] * m[r2][c0]) +
           m[r0][c2] * (m[r1][c0] * m[r2][c1] - m[r1][c1] * m[r2][c0]);
}

template <int R> double minorOfRow(const double m[4][4], int c)
{
    switch (c) {
    case 0: return minor3<R, 0>(m);
    case 1: return minor3<R, 1>(m);
    case 2: return minor3<R, 2>(m);
    default: return minor3<R, 3>(m);
    }
}

double minor3(const double m[4][4], int r, int c)
{
    // An index other than 0, 1 or 2 is taken as 3, so callers must stay within 0 to 3.
    switch (r) {
    case 0: return minorOfRow<0>(m, c);
    case 1: return minorOfRow<1>(m, c);
    case 2: return minorOfRow<2>(m, c);
    default: return minorOfRow<3>(m, c);
    }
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
    // Signs form a chessboard: cofactor(1, 2) has the odd sum 3 and is negated.
    return (r + c) % 2 == 0 ? minor : -minor;
}

Matrix4d Matrix4d::inverse(bool* ok) const
{
    const double det = determinant();
    // A NaN determinant compares false, so it is reported as not ok too.
    if (ok)
        *ok = std::fabs(det) > 1e-6;
    Matrix4d inv;
    // The adjugate is the transposed matrix of cofactors.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Storing at [c][r] does the transposing: cofactor(0, 1) lands in row 1, column 0. A
            // zero determinant gives infinities or NaN here.
            inv.m[c][r] = cofactor(r, c) / det;
        }
    return inv;
}
