// The cut's remaining settings with their undo, its depth limits, the undo
// handler of every cut event, and the cut record of the project file.
#include "carving/Cut.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CutHistory.h"

#include "bits/Bit.h"
#include "core/Fio.h"
#include "core/TargetNames.h"
#include "core/UndoEv.h"
#include "paths/SmPath.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <type_traits>

using CutHistory::record;

namespace {

// A setter whose event holds the new and the old value; with `onMate` the
// mate gets the same value and an event holding its own old value.
template <class T> bool setPair(Cut* cut, T Cut::*field, int code, T value, bool onMate)
{
    if (cut->*field == value)
        return true;
    // The new value comes first and the old one second; Cut::undo takes value1 on redo and value2
    // on undo, so the order must hold.
    record(cut, new UndoEv2<T, T>(cut, code, value, cut->*field));
    cut->*field = value;
    if (onMate && cut->mate) {
        Cut* mate = cut->mate;
        record(mate, new UndoEv2<T, T>(mate, code, value, mate->*field));
        mate->*field = value;
    }
    return true;
}

// A length setter whose event holds the change.
bool setLength(Cut* cut, Dim Cut::*field, int code, Dim value, bool onMate)
{
    if ((cut->*field).isEqual(value))
        return true;
    // Cut::undo adds this difference on redo and subtracts it on undo, so it must be taken before
    // the field is overwritten.
    record(cut, new UndoEv1<double>(cut, code, value - cut->*field));
    cut->*field = value;
    if (onMate && cut->mate) {
        Cut* mate = cut->mate;
        // The difference is measured from the mate's own value. Going to 30 from 10 here and 20 on
        // the mate records 20 and 10, and undo brings each back to its own start.
        record(mate, new UndoEv1<double>(mate, code, value - mate->*field));
        mate->*field = value;
    }
    return true;
}

// Zero stands for a cut without a board; clampInset then leaves the value as it is.
double unitsPerInch(const Cut* cut)
{
    CarvingBoard* board = cut->carving ? cut->carving->board() : nullptr;
    return board ? board->unitsPerInch() : 0.0;
}

// The clamp of both insets: an edge rout keeps within -0.25 .. +0.2 inch,
// anything else within the width of its bit (at most 0.25, 0.125 without one).
Dim clampInset(const Cut* cut, Dim value, const Bit* bit)
{
    const double upm = unitsPerInch(cut);
    if (upm <= 0)
        return value;
    double lo, hi;
    // A positive scale proves that the cut has a carving, so it can be used here without a test.
    if (cut->carving->carvingType() == Carving::EdgeRout) {
        lo = -0.25 * upm;
        hi = 0.2 * upm;
    } else {
        // A bit 0.5 wide gives limits of -0.25 and +0.25 inch, one 0.125 wide gives -0.125 and
        // +0.125. The limits are scaled to board units before the comparison.
        const double b = bit ? std::min(0.25, double(bit->width())) : 0.125;
        lo = -b * upm;
        hi = b * upm;
    }
    // A value that isEqual takes for the limit is kept as it stands; only one clearly beyond it is
    // replaced.
    if (!value.isEqual(hi) && value > hi)
        value = hi;
    if (!value.isEqual(lo) && value < lo)
        value = lo;
    return value;
}

bool isLaser(const Bit* bit)
{
    return bit && bit->description.toolType == Bit::Laser;
}

// Extrude, revolve and sweep surfaces carve their own depth.
bool shapedSurface(const Carving* c)
{
    // A carving without a surface counts as kind 0, which lies outside the range tested below.
    const int kind = c->surface ? int(c->surface->type) : 0;
    return kind >= 3 && kind <= 6;
}

} // namespace

// ---- Setters ----

bool Cut::setFullDepth(bool on)
{
    return setPair(this, &Cut::fullDepth, FullDepthEvent, on, true);
}

bool Cut::setRiseDimension(bool on)
{
    if (riseDimension == on)
        return true;
    // An event without a value: undo and redo both flip the flag, which works only because an
    // unchanged value has returned above. The mate keeps its own setting.
    record(this, new UndoEvent(this, RiseDimensionEvent));
    riseDimension = on;
    return true;
}

