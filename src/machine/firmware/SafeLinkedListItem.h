// A list item whose link is read and written under one process-wide mutex,
// for items that interrupt-level code on the machine walks. Under emulation
// the mutex excludes nothing (all firmware runs on one thread).
#pragma once

#include "machine/firmware/LinkedListItem.h"

class SafeLinkedListItem : public LinkedListItem {
public:
    LinkedListItem* getNext() const override;
    void setNext(LinkedListItem* next) override;
};
