/*
 * Repairs a triangle mesh by giving corners that nearly coincide one shared vertex and then
 * working on the connections between facets. Data passes through three lists in a fixed order:
 * points from the copied shape, facets that point at those points, and edges that point at facets
 * and are linked back into them. The edge check reads how many facets use an edge and in which
 * directions. If errors remain after a second, coarser pass, isolated facets are removed and the
 * rest are numbered by shell. A rebuilt list leaves the later ones referring to its predecessor,
 * so those must be rebuilt too.
 */
#include "mesh/StlRepairToolkit.h"

#include "core/PerfPrint.h"
#include "mesh/StlEdge.h"
#include "mesh/StlEdgeList.h"
#include "mesh/StlFacet.h"
#include "mesh/StlFacetList.h"
#include "mesh/StlShape.h"
#include "mesh/StlVertexList.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace {

// Both buildVertexList and buildFacetList narrow corners through this function, so a corner is
// looked up with exactly the float values it was entered with.
Point3d<float> toFloat(const Point3d<double>& p)
{
    return Point3d<float>(float(p.x), float(p.y), float(p.z));
}

void deleteEdges(StlEdgeList* list)
{
    if (list)
        qDeleteAll(*list);
    delete list;
}

void deleteFacets(StlFacetList* list)
{
    if (list)
        qDeleteAll(*list);
    delete list;
}

} // namespace

StlRepairToolkit::StlRepairToolkit(const StlShape& source, double size)
    : shape(new StlShape(source)), minFeature(size)
{
}

// Edges and facets go before the vertex list because both refer to its points.
StlRepairToolkit::~StlRepairToolkit()
{
    deleteEdges(edges);
    deleteFacets(facetsList);
    delete vertices;
    delete shape;
}

// Returns true on every path, so callers learn about remaining errors from the counters. After a
// cull, the edge counters still describe the state before it.
bool StlRepairToolkit::autoRepair()
{
    qDebug("**** Starting STL Repair ****");
    qDebug("Checking model with native minimum feature size");
    buildVertexList(0);
    buildFacetList(0);
    buildEdgeList();
    if (checkEdgeList()) {
        qDebug("No errors found");
        return true;
    }
    qDebug("Edge connectivity errors found");
    qDebug("Re-checking with requested minimum feature size of %f", minFeature);
    // The second pass starts again from the copied shape, so nothing merged or dropped with the
    // native size carries over.
    buildVertexList(minFeature);
    buildFacetList(minFeature);
    buildEdgeList();
    if (checkEdgeList()) {
        qDebug("No errors found");
        return true;
    }
    qDebug("Errors persist with minimum feature size of %f", minFeature);
    cullFacets();
    const int shells = calculateShells();
    qDebug("Model has %d shells", shells);
    return true;
}

// Before buildFacetList has run there are no facets to convert, and the caller gets an empty mesh
// instead of null. The caller owns the result in both cases.
StlShape* StlRepairToolkit::repairedShape() const
{
    if (!facetsList) {
        auto* empty = new StlShape;
        empty->matrix.factory(0);
        return empty;
    }
    return facetsList->createShape();
}

