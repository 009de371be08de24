// The record form of the mesh model's 3 x 3 transform inside larger records:
// the tag "Tran", a version and the nine coefficients column by column.
#pragma once

class Fio;
class TransformMatrix;

class TransformMatrixRecord {
public:
    static constexpr int Tag = 0x5472616E; // "Tran"
    static constexpr unsigned int Version = 1;

    // False as soon as a write fails.
    static bool save(Fio* fio, const TransformMatrix& m);
    // False for a foreign tag or a newer version (with no text of its own), or
    // a failed read; coefficients read before a failure stay in the matrix.
    static bool load(Fio* fio, TransformMatrix* m);
};
