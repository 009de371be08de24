// Mends a model's triangle soup: merges corners that should coincide, drops
// collapsed triangles, checks the edges for holes, over-shared and mis-wound
// edges, culls loose triangles and splits the rest into shells.
#pragma once

class StlEdge;
class StlEdgeList;
class StlFacet;
class StlFacetList;
class StlShape;
class StlVertexList;

class StlRepairToolkit {
public:
    // Copies the mesh; `minFeature` is the smallest detail to keep, in model units.
    StlRepairToolkit(const StlShape& shape, double minFeature);
    ~StlRepairToolkit();
    StlRepairToolkit(const StlRepairToolkit&) = delete;
    StlRepairToolkit& operator=(const StlRepairToolkit&) = delete;

    bool autoRepair();
    // The facets as they stand, as a new mesh owned by the caller.
    StlShape* repairedShape() const;

    // The steps, each rebuilding its list from the untouched copy (0: the
    // mesh's own minimum edge length decides the radii).
    void buildVertexList(double size);
    void buildFacetList(double size);
    void buildEdgeList();
    bool checkEdgeList();
    void cullFacets();
    int calculateShells();
    int floodFill(StlFacet* seed, unsigned int shell);
    void updateFacetEdges(StlEdge* edge);

    const StlVertexList* vertexList() const { return vertices; }
    const StlEdgeList* edgeList() const { return edges; }
    const StlFacetList* facetList() const { return facetsList; }
    // What the last steps counted, for callers and tests.
    int initialVertexCount = 0;
    int combinedVertexCount = 0;
    int initialEdgeCount = 0;
    int elidedFacets = 0;
    int degreeOneEdges = 0;
    int degreeThreeEdges = 0;
    int wrongWindingEdges = 0;
    int culledFacets = 0;

private:
    StlShape* shape;
    StlVertexList* vertices = nullptr;
    StlEdgeList* edges = nullptr;
    StlFacetList* facetsList = nullptr;
    double minFeature;
};
