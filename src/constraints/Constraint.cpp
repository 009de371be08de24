// Constraints: the registry, variable lists, switching on and off, removal,
// and repeating a figure's constraints on a copy of it.
#include "constraints/Constraint.h"

#include "constraints/AngleCons.h"
#include "constraints/ConsFigure.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/EqualCons.h"
#include "constraints/LineMirrorCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/SineCons.h"
#include "constraints/Solver.h"
#include "constraints/SpiralCons.h"

#include "core/Undo.h"
#include "core/UndoEvent.h"

#include <QHash>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Slots of the registry emptied by a removal and not yet closed up.
int registryHoles = 0;
// The order of the newest registration (0: none yet).
quint64 lastOrder = 0;

} // namespace

// The registry keeps the order of registration (the constraint list of a file
// is written in it), so a removal cannot move the last constraint into the
// gap. Shifting the rest down made freeing a board cost the square of its
// constraints; instead a removal empties its slot, and the gaps are closed in
// one pass when the list is next read or when they outnumber the constraints.
// The last slot is never empty.
DynList<Constraint>& Constraint::registry()
{
    static auto* list = new DynList<Constraint>(false, false);
    return *list;
}

void Constraint::compactRegistry()
{
    DynList<Constraint>& list = registry();
    int kept = 0;
    for (int i = 0; i < list.count; ++i)
        if (Constraint* c = list.at(i)) {
            c->slot = kept;
            list.data->items[kept++] = c;
        }
    list.count = kept;
    registryHoles = 0;
}

DynList<Constraint>& Constraint::constraints()
{
    if (registryHoles)
        compactRegistry();
    return registry();
}

bool Constraint::isRegistered(const Constraint* c)
{
    return c && c->registered;
}

Constraint::Constraint(ConsType k, Undo* undo, std::initializer_list<ConsVar*> list) : kind(k)
{
    initConstraintGlobals();
    count = static_cast<int>(list.size());
    vars = count ? new ConsVar*[count] : nullptr;
    int i = 0;
    for (ConsVar* v : list)
        vars[i++] = v;
    registerSelf();
    insertVars();
    if (undo)
        undo->add(new UndoEvent(this, 850), true);
}

Constraint::~Constraint()
{
    if (registered) {
        removeVars();
        unregisterSelf();
    }
    count = 0;
    delete[] vars;
    vars = nullptr;
    if (ConsVar* v = ownedVar) {
        ownedVar = nullptr;
        v->constraints.removeOne(this);
        if (ConsVar::isLive(v))
            delete v;
    }
}

void Constraint::registerSelf()
{
    if (registered)
        return;
    if (order != 0) {
        reregisterInOrder();
        return;
    }
    DynList<Constraint>& list = registry();
    if (registryHoles > list.count / 2)
        compactRegistry();
    list.append(this);
    slot = list.count - 1;
    order = ++lastOrder;
    registered = true;
}

// A removal that is undone puts the constraint back where it stood in the
// registry's order, not at its end: the file's constraint list is written in
// that order, so an undone removal gives back the same file. Most often the
// slot it left is still empty (or lies past the end, when it stood last) and
// it goes straight back; otherwise (the gaps were closed since, or the slot
// was taken) it is inserted by its order.
void Constraint::reregisterInOrder()
{
    DynList<Constraint>& list = registry();
    auto fitsAt = [&](int at) {
        for (int i = at - 1; i >= 0; --i)
            if (const Constraint* c = list.at(i))
                return c->order < order;
        return true;
    };
    auto fitsBefore = [&](int at) {
        for (int i = at + 1; i < list.count; ++i)
            if (const Constraint* c = list.at(i))
                return c->order > order;
        return true;
    };
    int at = slot;
    if (at >= 0 && at < list.count && !list.at(at) && fitsAt(at) && fitsBefore(at)) {
        list.data->items[at] = this;
        --registryHoles;
    } else if (at >= list.count && fitsAt(list.count)) {
        // The slots between the end and its own stay empty, for the
        // constraints removed before it that come back after it.
        while (list.count < at) {
            list.append(nullptr);
            ++registryHoles;
        }
        list.append(this);
    } else {
        compactRegistry();
        int lo = 0, hi = list.count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (list.at(mid)->order < order)
                lo = mid + 1;
            else
                hi = mid;
        }
        at = lo;
        list.append(nullptr);
        std::memmove(list.data->items + at + 1, list.data->items + at,
                     sizeof(void*) * static_cast<size_t>(list.count - 1 - at));
        list.data->items[at] = this;
        for (int i = at + 1; i < list.count; ++i)
            list.at(i)->slot = i;
    }
    slot = at;
    registered = true;
}

void Constraint::unregisterSelf()
{
    if (!registered)
        return;
    DynList<Constraint>& list = registry();
    if (slot == list.count - 1) {
        list.take(slot);
        while (list.count && !list.at(list.count - 1)) {
            list.take(list.count - 1);
            --registryHoles;
        }
    } else {
        list.data->items[slot] = nullptr;
        ++registryHoles;
    }
    // The slot stays as a hint for putting the constraint back.
    registered = false;
}

