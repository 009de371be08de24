// A rectangle of reals: minimum x, minimum y, maximum x, maximum y (shared with the DXF import).
#pragma once

struct DoubleRect {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};
