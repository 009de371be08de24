// The uncompressed raster encoding: rows × cols 16-bit little-endian heights,
// row after row, with no header (both sides derive the grid from ppi and the
// extent).
#pragma once

#include "machine/stream/Pattern.h"

namespace HB2 {

class PatternRaw : public Pattern {
public:
    bool is(RasterPatternEnum kind) const override { return kind == PATTERN_RAW; }
    Error init(DataAccessor* accessor, Point<short> ppi, Point<float> size) override;
    Error encode(const short* samples, int& count) override;

protected:
    Error _decodeRow(bool inGrid) override;
    float _toInches(float h) const override { return h / float(_ppi.z); }
    float _threshold() const override { return 0.0f; }

private:
    std::vector<unsigned char> _rowBytes;
};

} // namespace HB2
