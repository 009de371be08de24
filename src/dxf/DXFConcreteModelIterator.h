// Walks the top-level items of a workspace: the unassigned list, the deleted list, then every
// board in board order, as they were when the iterator was made.
#pragma once

#include "dxf/DXFModelIterator.h"

#include <QList>

class DXFConcreteModelIterator : public DXFModelIterator {
public:
    explicit DXFConcreteModelIterator(QList<DXFModelItem*> topLevelItems);

    DXFModelItem* first() override;
    DXFModelItem* next() override;
    DXFModelItem* isValid() const override { return _pCurrent; }
    DXFModelItem* currentItem() const override { return _pCurrent; }

private:
    QList<DXFModelItem*> _items;
    qsizetype _cursor = 0;
    DXFModelItem* _pCurrent = nullptr;
};
