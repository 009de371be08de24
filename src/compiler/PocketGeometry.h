// What the pocket clearing paths and the inset wall paths share: the point
// lists they build on, the loop resampling, the cell grid over a region with
// its wall band, area labels and loop tracing, loop orientation, and the
// split of a path into depth passes.
#pragma once

#include "geometry/PathList.h"
#include "geometry/Point2d.h"
#include "geometry/Rect2di.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class Bit;

namespace Pocket {

using Polylines = QList<QList<TykMath::Point2d>>;

// A point of a loop in grid cells; z is 1 for a cutting point and 0 for one
// lifted to the surface until the depth passes give it its depth.
struct P3 {
    double x = 0;
    double y = 0;
    double z = 0;
};
using Loop = std::vector<P3>;

// A closed polyline whose neighbouring points lie at most 1 unit apart:
// longer segments are divided evenly, points within 0.1 of the last kept one
// are skipped, and the closing segment is filled the same way.
QList<TykMath::Point2d> resampleLoop(const QList<TykMath::Point2d>& loop);

// The polylines multiplied by k (board units to cells), each resampled when asked.
Polylines scaled(const Polylines& lines, double k, bool resample);

// The switches read from the environment once per process.
struct Switches {
    bool noCap = false;      // HB_POCKET_NOCAP: mask at the board's full resolution
    bool smoothLink = true;  // HB_POCKET_SMOOTH_LINK other than "0"
    double wallTolerance = 4; // HB_POCKET_WALL_TOL, cells
};
const Switches& switches();
// Reads the switches again (tests and diagnostics).
void reloadSwitches();

// The mask resolution in cells per inch: the board's, at most 128 unless
// the cap is switched off.
double maskResolution(double unitsPerInch);

// The most cells a region grid may have; a larger region is refused.
constexpr long long CellBudget = 1LL << 28;

// A live bit: not null and still in the bit list (a deleted bit is never read).
bool liveBit(const Bit* bit);

// The cell grid over a region. Values: 2 outside, 3 inside but closed to the
// bit's centre, 1 marked while worked, 4, 5, ... one per clearable area.
class Grid {
public:
    // Rasterises the loops (cell coordinates) into a grid of their box
    // widened by 1 and then by the margin. Islands and anything nested
    // deeper, unreached cells and outline cells that joined no region become
    // outside. holes tells whether islands or deeper nesting were found.
    // False, with the grid empty, when the grid would exceed the budget.
    bool build(const Polylines& loops, int margin, bool* holes);

    int index(int col, int row) const { return row * w + col; }
    int col(int i) const { return i % w; }
    int row(int i) const { return i / w; }
    // The neighbour in direction 0 left, 1 right, 2 up, 3 down, 4 up-left,
    // 5 up-right, 6 down-left, 7 down-right; -1 off the grid.
    int neighbour(int i, int direction) const;
    // Whether a cell valued v lies within the disc of the radius around i.
    bool valueWithin(int i, int radius, unsigned v) const;
    // Marks (1) every inside cell whose centre lies within radius of the
    // outside, grown by a stack from the cells next to the outside.
    void growWallBand(int radius);
    // Gives each 8-connected area of cells valued 3 that pass the test its
    // own label from 4 on, in row-major order of first cells; the count.
    unsigned labelAreas(const std::function<bool(int)>& open);
    // Sets every cell valued from to to.
    void replace(unsigned from, unsigned to);
    // A cell valued label with a four-neighbour valued 3.
    bool isWall(int i, unsigned label) const;
    int countWall(unsigned label) const;
    // Traces a loop of wall cells from start, marking each traced cell 1.
    // At a dead end stop() decides; otherwise the trace backs up at most 5
    // cells for another way on.
    std::vector<int> trace(int start, unsigned label, const std::function<bool(const std::vector<int>&)>& stop);
    // Whether the cell at a point (absolute cell coordinates, clamped into
    // the grid) is valued label.
    bool holds(double x, double y, unsigned label) const;

    TykMath::Rect2di rect;
    int w = 0;
    int h = 0;
    std::vector<unsigned> cells;
};

// The traced cells as points in absolute cell coordinates, oriented: the
// orientation sum A over the cells' columns and rows (closed through the
// origin) decides; with ccw the loop is reversed when A < 0, without when
// A >= 0.
Loop traceLoop(const Grid& grid, const std::vector<int>& trace, bool ccw);
// The closed orientation sum of a loop's points.
double closedSum(const Loop& loop);
double loopLength(const Loop& loop);

// Fits a spline within the tolerance (cells) and draws it back at the scale.
Loop smoothLoop(const Loop& loop, int scale, double tolerance);

// The points of a path in its own units: its start and the end of every step.
Loop pathPoints(const Path& path);
// A path of the scale through the points.
Path* toPath(const Loop& loop, int scale);
// The points of a path from the last back to the first.
Loop reversed(const Loop& loop);

// Splits each loop into passes: total depth and pass depth in board units.
// Loop coordinates are multiplied by factor; cutting points get the pass's
// depth (at most the total), lifted points stay at 0.
PathList depthPasses(const std::vector<Loop>& loops, int scale, double factor, double total, double pass,
                     bool multiPass);

} // namespace Pocket
