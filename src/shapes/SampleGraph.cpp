// The Delaunay neighbours of a revolve fill's outline samples and the walk
// that finds a probe's nearest sample. The triangulation is CGAL's, on exact
// predicates: outline samples of a disc stand all but on one circle, where
// rounded predicates would give no triangulation at all.
#include "shapes/SampleGraph.h"

#include "core/BestEncoding.h"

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

SampleGraph::SampleGraph(const std::vector<Point>& samples)
{
    const size_t n = samples.size();
    vertexOfSample.assign(n, -1);
    // Repeats side by side share a vertex (the midpoint after an outline's
    // last sample is that sample); repeats further apart keep vertices of
    // their own, which the triangulation finds standing on one.
    for (size_t i = 0; i < n; ++i) {
        const Point& p = samples[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        if (!firstSample.empty() && p.x == vx.back() && p.y == vy.back()) {
            vertexOfSample[i] = int(firstSample.size()) - 1;
            continue;
        }
        vertexOfSample[i] = int(firstSample.size());
        firstSample.push_back(int(i));
        vx.push_back(p.x);
        vy.push_back(p.y);
    }
    try {
        triangulate();
    } catch (const std::exception& error) {
        qWarning("SampleGraph: no triangulation of %zu samples (%s)", vx.size(), error.what());
        vx.clear();
        vy.clear();
        first.clear();
        neighbours.clear();
        broken = true;
    }
}

void SampleGraph::triangulate()
{
    const size_t m = vx.size();
    first.assign(m + 1, 0);
    neighbours.clear();
    if (m <= 1)
        return;
    std::vector<std::pair<Kernel::Point_2, int>> points;
    points.reserve(m);
    for (size_t v = 0; v < m; ++v)
        points.emplace_back(Kernel::Point_2(vx[v], vy[v]), int(v));
    Delaunay triangulation;
    triangulation.insert(points.begin(), points.end());
    // The triangulation's vertex at each vertex's place: a repeat's is the
    // one its twin holds (no distance tells them apart).
    std::vector<Delaunay::Vertex_handle> at(m);
    for (auto v = triangulation.finite_vertices_begin(); v != triangulation.finite_vertices_end(); ++v)
        at[size_t(v->info())] = v;
    if (triangulation.number_of_vertices() != m)
        for (size_t v = 0; v < m; ++v)
            if (at[v] == Delaunay::Vertex_handle())
                at[v] = triangulation.nearest_vertex(points[v].first);
    // A planar graph has fewer than 3m edges, each listed at both ends.
    neighbours.reserve(6 * m);
    if (triangulation.dimension() == 2) {
        for (size_t v = 0; v < m; ++v) {
            first[v] = int(neighbours.size());
            Delaunay::Vertex_circulator around = triangulation.incident_vertices(at[v]), done = around;
            do {
                if (!triangulation.is_infinite(around))
                    neighbours.push_back(around->info());
            } while (++around != done);
        }
        first[m] = int(neighbours.size());
        return;
    }
    // All on one line (or one point): the edges between neighbours along it.
    std::vector<std::vector<int>> along(m);
    for (auto e = triangulation.finite_edges_begin(); e != triangulation.finite_edges_end(); ++e) {
        const int a = e->first->vertex(Delaunay::cw(e->second))->info();
        const int b = e->first->vertex(Delaunay::ccw(e->second))->info();
        along[size_t(a)].push_back(b);
        along[size_t(b)].push_back(a);
    }
    for (size_t v = 0; v < m; ++v) {
        first[v] = int(neighbours.size());
        const std::vector<int>& list = along[size_t(at[v]->info())];
        neighbours.insert(neighbours.end(), list.begin(), list.end());
    }
    first[m] = int(neighbours.size());
}

// Both steps are built into each build of nearest, the one every probe calls.
[[gnu::always_inline]] inline double SampleGraph::nearestAlong(double px, double py, int* vertex) const
{
    const int n = int(vx.size());
    if (n == 0)
        return -1;
    const int c = std::clamp(*vertex, 0, n - 1);
    // Without branches on the distances, so that probe after probe runs on
    // unstalled.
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
    *vertex = v;
    return best;
}

[[gnu::always_inline]] inline double SampleGraph::nearestFrom(double px, double py, int* vertex,
                                                              Scratch& scratch) const
{
    const int n = int(vx.size());
    if (n == 0)
        return -1;
    const double* const x = vx.data();
    const double* const y = vy.data();
    int v = std::clamp(*vertex, 0, n - 1);
    double best;
    {
        const double dx = x[v] - px, dy = y[v] - py;
        best = dx * dx + dy * dy;
    }
    // Steepest descent: on to the nearest neighbour while it is nearer. When
    // none is nearer (nor a rounding away), that is the answer: nearly always
    // at the first vertex, so the neighbours are measured without branches on
    // their distances.
    for (;;) {
        int to = v;
        double least = DBL_MAX;
        for (int k = first[size_t(v)], end = first[size_t(v) + 1]; k < end; ++k) {
            const int w = neighbours[size_t(k)];
            const double dx = x[w] - px, dy = y[w] - py;
            const double q = dx * dx + dy * dy;
            to = q < least ? w : to;
            least = q < least ? q : least;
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

HB_BEST_ENCODING_CLONES double SampleGraph::nearest(double px, double py, int* vertex, Scratch& scratch) const
{
    if (vx.empty())
        return -1;
    nearestAlong(px, py, vertex);
    return nearestFrom(px, py, vertex, scratch);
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
            const int w = neighbours[size_t(k)];
            if (scratch.seen[size_t(w)] == mark)
                continue;
            scratch.seen[size_t(w)] = mark;
            const double dx = vx[size_t(w)] - px, dy = vy[size_t(w)] - py;
            const double q = dx * dx + dy * dy;
            if (q > limit)
                continue;
            if (q < best)
                best = q, v = w;
            scratch.stack.push_back(w);
        }
    }
    *vertex = v;
    return best;
}
