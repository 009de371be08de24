#include "machine/stream/FioMem.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace HB2 {

namespace {
constexpr int kInitialCapacity = 1024;
}

FioMem::FioMem(void* data, int length)
{
    if (data && length > 0) {
        _buffer = static_cast<char*>(data);
        _length = _capacity = length;
    }
}

FioMem::~FioMem()
{
    _release();
}

void FioMem::_release()
{
    if (_owned)
        std::free(_buffer);
    _buffer = nullptr;
    _owned = false;
    _length = _position = _capacity = 0;
}

int FioMem::open(ModeEnum mode)
{
    _state = STATE_OK;
    if (!_buffer && mode == MODE_CREATE) {
        _buffer = static_cast<char*>(std::malloc(kInitialCapacity));
        if (!_buffer) {
            _state = STATE_OPEN_FAILED;
            return _state;
        }
        _owned = true;
        _capacity = kInitialCapacity;
        _length = 0;
    }
    if (!_buffer || _capacity <= 0 || mode == MODE_CLOSED) {
        _state = STATE_OPEN_FAILED;
        return _state;
    }
    _mode = mode;
    // Create starts empty: stale bytes of an earlier content must not stay
    // behind the new one (they would go into the trailer's checksum).
    if (mode == MODE_CREATE)
        _length = 0;
    _position = mode == MODE_APPEND ? _length : 0;
    return STATE_OK;
}

int FioMem::open(void* target, ModeEnum mode, int length)
{
    if (!target || length <= 0) {
        _state = STATE_OPEN_FAILED;
        return _state;
    }
    if (_mode != MODE_CLOSED)
        close();
    if (target != _buffer)
        _release();
    _buffer = static_cast<char*>(target);
    _owned = false;
    _length = _capacity = length;
    _position = 0;
    if (_state != STATE_OK)
        return _state;
    return open(mode);
}

void FioMem::close()
{
    _mode = MODE_CLOSED;
    _state = STATE_OK;
}

int FioMem::read(char* buffer, int count)
{
    if (!_buffer || _mode == MODE_CLOSED) {
        _state = STATE_NOT_OPEN;
        return 0;
    }
    if (_mode != MODE_READ || count < 0) {
        _state = STATE_SHORT_READ;
        return 0;
    }
    const int available = _position < _length ? _length - _position : 0;
    const int n = std::min(count, available);
    if (n > 0) {
        std::memcpy(buffer, _buffer + _position, size_t(n));
        _position += n;
    }
    if (n < count)
        _state = STATE_SHORT_READ;
    return n;
}

// Grows geometrically so that a long run of small writes stays linear. A
// caller's buffer is never reallocated: the bytes move to one the stream owns.
bool FioMem::_grow(qint64 needed)
{
    if (needed > INT_MAX)
        return false;
    qint64 capacity = std::max<qint64>(_capacity, kInitialCapacity);
    while (capacity < needed)
        capacity *= 2;
    capacity = std::min<qint64>(capacity, INT_MAX);
    char* grown = nullptr;
    if (_owned) {
        grown = static_cast<char*>(std::realloc(_buffer, size_t(capacity)));
    } else {
        grown = static_cast<char*>(std::malloc(size_t(capacity)));
        if (grown && _buffer)
            std::memcpy(grown, _buffer, size_t(_length));
    }
    if (!grown)
        return false;
    _buffer = grown;
    _owned = true;
    _capacity = int(capacity);
    return true;
}

int FioMem::write(const char* buffer, int count, bool)
{
    if (!_buffer || _mode == MODE_CLOSED) {
        _state = STATE_NOT_OPEN;
        return 0;
    }
    if (_mode == MODE_READ || count < 0 || _position > _length) {
        _state = STATE_SHORT_WRITE;
        return 0;
    }
    const qint64 end = qint64(_position) + count;
    if (end > _capacity && !_grow(end)) {
        _state = STATE_SHORT_WRITE;
        return 0;
    }
    if (count > 0)
        std::memcpy(_buffer + _position, buffer, size_t(count));
    _position = int(end);
    // A write before the end overwrites; only bytes past the end add length.
    _length = std::max(_length, _position);
    return count;
}

int FioMem::tell() const
{
    if (!_buffer) {
        _state = STATE_NOT_OPEN;
        return 0;
    }
    return _position;
}

int FioMem::seek(int offset, SeekEnum origin)
{
    if (!_buffer) {
        _state = STATE_NOT_OPEN;
        _position = 0;
        return 0;
    }
    qint64 base = 0;
    if (origin == FROM_END)
        base = _length;
    else if (origin == FROM_CURRENT)
        base = _position;
    const qint64 target = std::clamp<qint64>(base + offset, 0, _length);
    _position = int(target);
    return _position;
}

bool FioMem::isEOF() const
{
    if (!_buffer || _mode == MODE_CLOSED) {
        _state = STATE_NOT_OPEN;
        return true;
    }
    return _position >= _length;
}

} // namespace HB2
