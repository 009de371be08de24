// How well a cut at a given angle suits a piece: the plane normal of a spin
// and tilt, the share of steep walls the bit cannot carve cleanly from either
// side, the share of glue faces (earlier cut faces) such a cut would gouge,
// and the search for the cut angles with the fewest walls.
#pragma once

#include "geometry/legacy/Point3d.h"

#include <QList>

#include <functional>

#include "mesh/StlFile.h"

class StlShape;

// The attribute word of the faces a cut creates: the faces glued back together.
constexpr quint32 CapAttribute = 0xFFFFFFFEu;

// The plane normal, in the piece's frame, of spin s and tilt t (degrees):
// (-sin s cos t, sin t, cos s cos t), the direction the cut turn makes vertical.
Point3d<double> planeTransform(double spin, double tilt);

// Half the length of (B - A) x (C - A).
double facetArea(const StlFile::Facet& facet);
double dotProduct(const Point3d<double>& a, const Point3d<double>& b);

// The area share of facets with |N . n| < c (c the sine of the undercut
// angle, N the stored normal): 0 for a mesh without area.
double wallFraction(const StlShape& mesh, const Point3d<double>& n, double c);
// The same share over the cap facets only; -1 when the mesh has none.
double sliceWallFraction(const StlShape& mesh, const Point3d<double>& n, double c);

// One candidate cut angle, degrees.
struct CutAngleOption {
    double spin = 0;
    double tilt = 0;
};

// A piece's facets reduced to what the fractions need (area, normal, cap),
// worked out once so that a search does not walk the mesh again per angle.
class CutAngleMeasure {
public:
    explicit CutAngleMeasure(const StlShape& mesh);

    double wallFraction(const Point3d<double>& n, double c) const;
    double sliceWallFraction(const Point3d<double>& n, double c) const;

private:
    struct Facet {
        Point3d<double> normal;
        double area;
        bool cap;
    };
    QList<Facet> m_facets;
    double m_total = 0;
    double m_capTotal = 0;
};

struct CutAngleSearch {
    QList<CutAngleOption> options;
    // No angle keeps the glue faces: the options come from the pass without limits.
    bool fallback = false;
};

// Up to six angles, fewest walls first, at least 25 degrees apart as planes
// (a plane and its upside-down twin are one): a 15-degree grid over spin
// 0..345 and tilt -90..90, each pick refined on a 3-degree grid within 12
// degrees. The first pass refuses angles gouging more than 2 % of the glue
// faces; when it finds none, a second pass takes any.
CutAngleSearch findCutAngles(const StlShape& mesh, double c);
