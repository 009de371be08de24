// The vertex record: a vertex with its own point variable, its handles, its
// optional values, cut and arc centre and, for a midpoint, its two ends. The
// reader accepts every version from the first.
#include "constraints/CenterPt.h"
#include "constraints/ConsMath.h"
#include "constraints/ConsValue.h"
#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"

#include "core/Dim.h"
#include "core/Fio.h"

#include <QtGlobal>

namespace {

// Also the key under which vertices are tagged, so save, load and the clean-up after a failure
// must use the same one.
constexpr unsigned short vertexMagic = 0x38E9;
// The version save writes. A change of layout needs a higher number and a branch in load that
// still reads the older layout.
constexpr unsigned short vertexVersion = 9;
// The constraint variable record's, for the variables a vertex owns.
constexpr unsigned short varMagic = 0x22E4;

// The first three bits are values in themselves; the others announce optional fields that follow
// in ascending order of bit. The numbers are part of the stored format and must not be reused.
// ZoneData, DroppedVertex and OldBasePoint are known to load but not set by save.
enum Presence {
    AllowX = 0x1,
    AllowY = 0x2,
    KeepAspect = 0x4,
    HasDistance = 0x8,
    ZoneData = 0x10,
    HasCut = 0x20,
    HasAmplitude = 0x40,
    HasWavelength = 0x80,
    HasPrevLink = 0x100,
    HasNextLink = 0x200,
    DroppedVertex = 0x400,
    HasArcBit = 0x800,
    HasCentre = 0x1000,
    OldBasePoint = 0x2000,
    HasHorizBase = 0x4000,
    HasVertBase = 0x8000,
    HasCornerStyle = 0x10000,
};

// The coordinates follow the point record a second time, and load takes this second pair as the
// final position.
bool savePointWithOffset(const ConsPoint* p, Fio* fio)
{
    return p->save(fio) && Dim(p->x).save(fio) && Dim(p->y).save(fio);
}

// A handle or base point read from the file becomes the vertex's own: it
// leaves the free-standing variables, so that clearing those cannot free it
// under the vertex. One that already belongs elsewhere is a broken record.
bool adopt(Fio* fio, ConsPoint*& slot, ConsPoint* read)
{
    if (!read)
        return false;
    // The record was read into, or refers to, the point already in the slot, so there is nothing
    // to take over.
    if (read == slot)
        return true;
    if (!ConsVar::globals().removeOne(read)) {
        fio->setError(QStringLiteral("Corrupted or not a recognized format."));
        return false;
    }
    // The point the slot held so far is replaced, so it is freed here unless it is already gone.
    if (slot && ConsVar::isLive(slot))
        delete slot;
    slot = read;
    return true;
}

} // namespace

