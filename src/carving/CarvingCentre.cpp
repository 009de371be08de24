// Keeping a carving centred on its face and lining carvings up. Centring moves
// the figure through the constraint solver; where fixed distances hold part of
// it, only the free vertices move, so the figure reaches the middle by changing
// its size rather than by breaking the user's constraints.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"

#include "constraints/CenterPt.h"
#include "constraints/DistanceCons.h"
#include "constraints/EditCheckPoint.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using CarvingMeasure::recordToggle;
using CarvingMeasure::sameLength;

constexpr int MaxCentringPasses = 16;

// A deviation at or below the tolerance counts as centred.
bool withinTolerance(double deviation, double tol)
{
    return sameLength(std::fabs(deviation), tol) || std::fabs(deviation) < tol;
}

struct Extent {
    double x = 0, y = 0, w = 0, h = 0;
};

Extent extentOf(Carving* c)
{
    Extent e;
    c->dimensions(&e.x, &e.y, &e.w, &e.h);
    return e;
}

// Grows the box to take in another extent: a lower left (top) edge moves the
// box's edge, a further right (bottom) edge stretches it.
void widen(Extent& box, const Extent& other)
{
    if (other.x < box.x && !sameLength(other.x, box.x)) {
        box.w += box.x - other.x;
        box.x = other.x;
    }
    if (other.x + other.w > box.x + box.w)
        box.w = other.x + other.w - box.x;
    if (other.y < box.y && !sameLength(other.y, box.y)) {
        box.h += box.y - other.y;
        box.y = other.y;
    }
    if (other.y + other.h > box.y + box.h)
        box.h = other.y + other.h - box.y;
}

// After a move a path carving rebuilds its outline at once: its extent comes
// from the fitted path, which the next measurement reads.
void movedVertices(Carving* c)
{
    c->setDirty();
    if (c->carvingType() == Carving::PathCarving) {
        if (c->isDirty())
            c->updateCarving(0);
        c->setDirty();
    }
}

// A point that is not part of a figure: a fixed board point, a constant.
bool outsideFigure(const ConsPoint* p)
{
    return !p || (std::strcmp(p->className, "Vertex") != 0 && std::strcmp(p->className, "CenterPt") != 0);
}

const DistanceCons* activeDistance(const Constraint* c)
{
    if (!c || !c->active || c->kind != Constraint::Distance)
        return nullptr;
    return static_cast<const DistanceCons*>(c);
}

// Whether a distance of the axis (0 straight, 1 x, 2 y) applies along the
// direction being centred: a straight distance holds both.
bool holdsAlong(const DistanceCons* d, int along)
{
    return d->axis == 0 || d->axis == along;
}

} // namespace

Carving* Carving::centringRoot() const
{
    const Carving* c = this;
    while (c->_mirrorType == LinkedCopy && c->_master)
        c = c->_master;
    return const_cast<Carving*>(c);
}

double Carving::centringTolerance() const
{
    const double upm = _board ? _board->unitsPerInch() : 0.0;
    return std::max(2.0, upm * 0.005);
}

void Carving::centreBox(Dim* x, Dim* y, Dim* width, Dim* height)
{
    Extent box = extentOf(this);
    for (Carving* copy : std::as_const(mirrorCopies)) {
        if (copy->_mirrorType != LinkedCopy || copy->_master != this)
            continue;
        // The copy's vertices are derived from ours at its update.
        if (copy->dirty)
            copy->updateCarving(0);
        widen(box, extentOf(copy));
    }
    if (x)
        *x = box.x;
    if (y)
        *y = box.y;
    if (width)
        *width = box.w;
    if (height)
        *height = box.h;
}

