// A drill operation: a hole at an origin (w, x, y) with depth, diameter and
// depth per pass, all in units of 1/upi inch (28 bytes).
#pragma once

#include "machine/stream/Op.h"
#include "machine/stream/Point.h"

class OpDrill : public Op {
public:
    enum FlagsEnum : uint16_t { FLAG_THRU = 0x04 };

    OperationsEnum type() const override { return OP_DRILL; }
    int64_t size() const override { return StreamFormat::DRILL_SIZE; }
    Error init() override;
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;

    bool isThru() const { return _flags & FLAG_THRU; }
    void setThru(bool on) { _setFlag(FLAG_THRU, on); }
    uint16_t upi() const { return _upi; }
    void setUpi(uint16_t v) { _upi = v; }
    // w, x and y are stored; z is 0.
    HB2::Point<int32_t> originUPI() const { return _origin; }
    void setOriginUPI(const HB2::Point<int32_t>& p) { _origin = {p.w, p.x, p.y, 0}; }
    int32_t depthUPI() const { return _depth; }
    void setDepthUPI(int32_t v) { _depth = v; }
    uint32_t diameterUPI() const { return _diameter; }
    void setDiameterUPI(uint32_t v) { _diameter = v; }
    uint32_t passUPI() const { return _pass; }
    void setPassUPI(uint32_t v) { _pass = v; }

protected:
    std::unique_ptr<Op> _make() const override { return std::make_unique<OpDrill>(); }

private:
    uint16_t _upi = 0;
    HB2::Point<int32_t> _origin;
    int32_t _depth = 0;
    uint32_t _diameter = 0, _pass = 0;
};
