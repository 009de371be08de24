// Reduces a triangle mesh by quadric-error edge collapse, and turns a relief
// pattern into a simplified triangle mesh of its top surface (for export to
// programs and printers that take meshes). GUI thread; one job at a time.
#pragma once

#include "mesh/StlFile.h"
#include "mesh/StlShape.h"
#include "mesh/StlTriangleEdgeList.h"
#include "mesh/StlTriangleList.h"
#include "mesh/StlVertex.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

class MeshProgress;
class Pattern;
class ProgressHelper;

class StlUtil {
public:
    // The most cells of a relief converted in one band: the structure never
    // holds more than one band until the final pass over the reduced bands.
    static constexpr int BandCells = 163840;

    StlUtil();
    virtual ~StlUtil();
    StlUtil(const StlUtil&) = delete;
    StlUtil& operator=(const StlUtil&) = delete;

    // A new mesh of a tenth of the shape's triangles (no error bound). The
    // structure stays filled until the next call or destruction.
    StlShape simplify(const StlShape& shape);
    // The relief's top surface in inches (open where the relief is zero),
    // reduced to about `targetTriangles` within `maxError` inches (a negative
    // or NaN error: half a cell; a target of 0: 1), centred, turned to face
    // +z and named after the pattern. The progress may be null (then nothing
    // shows and nothing cancels). An empty mesh without a name on a cancel,
    // when a band cannot be parked in or read back from its temporary file,
    // and for a pattern without height data, of width 0 or wider than
    // BandCells cells.
    StlShape fromPattern(Pattern pattern, MeshProgress* progress, double maxError,
                         unsigned int targetTriangles);

    // Deletes every triangle and every edge and empties the vertex set.
    void deleteLists();
    // The facets as triangles on shared vertices (shared by exact
    // coordinates); a facet with two equal corners, or with a corner that is
    // not finite, is dropped. Its stored normal is not used.
    void appendTriangles(const QList<StlFile::Facet>& facets, ProgressHelper* progress);
    // Collapses the cheapest legal edges of cost at most `maxError` (on the
    // quadrics' scale, each triangle counted twice at a vertex) until at most
    // `targetTriangles` are live or none can go.
    void simplify(unsigned int targetTriangles, double maxError, ProgressHelper* progress);
    // The live triangles with area as a new mesh, normals those of their planes as first built.
    StlShape toStlShape() const;

    // The steps of the simplification.
    void computeEdgeCosts();
    bool checkEdge(StlTriangleEdge* e);
    unsigned int collapseTriangles(StlTriangleEdge* e);
    StlVertex* collapseEdge(StlTriangleEdge* e);
    void updateVertexCost(StlVertex* v);

    // The stored vertex at (x, y, z), made when none is there.
    StlVertex* insertVertex(double x, double y, double z);
    // The stored vertex at (x, y, z), or &lowestVertex when there is none.
    const StlVertex* findVertex(double x, double y, double z) const;
    qsizetype vertexCount() const { return qsizetype(vertices.size()); }

    // The smallest possible key, (-DBL_MAX, -DBL_MAX, -DBL_MAX): what a
    // lookup answers when it finds nothing.
    StlVertex lowestVertex;
    // Every edge and triangle made since the last deleteLists, in creation
    // order, removed ones included; owned.
    StlTriangleEdgeList edges;
    StlTriangleList triangles;

protected:
    // Parks one band's mesh in `path`; false when it is not written whole.
    virtual bool writeBand(const StlShape& band, const QString& path);
    // Reads a parked band back; false unless `path` opens as a mesh without
    // errors holding exactly `count` facets.
    virtual bool readBand(const QString& path, qsizetype count, StlShape* band);

private:
    // Vertices are shared by their exact coordinates (-0 and 0 are one); a
    // stored record never moves, since edges and triangles point at it.
    struct Key {
        uint64_t x, y, z;
        bool operator==(const Key& k) const { return x == k.x && y == k.y && z == k.z; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static Key _key(double x, double y, double z);

    // edges.sort() inside one simplification, which knows every edge whose
    // cost moved since the last sort (see the source).
    void _startSorts();
    void _sortEdges();
    // The edge's cost moved during the simplification.
    void _noteMoved(StlTriangleEdge* e);

    std::unordered_map<Key, StlVertex, KeyHash> vertices;
    // `edges` in order with each cost as it was at the last sort.
    struct SortEntry {
        double cost;
        StlTriangleEdge* edge;
        unsigned int id;
    };
    std::vector<SortEntry> _order;
    // The edges whose cost moved since, once each, with a bit per edge number.
    std::vector<StlTriangleEdge*> _moved;
    std::vector<uint64_t> _movedBits;
    // The trailing entries that no sort looks at again: removed edges at the
    // largest cost, whose cost never moves again.
    size_t _settled = 0;
    // The serial of the neighbour test of checkEdge (see StlVertex::linkSerial).
    unsigned int _linkSerial = 0;
};
