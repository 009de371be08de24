// A group taken out of the tree by an edit; while the removal is in effect the event owns it.
#pragma once

#include "dxf/DXFItemLifeEvent.h"

class DXFDeleteGroupEvent : public DXFItemLifeEvent<DXFGroup> {
public:
    static constexpr unsigned short kMagic = 0x4447; // "DG"
    static constexpr unsigned short kVersion = 1;

    DXFDeleteGroupEvent() : DXFItemLifeEvent(kMagic, kVersion, false) {}
    DXFDeleteGroupEvent(DXFModel* model, DXFGroup* group, bool stepEnd)
        : DXFItemLifeEvent(kMagic, kVersion, false, model, group, stepEnd)
    {}
};
