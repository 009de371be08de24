// One tool of the carving machine (router bit, V-bit, drag knife, drill,
// keyhole cutter or the laser head): its persistent description, its footprint
// table, its feed schedule per carving quality and the boards that use it.
#pragma once

#include "bits/BitEnums.h"
#include "bits/BitProfile.h"
#include "bits/QualityEnum.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

class Board;
class BitDefType;
class Fio;

class Bit {
public:
    using BitProfile = ::BitProfile;

    enum ToolType {
        Ballnose = 0,
        TaperedBallnose = 1,
        Endmill = 2,
        RadiusedEndmill = 3,
        Form = 4,
        VBit = 5,
        Engraving = 6,
        DragKnife = 7,
        Drill = 8,
        Keyhole = 9,
        Laser = 10,
    };

    enum FormType {
        FormNone = 0,
        ClassicalOgee = 1,
        ClassicalDouble = 2,
        RomanOgee = 3,
        RomanGroove = 4,
        OgeeGroove = 5,
        CoveBowl = 6,
        ClassicalCove = 7,
        Crown = 8,
        OgeeFilet = 9,
        Ogee = 10,
        Roundover = 11,
        Bead = 12,
        DoubleRoundover = 13,
        FormBallnose = 14,
        FormStraight = 15,
    };

    // The legacy stock shapes; stock bits take theirs from the stock table.
    enum BitType {
        Straight = 0,
        BallnoseType = 1,
        VGroove = 2,
        Custom = 3,
        ClassicalOgeeType = 5,
        RoundoverType = 7,
        RomanOgeeType = 9,
        KeyholeType = 13,
        Neck = 14,
    };

    enum Archetype { Carve = 0, Vector = 1 };

    struct VelTable {
        float depth0 = 0, vel0 = 0, depth1 = 0, vel1 = 0, depth2 = 0, vel2 = 0;
        bool operator==(const VelTable&) const = default;
    };

    struct CarveData {
        qint32 stepover = 0;
        VelTable vel;
        bool operator==(const CarveData&) const = default;
    };

    // Every persistent field of a bit; copied as a whole.
    struct Description {
        qint32 id = 0;
        QString name;
        quint16 icon = 0;
        int toolType = Ballnose;
        int formType = FormNone;
        QString material;
        QString machine;
        quint16 toolNumber = 0;
        int surface = 0;       // 0 touch plate surface, 1 touch board surface
        int surfaceOffset = 0; // 0 none, 1 laser surface offset
        int searchRange = 0;   // 0 normal, 1 expanded
        int velocityMode = 0;  // 0 absolute, 1 relative
        QString notes;
        QStringList alsoKnownAs;
        qint16 angle = 0;
        float diameter = 0;
        float maxDepth = 0;
        float minorDiameter = 0;
        float radius = 0;
        float height = 0;
        float plungeVel = 0;
        float cleanVel = 0;
        float cleanDepth = 0;
        float maxPass = 0;
        float fillet = 0;
        float defaultDepth = 0;
        qint32 rpm = 0;
        qint32 power = 0;
        BitProfile profile;
        CarveData carve[QUALITY_CARVE_COUNT];
        VelTable vectorVel;
    };

    static constexpr quint32 LiveMagic = 0x42495421;
    static constexpr int StockIdLimit = 1024;
    static constexpr qint32 UserIdBase = 0x40000000;
    static constexpr int StockTableSize = 25;
    static constexpr int IconCount = 23;

    Bit();
    Bit(const QString& name, BitType type, float diameter, int angle, float fillet);
    Bit(const Bit& other);
    Bit& operator=(const Bit& other);
    ~Bit();
    // Takes the values of a freshly loaded copy of this bit while staying the
    // object that boards and cuts point to: keeps its boards, its used flag
    // and its neck bit (refitted to the new values).
    void reload(const Bit& fresh);

    // Id classes, from the id read as a signed number.
    static bool isStockId(qint32 id) { return id < StockIdLimit; }
    static bool isProjectId(qint32 id) { return id >= StockIdLimit && id < UserIdBase; }
    static bool isUserId(qint32 id) { return id >= UserIdBase; }
    bool isStockBit() const { return isStockId(description.id); }
    // A project bit: a project id, or a user id that belongs to an open project only.
    bool isProjectBit() const
    {
        return isProjectId(description.id) || (isUserId(description.id) && projectBit);
    }
    bool isUserBit() const { return isUserId(description.id) && !projectBit; }

