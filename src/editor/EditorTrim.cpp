// Trim: the stretch of a figure's outline under the press, between its
// nearest crossings with the other selected figures and itself, is cut away;
// the rest stays as new open figures, joined again at coinciding ends when
// the main window asks for it. The older round figures are first rebuilt as
// ordinary outlines of four arcs.
#include "editor/BoardEditor.h"
#include "editor/EditorHost.h"
#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "core/Undo.h"
#include "paths/SmPath.h"

#include <cmath>

namespace {

// Four arcs about (cx, cy) with the radii, closed on the first point.
Carving* fourArcs(Carving* old, double cx, double cy, double rx, double ry)
{
    // The five points run right, bottom or top by the sign of ry, left, the opposite side, and
    // right again, so the last repeats the first. With centre (100, 50) and radii 30 and 20 they
    // are (130, 50), (100, 70), (70, 50), (100, 30), (130, 50). The first four get the centre, one
    // for each arc; the fifth only ends the last arc.
    auto* b = static_cast<Board*>(old->board());
    auto* c = new Carving(b, old->face(), Carving::VectorOutline);
    c->name = old->name;
    const double px[5] = {cx + rx, cx, cx - rx, cx, cx + rx};
    const double py[5] = {cy, cy + ry, cy, cy - ry, cy};
    QList<Vertex*> q;
    for (int i = 0; i < 5; ++i)
        q.append(c->addVertex(px[i], py[i], Vertex::OutlinePoint, Vertex::ArcForm, Vertex::PlainJoin, nullptr));
    c->updateVertices(false);
    for (int i = 0; i < 4; ++i)
        if (q[i])
            q[i]->setCenter(cx, cy, true, nullptr, true);
    c->updateVertices(true);
    return c;
}

// The new figure takes the old one's place at the top of the face.
Carving* takeOver(Carving* made, Carving* old)
{
    // The old figure is deselected as well as removed because doTrim afterwards picks its cutters
    // by the selected flag. Callers must go on with the returned figure and drop the old pointer.
    made->setSelected(true, true);
    made->moveTo(nullptr, nullptr);
    made->getSmPath();
    old->setSelected(false, true);
    old->remove(true);
    return made;
}

Vertex* nthOutline(const Carving* c, int n)
{
    // n counts from 0 and falls only on outline points, since the type test comes first in the
    // condition: nthOutline(c, 3) skips construction points and gives the fourth outline point, or
    // null when there are fewer.
    for (Vertex* v : c->vertices())
        if (v->vertexType == Vertex::OutlinePoint && n-- == 0)
            return v;
    return nullptr;
}

double angleAbout(const double* centre, const double* p)
{
    return std::atan2(p[1] - centre[1], p[0] - centre[0]);
}

struct CentreGuard {
    // A scope object, so that each way out of rebuildArcOvalAsArcs, the early null return
    // included, lifts the suppression again.
    CentreGuard() { Vertex::suppressCenterConstraints(true); }
    ~CentreGuard() { Vertex::suppressCenterConstraints(false); }
};

} // namespace

// Reads the radii off the first two outline points: the first gives the horizontal one, the second
// the vertical one. Centre (100, 50) with points (130, 50) and (100, 70) gives 30 and 20. The
// differences keep their sign, so a mirrored oval keeps its point order. A radius within 0.01 of
// zero gives null and leaves the old figure untouched.
Carving* BoardEditor::rebuildEllipseAsArcs(Carving* old)
{
    if (!old || !old->board())
        return nullptr;
    Vertex* c = old->first(Vertex::ConstructionPoint);
    Vertex* p = old->first(Vertex::OutlinePoint);
    Vertex* q = p ? p->next(Vertex::OutlinePoint) : nullptr;
    if (!c || !p || !q)
        return nullptr;
    const double rx = p->x() - c->x(), ry = q->y() - c->y();
    if (EditorUtil::dimEqual(rx, 0) || EditorUtil::dimEqual(ry, 0))
        return nullptr;
    return takeOver(fourArcs(old, c->x(), c->y(), rx, ry), old);
}

