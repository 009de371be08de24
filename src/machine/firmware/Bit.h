// The firmware's model of the router bit (or laser) in use, as far as the
// G-code runner needs it: choosing the feed table an operation uses, and
// switching the cutter and the laser. The bit record's geometry, feed
// tables and depth stepping complete this class.
#pragma once

#include "machine/firmware/Velocity.h"
#include "machine/stream/Error.h"

#include <cstdint>

enum BitCarveTypeEnum : uint8_t {
    BIT_CARVE_RASTER = 0, // the quality's carve table
    BIT_CARVE_VECTOR = 1, // the vector table
    BIT_CARVE_NONE = 0xFF,
};

namespace HB2 {

class Bit : public Velocity {
public:
    // Stepover and three depth-velocity breakpoints; depth 0 is none.
    struct CarveDataType {
        uint8_t stepover = 0;
        float d1 = 0, v1 = 0, d2 = 0, v2 = 0, d3 = 0, v3 = 0;
    };

    Bit() = default;
    ~Bit() override = default;

    float velocity() override { return _fixedVelocity(); }
    float velocity(float) override { return _fixedVelocity(); }
    float cruiseVelocity() override { return 6.0f; }
    float plungeVelocity() override { return _plungeVelocity; }
    float cleanVelocity() override { return _cleanVelocity; }

    // Selects the feed table of an operation: ERR_INVALID_BIT_TYPE when
    // that table has no velocity, leaving the choice as it was.
    virtual Error setOperation(BitCarveTypeEnum type);
    BitCarveTypeEnum carveType() const { return _carveType; }
    // There is no spindle or laser to switch under emulation.
    virtual Error enableCutMotor() { return ERR_NONE; }
    virtual Error disableCutMotor() { return ERR_NONE; }
    virtual Error enableLaser() { return ERR_NONE; }
    virtual Error disableLaser() { return ERR_NONE; }

    void _setCarve(BitCarveTypeEnum type, const CarveDataType& table);

protected:
    float _fixedVelocity() const { return 2.0f; }

    CarveDataType _carve[2];
    BitCarveTypeEnum _carveType = BIT_CARVE_NONE;
    bool _rangeRule = false;
    float _plungeVelocity = 0;
    float _cleanVelocity = 0;
};

} // namespace HB2