ConsPoint* Constraint::point(int i) const
{
    return static_cast<ConsPoint*>(vars[i]);
}

ConsValue* Constraint::value(int i) const
{
    return static_cast<ConsValue*>(vars[i]);
}

void Constraint::setVars(ConsVar* const* list, int n)
{
    removeVars();
    delete[] vars;
    count = n;
    vars = n ? new ConsVar*[n] : nullptr;
    for (int i = 0; i < n; ++i)
        vars[i] = list[i];
}

bool Constraint::hasValidVars() const
{
    // P for a point, V for a value, in the kind's order.
    static const char* const layout[] = {"PPV", "PPPV", "PPP", "PPV", "PPVV", "VV", "PPPP"};
    if (kind < Distance || kind > LineMirror)
        return false;
    const char* want = layout[kind];
    if (count != static_cast<int>(std::strlen(want)))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!vars[i])
            return false;
        if ((want[i] == 'P') != vars[i]->isPoint())
            return false;
    }
    return true;
}

void Constraint::insertVars()
{
    for (int i = 0; i < count; ++i)
        if (vars[i] && !vars[i]->constraints.contains(this))
            vars[i]->constraints.append(this);
}

void Constraint::removeVars()
{
    for (int i = 0; i < count; ++i)
        if (vars[i])
            vars[i]->constraints.removeOne(this);
}

void Constraint::removeVarsNoting()
{
    removedAt.resize(count);
    for (int i = 0; i < count; ++i) {
        removedAt[i] = vars[i] ? vars[i]->constraints.lookup(this) : -1;
        if (removedAt[i] >= 0)
            vars[i]->constraints.removeOne(this);
    }
}

// A variable's list fills the hole a removal leaves with its last entry;
// undone in the reverse order of the removals, each list comes back as it
// was (what the editor finds first on a point stays what it found before).
void Constraint::restoreVars()
{
    for (int i = count - 1; i >= 0; --i) {
        ConsVar* v = vars[i];
        if (!v || v->constraints.contains(this))
            continue;
        DynList<Constraint>& list = v->constraints;
        const int at = i < removedAt.size() ? removedAt[i] : -1;
        if (list.unordered && at >= 0 && at < list.count) {
            Constraint* moved = list.at(at);
            list.append(moved); // also gives the list a body of its own
            list.data->items[at] = this;
        } else {
            list.append(this);
        }
    }
    removedAt.clear();
}

bool Constraint::activate(SolveType type, Undo* undo)
{
    if (count == 0 || !vars[0])
        return false;
    if (active)
        return true;
    active = true;
    Solver solver(vars[0]);
    solver.reset();
    active = solver.solve(type, 0, nullptr);
    solver.finish(active, undo);
    if (undo && active)
        undo->add(new UndoEvent(this, 851), true);
    return active;
}

void Constraint::deactivate(Undo* undo)
{
    if (!active)
        return;
    active = false;
    if (undo)
        undo->add(new UndoEvent(this, 852), true);
}

void Constraint::remove(Undo* undo)
{
    if (!registered)
        return;
    if (undo) {
        removeVarsNoting();
        unregisterSelf();
        undo->add(new UndoEvent(this, 853), true);
        return;
    }
    delete this;
}

void Constraint::orphan()
{
    count = 0;
    active = false;
}

bool Constraint::undo(UndoEvent* event, bool redo)
{
    switch (event->code) {
    case 850: return true; // undoing the creation step also undoes the switch-on after it
    case 851: active = redo; return true;
    case 852: active = !redo; return true;
    case 853:
        if (redo) {
            removeVarsNoting();
            unregisterSelf();
        } else {
            // A variable destroyed while the removal was kept cannot take the
            // constraint back; it stays out, with no variables.
            for (int i = 0; i < count; ++i) {
                if (!ConsVar::isLive(vars[i])) {
                    orphan();
                    return false;
                }
            }
            registerSelf();
            restoreVars();
        }
        return true;
    default: return false;
    }
}

void Constraint::finalize(UndoEvent* event, bool undone)
{
    // A creation that can no longer be redone, or a removal that can no longer
    // be undone, leaves the constraint to nobody: it goes now.
    if ((event->code == 850 && undone) || (event->code == 853 && !undone))
        delete this;
}

const char* Constraint::setDesc(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(descBuf, sizeof descBuf, format, args);
    va_end(args);
    return descBuf;
}

bool Constraint::reflectIfWithin(const QSet<const ConsVar*>& set, Axis axis)
{
    if (count < 3)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!vars[i])
            return false;
        if (vars[i]->isPoint() && !set.contains(vars[i]))
            return false;
    }
    if (kind == Angle) {
        std::swap(vars[0], vars[2]);
        return true;
    }
    if (kind == Distance && static_cast<DistanceCons*>(this)->axis == axis) {
        std::swap(vars[0], vars[1]);
        return true;
    }
    return false;
}

void Constraint::clearAll()
{
    DynList<Constraint>& list = constraints();
    while (list.count)
        delete list.at(list.count - 1);
    DynList<ConsVar>& globs = ConsVar::globals();
    while (globs.count)
        delete globs.at(globs.count - 1);
}

