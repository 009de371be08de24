// An edge-rout operation: the board's edge profiled at an inset and depth,
// in units of 1/upi inch (16 bytes).
#pragma once

#include "machine/stream/Op.h"

// Holds the settings of an edge cut as plain integers with no data behind the record, so size() is
// constant and deleteData keeps its empty base form. upi belongs with the lengths: changing it
// alone rescales them, since setUpi converts nothing.
class OpEdgerout : public Op {
public:
    // Shares _flags with the chain bits 0x01 and 0x02, so a new flag must avoid all three.
    enum FlagsEnum : uint16_t { FLAG_CLEAN = 0x10 };

    OperationsEnum type() const override { return OP_EDGEROUT; }
    int64_t size() const override { return StreamFormat::EDGEROUT_SIZE; }
    Error init() override;
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;

    bool doClean() const { return _flags & FLAG_CLEAN; }
    void setClean(bool on) { _setFlag(FLAG_CLEAN, on); }
    uint16_t upi() const { return _upi; }
    void setUpi(uint16_t v) { _upi = v; }
    int32_t insetUPI() const { return _inset; }
    // At 1000 upi, an inset of 250 is a quarter inch.
    void setInsetUPI(int32_t v) { _inset = v; }
    int32_t depthUPI() const { return _depth; }
    void setDepthUPI(int32_t v) { _depth = v; }
    uint32_t passUPI() const { return _pass; }
    void setPassUPI(uint32_t v) { _pass = v; }

protected:
    std::unique_ptr<Op> _make() const override { return std::make_unique<OpEdgerout>(); }

private:
    uint16_t _upi = 0;
    int32_t _inset = 0, _depth = 0;
    uint32_t _pass = 0;
};
