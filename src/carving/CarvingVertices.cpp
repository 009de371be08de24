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

Vertex* Carving::addVertex(double x, double y, Vertex::Type type, Vertex::Form form, Vertex::Intersect join,
                           Vertex* after)
{
    auto* v = new Vertex(this, type, x, y);
    v->form = form;
    v->join = join;
    const int at = after ? static_cast<int>(_vertices.indexOf(after)) + 1 : -1;
    const bool record = _board && _board->undoHistory();
    if (!v->insert(at, record, true, true)) {
        delete v;
        return nullptr;
    }
    return v;
}

void Carving::addMidpoint(Vertex* a, Vertex* b)
{
    // A segment has one midpoint; figures read from other programs get none.
    if (importedOutline || !a || !b || (a->midpoint && a->midpoint->inList))
        return;
    Undo* history = _board ? _board->undoHistory() : nullptr;
    auto* m = new Vertex(this, Vertex::MidPoint, (a->ConsPoint::x + b->ConsPoint::x) / 2,
                         (a->ConsPoint::y + b->ConsPoint::y) / 2);
    m->prevLink = a;
    m->nextLink = b;
    a->midpoint = m;
    m->insert(-1, history != nullptr, false, true);
    (new MidpointCons(m, a, b, history))->activate(SolveThorough, history);
}

bool Carving::rmVertex(Vertex* v)
{
    if (v->prevLink && v->prevLink->midpoint == v)
        v->prevLink->midpoint = nullptr;
    return v->remove(_board != nullptr, true, true);
}

bool Carving::delVertex(Vertex* v)
{
    return v->remove(_board != nullptr, true, true);
}

bool Carving::mvVertex(Vertex* v, VertexCarving* target, Vertex* anchor)
{
    if (!v->remove(true, true, false))
        return false;
    if (!v->reparent(target))
        return false;
    const int at = anchor ? static_cast<int>(target->vertices().indexOf(anchor)) + 1 : -1;
    return v->insert(at, true, true, false);
}

// Links the outline points in list order, round when the outline is closed;
// midpoints keep the ends they were given.
void Carving::updateVertices(bool)
{
    QList<Vertex*> outline;
    for (Vertex* v : std::as_const(_vertices))
        if (v->vertexType == Vertex::OutlinePoint)
            outline.append(v);
    const bool round = (closed || autoClose) && outline.size() > 1;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        outline[i]->prevLink = i > 0 ? outline[i - 1] : (round ? outline.last() : nullptr);
        outline[i]->nextLink = i + 1 < outline.size() ? outline[i + 1] : (round ? outline.first() : nullptr);
    }
}

void Carving::setAutoClose(bool close)
{
    if (autoClose == close)
        return;
    autoClose = close;
    updateVertices(false);
    setDirty();
}

bool Carving::remove(bool recordUndo)
{
    return CarvingNode::remove(recordUndo);
}

bool Carving::recenter()
{
    return true;
}

void Carving::calcBezier()
{
}

bool Carving::distanceAtPoint(double, double, int*)
{
    return false;
}

bool Carving::closest(double, double, int*)
{
    return false;
}

Cut* Carving::makeCut()
{
    return new Cut(this, nullptr, 0, 0, 0, 0);
}

bool Carving::saveCut(const Cut*, Fio* fio) const
{
    fio->setError(QStringLiteral("Cut records cannot be written yet"));
    return false;
}

Cut* Carving::loadCut(Fio* fio)
{
    fio->setError(QStringLiteral("Cut records cannot be read yet"));
    return nullptr;
}
