// Walks a whole workspace: the unassigned list and everything below it, the deleted list and
// everything below it, then each board followed by everything below it.
#pragma once

#include "dxf/DXFModelIterator.h"

#include <memory>

class DXFConcreteModelIterator;
class DXFContainerRecursiveIterator;

class DXFFullModelIterator : public DXFModelIterator {
public:
    // Takes the top-level walk over.
    explicit DXFFullModelIterator(DXFConcreteModelIterator* topLevel);
    ~DXFFullModelIterator() override;

    DXFModelItem* first() override;
    DXFModelItem* next() override;
    DXFModelItem* isValid() const override { return currentItem(); }
    DXFModelItem* currentItem() const override;

private:
    // A recursive walk over the top-level walk's current item, when it is a container.
    void _startInner();

    std::unique_ptr<DXFConcreteModelIterator> _pTopLevel;
    std::unique_ptr<DXFContainerRecursiveIterator> _pInner;
};