void StlRepairToolkit::buildVertexList(double size)
{
    perfPrintMillis("Building initial vertex list");
    qDebug("Shape has %d facets", int(shape->facets.size()));
    delete vertices;
    vertices = new StlVertexList;
    initialVertexCount = combinedVertexCount = 0;
    // An empty mesh has no edge to measure: it keeps an empty list.
    if (shape->facets.isEmpty())
        return;
    StlVertexList working;
    double min2 = std::numeric_limits<double>::infinity();
    for (const StlFile::Facet& f : shape->facets) {
        // A corner that is no number (a hostile file) would break the sort's
        // order: it gets no vertex, and its facet none to match.
        Point3d<float> c[3];
        bool finite[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = toFloat(f.vertex[k]);
            // Tested after the narrowing, so a double beyond float range, such as 1e39, is left
            // out as well.
            finite[k] = std::isfinite(c[k].x) && std::isfinite(c[k].y) && std::isfinite(c[k].z);
            if (finite[k])
                working.append(new Point3d<float>(c[k]));
        }
        for (int k = 0; k < 3; ++k) {
            if (!finite[k] || !finite[(k + 1) % 3])
                continue;
            const Point3d<float> d = c[(k + 1) % 3] - c[k];
            min2 = std::min(min2, double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        }
    }
    const double minEdge = std::sqrt(min2);
    // Counts a shared corner once for each facet using it: a closed cube of 12 facets gives 36
    // here and 8 once equal points are combined.
    initialVertexCount = int(working.count());
    qDebug("Initial vertex list has %d vertices", initialVertexCount);
    qDebug("Shape has minimum edge length of %f", minEdge);
    perfPrintMillis("Starting sort...");
    working.sort();
    perfPrintMillis("Finished sort");

    qDebug("Combining shared vertices");
    StlVertexList kept;
    // Comparing with the last kept point alone is enough because the sort has put equal points
    // next to each other.
    for (qsizetype i = 0; i < working.count(); ++i)
        if (kept.count() == 0 || StlVertexList::compareItems(*working.at(i), *kept.at(kept.count() - 1)) != 0)
            kept.append(new Point3d<float>(*working.at(i)));
    perfPrintMillis("Finished combining shared vertices");
    combinedVertexCount = int(kept.count());
    qDebug("New vertex list has %d vertices", combinedVertexCount);

    qDebug("Pruning mis-aligned vertices");
    vertices->minEdgeLength = minEdge;
    // With a size of 0.1 points merge within 0.04 of a seed. A merged point is the mean of its
    // group, so it too lies within 0.04 of the seed and at most 0.08 from any member. The 0.09
    // used by buildFacetList covers that distance; change the two factors together.
    const double radius = 0.4 * (size > 0 ? size : minEdge);
    qDebug("Using search radius %f", radius);
    for (qsizetype i = 0; i < kept.count(); ++i) {
        if (kept.isUsed(i))
            continue;
        // The seed is marked before the search so that it is not counted twice. Marking each hit
        // is also what ends the loop below, which relies on findNear passing over used entries.
        kept.setUsed(i);
        const Point3d<float>& seed = *kept.at(i);
        double sx = seed.x, sy = seed.y, sz = seed.z;
        int members = 1;
        qsizetype pos = 0;
        // The search stays centred on the seed, not on the running mean, so a group cannot creep
        // along a row of closely spaced points.
        while (kept.findNear(seed, radius, &pos)) {
            kept.setUsed(pos);
            const Point3d<float>& q = *kept.at(pos);
            sx += q.x;
            sy += q.y;
            sz += q.z;
            ++members;
        }
        vertices->append(members == 1 ? new Point3d<float>(seed)
                                      : new Point3d<float>(float(sx / members), float(sy / members),
                                                           float(sz / members)));
    }
    perfPrintMillis("Finished pruning vertex list");
    qDebug("Final vertex list has %d vertices (%d pruned)", int(vertices->count()),
           int(kept.count() - vertices->count()));
}

// Needs the vertex list built with the same size, since the search radius here is matched to the
// merging radius there. With size 0 it uses the minimum edge length that buildVertexList stored.
void StlRepairToolkit::buildFacetList(double size)
{
    perfPrintMillis("Building Facet list");
    qDebug("Shape has %d facets", int(shape->facets.size()));
    deleteFacets(facetsList);
    facetsList = new StlFacetList;
    elidedFacets = 0;
    const double radius = 0.9 * (size > 0 ? size : (vertices ? vertices->minEdgeLength : 0));
    for (const StlFile::Facet& f : shape->facets) {
        qsizetype index[3];
        bool missing = false;
        for (int k = 0; k < 3; ++k) {
            const Point3d<float> c = toFloat(f.vertex[k]);
            index[k] = 0;
            if (!vertices || !vertices->findNear(c, radius, &index[k])) {
                qDebug("no match in vertex list for (%f,%f,%f)", double(c.x), double(c.y), double(c.z));
                missing = true;
            }
        }
        // A corner without a vertex would name whatever entry the scan
        // stopped at (or none): such a facet is dropped like a collapsed one.
        if (missing || index[0] == index[1] || index[1] == index[2] || index[2] == index[0]) {
            ++elidedFacets;
            continue;
        }
        // The corners point at entries of the vertex list and are not copies, so that list must
        // outlive the facets.
        auto* facet = new StlFacet;
        for (int k = 0; k < 3; ++k)
            facet->corners[k] = vertices->at(index[k]);
        facetsList->append(facet);
    }
    perfPrintMillis("Finished building Facet list");
    qDebug("Facet list has %d facets (%d elided)", int(facetsList->size()), elidedFacets);
}

// Expects facets fresh from buildFacetList with empty edge slots, because updateFacetEdges fills
// only free slots before falling back to the last one.
void StlRepairToolkit::buildEdgeList()
{
    perfPrintMillis("Building initial edge list");
    const qsizetype facetCount = facetsList ? facetsList->size() : 0;
    qDebug("Facet list has %d facets", int(facetCount));
    StlEdgeList initial;
    if (facetsList)
        for (StlFacet* f : *facetsList)
            for (int k = 0; k < 3; ++k) {
                Point3d<float>* a = f->corners[k];
                Point3d<float>* b = f->corners[(k + 1) % 3];
                auto* e = new StlEdge(a, b);
                e->addRef(f);
                // Adds 1 when the facet runs along the edge from its low end, otherwise subtracts
                // 1. Two neighbours with consistent orientation run along their common edge in
                // opposite directions and sum to 0; if one is flipped the sum is 2 or -2.
                e->winding += e->low == a ? 1 : -1;
                initial.append(e);
            }
    perfPrintMillis("Finished initial edge list");
    initialEdgeCount = int(initial.size());
    qDebug("initial edge list has %d edges", initialEdgeCount);
    perfPrintMillis("Starting sort ...");
    // Brings the copies of an edge together so the loop below can merge each run into its first
    // entry. The stable sort keeps those copies in facet order.
    std::stable_sort(initial.begin(), initial.end(),
                     [](const StlEdge* a, const StlEdge* b) { return StlEdgeList::compare(a, b) < 0; });
    perfPrintMillis("Finished sorting");

    qDebug("removing duplicates, and linking final edge list to facets");
    deleteEdges(edges);
    edges = new StlEdgeList;
    StlEdge* current = nullptr;
    for (StlEdge* e : initial) {
        if (current && StlEdgeList::compare(e, current) == 0) {
            current->combine(e);
            delete e;
            continue;
        }
        // Linking waits until the run has ended, when the edge refers to all of its facets. The
        // last run has no successor and is linked after the loop.
        if (current)
            updateFacetEdges(current);
        edges->append(e);
        current = e;
    }
    if (current)
        updateFacetEdges(current);
    perfPrintMillis("Finished final edge list");
    qDebug("Final edge list has %d edges", int(edges->size()));
}

// Puts the edge into the first free slot of each facet using it. Edges arrive in sorted order, so
// a facet's edge k need not start at its corner k.
void StlRepairToolkit::updateFacetEdges(StlEdge* edge)
{
    edge->forFacets([edge](StlFacet* f) {
        int slot = 0;
        while (slot < 2 && f->edges[slot])
            ++slot;
        f->edges[slot] = edge;
    });
}

// An edge of a closed, consistently wound surface has two facets and winding 0. A lone triangle
// yields three degree one edges. Winding is judged only at degree two, so an edge falls under at
// most one counter.
bool StlRepairToolkit::checkEdgeList()
{
    perfPrintMillis("Checking for bad / missing edges");
    degreeOneEdges = degreeThreeEdges = wrongWindingEdges = 0;
    if (edges)
        for (const StlEdge* e : *edges) {
            if (e->degree == 1)
                ++degreeOneEdges;
            else if (e->degree >= 3)
                ++degreeThreeEdges;
            else if (e->degree == 2 && e->winding != 0)
                ++wrongWindingEdges;
        }
    perfPrintMillis("Finished edge check");
    qDebug("Found %d degree one edges", degreeOneEdges);
    qDebug("Found %d degree 3+ edges", degreeThreeEdges);
    qDebug("Found %d edges with wrong winding", wrongWindingEdges);
    return degreeOneEdges == 0 && degreeThreeEdges == 0 && wrongWindingEdges == 0;
}

// Removes facets whose three edges are all used by them alone. Such a facet has no neighbour
// across an edge, so removing it changes no other edge's degree and one pass is enough. Facets
// with one or two open edges stay, and so do the holes beside them.
void StlRepairToolkit::cullFacets()
{
    perfPrintMillis("Culling isolated facets");
    culledFacets = 0;
    if (!edges || !facetsList)
        return;
    QSet<StlFacet*> seen;
    QList<StlFacet*> cull;
    int byCount[4] = {0, 0, 0, 0};
    for (const StlEdge* e : *edges) {
        // A degree one edge has its only facet in `first`. The set keeps a facet with several such
        // edges from being counted or culled twice.
        if (e->degree != 1 || !e->first || seen.contains(e->first))
            continue;
        StlFacet* f = e->first;
        seen.insert(f);
        int ones = 0;
        for (const StlEdge* fe : f->edges)
            ones += fe && fe->degree == 1;
        ++byCount[ones];
        if (ones == 3)
            cull.append(f);
    }
    qDebug("cullFacets: %d facets with single degree one edge", byCount[1]);
    qDebug("cullFacets: %d facets with two degree one edges", byCount[2]);
    qDebug("cullFacets: %d facets with three degree one edges", byCount[3]);
    qDebug("culling %d facets", int(cull.size()));
    const QSet<StlFacet*> gone(cull.begin(), cull.end());
    // A culled facet's edges are used by it alone.
    edges->removeIf([&](StlEdge* e) {
        if (!gone.contains(e->first))
            return false;
        delete e;
        return true;
    });
    facetsList->removeIf([&](StlFacet* f) {
        if (!gone.contains(f))
            return false;
        delete f;
        return true;
    });
    culledFacets = int(cull.size());
    perfPrintMillis("Finished culling facets");
}

// Numbers shells from 1, with 0 meaning not yet visited. Two separate cubes of 12 facets become
// shells 1 and 2. The numbers stay on the facets, so a second call without rebuilding them finds
// no seed and returns 0.
int StlRepairToolkit::calculateShells()
{
    perfPrintMillis("Starting shell analysis ...");
    QList<int> sizes;
    if (edges)
        for (;;) {
            StlFacet* seed = nullptr;
            // Looking at `first` is enough: any other facet on the edge is reached from it by the
            // flood fill.
            for (const StlEdge* e : *edges)
                if (e->first && e->first->shell == 0) {
                    seed = e->first;
                    break;
                }
            if (!seed)
                break;
            sizes.append(floodFill(seed, unsigned(sizes.size() + 1)));
        }
    qDebug("found %d shells", int(sizes.size()));
    for (qsizetype i = 0; i < sizes.size(); ++i)
        qDebug("shell %d has %d facets", int(i + 1), sizes[i]);
    perfPrintMillis("Finished shell analysis");
    return int(sizes.size());
}

// Spreads across shared edges, so parts touching only at a point remain separate shells. The seed
// must be unnumbered and `shell` nonzero, or visited facets would be queued again without end.
int StlRepairToolkit::floodFill(StlFacet* seed, unsigned int shell)
{
    std::queue<StlFacet*> queue;
    seed->shell = shell;
    queue.push(seed);
    int count = 0;
    while (!queue.empty()) {
        StlFacet* f = queue.front();
        queue.pop();
        ++count;
        for (const StlEdge* e : f->edges)
            if (e)
                e->forFacets([&](StlFacet* other) {
                    if (other->shell == 0) {
                        // Numbered when queued, not when taken out, so a facet reached over
                        // several edges enters the queue once and the count is exact.
                        other->shell = shell;
                        queue.push(other);
                    }
                });
    }
    return count;
}
