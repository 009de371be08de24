// Centre lines of a vector group's region.
#include "curves/VectorGroupPointPath.h"

// Holds the bit and depth limit for the centre lines and raises the dirty flag when a setter
// brings a different value, so repeating a value asks for no rebuild.
VectorGroupPointPath::VectorGroupPointPath(const Polylines& polylines, Bit* bit, double depthLimit)
    : CenterlinePointPath(polylines, bit)
{
    m_depthLimit = depthLimit;
    m_vectorGroup = true;
}

VectorGroupPointPath::~VectorGroupPointPath() = default;

PointPath* VectorGroupPointPath::clone() const
{
    return new VectorGroupPointPath(*this);
}

void VectorGroupPointPath::setBit(Bit* bit)
{
    // Compares pointers, so editing the same bit in place goes unnoticed.
    if (bit != m_bit) {
        m_bit = bit;
        m_dirty = true;
    }
}

void VectorGroupPointPath::setDepthLimit(double depth)
{
    if (!(depth == m_depthLimit)) {
        m_depthLimit = depth;
        m_dirty = true;
    }
}
