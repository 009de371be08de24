// The bit record: a bit change with the bit's name, flags, sizes, speeds and
// velocity tables, its deepest cut, the seconds to the next real bit change
// and the byte count of its operations (90 bytes). Only the tag is big-endian;
// every other multi-byte field is little-endian. Lengths are stored as bytes
// of 1/64 inch, velocities of 1/32 inch per second.
#pragma once

#include "bits/QualityEnum.h"
#include "machine/stream/Cmd.h"
#include "machine/stream/StreamFormat.h"

class CmdBit : public Cmd {
public:
    enum FlagsEnum : uint16_t {
        FLAG_TOUCH_BOARD_SURFACE = 0x01,
        FLAG_RELATIVE_VELOCITY = 0x02,
        FLAG_SKIP_BIT_LOAD = 0x04,
        FLAG_SEARCH_EXPANDED_RANGE = 0x08,
        FLAG_LASER_SURFACE_OFFSET = 0x10,
    };

    class DataType {
    public:
        uint8_t version() const { return _version; }
        uint16_t id() const { return _id; }
        uint32_t secondsToNextChange() const { return _secondsToNextChange; }
        uint32_t next() const { return _next; }
        const char* name() const { return _name; }
        uint16_t flags() const { return _flags; }
        bool touchBoardSurface() const { return _flags & FLAG_TOUCH_BOARD_SURFACE; }
        bool relativeVelocity() const { return _flags & FLAG_RELATIVE_VELOCITY; }
        bool skipBitLoad() const { return _flags & FLAG_SKIP_BIT_LOAD; }
        bool searchExpandedRange() const { return _flags & FLAG_SEARCH_EXPANDED_RANGE; }
        bool laserSurfaceOffset() const { return _flags & FLAG_LASER_SURFACE_OFFSET; }
        float radius() const { return _radius / StreamFormat::LENGTH_SCALE; }
        float depth() const { return _depth / StreamFormat::LENGTH_SCALE; }
        float maxZ() const { return _maxZ / StreamFormat::LENGTH_SCALE; }
        float cleanDepth() const { return _cleanDepth / StreamFormat::LENGTH_SCALE; }
        float maxPass() const { return _maxPass / StreamFormat::LENGTH_SCALE; }
        float fillet() const { return _fillet / StreamFormat::LENGTH_SCALE; }
        float plungeVel() const { return _plungeVel / StreamFormat::VELOCITY_SCALE; }
        float cleanVel() const { return _cleanVel / StreamFormat::VELOCITY_SCALE; }
        int rpm() const { return _rpm * StreamFormat::RPM_UNIT; }
        // A quality row's three depth and velocity pairs and its stepover.
        void getCarveVelTbl(QualityEnum q, float& d0, float& v0, float& d1, float& v1, float& d2, float& v2,
                            unsigned char& stepover) const;
        void getVectorVelTbl(float& d0, float& v0, float& d1, float& v1, float& d2, float& v2) const;
        // The stored bytes, for readers that need them unscaled.
        uint8_t maxZByte() const { return _maxZ; }
        uint8_t radiusByte() const { return _radius; }
        uint8_t plungeVelByte() const { return _plungeVel; }
        uint8_t rpmByte() const { return _rpm; }
        const uint8_t* carveRow(QualityEnum q) const { return _carve[q & 3]; }
        const uint8_t* vectorRow() const { return _vector; }

        void setVersion(uint8_t v) { _version = v; }
        void setId(uint16_t v) { _id = v; }
        void setSecondsToNextChange(uint32_t v) { _secondsToNextChange = v; }
        void setNext(uint32_t v) { _next = v; }
        // Forces the last byte to 0: 31 characters at most.
        void setName(const char* name);
        void setTouchBoardSurface(bool on) { _setFlag(FLAG_TOUCH_BOARD_SURFACE, on); }
        void setRelativeVelocity(bool on) { _setFlag(FLAG_RELATIVE_VELOCITY, on); }
        void setSkipBitLoad(bool on) { _setFlag(FLAG_SKIP_BIT_LOAD, on); }
        void setSearchExpandedRange(bool on) { _setFlag(FLAG_SEARCH_EXPANDED_RANGE, on); }
        void setLaserSurfaceOffset(bool on) { _setFlag(FLAG_LASER_SURFACE_OFFSET, on); }
        // Store trunc(value × 64) or trunc(value × 32), keeping the low 8
        // bits: values that do not fit are the caller's to clamp.
        void setRadius(float v) { _radius = _low8(v * StreamFormat::LENGTH_SCALE); }
        void setDepth(float v) { _depth = _low8(v * StreamFormat::LENGTH_SCALE); }
        void setCleanDepth(float v) { _cleanDepth = _low8(v * StreamFormat::LENGTH_SCALE); }
        void setMaxPass(float v) { _maxPass = _low8(v * StreamFormat::LENGTH_SCALE); }
        void setFillet(float v) { _fillet = _low8(v * StreamFormat::LENGTH_SCALE); }
        void setPlungeVel(float v) { _plungeVel = _low8(v * StreamFormat::VELOCITY_SCALE); }
        void setCleanVel(float v) { _cleanVel = _low8(v * StreamFormat::VELOCITY_SCALE); }
        // Negative depths are stored as 0, depths beyond 3.98 inches as 3.98.
        void setMaxZ(float v);
        // (rpm + 127) / 128, low 8 bits.
        void setRPM(int rpm) { _rpm = uint8_t((rpm + StreamFormat::RPM_UNIT - 1) / StreamFormat::RPM_UNIT); }
        // The first four of the six values saturate to 0..255; the last pair
        // keeps its low 8 bits.
        void setCarveVelTbl(QualityEnum q, float d0, float v0, float d1, float v1, float d2, float v2,
                            unsigned char stepover);
        void setVectorVelTbl(float d0, float v0, float d1, float v1, float d2, float v2);

    private:
        friend class CmdBit;
        static uint8_t _low8(float v) { return uint8_t(StreamFormat::truncToU32(v)); }
        static void _fillTable(uint8_t* out, float d0, float v0, float d1, float v1, float d2, float v2);
        static void _readTable(const uint8_t* in, float& d0, float& v0, float& d1, float& v1, float& d2,
                               float& v2);
        void _setFlag(FlagsEnum f, bool on) { _flags = on ? uint16_t(_flags | f) : uint16_t(_flags & ~f); }

        uint8_t _version = StreamFormat::BIT_VERSION;
        uint8_t _maxZ = 0;
        uint16_t _id = 0;
        uint32_t _secondsToNextChange = 0;
        uint32_t _next = 0;
        char _name[33] = {};
        uint16_t _flags = 0;
        uint8_t _radius = 0, _depth = 0, _plungeVel = 0, _cleanVel = 0, _cleanDepth = 0, _maxPass = 0,
                _fillet = 0, _rpm = 0;
        uint8_t _carve[4][7] = {};
        uint8_t _vector[6] = {};
    };

    int type() const override { return StreamFormat::KIND_BIT; }
    bool is(uint16_t tag) const override { return tag == StreamFormat::TAG_BIT; }
    int64_t size() const override { return StreamFormat::BIT_SIZE; }
    Error init() override;
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;

    DataType& data() { return _data; }
    const DataType& data() const { return _data; }

protected:
    std::unique_ptr<Cmd> _make() const override { return std::make_unique<CmdBit>(); }

private:
    DataType _data;
};
