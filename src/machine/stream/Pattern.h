// The encodings of a raster operation's height grid. A decoder holds only two
// rows, decoding ahead as the tool advances along x, and interpolates the
// height under any (x, y); an encoder turns a grid of samples into bytes.
// Rows run along x, the samples of a row along y.
#pragma once

#include "machine/stream/Error.h"
#include "machine/stream/Point.h"
#include "machine/stream/StreamFormat.h"

#include <memory>
#include <vector>

class DataAccessor;

namespace HB2 {

class Pattern {
public:
    virtual ~Pattern();

    virtual bool is(RasterPatternEnum kind) const = 0;

    // Decoding. `ppi` holds samples per inch along x and y and height steps
    // per inch in z; `size` the grid's extent in inches. Reads from the
    // accessor's current position; 2 when the accessor is null or the grid
    // cannot be decoded.
    virtual Error init(DataAccessor* accessor, Point<short> ppi, Point<float> size) = 0;
    // The bytes initMem needs: two rows of 16-bit values.
    int memRequired() const { return _cols * 4; }
    // Takes the two row buffers (2-byte aligned; null uses the decoder's own
    // memory) and decodes the first two rows.
    Error initMem(unsigned char* memory);
    // Adds the interpolated height at (point.x, point.y) to point.z, or sets
    // it to 0 where the pattern has none. x must not decrease between calls.
    Error getZ(Point<float>& point);
    // Extent along y, in inches, of the non-zero heights of the rows held.
    virtual float getMinY() const;
    virtual float getMaxY() const;
    int currentRow() const { return _decodedRows; }
    int rows() const { return _rows; }
    int cols() const { return _cols; }

    // Encoding: `base` is the height that encodes as 0.
    Error initEncode(Point<short> ppi, Point<float> size, int base);
    // Encodes `count` samples (rows × cols, row after row); sets count to
    // the number of bytes produced.
    virtual Error encode(const short* samples, int& count) = 0;
    const unsigned char* getEncodedData() const { return _encoded.empty() ? nullptr : _encoded.data(); }
    int encodedSize() const { return int(_encoded.size()); }
    void freeEncodedData();

    // A new encoder or decoder of the kind; null for an unknown one.
    static std::unique_ptr<Pattern> create(RasterPatternEnum kind);
    // rows = floor(ppi.x × size.x + 0.5), cols = floor(ppi.y × size.y + 0.5),
    // in single precision; false when either is out of range.
    static bool gridSize(Point<short> ppi, Point<float> size, int& rows, int& cols);

protected:
    // Decodes the next row into the newer buffer (the buffers have already
    // swapped and the count grown); `inGrid` is false past the last row.
    virtual Error _decodeRow(bool inGrid) = 0;
    // Turns an interpolated sample value into inches.
    virtual float _toInches(float h) const = 0;
    // Heights at or below this are no height at all.
    virtual float _threshold() const = 0;
    Error _nextRow();
    void _resetDecoder();

    DataAccessor* _accessor = nullptr;
    Point<short> _ppi;
    Point<float> _size;
    int _rows = 0;
    int _cols = 0;
    float _cellX = 0;
    float _cellY = 0;
    uint16_t* _older = nullptr;
    uint16_t* _newer = nullptr;
    std::vector<uint16_t> _ownRows;
    int _decodedRows = 0;
    float _lastX = 0;
    bool _haveLastX = false;
    Error _error;
    // Encoding.
    int _base = 0;
    std::vector<unsigned char> _encoded;
};

} // namespace HB2
