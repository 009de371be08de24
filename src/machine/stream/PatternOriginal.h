// The compressed-rows raster encoding. Header: cols, rows, zDiv (u16 BE;
// zDiv 4096 when heights were scaled down to 12 bits, else 0). Each row: its
// codes, then an XOR check and a rotation check (u16 BE). Codes, from a
// running value that starts at 0 in every row:
//   0x00-0x7F  delta: the low 7 bits as a signed number are added, emitted once
//   0x80-0xBF  repeat: the running value is emitted (b & 0x3F) + 2 times
//   0xC0-0xFF  absolute: ((b & 0x0F) << 8) | next byte, emitted once
#pragma once

#include "machine/stream/Pattern.h"

namespace HB2 {

class PatternOriginal : public Pattern {
public:
    static constexpr uint16_t XOR_SEED = 0x500A;
    static constexpr uint16_t ROTATION_SEED = 0x3C3C;
    static constexpr uint16_t SCALED_DIV = 4096;

    bool is(RasterPatternEnum kind) const override { return kind == PATTERN_ORIGINAL; }
    Error init(DataAccessor* accessor, Point<short> ppi, Point<float> size) override;
    Error encode(const short* samples, int& count) override;
    float getMinY() const override;
    float getMaxY() const override;
    uint16_t zDiv() const { return _zDiv; }

    static uint16_t rotateCheck(uint16_t check, uint16_t value)
    {
        return uint16_t(((check << 1) | (check >> 15)) ^ value);
    }

protected:
    Error _decodeRow(bool inGrid) override;
    float _toInches(float h) const override { return h * _heightScale; }
    float _threshold() const override { return 1.0f / 128.0f; }

private:
    float _heightScale = 0;
    uint16_t _zDiv = 0;
    // Lowest and highest columns with a non-zero value, newer and older row;
    // low > high marks an empty row.
    int _lowNewer = 0, _highNewer = -1, _lowOlder = 0, _highOlder = -1;
};

} // namespace HB2
