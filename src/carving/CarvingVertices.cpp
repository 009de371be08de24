// The carving's vertex list as vertices and constraint code use it: list
// edits with undo, linking, extent and the cut of a distance point.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingPocketData.h"
#include "carving/Cut.h"

#include "constraints/MidpointCons.h"
#include "core/Fio.h"

Vertex* Carving::first(Vertex::Type type) const
{
    for (Vertex* v : _vertices)
        if (v->vertexType == type)
            return v;
    return nullptr;
}

Vertex* Carving::last(Vertex::Type type) const
{
    for (qsizetype i = _vertices.size() - 1; i >= 0; --i)
        if (_vertices[i]->vertexType == type)
            return _vertices[i];
    return nullptr;
}

bool Carving::closest(double x, double y, int* distance)
{
    return distanceAtPoint(x, y, distance);
}

Cut* Carving::makeCut()
{
    Cut* cut = new Cut(this, nullptr, 0, 0, 0, 0);
    ownCuts.insert(cut);
    return cut;
}

bool Carving::saveCut(const Cut* cut, Fio* fio) const
{
    return cut->save(fio);
}

Cut* Carving::loadCut(Fio* fio)
{
    // A cut found by its tag may be another carving's (a mirror image shares
    // its source's); only one read for this carving becomes its own, and so
    // does the mate read inside its record, whose point may never follow.
    Cut* cut = Cut::load(fio, this);
    for (Cut* c = cut; c && c->carving == this && c != defaultCut && !ownCuts.contains(c); c = c->mate)
        ownCuts.insert(c);
    return cut;
}
