#include "views/ProfileFigurePath.h"

#include "views/BoardTool.h"

#include <algorithm>
#include <cmath>

namespace {

ProfileSegment line(double x0, double y0, double x1, double y1)
{
    ProfileSegment s;
    s.x0 = x0;
    s.y0 = y0;
    s.x1 = x1;
    s.y1 = y1;
    return s;
}

ProfileSegment arc(double x0, double y0, double x1, double y1, double cx, double cy)
{
    ProfileSegment s = line(x0, y0, x1, y1);
    s.arc = true;
    s.cx = cx;
    s.cy = cy;
    return s;
}

double sign(double v)
{
    return v < 0 ? -1.0 : 1.0;
}

} // namespace

QList<ProfileSegment> buildProfileFigurePath(int tool, double x, double y, double dx, double dy)
{
    const double sx = sign(dx), sy = sign(dy);
    const double q = dx * dx + dy * dy;
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    const double ex = x + dx, ey = y + dy;
    const double mx = x + dx / 2, my = y + dy / 2;
    switch (tool) {
    case BoardTool::CoveTool:
        if (ax == 0)
            return {line(x, y, ex, ey)};
        return {arc(x, y, ex, ey, x + sx * q / (2 * ax), y)};
    case BoardTool::ClassicOgeeTool:
        if (ax == 0)
            return {line(x, y, ex, ey)};
        return {arc(x, y, mx, my, x + sx * q / (4 * ax), y), arc(mx, my, ex, ey, ex - sx * q / (4 * ax), ey)};
    case BoardTool::RomanOgeeTool:
        if (ay == 0)
            return {line(x, y, ex, ey)};
        return {arc(x, y, mx, my, x, y + sy * q / (4 * ay)), arc(mx, my, ex, ey, ex, ey - sy * q / (4 * ay))};
    case BoardTool::CoveAndBeadTool: {
        const double b = 0.4 * std::min(ax, ay);
        const double gx = std::max(0.0, ax - 2 * b), gy = std::max(0.0, ay - 2 * b);
        const double yb = y + sy * (gy + b);
        return {line(x, y, x, y + sy * gy), arc(x, y + sy * gy, x + sx * b, yb, x, yb),
                line(x + sx * b, yb, x + sx * (b + gx), yb), arc(x + sx * (b + gx), yb, ex, ey, ex, yb)};
    }
    default: return {};
    }
}
