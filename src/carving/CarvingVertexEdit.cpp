// Editing a carving's outline vertices: adding, deleting, moving and
// reordering them, their midpoints, closing and opening the outline and
// rounding corners. Every member of a mirror family keeps the same vertices
// at the same list indices: copies hand their edits to the family's master,
// which repeats them in every member. Compound edits undo back to their own
// check point when they fail, so a refused edit leaves no trace.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"
#include "carving/Cut.h"

#include "constraints/ConsValue.h"
#include "constraints/EditCheckPoint.h"
#include "constraints/MidpointCons.h"
#include "constraints/SineCons.h"
#include "constraints/SpiralCons.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

#include <cmath>

namespace {

using CarvingMeasure::DimTolerance;

// Edits outlines as an ordered vertex list with links derived from it. The list holds outline
// points, distance points and midpoints together; each of the first two kinds is chained through
// prevLink and nextLink, while a midpoint hangs on the vertex that starts its piece. A piece takes
// its form from that start vertex. Edits that begin on a copy are mostly passed to the master by
// index and the result is looked up by the same index, so an insertion or removal must reach each
// member at the same place.
Vertex* atIndex(const Carving* c, int index)
{
    const QList<Vertex*>& list = c->vertices();
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

} // namespace

// Null without a board. Callers turn that into their record flag, so an outline on no board is
// edited without undo events.
Undo* Carving::history() const
{
    return _board ? _board->undoHistory() : nullptr;
}

// Gives the carving itself when it heads its family, which is why callers compare the result with
// this before handing an edit on.
Carving* Carving::familyMaster() const
{
    return of(master());
}

// Gives each sibling a mirrored image of v at the same index. An image whose insertion is refused
// belongs to no list and is deleted here.
void Carving::insertImages(Vertex* v, int index)
{
    const bool record = history() != nullptr;
    for (const Sibling& s : siblings()) {
        auto* image = new Vertex(s.carving, v, s.mirror, nullptr, nullptr);
        if (!image->insert(index, record, true, true))
            delete image;
    }
}

// ---- Adding ----

Vertex* Carving::addVertex(double x, double y, Vertex::Type type, Vertex::Form form, Vertex::Intersect join,
                           Vertex* before)
{
    // A copy maps the point into the master's coordinates, has the vertex made there and returns
    // its own image of it. A point that cannot be mapped back is refused before anything changes.
    if (_master) {
        const Sibling top = master();
        Carving* m = of(top);
        const D<double> p = mapToSibling(top, x, y);
        if (!p.zero)
            return nullptr;
        Vertex* mb = before ? atIndex(m, before->index()) : nullptr;
        Vertex* made = m->addVertex(p.dx, p.dy, type, form, join, mb);
        return made ? atIndex(this, made->index()) : nullptr;
    }
    // A midpoint is no place in the outline, so inserting before one means inserting before the
    // outline vertex that ends its piece.
    if (before && before->vertexType == Vertex::MidPoint)
        before = before->nextLink;
    const qsizetype found = before ? _vertices.indexOf(before) : -1;
    const int index = static_cast<int>(found);
    Undo* h = history();

    // Carvings other than vector outlines have no pieces to refit: the vertex goes in with its
    // form and join set directly, without midpoints or recentring.
    if (_carvingType != VectorOutline) {
        auto* v = new Vertex(this, type, x, y);
        v->form = form;
        v->join = join;
        insertImages(v, index);
        if (!v->insert(index, h != nullptr, true, true)) {
            delete v;
            return nullptr;
        }
        return v;
    }

    EditCheckPoint checkPoint(h);
    auto* v = new Vertex(this, type, x, y);
    v->form = form;
    v->join = join;
    insertImages(v, index);
    if (!v->insert(index, h != nullptr, true, true)) {
        delete v;
        checkPoint.rollBack();
        return nullptr;
    }
    // A refused form is only remembered here. The later steps still run, and the single test at
    // the end takes the whole edit back.
    bool formAccepted = true;
    if (type == Vertex::OutlinePoint) {
        formAccepted = v->_setForm(form, true);
        v->_setIntersect(join, true);
        Vertex* p = v->prevLink;
        // Handles are offsets from their vertex. With the previous vertex at (0, 0) and the new
        // one at (300, 0), the incoming handle becomes (-100, 0).
        if (form == Vertex::BezierForm && p && v->prevHandle) {
            // A third of the way back to the previous vertex, as drawing
            // tools without a Bezier tool of their own place it.
            ConsPoint::moveToXY(v->prevHandle, (p->ConsPoint::x - x) / 3, (p->ConsPoint::y - y) / 3, SolveThorough, h);
            // The previous vertex's outgoing handle counts as unset when it is missing or has zero
            // length; only then is it fitted to a tangent join, so a handle already drawn out
            // keeps its shape.
            const bool zeroOut = !p->nextHandle || (p->nextHandle->x == 0 && p->nextHandle->y == 0);
            if (p->join == Vertex::TangentJoin && zeroOut)
                p->fixBezierTangent();
        }
    }
    Vertex* p = v->prevLink;
    Vertex* n = v->nextLink;
    // The old midpoint of p stood for the piece from p to n, which v has just split. It must go
    // first, since makeMidpoint would otherwise hand it back instead of making one for p to v.
    if (p && n && p != n && p->midpoint && p->midpoint->inList)
        rmVertex(p->midpoint);
    if (p && p->form == Vertex::ArcForm && p->hasCenter()) {
        const D<double> c = p->center();
        p->setCenter(c.dx, c.dy, true, nullptr, false);
    }
    if (!importedOutline) {
        // Both halves get their own midpoint, except Bezier pieces. The half before v goes by the
        // form of p, the half after it by the form of v.
        if (p && p->form != Vertex::BezierForm)
            addMidpoint(p, v);
        if (n && v->form != Vertex::BezierForm)
            addMidpoint(v, n);
    }
    if (!formAccepted || !recenter())
        return checkPoint.rollBack(), nullptr;
    return v;
}

Vertex* Carving::addVertex(Vertex::Type type, int permyriad)
{
    Carving* m = familyMaster();
    if (m != this) {
        Vertex* made = m->addVertex(type, permyriad);
        return made ? atIndex(this, made->index()) : nullptr;
    }
    double x = 0, y = 0;
    Vertex* before = nullptr;
    Vertex* after = nullptr;
    if (!pointAtDistance(permyriad, &x, &y, &before, &after, Vertex::OutlinePoint))
        return nullptr;
    // A distance point goes into the master first and is copied to the siblings only once it is
    // accepted, so a refusal leaves nothing to take back.
    if (type == Vertex::DistancePoint) {
        auto* v = new Vertex(this, Vertex::DistancePoint, permyriad);
        const int index = after ? after->index() : -1;
        if (!v->insert(index, history() != nullptr, true, true)) {
            delete v;
            return nullptr;
        }
        insertImages(v, index);
        return v;
    }
    // The new outline point takes the form and join of the vertex before it, so both halves of a
    // split piece keep its form. It goes in ahead of the vertex that ended the piece.
    if (type == Vertex::OutlinePoint)
        return addVertex(x, y, Vertex::OutlinePoint, before ? before->form : Vertex::LineForm,
                         before ? before->join : Vertex::PlainJoin, after);
    return nullptr;
}

void Carving::addMidpoint(Vertex* start, Vertex* end)
{
    makeMidpoint(start, end);
}

// Returns the piece's midpoint, making it only if there is none in the list, so repeated calls do
// not add duplicates. A copy asks the master and picks its own image by index.
Vertex* Carving::makeMidpoint(Vertex* start, Vertex* end)
{
    if (!start || !end || start == end)
        return nullptr;
    if (start->midpoint && start->midpoint->inList)
        return start->midpoint;
    Carving* m = familyMaster();
    if (m != this) {
        Vertex* made = m->makeMidpoint(atIndex(m, start->index()), atIndex(m, end->index()));
        return made ? atIndex(this, made->index()) : nullptr;
    }
    // Figures read from other programs get none.
    if (importedOutline || !start->hasMidpoint())
        return nullptr;
    Undo* h = history();
    const bool spiral = start->form == Vertex::SpiralForm;
    // A spiral's midpoint starts on its start vertex, the others halfway: between (100, 0) and
    // (200, 50) it lands on (150, 25).
    const double px = spiral ? start->ConsPoint::x : (start->ConsPoint::x + end->ConsPoint::x) / 2;
    const double py = spiral ? start->ConsPoint::y : (start->ConsPoint::y + end->ConsPoint::y) / 2;
    auto* mid = new Vertex(this, Vertex::MidPoint, px, py);
    // These links are set by hand because updateVertices leaves a midpoint's own links alone and
    // relies on prevLink to find the vertex it hangs on.
    mid->prevLink = start;
    mid->nextLink = end;
    start->midpoint = mid;
    mid->insert(-1, h != nullptr, false, true);
    const double inch = _board ? _board->unitsPerInch() : 128.0;
    // Missing sizes default to one inch, or 128 units without a board; existing ones are kept. The
    // constraints from the start and from the end share the same values, so both halves of the
    // wave follow one setting.
    if (start->form == Vertex::SineForm) {
        if (!start->amplitudeVar)
            start->amplitudeVar = ConsValue::global(inch, false);
        if (!start->wavelengthVar)
            start->wavelengthVar = ConsValue::global(inch, false);
        (new SineCons(start, mid, start->amplitudeVar, start->wavelengthVar, h))->activate(SolveInteractive, h);
        (new SineCons(end, mid, start->amplitudeVar, start->wavelengthVar, h))->activate(SolveInteractive, h);
    } else if (spiral) {
        if (!start->amplitudeVar)
            start->amplitudeVar = ConsValue::global(inch / 2, false);
        (new SpiralCons(start, mid, start->amplitudeVar, h))->activate(SolveInteractive, h);
        (new SpiralCons(end, mid, start->amplitudeVar, h))->activate(SolveInteractive, h);
    } else {
        (new MidpointCons(mid, start, end, nullptr))->activate(SolveThorough, nullptr);
    }
    // Images are made after the constraints are active, so they are built from the midpoint as it
    // then stands.
    for (const Sibling& s : siblings()) {
        auto* image = new Vertex(s.carving, mid, s.mirror, nullptr, nullptr);
        if (!image->insert(-1, h != nullptr, true, true))
            delete image;
    }
    return mid;
}

// ---- Links ----

void Carving::updateVertices(bool checkCentres)
{
    // Rebuilds the links from list order, one chain per vertex type. For outline point A, distance
    // point D and outline point B in that order, A and B are linked to each other and D has no
    // neighbour.
    QHash<int, Vertex*> lastOf;
    QHash<int, Vertex*> firstOf;
    for (Vertex* v : std::as_const(_vertices)) {
        if (v->vertexType == Vertex::MidPoint)
            continue;
        v->nextLink = nullptr;
        v->midpoint = nullptr;
        Vertex* before = lastOf.value(v->vertexType);
        v->prevLink = before;
        if (before)
            before->nextLink = v;
        else
            firstOf.insert(v->vertexType, v);
        lastOf.insert(v->vertexType, v);
    }
    // Figures closed by construction (circles and ovals) are rings too.
    if (autoClose || closed) {
        for (auto it = firstOf.cbegin(); it != firstOf.cend(); ++it) {
            Vertex* first = it.value();
            Vertex* last = lastOf.value(it.key());
            // A lone vertex is not linked to itself, so code walking a ring does not meet a ring
            // of one.
            if (first != last) {
                first->prevLink = last;
                last->nextLink = first;
            }
        }
    }
    // The first pass cleared the midpoint pointers, so they are restored from the midpoints' own
    // prevLink. Midpoints hanging on another carving's vertex are passed over.
    for (Vertex* v : std::as_const(_vertices))
        if (v->vertexType == Vertex::MidPoint && v->prevLink && v->prevLink->carving == this)
            v->prevLink->midpoint = v;
    if (checkCentres && !_master)
        for (Vertex* v : std::as_const(_vertices))
            v->chkCenter(true);
}

// Does the work of updateVertices for one changed vertex, touching only its neighbours. Whenever
// the links at hand cannot be relied on, it falls back to the full rebuild.
void Carving::relinkAround(Vertex* v, bool inserted, bool checkCentres)
{
    if (!v || v->carving != this) {
        updateVertices(checkCentres);
        return;
    }
    if (v->vertexType == Vertex::MidPoint) {
        // Midpoints are in no chain: only the pointer of the vertex they
        // follow changes.
        if (v->prevLink && v->prevLink->carving == this) {
            if (inserted)
                v->prevLink->midpoint = v;
            else if (v->prevLink->midpoint == v)
                v->prevLink->midpoint = nullptr;
        }
        return;
    }
    const bool ring = autoClose || closed;
    Vertex* p = nullptr;
    Vertex* n = nullptr;
    if (inserted) {
        const qsizetype at = _vertices.indexOf(v);
        if (at < 0) {
            updateVertices(checkCentres);
            return;
        }
        const qsizetype count = _vertices.size();
        const auto sameKind = [v](const Vertex* w) {
            return w != v && w->vertexType == v->vertexType;
        };
        // The nearest vertex of its kind before it, and after it; in a ring
        // the search goes on round the other end.
        for (qsizetype k = 1; k < count && !p; ++k) {
            // In a ring the index wraps: with four vertices and v at 0, the first step back gives
            // -1, which becomes 3. In an open outline the search stops at the end and leaves that
            // link null.
            const qsizetype j = at - k;
            if (j < 0 && !ring)
                break;
            Vertex* w = _vertices[(j + count) % count];
            if (sameKind(w))
                p = w;
        }
        for (qsizetype k = 1; k < count && !n; ++k) {
            const qsizetype j = at + k;
            if (j >= count && !ring)
                break;
            Vertex* w = _vertices[j % count];
            if (sameKind(w))
                n = w;
        }
        v->midpoint = nullptr;
        v->prevLink = p;
        v->nextLink = n;
        if (p)
            p->nextLink = v;
        if (n)
            n->prevLink = v;
    } else {
        // A removed vertex still carries its old links, which tell where the gap is. If one points
        // to itself or to a vertex no longer in the list, they are stale and everything is
        // relinked.
        p = v->prevLink;
        n = v->nextLink;
        if (p == v || n == v || (p && !p->inList) || (n && !n->inList)) {
            updateVertices(checkCentres);
            return;
        }
        if (p && p == n) {
            // One of its kind left: no ring of one.
            p->prevLink = p->nextLink = nullptr;
        } else {
            if (p)
                p->nextLink = n;
            if (n)
                n->prevLink = p;
        }
    }
    // Centres are checked after the links are settled, and only on the master. A vertex just
    // removed is skipped by the inList test.
    if (checkCentres && !_master)
        for (Vertex* w : {p, v, n})
            if (w && w->inList)
                w->chkCenter(true);
}

int Carving::lineCount() const
{
    if (_carvingType != VectorOutline)
        return 0;
    int n = 0;
    for (const Vertex* v : _vertices)
        n += v->vertexType == Vertex::OutlinePoint;
    if (n == 0)
        return 0;
    // Four outline points give three lines when open and four when closed, the extra one running
    // from the last point back to the first.
    return autoClose ? n : n - 1;
}

// ---- Removing and moving ----

bool Carving::rmVertex(Vertex* v)
{
    // The index is read before the removal, because the siblings' images are found by it
    // afterwards.
    const int index = v->index();
    if (v->vertexType == Vertex::MidPoint && v->prevLink && v->prevLink->midpoint == v)
        v->prevLink->midpoint = nullptr;
    const bool record = _board != nullptr;
    if (!v->remove(record, true, true))
        return false;
    for (const Sibling& s : siblings()) {
        Vertex* image = atIndex(of(s), index);
        if (!image)
            continue;
        if (image->vertexType == Vertex::MidPoint && image->prevLink && image->prevLink->midpoint == image)
            image->prevLink->midpoint = nullptr;
        image->remove(record, true, true);
    }
    return true;
}

// Removing an outline point joins its neighbours with one new piece; removing a distance point
// leaves the outline as it is. Midpoints are refused, as they go only with their piece.
bool Carving::delVertex(Vertex* v)
{
    if (!v || v->carving != this || !v->inList)
        return false;
    Carving* m = familyMaster();
    if (m != this) {
        Vertex* mv = atIndex(m, v->index());
        return mv && mv->carving == m && m->delVertex(mv);
    }
    if (v->vertexType == Vertex::OutlinePoint && _carvingType == VectorOutline) {
        EditCheckPoint checkPoint(history());
        // The neighbours are noted before the removals, which change the links. Both pieces
        // touching v lose their midpoints before v itself goes.
        Vertex* p = v->prevLink;
        Vertex* following = v->nextLink;
        if (v->midpoint && v->midpoint->inList)
            rmVertex(v->midpoint);
        if (p && p->midpoint && p->midpoint->inList)
            rmVertex(p->midpoint);
        if (!rmVertex(v))
            return checkPoint.rollBack();
        // The joined piece takes the form of p, so a Bezier gets no midpoint. Nor does a piece
        // without two distinct ends, as when a ring of two loses one.
        if (p && p->form != Vertex::BezierForm && following && following != v && following != p)
            addMidpoint(p, following);
        if (!recenter())
            return checkPoint.rollBack();
        return true;
    }
    if (v->vertexType == Vertex::DistancePoint) {
        // The current cut falls back to the default before its point goes, so it does not stay on
        // the cut of a removed vertex.
        if (currentCut && currentCut == v->cut)
            currentCut = defaultCut;
        return rmVertex(v);
    }
    return false;
}

bool Carving::mvVertex(Vertex* v, VertexCarving* target, Vertex* before)
{
    auto* t = static_cast<Carving*>(target);
    // What reparenting refuses is refused before anything is removed: a
    // refusal half-way would leave the vertex in neither carving.
    if (!v || !t || v->carving != this || !v->inList || t->_carvingType != _carvingType || t->_board != _board)
        return false;
    // A point's own cut (a distance point's, with its mate) belongs to this
    // carving and is freed with it: the point cannot leave without it.
    if (v->cut && v->cut->carving == this && v->cut != defaultCut)
        return false;
    EditCheckPoint checkPoint(history());
    const int index = v->index();
    if (!v->remove(true, true, false))
        return false;
    for (const Sibling& s : siblings())
        if (Vertex* image = atIndex(of(s), index))
            image->remove(true, true, true);
    if (!v->reparent(t))
        return checkPoint.rollBack();
    // The position is looked up after v has left its old list, so the index fits the target list
    // as it now stands.
    const int at = before ? static_cast<int>(t->_vertices.indexOf(before)) : -1;
    // When the target is a copy, v itself goes into that copy. The master gets an image mapped
    // from v, and the other members get images of the master's image; the target is skipped there,
    // or it would hold the point twice.
    if (t->_master) {
        const Sibling top = t->master();
        Carving* m = of(top);
        auto* image = new Vertex(m, v, top.mirror, nullptr, nullptr);
        for (const Sibling& s : m->siblings()) {
            if (s.carving == t)
                continue;
            auto* other = new Vertex(s.carving, image, s.mirror, nullptr, nullptr);
            if (!other->insert(at, true, true, true))
                delete other;
        }
        if (!image->insert(at, true, true, true))
            delete image;
    } else {
        t->insertImages(v, at);
    }
    if (!v->insert(at, true, true, false))
        return checkPoint.rollBack();
    return true;
}

bool Carving::reorder(Vertex* v)
{
    Carving* m = familyMaster();
    if (m != this) {
        Vertex* mv = v ? atIndex(m, v->index()) : nullptr;
        return mv && m->reorder(mv);
    }
    // Only a closed outline can start at another vertex without changing its shape.
    if (!v || _carvingType != VectorOutline || !autoClose)
        return false;
    const int index = v->index();
    bool ok = _reorder(index);
    for (const Sibling& s : siblings()) {
        if (!ok)
            break;
        ok = of(s)->_reorder(index);
    }
    return ok;
}

bool Carving::_reorder(int index)
{
    Vertex* target = atIndex(this, index);
    if (!target)
        return false;
    // Collected first, because reinserting changes the list being walked. The vertices ahead of
    // the target move to the end in their old order: A B C D with target C becomes C D A B.
    QList<Vertex*> ahead;
    for (Vertex* v : std::as_const(_vertices)) {
        if (v == target)
            break;
        if (v->vertexType == Vertex::OutlinePoint)
            ahead.append(v);
    }
    for (Vertex* v : std::as_const(ahead))
        if (!v->reinsert(-1, true, true))
            return false;
    return true;
}

// ---- Closing ----

bool Carving::setAutoClose(bool close)
{
    Carving* m = familyMaster();
    if (m != this)
        return m->setAutoClose(close);
    if (_carvingType != VectorOutline || autoClose == close)
        return false;
    int weight = 0;
    Vertex* firstV = nullptr;
    Vertex* lastV = nullptr;
    for (Vertex* v : std::as_const(_vertices)) {
        if (v->vertexType != Vertex::OutlinePoint)
            continue;
        const bool arcWithCentre = v->form == Vertex::ArcForm && v->hasCenter();
        // A Bezier or an arc with a centre counts double because it can bound an area with one
        // other piece. Two straight pieces weigh 2 and are refused; an arc and a line weigh 3 and
        // may close.
        weight += (v->form == Vertex::BezierForm || arcWithCentre) ? 2 : 1;
        if (!firstV)
            firstV = v;
        lastV = v;
    }
    EditCheckPoint checkPoint(history());
    if (close) {
        // Two straight pieces' worth cannot enclose anything.
        if (weight <= 2)
            return checkPoint.rollBack();
        // The flag is set before relinking so that the last vertex is linked to the first and the
        // closing piece exists when its midpoint is made. Passing the weight test means there are
        // at least two outline points, so both ends are set here.
        autoClose = true;
        updateVertices(false);
        // Ends within half a unit of each other leave no real closing piece, so it gets no
        // midpoint.
        if (lastV->form != Vertex::BezierForm &&
            std::hypot(lastV->ConsPoint::x - firstV->ConsPoint::x, lastV->ConsPoint::y - firstV->ConsPoint::y) > 0.5)
            addMidpoint(lastV, firstV);
        recordEvent(new UndoEvent(this, AutoCloseEvent));
        setDirty();
    } else {
        setRegionState(false);
        // The closing piece's midpoint hangs on the last vertex and must go while the outline is
        // still a ring.
        if (firstV && lastV && firstV != lastV && lastV->midpoint && lastV->midpoint->inList)
            rmVertex(lastV->midpoint);
        autoClose = false;
        setDirty();
        recordEvent(new UndoEvent(this, AutoCloseEvent));
    }
    if (!recenter())
        return checkPoint.rollBack();
    updateVertices(true);
    // Midpoints were already added or removed across the family, so each sibling needs only its
    // flag, its undo event and fresh links.
    for (const Sibling& s : siblings()) {
        Carving* c = of(s);
        if (c->autoClose == autoClose)
            continue;
        c->recordEvent(new UndoEvent(c, AutoCloseEvent));
        c->autoClose = autoClose;
        c->setDirty();
        c->updateVertices(true);
    }
    return true;
}

void Carving::setRegionState(bool on)
{
    // Regions and their surfaces come with the region operations; an outline
    // that is opened simply stops being one.
    region = on;
}

// ---- Corners ----

Vertex* Carving::roundCorner(Vertex* v, double radius, Vertex::CornerStyle style)
{
    // Written as a negated comparison so that a radius that is not a number is refused as well.
    if (!v || v->vertexType != Vertex::OutlinePoint || style == 0 || !(radius >= 0.5))
        return nullptr;
    Vertex* p = v->prev(Vertex::OutlinePoint);
    Vertex* n = v->next(Vertex::OutlinePoint);
    // Both pieces meeting at the corner must be straight: the one from p takes its form from p,
    // the one to n from v. The neighbours must be two different vertices.
    if (!p || !n || p == n || p == v || n == v || p->form != Vertex::LineForm || v->form != Vertex::LineForm)
        return nullptr;
    const double cx = v->ConsPoint::x, cy = v->ConsPoint::y;
    const double ax = p->ConsPoint::x - cx, ay = p->ConsPoint::y - cy;
    const double bx = n->ConsPoint::x - cx, by = n->ConsPoint::y - cy;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la < 1 || lb < 1)
        return nullptr;
    const double uax = ax / la, uay = ay / la, ubx = bx / lb, uby = by / lb;
    // Half the angle between the two sides. Angles within 0.02 radians of a spike or of a straight
    // line are refused, which keeps the tangent and cosine used below away from zero.
    const double h = std::acos(std::clamp(uax * ubx + uay * uby, -1.0, 1.0)) / 2;
    if (h < 0.02 || h > 1.5507963267948965)
        return nullptr;
    // The distance from the corner to each tangent point. For a right angle it equals the radius,
    // but it stops at 49 percent of the shorter side, so roundings at both ends of a side cannot
    // overlap: sides of 100 and 60 with radius 40 give 29.4.
    const double t = std::min(0.49 * std::min(la, lb), radius / std::tan(h));

