// The servo point ring: the motion planner puts one point at a time and the
// servo side takes them in order. An access object supplies the locks and
// semaphores around it; the base one grants everything at once, and the
// emulator's own hands every point put to its servo consumer on the spot.
#pragma once

#include <cstddef>
#include <vector>

class CircularBufferAccess {
public:
    virtual ~CircularBufferAccess() = default;

    virtual bool lockPut() { return true; }
    virtual void unlockPut() {}
    virtual bool lockGet() { return true; }
    virtual void unlockGet() {}
    // What the ring is called in the firmware's diagnostics.
    virtual const char* name() const = 0;
    virtual void setup(unsigned /*capacity*/) {}
    // Whether the side that takes points runs in its own task.
    virtual bool threaded() const = 0;
    // Whether a put wakes the side that takes points.
    virtual bool signalsReader() const = 0;
    // Semaphores: a reader pends until a point is there, a writer until a
    // place is free. postSemRead follows every put.
    virtual int pendSemRead(unsigned /*timeout*/) { return 0; }
    virtual int postSemRead() { return 0; }
    virtual int semReadCount() const { return 0; }
    virtual int pendSemWrite(unsigned /*timeout*/) { return 0; }
    virtual int postSemWrite() { return 0; }
    virtual int semWriteCount() const { return 0; }
};

template<class T>
class CircularBuffer {
public:
    // The storage is made once here; the ring never allocates afterwards.
    CircularBuffer(unsigned capacity, CircularBufferAccess* access)
        : _items(capacity ? capacity : 1), _access(access)
    {
        if (_access)
            _access->setup(unsigned(_items.size()));
    }
    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    // False, storing nothing, when the ring is full.
    bool put(const T& item)
    {
        if (_access && !_access->lockPut())
            return false;
        bool stored = _count < _items.size();
        if (stored) {
            _items[(_first + _count) % _items.size()] = item;
            ++_count;
        }
        if (_access) {
            _access->unlockPut();
            if (stored)
                _access->postSemRead();
        }
        return stored;
    }

    // Takes the oldest item into `out` (when given); false when empty.
    bool get(T* out)
    {
        if (_access && !_access->lockGet())
            return false;
        bool taken = _count != 0;
        if (taken) {
            if (out)
                *out = _items[_first];
            _first = (_first + 1) % _items.size();
            --_count;
        }
        if (_access) {
            _access->unlockGet();
            if (taken)
                _access->postSemWrite();
        }
        return taken;
    }

    // A copy of the oldest item without taking it; false when empty.
    bool peek(T* out) const
    {
        if (_count == 0)
            return false;
        if (out)
            *out = _items[_first];
        return true;
    }

    bool isEmpty() const { return _count == 0; }
    bool isFull() const { return _count == _items.size(); }
    unsigned count() const { return unsigned(_count); }
    unsigned freeCount() const { return unsigned(_items.size() - _count); }
    unsigned capacity() const { return unsigned(_items.size()); }
    CircularBufferAccess* access() const { return _access; }

private:
    std::vector<T> _items;
    std::size_t _first = 0;
    std::size_t _count = 0;
    CircularBufferAccess* _access;
};