bool Cut::setDiameter(Dim d)
{
    // setLength makes the same test but returns true either way, so it is made here first to keep
    // an unchanged diameter from marking everything dirty.
    if (diameter.isEqual(d))
        return true;
    setLength(this, &Cut::diameter, DiameterEvent, d, true);
    CutHistory::markAllDirty(this);
    return true;
}

bool Cut::reverseBit(bool r)
{
    if (bitReversed == r)
        return true;
    record(this, new UndoEvent(this, ReverseBitEvent));
    bitReversed = r;
    // The mate gets a flip event only if its flag differs. One recorded for an unchanged flag
    // would turn it the wrong way on undo.
    if (mate && mate->bitReversed != r) {
        record(mate, new UndoEvent(mate, ReverseBitEvent));
        mate->bitReversed = r;
    }
    return true;
}

// Sets one side of the link only. Whoever pairs two cuts has to call this on both, as setProfile
// does, and each side then has its own event.
bool Cut::setMate(Cut* m)
{
    return setPair(this, &Cut::mate, MateEvent, m, false);
}

// The tab settings, the pass depths and the clean pass belong to the single cut and are not passed
// on to the mate.
bool Cut::setMinimumTabs(unsigned short n)
{
    return setPair(this, &Cut::minimumTabs, MinimumTabsEvent, n, false);
}

bool Cut::setTabSpacing(unsigned short n)
{
    return setPair(this, &Cut::tabSpacing, TabSpacingEvent, n, false);
}

bool Cut::setTabWidth(TabWidth w)
{
    return setPair(this, &Cut::tabWidth, TabWidthEvent, w, false);
}

bool Cut::setTabHeight(TabHeight h)
{
    return setPair(this, &Cut::tabHeight, TabHeightEvent, h, false);
}

bool Cut::setCutMaxPassDepth(Dim d)
{
    return setLength(this, &Cut::cutMaxPassDepth, CutMaxPassEvent, d, false);
}

bool Cut::setRoutMaxPassDepth(Dim d)
{
    return setLength(this, &Cut::routMaxPassDepth, RoutMaxPassEvent, d, false);
}

bool Cut::setCleanPassEnabled(bool on)
{
    return setPair(this, &Cut::cleanPassEnabled, CleanPassEvent, on, false);
}

bool Cut::setInset(Dim value)
{
    // Clamped before the comparison, so asking again for a value beyond the limit finds the
    // clamped one already in place and records nothing.
    value = clampInset(this, value, bit);
    if (inset.isEqual(value))
        return true;
    setLength(this, &Cut::inset, InsetEvent, value, false);
    CutHistory::markDirty(this);
    return true;
}

bool Cut::setCutInset(Dim value)
{
    // Same steps as setInset, but the width of the cut bit sets the limit.
    value = clampInset(this, value, cutBit);
    if (cutInset.isEqual(value))
        return true;
    setLength(this, &Cut::cutInset, CutInsetEvent, value, false);
    CutHistory::markDirty(this);
    return true;
}

bool Cut::setConform(bool on)
{
    return setPair(this, &Cut::conform, ConformEvent, on, true);
}

bool Cut::setCutReversed(bool r, bool withEvent)
{
    if (cutReversed == r)
        return true;
    // Without the event the change cannot be undone by itself, but the cut is still marked dirty
    // below.
    if (withEvent)
        record(this, new UndoEv2<bool, bool>(this, CutReversedEvent, r, cutReversed));
    cutReversed = r;
    CutHistory::markDirty(this);
    return true;
}

// ---- Depth limits ----

