// The Delaunay neighbours of a revolve fill's outline samples and the walk
// that finds a probe's nearest sample. The triangulation is CGAL's, on exact
// predicates: outline samples of a disc stand all but on one circle, where
// rounded predicates would give no triangulation at all.
#include "shapes/SampleGraph.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <QtDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <numeric>
#include <utility>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
using Structure = CGAL::Triangulation_data_structure_2<VertexBase>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, Structure>;

// How far above the least squared distance found another may lie and still
// be the scan's least: each squared distance is within 4 units in the last
// place of the exact one (two subtractions, two squares, a sum, all of
// positive terms), so two that compare the wrong way lie within about 16
// units of each other; this allows 45, and a little for distances so small
// that they are subnormal.
double tieLimit(double best)
{
    return best + best * 1e-14 + 1e-300;
}

} // namespace

void SampleGraph::numberVertices(const std::vector<Point>& samples, bool anywhere)
{
    const size_t n = samples.size();
    vertexOfSample.assign(n, -1);
    firstSample.clear();
    auto finite = [&](size_t i) { return std::isfinite(samples[i].x) && std::isfinite(samples[i].y); };
    auto same = [&](size_t a, size_t b) { return samples[a].x == samples[b].x && samples[a].y == samples[b].y; };
    if (!anywhere) {
        // Repeats side by side only (the midpoint after an outline's last
        // sample is that sample).
        for (size_t i = 0; i < n; ++i) {
            if (!finite(i))
                continue;
            if (!firstSample.empty() && same(i, size_t(firstSample.back()))) {
                vertexOfSample[i] = int(firstSample.size()) - 1;
                continue;
            }
            vertexOfSample[i] = int(firstSample.size());
            firstSample.push_back(int(i));
        }
    } else {
        // Equal coordinates side by side once sorted; each run's first sample
        // (the lowest index, the sort is stable) stands for the run.
        std::vector<int> order;
        order.reserve(n);
        for (size_t i = 0; i < n; ++i)
            if (finite(i))
                order.push_back(int(i));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const Point& p = samples[size_t(a)];
            const Point& q = samples[size_t(b)];
            return p.x < q.x || (p.x == q.x && p.y < q.y);
        });
        std::vector<int> standsFor(n, -1);
        for (size_t k = 0; k < order.size();) {
            size_t e = k + 1;
            while (e < order.size() && same(size_t(order[e]), size_t(order[k])))
                ++e;
            for (size_t j = k; j < e; ++j)
                standsFor[size_t(order[j])] = order[k];
            k = e;
        }
        // Vertices in the order of the samples' first occurrence.
        for (size_t i = 0; i < n; ++i) {
            const int r = standsFor[i];
            if (r < 0)
                continue;
            if (r == int(i)) {
                vertexOfSample[i] = int(firstSample.size());
                firstSample.push_back(int(i));
            } else {
                vertexOfSample[i] = vertexOfSample[size_t(r)];
            }
        }
    }
    const size_t m = firstSample.size();
    vx.resize(m);
    vy.resize(m);
    for (size_t v = 0; v < m; ++v) {
        vx[v] = samples[size_t(firstSample[v])].x;
        vy[v] = samples[size_t(firstSample[v])].y;
    }
}

bool SampleGraph::triangulate()
{
    const size_t m = vx.size();
    first.assign(m + 1, 0);
    neighbours.clear();
    if (m <= 1)
        return true;
    std::vector<std::pair<Kernel::Point_2, int>> points;
    points.reserve(m);
    for (size_t v = 0; v < m; ++v)
        points.emplace_back(Kernel::Point_2(vx[v], vy[v]), int(v));
    Delaunay triangulation;
    triangulation.insert(points.begin(), points.end());
    // Repeats that were not side by side merged into one vertex: number
    // them again.
    if (triangulation.number_of_vertices() != m)
        return false;
    // A planar graph has fewer than 3m edges, each listed at both ends.
    neighbours.reserve(6 * m);
    if (triangulation.dimension() == 2) {
        // Each vertex's neighbours round it, in the order of the vertices.
        std::vector<Delaunay::Vertex_handle> handles(m);
        for (auto v = triangulation.finite_vertices_begin(); v != triangulation.finite_vertices_end(); ++v)
            handles[size_t(v->info())] = v;
        for (size_t v = 0; v < m; ++v) {
            first[v] = int(neighbours.size());
            Delaunay::Vertex_circulator around = triangulation.incident_vertices(handles[v]), done = around;
            do {
                if (!triangulation.is_infinite(around)) {
                    const int w = around->info();
                    neighbours.push_back({vx[size_t(w)], vy[size_t(w)], w});
                }
            } while (++around != done);
        }
        first[m] = int(neighbours.size());
        return true;
    }
    // All on one line: the edges between neighbours along it.
    std::vector<std::pair<int, int>> edges;
    for (auto e = triangulation.finite_edges_begin(); e != triangulation.finite_edges_end(); ++e) {
        const int a = e->first->vertex(Delaunay::cw(e->second))->info();
        const int b = e->first->vertex(Delaunay::ccw(e->second))->info();
        edges.emplace_back(a, b);
        ++first[size_t(a) + 1];
        ++first[size_t(b) + 1];
    }
    std::partial_sum(first.begin(), first.end(), first.begin());
    neighbours.resize(size_t(first[m]));
    std::vector<int> filled(first.begin(), first.end() - 1);
    for (const auto& [a, b] : edges) {
        neighbours[size_t(filled[size_t(a)]++)] = {vx[size_t(b)], vy[size_t(b)], b};
        neighbours[size_t(filled[size_t(b)]++)] = {vx[size_t(a)], vy[size_t(a)], a};
    }
    return true;
}

