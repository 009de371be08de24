// Turns mouse drags in a 3-D view into a rotation: the grab and drag points go
// onto a sphere and the turn between them is applied to the rotation at grab.
#pragma once

#include "geometry/Quaternion.h"

class ArcBall {
public:
    void setRadius(double r) { m_radius = r; }
    void grab(int x, int y, int w, int h);
    void drag(int x, int y, int w, int h);
    void release();

    TykMath::Quaternion rotation();
    void setRotation(const TykMath::Quaternion& q);
    // The 4 x 4 drawing matrix, row by row.
    const double* matrix();
    bool isDragging() const { return m_dragging; }

    // Animation steps for turning by q.
    static int smoothSteps(const TykMath::Quaternion& q);

private:
    void update();

    double m_radius = 1.0;
    TykMath::Quaternion m_rotation;
    TykMath::Quaternion m_grabRotation;
    double m_grab[3] = {0, 0, 0};
    double m_drag[3] = {0, 0, 0};
    double m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool m_dragging = false;
    bool m_dirty = false;
};
