// A list of 3-D points handed to and from curves.
#include "curves/SmPointArray.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void SmPointArray::getPoint(long i, double& x, double& y, double& z) const
{
    const nurbs::Vec3& p = m_points[size_t(i)];
    x = p.x;
    y = p.y;
    z = p.z;
}

void SmPointArray::getPoint(long i, double& x, double& y) const
{
    const nurbs::Vec3& p = m_points[size_t(i)];
    x = p.x;
    y = p.y;
}

bool SmPointArray::samePoint(const nurbs::Vec3& a, const nurbs::Vec3& b)
{
    // The tolerance grows with a alone, so callers pass the stored point first. A largest
    // coordinate of 999 allows a summed difference just under 1e-9. A NaN coordinate in b makes
    // the test false, so such a point matches nothing.
    double big = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
    double diff = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
    return diff < 1e-12 * (1.0 + big);
}

void SmPointArray::addPoint(double x, double y, double z)
{
    nurbs::Vec3 p(x, y, z);
    if (m_points.size() >= 2) {
        if (m_points.back().distanceTo(p) < 0.5)
            return;
        // This has to come before the scan below, which would find the first point and drop the
        // one that closes the outline.
        if (m_points.front() == p) {
            m_points.push_back(p);
            return;
        }
    }
    for (const nurbs::Vec3& s : m_points)
        if (samePoint(s, p))
            return;
    m_points.push_back(p);
}

void SmPointArray::addPointNoDistanceCheck(double x, double y, double z)
{
    nurbs::Vec3 p(x, y, z);
    // There is no exception for the first point here, so an outline cannot be closed through this
    // method.
    for (const nurbs::Vec3& s : m_points)
        if (samePoint(s, p))
            return;
    m_points.push_back(p);
}

void SmPointArray::delLast()
{
    if (!m_points.empty())
        m_points.pop_back();
}

void SmPointArray::reset()
{
    std::vector<nurbs::Vec3>().swap(m_points);
}

bool SmPointArray::getPointsToNextCorner(SmPointArray*& run)
{
    long n = getNumberOfPoints();
    long c = m_cursor;
    // A run needs three points from the cursor on: two give the first direction and the third is
    // tested against it.
    if (!run || c > n - 3)
        return false;
    run->addPoint(m_points[size_t(c)].x, m_points[size_t(c)].y, m_points[size_t(c)].z);
    run->addPoint(m_points[size_t(c + 1)].x, m_points[size_t(c + 1)].y, m_points[size_t(c + 1)].z);
    m_cursor = c + 2;
    nurbs::Vec3 a = m_points[size_t(c)], b = m_points[size_t(c + 1)];
    while (m_cursor < n) {
        long k = m_cursor;
        nurbs::Vec3 cp = m_points[size_t(k)];
        ++m_cursor;
        nurbs::Vec3 u = (b - a).normalized(), v = (cp - b).normalized();
        // The dot product of the two unit directions is the cosine of the turn, so an exact right
        // angle gives 0 and already counts as a corner.
        if (u.dot(v) > 0.0) {
            run->addPoint(cp.x, cp.y, cp.z);
            a = b;
            b = cp;
            continue;
        }
        // A corner at b.
        if (k + 1 >= n || k < n - 3) {
            // Index k - 1 is b, so the corner ends this run and also starts the next. With seven
            // points and a right angle at index 2, k is 3 and the cursor goes back to 2.
            m_cursor = k - 1;
        } else {
            const nurbs::Vec3& f = m_points.front();
            const nurbs::Vec3& l = m_points.back();
            double big = std::max({std::fabs(f.x), std::fabs(f.y), std::fabs(f.z)});
            double diff = std::fabs(f.x - l.x) + std::fabs(f.y - l.y) + std::fabs(f.z - l.z);
            if (diff < (big + 1.0) * 1e-12)
                run->addPoint(f.x, f.y, f.z);
            // Here k is n - 3 or n - 2, which puts the cursor at n - 1 or n, and the next call
            // returns false.
            m_cursor = k + 2;
        }
        break;
    }
    return true;
}

int SmPointArray::writeToFile(const char* path) const
{
    // Leaving before the open keeps an existing file as it is; the "w" mode below empties it.
    if (m_points.empty())
        return 0;
    FILE* f = std::fopen(path, "w");
    if (!f)
        return -1;
    std::fprintf(f, "%ld\n", long(m_points.size()));
    for (const nurbs::Vec3& p : m_points)
        std::fprintf(f, "%f %f 0.0\n", p.x, p.y);
    return std::fclose(f);
}
