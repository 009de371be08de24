// Centre lines of a vector group's region.
#include "curves/VectorGroupPointPath.h"

VectorGroupPointPath::VectorGroupPointPath(const Polylines& polylines, Bit* bit, double depthLimit)
    : CenterlinePointPath(polylines, bit)
{
    m_depthLimit = depthLimit;
    m_vectorGroup = true;
}

VectorGroupPointPath::~VectorGroupPointPath() = default;
