// A stack of intrusive list items (head and count, newest first): the
// firmware's listener lists and free pools.
#pragma once

#include "machine/firmware/LinkedListItem.h"

class LinkedListStack {
public:
    LinkedListStack() = default;
    LinkedListStack(const LinkedListStack&) = delete;
    LinkedListStack& operator=(const LinkedListStack&) = delete;

    // Links the item at the head. The item must not be in a list.
    void push(LinkedListItem* item);
    // Unlinks and returns the head (its link cleared), or null.
    LinkedListItem* pop();
    LinkedListItem* head() const { return _head; }
    unsigned count() const { return _count; }
    bool isEmpty() const { return _head == nullptr; }
    bool contains(const LinkedListItem* item) const;
    // Unlinks the item wherever it is and clears its link; false when it is
    // not in the stack.
    bool remove(LinkedListItem* item);

private:
    LinkedListItem* _head = nullptr;
    unsigned _count = 0;
};

// The same stack over one item type.
template<class T>
class LinkedListStackTemplated : public LinkedListStack {
public:
    void push(T* item) { LinkedListStack::push(item); }
    T* pop() { return static_cast<T*>(LinkedListStack::pop()); }
    T* head() const { return static_cast<T*>(LinkedListStack::head()); }
    static T* next(const T* item) { return static_cast<T*>(item->getNext()); }
};
