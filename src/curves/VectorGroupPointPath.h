// The centre lines of one region of a vector group carved with a V-bit: the
// region's outline and the outlines inside it, cut no deeper than the group's
// depth.
#pragma once

#include "curves/CenterlinePointPath.h"

class VectorGroupPointPath : public CenterlinePointPath {
public:
    VectorGroupPointPath(const Polylines& polylines, Bit* bit, double depthLimit);
    ~VectorGroupPointPath() override;

    PointPath* clone() const override;

    double depthLimit() const { return m_depthLimit; }
    // Change the bit or the depth in place (0: the bit's full width); the
    // paths are rebuilt on the next request.
    void setBit(Bit* bit);
    void setDepthLimit(double depth);

protected:
    VectorGroupPointPath(const VectorGroupPointPath&) = default;
};
