// The nearest outline sample to each probe of a revolve fill, exactly: the
// samples' Delaunay neighbours, walked from a first guess. A sample that is
// not the nearest to a probe always has a Delaunay neighbour nearer to it, so
// a walk to the nearer neighbour ends at the nearest, and "no neighbour is
// nearer" proves it in a handful of tests, however many samples stand almost
// as near (the middle of a large disc).
#pragma once

#include <cstddef>
#include <vector>

class SampleGraph {
public:
    struct Point {
        double x;
        double y;
    };

    // Samples may repeat: repeats side by side share one vertex, others
    // stand on one place of the triangulation. Samples with a coordinate
    // that is not finite are left out: no distance to them is ever less than
    // another. When the triangulation cannot be built (no memory), failed()
    // says so and the graph is empty.
    explicit SampleGraph(const std::vector<Point>& samples);

    bool isEmpty() const { return vx.empty(); }
    bool failed() const { return broken; }
    // The distinct samples, numbered in the order they occur in the samples
    // given (an outline's order, less its repeats side by side).
    int vertexCount() const { return int(vx.size()); }
    // The vertex of sample i (-1 for one left out), and the first sample at
    // vertex v.
    int vertexOf(int sample) const { return vertexOfSample[size_t(sample)]; }
    int sampleOf(int vertex) const { return firstSample[size_t(vertex)]; }

    // What a walk keeps between probes; one per thread.
    struct Scratch {
        std::vector<unsigned> seen;
        std::vector<int> stack;
        unsigned round = 0;
    };
    // The least squared distance from (px, py) to a sample, measured as a
    // scan of every sample measures it: (x - px)^2 + (y - py)^2 in doubles,
    // the same double. *vertex is where the walk starts (any vertex; one
    // within two places of the answer in the samples' order costs least) and
    // receives a vertex at that distance. Negative when the graph is empty.
    double nearest(double px, double py, int* vertex, Scratch& scratch) const;

private:
    void triangulate();
    // The nearest's two steps. nearestAlong: the least squared distance
    // among *vertex and the two vertices on either side of it in the
    // samples' order, *vertex receiving that vertex (from a fill's guess
    // nearly always the answer). nearestFrom: the answer from *vertex,
    // proved by its neighbours and walked on from it where they are nearer.
    double nearestAlong(double px, double py, int* vertex) const;
    double nearestFrom(double px, double py, int* vertex, Scratch& scratch) const;
    // Vertices whose distances lie within rounding of the least one found:
    // all of them are searched (the walk's own test cannot tell them apart).
    double nearestAmongTies(double px, double py, int* vertex, double best, Scratch& scratch) const;

    std::vector<double> vx, vy;
    // Vertex v's neighbours are neighbours[first[v] .. first[v + 1]). Most
    // are near v in the samples' order, so that their coordinates are at
    // hand in vx and vy (a copy beside each would cost more memory than it
    // saves in reads).
    std::vector<int> first;
    std::vector<int> neighbours;
    std::vector<int> vertexOfSample, firstSample;
    bool broken = false;
};
