// The nearest of a fixed set of outline samples to any point, exactly: a tree
// of boxes over the samples, searched from a first guess (neighbouring probes
// of a fill have neighbouring answers, so the guess is usually the answer and
// only boxes closer than it are opened).
#pragma once

#include <vector>

class NearestSamples {
public:
    struct Point {
        double x;
        double y;
    };

    explicit NearestSamples(std::vector<Point> samples);

    bool isEmpty() const { return points.empty(); }
    // The distance from (px, py) to the nearest sample; *hint is a sample
    // index to start from and receives the nearest one. Negative when empty.
    double distance(double px, double py, int* hint) const;

private:
    struct Node {
        double x0, y0, x1, y1;
        // Children, or for a leaf -1 and the range of its points.
        int left = -1;
        int right = -1;
        int begin = 0;
        int end = 0;
    };
    int build(int begin, int end, int depth);

    std::vector<Point> points;
    std::vector<Node> nodes;
};
