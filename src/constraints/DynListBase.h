// The untyped pointer list under the constraint system's lists: a shared,
// reference-counted body copied on write, optional ownership of the items and
// optional unordered removal (the last item fills the hole).
#pragma once

class DynListBase {
public:
    struct Data {
        int refCount = 1;
        void** items = nullptr;
        int capacity = 0;
    };

    DynListBase() = default;
    DynListBase(const DynListBase& other);
    DynListBase& operator=(const DynListBase& other);
    virtual ~DynListBase();

    void append(void* item);
    int lookup(const void* item) const;
    bool remove(int index);
    void* take(int index);
    void clear();
    void derefData();

    void* item(int index) const { return data->items[index]; }
    int capacity() const { return data ? data->capacity : 0; }
    bool isShared() const { return data && data->refCount > 1; }

    Data* data = nullptr;
    int count = 0;
    bool owns = false;
    bool unordered = false;

protected:
    virtual void deleteItem(void* item) = 0;

private:
    void makeData(Data* old);
    void takeOut(int index);
};