Carving* BoardEditor::rebuildArcOvalAsArcs(Carving* old)
{
    if (!old || !old->board())
        return nullptr;
    auto* b = static_cast<Board*>(old->board());
    const CentreGuard guard;
    Carving::ArcOvalArc arcs[4];
    Carving* made = nullptr;
    if (old->arcOvalArcs(arcs, 0)) {
        made = new Carving(b, old->face(), Carving::VectorOutline);
        made->name = old->name;
        QList<Vertex*> q;
        // The index wraps, so the fifth point is the start of the first arc again and the outline
        // closes.
        for (int i = 0; i < 5; ++i)
            q.append(made->addVertex(arcs[i % 4].start[0], arcs[i % 4].start[1], Vertex::OutlinePoint,
                                     Vertex::ArcForm, Vertex::PlainJoin, nullptr));
        made->updateVertices(false);
        for (int i = 0; i < 4; ++i) {
            if (!q[i])
                continue;
            const Carving::ArcOvalArc& a = arcs[i];
            q[i]->setCenter(a.centre[0], a.centre[1], true, nullptr, true);
            // Angles are measured from the arc's start and brought into one turn, so the through
            // point lies on the default sweep when its angle is no larger than the end's. Start 0,
            // end 90 and through 45 degrees keeps the arc; through at -135 becomes 225, beyond 90,
            // and the arc is reversed. The added turns keep the argument of fmod positive, as it
            // would otherwise return a negative remainder.
            const double s = angleAbout(a.centre, a.start), e = angleAbout(a.centre, arcs[(i + 1) % 4].start),
                         m = angleAbout(a.centre, a.through);
            const double tm = std::fmod(m - s + 4 * M_PI, 2 * M_PI), te = std::fmod(e - s + 4 * M_PI, 2 * M_PI);
            if (!(tm <= te + 1e-9))
                q[i]->reverseArc(true);
        }
        made->updateVertices(true);
    } else {
        Vertex* c = old->first(Vertex::ConstructionPoint);
        Vertex* p = old->first(Vertex::OutlinePoint);
        if (!c || !p)
            return nullptr;
        // Without four arcs the figure becomes a circle. Its radius is the mean of the distances
        // to the first and fourth outline points, 40 and 44 giving 42, or the first alone when
        // there is no fourth; it is held at 1 or more so that the arcs never collapse.
        double r = std::hypot(p->x() - c->x(), p->y() - c->y());
        if (Vertex* fourth = nthOutline(old, 3))
            r = (r + std::hypot(fourth->x() - c->x(), fourth->y() - c->y())) / 2;
        r = std::max(r, 1.0);
        made = fourArcs(old, c->x(), c->y(), r, r);
    }
    made->closed = true;
    return takeOver(made, old);
}

// Runs the whole trim: rebuild if needed, collect cutters, cross the paths, split, join, redraw.
// True means that the trim was carried through, even when splitPath found nothing to cut; false
// comes back only for a missing carving or board or a failed rebuild.
bool BoardEditor::doTrim(Carving* carving)
{
    if (!carving)
        return false;
    auto* b = static_cast<Board*>(carving->board());
    if (!b)
        return false;
    // Taken before the rebuild, so that the change to four arcs belongs to the same undo step as
    // the cut.
    if (Undo* u = b->undoHistory())
        u->checkPoint(QStringLiteral("Trim Carving"));
    if (carving->carvingType() == Carving::OvalOutline)
        carving = rebuildEllipseAsArcs(carving);
    else if (carving->arcOval)
        carving = rebuildArcOvalAsArcs(carving);
    if (!carving)
        return false;
    const int face = carving->face();

    QList<Carving*> cutters;
    {
        CarvingNodeIterator it(b->rootList(face), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            if (n != carving && n->selected)
                cutters.append(static_cast<Carving*>(n));
    }
    SmPath* path = carving->getSmPath();
    if (path) {
        // Cleared once, ahead of the loop, because the crossings with each cutter add up on this
        // path and splitPath needs them all together. Clearing inside the loop would leave only
        // the last cutter's.
        path->clearIntersectionInfo();
        for (Carving* c : std::as_const(cutters)) {
            SmPath* other = c->getSmPath();
            if (!other)
                continue;
            other->clearIntersectionInfo();
            path->intersect(other);
        }
        path->intersect();
        SmPath first, second;
        const int x = int(pressPixel.x), y = int(pressPixel.y);
        if (path->splitPath(x, y, &first, &second)) {
            // The pieces take the outline's own vertices, constraints and all.
            carving->split(&first, &second);
            // Removal follows the split, since the pieces take their vertices from this carving.
            carving->setSelected(false, true);
            carving->remove(true);
        }
    }

    EditorHost* host = EditorHost::instance();
    if (host && host->autoJoin()) {
        QList<Vertex*> ends;
        CarvingNodeIterator it(b->rootList(face), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            if (!n->selected)
                continue;
            auto* c = static_cast<Carving*>(n);
            Vertex* f = c->first(Vertex::OutlinePoint);
            Vertex* l = c->last(Vertex::OutlinePoint);
            // Collects the ends of each selected carving on the face, not just the new pieces. A
            // carving with a single outline point gives it once, so it can't be joined to itself.
            if (f)
                ends.append(f);
            if (l && l != f)
                ends.append(l);
        }
        // Each end is joined at most once: both partners leave the list. With three ends at one
        // point the first two are connected and the third finds no partner. Every round takes at
        // least one end away, so the loop finishes.
        while (ends.size() >= 2) {
            Vertex* a = ends.takeFirst();
            for (int i = 0; i < ends.size(); ++i) {
                Vertex* o = ends[i];
                if (EditorUtil::dimEqual(a->x(), o->x()) && EditorUtil::dimEqual(a->y(), o->y())) {
                    a->connect(o);
                    ends.removeAt(i);
                    break;
                }
            }
        }
    }
    b->renderInBackground(true);
    update(true);
    return true;
}

// The trim is complete on the press, so every path returns ModeNone and no drag follows. Only the
// board is used after doTrim, because a rebuild may have replaced the carving found here.
ViewObject::InputMode BoardEditor::pressTrim()
{
    Board* b = pressPixel.board;
    if (!b || pressPixel.face < 0)
        return ModeNone;
    const int tol = int(carvingTolerance());
    Carving* c = b->pathAt(pressPixel.face, int(pressPixel.x), int(pressPixel.y), tol, true);
    if (c && doTrim(c)) {
        if (EditorHost* h = EditorHost::instance())
            h->showCarvingInfo(b);
        b->renderInBackground(true);
    }
    return ModeNone;
}
