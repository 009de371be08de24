// The drawn cross-section of a profile surface as a depth lookup: the
// profile's sampled points in board units (x across the profile, y the depth
// below the top) and the depth at any position across it.
#pragma once

#include <vector>

class Carving;

class ProfileTable {
public:
    struct Point {
        double x;
        double y;
    };

    // Adds the next point of the path: a point with the x of the one before it
    // is dropped, except that while the table holds a single point its depth
    // is replaced.
    void add(double x, double y);
    // The first profile carving's smooth path, each point divided by k (the
    // board's units per inch over its upm). The smallest and largest x before
    // the division are kept in rawMin and rawMax. Empty without a path.
    static ProfileTable fromCarving(Carving* profile, double k);

    // The depth at position p: between the nearest points on either side,
    // interpolated when their x differ by more than 0.1, else their mean;
    // beyond either end the end point's depth. 0 for an empty table.
    double depthAt(double p) const;
    // The same depth, the search started from *hint (a point index, any value;
    // it receives the one found): along a fill's row the positions move by
    // little from one cell to the next.
    double depthAt(double p, long* hint) const;

    bool isEmpty() const { return points.empty(); }
    const std::vector<Point>& entries() const { return points; }

    double rawMin = 0;
    double rawMax = 0;

private:
    // The depth from the nearest points on either side (-1 where none).
    double between(long below, long above, double p) const;

    std::vector<Point> points;
    // While every x is larger than the one before it the nearest points are
    // found by bisection, which picks what the scan picks.
    bool increasing = true;
    double lastX = 0;
    bool any = false;
};
