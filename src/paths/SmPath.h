// The smooth path of an outline: an ordered chain of parametric curves that the board view
// draws and trims and that cut paths, tabs, masks and renders are computed from. It is built
// from a raster path, a carving's outline vertices, a piece of an outline, one curve or spline
// data, and queried for samples, lengths, points, closest points, intersections, raster paths,
// offsets and region maps.
//
// A path that a running render may still read is never deleted directly: it is retired and
// freed once no render runs (renderBegin before a render task is submitted, renderEnd and
// flushRetired after it finishes).
#pragma once

#include "curves/SmPointArray.h"

#include <QList>
#include <QPixmap>
#include <QPointF>

class CurveView;
class Path;
class SmCurve;
class SplineData;
class Vertex;
class VertexCarving;

class SmPath {
public:
    SmPath();
    // Fits one closed curve through the raster path.
    explicit SmPath(const Path& path);
    // The carving's outline. With reverse, a carving flipped one way only (horizontally or
    // vertically, not both) gets its path reversed. Building may settle missing arc centres on
    // the carving's vertices.
    SmPath(const VertexCarving& carving, bool reverse);
    // Whether building from the outline's vertices edits them as well: an
    // arc whose centre is not set yet has it settled through the solver.
    static bool settlesArcCentre(const Vertex& v);
    // The outline of a drawn figure from start up to end (the range may wrap); both must be in
    // the carving's list, which must be a drawn figure.
    SmPath(const VertexCarving* carving, Vertex* start, Vertex* end);
    // Adopts the curve itself (a heap object the path deletes later).
    explicit SmPath(SmCurve* curve);
    explicit SmPath(const SplineData* data);
    SmPath(const SmPath& other);
    SmPath& operator=(const SmPath& other);
    virtual ~SmPath();

    // ---- Structure ----
    const QList<SmCurve*>& curves() const { return m_curves; }
    int curveCount() const { return static_cast<int>(m_curves.size()); }
    // Appends a curve the path takes over (null is ignored).
    void addCurve(SmCurve* curve);
    // The curves in reverse order, each reversed; the box is left as it was.
    SmPath& reverse();
    // One new curve joining all curves (the caller owns it); with fixUndercuts, the lowest
    // point per unit column of x only, for profiles that must be a function of x.
    SmCurve* join(bool fixUndercuts) const;
    SmCurve* fixUndercuts(SmCurve* curve) const;
    // Recomputes the box and start point; the success of the last curve's box query (true
    // without curves).
    bool resetBoundingBox();
    double minX() const { return m_minX; }
    double maxX() const { return m_maxX; }
    double minY() const { return m_minY; }
    double maxY() const { return m_maxY; }
    double startX() const { return m_startX; }
    double startY() const { return m_startY; }
    // A circle or oval figure whose radii differ by more than half a unit.
    bool isOval() const { return m_oval; }

    // ---- Retiring paths a render may still read ----
    static void renderBegin();
    static void renderEnd();
    static int renderCount();
    // Deletes the path at once when no render runs, else queues it; null does nothing.
    static void retire(SmPath* path);
    // Deletes the queued paths when no render runs.
    static void flushRetired();
    static int retiredCount();

    // ---- Sampling and measuring ----
    // Samples every curve about step apart into x, y, z triples (joints appear twice); false,
    // leaving the samples as they were, without curves, without length or with a step of 0 or
    // less.
    bool evaluate(double step);
    const QList<double>& samples() const { return m_samples; }
    long sampleCount() const { return static_cast<long>(m_samples.size() / 3); }
    // No range check: i stays below sampleCount().
    void getPoint(long i, double& x, double& y) const;
    void getPoint(long i, double& x, double& y, double& z) const;
    double length() const;
    double preciseLength() const;
    // The curve holding the point at distance d from the start and the point; -1 (outputs
    // untouched) beyond the total length or without curves.
    long getPointAtDistance(double d, double& x, double& y) const;
    long getPointAtPreciseDistance(double d, double& x, double& y) const;

    // ---- Conversion, offset, display ----
    // Appends the path to a raster path, one point per unit of length, closing it on the start
    // when the end comes back within half a unit.
    void convertToOld(Path* out) const;
    // Appends the offset of the whole chain; side is the sign of the caller's distance.
    void offset(double distance, bool side, Path* out, bool corner, bool unused = false) const;
    QPixmap toPixmap(int w, int h) const;
    void draw(CurveView* view) const;
    // The samples as points, leaving out each one closer than three quarters of a pixel to
    // the last one kept; the first and the last sample always stay.
    static QList<QPointF> thinSamples(const QList<double>& samples, double unitsPerPixel);
    // The last step before a raster path's points are fitted: a tail that came back exactly
    // onto the first point within the last nine points is cut there, and an end within two
    // units of the start in x and y is moved onto it.
    static void closeFitPoints(SmPointArray& points);

    // ---- Hit tests and closest points ----
    bool isNear(int x, int y, int tolerance) const;
    // The end comes back to the start within one unit in x and y (true without curves).
    bool isLoop() const;
    // The nearest point in whole units, its curve (-1 when none answers) and its distance.
    QPoint nearestPoint(int x, int y, long* curve, double* dist) const;
    bool closestPoint(int x, int y, int* along) const;
    bool preciseClosestPoint(int x, int y, int* along) const;

    // ---- Intersections ----
    void clearIntersectionInfo();
    // Records one intersection in sorted place; the path's very start and end are not recorded.
    void addIntersectionInfo(long curve, double t);
    const QList<int>& intersectionCurves() const { return m_hitCurves; }
    const QList<double>& intersectionParams() const { return m_hitParams; }
    // Records where this path crosses other (or itself); true when any record exists after.
    bool intersect(SmPath* other);
    bool intersect();
    // Appends the piece before the intersections around the point nearest (x, y) to first and
    // the piece after them to second; false without curves or when no curve answers.
    bool splitPath(int x, int y, SmPath* first, SmPath* second) const;

    // ---- Region map ----
    // Marks a zero-filled map of width x height cells (cell (i, j) is the board point
    // (x0 + i, y0 + j)): 0 inside, 1 outline between inside and outside, 2 outside.
    void map(unsigned short* cells, int x0, int y0, int width, int height) const;

private:
    void clearCurves();
    void fitPoints(const Path& path);
    void generateFromVertices(const VertexCarving& carving);
    void generateFromVertices(const VertexCarving* carving, Vertex* start, Vertex* end);
    void generateFromSplineData(const SplineData* data);
    // The segment from v to n by v's form; null when it makes none.
    SmCurve* segment(const VertexCarving& carving, Vertex* v, Vertex* n);
    bool closestCurve(int x, int y, long* curve, double* t, double* dist) const;
    static void sampleInto(const SmCurve* curve, Path* out);

    SmPointArray m_fitPoints;
    QList<SmCurve*> m_curves;
    double m_minX = 0.0;
    double m_maxX = 0.0;
    double m_minY = 0.0;
    double m_maxY = 0.0;
    double m_startX = 0.0;
    double m_startY = 0.0;
    bool m_oval = false;
    QList<double> m_samples;
    QList<int> m_hitCurves;
    QList<double> m_hitParams;
};
