// Moving a carving by a displacement: its vertices go through the constraint
// solver, carvings attached to its construction point follow rigidly, centred
// carvings stay on their centre line and a union moves by moving its source.
#include "carving/Carving.h"

#include "carving/CarvingMeasure.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"

#include <QSet>

#include <cmath>

namespace {

using CarvingMeasure::DimTolerance;

// The carvings whose followers are being moved; a chain of attachments that
// leads back to one of them ends there. GUI thread only.
QSet<const Carving*>& movesInProgress()
{
    static QSet<const Carving*> set;
    return set;
}

// A zero distance that cannot change: a point attached to another.
bool isAttachment(const Constraint* c)
{
    if (c->kind != Constraint::Distance)
        return false;
    const auto* d = static_cast<const DistanceCons*>(c);
    const ConsValue* length = d->c();
    return d->axis == 0 && length && length->value == 0 && length->isReadOnly();
}

struct Follower {
    Carving* carving;
    Vertex* point;
    double x, y;
};

} // namespace

D<double> Carving::offset(double dx, double dy, bool ignoreCentring)
{
    if (_carvingType == Union && !derivedSources.isEmpty()) {
        Carving* source = nullptr;
        int mirror = PlainCopy;
        for (Carving* s : std::as_const(derivedSources)) {
            if (s->isReflectionCopy())
                mirror = s->mirrorType();
            else
                source = s;
        }
        if (!source)
            source = derivedSources.first();
        // A union with its own reflection stays symmetric about the mirror line.
        if (mirror == MirrorX || mirror == MirrorXY)
            dx = 0;
        if (mirror == MirrorY || mirror == MirrorXY)
            dy = 0;
        const D<double> moved = source->offset(dx, dy, false);
        setDirty();
        return moved;
    }

    if (!ignoreCentring) {
        const Carving* decides = this;
        while (decides->_mirrorType == LinkedCopy && decides->_master)
            decides = decides->_master;
        if (decides->hCentered)
            dx = 0;
        if (decides->vCentered)
            dy = 0;
    }
    // Text placed on the carving is laid out again where it now lies.
    const Pattern::Data* body = pattern.body;
    if (body && ((_carvingType == PatternCarving && body->text) || body->renderMode == Pattern::Outline ||
                 body->renderMode == Pattern::Centerline))
        setDirty();

    QSet<const Carving*>& guard = movesInProgress();
    QList<Follower> followers;
    Vertex* anchor = first(Vertex::ConstructionPoint);
    if (anchor && !guard.contains(this)) {
        for (int i = 0; i < anchor->constraints.count; ++i) {
            Constraint* c = anchor->constraints.at(i);
            if (!c || !isAttachment(c))
                continue;
            ConsPoint* otherPoint = c->point(0) == anchor ? c->point(1) : c->point(0);
            auto* other = dynamic_cast<Vertex*>(otherPoint);
            if (!other || other->vertexType != Vertex::ConstructionPoint || !other->carving)
                continue;
            auto* target = static_cast<Carving*>(other->carving);
            if (target == this || guard.contains(target))
                continue;
            if (target->isReflectionCopy() && target->_master == this)
                continue;
            if (isReflectionCopy() && target->mirrorCopies.contains(this))
                continue;
            followers.append({target, other, other->ConsPoint::x, other->ConsPoint::y});
        }
    }

    const D<double> moved = Vertex::offset(_vertices, D<double>(dx, dy), false, false);

    if (!followers.isEmpty()) {
        guard.insert(this);
        for (const Follower& f : std::as_const(followers)) {
            const double mx = f.point->ConsPoint::x - f.x, my = f.point->ConsPoint::y - f.y;
            if (std::fabs(mx) < DimTolerance && std::fabs(my) < DimTolerance)
                continue;
            QList<Vertex*> rest;
            for (Vertex* v : f.carving->vertices())
                if (v->vertexType != Vertex::ConstructionPoint)
                    rest.append(v);
            Vertex::offset(rest, D<double>(mx, my), false, false);
        }
        guard.remove(this);
    }
    return moved;
}
