// An item mirrored about the line x = value (axis 0) or y = value (axis 1); a mirror is its
// own inverse.
#pragma once

#include "curves/DoublePoint.h"
#include "dxf/DXFUndoEvent.h"

class DXFModelItem;
class DXFFlipEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5546; // "UF"
    static constexpr unsigned short kVersion = 2;

    DXFFlipEvent() = default;
    DXFFlipEvent(DXFModelItem* item, double value, DoublePoint::Axis axis, bool stepEnd);

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    QList<DXFModelItem*> items() const override;

private:
    DXFModelItem* _pItem = nullptr;
    double _value = 0;
    DoublePoint::Axis _axis = DoublePoint::X;
};
