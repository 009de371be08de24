// Writes curves into grids of cells: a 16-bit mask where an outline marks its boundary before
// the inside and outside are flood-filled, or grids of heights along circles and offset curves.
// Cell (i, j) is element j * w + i and stands for the board point (x0 + i, y0 + j).
#pragma once

#include "platform/nurbs/Spline.h"

#include <cstddef>
#include <vector>

class SmMap {
public:
    SmMap() = default;
    virtual ~SmMap() = default;

    // Marks with 1 every cell the curve passes through, as a chain of 8-neighbours.
    void mapCurve(const nurbs::Spline* curve, unsigned short* grid, int x0, int y0, int w, int h) const;
    // The cells that call marks, as indices j * w + i, appended to cells in
    // the order the walk reaches them, given the curve's walkLength. Reads
    // the curve only: several curves may be walked on threads at once.
    void curveCells(const nurbs::Spline* curve, double length, int x0, int y0, int w, int h,
                    std::vector<size_t>& cells) const;
    // The length the walk's first step is worked out from (the curve kernel
    // measures curves other than polylines: ask on one thread).
    static double walkLength(const nurbs::Spline* curve);
    // Writes value into the cells along the curve where a cell is empty (-1.0) or lower.
    // Reparametrises the curve by length.
    void mapCurve(nurbs::Spline* curve, double value, double*& grid, int x0, int y0, int w, int h) const;
    // Writes the curve's own height, rounded, where it is above the cell. Reparametrises the curve.
    void mapCurve(nurbs::Spline* curve, double*& grid, int x0, int y0, int w, int h) const;

    // True when the point lies outside the closed curve (even-odd rule on the polygon through
    // the curve's knot points).
    static bool isOutside(const nurbs::Spline* curve, const nurbs::Vec3& point);
    // Half away from zero.
    static int roundCell(double v);
};
