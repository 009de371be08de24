// The constraint record and the constraint list record.
#include "constraints/AngleCons.h"
#include "constraints/ConsValue.h"
#include "constraints/ConsVar.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/SineCons.h"
#include "constraints/SpiralCons.h"

#include "core/Fio.h"

#include <QtDebug>

namespace {
// consMagic does two jobs: it opens each constraint record and it is also the key under which
// constraint tags are written, looked up and set.
constexpr unsigned short consMagic = 0x3038;
constexpr unsigned short consVersion = 1;
constexpr unsigned short listMagic = 0x4A88;
constexpr unsigned short listVersion = 2;
// No kind has more variables than this; a larger count is a damaged record.
constexpr int maxVars = 4;

// Only notes the error on the stream; the caller still has to delete what it has built and return
// failure.
void corrupted(Fio* fio)
{
    fio->setError(QString::fromLatin1(Fio::corruptedText()));
}

} // namespace

// Composites and substitute angles are turned away before the first byte goes out, so that refusal
// leaves no half record behind. The order of fields is magic, tag, kind, a zero, variable count,
// variables, then the kind's own tail; load reads them in exactly this order.
bool Constraint::save(Fio* fio) const
{
    if (kind == Distance && static_cast<const DistanceCons*>(this)->composite) {
        qWarning("Attempting to save CompositeCons!!!");
        return false;
    }
    if (kind == Angle && static_cast<const AngleCons*>(this)->subAngle) {
        qWarning("Attempting to save AngleSubCons!!!");
        return false;
    }
    if (!fio->writeMagic(consMagic, consVersion))
        return false;
    bool written = false;
    if (!fio->writeTag(consMagic, const_cast<Constraint*>(this), &written))
        return false;
    // A constraint already in the stream is complete with its tag; load then hands back the object
    // it knows for that tag and reads nothing more.
    if (written)
        return true;
    // The zero is a placeholder: load reads it and ignores it, but the bytes must stay or the
    // count would be misread.
    if (!fio->writeByte(static_cast<unsigned char>(kind)) || !fio->writeInt(0) || !fio->writeInt(count))
        return false;
    for (int i = 0; i < count; ++i)
        if (!vars[i]->save(fio))
            return false;
    switch (kind) {
    case Distance:
        return fio->writeByte(static_cast<unsigned char>(static_cast<const DistanceCons*>(this)->axis));
    case Spiral: {
        auto* s = static_cast<const SpiralCons*>(this);
        return fio->writeByte(s->direction ? 1 : 0) && fio->writeFloat(s->phase);
    }
    case Sine: {
        auto* s = static_cast<const SineCons*>(this);
        return fio->writeByte(s->direction ? 1 : 0) && fio->writeFloat(s->phase);
    }
    default: return true;
    }
}