// Writes header, tag, presence bits, the fixed part and then the optional fields. The order must
// match load step by step, because the fields carry no marks of their own.
bool Vertex::save(Fio* fio) const
{
    if (!fio->writeMagic(vertexMagic, vertexVersion))
        return false;
    bool written = false;
    if (!fio->writeTag(vertexMagic, const_cast<Vertex*>(this), &written))
        return false;
    // A vertex already in the stream is stored as its tag alone. This also ends the recursion when
    // links lead back to a vertex being saved.
    if (written)
        return true;

    // The bits go out ahead of the fields, so every condition is settled here first. A bit set
    // without its field, or the reverse, would shift everything load reads afterwards.
    int f = 0;
    if (allowX)
        f |= AllowX;
    if (allowY)
        f |= AllowY;
    if (keepAspect)
        f |= KeepAspect;
    if (distance != 0)
        f |= HasDistance;
    if (cut)
        f |= HasCut;
    // Amplitude and wavelength are stored only for forms that use them; a variable left over from
    // an earlier form is not written.
    if ((form == SineForm || form == SpiralForm) && amplitudeVar)
        f |= HasAmplitude;
    if (form == SineForm && wavelengthVar)
        f |= HasWavelength;
    // Only a midpoint stores its neighbours. Doing so for outline points would make saving one
    // vertex recurse along the whole outline.
    if (vertexType == MidPoint && prevLink)
        f |= HasPrevLink;
    if (vertexType == MidPoint && nextLink)
        f |= HasNextLink;
    if (flags & ArcReversed)
        f |= HasArcBit;
    // A centre that is not fixed is left out, which is why load can mark each centre it reads as
    // fixed.
    if (form == ArcForm && centerPt && centerPt->fixed)
        f |= HasCentre;
    if (horizBasePt)
        f |= HasHorizBase;
    if (vertBasePt)
        f |= HasVertBase;
    if (cornerStyle != 0)
        f |= HasCornerStyle;

    // The zero is the reserved byte that load reads and ignores; dropping it would shift the
    // handles that follow.
    bool ok = fio->writeByte(static_cast<unsigned char>(vertexType)) && fio->writeInt(f) &&
              fio->writeInt(flags) && ConsVar::save(fio) &&
              fio->writeByte(static_cast<unsigned char>(form)) &&
              fio->writeByte(static_cast<unsigned char>(join)) && fio->writeByte(0) &&
              savePointWithOffset(prevHandle, fio) && savePointWithOffset(nextHandle, fio);
    if (ok && (f & HasDistance))
        ok = fio->writeInt(distance);
    // The cut is written by the carving, so a vertex with a cut but no carving cannot be saved.
    if (ok && (f & HasCut))
        ok = carving && carving->saveCut(cut, fio);
    if (ok && (f & HasAmplitude))
        ok = amplitudeVar->save(fio);
    if (ok && (f & HasWavelength))
        ok = wavelengthVar->save(fio);
    if (ok && (f & HasPrevLink))
        ok = prevLink->save(fio);
    if (ok && (f & HasNextLink))
        ok = nextLink->save(fio);
    // The bit is already part of flags; this separate copy is the one that counts in load.
    if (ok && (f & HasArcBit))
        ok = fio->writeInt(flags & ArcReversed);
    if (ok && (f & HasCentre))
        ok = centerPt->ConsVar::save(fio) && centerPt->radius.save(fio) && centerPt->inTangent.save(fio) &&
             centerPt->outTangent.save(fio);
    if (ok && (f & HasHorizBase))
        ok = horizBasePt->save(fio);
    if (ok && (f & HasVertBase))
        ok = vertBasePt->save(fio);
    if (ok && (f & HasCornerStyle))
        ok = fio->writeByte(static_cast<unsigned char>(cornerStyle));
    return ok;
}

