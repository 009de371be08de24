// Raster outlines for the polygon tests: rectangles put corner by corner at a scale, in either
// direction.
#pragma once

#include "geometry/Path.h"

#include <memory>
#include <vector>

inline std::unique_ptr<Path> rasterPolygon(const std::vector<std::pair<double, double>>& corners, int scale = 1)
{
    auto path = std::make_unique<Path>(scale);
    for (const auto& [x, y] : corners)
        path->put(x, y, 0);
    path->put(corners.front().first, corners.front().second, 0);
    return path;
}

inline std::unique_ptr<Path> rasterRect(double x0, double y0, double x1, double y1, int scale = 1,
                                        bool clockwise = false)
{
    if (clockwise)
        return rasterPolygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, scale);
    return rasterPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, scale);
}