SampleGraph::SampleGraph(const std::vector<Point>& samples)
{
    try {
        numberVertices(samples, false);
        if (!triangulate()) {
            numberVertices(samples, true);
            triangulate();
        }
    } catch (const std::exception& error) {
        qWarning("SampleGraph: no triangulation of %zu samples (%s)", samples.size(), error.what());
        vx.clear();
        vy.clear();
        first.clear();
        neighbours.clear();
        broken = true;
    }
}

double SampleGraph::nearest(double px, double py, int* vertex, Scratch& scratch) const
{
    const int n = int(vx.size());
    if (n == 0)
        return -1;
    const int c = std::clamp(*vertex, 0, n - 1);
    // The start and the two vertices on either side of it in the samples'
    // order: a fill's guess from the probes before is nearly always within
    // them. Their least, and then its neighbours: when none of them is
    // nearer (nor a rounding away), that is the answer. Without branches on
    // the distances, so that probe after probe runs on unstalled.
    const double* const x = vx.data();
    const double* const y = vy.data();
    int v = c;
    double best = DBL_MAX;
    if (c >= 2 && c + 2 < n) {
        for (int i = c - 2; i <= c + 2; ++i) {
            const double dx = x[i] - px, dy = y[i] - py;
            const double q = dx * dx + dy * dy;
            v = q < best ? i : v;
            best = q < best ? q : best;
        }
    } else {
        for (int k = -2; k <= 2; ++k) {
            const int i = ((c + k) % n + n) % n;
            const double dx = x[i] - px, dy = y[i] - py;
            const double q = dx * dx + dy * dy;
            v = q < best ? i : v;
            best = q < best ? q : best;
        }
    }
    double least = DBL_MAX;
    for (const Neighbour *at = neighbours.data() + first[size_t(v)], *end = neighbours.data() + first[size_t(v) + 1];
         at < end; ++at) {
        const double dx = at->x - px, dy = at->y - py;
        const double q = dx * dx + dy * dy;
        least = q < least ? q : least;
    }
    if (least > tieLimit(best)) {
        *vertex = v;
        return best;
    }
    // Steepest descent: to the nearest neighbour while it is nearer.
    for (;;) {
        const Neighbour* at = neighbours.data() + first[size_t(v)];
        const Neighbour* const end = neighbours.data() + first[size_t(v) + 1];
        int to = -1;
        least = DBL_MAX;
        for (; at < end; ++at) {
            const double dx = at->x - px, dy = at->y - py;
            const double q = dx * dx + dy * dy;
            if (q < least)
                least = q, to = at->vertex;
        }
        if (least < best) {
            best = least;
            v = to;
            continue;
        }
        if (least <= tieLimit(best))
            best = nearestAmongTies(px, py, &v, best, scratch);
        break;
    }
    *vertex = v;
    return best;
}

double SampleGraph::nearestAmongTies(double px, double py, int* vertex, double best, Scratch& scratch) const
{
    // Every sample within the circle about the probe through the vertex
    // reached (and a rounding beyond) is searched: the samples inside any
    // circle are connected through Delaunay edges among themselves, and the
    // scan's least lies inside that one.
    const double limit = tieLimit(best);
    if (scratch.seen.size() != vx.size()) {
        scratch.seen.assign(vx.size(), 0);
        scratch.round = 0;
    }
    if (++scratch.round == 0) {
        std::fill(scratch.seen.begin(), scratch.seen.end(), 0);
        scratch.round = 1;
    }
    const unsigned mark = scratch.round;
    int v = *vertex;
    scratch.stack.clear();
    scratch.stack.push_back(v);
    scratch.seen[size_t(v)] = mark;
    while (!scratch.stack.empty()) {
        const int u = scratch.stack.back();
        scratch.stack.pop_back();
        for (int k = first[size_t(u)]; k < first[size_t(u) + 1]; ++k) {
            const Neighbour& w = neighbours[size_t(k)];
            if (scratch.seen[size_t(w.vertex)] == mark)
                continue;
            scratch.seen[size_t(w.vertex)] = mark;
            const double dx = w.x - px, dy = w.y - py;
            const double q = dx * dx + dy * dy;
            if (q > limit)
                continue;
            if (q < best)
                best = q, v = w.vertex;
            scratch.stack.push_back(w.vertex);
        }
    }
    *vertex = v;
    return best;
}
