// The curve kernel layer's B-spline surface: a grid of control points with weights over two
// clamped knot vectors. Surfaces are read from and written to the layer's own text form.
#pragma once

#include "platform/nurbs/Box.h"
#include "platform/nurbs/Vec3.h"

#include <string>
#include <vector>

namespace nurbs {

class SplineSurface {
public:
    SplineSurface() = default;
    // Points row by row: index i * countV + j for u index i and v index j. Weights may be empty.
    SplineSurface(int degreeU, int degreeV, int countU, int countV, std::vector<Vec3> points,
                  std::vector<double> knotsU, std::vector<double> knotsV, std::vector<double> weights = {});

    bool isValid() const { return m_degreeU >= 1; }
    // The parameter box: u from uMin to uMax, v from vMin to vMax.
    void range(double& uMin, double& uMax, double& vMin, double& vMax) const;
    Vec3 point(double u, double v) const;
    // A box through samples of the surface (samples per direction, at least 2).
    Box sampledBox(int samples) const;
    void transform(const double m[9], const Vec3& translation);
    int countU() const { return m_countU; }
    int countV() const { return m_countV; }

    // The text form: "bspline-surface 1", degrees, counts, the knots of u and of v, then one
    // line "x y z w" per control point. An unreadable or inconsistent file gives false and
    // leaves the surface as it was.
    bool readFromFile(const std::string& path);
    bool writeToFile(const std::string& path) const;

private:
    int m_degreeU = 0, m_degreeV = 0, m_countU = 0, m_countV = 0;
    std::vector<Vec3> m_points;
    std::vector<double> m_weights;
    std::vector<double> m_knotsU, m_knotsV;
};

} // namespace nurbs
