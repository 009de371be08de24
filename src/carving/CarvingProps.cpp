// A carving's own property edits with their undo events: inversion, feather,
// draft, dither, the cut-out state, the name, the current cut, and the undo
// of the carving property events that have no setter of their own here.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/Cut.h"

#include "core/Undo.h"
#include "core/UndoEv.h"

#include <type_traits>

namespace {

// Setters compare the new value with the field, record an undo event while the old value is still
// in place, and only then assign. Settings such as feather and draft spread from the root to its
// siblings through setOnFamily; the cut settings spread through setCutProperty or forceCutOut,
// which also mark changed carvings dirty. Each changed carving gets its own event, and
// undoProperty later plays one event back on one carving. The Kind used for recording must
// therefore match how that code is decoded there: Toggle flips a bool, Change adds a difference,
// Pair restores one of two stored values.
enum class Kind { Toggle, Change, Pair };

// Takes over the event: it goes to the board's history or, without a board or history, is deleted
// here. Callers must not use it afterwards, and the edit itself still goes ahead, just without
// undo.
void recordOn(Carving* c, UndoEvent* event)
{
    Undo* history = c->board() ? c->board()->undoHistory() : nullptr;
    if (history)
        history->add(event, true);
    else
        delete event;
}

// Records the event of one carving's change of `field` to `value`.
template <class T> void recordChange(Carving* c, T Carving::*field, int code, T value, Kind kind)
{
    // Must run before the field is assigned, because Change and Pair read the old value from it.
    // Feather going from 3 to 5 stores the difference 2; draft going from 1 to 4 stores the pair
    // 4, 1, new value first.
    switch (kind) {
    case Kind::Toggle: recordOn(c, new UndoEvent(c, code)); break;
    case Kind::Change: recordOn(c, new UndoEv1<int>(c, code, int(value) - int(c->*field))); break;
    case Kind::Pair: recordOn(c, new UndoEv2<T, T>(c, code, value, c->*field)); break;
    }
}

// A family setter: the root first, then every member whose value differs,
// each with its own event. Nothing when the root has the value already.
template <class T> bool setOnFamily(Carving* self, T Carving::*field, int code, T value, Kind kind)
{
    Carving* root = Carving::of(self->master());
    if (root->*field == value)
        return true;
    // Nothing is marked dirty in this function, which agrees with undoProperty, where the codes
    // recorded through it clear the rebuild flag.
    recordChange(root, field, code, value, kind);
    root->*field = value;
    for (const VertexCarving::Sibling& s : root->siblings()) {
        Carving* member = Carving::of(s);
        if (member->*field == value)
            continue;
        recordChange(member, field, code, value, kind);
        member->*field = value;
    }
    return true;
}

// setCutInner and its kind: this carving, then every family member that
// differs; each changed carving is rebuilt.
template <class T> void setCutProperty(Carving* self, T Carving::*field, int code, T value, Kind kind)
{
    auto apply = [&](Carving* c) {
        // This test also makes repeated calls harmless: self may be the root or turn up again
        // among the siblings, and the second visit then finds the value set and records no second
        // event.
        if (c->*field == value)
            return;
        recordChange(c, field, code, value, kind);
        c->*field = value;
        c->setDirty();
    };
    apply(self);
    Carving* root = Carving::of(self->master());
    apply(root);
    for (const VertexCarving::Sibling& s : root->siblings())
        apply(Carving::of(s));
}

} // namespace

bool Carving::setInverted(bool on)
{
    return setOnFamily(this, &Carving::inverted, InvertEvent, on, Kind::Toggle);
}

bool Carving::setFeatherFlip(bool on)
{
    return setOnFamily(this, &Carving::featherFlip, FeatherFlipEvent, on, Kind::Toggle);
}

bool Carving::setFloorFeather(bool on)
{
    return setOnFamily(this, &Carving::floorFeather, FloorFeatherEvent, on, Kind::Toggle);
}

bool Carving::setFeather(int value)
{
    return setOnFamily(this, &Carving::feather, FeatherEvent, value, Kind::Change);
}

bool Carving::setDraft(int level)
{
    return setOnFamily(this, &Carving::draft, DraftEvent, level, Kind::Pair);
}

bool Carving::setDither(int mode, bool family)
{
    if (family)
        return setOnFamily(this, &Carving::dither, DitherEvent, mode, Kind::Pair);
    // Without family only this carving changes, so its value may differ from the root's
    // afterwards.
    if (dither != mode) {
        recordChange(this, &Carving::dither, DitherEvent, mode, Kind::Pair);
        dither = mode;
    }
    return true;
}

bool Carving::setCutOut(bool on)
{
    // A refusal leaves the whole family untouched, and it applies to switching off as well as on.
    if (!canCut())
        return false;
    if (cutOut != on) {
        recordChange(this, &Carving::cutOut, CutOutEvent, on, Kind::Toggle);
        cutOut = on;
        setDirty();
        if (_board)
            _board->infoChanged(this);
    }
    // Runs even when this carving already had the value, so members that differ are still brought
    // into line. They go through forceCutOut, which does not ask canCut.
    Carving* root = of(master());
    if (root != this)
        root->forceCutOut(on, true);
    for (const Sibling& s : root->siblings())
        if (of(s) != this)
            of(s)->forceCutOut(on, true);
    return true;
}

