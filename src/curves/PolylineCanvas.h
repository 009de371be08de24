// What spline outlines are drawn into: the board view gives its scale and
// takes line strips in its current colour, width and matrix. The view layer
// implements it, so the outline code needs nothing from the views.
#pragma once

class PolylineCanvas {
public:
    virtual ~PolylineCanvas() = default;
    // Board units per screen pixel at the present projection.
    virtual double unitsPerPixel() const = 0;
    virtual void beginLineStrip() = 0;
    virtual void lineVertex(float x, float y, float z) = 0;
    virtual void endLineStrip() = 0;
};
