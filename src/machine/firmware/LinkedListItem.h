// The intrusive list item of the newer-line firmware: listeners, handlers,
// hooks and drivers carry their own link, so lists never allocate.
#pragma once

class LinkedListItem {
public:
    LinkedListItem() = default;
    LinkedListItem(const LinkedListItem&) = delete;
    LinkedListItem& operator=(const LinkedListItem&) = delete;

    virtual LinkedListItem* getNext() const { return _next; }
    virtual void setNext(LinkedListItem* next) { _next = next; }
    virtual ~LinkedListItem() = default;

private:
    LinkedListItem* _next = nullptr;
};
