// Where a board point of a flat (unturned) board view lies on its widget, for
// tests that press on what the view shows: worked out from three mapped pixels.
#pragma once

#include "views/BoardWin.h"

#include <QPoint>

#include <cmath>

// (-1, -1) when the view maps no plane there.
inline QPoint flatViewPoint(BoardWin* view, double bx, double by)
{
    const int cx = view->width() / 2, cy = view->height() / 2;
    const BoardPixel o = view->mapCoord(cx, cy), u = view->mapCoord(cx + 50, cy), v = view->mapCoord(cx, cy + 50);
    // board = o + (u - o) a / 50 + (v - o) b / 50, solved for the pixel offsets a and b.
    const double ux = (u.x - o.x) / 50, uy = (u.y - o.y) / 50, vx = (v.x - o.x) / 50, vy = (v.y - o.y) / 50;
    const double det = ux * vy - uy * vx;
    if (det == 0)
        return {-1, -1};
    const double dx = bx - o.x, dy = by - o.y;
    return {int(std::lround(cx + (dx * vy - dy * vx) / det)), int(std::lround(cy + (ux * dy - uy * dx) / det))};
}
