// The fills' window on the render step.
#include "shapes/ProfileWindow.h"

#include <algorithm>

namespace {

// a rounded down to a multiple of u for positive values; the remainder
// keeps the dividend's sign, as the window rule has it.
long long down(long long a, int u)
{
    return a - a % u;
}

int clampInt(long long v)
{
    return int(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
}

} // namespace

ProfileWindow ProfileWindow::of(int x, int y, int w, int h, int u, int boardWidth, int boardHeight, bool clip)
{
    ProfileWindow win;
    u = std::max(1, u);
    win.margin = u >= 5 ? u : 4;
    const int p = win.margin;
    win.x = clampInt(down(static_cast<long long>(x) + u - p - 1, u));
    win.y = clampInt(down(static_cast<long long>(y) + u - p - 1, u));
    win.originX = clampInt(down(static_cast<long long>(x) + u - 1, u));
    win.originY = clampInt(down(static_cast<long long>(y) + u - 1, u));
    win.width = w;
    win.height = h;
    if (clip) {
        win.width = clampInt(std::min<long long>(static_cast<long long>(boardWidth) - win.x, w));
        win.height = clampInt(std::min<long long>(static_cast<long long>(boardHeight) - win.y, h));
    }
    if (!win.isEmpty()) {
        win.W = win.width + 2 * p;
        win.H = win.height + 2 * p;
    }
    return win;
}
