// The region model of a vector group: the group's outlines rasterised into a
// grid of 16-bit region ids, the regions they enclose with their nesting
// levels, whether and how each region is cut, and each cut region's boundary
// and pocket paths; with the group's record in the project file.
#pragma once

#include "carving/CarvingVectorGroupData.h"
#include "curves/Indexer.h"
#include "curves/PointPath.h"
#include "geometry/PathList.h"
#include "geometry/Point2d.h"
#include "geometry/Rect2d.h"

#include <QList>
#include <QMap>

#include <memory>

class VertexBoard;
#include <vector>

class Bit;
class Carving;
class CarvingBoard;
class CarvingNode;
class CarvingVectorGroup;
class Fio;

// One region: how it is cut, its nesting level, its paths, its outline and
// the regions directly inside it. Copies copy the paths by their kind.
class RegionInfo {
public:
    enum RegionType : qint32 { None = 0, Centerline = 1, Pocket = 2 };
    enum State : qint32 { Off = 0, On = 1, Unset = 2 };

    RegionInfo() = default;
    RegionInfo(const RegionInfo& other);
    RegionInfo& operator=(const RegionInfo& other);
    RegionInfo(RegionInfo&&) = default;
    RegionInfo& operator=(RegionInfo&&) = default;
    ~RegionInfo() = default;

    // Replace (and delete) the path; null clears it.
    void setPointPath(PointPath* path) { regionPath.reset(path); }
    void setPocketPath(PointPath* path) { pocketPath.reset(path); }
    PathList regionPaths(int scale, double unitsPerInch, bool multiPass) const;
    PathList pocketPaths(int scale, double unitsPerInch, bool multiPass) const;

    RegionType type = None;
    qint32 level = -1;
    State state = Off;
    std::unique_ptr<PointPath> regionPath;
    std::unique_ptr<PointPath> pocketPath;
    QList<TykMath::Point2d> boundaryPts;
    QList<unsigned short> children;
};

class VectorGroupData : public CarvingVectorGroupData {
public:
    enum ToolMode : qint32 { Toggle = 0, Alternating = 1, All = 2 };

    static constexpr unsigned short UNKNOWN = 0;
    static constexpr unsigned short INVALID = 65535;
    static constexpr unsigned short RecordMagic = 0x6764;
    static constexpr unsigned short RecordVersion = 4;
    // The most mask cells a group may have; a larger group is refused.
    static constexpr long long CellBudget = 1LL << 28;
    // The library bit a new group's boundary, or one whose bit is gone, is cut with.
    static const char* const DefaultBoundaryBitName;

    VectorGroupData();
    VectorGroupData(const VectorGroupData& other);
    VectorGroupData& operator=(const VectorGroupData& other);
    ~VectorGroupData() override;

    // Makes the carving tree create and read vector group data through this class.
    static void install();

    // ---- The carving tree's calls ----
    bool save(Fio* fio) const override;
    void bind(CarvingVectorGroup* group) override;
    // Moves the nodes into the group (last to first, deselecting each) and
    // builds the regions; false when some carving stops region finding
    // (problemNodes), a node that cannot join included.
    bool init(CarvingVectorGroup* group, const QList<CarvingNode*>& nodes) override;
    void refresh(CarvingVectorGroup* group) override { init(group); }
    // Null, with the stream's error set, on a bad magic, a newer version, a
    // missing boundary bit, an unreadable pocket bit or a short record.
    static VectorGroupData* load(Fio* fio, CarvingBoard* board);

    // Rebuilds mask and regions from the group's current outlines and
    // carries the region choices over.
    void init(CarvingVectorGroup* group);
    TykMath::Rect2d bounds() override;
    TykMath::Rect2d computeBounds() const;
    // The box itself when all its numbers are finite, else the whole face of
    // the board (an empty box without a board).
    static TykMath::Rect2d finiteOrFace(const TykMath::Rect2d& box, const VertexBoard* board, int face);
    void genMask();

    // ---- Regions (read-only queries give defaults for an unknown id) ----
    RegionInfo::State state(unsigned short id) const;
    void setState(unsigned short id, RegionInfo::State state);
    RegionInfo::RegionType type(unsigned short id) const;
    void setType(unsigned short id, RegionInfo::RegionType type);
    QList<TykMath::Point2d> boundaryPts(unsigned short id) const;
    void setRegionPaths(unsigned short id, PointPath* path);
    void setPocketPaths(unsigned short id, PointPath* path);
    PathList regionPaths(unsigned short id, int scale, bool multiPass) const override;
    PathList pocketPaths(unsigned short id, int scale, bool multiPass) const override;
    QList<unsigned short> cutRegions() const override;
    PointPath* centerlineSingleRegion(unsigned short id);
    PointPath* pocketSingleRegion(unsigned short id);

    // ---- Tool modes and clicks ----
    bool applyToolModeToRegion(unsigned short id);
    void applyToolModeToNewRegions(const QMap<unsigned short, RegionInfo>& old);
    int fillParity() const;
    void centerlineRegion(int x, int y, ToolMode mode);
    void pocketRegion(int x, int y, ToolMode mode);
    void clearAll();

    // ---- Settings (each keeps the paths of the regions that are on in step) ----
    void setBit(Bit* bit) override;
    void setPocketBit(Bit* bit) override;
    void setLaserWorked(bool on) override { laser = on; }
    Bit* pocketCutBit() const override { return pocketBit; }
    double vectorDepth() const override { return maxDepth; }
    double pocketDepth() const override { return maxDepth; }
    double laserDepth() const override { return maxDepth; }
    bool laserRaster() const override { return laser; }
    // The clean pass along the boundary is the lowest region flag.
    unsigned char regionFlags() const override { return cleanPass ? 1 : 0; }
    void setMaxDepth(double depth);
    void setMaxPassDepth(double depth);
    void setStepOverPercent(double percent);

    // ---- Mask ----
    int maskIndex(int x, int y) const;
    unsigned short getRegionId(int index) const;
    void setRegionId(int index, unsigned short id);
    bool isOnPixel(int x, int y) const override;

    TykMath::Rect2d groupBounds;
    Indexer maskIndexer{0, 0};
    bool changed = false;
    std::vector<unsigned short> mask;
    int maskWidth = 0;
    int maskHeight = 0;
    Bit* pocketBit = nullptr;
    double maxDepth = 0.375;
    double pocketMaxPassDepth = 0;
    double stepOverPercent = 80;
    bool laser = false;
    QMap<CarvingNode*, QList<unsigned short>> nodeRegions;
    QMap<unsigned short, RegionInfo> regions;
    CarvingVectorGroup* group = nullptr;
    double resolution = 0;
    ToolMode toolMode = Alternating;

private:
    void copyFrom(const VectorGroupData& other);
    void appendChildOutlines(unsigned short id, PointPath::Polylines& polygons) const;
    void turnOn(unsigned short id);
    void turnOff(unsigned short id);
    void drawOutline(const QList<TykMath::Point2d>& points, CarvingNode* carving, unsigned short id,
                     QMap<unsigned short, CarvingNode*>& owners);
    void labelRegions();
    void numberLevels();
    double outlineOffset() const;
    void takeBoard(CarvingVectorGroup* group);
    // The live bit to write for the boundary: a deleted or missing one is
    // replaced by the library's default; null when there is none.
    Bit* boundaryBitToSave() const;
};
