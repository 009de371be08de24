// One list of points of a diagnostic drawing.
#include "curves/DebugModelItem.h"

#include <cmath>

DebugModelItem::~DebugModelItem()
{
    qDeleteAll(vertices);
}

int DebugModelItem::glMode() const
{
    switch (kind) {
    case Segments: return 1;
    case Polyline: return 3;
    default: return 0;
    }
}

QList<TykMath::Point3d> DebugModelItem::bandPolygon(const DebugVertex& r, const DebugVertex& s, double k)
{
    const double hr = k * r.z;
    const double hs = k * s.z;
    // (nx, ny) is the unit vector 90 degrees clockwise from the direction r to s: for a band along
    // +x, a is 0 and the vector is (0, -1). The outline runs along that side, round s, back along
    // the other side and round r.
    const double a = std::atan2(s.y - r.y, s.x - r.x);
    const double nx = std::sin(a);
    const double ny = -std::cos(a);
    QList<TykMath::Point3d> out;
    out.append(TykMath::Point3d(r.x + hr * nx, r.y + hr * ny, 0));
    out.append(TykMath::Point3d(s.x + hs * nx, s.y + hs * ny, 0));
    if (hs != 0) {
        for (int j = 0; j < 8; ++j) {
            // Steps of 22.5 degrees from a - 90° to a + 67.5°. The side point appended after the
            // loop completes the half circle at a + 90°. The loop at r does the same from a + 90°,
            // and its end is the outline's first point.
            const double t = a - M_PI / 2 + j * M_PI / 8;
            out.append(TykMath::Point3d(s.x + hs * std::cos(t), s.y + hs * std::sin(t), 0));
        }
    }
    out.append(TykMath::Point3d(s.x - hs * nx, s.y - hs * ny, 0));
    out.append(TykMath::Point3d(r.x - hr * nx, r.y - hr * ny, 0));
    if (hr != 0) {
        for (int j = 0; j < 8; ++j) {
            const double t = a + M_PI / 2 + j * M_PI / 8;
            out.append(TykMath::Point3d(r.x + hr * std::cos(t), r.y + hr * std::sin(t), 0));
        }
    }
    return out;
}

QList<TykMath::Point3d> DebugModelItem::halfDisc(const DebugVertex& r, double k)
{
    const double g = k * r.z;
    QList<TykMath::Point3d> out;
    if (g == 0)
        return out;
    for (int j = 0; j < 8; ++j) {
        // The angles run from 0 to 157.5 degrees and do not depend on any band's direction.
        const double t = j * 22.5 * M_PI / 180;
        out.append(TykMath::Point3d(r.x + g * std::cos(t), r.y + g * std::sin(t), 0));
    }
    return out;
}
