/*
 * Gathers lines in one buffer and sends them as a single qDebug() message when the room runs out,
 * on flush() or at destruction. An atomic pointer names the one object holding lines, and
 * heldLogBytes() follows it to the buffer.
 */
#include "core/HeldLog.h"

#include <QDebug>

#include <cstring>

namespace {

// The one holder whose lines the crash hooks would write.
std::atomic<HeldLogLines*> holder{nullptr};

} // namespace

// The extra byte is for the terminator flush() writes.
HeldLogLines::HeldLogLines(size_t capacity) : _capacity(capacity), _room(new char[capacity + 1]) {}

HeldLogLines::~HeldLogLines()
{
    flush();
}

void HeldLogLines::add(const QByteArray& line)
{
    const size_t size = size_t(line.size());
    // The 1 is the line break: with room for 10 and 6 held, a line of 4 needs 11 and flushes
    // first.
    if (_lines > 0 && _used.load(std::memory_order_relaxed) + 1 + size > _capacity)
        flush();
    if (_lines == 0) {
        HeldLogLines* none = nullptr;
        if (size > _capacity || (!holder.compare_exchange_strong(none, this) && none != this)) {
            qDebug("%s", line.constData());
            return;
        }
    }
    const size_t used = _used.load(std::memory_order_relaxed);
    char* to = _room.get() + used;
    if (_lines > 0)
        *to++ = '\n';
    if (size > 0)
        std::memcpy(to, line.constData(), size);
    // Stored after the copy, so a reader never counts bytes not yet written.
    _used.store(size_t(to - _room.get()) + size, std::memory_order_release);
    ++_lines;
}

void HeldLogLines::flush()
{
    if (_lines == 0)
        return;
    _room[_used.load(std::memory_order_relaxed)] = '\0';
    qDebug("%s", _room.get());
    // Emptied only after the message went out, so a crash during qDebug() still finds the lines.
    _used.store(0, std::memory_order_release);
    _lines = 0;
    HeldLogLines* self = this;
    holder.compare_exchange_strong(self, nullptr);
}

bool heldLogBytes(const char** data, size_t* size)
{
    const HeldLogLines* h = holder.load(std::memory_order_acquire);
    if (!h)
        return false;
    const size_t used = h->_used.load(std::memory_order_acquire);
    if (used == 0)
        return false;
    *data = h->_room.get();
    *size = used;
    return true;
}