Dim Cut::getMaxCarvDepth() const
{
    // The result is in board units, and 0 when there is no board, which validateMaxDepth reads as
    // no limit. Bit depths are in inches and are multiplied by the board's scale on the way.
    CarvingBoard* board = carving ? carving->board() : nullptr;
    if (!board)
        return 0.0;
    const double upm = board->unitsPerInch();
    Dim result;
    if (carving->countsAsRelief()) {
        if (board->isDragster()) {
            result = upm * 1.027;
        } else {
            // The cut's own bit goes first, then the board's pattern bit; with neither, only the
            // small margin of 0.027 inch is left.
            const Bit* b = bit ? bit : board->patternBit();
            double m = b ? b->maxDepth() : 0.0;
            const QString target = board->machineTargetName();
            if (isLaser(b)) {
                // A laser that gives no depth of its own may go as deep as face 0. The face depth
                // is in board units, so it is divided down to inches to match m.
                if (m <= 0)
                    m = board->faceDepth(0) / upm;
            } else if (target == QLatin1String(tarvishTargetName) || target == QLatin1String(tarvish2TargetName)) {
                // On these two targets the shallower of the carving and roughing bits sets the
                // limit.
                if (const Bit* rough = board->roughBit())
                    m = std::min(m, double(rough->maxDepth()));
            }
            // At 1000 units per inch a bit of 0.5 inch gives 1000 * 0.527 = 527 units.
            result = upm * (m + 0.027);
        }
    } else {
        result = bit ? bit->maxDepth() * upm : 0.0;
    }
    // Whatever the bit allows, the depth may pass the face of this carving by no more than 0.027
    // inch.
    const Dim cap = board->faceDepth(carving->face()) + upm * 0.027;
    if (result.isEqual(cap) || result < cap)
        return result;
    return cap;
}

bool Cut::validateMaxDepth()
{
    const Dim limit = getMaxCarvDepth();
    // A limit of 0 lets every depth pass, so a cut without a board or without a usable bit depth
    // is not held back here.
    return limit == 0.0 || depth.isEqual(limit) || depth < limit;
}

bool Cut::validateThru(float thickness, const Bit* b) const
{
    CarvingBoard* board = carving ? carving->board() : nullptr;
    if (!board)
        return false;
    const double upm = board->unitsPerInch();
    // The carving's current cut, if there is one, decides whether the relief reaches through the
    // board; the bit used below is still chosen from the argument and this cut.
    const Cut* current = carving->currentCut ? carving->currentCut : this;
    Dim available = 0.0;
    const Dim thick = board->faceDepth(0);
    const Dim currentMax = current->getMaxCarvDepth();
    // A relief counts as going through only if its current cut may go at least as deep as face 0.
    // Otherwise the drill and cut-out test below still applies, and if that fails too, available
    // stays 0.
    if (carving->countsAsRelief() && (thick.isEqual(currentMax) || thick < currentMax) && !shapedSurface(carving)) {
        // The bit passed in wins over the cut's own, and the pattern bit is the last resort.
        const Bit* use = b ? b : bit ? bit : board->patternBit();
        available = use ? use->maxDepth() * upm : 0.0;
    } else if (carving->carvingType() == Carving::Drill || carving->cutOut) {
        available = cutBit ? cutBit->maxDepth() * upm : 0.0;
    }
    // The thickness is in inches and gets an extra 0.063 inch, cut down to whole units: at 100
    // units per inch, 0.75 needs 75 + 6 = 81.
    const Dim needed = thickness * upm + std::trunc(upm * 0.063);
    return available.isEqual(needed) || available > needed;
}

void Cut::fixDepth(Dim fullScale)
{
    // Reads the old depth as a percentage of fullScale, with half a unit added: 25 of 200 gives
    // (5000 + 50) / 100 = 50.5 before it is stored as Dim. A second call would scale the result
    // again, so this may run only once per cut. No event is recorded.
    depth = (fullScale.value() * depth.value() + 50.0) / 100.0;
    rise = 100.0;
    // With the flag off, the setters no longer hold rise at or below depth, so the 100 set above
    // may exceed it.
    riseDimension = false;
    CarvingBoard* board = carving ? carving->board() : nullptr;
    const Dim limit = board ? board->legacyDepthLimit() : 0.0;
    if (limit > 0 && !depth.isEqual(limit) && depth > limit)
        depth = limit;
}

bool Cut::adoptLegacyInset()
{
    // Fills only an empty cut inset, so a value already set is kept. The result tells whether
    // anything changed; no event is recorded.
    if (cutInset.isEqual(0.0) && !inset.isEqual(0.0)) {
        cutInset = inset;
        return true;
    }
    return false;
}

// ---- Undo ----

