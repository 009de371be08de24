// What the next click of a figure tool makes, drawn from the figure's current
// point to the pointer: a rubber line, an arc, a circle or oval, a polygon, a
// star, a square or rectangle, or a moulding profile.
#include "views/BoardWin.h"

#include "views/BoardTool.h"
#include "views/ProfileFigurePath.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Draws the figure under construction from an anchor vertex to the pointer position in
// rubberPixel, choosing the shape by the current tool. The geometry is worked out in doubles and
// rounded to whole units as segments are drawn, so that rounding does not add up along a figure.
// Stars, polygons and profile arcs are built from straight chords, while the arc, circle and oval
// tools use the view's own primitives. Every tool ends in the one endDraw at the bottom.
int rounded(double v)
{
    return int(std::lround(v));
}

constexpr double Degree = std::numbers::pi / 180;

} // namespace

void BoardWin::drawToolPreview(Carving* figure)
{
    if (!figure)
        return;
    // The anchor is the vertex being dragged, else the last outline point, else the last
    // construction point; a figure with none of these has no preview.
    Vertex* start = dragVertex;
    if (!start) {
        start = figure->last(Vertex::OutlinePoint);
        if (!start)
            start = figure->last(Vertex::ConstructionPoint);
    }
    if (!start)
        return;
    const double px = start->x(), py = start->y();
    const double cx = rubberPixel.x, cy = rubberPixel.y;
    const double dx = cx - px, dy = cy - py;
    const int tool = currentTool();
    setColor(White);
    auto line = [&](double x1, double y1, double x2, double y2) {
        drawLine(1.5f, rounded(x1), rounded(y1), 1, rounded(x2), rounded(y2), 1);
    };
    auto rectangle = [&](double x2, double y2) {
        line(px, py, x2, py);
        line(x2, py, x2, y2);
        line(x2, y2, px, y2);
        line(px, y2, px, py);
    };
    switch (tool) {
    case BoardTool::StarTool: {
        const int n = std::max(3, starPoints);
        const double k = starInnerRadius / 100.0, rad = std::hypot(dx, dy);
        auto point = [&](int j, double* x, double* y) {
            // Even points lie on the outer radius, odd ones on the inner, which is a percentage of
            // it. With 5 points the angles are -90, -54, -18 and so on; point 10 is back at the
            // first and closes the star. The pointer sets the size but not the rotation.
            const double a = (j * 180.0 / n - 90) * Degree, rj = j % 2 == 0 ? rad : k * rad;
            *x = px + rj * std::cos(a);
            *y = py + rj * std::sin(a);
        };
        double x0, y0, x1, y1;
        point(0, &x0, &y0);
        for (int j = 1; j <= 2 * n; ++j, x0 = x1, y0 = y1) {
            point(j, &x1, &y1);
            line(x0, y0, x1, y1);
        }
        break;
    }
    case BoardTool::PolygonTool: {
        const int n = std::max(3, polygonSides);
        const double rad = std::hypot(dx, dy);
        double x0 = px, y0 = py - rad;
        for (int j = 1; j <= n; ++j) {
            // With 6 sides the first corner is at -90 degrees, which is the starting x0, y0, and
            // the next at -30.
            const double a = (2.0 * j * 180.0 / n - 90) * Degree;
            const double x1 = px + rad * std::cos(a), y1 = py + rad * std::sin(a);
            line(x0, y0, x1, y1);
            x0 = x1;
            y0 = y1;
        }
        break;
    }
    case BoardTool::ArcTool: {
        double xc = 0, yc = 0;
        const int dir = start->getCenterForTangentArc(rounded(cx), rounded(cy), &xc, &yc, false);
        // A result of 0 means no tangent arc, so a free one is taken, given the size of the face,
        // or zeros when the figure is not on a Board.
        if (dir == 0) {
            Board* b = dynamic_cast<Board*>(figure->board());
            const int f = figure->face();
            start->getCenterForFreeArc(rounded(cx), rounded(cy), b ? b->faceWidthUnits(f) : 0,
                                       b ? b->faceHeightUnits(f) : 0, &xc, &yc);
        }
        // The sign gives the turning sense; a negative one is drawn by exchanging the two ends.
        if (dir < 0)
            drawArc(cx, cy, xc, yc, rounded(px), rounded(py), 1, 1.5f, Solid);
        else
            drawArc(px, py, xc, yc, rounded(cx), rounded(cy), 1, 1.5f, Solid);
        break;
    }
    case BoardTool::CoveTool:
    case BoardTool::ClassicOgeeTool:
    case BoardTool::RomanOgeeTool:
    case BoardTool::CoveAndBeadTool:
        for (const ProfileSegment& s : buildProfileFigurePath(tool, px, py, dx, dy)) {
            if (!s.arc) {
                line(s.startX, s.startY, s.endX, s.endY);
                continue;
            }
            const double rad = std::hypot(s.startX - s.centreX, s.startY - s.centreY);
            const double a0 = std::atan2(s.startY - s.centreY, s.startX - s.centreX);
            double sweep = std::atan2(s.endY - s.centreY, s.endX - s.centreX) - a0;
            // Brings the sweep into the half turn either way, so the arc takes the short way
            // round: from 170 to -170 degrees the difference of -340 becomes 20.
            while (sweep <= -std::numbers::pi)
                sweep += 2 * std::numbers::pi;
            while (sweep > std::numbers::pi)
                sweep -= 2 * std::numbers::pi;
            double x0 = s.startX, y0 = s.startY;
            // The radius comes from the start point alone, so the last chord meets the segment's
            // end only if both ends are equally far from the centre.
            for (int i = 1; i <= 20; ++i) {
                const double a = a0 + sweep * i / 20;
                const double x1 = s.centreX + rad * std::cos(a), y1 = s.centreY + rad * std::sin(a);
                line(x0, y0, x1, y1);
                x0 = x1;
                y0 = y1;
            }
        }
        break;
    case BoardTool::CircleTool: {
        const int rad = rounded(std::hypot(dx, dy));
        drawEllipse(1.5f, rounded(px), rounded(py), 1, rad, rad);
        break;
    }
    // The anchor is the centre and the pointer gives the two half axes, as a corner of the
    // surrounding box.
    case BoardTool::BezierOvalTool:
        drawEllipse(1.5f, rounded(px), rounded(py), 1, rounded(std::fabs(dx)), rounded(std::fabs(dy)));
        break;
    case BoardTool::SquareTool: {
        // The longer distance sets the side and each axis keeps its own direction: dx -30 and dy
        // 10 put the far corner at px - 30, py + 30.
        const double side = std::max(std::fabs(dx), std::fabs(dy));
        rectangle(px + (dx < 0 ? -side : side), py + (dy < 0 ? -side : side));
        break;
    }
    case BoardTool::RectangleTool: rectangle(cx, cy); break;
    default: line(px, py, cx, cy); break;
    }
    endDraw();
}
