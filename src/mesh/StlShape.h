// The triangle mesh shared by the model importers, the slicing wizard and the
// generators: facets with their extents, a name and the accumulated 3 x 3
// transform. Its STL writers and its record inside the slicing workspace.
#pragma once

#include "geometry/legacy/TransformMatrix.h"
#include "mesh/StlFile.h"

#include <QList>
#include <QString>

class Fio;
class MeshProgress;

class StlShape {
public:
    static constexpr int RecordMagic = 0x53544C73; // "STLs"
    static constexpr int RecordVersion = 1;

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

    // Facets per progress step: a thousandth of the maximum, at least one.
    static int progressStep(const MeshProgress* progress);
    // Advances by n facets, held below the maximum unless the switch
    // HB_OLD_STLPROGRESS is "1" (read once per process).
    static void stepProgress(MeshProgress* progress, int n);
    static void stepProgress(MeshProgress* progress, int n, bool oldStepping);
    static bool oldProgressStepping();

    double minX = 0, minY = 0, minZ = 0;
    double maxX = 0, maxY = 0, maxZ = 0;
    QList<StlFile::Facet> facets;
    QString name;
    TransformMatrix matrix;

private:
    void grow(const Point3d<double>& p);
};
