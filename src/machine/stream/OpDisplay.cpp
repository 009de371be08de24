/*
 * Packs the text's placement into a big-endian head and sends the text after it; reading takes the
 * head only and leaves the text for data(). The inherited flags are not part of this head, so they
 * do not survive a write and read.
 */
#include "machine/stream/OpDisplay.h"

using namespace StreamFormat;

Error OpDisplay::init()
{
    _flags = _content = _row = _column = _length = 0;
    _bytes = nullptr;
    return ERR_NONE;
}

void OpDisplay::setData(const void* bytes, uint16_t length)
{
    _bytes = bytes;
    _length = bytes ? length : 0;
}

Error OpDisplay::read(DataAccessor* accessor)
{
    unsigned char b[DISPLAY_HEAD_SIZE];
    if (Error e = _readBytes(accessor, b, DISPLAY_HEAD_SIZE))
        return e;
    _content = getU16BE(b);
    _row = getU16BE(b + 2);
    _column = getU16BE(b + 4);
    _length = getU16BE(b + 6);
    // The text is still in the stream, so write fails for a nonzero length until setData supplies
    // bytes.
    _bytes = nullptr;
    return ERR_NONE;
}

Error OpDisplay::write(DataAccessor* accessor)
{
    unsigned char b[DISPLAY_HEAD_SIZE];
    putU16BE(b, _content);
    putU16BE(b + 2, _row);
    putU16BE(b + 4, _column);
    putU16BE(b + 6, _length);
    if (Error e = _writeBytes(accessor, b, DISPLAY_HEAD_SIZE))
        return e;
    return _length ? _writeBytes(accessor, _bytes, _length) : Error();
}

Error OpDisplay::data(DataAccessor* accessor, void* buffer, int count) const
{
    if (count < 0 || count > _length)
        return ERR_FATAL;
    return _readData(accessor, buffer, count);
}