    // A refusal after the new vertex is in place undoes back to here.
    Undo* history = this->history();
    EditCheckPoint checkPoint(history);
    Vertex* added = addVertex(cx + t * ubx, cy + t * uby, Vertex::OutlinePoint, Vertex::LineForm,
                              Vertex::PlainJoin, n);
    if (!added)
        return checkPoint.rollBack(), nullptr;
    v->removeConstraints(history != nullptr);
    // The corner vertex moves back onto the side towards p, and the added one already lies on the
    // side towards n. The corner piece therefore starts at v, and v carries its form and style.
    v->ConsPoint::set(cx + t * uax, cy + t * uay, history);
    v->setCornerStyle(style);
    if (style == 2) {
        v->clrCenter(history != nullptr);
        if (!v->_setIntersect(Vertex::PlainJoin, true) || !v->_setForm(Vertex::LineForm, true))
            return checkPoint.rollBack(), nullptr;
    } else {
        if (!v->_setForm(Vertex::ArcForm, true))
            return checkPoint.rollBack(), nullptr;
        // The arc needs its end vertex linked before its centre is set. Centre checks wait until
        // the centre is in place.
        updateVertices(false);
        const double dx = uax + ubx, dy = uay + uby;
        const double dl = std::hypot(dx, dy);
        if (dl > 1e-6) {
            // Style 3 centres the arc on the old corner. The others centre it on the bisector: for
            // a right angle and t of 29.4 that is about 41.6 from the corner.
            const double ox = style == 3 ? cx : cx + t / std::cos(h) * dx / dl;
            const double oy = style == 3 ? cy : cy + t / std::cos(h) * dy / dl;
            v->setCenter(ox, oy, true, nullptr, false);
            const double a0 = std::atan2(v->ConsPoint::y - oy, v->ConsPoint::x - ox);
            const double a1 = std::atan2(added->ConsPoint::y - oy, added->ConsPoint::x - ox);
            // Adding 4 pi keeps the remainder positive. Going from angle 0 to -pi/2 gives 1.5 pi,
            // more than half a turn, so the arc is reversed to take the short way.
            const double sweep = std::fmod(a1 - a0 + 4 * M_PI, 2 * M_PI);
            v->reverseArc(sweep > M_PI);
        }
        if (style == 1) {
            v->_setIntersect(Vertex::TangentJoin, true);
            added->_setIntersect(Vertex::TangentJoin, true);
        }
    }
    updateVertices(true);
    setDirty();
    return v;
}

