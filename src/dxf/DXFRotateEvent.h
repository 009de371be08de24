// An item turned about a centre by an angle in radians.
#pragma once

#include "curves/DoublePoint.h"
#include "dxf/DXFUndoEvent.h"

class DXFModelItem;
class DXFRotateEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5552; // "UR"
    static constexpr unsigned short kVersion = 1;

    DXFRotateEvent() = default;
    DXFRotateEvent(DXFModelItem* item, DoublePoint center, double angle, bool stepEnd);

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    QList<DXFModelItem*> items() const override;

private:
    DXFModelItem* _pItem = nullptr;
    DoublePoint _center;
    double _angle = 0;
};
