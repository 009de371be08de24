// A shape made by an edit; while the creation is undone the shape is in no tree and the event
// owns it.
#pragma once

#include "dxf/DXFItemLifeEvent.h"

class DXFCreateShapeEvent : public DXFItemLifeEvent<DXFShape> {
public:
    static constexpr unsigned short kMagic = 0x4353; // "CS"
    static constexpr unsigned short kVersion = 1;

    DXFCreateShapeEvent() : DXFItemLifeEvent(kMagic, kVersion, true) {}
    DXFCreateShapeEvent(DXFModel* model, DXFShape* shape, bool stepEnd)
        : DXFItemLifeEvent(kMagic, kVersion, true, model, shape, stepEnd)
    {}
};
