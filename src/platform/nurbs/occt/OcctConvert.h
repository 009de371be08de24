// Conversion between the kernel's plain curves and OpenCASCADE curves, inside the kernel module.
#pragma once

#include "platform/nurbs/CurveKernel.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>

namespace nurbs {

class OcctConvert {
public:
    // The curve's polynomial pieces; null for a curve OpenCASCADE does not accept.
    static Handle(Geom_BSplineCurve) toGeom(const KernelCurve& c);
    // The projection on the xy plane.
    static Handle(Geom2d_BSplineCurve) toGeom2d(const KernelCurve& c);
    // False for a null curve or one that cannot be read.
    static bool fromGeom(const Handle(Geom_BSplineCurve) & c, KernelCurve* out);
};

} // namespace nurbs
