// The painted shapes of an SVG drawing as the fill-resolving reader reads
// them: in paint order, each with its fill and its outlines as runs of cubic
// Bezier points in the drawing's own units (transforms applied).
#pragma once

#include <QList>

#include <vector>

struct SvgShapeImage {
    enum PaintEnum { NoPaint = 0, SolidPaint = 1, LinearPaint = 2, RadialPaint = 3 };

    // One subpath: a start point, then three points (control 1, control 2,
    // end) per cubic segment, as x, y pairs. A straight segment has its
    // controls at a third and two thirds.
    struct SubPath {
        std::vector<double> xy;
        bool closed = false;
        int pointCount() const { return int(xy.size() / 2); }
    };

    struct Shape {
        int paint = NoPaint;
        // Red in the lowest byte, then green, then blue.
        unsigned colour = 0;
        bool evenOdd = false;
        QList<SubPath> paths;
    };

    QList<Shape> shapes;
    // Cleared when a recorded point was not finite: such a drawing is not read.
    bool finite = true;
};
