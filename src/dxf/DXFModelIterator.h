// A walk over the workspace tree. Every walk works on copies of the lists it walks, so items
// added or removed while it runs do not disturb it. Use: first(), then while isValid():
// currentItem(), next().
#pragma once

class DXFModelItem;

class DXFModelIterator {
public:
    DXFModelIterator() = default;
    DXFModelIterator(const DXFModelIterator&) = delete;
    DXFModelIterator& operator=(const DXFModelIterator&) = delete;
    virtual ~DXFModelIterator() = default;

    virtual DXFModelItem* first() = 0;
    virtual DXFModelItem* next() = 0;
    // The current item as a truth value; null once the walk is over.
    virtual DXFModelItem* isValid() const = 0;
    virtual DXFModelItem* currentItem() const = 0;
};
