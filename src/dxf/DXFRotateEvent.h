// An item turned about a centre by an angle in radians.
#pragma once

#include "curves/DoublePoint.h"
#include "dxf/DXFUndoEvent.h"

class DXFModelItem;

class DXFRotateEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5552; // "UR"

    DXFRotateEvent(DXFModelItem* item, DoublePoint center, double angle, bool stepEnd);

    void execUndo() override;
    void execRedo() override;

private:
    DXFModelItem* _pItem;
    DoublePoint _center;
    double _angle;
};