QList<Vertex*> Carving::centringFreeVertices(bool h, bool v, int* anchored)
{
    QSet<const Vertex*> held;
    // Seeds: a vertex (or its arc centre) held by a distance to something
    // outside the figure, along an asked axis.
    auto seeds = [&](int along) {
        for (Vertex* vx : std::as_const(_vertices)) {
            for (const ConsPoint* p :
                 {static_cast<const ConsPoint*>(vx), static_cast<const ConsPoint*>(vx->centerPt)}) {
                if (!p)
                    continue;
                for (int i = 0; i < p->constraints.count; ++i) {
                    const DistanceCons* d = activeDistance(p->constraints.at(i));
                    if (!d || !holdsAlong(d, along))
                        continue;
                    const ConsPoint* other = d->a() == p ? d->b() : d->a();
                    if (outsideFigure(other))
                        held.insert(vx);
                }
            }
        }
    };
    // Spreading: a distance of exactly the axis from a held vertex holds the
    // vertex of this carving at its other end (or the owner of that centre).
    auto spread = [&](int along) {
        QList<const Vertex*> work(held.begin(), held.end());
        while (!work.isEmpty()) {
            const Vertex* vx = work.takeLast();
            for (const ConsPoint* p :
                 {static_cast<const ConsPoint*>(vx), static_cast<const ConsPoint*>(vx->centerPt)}) {
                if (!p)
                    continue;
                for (int i = 0; i < p->constraints.count; ++i) {
                    const DistanceCons* d = activeDistance(p->constraints.at(i));
                    if (!d || d->axis != along)
                        continue;
                    const ConsPoint* other = d->a() == p ? d->b() : d->a();
                    if (!other)
                        continue;
                    const Vertex* reached = nullptr;
                    if (std::strcmp(other->className, "Vertex") == 0)
                        reached = static_cast<const Vertex*>(other);
                    else if (std::strcmp(other->className, "CenterPt") == 0)
                        reached = static_cast<const Vertex::CenterPt*>(other)->owner;
                    if (!reached || reached->carving != this || held.contains(reached))
                        continue;
                    held.insert(reached);
                    work.append(reached);
                }
            }
        }
    };
    if (h) {
        seeds(1);
        spread(1);
    }
    if (v) {
        QSet<const Vertex*> alongX = held;
        held.clear();
        seeds(2);
        spread(2);
        held.unite(alongX);
    }

    QList<Vertex*> free;
    int count = 0;
    for (Vertex* vx : std::as_const(_vertices)) {
        if (held.contains(vx))
            ++count;
        else if (vx->vertexType != Vertex::MidPoint)
            free.append(vx);
    }
    if (anchored)
        *anchored = count;
    return free;
}

bool Carving::offCentre(bool h, bool v)
{
    if ((!h && !v) || !_board)
        return false;
    Dim bx, by, bw, bh;
    centreBox(&bx, &by, &bw, &bh);
    const double tol = centringTolerance();
    auto off = [&](double deviation) {
        return !sameLength(std::fabs(deviation), tol) && std::fabs(deviation) > tol;
    };
    if (h) {
        const bool offH = off(bx - (_board->faceWidth(_face) - bw) / 2);
        if (offH || !v)
            return offH;
    }
    return off(by - (_board->faceHeight(_face) - bh) / 2);
}

bool Carving::recenter()
{
    Carving* root = centringRoot();
    return root->recenter(root->hCentered, root->vCentered, false, nullptr, nullptr);
}

bool Carving::recenter(bool h, bool v, bool strict, bool* hOkOut, bool* vOkOut)
{
    if (hOkOut)
        *hOkOut = true;
    if (vOkOut)
        *vOkOut = true;
    // A carving not on a board has no face to be centred on.
    if ((!h && !v) || !_board)
        return true;

    const double fw = _board->faceWidth(_face);
    const double fh = _board->faceHeight(_face);
    const double tol = centringTolerance();

    Dim bx, by, bw, bh;
    centreBox(&bx, &by, &bw, &bh);
    double tx = h ? (fw - bw) / 2 : double(bx);
    double ty = v ? (fh - bh) / 2 : double(by);
    Vertex::offset(_vertices, D<double>(tx - bx, ty - by), false, false);
    movedVertices(this);

    Extent e = extentOf(this);
    bool hOk = !h || withinTolerance(e.x - tx, tol);
    bool vOk = !v || withinTolerance(e.y - ty, tol);

    if (!hOk || !vOk) {
        double lastSum = 0;
        bool passed = false;
        for (int pass = 0; pass < MaxCentringPasses; ++pass) {
            // The free part moves twice as far as the middle is off: the
            // middle of a figure whose other side stays put moves half as far.
            double askX = hOk ? 0.0 : 2 * (fw / 2 - (e.x + e.w / 2));
            double askY = vOk ? 0.0 : 2 * (fh / 2 - (e.y + e.h / 2));
            if (withinTolerance(askX, tol) && withinTolerance(askY, tol))
                break;
            int anchored = 0;
            const QList<Vertex*> free = centringFreeVertices(h && !hOk, v && !vOk, &anchored);
            qDebug("center: pass %d, %d movable, %d anchored, asking (%.0f,%.0f)", pass, int(free.size()),
                   anchored, askX, askY);
            if (free.isEmpty())
                break;
            Vertex::offset(free, D<double>(askX, askY), false, true);
            movedVertices(this);
            e = extentOf(this);
            passed = true;
            const double sum = (e.x + e.w / 2) + (e.y + e.h / 2);
            const bool progress =
                pass == 0 || (std::fabs(sum - lastSum) > tol && !sameLength(std::fabs(sum - lastSum), tol));
            lastSum = sum;
            if (!progress)
                break;
            tx = h ? (fw - e.w) / 2 : e.x;
            ty = v ? (fh - e.h) / 2 : e.y;
            hOk = !h || withinTolerance(e.x - tx, tol);
            vOk = !v || withinTolerance(e.y - ty, tol);
            if (hOk && vOk)
                break;
        }
        if (passed && hOk && vOk)
            qDebug("center: %s centred by changing size to %.1f x %.1f", qPrintable(name), e.w, e.h);
    }

    if (hOkOut)
        *hOkOut = hOk;
    if (vOkOut)
        *vOkOut = vOk;
    if (strict && !(hOk && vOk))
        qDebug("recenter: %s wanted (%.1f,%.1f), box landed (%.1f,%.1f) -- h %s, v %s (tolerance %.2f)",
               qPrintable(name), tx, ty, e.x, e.y, hOk ? "ok" : "MISSED", vOk ? "ok" : "MISSED", tol);
    return (hOk && vOk) || !strict;
}

