// A raster operation: a relief carved from a grid of heights over an origin
// and size (units of 1/upi inch), with the grid encoded after the 48-byte head
// in the encoding named by flag bits 13 to 15 (see HB2::Pattern).
#pragma once

#include "machine/stream/Op.h"
#include "machine/stream/Pattern.h"
#include "machine/stream/Point.h"

class OpRaster : public Op {
public:
    using PatternEnum = RasterPatternEnum;
    enum FlagsEnum : uint16_t {
        FLAG_REVERSE = 0x04,
        FLAG_FULL_DEPTH = 0x08,
        FLAG_SAND = 0x10,
        PATTERN_SHIFT = 13,
        PATTERN_MASK = 0xE000,
    };

    OpRaster();
    ~OpRaster() override;
    OpRaster(const OpRaster&) = delete;
    OpRaster& operator=(const OpRaster&) = delete;

    OperationsEnum type() const override { return OP_RASTER; }
    int64_t size() const override { return StreamFormat::RASTER_HEAD_SIZE + int64_t(_dataLen); }
    Error init() override;
    Error read(DataAccessor* accessor) override;
    // The head, then the encoder's bytes; 2 when dataLen has no encoded bytes
    // behind it.
    Error write(DataAccessor* accessor) override;
    // Frees the encoder and its output.
    Error deleteData() override;

    bool doReverse() const { return _flags & FLAG_REVERSE; }
    bool doFullDepth() const { return _flags & FLAG_FULL_DEPTH; }
    bool doSand() const { return _flags & FLAG_SAND; }
    void setReverse(bool on) { _setFlag(FLAG_REVERSE, on); }
    void setFullDepth(bool on) { _setFlag(FLAG_FULL_DEPTH, on); }
    void setSand(bool on) { _setFlag(FLAG_SAND, on); }
    // The encoding as stored (0 to 7; only 0 and 1 have encoders).
    unsigned patternType() const { return unsigned(_flags) >> PATTERN_SHIFT; }
    void setPatternType(unsigned t) { _flags = uint16_t((_flags & ~PATTERN_MASK) | ((t << PATTERN_SHIFT) & PATTERN_MASK)); }
    uint16_t upi() const { return _upi; }
    void setUpi(uint16_t v) { _upi = v; }
    HB2::Point<int32_t> originUPI() const { return _origin; }
    void setOriginUPI(const HB2::Point<int32_t>& p) { _origin = p; }
    HB2::Point<int32_t> sizeUPI() const { return _size; }
    void setSizeUPI(const HB2::Point<int32_t>& p) { _size = p; }
    // x, y and z are stored; w is 0.
    HB2::Point<short> dataPpi() const { return _dataPpi; }
    void setDataPpi(const HB2::Point<short>& p) { _dataPpi = {0, p.x, p.y, p.z}; }
    int16_t carvePpi() const { return _carvePpi; }
    void setCarvePpi(int16_t v) { _carvePpi = v; }
    uint32_t dataLen() const { return _dataLen; }
    void setDataLen(uint32_t v) { _dataLen = v; }

    // Encodes a grid of heights (rows × cols, row after row) in the encoding
    // of the flags, at the data resolution over the size in inches. Does
    // nothing without an encoder for the flags or when data is already set.
    void setData(const short* heights, int count, int base);
    // Reading: the next `count` bytes of pattern data at the accessor's
    // position.
    Error data(DataAccessor* accessor, void* buffer, int count) const;

protected:
    std::unique_ptr<Op> _make() const override { return std::make_unique<OpRaster>(); }

private:
    uint16_t _upi = 0;
    HB2::Point<int32_t> _origin;
    HB2::Point<int32_t> _size;
    HB2::Point<short> _dataPpi;
    int16_t _carvePpi = 0;
    uint32_t _dataLen = 0;
    std::unique_ptr<HB2::Pattern> _encoder;
};
