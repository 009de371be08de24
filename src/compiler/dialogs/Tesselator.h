// Triangulation of one region outline for the vector group editor's view:
// the GLU polygon tessellator turns the outline into separate triangles.
#pragma once

#include "geometry/Point2d.h"
#include "geometry/Point3d.h"

#include <QList>

#include <array>
#include <memory>
#include <vector>

class Tesselator {
public:
    Tesselator() = default;
    Tesselator(const Tesselator&) = delete;
    Tesselator& operator=(const Tesselator&) = delete;
    virtual ~Tesselator();

    // The triangles (three points each, all at height z) that fill the
    // outline under the odd winding rule; none for fewer than three points.
    QList<TykMath::Point3d> triangulate(const QList<TykMath::Point2d>& outline, double z);

    // Not registered by triangulate: tessellation errors are not reported.
    void errorCallback(unsigned int code);
    // A new vertex holding the coordinates, kept until the run's end.
    void combineCallback(double* coords, void** data, float* weights, double** out);

    // The vertices the tessellator made where edges cross in the last run.
    int combinedCount() const { return m_combined; }

private:
    using VertexRecord = std::array<double, 3>;

    double* newVertex(double x, double y, double z);
    void addVertex(const double* v);
    void freeVertices();

    static void vertexData(void* vertex, void* self);
    static void edgeFlagData(unsigned char flag, void* self);
    static void combineData(double* coords, void** data, float* weights, void** out, void* self);

    QList<TykMath::Point3d> m_triangles;
    int m_count = 0;
    TykMath::Point3d m_current[3];
    // Every vertex record handed to the tessellator; freed after every run.
    std::vector<std::unique_ptr<VertexRecord>> m_vertices;
    int m_combined = 0;
};
