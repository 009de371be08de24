// A list of the simplifier's edges; it never owns them.
#pragma once

#include <QList>

class StlTriangleEdge;

class StlTriangleEdgeList : public QList<StlTriangleEdge*> {
public:
    StlTriangleEdgeList() = default;
    StlTriangleEdgeList(const StlTriangleEdgeList&) = default;
    StlTriangleEdgeList& operator=(const StlTriangleEdgeList&) = default;
    virtual ~StlTriangleEdgeList();

    // By ascending cost; edges of equal cost keep no particular order.
    void sort();
};
