#include "core/HeldLog.h"

#include <QDebug>

#include <cstring>

namespace {

// The one holder whose lines the crash hooks would write.
std::atomic<HeldLogLines*> holder{nullptr};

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
