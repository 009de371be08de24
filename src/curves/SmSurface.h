// A surface of the curve kernel layer as a board sees it: read from a surface file, evaluated,
// sampled into a grid of heights, scaled and moved to fit a box.
#pragma once

#include "platform/nurbs/SplineSurface.h"

#include <memory>

class CurveView;

class SmSurface {
public:
    SmSurface() = default;
    virtual ~SmSurface() = default;

    // Replaces the surface by the one in the file (the kernel layer's own surface form); false
    // and no change when the file cannot be read.
    bool readFromFile(const char* path);
    void setSurface(const nurbs::SplineSurface& surface);
    bool evaluate(double u, double v, double& z) const;
    // Samples the surface into a new grid of w x h heights over its box, starting at cell
    // (x0, y0) = the box's truncated low corner; the caller owns data (null without a surface).
    void evaluateForHeightData(int& x0, int& y0, int& w, int& h, double*& data) const;
    const nurbs::SplineSurface* getSurface() const { return m_surface.get(); }
    // The parameter box: u minimum, u maximum, v minimum, v maximum.
    void range(double& uMin, double& uMax, double& vMin, double& vMax) const;
    // Scales about the origin so that the box measures w x h x d (z kept for a flat surface).
    void scaleTo(int w, int h, int d);
    // Moves the box's low corner onto (x, y, z).
    void moveTo(int x, int y, int z);
    // Draws the surface into the view as a grid of samples over its parameter box.
    void draw(CurveView* view) const;

private:
    nurbs::Box box() const;

    std::unique_ptr<nurbs::SplineSurface> m_surface;
};
