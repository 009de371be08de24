// The untyped pointer list of the constraint system.
#include "constraints/DynListBase.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr int growStep = 32;
constexpr int spareSlots = 2;

void** allocItems(int capacity)
{
    void** items = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<size_t>(capacity)));
    if (!items)
        throw std::bad_alloc();
    return items;
}
} // namespace

DynListBase::DynListBase(const DynListBase& other)
{
    *this = other;
}

DynListBase& DynListBase::operator=(const DynListBase& other)
{
    if (this == &other)
        return *this;
    // Take the new reference first so that assigning a list that shares our
    // body never frees it in between.
    if (other.data)
        ++other.data->refCount;
    derefData();
    data = other.data;
    count = other.count;
    unordered = other.unordered;
    owns = false; // a copy never deletes what it shares
    return *this;
}

DynListBase::~DynListBase()
{
    // The typed list has already cleared its owned items; only the body is left.
    const bool owned = owns;
    owns = false;
    derefData();
    owns = owned;
}

void DynListBase::derefData()
{
    if (!data)
        return;
    Data* body = data;
    data = nullptr;
    if (--body->refCount > 0)
        return;
    if (owns) {
        for (int i = 0; i < count && i < body->capacity; ++i)
            if (body->items[i])
                deleteItem(body->items[i]);
    }
    std::free(body->items);
    delete body;
}

void DynListBase::makeData(Data* old)
{
    derefData();
    Data* body = new Data;
    body->capacity = count + spareSlots;
    body->items = allocItems(body->capacity);
    if (old && count)
        std::memcpy(body->items, old->items, sizeof(void*) * static_cast<size_t>(count));
    data = body;
}

void DynListBase::append(void* item)
{
    if (!data || data->refCount > 1)
        makeData(data);
    if (count == data->capacity) {
        const int capacity = data->capacity + growStep;
        void** items =
            static_cast<void**>(std::realloc(data->items, sizeof(void*) * static_cast<size_t>(capacity)));
        if (!items)
            throw std::bad_alloc();
        data->items = items;
        data->capacity = capacity;
    }
    data->items[count++] = item;
}

int DynListBase::lookup(const void* item) const
{
    if (!data)
        return -1;
    for (int i = 0; i < count; ++i)
        if (data->items[i] == item)
            return i;
    return -1;
}

void DynListBase::takeOut(int index)
{
    --count;
    if (index == count)
        return; // the last item: only our count changes, even on a shared body
    if (data->refCount > 1)
        makeData(data);
    if (unordered)
        data->items[index] = data->items[count];
    else
        std::memmove(data->items + index, data->items + index + 1,
                     sizeof(void*) * static_cast<size_t>(count - index));
}

bool DynListBase::remove(int index)
{
    if (index < 0 || index >= count)
        return false;
    void* item = data->items[index];
    takeOut(index);
    if (owns && item)
        deleteItem(item);
    return true;
}

void* DynListBase::take(int index)
{
    if (index < 0 || index >= count)
        return nullptr;
    void* item = data->items[index];
    takeOut(index);
    return item;
}

void DynListBase::clear()
{
    if (owns && data) {
        // Items are taken out one by one so that a deleter that looks at the
        // list never meets an item already freed.
        while (count > 0) {
            void* item = data->items[count - 1];
            --count;
            if (item)
                deleteItem(item);
        }
    }
    count = 0;
}
