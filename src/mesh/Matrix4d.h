// The 4 x 4 matrices of the simplifier's error quadrics: the sum of the
// squared distances to a set of planes, as a quadratic form over (x, y, z, 1).
#pragma once

#include "mesh/Vector4d.h"

class Matrix4d {
public:
    // All zero.
    Matrix4d() = default;
    Matrix4d(const Matrix4d&) = default;
    Matrix4d& operator=(const Matrix4d&) = default;

    // Element-wise.
    Matrix4d operator+(const Matrix4d& other) const;
    // The quadratic form v^T M v.
    double transform(const Vector4d& v) const;
    // By cofactor expansion along the first row.
    double determinant() const;
    // The adjugate over the determinant, computed whatever the determinant;
    // `ok` (when given) is true exactly when |determinant| > 1e-6.
    Matrix4d inverse(bool* ok) const;
    // The signed minor of row r and column c; the inverse's element [c][r]
    // is it over the determinant.
    double cofactor(int r, int c) const;

    // Row order: m[row][column].
    double m[4][4] = {};
};
