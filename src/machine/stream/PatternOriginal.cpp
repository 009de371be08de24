/*
 * Decodes and encodes a height grid as delta, repeat and absolute codes over values of up to 12
 * bits, with two checks closing each row. init reads the six-byte header and derives the cell
 * sizes and height scale; _decodeRow then takes one row per call from where the accessor stands,
 * so rows must be read in order. Beside the row it keeps the span of columns carrying height,
 * which getMinY and getMaxY turn into inches. encode mirrors the decoder and has to stay in step
 * with its codes, seeds and checks.
 */
#include "machine/stream/PatternOriginal.h"

#include "machine/stream/DataAccessor.h"

#include <algorithm>

namespace HB2 {

using namespace StreamFormat;

Error PatternOriginal::init(DataAccessor* accessor, Point<short> ppi, Point<float> size)
{
    _resetDecoder();
    _accessor = accessor;
    _ppi = ppi;
    _size = size;
    _rows = _cols = 0;
    // Both spans start empty (low > high), so getMinY and getMaxY answer 0 until a row with height
    // is decoded.
    _lowNewer = _lowOlder = 0;
    _highNewer = _highOlder = -1;
    if (!accessor)
        return ERR_FATAL;
    unsigned char h[6];
    if (accessor->readData(h, 6) != 6)
        return ERR_FATAL;
    _cols = getU16BE(h);
    _rows = getU16BE(h + 2);
    _zDiv = getU16BE(h + 4);
    // An empty grid or extent has no cells to sample: a damaged header.
    if (_cols == 0 || _rows == 0 || !(size.x > 0) || !(size.y > 0) || (_zDiv == 0 && ppi.z == 0)) {
        _cols = _rows = 0;
        return ERR_FATAL;
    }
    _cellY = size.y / float(_cols);
    _cellX = size.x / float(_rows);
    // A non-zero divisor spreads size.z over the stored range: with zDiv 4096 and size.z 2, a
    // stored 2048 is 1 inch. Otherwise values are steps of 1 / ppi.z, which is why the test above
    // refuses both being 0.
    _heightScale = _zDiv ? size.z / float(_zDiv) : 1.0f / float(ppi.z);
    return ERR_NONE;
}

Error PatternOriginal::_decodeRow(bool inGrid)
{
    // The spans shift along with the swapped buffers, also past the last row, where the new span
    // is empty and nothing is read.
    _lowOlder = _lowNewer;
    _highOlder = _highNewer;
    _lowNewer = 0;
    _highNewer = -1;
    if (!inGrid)
        return ERR_NONE;
    uint16_t* row = _newer;
    uint16_t running = 0;
    uint16_t xorCheck = XOR_SEED;
    uint16_t rotCheck = ROTATION_SEED;
    int low = _cols, high = -1;
    int col = 0;
    auto put = [&](int times) {
        // A repeat or delta past the row's end is a damaged stream.
        if (times > _cols - col)
            return false;
        for (int i = 0; i < times; ++i, ++col) {
            row[col] = running;
            xorCheck ^= running;
            rotCheck = rotateCheck(rotCheck, running);
            if (running) {
                low = std::min(low, col);
                high = std::max(high, col);
            }
        }
        return true;
    };
    while (col < _cols) {
        unsigned char b;
        if (_accessor->readData(&b, 1) != 1)
            return ERR_FATAL;
        int times = 1;
        if (b < 0x80) {
            // Sign extension of 7 bits: 0x76 has bit 0x40 set and gives 118 - 128 = -10.
            const int delta = (b & 0x40) ? int(b) - 0x80 : int(b);
            running = uint16_t(running + delta);
        } else if (b < 0xC0) {
            times = (b & 0x3F) + 2;
        } else {
            unsigned char lo;
            if (_accessor->readData(&lo, 1) != 1)
                return ERR_FATAL;
            running = uint16_t(((b & 0x0F) << 8) | lo);
        }
        if (!put(times))
            return ERR_FATAL;
    }
    // Widened by one column each side, within the grid, since interpolation slopes from the
    // outermost height to its zero neighbour: heights in columns 5 to 9 give 4 to 10.
    if (high >= 0) {
        _lowNewer = std::max(low - 1, 0);
        _highNewer = std::min(high + 1, _cols - 1);
    }
    unsigned char c[4];
    if (_accessor->readData(c, 4) != 4)
        return ERR_FATAL;
    if (getU16BE(c) != xorCheck || getU16BE(c + 2) != rotCheck)
        return ERR_FATAL;
    return ERR_NONE;
}

float PatternOriginal::getMinY() const
{
    // An empty row counts as _cols, so it cannot win the minimum.
    const int low = std::min(_lowNewer <= _highNewer ? _lowNewer : _cols, _lowOlder <= _highOlder ? _lowOlder : _cols);
    return low >= _cols ? 0.0f : float(low) * _cellY;
}

float PatternOriginal::getMaxY() const
{
    // An empty row holds -1 and loses the maximum without a test of its own.
    const int high = std::max(_highNewer, _highOlder);
    return high < 0 ? 0.0f : float(high) * _cellY;
}

Error PatternOriginal::encode(const short* samples, int& count)
{
    _encoded.clear();
    const int64_t n = int64_t(_rows) * _cols;
    if (!samples || n <= 0 || count < n) {
        count = 0;
        return ERR_FATAL;
    }
    int max = 0;
    for (int64_t i = 0; i < n; ++i)
        max = std::max(max, int(samples[i]));
    const int range = max - _base;
    float scale = 1.0f;
    uint16_t zDiv = 0;
    // An absolute code holds 12 bits, so a wider range is squeezed: 16380 gives scale 0.25 and
    // puts the highest sample at 4095.
    if (range >= 4096) {
        scale = 4095.0f / float(range);
        zDiv = SCALED_DIV;
    }
    auto put8 = [this](unsigned v) { _encoded.push_back(static_cast<unsigned char>(v)); };
    auto put16 = [&](unsigned v) {
        put8(v >> 8);
        put8(v & 0xFF);
    };
    put16(unsigned(_cols));
    put16(unsigned(_rows));
    put16(zDiv);
    for (int r = 0; r < _rows; ++r) {
        const short* row = samples + size_t(r) * size_t(_cols);
        int running = 0;
        int pending = 0;
        uint16_t xorCheck = XOR_SEED;
        uint16_t rotCheck = ROTATION_SEED;
        auto flush = [&] {
            // A repeat code starts at two samples, so a single one goes out as a delta of 0.
            if (pending == 1)
                put8(0x00);
            else if (pending >= 2)
                put8(0x80 | unsigned(pending - 2));
            pending = 0;
        };
        for (int c = 0; c < _cols; ++c) {
            const int s = row[c];
            int v = 0;
            if (s > _base) {
                v = int(float(s - _base) * scale + 0.49999997f);
                // A sample above the base must not vanish: at scale 0.25, one step above it rounds
                // to 0 and is raised to 1.
                if (v == 0)
                    v = 1;
            }
            if (v == running) {
                // 65 is the longest run one code can hold (0x3F + 2).
                if (pending == 65) {
                    put8(0xBF);
                    pending = 0;
                }
                ++pending;
            } else {
                // Pending repeats stand for the old running value and must go out before it
                // changes.
                flush();
                const int delta = v - running;
                running = v;
                if (delta >= -64 && delta <= 63) {
                    put8(unsigned(delta) & 0x7F);
                } else {
                    // A jump from 0 to 0x123 becomes 0xC1 0x23.
                    put8(0xC0 | ((unsigned(v) >> 8) & 0x0F));
                    put8(unsigned(v) & 0xFF);
                }
            }
            xorCheck ^= uint16_t(v);
            rotCheck = rotateCheck(rotCheck, uint16_t(v));
        }
        flush();
        put16(xorCheck);
        put16(rotCheck);
    }
    count = int(_encoded.size());
    return ERR_NONE;
}

} // namespace HB2
