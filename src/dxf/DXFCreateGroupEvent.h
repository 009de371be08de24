// A group made by an edit; while the creation is undone the group is in no tree and the event
// owns it.
#pragma once

#include "dxf/DXFItemLifeEvent.h"

class DXFCreateGroupEvent : public DXFItemLifeEvent<DXFGroup> {
public:
    static constexpr unsigned short kMagic = 0x4347; // "CG"
    static constexpr unsigned short kVersion = 1;

    DXFCreateGroupEvent() : DXFItemLifeEvent(kMagic, kVersion, true) {}
    DXFCreateGroupEvent(DXFModel* model, DXFGroup* group, bool stepEnd)
        : DXFItemLifeEvent(kMagic, kVersion, true, model, group, stepEnd)
    {}
};
