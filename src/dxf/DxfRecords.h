// The items the DXF tokeniser hands to the creator, in our own form: only the fields the
// reader uses, so that nothing outside the adapter sees the tokeniser's headers.
#pragma once

#include <string>

// The direction an entity's plane faces (its object coordinate system's z axis), as the file
// gives it: (0, 0, 1) for the drawing's own plane.
struct DxfExtrusion {
    double x = 0, y = 0, z = 1;
};

struct DxfLineData {
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
};

// Angles in degrees, counter-clockwise about the entity's extrusion direction.
struct DxfArcData {
    double cx = 0, cy = 0, cz = 0, radius = 0, angle1 = 0, angle2 = 0;
    // Extrusion (0, 0, -1): the arc was drawn seen from below (a mirrored copy).
    bool mirrored = false;
    // The centre is in the plane's own coordinates.
    DxfExtrusion extrusion;
};

struct DxfCircleData {
    double cx = 0, cy = 0, cz = 0, radius = 0;
    bool mirrored = false;
    DxfExtrusion extrusion;
};

// (mx, my, mz): the end of the major axis relative to the centre; parameters in radians.
struct DxfEllipseData {
    double cx = 0, cy = 0, cz = 0, mx = 0, my = 0, mz = 0, ratio = 0, angle1 = 0, angle2 = 0;
    bool mirrored = false;
    // The centre and axis are in the drawing's coordinates; the extrusion turns the minor
    // axis a quarter turn from the major one about it.
    DxfExtrusion extrusion;
};

struct DxfPolylineData {
    int number = 0;
    int flags = 0;
    bool mirrored = false;
    // The vertices of a plane polyline are in its plane's own coordinates, at `elevation`
    // along the extrusion (those of a 3-D polyline or a mesh in the drawing's).
    DxfExtrusion extrusion;
    double elevation = 0;
};

struct DxfVertexData {
    double x = 0, y = 0, z = 0, bulge = 0;
};

struct DxfSplineData {
    unsigned int degree = 0;
    unsigned int nKnots = 0;
    unsigned int nControl = 0;
    int flags = 0;
    unsigned int nFit = 0;
};

struct DxfControlPointData {
    double x = 0, y = 0, z = 0, w = 1;
};

// A block definition's head: its name and the point of the block that lands on an insert's
// insertion point.
struct DxfBlockData {
    std::string name;
    double bx = 0, by = 0;
};

// One INSERT: a copy (or an array of copies) of a block, scaled, then turned by `angle`
// degrees about the insertion point; the array's steps run along the turned axes.
struct DxfInsertData {
    std::string name;
    double ipx = 0, ipy = 0, ipz = 0, sx = 1, sy = 1, sz = 1, angle = 0;
    int cols = 1, rows = 1;
    double colSp = 0, rowSp = 0;
    bool mirrored = false;
    // The insertion point is in the insert's plane's own coordinates.
    DxfExtrusion extrusion;
};
