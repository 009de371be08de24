/*
 * Joins two chain ends, linking two chains into one or closing a chain on itself, then clears both
 * ends' chain pointers to mark them used.
 */
#include "dxf/EndPointData.h"

#include "dxf/DXFShape.h"
#include "dxf/ShapeSurrogate.h"

#include <cmath>

ShapeSurrogate* EndPointData::combine(EndPointData* a, EndPointData* b)
{
    ShapeSurrogate* sa = a->_pSurrogate;
    ShapeSurrogate* sb = b->_pSurrogate;
    // Read before any reversal, because swapEndPoints exchanges _pStart and _pEnd.
    const bool aStart = sa->_pStart == a, bStart = sb->_pStart == b;
    const bool coincide = std::fabs(a->_point.x - b->_point.x) < DXFShape::kTolerance &&
                          std::fabs(a->_point.y - b->_point.y) < DXFShape::kTolerance;
    ShapeSurrogate* result = sa;
    if (sa == sb) {
        // b's end goes onto a's: first to the midpoint, as every join moves its ends, then onto
        // a's end, which this join leaves where it was.
        if (!coincide)
            sb->setEndPoint(bStart, DoublePoint((a->_point.x + b->_point.x) / 2, (a->_point.y + b->_point.y) / 2));
        const auto [s, e] = sb->getEndPoints();
        sb->setEndPoint(bStart, aStart ? s : e);
        sb->close();
        sb->_pStart = sb->_pEnd = nullptr;
    } else {
        if (!coincide) {
            // Ends at (0, 0) and (2, 0) both move to (1, 0); ends within tolerance stay put.
            const DoublePoint m((a->_point.x + b->_point.x) / 2, (a->_point.y + b->_point.y) / 2);
            sa->setEndPoint(aStart, m);
            sb->setEndPoint(bStart, m);
            a->_point = b->_point = {m.x, m.y};
        }
        ShapeSurrogate* first = sa;
        ShapeSurrogate* second = sb;
        // ShapeSurrogate::combine needs first's end to meet second's start, so start to start
        // reverses a's chain and end to end reverses b's.
        if (aStart && bStart) {
            sa->swapEndPoints();
        } else if (aStart && !bStart) {
            // b's end already meets a's start, so b's chain leads and is the one returned.
            first = sb;
            second = sa;
        } else if (!aStart && !bStart) {
            sb->swapEndPoints();
        }
        ShapeSurrogate::combine(first, second);
        result = first;
    }
    a->_pSurrogate = nullptr;
    b->_pSurrogate = nullptr;
    return result;
}
