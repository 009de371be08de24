/*
 * Decodes step bytes into cell moves and estimates the heading of a path at a step. One table per
 * direction is indexed by step code, so mirroring is a matter of picking another table and the
 * path's bytes stay untouched.
 */
#include "geometry/PathIterator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double D = 1.4142;

// The tables are plain, dx negated, dy negated and both negated. Their columns must keep the code
// order that Path uses when storing steps.
constexpr PathIterator::Delta Tables[4][8] = {
    {{-1, -1, D}, {0, -1, 1.0}, {1, -1, D}, {-1, 0, 1.0}, {1, 0, 1.0}, {-1, 1, D}, {0, 1, 1.0}, {1, 1, D}},
    {{1, -1, D}, {0, -1, 1.0}, {-1, -1, D}, {1, 0, 1.0}, {-1, 0, 1.0}, {1, 1, D}, {0, 1, 1.0}, {-1, 1, D}},
    {{-1, 1, D}, {0, 1, 1.0}, {1, 1, D}, {-1, 0, 1.0}, {1, 0, 1.0}, {-1, -1, D}, {0, -1, 1.0}, {1, -1, D}},
    {{1, 1, D}, {0, 1, 1.0}, {-1, 1, D}, {1, 0, 1.0}, {-1, 0, 1.0}, {1, -1, D}, {0, -1, 1.0}, {-1, -1, D}},
};

} // namespace

PathIterator::PathIterator(const Path* p, int dir) : path(p), table(deltaArray(dir)), direction(dir) {}

const PathIterator::Delta* PathIterator::deltaArray(int direction)
{
    return Tables[direction >= 0 && direction <= 3 ? direction : 0];
}

double PathIterator::arcTangent() const
{
    const int count = path->stepCount();
    const bool closed = path->isClosed();
    const double scale = path->scale();
    double fx = 0, fy = 0, bx = 0, by = 0, sx = 0, sy = 0;
    // One cursor walks forward from index and the other back from the step before it. Both wrap
    // around a closed path; on an open path a side that runs out keeps its last offset.
    int fi = index, bi = index - 1;
    if (bi < 0 && closed)
        bi = count - 1;
    bool forward = fi >= 0 && fi < count, backward = bi >= 0 && bi < count;
    const double weights[3] = {1, 4, 2};
    for (int j = 0; j < 3; ++j) {
        if (forward) {
            const Delta& d = table[Path::stepCode(path->step(fi))];
            fx += d.dx / scale;
            fy += d.dy / scale;
            if (++fi >= count) {
                fi = 0;
                forward = closed && count > 0;
            }
        }
        if (backward) {
            const Delta& d = table[Path::stepCode(path->step(bi))];
            bx -= d.dx / scale;
            by -= d.dy / scale;
            if (--bi < 0) {
                bi = count - 1;
                backward = closed && count > 0;
            }
        }
        // Adds the chords spanning one, two and three steps to each side, weighted 1, 4 and 2,
        // which smooths the eight possible step directions into finer angles.
        sx += (fx - bx) * weights[j];
        sy += (fy - by) * weights[j];
    }
    const double m = std::sqrt(sx * sx + sy * sy);
    // An empty path, or chords that cancel out, have no direction and give 0.
    if (m == 0.0)
        return 0.0;
    // asin yields the first-quadrant angle, and the signs then unfold it: for (-1,-1), π/4 becomes
    // 3π/4 and then 5π/4.
    double a = std::asin(std::min(1.0, std::abs(sy) / m));
    if (sx < 0)
        a = std::numbers::pi - a;
    if (sy < 0)
        a = 2 * std::numbers::pi - a;
    return a;
}
