// The region data a vector group owns: the regions its members' outlines
// divide the area into, their tool modes and generated paths. The compiler's
// vector group data implements it and registers a maker and a record reader
// at start-up; without a maker a vector group has no data.
#pragma once

#include "geometry/PathList.h"
#include "geometry/Rect2d.h"

#include <QList>

class Bit;
class CarvingBoard;
class CarvingNode;
class CarvingVectorGroup;
class Fio;

class CarvingVectorGroupData {
public:
    using Maker = CarvingVectorGroupData* (*)();
    using Loader = CarvingVectorGroupData* (*)(Fio* fio, CarvingBoard* board);

    virtual ~CarvingVectorGroupData() = default;

    virtual bool save(Fio* fio) const = 0;
    // Ties loaded or new data to the group it belongs to.
    virtual void bind(CarvingVectorGroup* group) = 0;
    // Moves the nodes into the group (last to first, deselecting each with
    // undo) and builds the regions.
    virtual bool init(CarvingVectorGroup* group, const QList<CarvingNode*>& nodes) = 0;

    // ---- What the face render and compile walk asks ----
    // Rebuilds the regions from the group's current outlines, keeping the
    // region choices where it can.
    virtual void refresh(CarvingVectorGroup*) {}
    // The extent of the group's outlines in board units, the regions rebuilt
    // first when stale.
    virtual TykMath::Rect2d bounds() { return {}; }
    // The ids of the regions that are cut.
    virtual QList<unsigned short> cutRegions() const { return {}; }
    // A region's boundary paths and pocket clearing paths at the scale.
    virtual PathList regionPaths(unsigned short, int, bool) const { return {}; }
    virtual PathList pocketPaths(unsigned short, int, bool) const { return {}; }
    // Whether the board position lies in a region that is cut.
    virtual bool isOnPixel(int, int) const { return false; }
    // The face walk's settings: the pocket bit (null: none), the depths of
    // the region vectors, the pockets and the laser raster (inches), whether
    // the pockets are a laser raster, and the region flags handed to the
    // builder with every region vector (shifted into the cut flags).
    virtual Bit* pocketCutBit() const { return nullptr; }
    virtual double vectorDepth() const { return 0; }
    virtual double pocketDepth() const { return 0; }
    virtual double laserDepth() const { return 0; }
    virtual bool laserRaster() const { return false; }
    virtual unsigned char regionFlags() const { return 0; }
    // The boundary bit (a null bit changes nothing) and the pocket bit (null: none).
    virtual void setBit(Bit*) {}
    virtual void setPocketBit(Bit*) {}
    // Marks the pockets as a laser raster (the laser tools were given).
    virtual void setLaserWorked(bool) {}

    // A new empty data object, or null when no maker is registered.
    static CarvingVectorGroupData* make();
    // Reads a record through the registered reader; null on failure or when
    // none is registered (the stream then carries the error).
    static CarvingVectorGroupData* load(Fio* fio, CarvingBoard* board);
    static void setMaker(Maker maker);
    static void setLoader(Loader loader);

    // Set when a member changes: the face render rebuilds the regions.
    bool rebuild = true;
    // Set by the face render while it rebuilds.
    bool rebuilding = false;
    // Read by the face walk: leave the region paths out; a clean pass along
    // the boundary; boundary paths built at all; the boundary bit's greatest
    // pass depth (inches) and the bit itself (not owned).
    bool hidden = false;
    bool cleanPass = false;
    bool boundaryEnabled = true;
    double boundaryMaxPassDepth = 0;
    Bit* boundaryBit = nullptr;
    // Carvings that stop region finding: open outlines, outlines sharing a
    // cell, nodes that could not join; the board view gives the group up.
    QList<CarvingNode*> problemNodes;
};