// Turns the corner piece back into one vertex. Lines with no clear crossing are refused before
// anything is changed.
bool Carving::unroundCorner(Vertex* v)
{
    if (!v || v->cornerStyle == 0)
        return false;
    Vertex* p = v->prev(Vertex::OutlinePoint);
    Vertex* n = v->next(Vertex::OutlinePoint);
    Vertex* n2 = n ? n->next(Vertex::OutlinePoint) : nullptr;
    if (!p || !n || !n2)
        return false;
    // The lines p-v and n2-n meet where the corner was.
    const double x1 = p->ConsPoint::x, y1 = p->ConsPoint::y, x2 = v->ConsPoint::x, y2 = v->ConsPoint::y;
    const double x3 = n2->ConsPoint::x, y3 = n2->ConsPoint::y, x4 = n->ConsPoint::x, y4 = n->ConsPoint::y;
    const double det = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (std::fabs(det) < 1e-9)
        return false;
    const double a = x1 * y2 - y1 * x2, b = x3 * y4 - y3 * x4;
    // With p (0, 0), v (80, 0), n (100, 20) and n2 (100, 100), the determinant is -6400 and the
    // lines cross at (100, 0).
    const double ix = (a * (x3 - x4) - (x1 - x2) * b) / det;
    const double iy = (a * (y3 - y4) - (y1 - y2) * b) / det;
    Undo* history = this->history();
    v->removeConstraints(history != nullptr);
    v->clrCenter(history != nullptr);
    v->_setIntersect(Vertex::PlainJoin, false);
    // The piece must be a line again before n is deleted, because delVertex builds the joined
    // piece to n2 from the form of v.
    v->_setForm(Vertex::LineForm, false);
    v->setCornerStyle(0);
    v->ConsPoint::set(ix, iy, history);
    delVertex(n);
    updateVertices(true);
    setDirty();
    return true;
}