Constraint* Constraint::makeEmpty(int k)
{
    switch (k) {
    case Distance: return new DistanceCons;
    case Angle: return new AngleCons;
    case Midpoint: return new MidpointCons;
    case Spiral: return new SpiralCons;
    case Sine: return new SineCons;
    case Equal: return new EqualCons;
    case LineMirror: return new LineMirrorCons;
    default: return nullptr;
    }
}

namespace {

// Where a point of the source figure goes in the copy: the same outline index,
// or the arc centre of the same index.
ConsPoint* mapPoint(const ConsFigure& from, const ConsFigure& to, const ConsVar* var)
{
    for (int i = 0; i < from.pointCount(); ++i) {
        if (from.pointAt(i) == var)
            return i < to.pointCount() ? to.pointAt(i) : nullptr;
        if (from.arcCentreAt(i) == var)
            return i < to.pointCount() ? to.arcCentreAt(i) : nullptr;
    }
    return nullptr;
}

bool isOutlinePoint(const ConsFigure& figure, const ConsVar* var)
{
    for (int i = 0; i < figure.pointCount(); ++i)
        if (figure.pointAt(i) == var)
            return true;
    return false;
}

// The position of a constraint's value variable that copies share.
int valuePosition(const Constraint* c)
{
    switch (c->kind) {
    case Constraint::Distance: return 2;
    case Constraint::Angle: return 3;
    case Constraint::Spiral: return 2;
    default: return -1;
    }
}

} // namespace

void Constraint::copy(const ConsFigure& from, const ConsFigure& to)
{
    QList<Constraint*> sources;
    const DynList<Constraint>& list = constraints();
    for (int i = 0; i < list.count; ++i) {
        Constraint* c = list.at(i);
        if (!c->active)
            continue;
        for (int j = 0; j < c->count; ++j) {
            if (c->vars[j] && isOutlinePoint(from, c->vars[j])) {
                sources.append(c);
                break;
            }
        }
    }
    QHash<const Constraint*, Constraint*> copies; // source -> copy (null when not copied)
    for (Constraint* src : sources) {
        QList<ConsVar*> mapped;
        bool complete = true;
        for (int j = 0; j < src->count && complete; ++j) {
            ConsVar* v = src->vars[j];
            ConsVar* m = nullptr;
            if (v->isPoint()) {
                m = mapPoint(from, to, v);
            } else {
                auto* value = static_cast<ConsValue*>(v);
                bool decided = false;
                if (!value->readOnly && value->constraints.count >= 2) {
                    for (int k = 0; k < value->constraints.count; ++k) {
                        const Constraint* other = value->constraints.at(k);
                        auto it = copies.constFind(other);
                        if (it == copies.constEnd())
                            continue;
                        decided = true;
                        const int pos = valuePosition(other);
                        Constraint* otherCopy = it.value();
                        // A sine copy shares the value in the same position as its source.
                        const int at = other->kind == Sine ? (other->vars[2] == v ? 2 : 3) : pos;
                        if (otherCopy && at >= 0 && at < otherCopy->count)
                            m = otherCopy->vars[at];
                        break;
                    }
                }
                if (!decided)
                    m = new ConsValue(value->value, false);
            }
            if (!m)
                complete = false;
            else
                mapped.append(m);
        }
        Constraint* made = nullptr;
        if (complete) {
            switch (src->kind) {
            case Distance:
                made = new DistanceCons(
                    static_cast<ConsPoint*>(mapped[0]), static_cast<ConsPoint*>(mapped[1]),
                    static_cast<ConsValue*>(mapped[2]), static_cast<DistanceCons*>(src)->axis, nullptr);
                break;
            case Angle:
                made = new AngleCons(static_cast<ConsPoint*>(mapped[0]), static_cast<ConsPoint*>(mapped[1]),
                                     static_cast<ConsPoint*>(mapped[2]), static_cast<ConsValue*>(mapped[3]),
                                     nullptr);
                break;
            case Midpoint:
                made =
                    new MidpointCons(static_cast<ConsPoint*>(mapped[0]), static_cast<ConsPoint*>(mapped[1]),
                                     static_cast<ConsPoint*>(mapped[2]), nullptr);
                break;
            case Spiral:
                made = new SpiralCons(static_cast<ConsPoint*>(mapped[0]), static_cast<ConsPoint*>(mapped[1]),
                                      static_cast<ConsValue*>(mapped[2]), nullptr);
                break;
            case Sine: {
                // As the midpoint construction of a sine segment makes them.
                made = new SineCons(static_cast<ConsPoint*>(mapped[0]), static_cast<ConsPoint*>(mapped[1]),
                                    static_cast<ConsValue*>(mapped[2]), static_cast<ConsValue*>(mapped[3]),
                                    nullptr);
                break;
            }
            default: break; // equal and line-mirror constraints are not copied
            }
            if (made)
                made->activate(SolveThorough, nullptr);
        }
        copies.insert(src, made);
    }
}