bool Cut::undo(UndoEvent* event, bool redo)
{
    auto change = [&](Dim& value) {
        const double c = static_cast<UndoEv1<double>*>(event)->value1;
        value = value + (redo ? c : -c);
    };
    // The event type is built from the field's own type and the cast is not checked. A setter must
    // therefore record exactly the type of the field that undo passes in here.
    auto pair = [&](auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        auto* e = static_cast<UndoEv2<T, T>*>(event);
        field = redo ? e->value1 : e->value2;
    };
    bool rebuild = false;
    switch (event->code) {
    case BitEvent:
    case CutBitEvent:
        // Both fields have the same type, so the conditional yields a reference to the real field
        // and not a copy.
        pair(event->code == BitEvent ? bit : cutBit);
        CutHistory::markAllDirty(this);
        CutHistory::announce(this);
        break;
    case DepthEvent:
        change(depth);
        CutHistory::markDirty(this);
        // The surface height follows from the depth and has no event here, so it is worked out
        // again after each step.
        syncPuffHeight();
        break;
    case RiseEvent:
        change(rise);
        CutHistory::markDirty(this);
        break;
    case DiameterEvent:
        change(diameter);
        CutHistory::markAllDirty(this);
        break;
    case CutMaxPassEvent: change(cutMaxPassDepth); break;
    case RoutMaxPassEvent: change(routMaxPassDepth); break;
    case InsetEvent:
    case CutInsetEvent:
        change(event->code == InsetEvent ? inset : cutInset);
        CutHistory::markAllDirty(this);
        CutHistory::announce(this);
        break;
    case FullDepthEvent: pair(fullDepth); break;
    case CleanPassEvent: pair(cleanPassEnabled); break;
    case ConformEvent: pair(conform); break;
    case RiseDimensionEvent: riseDimension = !riseDimension; break;
    case ReverseBitEvent: bitReversed = !bitReversed; break;
    case ReverseProfileEvent: profileReversed = !profileReversed; break;
    case ProfileEvent: {
        const int c = static_cast<UndoEv1<int>*>(event)->value1;
        // The event holds a step between enum values: a change from 1 to 3 records 2, which undo
        // subtracts.
        profile = static_cast<Profile>(profile + (redo ? c : -c));
        CutHistory::announce(this);
        break;
    }
    // Restores this side of the link only; the other cut has an event of its own.
    case MateEvent: pair(mate); break;
    case MinimumTabsEvent: pair(minimumTabs); break;
    case TabSpacingEvent: pair(tabSpacing); break;
    case TabWidthEvent: pair(tabWidth); break;
    case TabHeightEvent: pair(tabHeight); break;
    case AddTabEvent:
        if (redo)
            addTab(static_cast<UndoEv1<TykMath::Point2d>*>(event)->value1, false);
        else
            delTab(tabCount() - 1, false);
        rebuild = true;
        break;
    case DeleteTabEvent: {
        // Holds the index and the point, so undo can put the tab back at its old place in the
        // list.
        auto* e = static_cast<UndoEv2<int, TykMath::Point2d>*>(event);
        if (redo)
            delTab(e->value1, false);
        else
            insertTab(e->value1, e->value2, false);
        rebuild = true;
        break;
    }
    case MoveTabEvent: {
        auto* e = static_cast<UndoEv3<int, TykMath::Point2d, TykMath::Point2d>*>(event);
        // The event holds the index, then the new and the old position.
        moveTab(e->value1, redo ? e->value2 : e->value3, false);
        rebuild = true;
        break;
    }
    case CutReversedEvent: {
        auto* e = static_cast<UndoEv2<bool, bool>*>(event);
        const bool value = redo ? e->value1 : e->value2;
        // The dirty mark is needed only if the direction really changes, while the rebuild below
        // runs in both cases.
        if (value != cutReversed) {
            cutReversed = value;
            CutHistory::markDirty(this);
        }
        rebuild = true;
        break;
    }
    case TabListEvent: {
        auto* e = static_cast<UndoEv2<QList<TykMath::Point2d>, QList<TykMath::Point2d>>*>(event);
        setTabAnchors(redo ? e->value1 : e->value2, false);
        rebuild = true;
        break;
    }
    // A code that is not handled here leaves at once, without a rebuild or a render.
    default: return false;
    }
    // Tab and direction changes alter the carving itself, so it is updated once, after the fields
    // hold their final values.
    if (rebuild && carving)
        carving->updateCarving(0);
    if (carving && carving->board())
        carving->board()->setNeedsRender();
    return true;
}