    float width() const { return description.diameter; }
    float maxDepth() const { return description.maxDepth; }
    float getMinorDiameter() const { return description.minorDiameter; }
    float getRadius() const { return description.radius; }
    float getHeight() const { return description.height; }
    float defaultDepth() const { return description.defaultDepth; }
    float filletDepth() const { return description.fillet; }
    float defaultInset() const { return 0.0f; }
    int unitWidth(float scale) const { return int(scale * description.diameter + 0.5f); }

    BitType type();
    // The type that type() resolves to, without storing it.
    BitType resolvedType() const;
    void setType(BitType t) { _type = t; }
    BitType storedType() const { return _type; }
    bool isArchetype(Archetype archetype) const;
    Bit* neck();
    void genId(bool user);

    void setBoard(Board* board);
    void clrBoard(Board* board);
    bool inBoard(Board* board) const;
    QString boardNames() const;
    const QList<Board*>& boardList() const { return boards; }

    static const QList<Bit*>& bits();
    Bit* match();
    QIcon thumb(int size, float sx, float sy) const;
    static QString iconResource(int icon);

    // How the board layer tells a bit the project file of a board; set once
    // by the board layer at start-up (bits cannot look upward).
    static void setBoardPathSource(std::function<QString(const Board*)> source);

    // Footprint table.
    float* getData(float scale, int* halfSize, float depthScale);
    void setData(float scale, int halfSize, const float* values);
    float width(float depth);
    double findDepth(double halfWidth);
    const QList<float>& ringMinimum() const { return ringMin; }
    bool hasCustomData() const { return customData != nullptr; }
    bool hasFootprint() const { return footData != nullptr; }

    // Feed schedule.
    void init(BitCarveTypeEnum mode, double unitsPerInch, QualityEnum quality);
    float velocity(float depth) const;
    float _findVel(float depth) const { return velocity(depth); }
    float _calcVel(float depth, float bottom) const;
    // The feed at a depth for a schedule and the working state beside it
    // (the one rule of _calcVel and of VectorFeed).
    static float _feedAt(const Description& d, const VelTable* work, float relativeOrigin, BitCarveTypeEnum mode,
                         bool cleanOverride, float cleanOverrideVel, float depth, float bottom);
    static void _resetVel();
    // The raster schedule of a quality held to what the machine can do at the
    // resolution, with the lines that say where it was held.
    static VelTable _rasterTable(const Description& d, double unitsPerInch, QualityEnum quality, QStringList* lines);
    void overrideCleanPass(bool on, float velocity);
    void setRelativeOrigin(bool on, float depth);
    static double maxPointsPerSec() { return 1000.0; }
    float stepOver(QualityEnum quality) const;
    BitDefType* getBitDef() const;
    const VelTable* workingSchedule() const { return workVel.get(); }
    BitCarveTypeEnum carveMode() const { return carveType; }
    // The vector feeds of a bit as init(BIT_CARVE_VECTOR, ...) sets them up,
    // answered as velocity() answers them, but with a last-velocity cache of
    // its own and without touching the bit: tool paths of several cuts with
    // one bit can be worked out on several threads at once. The bit's
    // description must not change while a feed of it is in use.
    class VectorFeed {
    public:
        explicit VectorFeed(const Bit& bit);
        float velocity(float depth)
        {
            // A depth near the last one is answered from the cache in line:
            // the paths ask for it at every point.
            if (_cachedDepth > 0 && !_skipped && std::fabs(_cachedDepth - depth) <= 0.03125f)
                return _cachedVelocity;
            return _velocity(depth);
        }
        // Leaves the cache as velocity(depth) would, without working the
        // velocity out: the next call that the cache answers works it out
        // then, at the origin of this call. A feed can so be brought to where
        // a run of calls would leave it at little cost.
        void skip(float depth)
        {
            if (_cachedDepth > 0 && std::fabs(_cachedDepth - depth) <= 0.03125f)
                return;
            _cachedDepth = depth;
            _skipped = true;
            _skippedOrigin = _relativeOrigin;
        }
        void setRelativeOrigin(bool on, float depth);

