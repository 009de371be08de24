// The triangle mesh shared by the model importers, the slicing wizard and the
// generators: facets with their extents, a name and the accumulated 3 x 3
// transform. Its STL writers and its record inside the slicing workspace.
#pragma once

#include "geometry/legacy/TransformMatrix.h"
#include "mesh/StlFile.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

class Board;
class Fio;
class MeshProgress;
class Pattern;

class StlShape {
public:
    static constexpr int RecordMagic = 0x53544C73; // "STLs"
    static constexpr int RecordVersion = 1;

    // The face a relief of the mesh is seen from, numbered like the board faces.
    enum PatternFace { TopFace = 0, BottomFace = 3 };
    // The most cells a relief of a mesh may have (24 MB of floats).
    static constexpr double MaxPatternCells = 6000000.0;
    // The highest cell value of a mesh relief: the floor level 1 and 16383 levels above it.
    static constexpr float PatternTop = 16384.0f;

    // The rotary jig's and the fourth axis's limits, inches: the jig's own
    // constants widened from float, with a small margin.
    static const double MAX_CYLINDER_RADIUS;
    static const double MAX_CYLINDER_LENGTH;
    static const double HEAD_KEEPOUT_REGION_HEIGHT;
    static const double TAIL_KEEPOUT_REGION_HEIGHT;
    static const double PARTING_REGION_HEIGHT;
    static constexpr double MAX_4TH_AXIS_RADIUS = 2.5;
    // The most cells of a fourth-axis grid (128 MB of doubles).
    static constexpr double Max4thAxisCells = 16777216.0;

    StlShape() = default;
    // Every facet of an open file, normals recomputed from the vertex order; a
    // null file gives an empty mesh, a cancel a mesh without facets.
    StlShape(StlFile* file, MeshProgress* progress);
    virtual ~StlShape();
    StlShape(const StlShape&) = default;
    StlShape& operator=(const StlShape&) = default;

    void append(const StlFile::Facet& facet);
    // Maps every vertex, recomputes every normal and the extents, and
    // accumulates the matrix (this one acts after the earlier ones).
    void transform(const TransformMatrix& m);
    void updateExtents();
    void centerObject();
    void translate(double dx, double dy, double dz);
    // The facets of both whose attribute differs from `attribute`, each with attribute 0.
    static StlShape combine(const StlShape& first, const StlShape& second, unsigned int attribute);

    bool saveAscii(const QString& path) const;
    bool saveBinary(const QString& path, MeshProgress* progress) const;
    // The mesh record; false at the first failed write or on a cancel.
    bool save(Fio* fio, MeshProgress* progress) const;
    // A new mesh owned by the caller, or null (never a partly read mesh).
    static StlShape* load(Fio* fio, MeshProgress* progress);

    // Whether the six extents and every vertex are finite numbers: a "nan" or
    // "inf" in a model would poison every size computed from the mesh, so a
    // mesh that fails it counts as not loaded.
    bool hasFiniteExtents() const;

    // The height field seen from `face` (0 looking down, 3 looking up) at
    // `resolution` cells per output unit, the model holding `unitScale` of
    // its units in one output unit. Mirrors this mesh in y (face 0) or z
    // (face 3) first, and leaves it so: callers that keep the mesh pass a
    // copy. Covered cells hold 1 .. 16384, 0 is background; the rise is the
    // model's height in output units over the highest cell. With `floorRim`
    // the grid grows by one empty cell a side and the relief's outline drops
    // to 1. An empty pattern for another face, a degenerate, oversize or
    // non-finite mesh, a mesh that covers no cell, or a cancel.
    Pattern makePattern(PatternFace face, double resolution, double unitScale, bool keepHeights,
                        MeshProgress* progress, bool floorRim, bool fullDepth);
    // The grid size makePattern takes for these extents, as doubles; false
    // (with the ceilings still given) when it refuses them.
    static bool patternGridSize(double dx, double dy, double dz, double cellsPerUnit, double* width,
                                double* height);

