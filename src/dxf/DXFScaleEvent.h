// The whole workspace scaled by a factor; a step of its own.
#pragma once

#include "dxf/DXFUndoEvent.h"

class DXFModel;

class DXFScaleEvent : public DXFUndoEvent {
public:
    static constexpr unsigned short kMagic = 0x5343; // "SC"
    static constexpr unsigned short kVersion = 1;

    DXFScaleEvent() = default;
    DXFScaleEvent(DXFModel* model, double factor, bool stepEnd);

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    void execUndo() override;
    void execRedo() override;
    DXFModel* model() const override { return _pModel; }

private:
    DXFModel* _pModel = nullptr;
    double _factor = 0;
};