// Returns the constraint registered and listed with its variables but still switched off; loadAll
// activates it. From makeEmpty on, the object is in the registry, so each failing path deletes it
// to take it out again.
Constraint* Constraint::load(Fio* fio)
{
    if (!fio->readVerifyMagic(consMagic, consVersion))
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(consMagic, &known))
        return nullptr;
    if (known)
        return static_cast<Constraint*>(known);
    unsigned char storedKind = 0;
    int reserved = 0;
    if (!fio->readByte(&storedKind) || !fio->readInt(&reserved))
        return nullptr;
    // Checked before makeEmpty, which returns null for an unknown kind: 6 passes, 7 is refused
    // here.
    if (storedKind > LineMirror) {
        fio->setError(QStringLiteral("internal error: bad constraint type"));
        return nullptr;
    }
    Constraint* c = makeEmpty(storedKind);
    if (!fio->setTag(consMagic, c)) {
        delete c;
        return nullptr;
    }
    int n = 0;
    // The bound protects the fixed array below: a count of 5 would write past its four entries.
    if (!fio->readInt(&n) || n < 0 || n > maxVars) {
        corrupted(fio);
        delete c;
        return nullptr;
    }
    ConsVar* list[maxVars] = {};
    for (int i = 0; i < n; ++i) {
        list[i] = ConsVar::load(fio, nullptr);
        if (!list[i]) {
            delete c;
            return nullptr;
        }
    }
    // setVars only stores the pointers. The variables' own lists learn of the constraint in
    // insertVars, once the layout has been checked.
    c->setVars(list, n);
    // The kinds read their variables by position and type; a record whose
    // variables do not fit its kind would have them misread.
    if (!c->hasValidVars()) {
        corrupted(fio);
        delete c;
        return nullptr;
    }
    c->insertVars();
    bool ok = true;
    switch (c->kind) {
    case Distance: {
        unsigned char axis = 0;
        ok = fio->readByte(&axis);
        // The axis must be 0, 1 or 2. DistanceCons::error() answers 0 for others, so a stray axis
        // would pass as satisfied.
        if (ok && axis >= 3) {
            corrupted(fio);
            ok = false;
        }
        if (ok)
            static_cast<DistanceCons*>(c)->axis = axis;
        break;
    }
    case Spiral:
    case Sine: {
        bool direction = false;
        double phase = 0.0;
        ok = fio->readByte(&direction) && fio->readFloat(&phase);
        if (ok && c->kind == Spiral) {
            static_cast<SpiralCons*>(c)->direction = direction;
            static_cast<SpiralCons*>(c)->phase = phase;
        } else if (ok) {
            static_cast<SineCons*>(c)->direction = direction;
            static_cast<SineCons*>(c)->phase = phase;
        }
        break;
    }
    default: break;
    }
    if (!ok) {
        delete c;
        return nullptr;
    }
    return c;
}

// Chooses first and writes afterwards, because the count precedes the records. The choice is also
// complete before a save can add tags for more variables, so one constraint's record cannot change
// whether a later one qualifies.
bool Constraint::saveAll(Fio* fio, bool onlyWritten)
{
    if (!fio->writeMagic(listMagic, listVersion) || !ConsValue::zero()->saveRegister(fio) ||
        !ConsValue::square()->saveRegister(fio))
        return false;
    QList<const Constraint*> chosen;
    const DynList<Constraint>& list = constraints();
    for (int i = 0; i < list.count; ++i) {
        const Constraint* c = list.at(i);
        if (!c->active)
            continue;
        if (onlyWritten) {
            bool pointsWritten = true;
            bool anyWritten = false;
            for (int j = 0; j < c->count; ++j) {
                const bool has = fio->findTag(ConsVar::RecordMagic, c->vars[j]);
                anyWritten = anyWritten || has;
                if (c->vars[j]->isPoint() && !has)
                    pointsWritten = false;
            }
            // A distance with one end outside the stream is dropped, while its value need not be
            // there. Constraints without points, such as Equal, are kept when at least one of
            // their values is written.
            if (!pointsWritten || !anyWritten)
                continue;
        }
        chosen.append(c);
    }
    if (!fio->writeInt(static_cast<int>(chosen.size())))
        return false;
    for (const Constraint* c : chosen)
        if (!c->save(fio))
            return false;
    return true;
}

bool Constraint::loadAll(Fio* fio)
{
    const unsigned short version = fio->readVerifyMagic(listMagic, listVersion);
    if (!version)
        return false;
    if (!ConsValue::zero()->loadRegister(fio))
        return false;
    // A version 1 list has no second register; its count follows the first one directly.
    if (version >= 2 && !ConsValue::square()->loadRegister(fio))
        return false;
    int n = 0;
    if (!fio->readInt(&n) || n < 0) {
        corrupted(fio);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        Constraint* c = load(fio);
        if (!c)
            return false;
        // Each constraint is solved as soon as it is read, with the earlier ones already in force.
        // The result is not checked: one that cannot be solved stays registered but inactive, and
        // reading goes on.
        c->activate(SolveThorough, nullptr);
    }
    return true;
}
