// Walks a container and everything below it depth first: every container before its
// children, children in list order, the root itself first.
#pragma once

#include "dxf/DXFModelIterator.h"

#include <memory>
#include <vector>

class DXFContainer;
class DXFContainerIterator;

class DXFContainerRecursiveIterator : public DXFModelIterator {
public:
    explicit DXFContainerRecursiveIterator(DXFContainer* root);
    ~DXFContainerRecursiveIterator() override;

    DXFModelItem* first() override;
    DXFModelItem* next() override;
    DXFModelItem* isValid() const override { return currentItem(); }
    DXFModelItem* currentItem() const override;

private:
    void _push(DXFContainer* container);

    DXFContainer* _pRoot;
    // Innermost last.
    std::vector<std::unique_ptr<DXFContainerIterator>> _stack;
    // The container just yielded, whose children come next.
    DXFContainer* _pPending = nullptr;
};
