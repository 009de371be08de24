// The compact, resolution-free form of a raster path: the chain code smoothed
// and fitted with straight and cubic pieces, kept as fixed-point point records
// and drawn back into a raster path at any position and scale.
#pragma once

#include "geometry/legacy/Point3d.h"

#include <QByteArray>
#include <QList>

class Path;
class PathIterator;

class PathSpline {
public:
    enum PointType { OnCurve = 0, Control = 1 };
    enum MirrorType { MirrorX = 1, MirrorY = 2, MirrorXY = 3 };

    PathSpline() { init(); }
    // Fits the path the iterator walks; a scale below 1 takes the path's own.
    PathSpline(const PathIterator& it, double tolerance, int scale);
    // A copy mirrored about (xc, yc).
    PathSpline(const PathSpline* other, MirrorType mirror, double xc, double yc);

    void init();

    void put(PointType type, double x, double y, double z);
    // Fits one piece from the front of the pending points and appends its records.
    void put(QList<Point3d<double>>& points, Point3d<double>* tangent, double tolerance, bool last);

    // Draws the spline: a point p goes to (p - origin)·s + o per axis.
    void _genPath(Path* path, double sx, double sy, double sz, double ox, double oy, double oz) const;

    int scale() const { return m_scale; }
    const QByteArray& points() const { return m_points; }
    bool isClosed() const { return m_closed; }
    bool hasZ() const { return m_hasZ; }
    double originX() const { return m_origin[0]; }
    double originY() const { return m_origin[1]; }
    double originZ() const { return m_origin[2]; }
    double width() const { return m_size[0]; }
    double height() const { return m_size[1]; }
    double depth() const { return m_size[2]; }
    int recordSize() const { return m_hasZ ? 13 : 9; }

    // Fills the spline from its stored form.
    void assign(int scale, double originX, double originY, double originZ, double width, double height,
                double depth, const QByteArray& points, bool closed, bool hasZ);

private:
    void measure();

    int m_scale = 1;
    double m_origin[3] = {0, 0, 0};
    double m_size[3] = {0, 0, 0};
    QByteArray m_points;
    bool m_closed = false;
    bool m_hasZ = false;
};
