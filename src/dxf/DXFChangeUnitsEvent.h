// The workspace's units changed (no geometry converted); a step of its own.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModel;

class DXFChangeUnitsEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x4355; // "CU"
    static constexpr unsigned short kVersion = 1;

    DXFChangeUnitsEvent() = default;
    DXFChangeUnitsEvent(DXFModel* model, int oldUnits, int newUnits, bool stepEnd);

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }

private:
    DXFModel* _pModel = nullptr;
    int _oldUnits = 0;
    int _newUnits = 0;
};
