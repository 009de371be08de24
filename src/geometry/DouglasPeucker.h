// The smoothing of a run of points by Douglas and Peucker's rule, as the
// G-code import smooths the staircase of short moves a CAM program makes of a
// curve: both ends are kept, and each stretch between two kept points keeps
// its point farthest from the chord that joins them while that point lies
// farther than the tolerance, the two halves then treated alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DouglasPeucker {

// Sets keep (resized to n) to 1 for every point of (x[i], y[i]) kept and 0
// for the others. A point's distance from a chord is its distance from the
// chord's line, or from the chord's first point when the chord is shorter
// than `shortChord`; of equally far points the first counts. The result is
// the one a plain scan of every stretch gives. Where every split is lopsided
// (a spiral) a scan is quadratic; once a run shows it, each long stretch's
// farthest point is found from convex hulls of the run's pieces instead, in
// O(log^2 n) plus the pieces that may hold a point about as far as the
// farthest (few, unless many points tie).
void reduce(const double* x, const double* y, size_t n, double tolerance, double shortChord,
            std::vector<uint8_t>& keep);

// The same with a point's distance from a chord measured to the chord's
// segment (to its nearer end past either end, to its first point when it has
// no length), as the outline tracer and the path-to-curves conversion measure.
void reduceFromSegments(const double* x, const double* y, size_t n, double tolerance, std::vector<uint8_t>& keep);

} // namespace DouglasPeucker
