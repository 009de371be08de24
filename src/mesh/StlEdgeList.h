// The edges of a mesh under repair.
#pragma once

#include <QList>

class StlEdge;

class StlEdgeList : public QList<StlEdge*> {
public:
    // By the low corner's x, y, z, then the high corner's: -1, 0 or 1.
    static int compare(const StlEdge* a, const StlEdge* b);
};
