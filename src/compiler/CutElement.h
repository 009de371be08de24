// The work a board piece collects for one face before it is ordered and
// turned into machine operations: raster passes, vector cuts, pocket-clearing
// paths, drills, cut-through outlines, edge routs and keyholes, each with the
// bit table entry of its bit.
#pragma once

#include "bits/BitEnums.h"
#include "geometry/Point2d.h"
#include "geometry/Point3d.h"

#include <QByteArray>
#include <QList>
#include <QVector>

#include <climits>
#include <cstdint>

class Bit;
class Path;
class Piece;

// A position in whole board units.
struct CutPoint {
    int x = 0;
    int y = 0;
    int z = 0;
    bool operator==(const CutPoint&) const = default;
};

// One entry of a piece's bit table: a bit with the machine's view of it.
class BitEntry {
public:
    // The machine's bit type code (a BitTypeEnum value) of a bit type.
    static uint16_t typeCodeFor(int bitType);

    // A null bit gives the type code 0xFFFF and a width of 0.125 in.
    explicit BitEntry(Bit* bit);

    // Both lasers, or the same stock base bit with equal type code, width,
    // spare value and angle. An entry without a bit is a tool of its own.
    bool sameTool(const BitEntry* other) const;
    bool isLaser() const;

    Bit* bit = nullptr;
    uint16_t typeCode = BIT_TYPE_ANY;
    float width = 0.125f;
    float spare = 0;
    float angle = 0;
};

class CutElement {
public:
    enum Kind : uint32_t {
        Raster = 0,
        Vector = 1,
        Pocket = 2,
        Drill = 3,
        CutThru = 4,
        EdgeRout = 5,
        Keyhole = 6,
    };

    CutElement(uint32_t kind, Piece* piece, BitEntry* bitEntry) : kind(kind), piece(piece), bitEntry(bitEntry) {}
    virtual ~CutElement() = default;
    CutElement(const CutElement&) = delete;
    CutElement& operator=(const CutElement&) = delete;

    // Where the machine starts and ends the element.
    virtual CutPoint startPoint() const = 0;
    virtual CutPoint endPoint() const = 0;

    bool boxValid() const { return xMax >= xMin && yMax >= yMin; }

    uint32_t kind;
    Piece* piece;
    BitEntry* bitEntry;
    int xMin = INT_MAX;
    int xMax = INT_MIN;
    int yMin = INT_MAX;
    int yMax = INT_MIN;
};

class RasterElement : public CutElement {
public:
    RasterElement(Piece* piece, BitEntry* entry) : CutElement(Raster, piece, entry) {}
    CutPoint startPoint() const override { return {xMin, yMin, 0}; }
    CutPoint endPoint() const override { return {xMax, yMax, 0}; }

    enum Flag : uint16_t { Rough = 0x1, Finish = 0x2 };

    int originX = 0;
    int originY = 0;
    int cellsX = 0;
    int cellsY = 0;
    QVector<int16_t> heights;
    QVector<int16_t> priorHeights;   // empty when none was given
    QVector<int16_t> surfaceHeights; // same
    QByteArray points;
    int pointBytes = 0;
    uint8_t quality = 0;
    bool cutThrough = false;
    int heightOffset = 0;
    uint16_t flags = 0;
    // Whether the grids are held by columns (generateRaster).
    bool transposed = false;
};

class VectorElement : public CutElement {
public:
    enum Flag : uint16_t { CleanPass = 0x800, PocketClearing = 0x1000, SingleFullDepth = 0x2000 };

    VectorElement(uint32_t kind, Piece* piece, BitEntry* entry) : CutElement(kind, piece, entry) {}
    CutPoint startPoint() const override { return start; }
    CutPoint endPoint() const override { return end; }

    // Scales x and y, grows the length, depth extremes and (vector cuts and
    // pocket paths only) the box.
    void addPoint(double x, double y, double z, double offset);
    // addPoint for each of n points (x, y + shiftY) at one depth and offset.
    void addPoints(const double* xs, const double* ys, int n, double shiftY, double z, double offset);
    // The first and last point, truncated; nothing when there are none.
    void setEnds();
    double depthOffset(qsizetype i) const { return i < depthOffsets.size() ? depthOffsets[i] : 0.0; }
    // One depth offset for each point, so that they may be written.
    void holdDepthOffsets() { depthOffsets.resize(points.size(), 0.0); }

    uint16_t flags = 0;
    CutPoint start;
    CutPoint end;
    double maxCut = -1e300;
    double maxZ = -1e300;
    double tabHeight = 0;
    double tabWidth = 0;
    double scaleX = 1;
    double scaleY = 1;
    double passDepth = 0;
    // A copy of the tab anchors given while the element was current.
    QList<TykMath::Point2d> tabs;
    QList<TykMath::Point3d> points;
    // The depth offset of each point, or none at all while every offset is
    // 0 (most cuts): read them with depthOffset.
    QList<double> depthOffsets;
    QList<int> flushes;
    double length = 0;
    Path* clearancePath = nullptr; // not owned
    // The carve band's row shift, added to y of the points as they come and
    // of a cut-out's clearance path when it is cut; taken when the element
    // starts.
    int bandShiftY = 0;
    bool clipped = false;
    bool pocket = false;
    QList<float> skipDepths;
    // The operation's point block, kept until the piece is gone.
    QByteArray pointBlock;
};

class DrillElement : public CutElement {
public:
    DrillElement(Piece* piece, BitEntry* entry) : CutElement(Drill, piece, entry) {}
    CutPoint startPoint() const override { return {int(x), int(y), 0}; }
    CutPoint endPoint() const override { return {int(x), int(y), int(depth)}; }

    double x = 0;
    double y = 0;
    double depth = 0; // 0: through the board
    double diameter = 0;
    double passDepth = 0;
    QByteArray points;
    int pointBytes = 0;
    uint8_t quality = 0;
};

class KeyholeElement : public CutElement {
public:
    KeyholeElement(Piece* piece, BitEntry* entry) : CutElement(Keyhole, piece, entry) {}
    CutPoint startPoint() const override { return start; }
    CutPoint endPoint() const override { return end; }

    CutPoint start;
    CutPoint end;
    int depth = 0;
    uint8_t option1 = 1;
    uint8_t option2 = 1;
    QByteArray points; // the operation's point block
};

class EdgeroutElement : public CutElement {
public:
    EdgeroutElement(Piece* piece, BitEntry* entry) : CutElement(EdgeRout, piece, entry) {}
    // An edge rout runs round the whole board: it has no position of its own,
    // so the route measures it from the origin.
    CutPoint startPoint() const override { return {}; }
    CutPoint endPoint() const override { return {}; }

    int upi = 0;
    int inset = 0;
    int depth = 0;
    int passDepth = 0;
    bool clean = false;
    QByteArray points; // the operation's point block
};
