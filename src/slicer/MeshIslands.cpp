/*
 * Splits a mesh into groups of facets connected through edges. Corners are first snapped to a grid
 * of tolerance steps and numbered, so that equal positions share an id; pairs of ids then name
 * edges, and facets that meet on an edge become neighbours. A flood fill over those links numbers
 * the islands, and a last walk in mesh order hands each facet to its island.
 */
#include "slicer/MeshIslands.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

struct CornerKey {
    qint64 x, y, z;
    bool operator==(const CornerKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

// FNV style over the three integers.
size_t qHash(const CornerKey& k, size_t seed = 0)
{
    quint64 h = 0x14650FB0739D0383ull;
    for (qint64 v : {k.x, k.y, k.z}) {
        h ^= quint64(v);
        h *= 0x100000001B3ull;
    }
    return size_t(h) ^ seed;
}

} // namespace

QList<StlShape> splitIntoPieces(const StlShape& mesh)
{
    QList<StlShape> islands;
    const qsizetype n = mesh.facets.size();
    if (n == 0)
        return islands;

    // The extents of the corners themselves (a mesh's own extents may be stale).
    double lo[3], hi[3];
    {
        const Point3d<double>& p = mesh.facets[0].vertex[0];
        lo[0] = hi[0] = p.x;
        lo[1] = hi[1] = p.y;
        lo[2] = hi[2] = p.z;
    }
    for (const StlFile::Facet& f : mesh.facets)
        for (const Point3d<double>& p : f.vertex) {
            const double c[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], c[i]);
                hi[i] = std::max(hi[i], c[i]);
            }
        }
    double tol = 1e-6 * std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // When all corners sit in one spot the extent is 0; a fixed step avoids dividing by zero
    // below.
    if (!(tol > 0))
        tol = 1e-6;

    // Weld: one id per corner position, numbered in order of first appearance.
    QHash<CornerKey, quint32> ids;
    ids.reserve(n * 3 / 2);
    QList<quint32> corner(n * 3);
    for (qsizetype k = 0; k < n; ++k)
        for (int j = 0; j < 3; ++j) {
            const Point3d<double>& p = mesh.facets[k].vertex[j];
            // With a largest extent of 100 the step is 0.0001, so x = 25.00001 and x = 25.00004
            // both round to 250000.
            const CornerKey key{std::llround(p.x / tol), std::llround(p.y / tol), std::llround(p.z / tol)};
            auto it = ids.find(key);
            if (it == ids.end())
                it = ids.insert(key, quint32(ids.size()));
            corner[k * 3 + j] = *it;
        }

    // Neighbours through edges: a later facet on a known edge links to the
    // first facet that showed it (a third facet on a non-manifold edge too).
    QHash<quint64, qsizetype> firstOnEdge;
    firstOnEdge.reserve(n * 3 / 2);
    QList<QList<qsizetype>> neighbours(n);
    for (qsizetype k = 0; k < n; ++k)
        for (int j = 0; j < 3; ++j) {
            const quint32 a = corner[k * 3 + j], b = corner[k * 3 + (j + 1) % 3];
            // The smaller id goes in the high half, so two facets that run the edge in opposite
            // directions get one key: 7-3 and 3-7 both give (3 << 32) + 7.
            const quint64 edge = (quint64(std::min(a, b)) << 32) + std::max(a, b);
            auto it = firstOnEdge.find(edge);
            if (it == firstOnEdge.end()) {
                firstOnEdge.insert(edge, k);
            } else if (*it != k) {
                // A facet with two corners welded together meets its own edge again; the test
                // above keeps it from linking to itself.
                neighbours[k].append(*it);
                neighbours[*it].append(k);
            }
        }

    QList<int> island(n, -1);
    int count = 0;
    QList<qsizetype> stack;
    for (qsizetype k = 0; k < n; ++k) {
        if (island[k] != -1)
            continue;
        island[k] = count;
        stack.append(k);
        while (!stack.isEmpty()) {
            const qsizetype f = stack.takeLast();
            for (qsizetype g : neighbours[f])
                if (island[g] == -1) {
                    // Marked when pushed, not when taken, so a facet reached over several edges
                    // goes on the stack once.
                    island[g] = count;
                    stack.append(g);
                }
        }
        ++count;
    }

    islands.reserve(count);
    for (int i = 0; i < count; ++i) {
        StlShape piece;
        piece.matrix = mesh.matrix;
        piece.name = mesh.name;
        islands.append(piece);
    }
    for (qsizetype k = 0; k < n; ++k)
        islands[island[k]].append(mesh.facets[k]);
    return islands;
}
