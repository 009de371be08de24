// What a pattern reads of a board face when it captures the face's rendered
// relief; the board document implements it.
#pragma once

#include <cstdint>

class BoardFaceSource {
public:
    virtual ~BoardFaceSource() = default;

    // Face measures in board units (face 0 to 5).
    virtual int faceWidth(int face) const = 0;
    virtual int faceHeight(int face) const = 0;
    // The board measure through that face.
    virtual int faceThickness(int face) const = 0;
    virtual float unitsPerInch() const = 0;
    // Board cell (x, y) of a face lives in row y >> shift, column x >> shift.
    virtual int subsampleShift() const = 0;
    // Cut depth below the face in sixteenths of a board unit, at subsampled
    // row and column; 16 x the thickness means cut through.
    virtual float faceDepth(int face, int row, int column) const = 0;
    // Non-zero where the face is covered, at subsampled row and column.
    virtual uint16_t faceCoverage(int face, int row, int column) const = 0;
};
