// The carving as constraint copying sees it: its listed vertices and the
// centres of their arcs.
#include "constraints/VertexCarving.h"

#include "constraints/CenterPt.h"

int VertexCarving::pointCount() const
{
    return static_cast<int>(const_cast<VertexCarving*>(this)->vertices().size());
}

ConsPoint* VertexCarving::pointAt(int index) const
{
    const QList<Vertex*>& list = const_cast<VertexCarving*>(this)->vertices();
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

ConsPoint* VertexCarving::arcCentreAt(int index) const
{
    const QList<Vertex*>& list = const_cast<VertexCarving*>(this)->vertices();
    if (index < 0 || index >= list.size())
        return nullptr;
    const Vertex* v = list[index];
    return v->form == Vertex::ArcForm ? v->centerPt : nullptr;
}