// Reads one record, calling itself for linked vertices. It returns a new vertex, or the known one
// if the stream holds only a reference; on failure it returns null after deleting what it built.
Vertex* Vertex::load(Fio* fio, VertexCarving* carving)
{
    if (!qEnvironmentVariableIsEmpty("HB_LOAD_TRACE"))
        qDebug("LOADTRACE: Vertex::load enter at %ld", fio->tell());
    const unsigned short version = fio->readVerifyMagic(vertexMagic, vertexVersion);
    if (!version)
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(vertexMagic, &known))
        return nullptr;
    // References are answered before the carving is checked, so a null carving is enough where
    // only known vertices may appear.
    if (known)
        return static_cast<Vertex*>(known);
    if (!carving) {
        fio->setError(QStringLiteral("internal error: missing vertex"));
        return nullptr;
    }
    // The type is provisional; the stored one is set further down, once it has passed the range
    // check.
    auto* v = new Vertex(carving, OutlinePoint);
    // The tag is set before the body is read, so that records nested in this one can refer back to
    // the vertex.
    if (!fio->setTag(vertexMagic, v)) {
        delete v;
        return nullptr;
    }
    // A refused record leaves nothing behind under its tags: neither the
    // vertex nor the variables that die with it (its own point, handles,
    // base points and centre) can be reached by a later reference.
    auto fail = [v, fio]() -> Vertex* {
        // Tags are forgotten while the vertex still exists, because the lists below read its
        // members. Any further variable that the vertex comes to own and that is read under a tag
        // belongs in these lists too.
        fio->forgetTag(vertexMagic, v);
        for (const ConsVar* owned : {static_cast<const ConsVar*>(v), static_cast<const ConsVar*>(v->prevHandle),
                                     static_cast<const ConsVar*>(v->nextHandle),
                                     static_cast<const ConsVar*>(v->horizBasePt),
                                     static_cast<const ConsVar*>(v->vertBasePt)})
            if (owned)
                fio->forgetTag(varMagic, owned);
        if (CenterPt* c = v->centerPt)
            for (const ConsVar* owned : {static_cast<const ConsVar*>(c), static_cast<const ConsVar*>(&c->radius),
                                         static_cast<const ConsVar*>(&c->inTangent),
                                         static_cast<const ConsVar*>(&c->outTangent)})
                fio->forgetTag(varMagic, owned);
        delete v;
        return nullptr;
    };

    int type = 0;
    int f = 0;
    if (!fio->readByte(&type) || !fio->readInt(&f) || !fio->readInt(&v->flags))
        return fail();
    // The position was stored as two integers in version 1, as two Dim values in version 2 and as
    // a full point record from version 3 on.
    if (version == 1) {
        int px = 0, py = 0;
        if (!fio->readInt(&px) || !fio->readInt(&py))
            return fail();
        v->ConsPoint::set(px, py, nullptr);
    } else if (version == 2) {
        Dim px, py;
        if (!px.load(fio) || !py.load(fio))
            return fail();
        v->ConsPoint::set(px, py, nullptr);
    } else {
        // The stored flags decide stickiness, whatever the type it was built as.
        v->setSticky(false, nullptr);
        if (!ConsPoint::load(fio, v))
            return fail();
    }
    int storedForm = 0, storedJoin = 0, reserved = 0;
    if (!fio->readByte(&storedForm) || !fio->readByte(&storedJoin) || !fio->readByte(&reserved))
        return fail();

    // From version 7 each handle is a point record followed by its coordinates. Version 6 holds
    // just four coordinates, and only for Bezier vertices. For anything older the handles stay as
    // constructed.
    if (version >= 7) {
        for (ConsPoint** slot : {&v->prevHandle, &v->nextHandle}) {
            Dim hx, hy;
            if (!adopt(fio, *slot, ConsPoint::load(fio, nullptr)) || !hx.load(fio) || !hy.load(fio))
                return fail();
            (*slot)->x = hx;
            (*slot)->y = hy;
        }
    } else if (version == 6 && storedForm == BezierForm) {
        Dim a, b, c, d;
        if (!a.load(fio) || !b.load(fio) || !c.load(fio) || !d.load(fio))
            return fail();
        v->prevHandle->set(a, b, nullptr);
        v->nextHandle->set(c, d, nullptr);
    }
    // Retired codes are translated before the range check, which would otherwise refuse a stored
    // form of 4.
    if (storedForm == 4)
        storedForm = LineForm;
    if (type == 7)
        type = ConstructionPoint;
    // Anything else outside the kinds is a damaged record, not a vertex.
    const bool knownForm = storedForm >= LineForm && storedForm <= HiddenForm && storedForm != 4;
    if (type < OutlinePoint || type > ConstructionPoint || !knownForm || storedJoin < PlainJoin ||
        storedJoin > TangentJoin) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return fail();
    }
    // Older files stored arcs of a carving flipped in one axis the other way round.
    if (version <= 7 && carving->hFlip() != carving->vFlip())
        v->flags ^= ArcReversed;
    // The casts come after the check above, so the enums receive only values it has accepted.
    v->vertexType = static_cast<Type>(type);
    v->form = static_cast<Form>(storedForm);
    v->join = static_cast<Intersect>(storedJoin);
    v->allowX = f & AllowX;
    v->allowY = f & AllowY;
    v->keepAspect = f & KeepAspect;

    if ((f & HasDistance) && !fio->readInt(&v->distance))
        return fail();
    // The field cannot be skipped: reading on would take its bytes for the fields that follow, so
    // the record is refused.
    if (f & ZoneData) {
        fio->setError(QStringLiteral("Zone data no longer supported"));
        return fail();
    }
    if (f & HasCut) {
        v->cut = carving->loadCut(fio);
        if (!v->cut)
            return fail();
    }
    for (auto [bit, slot] :
         {std::pair{HasAmplitude, &v->amplitudeVar}, std::pair{HasWavelength, &v->wavelengthVar}}) {
        if (!(f & bit))
            continue;
        // Version 1 held plain integers here. They are read to keep the stream in step and then
        // dropped, leaving the slot as it was.
        if (version == 1) {
            int dropped = 0;
            if (!fio->readInt(&dropped))
                return fail();
        } else if (!(*slot = ConsValue::load(fio, nullptr))) {
            return fail();
        }
    }
    // Each end is either a full record or a reference to one already read; the recursive call
    // handles both.
    if (f & HasPrevLink) {
        if (!(v->prevLink = Vertex::load(fio, carving)))
            return fail();
    }
    if (f & HasNextLink) {
        if (!(v->nextLink = Vertex::load(fio, carving)))
            return fail();
    }
    // Kept alive though unused: its tag may be referred to later in the stream.
    if ((f & DroppedVertex) && !Vertex::load(fio, carving))
        return fail();
    if (f & HasArcBit) {
        int arc = 0;
        if (!fio->readInt(&arc))
            return fail();
        // Only this one bit is replaced. It overrides the bit from flags, including any toggle
        // made above for flipped carvings.
        v->flags = (v->flags & ~ArcReversed) | (arc & ArcReversed);
    }

    if (f & HasCentre) {
        // Up to version 2 only the position was stored; later versions add the radius and both
        // tangents as variables of their own.
        if (version <= 2) {
            Dim cx, cy;
            if (!cx.load(fio) || !cy.load(fio))
                return fail();
            // The vertex is not listed yet, so the centre cannot be solved in
            // here: it is kept as stored, fixed, for the next check.
            if (!v->setCenter(cx, cy, false, nullptr, true)) {
                if (!v->centerPt)
                    v->centerPt = new CenterPt(v, cx, cy);
                else
                    v->centerPt->ConsPoint::set(cx, cy, nullptr);
                v->centerPt->fixed = true;
            }
        } else {
            // The centre is attached before its parts are read, so that fail() can find it and
            // forget the tags of those parts.
            v->centerPt = new CenterPt(v, 0, 0);
            CenterPt* c = v->centerPt;
            c->setSticky(false, nullptr); // as stored, like the vertex's own point
            // Each load must return the very object it was given. Another pointer means the record
            // resolved to a different variable, which this centre cannot use as its own.
            if (ConsPoint::load(fio, c) != c || ConsValue::load(fio, &c->radius) != &c->radius ||
                ConsValue::load(fio, &c->inTangent) != &c->inTangent ||
                ConsValue::load(fio, &c->outTangent) != &c->outTangent) {
                fio->setError(QStringLiteral("internal error: missing centerpoint"));
                return fail();
            }
            c->fixed = true;
            // In version 3 the centre is made sticky whatever its record says.
            if (version == 3)
                c->setSticky(true, nullptr);
        }
    }
    // The old layout has the base point followed by two values. The second is read only to get
    // past it.
    if (f & OldBasePoint) {
        if (!adopt(fio, v->horizBasePt, ConsPoint::load(fio, nullptr)))
            return fail();
        ConsValue* first = ConsValue::load(fio, nullptr);
        if (!first || !ConsValue::load(fio, nullptr))
            return fail();
        // A negative distance, such as -100, marks the point as stale, and checkHorizBasePt
        // discards it before a new angle is set. The zero test keeps a tiny negative rounding
        // error from counting.
        if (!Cons::dimZero(first->value) && first->value < 0)
            v->staleHorizBasePt = true;
    }
    if ((f & HasHorizBase) && !adopt(fio, v->horizBasePt, ConsPoint::load(fio, nullptr)))
        return fail();
    if ((f & HasVertBase) && !adopt(fio, v->vertBasePt, ConsPoint::load(fio, nullptr)))
        return fail();
    // save leaves out a style of zero, so a missing byte has to mean the style the constructor
    // gave.
    if (f & HasCornerStyle) {
        int style = 0;
        if (!fio->readByte(&style))
            return fail();
        v->cornerStyle = style;
    }
    // Up to version 3 stickiness follows from the type: outline points are sticky, other kinds are
    // not. This has to come after the stored type has replaced the provisional one.
    if (version <= 3)
        v->setSticky(v->vertexType == OutlinePoint, nullptr);
    return v;
}