namespace {

// Switches one axis's centring lock on the centring root, recentring on that
// axis (the other axis kept as locked); the lock follows the outcome and each
// change of it is one undoable toggle.
bool setAxisCentring(Carving* root, bool horizontal, bool on)
{
    bool Carving::*const flag = horizontal ? &Carving::hCentered : &Carving::vCentered;
    const int code = horizontal ? Carving::HCenterEvent : Carving::VCenterEvent;
    bool ok = true;
    if (on) {
        if (root->*flag && !root->offCentre(horizontal, !horizontal))
            return true;
        if (horizontal)
            root->recenter(true, root->vCentered, true, &ok, nullptr);
        else
            root->recenter(root->hCentered, true, true, nullptr, &ok);
    }
    const bool locked = on && ok;
    if (root->*flag != locked) {
        recordToggle(root, code);
        root->*flag = locked;
    }
    return ok;
}

} // namespace

bool Carving::hCenter(bool on)
{
    return setAxisCentring(centringRoot(), true, on);
}

bool Carving::vCenter(bool on)
{
    return setAxisCentring(centringRoot(), false, on);
}

bool Carving::bothCenter(bool on)
{
    Carving* root = centringRoot();
    bool hOk = true, vOk = true;
    bool result = true;
    if (root->hCentered == on && root->vCentered == on) {
        if (!(on && root->offCentre(true, true)))
            return true;
        result = root->recenter(true, true, true, &hOk, &vOk);
    } else if (on) {
        result = root->recenter(true, true, true, &hOk, &vOk);
    }
    const bool h = on && hOk;
    const bool v = on && vOk;
    if (root->hCentered != h) {
        recordToggle(root, HCenterEvent);
        root->hCentered = h;
    }
    if (root->vCentered != v) {
        recordToggle(root, VCenterEvent);
        root->vCentered = v;
    }
    return result;
}

bool Carving::align(const QList<Carving*>& carvings, Alignment alignment)
{
    if (alignment == CentreSetHorizontally || alignment == CentreSetVertically) {
        if (!_board)
            return false;
        Extent box = extentOf(this);
        QList<Vertex*> all = _vertices;
        for (Carving* c : carvings) {
            if (!c || c == this)
                continue;
            widen(box, extentOf(c));
            all += c->_vertices;
        }
        D<double> delta(0, 0);
        if (alignment == CentreSetHorizontally)
            delta.dx = (_board->faceWidth(_face) - box.w) / 2 - box.x;
        else
            delta.dy = (_board->faceHeight(_face) - box.h) / 2 - box.y;
        const D<double> moved = Vertex::offset(all, delta, false, false);
        for (Carving* c : carvings)
            if (c && c != this)
                c->setDirty();
        setDirty();
        if (Cons::dimZero(moved.dx) && Cons::dimZero(moved.dy))
            return moved.zero;
        return true;
    }

    EditCheckPoint checkPoint(history());
    Carving* reference = this;
    for (int pass = 0; pass < 2; ++pass) {
        const Extent r = extentOf(reference);
        Carving* refused = nullptr;
        for (Carving* c : carvings) {
            if (!c || c == reference)
                continue;
            const Extent m = extentOf(c);
            double dx = 0, dy = 0;
            switch (alignment) {
            case AlignMinY: dy = r.y - m.y; break;
            case AlignMaxY: dy = (r.y + r.h) - (m.y + m.h); break;
            case AlignMinX: dx = r.x - m.x; break;
            case AlignMaxX: dx = (r.x + r.w) - (m.x + m.w); break;
            case CentreOnY: dy = (r.y - m.y) + (r.h - m.h) / 2; break;
            case CentreOnX: dx = (r.x - m.x) + (r.w - m.w) / 2; break;
            default: break;
            }
            const D<double> moved = c->offset(dx, dy, false);
            if (!sameLength(moved.dx, dx) || !sameLength(moved.dy, dy)) {
                refused = c;
                break;
            }
        }
        if (!refused)
            return true;
        checkPoint.rollBack();
        if (pass == 0)
            qDebug("align: %s would not move; aligning to it instead", qPrintable(refused->name));
        reference = refused;
    }
    return false;
}