    private:
        float _velocity(float depth);

        const Description* _description;
        VelTable _table;
        float _relativeOrigin = 0;
        float _cachedDepth = 0; // 0: nothing cached
        float _cachedVelocity = 0;
        // The cached velocity is still to be worked out at _skippedOrigin.
        bool _skipped = false;
        float _skippedOrigin = 0;
    };

    // The raster feeds of a bit as init(BIT_CARVE_RASTER, ...) sets them up,
    // answered as velocity() answers them, with a last-velocity cache of its
    // own and without touching the bit: a relief's passes can be worked out
    // on another thread. applyTo leaves the bit (and the shared cache) as the
    // same calls on the bit itself would have. The bit's description must not
    // change while a feed of it is in use.
    class RasterFeed {
    public:
        explicit RasterFeed(const Bit& bit);
        // The lines init(BIT_CARVE_RASTER, ...) logs.
        QStringList init(double unitsPerInch, QualityEnum quality);
        float velocity(float depth);
        void setRelativeOrigin(bool on, float depth);
        void applyTo(Bit& bit) const;

    private:
        const Description* _description;
        std::optional<VelTable> _table;
        float _relativeOrigin = 0;
        float _cachedDepth = 0; // 0: nothing cached
        float _cachedVelocity = 0;
    };

    // Project record.
    static constexpr unsigned short RecordMagic = 0x15B2;
    static constexpr unsigned short RecordVersion = 7;
    bool save(Fio* fio) const;
    static Bit* load(Fio* fio, Board* board);

    quint32 magic = LiveMagic;
    bool hidden = false;
    bool editable = false;
    bool used = false;
    bool projectBit = false;
    Description description;

private:
    void copyFrom(const Bit& other);
    void releaseOwned();

    void genCustomBitData();
    void genCustomBallnoseData();
    void genCustomBallnoseEndmillData();
    void genCustomEndmillData();
    void genCustomRadiusedEndmillData();
    void genCustomFormData();
    void genCustomVData();
    void genCustomEngravingData();
    void genCustomDragknifeData();
    void genCustomDrillData();
    void genCustomKeyholeData();
    void genCustomLaserData();
    void genCustomStraightData();
    void genCustomClassicalOgeeData();
    void genCustomClassicalDoubleData();
    void genCustomRomanOgeeData();
    void genCustomRomanGrooveData();
    void genCustomOgeeData();
    void genCustomOgeeGrooveData();
    void genCustomCoveBowlData();
    void genCustomClassicalCoveData();
    void genCustomCrownData();
    void genCustomOgeeFiletData();
    void genCustomRoundoverData();
    void genCustomBeadData();
    void genCustomDoubleRoundoverData();
    void genCustomTaperedBallnoseData();
    void fillStockShape(BitType type);
    template <typename F> void fillCells(bool wholeCells, F heightAt);

    static Bit* _loadVersion1(Fio* fio, Board* board);
    static Bit* _loadVersion2(Fio* fio, Board* board);
    static Bit* _loadVersion3(Fio* fio, Board* board);
    static Bit* _loadVersion4(Fio* fio, Board* board);
    static Bit* _loadVersion567(Fio* fio, Board* board, int version);
    static Bit* _adopt(Fio* fio, Bit* bit, Board* board);
    static bool _readShapes(Fio* fio, Bit* bit);
    static bool _readSchedules(Fio* fio, Bit* bit);

    QList<Board*> boards;
    BitType _type = Custom;
    float customScale = 0;
    int customHalfSize = 0;
    std::unique_ptr<float[]> customData;
    std::unique_ptr<Bit> neckBit;
    float footScale = 0;
    int footHalfSize = 0;
    float footDepthScale = 0;
    std::unique_ptr<float[]> footData;
    QList<float> ringMin;
    float cleanOverrideVel = 0;
    float relativeOrigin = 0;
    bool cleanOverride = false;
    BitCarveTypeEnum carveType = BIT_CARVE_NONE;
    std::unique_ptr<VelTable> workVel;
};
