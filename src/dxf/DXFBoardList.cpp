/*
 * Orders boards by their corners: (5,0), (0,10), (0,0) becomes (0,0), (5,0), (0,10), with
 * coordinates compared exactly.
 */
#include "dxf/DXFBoardList.h"

#include "dxf/DXFBoard.h"

#include <algorithm>

void DXFBoardList::sort()
{
    std::stable_sort(begin(), end(), [](DXFBoard* a, DXFBoard* b) {
        const DoubleRect ra = a->getBoundingBox();
        const DoubleRect rb = b->getBoundingBox();
        if (ra.minY != rb.minY)
            return ra.minY < rb.minY;
        return ra.minX < rb.minX;
    });
}
