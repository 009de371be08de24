/*
 * Keeps one child iterator for each open container on a stack, so the walk needs no recursion. A
 * container is yielded as it is pushed, and the following call descends into it. Call first()
 * before next(): until then the stack is empty and next() returns null.
 */
#include "dxf/DXFContainerRecursiveIterator.h"

#include "dxf/DXFContainer.h"
#include "dxf/DXFContainerIterator.h"

DXFContainerRecursiveIterator::DXFContainerRecursiveIterator(DXFContainer* root) : _pRoot(root) {}

DXFContainerRecursiveIterator::~DXFContainerRecursiveIterator() = default;

// The child list is copied here, when the container is yielded, so children added to it before the
// following next() are missed.
void DXFContainerRecursiveIterator::_push(DXFContainer* container)
{
    _pPending = container;
    _stack.push_back(std::make_unique<DXFContainerIterator>(container));
}

DXFModelItem* DXFContainerRecursiveIterator::first()
{
    _stack.clear();
    _pPending = nullptr;
    if (!_pRoot)
        return nullptr;
    _push(_pRoot);
    return _pRoot;
}

DXFModelItem* DXFContainerRecursiveIterator::currentItem() const
{
    if (_pPending)
        return _pPending;
    return _stack.empty() ? nullptr : _stack.back()->currentItem();
}

DXFModelItem* DXFContainerRecursiveIterator::next()
{
    if (_pPending) {
        // The pending container's children come next; an empty one is finished at once.
        _pPending = nullptr;
        while (!_stack.empty() && !_stack.back()->currentItem()) {
            _stack.pop_back();
            if (!_stack.empty())
                _stack.back()->next();
        }
    } else {
        // After a pop the loop advances the parent, which still stood on the finished container.
        while (!_stack.empty() && !_stack.back()->next())
            _stack.pop_back();
    }
    if (!_stack.empty())
        if (auto* container = dynamic_cast<DXFContainer*>(_stack.back()->currentItem()))
            _push(container);
    return currentItem();
}
