// The typed face of the constraint system's pointer lists. How an owned item
// goes away is chosen per item type by DynListDeleter: plain deletion is
// instantiated once for every item type in DynListDeleters.cpp (so a list may
// be declared over a type that is not complete yet), and types that recycle
// their objects specialise it.
#pragma once

#include "constraints/DynListBase.h"

template <class T> struct DynListDeleter {
    static void destroy(T* item);
};

template <class T> class DynList : public DynListBase {
public:
    DynList() = default;
    DynList(bool owning, bool unorderedRemoval)
    {
        owns = owning;
        unordered = unorderedRemoval;
    }
    DynList(const DynList& other) : DynListBase(other) {}
    DynList& operator=(const DynList& other)
    {
        DynListBase::operator=(other);
        return *this;
    }
    ~DynList() override
    {
        clear();
        derefData();
    }

    T* at(int index) const { return static_cast<T*>(item(index)); }
    T* operator[](int index) const { return at(index); }
    T* takeAt(int index) { return static_cast<T*>(take(index)); }
    bool contains(const T* value) const { return lookup(value) >= 0; }
    // Removes the first slot holding value; false when it is not listed.
    bool removeOne(const T* value) { return remove(lookup(value)); }
    bool isEmpty() const { return count == 0; }
    T* last() const { return at(count - 1); }

protected:
    void deleteItem(void* item) override { DynListDeleter<T>::destroy(static_cast<T*>(item)); }
};
