/*
 * Reads and writes board scans through one Fio, over either a file or bytes in memory. open tries
 * the current header, then falls back to the older one, filling the same fields either way; create
 * writes a current header. Both leave the position at the first height, from where read and write
 * move samples in order. A size of 0 means not yet known, which lasts from create until close.
 */
#include "machine/stream/ScanFile.h"

#include "machine/stream/FioFile.h"
#include "machine/stream/FioMem.h"
#include "machine/stream/StreamFormat.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using namespace StreamFormat;

ScanFile::ScanFile(const char* folder)
    : _folder(folder ? folder : "")
    , _hasFolder(folder != nullptr)
{
}

ScanFile::~ScanFile()
{
    if (_fio)
        _fio->close();
}

// The full joined path: the machine cuts it to its 63-byte buffer, which on
// the desktop would open the wrong file or none.
QByteArray ScanFile::_path(const char* name) const
{
    if (!_hasFolder)
        return QByteArray(name);
    return _folder + '/' + name;
}

void ScanFile::_reset()
{
    _size = 0;
    _version = 0;
    std::memset(_name, 0, sizeof _name);
    _length = _width = 0;
    _zUpi = _rows = _cols = 0;
    if (_fio)
        _fio->close();
    _fio.reset();
}

bool ScanFile::open(const char* pathOrBytes, int length)
{
    // Runs before the argument checks, so a refused call still closes the previous scan; create
    // checks first and leaves it open.
    _reset();
    if (!pathOrBytes || length < 0)
        return false;
    if (length == 0)
        _fio = std::make_unique<HB2::FioFile>(_path(pathOrBytes).constData());
    else
        _fio = std::make_unique<HB2::FioMem>(const_cast<char*>(pathOrBytes), length);

    unsigned char h[HEADER_SIZE];
    // A version above 1 fails this test like a wrong magic does, and the bytes are then tried as
    // the older layout.
    if (_fio->open(HB2::Fio::MODE_READ) == 0 && _fio->read(reinterpret_cast<char*>(h), HEADER_SIZE) == HEADER_SIZE &&
        getU32LE(h) == MAGIC && getU16LE(h + 4) <= 1) {
        _version = getU16LE(h + 4);
        std::memcpy(_name, h + 6, 12);
        _length = getF32LE(h + 18);
        _width = getF32LE(h + 22);
        _zUpi = getU16LE(h + 26);
        _rows = getU16LE(h + 28);
        _cols = getU16LE(h + 30);
        // Measuring the size moves the position, so it is put back behind the header afterwards.
        const int at = _fio->tell();
        _size = _fio->seek(0, HB2::Fio::FROM_END);
        _fio->seek(at, HB2::Fio::FROM_START);
        return true;
    }

    // Anything else is read in the older layout.
    _fio->seek(0, HB2::Fio::FROM_START);
    unsigned char o[OLD_HEADER_SIZE];
    const int widths[] = {3, 3, 3, 2, 2};
    int at = 0;
    for (int w : widths) {
        if (_fio->read(reinterpret_cast<char*>(o + at), w) != w) {
            _reset();
            return false;
        }
        at += w;
    }
    _version = 0;
    _length = float(getU24BE(o)) / 256.0f;
    _width = float(getU24BE(o + 3)) / 256.0f;
    // Dividing by 256 drops the 8 fraction bits: bytes 03 E8 00 give 1000.
    _zUpi = static_cast<unsigned short>(getU24BE(o + 6) / 256);
    _rows = getU16BE(o + 9);
    _cols = getU16BE(o + 11);
    const int pos = _fio->tell();
    // The 19 bytes by which the headers differ are added: a 10 by 20 grid takes 13 + 400 = 413
    // bytes here and reports 432, as the current layout would.
    _size = _fio->seek(0, HB2::Fio::FROM_END) + (HEADER_SIZE - OLD_HEADER_SIZE);
    _fio->seek(pos, HB2::Fio::FROM_START);
    return true;
}

void ScanFile::_createUnique(char* name)
{
    std::strcpy(name, NAME);
}

bool ScanFile::create(float length, float width, unsigned short zUpi, unsigned short rows, unsigned short cols)
{
    // The comparisons are negated so that NaN is refused too.
    if (!(length > 0) || !(width > 0) || !zUpi || !rows || !cols)
        return false;
    _reset();
    char name[13];
    _createUnique(name);
    // Always a file: a stream opened over memory bytes cannot be created.
    _fio = std::make_unique<HB2::FioFile>();
    const QByteArray path = _path(name);
    if (_fio->open(const_cast<char*>(path.constData()), HB2::Fio::MODE_CREATE, 0) != 0) {
        _fio.reset();
        return false;
    }
    _version = 1;
    // Copies 12 characters without a terminator; the 13th byte of _name is still zero from _reset.
    std::memcpy(_name, name, 12);
    _length = length;
    _width = width;
    _zUpi = zUpi;
    _rows = rows;
    _cols = cols;
    unsigned char h[HEADER_SIZE];
    putU32LE(h, MAGIC);
    putU16LE(h + 4, 1);
    std::memcpy(h + 6, name, 12);
    putF32LE(h + 18, length);
    putF32LE(h + 22, width);
    putU16LE(h + 26, zUpi);
    putU16LE(h + 28, rows);
    putU16LE(h + 30, cols);
    return _fio->write(reinterpret_cast<const char*>(h), HEADER_SIZE) == HEADER_SIZE;
}

int ScanFile::write(const unsigned short* heights, int count)
{
    if (!_fio || !heights || count <= 0)
        return 0;
    // Keeps count * 2 within an int.
    count = std::min(count, INT_MAX / 2);
    std::vector<unsigned char> bytes(size_t(count) * 2);
    for (int i = 0; i < count; ++i)
        putU16LE(bytes.data() + 2 * i, heights[i]);
    return _fio->write(reinterpret_cast<const char*>(bytes.data()), count * 2) / 2;
}

int ScanFile::read(unsigned short* heights, int count)
{
    if (!_fio || !heights || count <= 0)
        return 0;
    // No more than the file holds, whatever the header's grid says.
    count = std::min(count, std::max(_fio->length() - _fio->tell(), 0) / 2);
    if (count == 0)
        return 0;
    std::vector<unsigned char> bytes(size_t(count) * 2);
    const int n = _fio->read(reinterpret_cast<char*>(bytes.data()), count * 2) / 2;
    for (int i = 0; i < n; ++i)
        heights[i] = getU16LE(bytes.data() + 2 * i);
    return n;
}

bool ScanFile::close()
{
    if (_fio) {
        // A created scan has no size yet; its position must be read before the Fio closes.
        if (_size == 0)
            _size = _fio->tell();
        _fio->close();
    }
    return true;
}

int ScanFile::getSize() const
{
    if (_size)
        return _size;
    return _fio ? _fio->tell() : 0;
}

bool ScanFile::isIncomplete() const
{
    // Widened to 64 bits first, since 65535 × 65535 × 2 overflows an int. A file that is too long
    // counts as incomplete as well.
    return int64_t(getSize()) != int64_t(_rows) * _cols * 2 + HEADER_SIZE;
}

void ScanFile::getName(char* name) const
{
    std::memcpy(name, _name, 8);
    name[8] = 0;
}
