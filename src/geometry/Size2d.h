// A width and a height.
#pragma once

namespace TykMath {

struct Size2d {
    double width = 0.0;
    double height = 0.0;

    Size2d() = default;
    Size2d(double w, double h) : width(w), height(h) {}
    bool operator==(const Size2d& s) const { return width == s.width && height == s.height; }
};

} // namespace TykMath
