// The constraint variable record and the register of shared constants.
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/ConsVar.h"

#include "core/Dim.h"
#include "core/Fio.h"

namespace {
// Writes and reads variables so that one shared by several constraints is stored in full once and
// referred to by its tag afterwards. Saving puts out a head and a tag, then type, flags and body
// on first use; loading follows the same order and either fills a given variable or makes a new
// global one. The register calls exchange the tag alone, for variables that both sides already
// have.
constexpr unsigned short varVersion = 1;
constexpr int flagReadOnly = 1;
constexpr int flagSticky = 2;
} // namespace

bool ConsVar::save(Fio* fio) const
{
    if (!fio->writeMagic(ConsVar::RecordMagic, varVersion))
        return false;
    bool written = false;
    if (!fio->writeTag(ConsVar::RecordMagic, const_cast<ConsVar*>(this), &written))
        return false;
    // The body is already in the stream, so the tag completes this record.
    if (written)
        return true;
    // Two independent bits: a variable that is both read-only and sticky stores 3.
    const int flags = (readOnly ? flagReadOnly : 0) | (sticky ? flagSticky : 0);
    if (!fio->writeByte(static_cast<unsigned char>(type)) || !fio->writeInt(flags))
        return false;
    // The body holds x and y for a point, or name and value for a value, and load must read them
    // in this order. Locks, reset values and target values are not stored.
    if (isPoint()) {
        auto* p = static_cast<const ConsPoint*>(this);
        return Dim(p->x).save(fio) && Dim(p->y).save(fio);
    }
    if (isValue()) {
        auto* v = static_cast<const ConsValue*>(this);
        return fio->writeString(v->name) && Dim(v->value).save(fio);
    }
    return true;
}

ConsVar* ConsVar::load(Fio* fio, ConsVar* into)
{
    if (!fio->readVerifyMagic(ConsVar::RecordMagic, varVersion))
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(ConsVar::RecordMagic, &known))
        return nullptr;
    if (known) {
        // A known tag has no body to read. If the caller expects another object than the one bound
        // to the tag, the load fails, since one stored variable would otherwise stand for two.
        if (!into || into == known)
            return static_cast<ConsVar*>(known);
        fio->setError(QStringLiteral("internal error: constraint variable load failed"));
        return nullptr;
    }
    unsigned char storedType = 0;
    int flags = 0;
    if (!fio->readByte(&storedType) || !fio->readInt(&flags))
        return nullptr;
    ConsVar* var = into;
    bool made = false;
    if (into) {
        // The type decides how the body is read and which cast is used below, so a mismatch must
        // stop here.
        if (into->type != storedType) {
            fio->setError(QStringLiteral("internal error: constraint variable type mismatch"));
            return nullptr;
        }
    } else if (storedType == Point) {
        var = ConsPoint::global(0, 0, false);
        made = true;
    } else if (storedType == Value) {
        var = ConsValue::global(0, false);
        made = true;
    } else {
        fio->setError(QStringLiteral("internal error: bad constraint variable type"));
        return nullptr;
    }
    // The tag is bound to the variable before its body is read, so later records with this tag
    // resolve to the same object.
    bool ok = fio->setTag(ConsVar::RecordMagic, var);
    if (ok) {
        // Stored flags are only switched on; a flag already set on a given variable stays set even
        // if the record lacks it.
        if (flags & flagReadOnly)
            var->readOnly = true;
        if (flags & flagSticky)
            var->sticky = true;
        if (var->isPoint()) {
            Dim x, y;
            // Both coordinates are read before either is assigned, so a failed read leaves the
            // position as it was.
            ok = x.load(fio) && y.load(fio);
            if (ok) {
                auto* p = static_cast<ConsPoint*>(var);
                p->x = x;
                p->y = y;
            }
        } else {
            QString name;
            Dim value;
            ok = fio->readString(&name) && value.load(fio);
            if (ok) {
                auto* v = static_cast<ConsValue*>(var);
                v->name = name;
                v->value = value;
            }
        }
    }
    if (!ok) {
        // Only a variable made by this call is deleted, and its destructor takes it out of the
        // global list; one passed in stays with the caller.
        if (made)
            delete var;
        return nullptr;
    }
    return var;
}

ConsPoint* ConsPoint::load(Fio* fio, ConsPoint* into)
{
    ConsVar* var = ConsVar::load(fio, into);
    if (!var)
        return nullptr;
    // Without a given variable the record alone decides the type, so it is checked before the
    // cast.
    if (!var->isPoint()) {
        fio->setError(QStringLiteral("internal error: expected ConsPoint"));
        return nullptr;
    }
    return static_cast<ConsPoint*>(var);
}

ConsValue* ConsValue::load(Fio* fio, ConsValue* into)
{
    ConsVar* var = ConsVar::load(fio, into);
    if (!var)
        return nullptr;
    if (!var->isValue()) {
        fio->setError(QStringLiteral("internal error: expected ConsValue"));
        return nullptr;
    }
    return static_cast<ConsValue*>(var);
}

bool ConsVar::saveRegister(Fio* fio) const
{
    // No body follows a bare tag, so there is no need to ask whether one was written before.
    return fio->writeTag(ConsVar::RecordMagic, const_cast<ConsVar*>(this), nullptr);
}

bool ConsVar::loadRegister(Fio* fio) const
{
    void* known = nullptr;
    if (!fio->readTag(ConsVar::RecordMagic, &known))
        return false;
    // The first read binds the tag to this variable; later reads must find the same object, or the
    // stream's constants do not match the program's.
    if (known) {
        if (known == this)
            return true;
        fio->setError(QStringLiteral("internal error: constant variable load failed"));
        return false;
    }
    return fio->setTag(ConsVar::RecordMagic, const_cast<ConsVar*>(this));
}
