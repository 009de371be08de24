// An item mirrored about the line x = value (axis 0) or y = value (axis 1); a mirror is its
// own inverse.
#pragma once

#include "curves/DoublePoint.h"
#include "dxf/DXFUndoEvent.h"

class DXFModelItem;

class DXFFlipEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5546; // "UF"

    DXFFlipEvent(DXFModelItem* item, double value, DoublePoint::Axis axis, bool stepEnd);

    void execUndo() override;
    void execRedo() override;

private:
    DXFModelItem* _pItem;
    double _value;
    DoublePoint::Axis _axis;
};
