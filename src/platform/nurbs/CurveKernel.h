// The geometric kernel behind the curve queries and offsets: OpenCASCADE, in a module of its
// own ("hb_occt.so") that is loaded the first time a query needs it, so that programs which
// never ask one do not pay for loading and binding its libraries at every start. Only plain
// data crosses: curves as degree, poles, weights and knot runs in the inner parameter.
#pragma once

#include "platform/nurbs/Vec3.h"

#include <string>
#include <vector>

namespace nurbs {

class Spline;

// A B-spline as the kernel takes and gives it: distinct knots with their multiplicities,
// weights empty for a polynomial curve.
struct KernelCurve {
    int degree = 0;
    std::vector<Vec3> poles;
    std::vector<double> weights;
    std::vector<double> knots;
    std::vector<int> multiplicities;

    // The spline's polynomial pieces (its inner parameter); degree 0 for an invalid spline.
    // These two belong to the layer, not to the module.
    static KernelCurve of(const Spline& s);
    // Invalid when the description is inconsistent.
    Spline toSpline() const;
};

// One answer of a planar intersection, in the inner parameters of the curves. kind 1 is a
// point, kind 2 an overlap, whose parameters are those of its first end when it has one.
struct KernelCrossing {
    int kind = 1;
    bool hasParams = true;
    double first = 0.0;
    double second = 0.0;
};

// One piece of a loop handed to the planar offset: a straight line a-b, the circular arc
// through a, m and b (with its curve too, used when the arc cannot be made), or a curve.
struct KernelEdge {
    enum Kind { Line, Arc, Curve };
    Kind kind = Line;
    Vec3 a, m, b;
    KernelCurve curve;
};

// One edge of an offset loop: the curve, to be cut to [first, last] when trim is set, and to
// be run backwards when reversed is set.
struct KernelLoopEdge {
    KernelCurve curve;
    bool trim = false;
    double first = 0.0;
    double last = 0.0;
    bool reversed = false;
};

// Every operation answers false when the kernel failed; it then leaves no partial answer.
class CurveKernel {
public:
    // The module's entry point ("hb_curve_kernel") takes this and answers null for another.
    static constexpr int InterfaceVersion = 1;

    virtual ~CurveKernel() = default;

    // Crossings of the curves' projections on the xy plane, located to tolerance.
    virtual bool intersect(const KernelCurve& a, const KernelCurve& b, double tolerance,
                           std::vector<KernelCrossing>* out) const = 0;
    virtual bool intersectSelf(const KernelCurve& c, double tolerance,
                               std::vector<KernelCrossing>* out) const = 0;
    // Feet of the perpendiculars from p (3-D).
    virtual bool project(const KernelCurve& c, const Vec3& p, std::vector<double>* params) const = 0;
    virtual bool length(const KernelCurve& c, double a, double b, double tolerance, double* out) const = 0;
    virtual bool tightBox(const KernelCurve& c, Vec3* min, Vec3* max) const = 0;
    // Where the curve meets the plane x = c, in no particular order.
    virtual bool crossingsAtX(const KernelCurve& c, double x, std::vector<double>* params) const = 0;
    // A cubic through the points (at least three, distinct neighbours), with both end tangents
    // when given.
    virtual bool interpolate(const std::vector<Vec3>& points, const Vec3* startTangent,
                             const Vec3* endTangent, KernelCurve* out) const = 0;
    virtual bool approximate(const std::vector<Vec3>& points, KernelCurve* out) const = 0;
    // The curve's offset in its xy plane (signedDistance toward (T.y, -T.x)), approximated.
    virtual bool offsetCurve(const KernelCurve& c, double signedDistance, KernelCurve* out) const = 0;
    // The planar offset of a closed loop by value (positive grows it), with round or sharp
    // corners: the edges of each resulting loop.
    virtual bool offsetLoop(const std::vector<KernelEdge>& loop, bool roundCorners, double value,
                            std::vector<std::vector<KernelLoopEdge>>* loops) const = 0;

    // The kernel, loaded on the first call: the module beside the program, else the one this
    // build made. Null when neither loads; the reason is written to standard error once.
    static const CurveKernel* instance();
    // Loads the module at path; null with the reason in error when it cannot be used.
    static const CurveKernel* load(const std::string& path, std::string* error);
};

} // namespace nurbs
