/*
 * Picks the pattern kind and does the work the kinds share: sizing the grid, keeping the encoded
 * output and looking up heights in decoded rows. Decoding holds two rows at a time, _older and
 * _newer; initMem fills them first and getZ moves them forward as x grows. getZ never moves them
 * back, so queries should come in rising x. A decoding error is kept and returned by later getZ
 * calls.
 */
#include "machine/stream/Pattern.h"

#include "machine/stream/PatternOriginal.h"
#include "machine/stream/PatternRaw.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace HB2 {

namespace {
// A row holds at most this many samples (its count is a 16-bit field).
constexpr int kMaxCols = 0xFFFF;
// Rows are counted in an int; anything near that is no real grid.
constexpr int kMaxRows = 1 << 24;
} // namespace

Pattern::~Pattern() = default;

std::unique_ptr<Pattern> Pattern::create(RasterPatternEnum kind)
{
    switch (kind) {
    case PATTERN_ORIGINAL:
        return std::make_unique<PatternOriginal>();
    case PATTERN_RAW:
        return std::make_unique<PatternRaw>();
    }
    return nullptr;
}

// Rounds to the nearest count, x giving rows and y columns: 100 per inch over 2.006 inches gives
// 201. On false, rows and cols are left untouched.
bool Pattern::gridSize(Point<short> ppi, Point<float> size, int& rows, int& cols)
{
    const float r = std::floor(float(ppi.x) * size.x + 0.5f);
    const float c = std::floor(float(ppi.y) * size.y + 0.5f);
    // Written as a negated range so that NaN fails too, before the casts to int.
    if (!(r >= 1 && r <= float(kMaxRows) && c >= 1 && c <= float(kMaxCols)))
        return false;
    rows = int(r);
    cols = int(c);
    return true;
}

void Pattern::_resetDecoder()
{
    _older = _newer = nullptr;
    _ownRows.clear();
    _decodedRows = 0;
    _haveLastX = false;
    _lastX = 0;
    _error = ERR_NONE;
}

Error Pattern::initMem(unsigned char* memory)
{
    if (_cols <= 0)
        return ERR_FATAL;
    if (!memory) {
        _ownRows.assign(size_t(_cols) * 2, 0);
        _older = _ownRows.data();
    } else {
        // The caller's memory is used in place and must stay valid while decoding; it needs two
        // rows of 16-bit samples, 400 bytes for 100 columns.
        if (reinterpret_cast<uintptr_t>(memory) % alignof(uint16_t))
            return ERR_FATAL;
        _older = reinterpret_cast<uint16_t*>(memory);
        std::memset(_older, 0, size_t(_cols) * 4);
    }
    _newer = _older + _cols;
    _decodedRows = 0;
    // Two steps leave row 0 in _older and row 1 in _newer.
    Error e = _nextRow();
    e |= _nextRow();
    _error = e;
    return e;
}

Error Pattern::_nextRow()
{
    if (!_older)
        return ERR_FATAL;
    std::swap(_older, _newer);
    const bool inGrid = _decodedRows < _rows;
    ++_decodedRows;
    std::memset(_newer, 0, size_t(_cols) * 2);
    return _decodeRow(inGrid);
}

Error Pattern::getZ(Point<float>& point)
{
    if (!_older)
        return ERR_FATAL;
    const float x = point.x;
    const float y = point.y;
    if (!_haveLastX || x != _lastX) {
        _lastX = x;
        _haveLastX = true;
        const double c = std::floor(double(x) / double(_cellX));
        // Past the grid's end both rows are empty; decoding further changes
        // nothing, so a far x cannot make this loop long.
        while (!_error && _decodedRows < c && _decodedRows < _rows + 2)
            _error = _nextRow();
    }
    auto cell = [](float v, float size, int count) {
        const double f = std::floor(double(v) / double(size));
        // Negative, NaN and too large quotients take the last cell, without reaching the cast to
        // int.
        if (!(f >= 0) || f >= count)
            return count - 1;
        return int(f);
    };
    const int col = cell(y, _cellY, _cols);
    const int row = cell(x, _cellX, _rows);
    const float a = _older[col];
    const float b = _newer[col];
    const float c = col + 1 < _cols ? _older[col + 1] : 0.0f;
    const float d = col + 1 < _cols ? _newer[col + 1] : 0.0f;
    const float fy = (y - float(col) * _cellY) / _cellY;
    const float fx = (x - float(row) * _cellX) / _cellX;
    // Blends four neighbours: with a = 0, b = 10, c = 20, d = 30 and both fractions 0.5, the value
    // passed to _toInches is 15.
    const float h = _toInches(a + (c - a) * fy + (b - a) * fx + (a - b - c + d) * fx * fy);
    // A height above the threshold is added to the incoming z; otherwise z becomes 0.
    point.z = h > _threshold() ? point.z + h : 0.0f;
    return _error;
}

float Pattern::getMinY() const
{
    return 0;
}

float Pattern::getMaxY() const
{
    return _size.y;
}

Error Pattern::initEncode(Point<short> ppi, Point<float> size, int base)
{
    _ppi = ppi;
    _size = size;
    _base = base;
    _encoded.clear();
    _encoded.reserve(1024);
    // An unusable size is recorded as an empty grid, which initMem refuses.
    if (!gridSize(ppi, size, _rows, _cols))
        _rows = _cols = 0;
    return ERR_NONE;
}

void Pattern::freeEncodedData()
{
    _encoded.clear();
    _encoded.shrink_to_fit();
}

} // namespace HB2
