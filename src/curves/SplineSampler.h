// Samples the drawn items of spline data (lines and Beziers) under its
// transform at about even steps along their length: the points from which
// point paths make their polylines.
#pragma once

#include <vector>

class SplineData;

class SplineSampler {
public:
    explicit SplineSampler(const SplineData* data);

    // Samples the items about every step units of their length into the point
    // list (x, y, z per point), first and last point included; items of no
    // length leave it empty. A path of more than 2^20 steps is sampled in
    // 2^20 longer ones.
    void evaluate(double step);
    // Three numbers per point.
    long size() const { return long(m_points.size()); }
    long pointCount() const { return long(m_points.size() / 3); }
    void getPoint(long i, double& x, double& y) const
    {
        x = m_points[size_t(3 * i)];
        y = m_points[size_t(3 * i + 1)];
    }
    double getZ(long i) const { return m_points[size_t(3 * i + 2)]; }

private:
    const SplineData* m_data;
    std::vector<double> m_points;
};
