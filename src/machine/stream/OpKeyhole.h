// A keyhole operation: a hanging slot at an origin (w, x, y) with depth and
// length in units of 1/upi inch (24 bytes).
#pragma once

#include "machine/stream/Op.h"
#include "machine/stream/Point.h"

class OpKeyhole : public Op {
public:
    // Values are stored unshifted within their masks.
    enum FlagsEnum : uint16_t { DIRECTION_MASK = 0x30, STYLE_MASK = 0x100 };

    OperationsEnum type() const override { return OP_KEYHOLE; }
    int64_t size() const override { return StreamFormat::KEYHOLE_SIZE; }
    Error init() override;
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;

    uint16_t direction() const { return _flags & DIRECTION_MASK; }
    void setDirection(uint16_t v) { _flags = uint16_t((_flags & ~DIRECTION_MASK) | (v & DIRECTION_MASK)); }
    uint16_t style() const { return _flags & STYLE_MASK; }
    void setStyle(uint16_t v) { _flags = uint16_t((_flags & ~STYLE_MASK) | (v & STYLE_MASK)); }
    uint16_t upi() const { return _upi; }
    void setUpi(uint16_t v) { _upi = v; }
    HB2::Point<int32_t> originUPI() const { return _origin; }
    void setOriginUPI(const HB2::Point<int32_t>& p) { _origin = {p.w, p.x, p.y, 0}; }
    uint32_t depthUPI() const { return _depth; }
    void setDepthUPI(uint32_t v) { _depth = v; }
    uint32_t lengthUPI() const { return _length; }
    void setLengthUPI(uint32_t v) { _length = v; }

protected:
    std::unique_ptr<Op> _make() const override { return std::make_unique<OpKeyhole>(); }

private:
    uint16_t _upi = 0;
    HB2::Point<int32_t> _origin;
    uint32_t _depth = 0, _length = 0;
};
