/*
 * Serves the run's program buffer as a file and, through the global pattern, byte by byte from a
 * block read ahead. Neither open nor seek empties that block, so pattern.reset() has to come
 * before reading from a new place.
 */
#include "machine/firmware-kt/FileUtil.h"

#include <algorithm>
#include <cstring>

namespace KT {

PatternReader pattern;

FileUtil::FileUtil(const uint8_t* data, int32_t length)
    : _data(data), _length(data ? std::max(length, 0) : 0), _mounted(data != nullptr)
{
}

bool FileUtil::open()
{
    if (!_mounted)
        return false;
    _position = 0;
    _open = true;
    _lastResult = kOk;
    return true;
}

int FileUtil::read(void* buffer, int n)
{
    if (!_open)
        return _lastResult = kNotOpen;
    const int64_t left = int64_t(_length) - int64_t(_position);
    // A short read still copies what is left: 10 asked with 4 left copies 4 and answers kShort.
    const int got = int(std::clamp<int64_t>(std::min<int64_t>(n, left), 0, n < 0 ? 0 : n));
    if (got > 0)
        std::memcpy(buffer, _data + _position, size_t(got));
    _position += uint32_t(got);
    return _lastResult = got == n ? kOk : kShort;
}

bool FileUtil::seek(int64_t position)
{
    if (position < 0 || position > _length)
        return false;
    _position = uint32_t(position);
    return true;
}

int PatternReader::next(FileUtil& file, uint8_t& byte)
{
    if (!file.isOpen())
        return FileUtil::kNotOpen;
    if (position >= count) {
        const uint32_t before = file.position();
        file.read(buffer, int(sizeof buffer));
        // Counted by position, since a short last block still holds bytes: 300 bytes come as 256,
        // 44, then kEnd.
        count = int(file.position() - before);
        position = 0;
        if (count == 0)
            return kEnd;
    }
    byte = buffer[position++];
    return 0;
}

} // namespace KT
