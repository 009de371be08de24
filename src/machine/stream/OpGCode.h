// A G-code operation: a tool path of points that the machine follows. The
// compiler turns every cut into one of these; its kind byte says what it
// carves. Head: format byte, kind, flags, zOffset (little-endian float),
// length; then `length` bytes of little-endian float points.
#pragma once

#include "machine/stream/Op.h"

class OpGCode : public Op {
public:
    using OpType = GCodeKindEnum;

    OperationsEnum type() const override { return OP_GCODE; }
    int64_t size() const override { return StreamFormat::GCODE_HEAD_SIZE + int64_t(_length); }
    Error init() override;
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;

    OpType opType() const { return _opType; }
    void setOpType(OpType t) { _opType = t; }
    bool usesWAxis() const { return _flags & StreamFormat::GCODE_USES_W_AXIS; }
    bool usesLaser() const { return _flags & StreamFormat::GCODE_USES_LASER; }
    bool pointFormatV2() const { return _flags & StreamFormat::GCODE_POINT_FORMAT_V2; }
    void setUsesWAxis(bool on) { _setFlag(StreamFormat::GCODE_USES_W_AXIS, on); }
    void setUsesLaser(bool on) { _setFlag(StreamFormat::GCODE_USES_LASER, on); }
    void setPointFormatV2(bool on) { _setFlag(StreamFormat::GCODE_POINT_FORMAT_V2, on); }
    int floatsPerPoint() const { return StreamFormat::floatsPerPoint(_flags); }
    float zOffset() const { return _zOffset; }
    void setZOffset(float z) { _zOffset = z; }
    uint32_t length() const { return _length; }

    // Writing: keeps the caller's buffer (not copied) until written.
    void setData(const void* bytes, uint32_t length);
    const void* dataBytes() const { return _bytes; }
    // Reading: the next `count` bytes of point data at the accessor's
    // position; 2, reading nothing, when count exceeds the length.
    Error data(DataAccessor* accessor, void* buffer, int count) const;

protected:
    std::unique_ptr<Op> _make() const override { return std::make_unique<OpGCode>(); }

private:
    OpType _opType = GCODE_VECTOR;
    float _zOffset = 0;
    uint32_t _length = 0;
    const void* _bytes = nullptr;
};
