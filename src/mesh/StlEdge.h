// One edge of a mesh under repair: its two corners (lexicographically low
// first), the facets that use it and the sum of their directions along it.
#pragma once

#include "geometry/legacy/Point3d.h"

class StlFacet;
class StlFacetList;

class StlEdge {
public:
    StlEdge(Point3d<float>* a, Point3d<float>* b);
    // Owns nothing: the facets belong to the facet list. The further-facet
    // list is the edge's own.
    ~StlEdge();
    StlEdge(const StlEdge&) = delete;
    StlEdge& operator=(const StlEdge&) = delete;

    void addRef(StlFacet* facet);
    // Takes over the other edge's winding and facets.
    void combine(StlEdge* other);
    // Calls f for every facet that uses the edge.
    template <typename F> void forFacets(F f) const;

    Point3d<float>* low = nullptr;
    Point3d<float>* high = nullptr;
    StlFacet* first = nullptr;
    StlFacet* second = nullptr;
    // +1 for each facet that runs from low to high along it, -1 for the other way.
    int winding = 0;
    int degree = 0;
    StlFacetList* further = nullptr;
};

#include "mesh/StlFacetList.h"

template <typename F> void StlEdge::forFacets(F f) const
{
    if (first)
        f(first);
    if (second)
        f(second);
    if (further)
        for (StlFacet* x : *further)
            f(x);
}
