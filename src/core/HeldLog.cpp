#include "core/HeldLog.h"

#include <QDebug>

#include <cstring>
#include <unistd.h>

namespace {

// The one holder whose lines the crash hooks would write.
std::atomic<HeldLogLines*> holder{nullptr};

void writeAll(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= size_t(n);
    }
}

} // namespace

HeldLogLines::HeldLogLines(size_t capacity) : _capacity(capacity), _room(new char[capacity + 1]) {}

HeldLogLines::~HeldLogLines()
{
    flush();
}

void HeldLogLines::add(const QByteArray& line)
{
    const size_t used = _used.load(std::memory_order_relaxed);
    const size_t size = size_t(line.size());
    const size_t needed = used + (used > 0 ? 1 : 0) + size;
    if (needed > _capacity) {
        flush();
        if (size > _capacity) {
            qDebug("%s", line.constData());
            return;
        }
        add(line);
        return;
    }
    if (used == 0) {
        HeldLogLines* none = nullptr;
        if (!holder.compare_exchange_strong(none, this) && none != this) {
            qDebug("%s", line.constData());
            return;
        }
    }
    char* to = _room.get() + used;
    if (used > 0)
        *to++ = '\n';
    if (size > 0)
        std::memcpy(to, line.constData(), size);
    _used.store(needed, std::memory_order_release);
}

void HeldLogLines::flush()
{
    const size_t used = _used.load(std::memory_order_relaxed);
    if (used == 0)
        return;
    _room[used] = '\0';
    qDebug("%s", _room.get());
    _used.store(0, std::memory_order_release);
    HeldLogLines* self = this;
    holder.compare_exchange_strong(self, nullptr);
}

void writeHeldLogLines(int fd)
{
    const HeldLogLines* h = holder.load(std::memory_order_acquire);
    if (!h)
        return;
    const size_t used = h->_used.load(std::memory_order_acquire);
    if (used == 0)
        return;
    writeAll(fd, h->_room.get(), used);
    writeAll(fd, "\n", 1);
}
