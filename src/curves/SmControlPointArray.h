// Control points of Bezier segments handed out by a curve (the DXF import reads them).
#pragma once

#include "platform/nurbs/Vec3.h"

#include <vector>

class SmControlPointArray {
public:
    void addPoint(double x, double y, double z) { m_points.emplace_back(x, y, z); }
    long getNumberOfPoints() const { return long(m_points.size()); }
    const std::vector<nurbs::Vec3>& getArray() const { return m_points; }
    void getPoint(long i, double& x, double& y, double& z) const
    {
        x = m_points[size_t(i)].x;
        y = m_points[size_t(i)].y;
        z = m_points[size_t(i)].z;
    }

private:
    std::vector<nurbs::Vec3> m_points;
};
