// Arc centres: construction and change notification.
#include "constraints/CenterPt.h"

#include "constraints/VertexCarving.h"

Vertex::CenterPt::CenterPt(Vertex* o, double px, double py) : ConsPoint(px, py, false), owner(o)
{
    className = "CenterPt";
    outTangent.setReadOnly(true, nullptr);
    inTangent.setReadOnly(true, nullptr);
    setSticky(true, nullptr);
}

Vertex::CenterPt::~CenterPt() = default;

void Vertex::CenterPt::changed() const
{
    VertexCarving* c = owner ? owner->carving : nullptr;
    if (!c)
        return;
    c->setDirty();
    for (const VertexCarving::Sibling& s : c->siblings())
        if (s.carving)
            s.carving->setDirty();
}
