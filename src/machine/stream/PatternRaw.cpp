/*
 * Reads and writes heights as plain 16-bit little-endian values. init sizes a one-row byte buffer,
 * which _decodeRow fills from the accessor and unpacks into _newer on each call.
 */
#include "machine/stream/PatternRaw.h"

#include "machine/stream/DataAccessor.h"

namespace HB2 {

using namespace StreamFormat;

Error PatternRaw::init(DataAccessor* accessor, Point<short> ppi, Point<float> size)
{
    _resetDecoder();
    _accessor = accessor;
    _ppi = ppi;
    _size = size;
    _rows = _cols = 0;
    // The grid comes from gridSize alone, and a zero ppi.z is refused because _toInches divides by
    // it.
    if (!accessor || ppi.z == 0 || !gridSize(ppi, size, _rows, _cols)) {
        _rows = _cols = 0;
        return ERR_FATAL;
    }
    _cellY = size.y / float(_cols);
    _cellX = size.x / float(_rows);
    _rowBytes.resize(size_t(_cols) * 2);
    return ERR_NONE;
}

Error PatternRaw::_decodeRow(bool inGrid)
{
    if (!inGrid)
        return ERR_NONE;
    const int n = _cols * 2;
    if (_accessor->readData(_rowBytes.data(), n) != n)
        return ERR_FATAL;
    for (int c = 0; c < _cols; ++c)
        _newer[c] = getU16LE(_rowBytes.data() + 2 * c);
    return ERR_NONE;
}

Error PatternRaw::encode(const short* samples, int& count)
{
    _encoded.clear();
    if (!samples || count < 0) {
        count = 0;
        return ERR_FATAL;
    }
    _encoded.resize(size_t(count) * 2);
    for (int i = 0; i < count; ++i)
        putU16LE(_encoded.data() + 2 * i, uint16_t(samples[i]));
    // count comes in as samples and leaves as bytes: 100 samples give 200.
    count *= 2;
    return ERR_NONE;
}

} // namespace HB2
