// Changing the form of a segment and the join at a vertex: made on the master
// of a mirror family and repeated on every mirrored copy, and rolled back as a
// whole when the figure cannot be kept consistent.
#include "constraints/EditCheckPoint.h"
#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"

#include "core/Undo.h"
#include "core/UndoEv.h"

namespace {

// The vertex at the same index of every other member of the family.
template <class Fn> void forEachSibling(Vertex* m, int at, Fn fn)
{
    for (const VertexCarving::Sibling& s : m->carving->siblings()) {
        if (!s.carving)
            continue;
        QList<Vertex*>& list = s.carving->vertices();
        if (at >= 0 && at < list.size())
            fn(list[at], s.carving);
    }
}

// A join that the segments on both sides of the vertex still allow.
bool joinStillFits(const Vertex* v)
{
    if (!v->canIntersect())
        return false;
    if (v->join == Vertex::PlainJoin || v->join == Vertex::PathJoin)
        return true;
    return v->join == Vertex::TangentJoin && v->canIntersect(Vertex::TangentJoin);
}

} // namespace

bool Vertex::_setForm(Form newForm, bool validate)
{
    Vertex* m = masterVertex();
    if (!m)
        return false;
    if (validate && !m->canForm())
        return false;
    if (m->form == newForm)
        return true;

    Undo* h = m->history();
    EditCheckPoint cp(h);
    const int at = m->index();
    if (h)
        h->add(new UndoEv1<int>(m, 405, newForm - m->form), true);
    m->form = newForm;
    m->carving->setDirty();
    forEachSibling(m, at, [&](Vertex* v, VertexCarving* c) {
        if (h)
            h->add(new UndoEv1<int>(v, 405, newForm - v->form), true);
        v->form = newForm;
        c->setDirty();
    });
    if (!validate)
        return true;

    bool ok = true;
    if (newForm != ArcForm && m->hasCenter())
        ok = m->clrCenter(true);
    m->updateMidpoints(true);
    if (ok && !joinStillFits(m))
        ok = m->_setIntersect(PlainJoin, true);
    if (ok && m->prevLink && !m->prevLink->canIntersect(m->prevLink->join))
        ok = m->prevLink->_setIntersect(PlainJoin, true);
    if (ok && newForm == ArcForm)
        ok = m->fixArc();
    if (ok)
        m->fixControlPts();
    return ok ? true : cp.rollBack();
}

bool Vertex::_setIntersect(Intersect kind, bool validate)
{
    Vertex* m = masterVertex();
    if (!m)
        return false;
    if (validate && !m->canIntersect(kind))
        return false;
    if (m->join == kind)
        return true;

    Undo* h = m->history();
    EditCheckPoint cp(h);
    const int at = m->index();
    if (h)
        h->add(new UndoEv1<int>(m, 406, kind - m->join), true);
    m->join = kind;
    m->carving->setDirty();
    forEachSibling(m, at, [&](Vertex* v, VertexCarving* c) {
        if (h)
            h->add(new UndoEv1<int>(v, 406, kind - v->join), true);
        v->join = kind;
        c->setDirty();
    });
    if (!validate)
        return true;

    m->updateMidpoints(false);
    const bool prevBezier = m->prevLink && m->prevLink->form == BezierForm;
    if (kind == TangentJoin && (m->form == BezierForm || prevBezier))
        m->fixBezierTangent();
    bool ok = true;
    if (m->form == ArcForm && !m->fixArc())
        ok = false;
    else if (m->prevLink && m->prevLink->form == ArcForm && !m->prevLink->fixArc())
        ok = false;
    return ok ? true : cp.rollBack();
}