void Carving::forceCutOut(bool on, bool record)
{
    if (cutOut == on)
        return;
    // With record false the state changes without an undo event, but the rebuild and the board
    // notice below still happen.
    if (record && _board)
        recordChange(this, &Carving::cutOut, CutOutEvent, on, Kind::Toggle);
    cutOut = on;
    setDirty();
    if (_board)
        _board->infoChanged(this);
}

bool Carving::setCutInner(bool on)
{
    // Accepted only while this carving is cut out; otherwise nothing changes and the false result
    // tells the caller so.
    if (cutOut)
        setCutProperty(this, &Carving::cutInner, CutInnerEvent, on, Kind::Toggle);
    return cutOut;
}

bool Carving::setCutHidden(bool on)
{
    if (cutOut)
        setCutProperty(this, &Carving::cutHidden, CutHiddenEvent, on, Kind::Toggle);
    return cutOut;
}

bool Carving::setCutSize(int size)
{
    if (cutOut)
        setCutProperty(this, &Carving::cutSize, CutSizeEvent, size, Kind::Pair);
    return cutOut;
}

bool Carving::setNameUndoable(const QString& n)
{
    if (name == n)
        return true;
    // The new name goes first and the old one second, the order in which undoProperty reads them
    // back.
    recordOn(this, new UndoEv2<QString, QString>(this, NameEvent, n, name));
    name = n;
    if (_board)
        _board->infoChanged(this);
    return true;
}

bool Carving::revBit(const Cut* cut) const
{
    // Two flips cancel each other, so only a single one counts. With hFlipped alone and a reversed
    // cut the result is false; with both flips and the same cut it is true. A null cut counts as
    // not reversed.
    const bool oneFlip = hFlipped != vFlipped;
    return oneFlip != (cut && cut->bitReversed);
}

void Carving::selectCut(int permyriad)
{
    if ((_carvingType != VectorOutline && _carvingType != OvalOutline && _carvingType != Union) || region)
        return;
    Vertex* before = nullptr;
    Vertex* after = nullptr;
    double x = 0, y = 0;
    // When no point is found, the current cut stays as it was.
    if (!closest(permyriad, &x, &y, 0.0, nullptr, &before, &after, Vertex::DistancePoint))
        return;
    // A vertex without a cut of its own falls back to the carving's default cut.
    currentCut = before && before->cut ? before->cut : defaultCut;
}

void Carving::setArrayParams(int hCopies, int vCopies, double hSpacing, double vSpacing, double vIndent,
                             bool vIndentAlt, bool hReverse, bool vReverse, int cCopies, double cDiameter,
                             double cIndent)
{
    // Allocated on first use and then reused; the assignment replaces every value at once, and no
    // undo event is recorded.
    if (!arrayParams)
        arrayParams = new ArrayParams();
    *arrayParams = ArrayParams{hCopies,  vCopies,  hSpacing, vSpacing,  vIndent, vIndentAlt,
                               hReverse, vReverse, cCopies,  cDiameter, cIndent};
}

// The undo of the property events (called by Carving::undo for codes it
// does not handle itself); false for a code that is not one of them.
bool Carving::undoProperty(UndoEvent* event, bool redo)
{
    auto pair = [&](auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        // The cast is unchecked, so the field's type must be exactly the one the event was
        // recorded with. Changing a field's type means changing both sides together.
        auto* e = static_cast<UndoEv2<T, T>*>(event);
        field = redo ? e->value1 : e->value2;
    };
    // Cases that leave the outline work alone clear this; the others end in setDirty.
    bool rebuild = true;
    switch (event->code) {
    // A flip is its own inverse, so toggle cases ignore redo. This holds only if an event is
    // recorded solely for a real change.
    case HFlipEvent: hFlipped = !hFlipped; break;
    case VFlipEvent: vFlipped = !vFlipped; break;
    case RegionEvent:
        region = !region;
        if (_board)
            _board->infoChanged(this);
        break;
    case InvertEvent: inverted = !inverted; rebuild = false; break;
    case FeatherEvent: {
        // For a stored difference of 2, redo takes feather from 3 to 5 and undo from 5 back to 3.
        const int c = static_cast<UndoEv1<int>*>(event)->value1;
        feather += redo ? c : -c;
        rebuild = false;
        break;
    }
    case VCenterEvent: vCentered = !vCentered; rebuild = false; break;
    case HCenterEvent: hCentered = !hCentered; rebuild = false; break;
    case CutOutEvent:
        cutOut = !cutOut;
        if (_board)
            _board->infoChanged(this);
        break;
    case CutInnerEvent: cutInner = !cutInner; break;
    case CutHiddenEvent: cutHidden = !cutHidden; break;
    case CutSizeEvent: pair(cutSize); break;
    case DraftEvent: pair(draft); rebuild = false; break;
    case FeatherFlipEvent: featherFlip = !featherFlip; rebuild = false; break;
    case HTiltEvent: pair(hTiltAngle); break;
    case VTiltEvent: pair(vTiltAngle); break;
    case TiltMaskEvent: pair(tiltMaskFallThrough); break;
    case DecoratedEvent: pair(decorated); break;
    case FloorFeatherEvent: floorFeather = !floorFeather; rebuild = false; break;
    case FlattenedEvent: pair(flattened); break;
    case DitherEvent: pair(dither); rebuild = false; break;
    case NameEvent:
        pair(name);
        rebuild = false;
        if (_board)
            _board->infoChanged(this);
        break;
    // Leaves before setDirty and the render request, so an unknown code has no effect on the
    // carving.
    default: return false;
    }
    if (rebuild)
        setDirty();
    if (_board)
        _board->setNeedsRender();
    return true;
}
