#include "mesh/StlTriangleEdgeList.h"

#include "mesh/StlTriangleEdge.h"

#include <algorithm>
#include <utility>
#include <vector>

StlTriangleEdgeList::~StlTriangleEdgeList() = default;

void StlTriangleEdgeList::sort()
{
    // Between two sorts of the simplifier only the edges around each
    // collapse change their cost. The others stay in the order of the last
    // sort: they are kept as they stand (an edge that broke that order
    // without saying so joins the moved ones), the moved ones are sorted as
    // (cost, edge) pairs, and the two runs merged. A cost is never NaN
    // (computeCost turns one into the largest double).
    using Keyed = std::pair<double, StlTriangleEdge*>;
    std::vector<Keyed> kept, moved;
    kept.reserve(size_t(size()));
    for (StlTriangleEdge* e : std::as_const(*this)) {
        if (!e->costChanged && (kept.empty() || kept.back().first <= e->cost))
            kept.emplace_back(e->cost, e);
        else
            moved.emplace_back(e->cost, e);
        e->costChanged = false;
    }
    const auto byCost = [](const Keyed& a, const Keyed& b) { return a.first < b.first; };
    std::sort(moved.begin(), moved.end(), byCost);
    StlTriangleEdge** out = data();
    size_t i = 0, j = 0, k = 0;
    while (i < kept.size() && j < moved.size())
        out[k++] = byCost(moved[j], kept[i]) ? moved[j++].second : kept[i++].second;
    while (i < kept.size())
        out[k++] = kept[i++].second;
    while (j < moved.size())
        out[k++] = moved[j++].second;
}
