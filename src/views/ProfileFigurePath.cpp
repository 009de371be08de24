// The edge-profile figures' outlines as lines and arcs.
#include "views/ProfileFigurePath.h"

#include "views/BoardTool.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a tool and a signed extent into a chain of segments, each starting where the one before
// ends and the last ending at (x + dx, y + dy). The formulas use absolute lengths and put the
// direction back through sx and sy, so all four quadrants share them. An arc stores its centre and
// ends only; its radius follows from them.
ProfileSegment line(double x0, double y0, double x1, double y1)
{
    ProfileSegment s;
    s.startX = x0;
    s.startY = y0;
    s.endX = x1;
    s.endY = y1;
    return s;
}

ProfileSegment arc(double x0, double y0, double x1, double y1, double cx, double cy)
{
    ProfileSegment s = line(x0, y0, x1, y1);
    s.arc = true;
    s.centreX = cx;
    s.centreY = cy;
    return s;
}

// Zero counts as positive, so the factor is never 0.
double sign(double v) { return v < 0 ? -1.0 : 1.0; }

// Below this an arc centre would lie at infinity (or far beyond any board).
constexpr double Tiny = 1e-9;

} // namespace

QList<ProfileSegment> buildProfileFigurePath(int tool, double x, double y, double dx, double dy)
{
    const double q = dx * dx + dy * dy;
    const double sx = sign(dx), sy = sign(dy);
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    const double mx = x + dx / 2, my = y + dy / 2;
    const QList<ProfileSegment> straight{line(x, y, x + dx, y + dy)};
    switch (tool) {
    case BoardTool::CoveTool:
        if (ax < Tiny)
            return straight;
        // The centre lies level with the start, at the distance q / (2 * ax) that puts both ends
        // on the circle. From (0, 0) over (2, 4), q is 20 and the radius 5; the centre (5, 0) is
        // also 5 from (2, 4).
        return {arc(x, y, x + dx, y + dy, x + sx * q / (2 * ax), y)};
    case BoardTool::ClassicOgeeTool:
        if (ax < Tiny)
            return straight;
        // Two arcs meet at the midpoint, with their centres level with the outer ends on opposite
        // sides. Over (4, 8) the radius is 80 / 16 = 5 and the centres are (5, 0) and (-1, 8).
        return {arc(x, y, mx, my, x + sx * q / (4 * ax), y),
                arc(mx, my, x + dx, y + dy, x + dx - sx * q / (4 * ax), y + dy)};
    case BoardTool::RomanOgeeTool:
        if (ay < Tiny)
            return straight;
        // The same construction with the axes swapped: the centres lie straight above or below the
        // outer ends.
        return {arc(x, y, mx, my, x, y + sy * q / (4 * ay)),
                arc(mx, my, x + dx, y + dy, x + dx, y + dy - sy * q / (4 * ay))};
    case BoardTool::CoveAndBeadTool: {
        // Both arcs have radius b, 40% of the shorter side, which leaves straight pieces between
        // them. From (0, 0) over (10, 5), b is 2, gx 6 and gy 1: the path runs through (0, 1), (2,
        // 3) and (8, 3) to (10, 5).
        const double b = 0.4 * std::min(ax, ay);
        if (b < Tiny)
            return straight;
        const double gx = std::max(0.0, ax - 2 * b), gy = std::max(0.0, ay - 2 * b);
        const double B = y + sy * (gy + b);
        return {line(x, y, x, y + sy * gy), arc(x, y + sy * gy, x + sx * b, B, x, B),
                line(x + sx * b, B, x + sx * (b + gx), B), arc(x + sx * (b + gx), B, x + dx, y + dy, x + dx, B)};
    }
    default: return {};
    }
}
