/*
 * Orders edges by corner coordinates, not by pointers, the high corner deciding only ties.
 */
#include "mesh/StlEdgeList.h"

#include "mesh/StlEdge.h"
#include "mesh/StlVertexList.h"

int StlEdgeList::compare(const StlEdge* a, const StlEdge* b)
{
    const int c = StlVertexList::compareItems(*a->low, *b->low);
    return c != 0 ? c : StlVertexList::compareItems(*a->high, *b->high);
}