    // Facets per progress step: a thousandth of the maximum, at least one.
    static int progressStep(const MeshProgress* progress);
    // Advances by n facets, held below the maximum unless the switch
    // HB_OLD_STLPROGRESS is "1" (read once per process).
    static void stepProgress(MeshProgress* progress, int n);
    static void stepProgress(MeshProgress* progress, int n, bool oldStepping);
    static bool oldProgressStepping();

    // The largest distance of a vertex from the Y axis, model units; 0 for an
    // empty mesh.
    double getMaxRadius() const;
    // The mesh sampled round its Y axis into a wrapped relief on a new rotary
    // (or fourth-axis) board, opened through the installed document host.
    // `unitScale` is model units per inch, `axisOffset` raises the model
    // (model units), `tilt` and `spin` are the view's angles in degrees. The
    // shape stays turned and raised; refused or cancelled, no board is made.
    void makeRotaryProject(double unitScale, double axisOffset, double tilt, double spin, MeshProgress* progress);
    void make4thAxisProject(double unitScale, double axisOffset, double tilt, double spin, MeshProgress* progress);

    // One directed cut edge on a cutting plane.
    class Segment {
    public:
        Segment() = default;
        Segment(const Point3d<double>& s, const Point3d<double>& e) : start(s), end(e) {}
        virtual ~Segment() = default;
        Segment(const Segment&) = default;
        Segment& operator=(const Segment&) = default;

        Point3d<double> start;
        Point3d<double> end;
        bool used = false;
    };

    // The cut edges that the pieces of one plane contribute, in the winding of
    // the piece each comes from.
    class EdgeList {
    public:
        EdgeList(const QList<StlFile::Facet>& cut, double height);
        virtual ~EdgeList() = default;

        QList<Segment> segments;
    };

    // The cap of one cutting plane: the cut edges chained into closed loops
    // (each closed by repeating its first point) and tessellated into facets.
    class Polygon {
    public:
        // One cut edge's start and end.
        using Ends = std::array<Point3d<double>, 2>;

        Polygon(QList<Segment> segments, unsigned int attribute);
        Polygon(std::vector<Ends> segments, unsigned int attribute);
        virtual ~Polygon();
        Polygon(const Polygon&) = delete;
        Polygon& operator=(const Polygon&) = delete;

        QList<StlFile::Facet> triangulate();
        // The same facets appended to `out`. A cap whose edges cross each
        // other far more often than it has edges is left open (and logged):
        // `leftOpen` tells.
        void triangulateInto(QList<StlFile::Facet>* out);
        bool leftOpen = false;

        QList<Point3d<double>> points;
        QList<StlFile::Facet> triangles;
        int received = 0;
        Point3d<double> corner[3];
        quint32 attribute = 0;
        // Owned: handed to the tessellator, which keeps only their addresses.
        QList<std::array<double, 3>*> records;

        // Called by the tessellator's callbacks.
        void _vertex(const double* xyz);
        double* _combine(const double xyz[3]);

    private:
        void _deleteRecords();
        bool _facingUp = false;
        // Where the facets go while triangulating.
        QList<StlFile::Facet>* _out = &triangles;
    };

    // The part of the mesh in the slab low <= z <= high as a new mesh; with
    // `cap` each cut is closed by flat facets carrying `attribute`.
    StlShape slice(double low, double high, bool cap, unsigned int attribute) const;
    // Appends the caps of both cut lists (pieces with two corners on a plane).
    void patch(double low, double high, const QList<StlFile::Facet>& lowerCut,
               const QList<StlFile::Facet>& upperCut, unsigned int attribute);

    double minX = 0, minY = 0, minZ = 0;
    double maxX = 0, maxY = 0, maxZ = 0;
    QList<StlFile::Facet> facets;
    QString name;
    TransformMatrix matrix;

private:
    void grow(const Point3d<double>& p);
    // Appends the cap of one plane's cut edges.
    void _cap(std::vector<Polygon::Ends> edges, unsigned int attribute);
    void makeWrappedProject(bool fourthAxis, double unitScale, double axisOffset, double tilt, double spin,
                              MeshProgress* progress);
};

// The pieces of one facet inside the slab low <= z <= high, in the facet's
// winding; new corners lie exactly at the plane heights.
QList<StlFile::Facet> splitFacetAtPlane(const StlFile::Facet& facet, double low, double high);
