/*
 * Encodes a height grid and writes it behind its head, or reads a head and leaves the encoded grid
 * in the stream. The flags, units, size and data resolution must be set before setData, which uses
 * them to choose and prepare the encoder. The encoder then holds the output for write, until
 * deleteData, init or a successful read drops it.
 */
#include "machine/stream/OpRaster.h"

using namespace StreamFormat;

OpRaster::OpRaster() = default;
OpRaster::~OpRaster() = default;

// Resets field by field, since the deleted copy assignment rules out assigning a fresh object.
Error OpRaster::init()
{
    _flags = 0;
    _upi = 0;
    _origin = _size = {};
    _dataPpi = {};
    _carvePpi = 0;
    _dataLen = 0;
    _encoder.reset();
    return ERR_NONE;
}

Error OpRaster::deleteData()
{
    _encoder.reset();
    return ERR_NONE;
}

void OpRaster::setData(const short* heights, int count, int base)
{
    if (_encoder || patternType() > PATTERN_RAW)
        return;
    auto encoder = HB2::Pattern::create(RasterPatternEnum(patternType()));
    // A upi of 0 counts as 1 to avoid dividing by zero; a size of 1500 at 1000 upi gives 1.5
    // inches.
    const float upi = _upi ? float(_upi) : 1.0f;
    const HB2::Point<float> extent(float(_size.w) / upi, float(_size.x) / upi, float(_size.y) / upi,
                                   float(_size.z) / upi);
    encoder->initEncode({0, _dataPpi.x, _dataPpi.y, _dataPpi.z}, extent, base);
    // An error drops the new encoder and leaves the operation as it was.
    if (encoder->encode(heights, count))
        return;
    _dataLen = uint32_t(count);
    _encoder = std::move(encoder);
}

Error OpRaster::read(DataAccessor* accessor)
{
    unsigned char b[RASTER_HEAD_SIZE];
    if (Error e = _readBytes(accessor, b, RASTER_HEAD_SIZE))
        return e;
    _encoder.reset();
    _flags = getU16BE(b);
    _upi = getU16BE(b + 2);
    auto s32 = [&](int at) { return int32_t(getU32BE(b + at)); };
    _origin = {s32(4), s32(8), s32(12), s32(16)};
    _size = {s32(20), s32(24), s32(28), s32(32)};
    _dataPpi = {0, int16_t(getU16BE(b + 36)), int16_t(getU16BE(b + 38)), int16_t(getU16BE(b + 40))};
    _carvePpi = int16_t(getU16BE(b + 42));
    _dataLen = getU32BE(b + 44);
    return ERR_NONE;
}

Error OpRaster::write(DataAccessor* accessor)
{
    const int encoded = _encoder ? _encoder->encodedSize() : 0;
    // An operation read with data has a length but no encoder, so it is refused here before a byte
    // is written.
    if (uint32_t(encoded) != _dataLen)
        return ERR_FATAL;
    unsigned char b[RASTER_HEAD_SIZE];
    putU16BE(b, _flags);
    putU16BE(b + 2, _upi);
    auto put = [&](int at, int32_t v) { putU32BE(b + at, uint32_t(v)); };
    put(4, _origin.w);
    put(8, _origin.x);
    put(12, _origin.y);
    put(16, _origin.z);
    put(20, _size.w);
    put(24, _size.x);
    put(28, _size.y);
    put(32, _size.z);
    putU16BE(b + 36, uint16_t(_dataPpi.x));
    putU16BE(b + 38, uint16_t(_dataPpi.y));
    putU16BE(b + 40, uint16_t(_dataPpi.z));
    putU16BE(b + 42, uint16_t(_carvePpi));
    putU32BE(b + 44, _dataLen);
    if (Error e = _writeBytes(accessor, b, RASTER_HEAD_SIZE))
        return e;
    return encoded ? _writeBytes(accessor, _encoder->getEncodedData(), encoded) : Error();
}

Error OpRaster::data(DataAccessor* accessor, void* buffer, int count) const
{
    if (count < 0 || uint32_t(count) > _dataLen)
        return ERR_FATAL;
    return _readData(accessor, buffer, count);
}
