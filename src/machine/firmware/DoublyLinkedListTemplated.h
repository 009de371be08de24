// A doubly linked list of intrusive items in order (front to back): the
// velocity planner's planned points, which it takes from the front when
// emitting and from the back when re-planning. T has getNext/setNext
// (LinkedListItem) and getPrev/setPrev.
#pragma once

template<class T>
class DoublyLinkedListTemplated {
public:
    DoublyLinkedListTemplated() = default;
    DoublyLinkedListTemplated(const DoublyLinkedListTemplated&) = delete;
    DoublyLinkedListTemplated& operator=(const DoublyLinkedListTemplated&) = delete;

    void pushBack(T* item)
    {
        item->setNext(nullptr);
        item->setPrev(_back);
        if (_back)
            _back->setNext(item);
        else
            _front = item;
        _back = item;
        ++_count;
    }

    // Unlinks and returns the front item (links cleared), or null.
    T* popFront()
    {
        T* item = _front;
        if (!item)
            return nullptr;
        _front = static_cast<T*>(item->getNext());
        if (_front)
            _front->setPrev(nullptr);
        else
            _back = nullptr;
        item->setNext(nullptr);
        --_count;
        return item;
    }

    T* popBack()
    {
        T* item = _back;
        if (!item)
            return nullptr;
        _back = item->getPrev();
        if (_back)
            _back->setNext(nullptr);
        else
            _front = nullptr;
        item->setPrev(nullptr);
        --_count;
        return item;
    }

    T* front() const { return _front; }
    T* back() const { return _back; }
    unsigned count() const { return _count; }
    bool isEmpty() const { return _count == 0; }

private:
    T* _front = nullptr;
    T* _back = nullptr;
    unsigned _count = 0;
};
