// Assembles one DXF polyline vertex by vertex: consecutive vertices make a line, or an arc by
// the first one's bulge; a repeated vertex replaces its predecessor.
#pragma once

#include "dxf/DxfRecords.h"

#include <memory>

class DXFPolyline;

class DXFPolylineBuilder {
public:
    // expectedVertexCount <= 0: the polyline ends only when told (the tokeniser's counts are
    // not to be trusted). mirrored: the polyline's extrusion is (0, 0, -1).
    DXFPolylineBuilder(int expectedVertexCount, bool closed, bool mirrored);
    ~DXFPolylineBuilder();

    // True once the announced number of vertices has been taken.
    bool addVertex(const DxfVertexData& vertex);
    // Adds the closing segment when the polyline is closed and its last vertex is not its first.
    void close();
    // The polyline, to the caller; null when it has no segment (the builder keeps nothing).
    DXFPolyline* take();

    int _expectedVertexCount;
    bool _closed;
    bool _mirrored;
    std::unique_ptr<DXFPolyline> _pPolyline;
    std::unique_ptr<DxfVertexData> _pPreviousVertex;
    DxfVertexData _firstVertex;
    int _vertexCount = 0;

private:
    bool _take(const DxfVertexData& vertex);
};
