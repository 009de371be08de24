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

    // `probes`: build the tree distance() searches; the row measures need
    // none (distance() then scans every sample).
    explicit NearestSamples(std::vector<Point> samples, bool probes = true);

    bool isEmpty() const { return points.empty(); }
    int size() const { return int(points.size()); }
    // The distance from (px, py) to the nearest sample; *hint is a sample
    // index to start from and receives the nearest one. Negative when empty.
    double distance(double px, double py, int* hint) const;

    // A lower envelope of parabolas (x - vertex)^2 + lift, built from
    // vertices in ascending x: entries 0 .. last are those lowest somewhere,
    // entry j from from[j] on, each with the tag it was added with.
    struct Envelope {
        std::vector<double> x, f, from;
        std::vector<int> tag;
        int last = -1;
        void reset(size_t capacity);
        void add(double vertex, double lift, int tag);
        void close();
    };
    // What the row measures work in; one per thread.
    struct RowScratch {
        Envelope lower;
        std::vector<int> in, nearest;
        struct Row {
            Envelope discs;
            std::vector<int> in;
            size_t passed = 0;
            int disc = 0;
        };
        std::vector<Row> rows;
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

    // As rowDistances, and nearest[i] receives the index (into the samples
    // as given) of a sample at that distance. `bound2`, when given, holds
    // for each probe the squared distance of a sample already known, whose
    // index nearest[i] holds on entry (see bestFrom): only samples nearer to
    // some probe than its bound enter the row's envelope, so that a row
    // whose probes have good bounds costs one cheap test per sample and an
    // envelope of little more than the probes' own nearest samples, however
    // many samples lie near the row.
    void rowNearest(double py, const double* xs, int count, const double* bound2, double* out, int* nearest,
                    RowScratch& scratch) const;
    // One row for rowsNearest: its arguments as rowNearest takes them.
    struct RowQuery {
        double py;
        const double* xs;
        int count;
        const double* bound2;
        double* out;
        int* nearest;
    };
    // rowNearest for several rows at once: the samples pass through the
    // cache once for all of them.
    void rowsNearest(RowQuery* rows, int count, RowScratch& scratch) const;
    // The squared distance from (px, py) to the sample *index, after
    // walking from it along the samples' own order (the outline's) while a
    // step of any length halving to 1 finds a nearer one: a local nearest,
    // usually the nearest, a bound for rowNearest either way. *index
    // receives the sample reached.
    double bestFrom(double px, double py, int* index) const;

private:
    // The row's probes against the samples in[0 .. passed) (positions in
    // x order; all of them when in is null), each also against its bound
    // when given. False, with nothing written, when no sample was given
    // and there are no bounds.
    bool measure(double py, const double* xs, int count, const int* in, size_t passed, const double* bound2,
                 double* out, int* nearest, Envelope& lower) const;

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
    // The samples in ascending x (ties in any order), and each one's index
    // in `points`.
    std::vector<Point> byX;
    std::vector<int> byXIndex;
    // byX's coordinates apart, for the tight loop of rowNearest.
    std::vector<double> sampleX, sampleY;
};
