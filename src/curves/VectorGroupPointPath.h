// The centre lines of one region of a vector group carved with a V-bit: the
// region's outline and the outlines inside it, cut no deeper than the group's
// depth.
#pragma once

#include "curves/CenterlinePointPath.h"

class VectorGroupPointPath : public CenterlinePointPath {
public:
    VectorGroupPointPath(const Polylines& polylines, Bit* bit, double depthLimit);
    ~VectorGroupPointPath() override;

    double depthLimit() const { return m_depthLimit; }
};
