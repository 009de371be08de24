/*
 * Orders an edge's corners by their coordinates and gathers its facets, the first two in plain
 * pointers, so a list is allocated only from the third on.
 */
#include "mesh/StlEdge.h"

#include "mesh/StlVertexList.h"

StlEdge::StlEdge(Point3d<float>* a, Point3d<float>* b)
{
    if (StlVertexList::compareItems(*a, *b) < 0) {
        low = a;
        high = b;
    } else {
        low = b;
        high = a;
    }
}

StlEdge::~StlEdge()
{
    delete further;
}

void StlEdge::addRef(StlFacet* facet)
{
    ++degree;
    if (!first)
        first = facet;
    else if (!second)
        second = facet;
    else {
        if (!further)
            further = new StlFacetList;
        further->append(facet);
    }
}

void StlEdge::combine(StlEdge* other)
{
    winding += other->winding;
    // Going through addRef() keeps degree right; the other edge is left unchanged.
    other->forFacets([this](StlFacet* f) { addRef(f); });
}
