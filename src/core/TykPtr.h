// The shared pointer of surfaces, profile buffers and other model data that
// several owners (carvings, dialogs, undo events) hold at once. Its count lives
// in the process-wide registry keyed by the object's address, so two pointers
// made separately from one object still delete it exactly once. Counts may
// change on any thread; the objects themselves are not guarded.
#pragma once

#include "core/TykPtrHelper.h"

template <class T> class TykPtr {
public:
    // Deletes the object; null means delete it through its virtual destructor.
    using Deleter = void (*)(T*);

    TykPtr() : m_object(nullptr), m_entry(TykPtrHelper::end()), m_deleter(nullptr) {}
    explicit TykPtr(T* object, Deleter deleter = nullptr)
        : m_object(object), m_entry(TykPtrHelper::retain(object)), m_deleter(deleter)
    {}
    TykPtr(const TykPtr& other)
        : m_object(other.m_object), m_entry(TykPtrHelper::retain(other.m_object)), m_deleter(other.m_deleter)
    {}
    TykPtr& operator=(const TykPtr& other)
    {
        // Retained before the release, so assigning a pointer to itself is safe.
        T* object = other.m_object;
        const TykPtrHelper::Entry entry = TykPtrHelper::retain(object);
        const Deleter deleter = other.m_deleter;
        drop();
        m_object = object;
        m_entry = entry;
        m_deleter = deleter;
        return *this;
    }
    ~TykPtr() { drop(); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    bool isNull() const { return m_object == nullptr; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const TykPtr& other) const { return m_object == other.m_object; }
    Deleter deleter() const { return m_deleter; }

private:
    void drop()
    {
        T* object = m_object;
        const Deleter deleter = m_deleter;
        const bool others = TykPtrHelper::release(m_entry);
        m_object = nullptr;
        m_entry = TykPtrHelper::end();
        if (!others) {
            if (deleter)
                deleter(object);
            else
                delete object;
        }
    }

    T* m_object;
    TykPtrHelper::Entry m_entry;
    Deleter m_deleter;
};

template <class T> class TykPtrToConst {
public:
    using Deleter = void (*)(const T*);

    static void doDelete(const T* object)
    {
        if (object)
            delete object;
    }

    TykPtrToConst() : m_object(nullptr), m_entry(TykPtrHelper::end()), m_deleter(&doDelete) {}
    explicit TykPtrToConst(const T* object)
        : m_object(object), m_entry(TykPtrHelper::retain(object)), m_deleter(&doDelete)
    {}
    TykPtrToConst(const TykPtrToConst& other)
        : m_object(other.m_object), m_entry(TykPtrHelper::retain(other.m_object)), m_deleter(&doDelete)
    {}
    // Shares the count of the non-const pointer's object.
    TykPtrToConst(const TykPtr<T>& other)
        : m_object(other.get()), m_entry(TykPtrHelper::retain(other.get())), m_deleter(&doDelete)
    {}
    TykPtrToConst& operator=(const TykPtrToConst& other)
    {
        const T* object = other.m_object;
        const TykPtrHelper::Entry entry = TykPtrHelper::retain(object);
        drop();
        m_object = object;
        m_entry = entry;
        return *this;
    }
    ~TykPtrToConst() { drop(); }

    const T* get() const { return m_object; }
    const T* operator->() const { return m_object; }
    const T& operator*() const { return *m_object; }
    bool isNull() const { return m_object == nullptr; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const TykPtrToConst& other) const { return m_object == other.m_object; }

private:
    void drop()
    {
        const T* object = m_object;
        const bool others = TykPtrHelper::release(m_entry);
        m_object = nullptr;
        m_entry = TykPtrHelper::end();
        if (!others)
            m_deleter(object);
    }

    const T* m_object;
    TykPtrHelper::Entry m_entry;
    Deleter m_deleter;
};
