// Walks one container's children, as they were when the iterator was made.
#pragma once

#include "dxf/DXFModelIterator.h"

#include <QList>

class DXFContainer;

class DXFContainerIterator : public DXFModelIterator {
public:
    // Positioned on the first child.
    explicit DXFContainerIterator(const DXFContainer* container);

    DXFModelItem* first() override;
    DXFModelItem* next() override;
    DXFModelItem* isValid() const override { return _pCurrent; }
    DXFModelItem* currentItem() const override { return _pCurrent; }

private:
    QList<DXFModelItem*> _items;
    qsizetype _cursor = 0;
    DXFModelItem* _pCurrent = nullptr;
};
