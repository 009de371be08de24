// Conversion between the curve kernel layer's splines and OpenCASCADE curves. Used only by the
// layer's own sources; nothing outside the layer sees these types.
#pragma once

#include "platform/nurbs/Spline.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>

namespace nurbs {

class OcctConvert {
public:
    // The spline's polynomial pieces (its inner parameter); null for an invalid spline.
    static Handle(Geom_BSplineCurve) toGeom(const Spline& s);
    // The projection on the xy plane.
    static Handle(Geom2d_BSplineCurve) toGeom2d(const Spline& s);
    static Spline fromGeom(const Handle(Geom_BSplineCurve) & c);
    // Any bounded curve over [first, last], converted to a B-spline.
    static Spline fromCurve(const Handle(Geom_Curve) & c, double first, double last);
};

} // namespace nurbs
