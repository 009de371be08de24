// The firmware's model of the router bit (or laser) in use: its geometry and
// flags, the depth-dependent feed tables of the chosen quality, the pass
// stepper, and the switches of the cutter and the laser. At most one bit made
// from a bit record or a built-in kind exists: making one deletes the one
// before (those must be made with new).
#pragma once

#include "bits/QualityEnum.h"
#include "machine/firmware/Velocity.h"
#include "machine/stream/Error.h"

#include <cstdint>

class CmdBit;

enum BitCarveTypeEnum : uint8_t {
    BIT_CARVE_RASTER = 0, // the quality's carve table
    BIT_CARVE_VECTOR = 1, // the vector table
    BIT_CARVE_NONE = 0xFF,
};

// What a bit is asked to do: 1 carving (the carve table), others cutting.
enum BitTypeEnum : int {
    BIT_TYPE_CARVE = 1,
    BIT_TYPE_CUT = 2,
};
using BitIntentEnum = BitTypeEnum;

namespace HB2 {

class Bit : public Velocity {
public:
    enum BitType : int {
        BIT_CARVING = 0,
        BIT_CUTTING = 1,
        BIT_FEELPOINT = 2,
        BIT_CAL = 3,
        BIT_AUTOTEST = 4,
    };

    enum FlagsEnum : uint8_t {
        FLAG_TOUCH_BOARD_SURFACE = 0x01,
        FLAG_SEARCH_EXPANDED_RANGE = 0x02,
        FLAG_RELATIVE_VELOCITY = 0x04,
        FLAG_SKIP_BIT_LOAD = 0x08,
        FLAG_LASER_SURFACE_OFFSET = 0x10,
    };

    struct BitHeaderType {
        uint8_t id = 0;
        char name[32] = {};
        uint8_t flags = 0;
        float radius = 0, depth = 0, plungeVelocity = 0, cleanVelocity = 0, cleanDepth = 0, maxPass = 0,
              fillet = 0;
        uint16_t rpm = 0;
        uint8_t pad[2] = {};
    };

    // Stepover and three depth-velocity breakpoints; depth 0 is none.
    struct CarveDataType {
        uint8_t stepover = 0;
        float d1 = 0, v1 = 0, d2 = 0, v2 = 0, d3 = 0, v3 = 0;
    };

    // An empty bit: it does not become the current bit (test doubles and
    // bits owned elsewhere use it).
    Bit() = default;
    // From a bit record, for a firmware quality (0 Draft to 3 Optimal; row 0
    // is used above 3). Becomes the current bit.
    Bit(const CmdBit* record, QualityEnum quality);
    // A built-in bit. Becomes the current bit.
    explicit Bit(BitType type);
    // Velocity sources that point at this bit fall back to their own.
    ~Bit() override;
    Bit(const Bit&) = delete;
    Bit& operator=(const Bit&) = delete;

    static Bit* currentBit() { return _currentBit; }
    static void clearCurrentBit();

    float velocity() override { return _rule(_currentDepth, _targetDepth); }
    float velocity(float depth) override { return _rule(depth, 0); }
    float cruiseVelocity() override { return 6.0f; }
    float plungeVelocity() override { return _header.plungeVelocity; }
    float cleanVelocity() override { return _header.cleanVelocity; }

    Error load();
    Error unload();
    bool isLoaded() const { return _loaded; }

    const char* name() const { return _header.name; }
    uint8_t id() const { return _header.id; }
    float radius() const { return _header.radius; }
    float fillet() const { return _header.fillet; }
    float depth() const { return _header.depth; }
    float maxZ() const { return _maxZ; }
    float findDepth() const { return _findDepth; }
    unsigned programmedRpm() const { return _header.rpm; }
    unsigned rpm() const { return _carveType == BIT_CARVE_NONE ? 0 : _header.rpm; }
    unsigned stepover() const { return _carveType == BIT_CARVE_RASTER ? _carve[0].stepover : 0; }
    bool touchBoardSurface() const { return _header.flags & FLAG_TOUCH_BOARD_SURFACE; }
    bool laserSurfaceOffset() const { return _header.flags & FLAG_LASER_SURFACE_OFFSET; }
    bool searchExpandedRange() const { return _header.flags & FLAG_SEARCH_EXPANDED_RANGE; }
    bool relativeVelocity() const { return _header.flags & FLAG_RELATIVE_VELOCITY; }
    bool skipBitLoad() const { return _header.flags & FLAG_SKIP_BIT_LOAD; }
    float minPass() const { return 0.001f; }
    float maxPass() const { return _header.maxPass; }
    int zSurfacePosition() const { return _zSurface; }
    void setZSurfacePosition(int z) { _zSurface = z; }

    // Selects the feed table of an operation: ERR_INVALID_BIT_TYPE when
    // that table has no velocity, leaving the rule as it was.
    virtual Error setOperation(BitCarveTypeEnum type);
    BitCarveTypeEnum carveType() const { return _carveType; }
    bool isType(BitTypeEnum type) const;
    bool match(BitIntentEnum intent, float rMin, float rMax, float dMin) const;

    Error setPassDepth(float depth);
    void clearPassDepth() { _passDepth = 0; }
    float nextDepth(float current, float target);
    void overrideCleanPass(bool on, float velocity);
    void setRelativeOrigin(bool on, float z);

    // There is no spindle or laser to switch, no bit to move under
    // emulation.
    virtual Error moveToLoadPosition(bool) { return ERR_NONE; }
    virtual Error _findBitTipPosition() { return ERR_NONE; }
    virtual Error enableCutMotor() { return ERR_NONE; }
    virtual Error disableCutMotor() { return ERR_NONE; }
    virtual Error enableLaser() { return ERR_NONE; }
    virtual Error disableLaser() { return ERR_NONE; }

    void _setHeader(const BitHeaderType& header) { _header = header; }
    void _setCarve(BitCarveTypeEnum type, const CarveDataType& table);
    static void _resetVel() { _velKey = 0; _velValue = 0; }

protected:
    float _rule(float depth, float target)
    {
        return _rangeRule ? _calcRangeVelocity(depth, target) : _calcFixedVelocity(depth, target);
    }
    float _calcFixedVelocity(float, float) const { return 2.0f; }
    float _calcRangeVelocity(float depth, float target);
    float _findVel(float depth) { return _calcRangeVelocity(depth, 0); }
    float _calcVel(float depth, float target) const;
    void _becomeCurrent();
    void _setName(const char* name);
    void _reset(bool loaded);

    bool _rangeRule = false;
    BitHeaderType _header;
    CarveDataType _carve[2];
    float _maxZ = 0;
    int _zSurface = 0;
    BitCarveTypeEnum _carveType = BIT_CARVE_NONE;
    float _findDepth = 0;
    float _passDepth = 0;
    float _currentDepth = 0;
    float _targetDepth = 0;
    float _relativeOrigin = 0;
    float _overrideVelocity = 0;
    bool _loaded = false;
    bool _override = false;

    static inline Bit* _currentBit = nullptr;
    // The one-entry velocity cache: key depth (0 when empty) and value.
    static inline float _velKey = 0;
    static inline float _velValue = 0;
};

} // namespace HB2
