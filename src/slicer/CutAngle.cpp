/*
 * Scores cut planes by the share of a piece's area they leave as steep walls, and searches spin
 * and tilt for the lowest scores. A CutAngleMeasure reduces the mesh once to normals, areas and
 * cap flags; measure() then turns each angle pair into a plane normal and has that object fill in
 * both fractions on pool threads, which only read it. findCutAngles() uses this first on a coarse
 * grid, which it sorts, and then on a fine grid round each candidate.
 */
#include "slicer/CutAngle.h"

#include "core/JobShare.h"
#include "core/RowThreads.h"
#include "geometry/legacy/TransformMatrix.h"
#include "mesh/StlShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double CutDegToRad = std::numbers::pi / 180.0;

// wall, glue and n mean nothing until measure() has filled them from spin and tilt.
struct GridPoint {
    double spin, tilt;
    double wall = 0, glue = 0;
    Point3d<double> n;
};

// Fills the fractions of every point; the points are independent, so they
// run on the pool while the order stays the grid's. The job share's own
// wait orders the helpers' writes before the caller reads the points.
void measure(const CutAngleMeasure& m, double c, QList<GridPoint>& points)
{
    // data() detaches the list once, on the calling thread; each job then writes its own element
    // through the raw pointer.
    GridPoint* at = points.data();
    JobShare::run(int(points.size()), int(RowThreads::hardwareThreads()), JobShare::Helpers::Pool, [&](int i) {
        GridPoint& p = at[i];
        p.n = planeTransform(p.spin, p.tilt);
        p.wall = m.wallFraction(p.n, c);
        p.glue = m.sliceWallFraction(p.n, c);
    });
}

bool withinOf(const Point3d<double>& n, const QList<Point3d<double>>& chosen, double degrees)
{
    // The absolute value makes n and -n one plane. The cap at 1 keeps rounding from pushing acos
    // out of its domain, where it gives NaN and the comparison fails.
    for (const Point3d<double>& m : chosen)
        if (std::acos(std::min(1.0, std::abs(dotProduct(n, m)))) / CutDegToRad < degrees)
            return true;
    return false;
}

} // namespace

double facetArea(const StlFile::Facet& f)
{
    const Point3d<double>& a = f.vertex[0];
    const double ux = f.vertex[1].x - a.x, uy = f.vertex[1].y - a.y, uz = f.vertex[1].z - a.z;
    const double vx = f.vertex[2].x - a.x, vy = f.vertex[2].y - a.y, vz = f.vertex[2].z - a.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

double dotProduct(const Point3d<double>& a, const Point3d<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Point3d<double> planeTransform(double spin, double tilt)
{
    const double s = spin * CutDegToRad, t = tilt * CutDegToRad;
    TransformMatrix r;
    r.factory(TransformMatrix::ThreeAngles, 0, s, 0);
    r *= TransformMatrix(t, std::cos(s), 0, std::sin(s));
    // The inverse carries the vertical back into the piece's frame: spin 90, tilt 0 gives (-1, 0,
    // 0).
    return r.inverse().transform(Point3d<double>(0, 0, 1));
}

CutAngleMeasure::CutAngleMeasure(const StlShape& mesh)
{
    m_facets.reserve(mesh.facets.size());
    for (const StlFile::Facet& f : mesh.facets) {
        const double a = facetArea(f);
        const bool cap = f.attribute == CapAttribute;
        m_facets.append({f.normal, a, cap});
        m_total += a;
        if (cap)
            m_capTotal += a;
    }
}

double CutAngleMeasure::wallFraction(const Point3d<double>& n, double c) const
{
    if (!(m_total > 0))
        return 0;
    // With c = 0.5 and n = (0, 0, 1), an upright cube has four sides at 0 and two faces at 1, so
    // 4/6 of its area counts as wall.
    double walls = 0;
    for (const Facet& f : m_facets)
        if (std::abs(dotProduct(f.normal, n)) < c)
            walls += f.area;
    return walls / m_total;
}

double CutAngleMeasure::sliceWallFraction(const Point3d<double>& n, double c) const
{
    if (!(m_capTotal > 0))
        return -1;
    double walls = 0;
    for (const Facet& f : m_facets)
        if (f.cap && std::abs(dotProduct(f.normal, n)) < c)
            walls += f.area;
    return walls / m_capTotal;
}

double wallFraction(const StlShape& mesh, const Point3d<double>& n, double c)
{
    return CutAngleMeasure(mesh).wallFraction(n, c);
}

double sliceWallFraction(const StlShape& mesh, const Point3d<double>& n, double c)
{
    return CutAngleMeasure(mesh).sliceWallFraction(n, c);
}

CutAngleSearch findCutAngles(const StlShape& mesh, double c)
{
    constexpr int MaxOptions = 6;
    constexpr double GlueLimit = 0.02;
    const CutAngleMeasure m(mesh);

    QList<GridPoint> grid;
    // 24 spins by 13 tilts make 312 points. Several name one plane: at tilt 90 every spin gives
    // (0, 1, 0), and the distance check below drops the repeats.
    for (int s = 0; s <= 345; s += 15)
        for (int t = -90; t <= 90; t += 15)
            grid.append({double(s), double(t), 0, 0, {}});
    measure(m, c, grid);
    std::stable_sort(grid.begin(), grid.end(),
                     [](const GridPoint& a, const GridPoint& b) { return a.wall < b.wall; });

    CutAngleSearch result;
    for (int pass = 1; pass <= 2 && result.options.isEmpty(); ++pass) {
        const bool strict = pass == 1;
        QList<Point3d<double>> chosen;
        for (const GridPoint& g : grid) {
            if (result.options.size() >= MaxOptions)
                break;
            // A mesh without caps has glue -1, which passes this test, so its options come from
            // the first pass.
            if (strict && g.glue > GlueLimit)
                continue;
            if (withinOf(g.n, chosen, 25))
                continue;
            QList<GridPoint> near;
            for (int ds = -12; ds <= 12; ds += 3)
                for (int dt = -12; dt <= 12; dt += 3) {
                    const double t = g.tilt + dt;
                    if (t < -90 || t > 90)
                        continue;
                    // The spin is not wrapped, so an option's spin can run from -12 to 357.
                    near.append({g.spin + ds, t, 0, 0, {}});
                }
            measure(m, c, near);
            GridPoint best = g;
            for (const GridPoint& p : near) {
                if (strict && p.glue > GlueLimit)
                    continue;
                // Strictly less, so on a tie the grid point itself stays.
                if (p.wall < best.wall)
                    best = p;
            }
            // The refinement may drift up to 17 degrees: an option that came
            // within 25 degrees of one already chosen would show the same cut.
            const Point3d<double> bestNormal = planeTransform(best.spin, best.tilt);
            if (withinOf(bestNormal, chosen, 25))
                continue;
            result.options.append({best.spin, best.tilt});
            chosen.append(bestNormal);
        }
        result.fallback = !strict && !result.options.isEmpty();
    }
    return result;
}
