// A shape taken out of the tree by an edit; while the removal is in effect the event owns it.
#pragma once

#include "dxf/DXFItemLifeEvent.h"

class DXFDeleteShapeEvent : public DXFItemLifeEvent<DXFShape> {
public:
    static constexpr unsigned short kMagic = 0x4453; // "DS"
    static constexpr unsigned short kVersion = 1;

    DXFDeleteShapeEvent() : DXFItemLifeEvent(kMagic, kVersion, false) {}
    DXFDeleteShapeEvent(DXFModel* model, DXFShape* shape, bool stepEnd)
        : DXFItemLifeEvent(kMagic, kVersion, false, model, shape, stepEnd)
    {}
};