// ---- The cut record ----

namespace {

// These bits are stored in the file, so their values must not change. The "Follows" flags announce
// a nested record, DiameterFlag and the inset flags a length, the settings flags a group of
// values, and the rest are the boolean itself. 0x20 has no name here.
enum Flag : quint32 {
    BitReversedFlag = 0x1,
    ProfileReversedFlag = 0x2,
    LeadsPairFlag = 0x4,
    BitFollowsFlag = 0x8,
    MateFollowsFlag = 0x10,
    DiameterFlag = 0x40,
    InsetFlag = 0x80,
    RiseDimensionFlag = 0x100,
    TabSettingsFlag = 0x200,
    PassDepthsFlag = 0x400,
    CutBitFollowsFlag = 0x800,
    FullDepthFlag = 0x1000,
    ConformFlag = 0x2000,
    CleanPassFlag = 0x4000,
    CutReversedFlag = 0x8000,
    CutInsetFlag = 0x10000,
};

// Cut::load counts its open calls; the ninth nested one fails as corrupted.
constexpr int MaxMateNesting = 8;

// A bit pointer whose liveness word is gone is left out of the record.
Bit* liveOrDropped(Bit*& bit, const char* which, const Carving* carving)
{
    // The pointer comes in by reference, so dropping a bit clears the field of the cut itself, and
    // the flag word built afterwards no longer announces it.
    if (bit && bit->magic != Bit::LiveMagic) {
        qDebug("Cut::save: DEAD %s on carving \"%s\" -- dropping it", which,
               carving ? qPrintable(carving->name) : "");
        bit = nullptr;
    }
    return bit;
}

} // namespace

// The reader knows only from these three flags whether a nested record follows. One wrong flag
// would shift all later reads, so a mismatch sets an error and stops the record before its flags
// are written.
bool Cut::checkFlagPayload(Fio* fio, quint32 flags) const
{
    const bool ok = bool(flags & BitFollowsFlag) == (bit != nullptr) &&
                    bool(flags & MateFollowsFlag) == (mate != nullptr) &&
                    bool(flags & CutBitFollowsFlag) == (cutBit != nullptr);
    if (!ok) {
        auto held = [](const void* part) { return part ? "set" : "none"; };
        qWarning("Cut::save: flag/payload MISMATCH on carving \"%s\": flag1=0x%x bit %s mate %s cutBit %s -- "
                 "refusing to write a file that cannot be read back",
                 carving ? qPrintable(carving->name) : "", flags, held(bit), held(mate), held(cutBit));
        fio->setError(QStringLiteral("internal error: cut flag/payload mismatch"));
    }
    return ok;
}

quint32 Cut::flagWord() const
{
    // Save writes the tab settings and pass depths every time, so their flags are fixed. Lengths
    // equal to zero are left out, and on reading their fields stay untouched.
    quint32 f = TabSettingsFlag | PassDepthsFlag;
    if (bitReversed)
        f |= BitReversedFlag;
    if (profileReversed)
        f |= ProfileReversedFlag;
    if (leadsPair)
        f |= LeadsPairFlag;
    if (bit)
        f |= BitFollowsFlag;
    if (mate)
        f |= MateFollowsFlag;
    if (!diameter.isEqual(0.0))
        f |= DiameterFlag;
    if (!inset.isEqual(0.0))
        f |= InsetFlag;
    if (riseDimension)
        f |= RiseDimensionFlag;
    if (cutBit)
        f |= CutBitFollowsFlag;
    if (fullDepth)
        f |= FullDepthFlag;
    if (conform)
        f |= ConformFlag;
    if (cleanPassEnabled)
        f |= CleanPassFlag;
    if (cutReversed)
        f |= CutReversedFlag;
    if (!cutInset.isEqual(0.0))
        f |= CutInsetFlag;
    return f;
}

