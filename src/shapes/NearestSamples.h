// The nearest of a fixed set of outline samples to any point, exactly: a tree
// over the samples, searched from a first guess (neighbouring probes of a fill
// have neighbouring answers, so the guess is usually the answer and only nodes
// that may hold a closer sample are opened). Each node bounds its samples by
// a box and by a segment along them with the samples' largest distance from
// it: outline samples lie along a line within a node, and a probe far off (the
// middle of a large disc) sees a tilted box much nearer than its samples,
// while the segment bound stays within the samples' small deviation.
#pragma once

#include <vector>

class NearestSamples {
public:
    struct Point {
        double x;
        double y;
    };

    // `probes`: build the tree distance() searches; rowDistances alone needs
    // none (distance() then scans every sample).
    explicit NearestSamples(std::vector<Point> samples, bool probes = true);

    bool isEmpty() const { return points.empty(); }
    // The distance from (px, py) to the nearest sample; *hint is a sample
    // index to start from and receives the nearest one. Negative when empty.
    double distance(double px, double py, int* hint) const;

    // What rowDistances works in; one per thread.
    struct RowScratch {
        std::vector<double> x, f, from;
    };
    // The distances from (xs[i], py), xs ascending, to their nearest samples,
    // into out[i] (negative when there are no samples). Along a row every
    // sample's squared distance is a parabola in x; their lower envelope is
    // built once for the row from the samples in x order, so the row costs
    // one pass over the samples however often the nearest one changes along
    // it (as it does in the middle of a disc, where the tree must open
    // nearly every leaf for each probe). `reach`, when given, bounds every
    // probe's distance (from the row before, say): samples farther than it
    // from the row cannot be the nearest and are left out.
    void rowDistances(double py, const double* xs, int count, double* out, RowScratch& scratch,
                      double reach = -1) const;

private:
    struct Node {
        double x0, y0, x1, y1;
        // The segment from (ax, ay) along (dx, dy) that every sample of the
        // node lies within `deviation` of.
        double ax = 0, ay = 0, dx = 0, dy = 0, deviation = 0;
        // Children, or for a leaf -1 and the range of its points.
        int left = -1;
        int right = -1;
        int begin = 0;
        int end = 0;
    };
    int build(int begin, int end, int depth);
    void bound(Node* n) const;
    // Whether no sample of the node can be nearer to (px, py) than reach;
    // *order (when given) ranks nodes by nearness.
    static bool farther(const Node& n, double px, double py, double reach, double* order);

    std::vector<Point> points;
    std::vector<Node> nodes;
    // The samples in ascending x (ties in any order).
    std::vector<Point> byX;
};
