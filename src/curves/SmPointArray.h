// A list of 3-D points handed to and from curves: outline samples, fit input, control points.
// Besides the plain list it keeps a read cursor for walking the points corner to corner.
#pragma once

#include "platform/nurbs/Vec3.h"

#include <vector>

class SmPointArray {
public:
    SmPointArray() = default;
    virtual ~SmPointArray() = default;

    long getNumberOfPoints() const { return long(m_points.size()); }
    const std::vector<nurbs::Vec3>& getArray() const { return m_points; }
    // No index check: callers stay below the count.
    void getPoint(long i, double& x, double& y, double& z) const;
    void getPoint(long i, double& x, double& y) const;
    void getPoint(long i, nurbs::Vec3& p) const { p = m_points[size_t(i)]; }
    double x(int i) const { return m_points[size_t(i)].x; }
    double y(int i) const { return m_points[size_t(i)].y; }
    double z(int i) const { return m_points[size_t(i)].z; }

    // Appends unless the point repeats a stored one or, with two or more stored, lies closer
    // than 0.5 to the last (a point exactly on the first stored point closes an outline and is
    // always taken then).
    void addPoint(double x, double y, double z);
    // Appends unless the point repeats a stored one.
    void addPointNoDistanceCheck(double x, double y, double z);
    void appendPoint(double x, double y, double z) { m_points.emplace_back(x, y, z); }

    void delLast();
    void reset();
    long cursor() const { return m_cursor; }

    // Appends to run the points from the cursor up to the next corner (a turn of 90 degrees or
    // more) and moves the cursor on; false when too few points remain.
    bool getPointsToNextCorner(SmPointArray*& run);
    // Writes the count and one "x y 0.0" line per point; the result of closing the file, 0 when
    // there are no points, -1 when the file cannot be opened.
    int writeToFile(const char* path) const;

    // Two points are equal when their coordinate differences sum to less than 1e-12 times
    // (1 + the largest coordinate of the stored one).
    static bool samePoint(const nurbs::Vec3& stored, const nurbs::Vec3& p);

private:
    std::vector<nurbs::Vec3> m_points;
    long m_cursor = 0;
};