bool Cut::save(Fio* fio) const
{
    if (!fio->writeMagic(RecordMagic, RecordVersion))
        return false;
    bool written = false;
    // The tag identifies the cut within the file. If it was written before, the tag alone is
    // enough. This also ends the recursion of a pair: A saves B, B saves A again, and that second
    // A is only a tag.
    if (!fio->writeTag(RecordMagic, const_cast<Cut*>(this), &written))
        return false;
    if (written)
        return true;
    // Dropping a dead bit changes the cut: the record must read back as written.
    Cut* self = const_cast<Cut*>(this);
    liveOrDropped(self->bit, "bit", carving);
    liveOrDropped(self->cutBit, "cut bit", carving);
    // Built after the dead bits are dropped and used for all optional parts below, so flags and
    // content agree.
    const quint32 flags = flagWord();
    if (!checkFlagPayload(fio, flags))
        return false;

    // The order of these writes is the file format and must match readBody step by step. The chain
    // of ok stops at the first failure, so nothing follows a broken part.
    bool ok = fio->writeInt(int(flags)) && depth.save(fio) && rise.save(fio) && fio->writeInt(int(profile));
    ok = ok && (!bit || bit->save(fio));
    // Writes the whole record of the mate in the middle of this one; the tag written above keeps
    // it from coming back here without end.
    ok = ok && (!mate || mate->save(fio));
    ok = ok && (!(flags & DiameterFlag) || diameter.save(fio));
    ok = ok && (!(flags & InsetFlag) || inset.save(fio));
    ok = ok && (!(flags & CutInsetFlag) || cutInset.save(fio));
    ok = ok && fio->writeShort(short(tabHeight)) && fio->writeShort(short(minimumTabs)) &&
         fio->writeShort(short(tabSpacing));
    ok = ok && cutMaxPassDepth.save(fio) && routMaxPassDepth.save(fio);
    ok = ok && (!cutBit || cutBit->save(fio));
    if (!ok)
        return false;

    QList<TykMath::Point2d> points;
    if (tabAnchors && !tabAnchors->isEmpty()) {
        points = *tabAnchors;
    } else if (legacyTabFractions && carving) {
        // Tabs still held as fractions are turned into points for the file only; the cut keeps its
        // fractions. A fraction that finds no point on the path is skipped.
        SmPath* path = carving->getSmPath();
        for (double fraction : std::as_const(*legacyTabFractions)) {
            TykMath::Point2d p;
            if (pointAtPolylineFraction(path, fraction, p))
                points.append(p);
        }
    }
    // The count is taken from the finished list, since skipped fractions make it smaller than the
    // number of legacy tabs.
    fio->writeShort(short(points.size()));
    for (const TykMath::Point2d& p : std::as_const(points)) {
        if (fio->writeFloat(p.x))
            fio->writeFloat(p.y);
    }
    fio->writeShort(short(tabWidth));
    // A failed write of the tab list or width must not pass for success.
    return fio->errorText.isEmpty();
}

