/*
 * Moves a vector operation between its members, its own byte buffer and the stream. Origin, depth,
 * tab height and pass stay in their swapped form, so read and write copy them as they are while
 * the getters and setters convert. read fills the length but not the buffer, which separates the
 * two data() overloads: one answers the buffer filled by setData, the other fetches from the
 * accessor.
 */
#include "machine/stream/OpVector.h"

#include <cstring>

using namespace StreamFormat;

Error OpVector::init()
{
    *this = OpVector();
    return ERR_NONE;
}

// Clearing alone would keep the capacity, and the length must drop too or write would refuse the
// operation.
Error OpVector::deleteData()
{
    _bytes.clear();
    _bytes.shrink_to_fit();
    _length = 0;
    return ERR_NONE;
}

HB2::Point<float> OpVector::origin() const
{
    return {fromSwappedFloat(_origin[0]), fromSwappedFloat(_origin[1]), fromSwappedFloat(_origin[2]), 0};
}

void OpVector::setOrigin(const HB2::Point<float>& p)
{
    _origin[0] = toSwappedFloat(p.w);
    _origin[1] = toSwappedFloat(p.x);
    _origin[2] = toSwappedFloat(p.y);
}

void OpVector::setData(const void* bytes, uint32_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (!p)
        length = 0;
    _bytes.assign(p, p + length);
    _length = length;
}

const unsigned char* OpVector::data(unsigned& length) const
{
    length = unsigned(_bytes.size());
    // The pointer holds until the next setData, read, init or deleteData.
    return _bytes.empty() ? nullptr : _bytes.data();
}

Error OpVector::read(DataAccessor* accessor)
{
    unsigned char b[VECTOR_HEAD_SIZE];
    if (Error e = _readBytes(accessor, b, VECTOR_HEAD_SIZE))
        return e;
    _bytes.clear();
    _flags = getU16BE(b);
    _upi = getU16BE(b + 2);
    for (int i = 0; i < 3; ++i)
        _origin[i] = getF32LE(b + 4 + 4 * i);
    _maxDepth = getF32LE(b + 16);
    _minimumTabs = b[20];
    _tabsPerFoot = b[21];
    // The two single bytes before it put this float at offset 22, off a 4-byte boundary, so the
    // head is unpacked field by field.
    _tabHeight = getF32LE(b + 22);
    _maxPass = getF32LE(b + 26);
    _points = getU32BE(b + 30);
    _length = getU32BE(b + 34);
    return ERR_NONE;
}

Error OpVector::write(DataAccessor* accessor)
{
    // Also refuses an operation read with data, whose bytes were left in the stream.
    if (_bytes.size() != _length)
        return ERR_FATAL;
    unsigned char b[VECTOR_HEAD_SIZE];
    putU16BE(b, _flags);
    putU16BE(b + 2, _upi);
    for (int i = 0; i < 3; ++i)
        putF32LE(b + 4 + 4 * i, _origin[i]);
    putF32LE(b + 16, _maxDepth);
    b[20] = _minimumTabs;
    b[21] = _tabsPerFoot;
    putF32LE(b + 22, _tabHeight);
    putF32LE(b + 26, _maxPass);
    putU32BE(b + 30, _points);
    putU32BE(b + 34, _length);
    if (Error e = _writeBytes(accessor, b, VECTOR_HEAD_SIZE))
        return e;
    return _length ? _writeBytes(accessor, _bytes.data(), _length) : Error();
}

Error OpVector::data(DataAccessor* accessor, void* buffer, int count) const
{
    if (count < 0 || uint32_t(count) > _length)
        return ERR_FATAL;
    return _readData(accessor, buffer, count);
}
