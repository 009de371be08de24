/*
 * Turns a mouse drag into a quaternion by placing the grab and drag points on a ball. drag() only
 * stores the point and marks the result stale; the next read, or release(), works it out. The turn
 * is taken from the grab point and applied to m_grabRotation, so successive drags of one gesture
 * replace each other instead of adding up.
 */
#include "geometry/legacy/ArcBall.h"

#include <algorithm>
#include <cmath>

namespace {

void windowToUnit(int x, int y, int w, int h, double* p)
{
    // A zero-sized view maps to the centre rather than dividing by zero.
    p[0] = w != 0 ? 2.0 * x / w - 1.0 : 0.0;
    p[1] = h != 0 ? 2.0 * y / h - 1.0 : 0.0;
    p[2] = 0.0;
}

TykMath::Vector3d onSphere(const double* v, double radius)
{
    const double s = v[0] * v[0] + v[1] * v[1];
    double x = v[0] / radius, y = v[1] / radius, z = 0.0;
    // Outside the unit circle the point moves to the rim with z = 0: at radius 1, (3, 4) has k =
    // 0.2 and becomes (0.6, 0.8, 0).
    if (s > 1.0) {
        const double k = 1.0 / std::sqrt(s);
        x *= k;
        y *= k;
    } else {
        z = std::sqrt(1.0 - s);
    }
    return {x, y, z};
}

} // namespace

void ArcBall::grab(int x, int y, int w, int h)
{
    m_dragging = true;
    windowToUnit(x, y, w, h, m_grab);
    std::copy(m_grab, m_grab + 3, m_drag);
}

void ArcBall::drag(int x, int y, int w, int h)
{
    windowToUnit(x, y, w, h, m_drag);
    m_dirty = true;
}

void ArcBall::release()
{
    // Has to come before the flag drops, since update() takes in the last drag point only while
    // dragging.
    update();
    m_dragging = false;
    m_grabRotation = m_rotation;
}

TykMath::Quaternion ArcBall::rotation()
{
    if (m_dirty)
        update();
    return m_rotation;
}

void ArcBall::setRotation(const TykMath::Quaternion& q)
{
    m_rotation = q;
    m_grabRotation = q;
    m_dirty = true;
}

const double* ArcBall::matrix()
{
    if (m_dirty)
        update();
    return m_matrix;
}

int ArcBall::smoothSteps(const TykMath::Quaternion& q)
{
    const double m = std::max({std::abs(q.w), std::abs(q.x), std::abs(q.y), std::abs(q.z)});
    return static_cast<int>(8.0 * m + 0.5);
}

void ArcBall::update()
{
    if (m_dragging) {
        const TykMath::Vector3d from = onSphere(m_grab, m_radius);
        const TykMath::Vector3d to = onSphere(m_drag, m_radius);
        const TykMath::Vector3d axis = from.crossProduct(to);
        // For unit vectors the dot and cross products hold the cosine and sine of the angle
        // between them, which as a quaternion turn by twice that angle.
        TykMath::Quaternion turn(from.dotProduct(to), axis.x, axis.y, axis.z);
        turn *= m_grabRotation;
        m_rotation = turn;
    }
    m_rotation.conjugate().toMatrix(m_matrix);
    m_dirty = false;
}