// Reads the parts in the order save writes them, with branches for older versions. On false the
// cut may be half filled, and load then discards it.
bool Cut::readBody(Fio* fio, unsigned short version)
{
    quint32 flags = 0;
    if (!fio->readInt(&flags))
        return false;
    // Version 1 stored depth and rise as plain integers, later ones as Dim records.
    if (version == 1) {
        int d = 0, r = 0;
        if (!fio->readInt(&d) || !fio->readInt(&r))
            return false;
        depth = d;
        rise = r;
    } else if (!depth.load(fio) || !rise.load(fio)) {
        return false;
    }
    int p = 0;
    if (!fio->readInt(&p))
        return false;
    // Checked before the cast, so profile never receives a number outside the known range.
    if (p < CutProfile::None || p > CutProfile::Leaf) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return false;
    }
    profile = static_cast<Profile>(p);
    bitReversed = flags & BitReversedFlag;
    profileReversed = flags & ProfileReversedFlag;
    leadsPair = flags & LeadsPairFlag;
    riseDimension = flags & RiseDimensionFlag;

    CarvingBoard* board = carving ? carving->board() : nullptr;
    if (flags & BitFollowsFlag) {
        if (qEnvironmentVariableIsSet("HB_LOAD_TRACE"))
            qDebug("LOADTRACE: Cut::load _bit at %ld flag1=0x%x", fio->tell(), flags);
        bit = Bit::load(fio, board ? board->bitBoard() : nullptr);
        if (!bit)
            return false;
    }
    if (flags & MateFollowsFlag) {
        // The mate's record is nested here. Its own reference back to this cut is only a tag,
        // which load has registered before calling readBody.
        Cut* m = load(fio, carving);
        if (!m)
            return false;
        // A tag may name the very cut being read, in which case load returns this cut.
        if (m == this) {
            // Every "same on the mate" change would land twice on this cut.
            fio->setError(QStringLiteral("A cut names itself as its mate"));
            return false;
        }
        mate = m;
    }
    if ((flags & DiameterFlag) && !diameter.load(fio))
        return false;
    if ((flags & InsetFlag) && !inset.load(fio))
        return false;
    if ((flags & CutInsetFlag) && !cutInset.load(fio))
        return false;
    if (flags & TabSettingsFlag) {
        unsigned short h = 0;
        // Same order as in save: height, minimum, spacing. The height goes through a local because
        // its field has a type of its own.
        if (!fio->readShort(&h) || !fio->readShort(&minimumTabs) || !fio->readShort(&tabSpacing))
            return false;
        tabHeight = h;
    }
    if ((flags & PassDepthsFlag) && !(cutMaxPassDepth.load(fio) && routMaxPassDepth.load(fio)))
        return false;
    // The cut bit comes after the pass depths and not beside the first bit, as in save.
    if (flags & CutBitFollowsFlag) {
        cutBit = Bit::load(fio, board ? board->bitBoard() : nullptr);
        if (!cutBit)
            return false;
    }
    // The tab list exists from version 4 on, the tab width from 5. From 6 on a tab is a point of
    // two floats, before that a single fraction along the path.
    if (version >= 4) {
        unsigned short n = 0;
        if (!fio->readShort(&n))
            return false;
        for (unsigned short i = 0; i < n; ++i) {
            if (version >= 6) {
                TykMath::Point2d pt;
                if (!fio->readFloat(&pt.x) || !fio->readFloat(&pt.y))
                    return false;
                // The list is created with the first tab, so a cut without tabs keeps a null
                // pointer.
                if (!tabAnchors)
                    tabAnchors = new QList<TykMath::Point2d>();
                tabAnchors->append(pt);
            } else {
                double fraction = 0;
                if (!fio->readFloat(&fraction))
                    return false;
                // Kept as fractions for now; convertLegacyTabs turns them into anchors once the
                // path has enough samples.
                if (!legacyTabFractions)
                    legacyTabFractions = new QList<double>();
                legacyTabFractions->append(fraction);
            }
        }
        // Taken over only from version 4 on; in older records the bit is ignored.
        cutReversed = flags & CutReversedFlag;
        if (version >= 5) {
            unsigned short w = 0;
            if (!fio->readShort(&w))
                return false;
            tabWidth = w;
        }
    }
    fullDepth = flags & FullDepthFlag;
    conform = flags & ConformFlag;
    cleanPassEnabled = flags & CleanPassFlag;
    return true;
}

Cut* Cut::load(Fio* fio, Carving* carving)
{
    // Mates nest their records; a pair needs two levels, and a crafted chain
    // must not run the stack out.
    static thread_local int nesting = 0;
    // Counts down in its destructor, so every return below leaves the level correct.
    struct Level {
        Level() { ++nesting; }
        ~Level() { --nesting; }
    } level;
    if (nesting > MaxMateNesting) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    const unsigned short version = fio->readVerifyMagic(RecordMagic, RecordVersion);
    if (!version)
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(RecordMagic, &known))
        return nullptr;
    // This cut was already met in the file, so the same object is returned and no body follows.
    if (known)
        return static_cast<Cut*>(known);
    Cut* cut = new Cut(carving, nullptr, 0, 0, 0, 0);
    // Registered before the body is read, because the mate inside it refers back to this cut by
    // tag.
    fio->setTag(RecordMagic, cut);
    if (!cut->readBody(fio, version)) {
        // The mate read so far may point back at the cut that goes now.
        if (cut->mate && cut->mate->mate == cut)
            cut->mate->mate = nullptr;
        // The tag has to go before the cut is deleted, or a later reference would return a
        // dangling pointer.
        fio->forgetTag(RecordMagic, cut);
        delete cut;
        return nullptr;
    }
    return cut;
}
