// The carving-information record on the board's side: applying an edit to
// the selected carvings as one undo step that is taken back whole when any
// change is refused, and the summary of the selection the ribbon shows.
#include "board/BoardCarvingInfo.h"

#include "board/Board.h"
#include "board/BoardCarvingSteps.h"
#include "board/BoardEditorLauncher.h"
#include "board/BoardHost.h"
#include "board/CarvingInfo.h"

#include "carving/Carving.h"
#include "carving/CarvingHost.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPocketData.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/Point2d.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include <QSet>

#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

// The new tab anchors are worked out on the cut itself, so the old list is saved first, put back,
// and replaced again through setTabAnchors with true. That last call then sees the real old
// anchors as the list it replaces. A cut without an anchor list counts as having an empty one, and
// a null cut is ignored.
void BoardCarving::placeTabs(Cut* cut)
{
    if (!cut)
        return;
    using TykMath::Point2d;
    const QList<Point2d> old = cut->tabAnchors ? *cut->tabAnchors : QList<Point2d>();
    cut->initTabs();
    const QList<Point2d> fresh = cut->tabAnchors ? *cut->tabAnchors : QList<Point2d>();
    cut->setTabAnchors(old, false);
    cut->setTabAnchors(fresh, true);
}

// The cut in use comes first and the default cut stands in when there is none. Both can be null,
// so callers test the result before they use it.
Cut* BoardCarving::cutOf(Carving* c)
{
    return c->currentCut ? c->currentCut : c->defaultCut;
}

// A surface object of type TypeNone counts as no surface, just like a null pointer, so callers
// should ask here instead of testing the pointer.
bool BoardCarving::hasSurface(const Carving* c)
{
    return c->surface && c->surface->type != Surface::TypeNone;
}

// A body can exist without a text, and a text can exist with nothing in it. Neither counts as text
// here.
bool BoardCarving::textBody(const Carving* c)
{
    return c->pattern.body && c->pattern.body->text && !c->pattern.body->text->isEmpty();
}

namespace {

using BoardCarving::cutOf;
using BoardCarving::hasSurface;
using BoardCarving::textBody;

// The CarvingsOnly filter is what makes the static_cast below valid. The nodes are gathered into a
// list so that callers can change the tree without an iterator still walking it.
QList<Carving*> faceSelection(const Board& board, int face)
{
    QList<Carving*> out;
    CarvingNodeIterator it(board.rootList(face),
                           CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        out.append(static_cast<Carving*>(n));
    return out;
}

// A pattern without a body counts as plain, unlike in plainBody below, which needs a body. Tests
// that join the two rely on that difference.
bool plainPattern(const Carving* c)
{
    return !c->pattern.body || c->pattern.body->renderMode == Pattern::Raster;
}

// Whether the rise edit goes to the carving's own cut.
bool takesRise(const Carving* c)
{
    // Four separate grounds, and one is enough: a plain pattern that is not a region, a region
    // with a real surface, a plain decorated carving, or a trajectory. A region without a surface
    // fails unless one of the last two holds.
    if (c->carvingType() == Carving::PatternCarving && !c->region && plainPattern(c))
        return true;
    if (c->region && hasSurface(c))
        return true;
    if (c->decorated && plainPattern(c))
        return true;
    return c->trajectory != nullptr;
}

// The carving a union is edited through: its first member that is not a
// mirror copy.
Carving* unionMember(Carving* c)
{
    // The result is null for every type but a union, and that null is how the apply steps know
    // there is no second carving to keep in line.
    return c->carvingType() == Carving::Union ? c->unionSource() : nullptr;
}

// Takes ownership of the event: the history gets it, or it is deleted at once on a board that
// keeps no history. The caller must not touch the event afterwards.
void record(Board& board, UndoEvent* event)
{
    if (Undo* history = board.undoHistory())
        history->add(event, true);
    else
        delete event;
}

// A tilt value given to the carving and every member of its family, each
// with its own event, whether or not it already has the value.
template <class T> bool setTilt(Board& board, Carving* c, T Carving::*field, int code, T value)
{
    // A refusal comes before anything is changed or recorded, so a carving that cannot tilt leaves
    // its whole family as it was.
    if (!c->canTilt())
        return false;
    // The family is built from the master, not from the carving passed in, so the result is the
    // same whichever member happens to be selected.
    Carving* root = Carving::of(c->master());
    QList<Carving*> family{root};
    for (const VertexCarving::Sibling& s : root->siblings())
        family.append(Carving::of(s));
    for (Carving* m : family) {
        // The event has to be built before the assignment on the next line, because its last
        // argument reads the old value from the member. In the other order, undo would restore the
        // new value.
        record(board, new UndoEv2<T, T>(m, code, value, m->*field));
        m->*field = value;
        m->setDirty();
    }
    return true;
}

} // namespace

// The copy is moved into its source's group when that group is a vector group. The group's data is
// marked stale only if the move worked and the group is not in the middle of rebuilding that data.
// A source outside a vector group just gets its copy.
void BoardCarving::addMirrorCopy(Carving* source, int mirrorType)
{
    if (!source)
        return;
    auto* copy = new Carving(source, mirrorType, D<double>(0, 0), nullptr, -1);
    auto* group = dynamic_cast<CarvingVectorGroup*>(source->parent);
    if (group && copy->moveTo(group, nullptr) && !group->rebuildingData)
        group->dataStale = true;
}

// The list runs face by face from 0 upwards, in tree order within a face. Its first entry
// therefore matters: setCarvingInfo aligns the others through it and tilts its family.
QList<Carving*> BoardCarving::selectedCarvings(const Board& board)
{
    QList<Carving*> out;
    for (int f = 0; f < Board::FaceCount; ++f)
        out += faceSelection(board, f);
    return out;
}

// SelectedOnly is added to whatever filter the caller passes, so an unselected node is not
// returned even when the caller asks for all nodes.
QList<CarvingNode*> BoardCarving::selectedNodes(const Board& board, int filter)
{
    QList<CarvingNode*> out;
    for (int f = 0; f < Board::FaceCount; ++f) {
        CarvingNodeIterator it(board.rootList(f), filter | CarvingNodeIterator::SelectedOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            out.append(n);
    }
    return out;
}

namespace {

// Both plain and vector groups are returned, since the cast is to their common type. Callers that
// want one kind test for it themselves.
QList<CarvingGroup*> selectedGroups(const Board& board)
{
    QList<CarvingGroup*> out;
    for (CarvingNode* n : BoardCarving::selectedNodes(board, CarvingNodeIterator::GroupsOnly))
        if (auto* g = dynamic_cast<CarvingGroup*>(n))
            out.append(g);
    return out;
}

// The walk begins at the parent, so the node's own selection does not count. Centring uses this to
// leave a nested group to the selected group around it.
bool hasSelectedAncestor(const CarvingNode* n)
{
    for (const CarvingNode* p = n->parent; p; p = p->parent)
        if (p->selected)
            return true;
    return false;
}

// Turns the carving's mirror copy of one type on or off; false when a copy
// could not be taken away.
bool setMirror(Carving* c, int type, bool on)
{
    // Looks for a copy of the asked type first, so that repeating a request is harmless: switching
    // on a mirror that exists, or switching off one that does not, changes nothing and counts as
    // success. Only a removal can fail.
    Carving* copy = nullptr;
    for (Carving* m : c->mirrorCopies)
        if (m->mirrorType() == type)
            copy = m;
    if (on && !copy)
        BoardCarving::addMirrorCopy(c, type);
    else if (!on && copy)
        return copy->remove(true);
    return true;
}

// Mirrors not set in the record are left alone. Each call stands to the left of "&& ok" so that it
// still runs after an earlier one failed; the other way round, the first failure would skip the
// rest.
bool setMirrors(Carving* c, const CarvingInfo& info)
{
    bool ok = true;
    if (info.mirrorH.set)
        ok = setMirror(c, Carving::MirrorX, info.mirrorH.value) && ok;
    if (info.mirrorV.set)
        ok = setMirror(c, Carving::MirrorY, info.mirrorV.value) && ok;
    if (info.mirrorD.set)
        ok = setMirror(c, Carving::MirrorXY, info.mirrorD.value) && ok;
    return ok;
}

// Mirror copies of the members of selected vector groups that are not
// themselves selected.
bool mirrorGroupMembers(Board& board, const CarvingInfo& info, const QList<Carving*>& selection)
{
    bool ok = true;
    for (CarvingNode* n : BoardCarving::selectedNodes(board, CarvingNodeIterator::GroupsOnly)) {
        auto* group = dynamic_cast<CarvingVectorGroup*>(n);
        if (!group)
            continue;
        // The members are collected before any of them is mirrored, because setMirrors adds copies
        // to this group or removes them, which would change the tree under the iterator.
        QList<Carving*> members;
        CarvingNodeIterator it(group->children, CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* m = it.toFirst(); m; m = it.nav(true)) {
            auto* c = static_cast<Carving*>(m);
            // Mirror copies are left out because they follow their source, and edge routs because
            // they take no mirrors. Selected members get the same edit later, in the per-carving
            // steps.
            if (!c->mirrorSource() && c->carvingType() != Carving::EdgeRout && !selection.contains(c))
                members.append(c);
        }
        for (Carving* c : members)
            ok = setMirrors(c, info) && ok;
        if (!group->rebuildingData)
            group->dataStale = true;
    }
    return ok;
}

// Carries results from the steps on whole groups to the steps on single carvings, and back out
// again. It lives for one call of setCarvingInfo.
struct Working {
    QList<Carving*> selection;
    // Carvings already resized or centred as part of their group. The per-carving steps skip them;
    // otherwise a group set to a width of 800 would then have each of its members stretched to 800
    // too.
    QSet<Carving*> groupScaled;
    QSet<Carving*> groupCentred;
    // One centre for the whole selection, filled in only when a flip is asked for, so that the
    // carvings swap places around it instead of each turning over on its own spot.
    TykMath::Point2d flipCentre;
    // Raised by the steps that change whether or how a cut is shown, and read once after all
    // carvings are done, so that many changes lead to one request to render.
    bool renderNeeded = false;
};

// ---- What a carving is ----

bool outlineKind(const Carving* c)
{
    const int t = c->carvingType();
    return t == Carving::VectorOutline || t == Carving::OvalOutline || t == Carving::PathCarving || t == Carving::Union;
}

bool plainBody(const Carving* c)
{
    // Needs a body, so a carving with none fails here although plainPattern accepts it.
    return c->pattern.body && c->pattern.body->renderMode == Pattern::Raster;
}

bool isPattern(const Carving* c)
{
    return c->carvingType() == Carving::PatternCarving;
}

// A pattern carving with a plain relief, a region, or a decorated carving
// with a plain body.
bool reliefCarving(const Carving* c)
{
    return (isPattern(c) && plainPattern(c)) || c->region || (c->decorated && plainBody(c));
}

bool isClosed(const Carving* c)
{
    return c->closed || c->autoClose;
}

bool shapedPattern(const Carving* c)
{
    return isPattern(c) && !plainPattern(c);
}

// Follows a chain of linked copies back to the carving they were made from. It stops at the first
// carving that is no linked copy or has no source, so for an ordinary carving the result is the
// carving itself.
Carving* arraySourceOf(Carving* c)
{
    while (c->mirrorType() == Carving::LinkedCopy && c->mirrorSource())
        c = c->mirrorSource();
    return c;
}

bool sizeKnown(const Carving* c)
{
    const int t = c->carvingType();
    return t == Carving::PatternCarving || t == Carving::VectorOutline || t == Carving::OvalOutline ||
           t == Carving::PathCarving || t == Carving::Union;
}

bool hasBit(Carving* c)
{
    Cut* cut = cutOf(c);
    return cut && cut->bit;
}

// Gives 0 both for a missing surface and for one of type TypeNone, so the summary can use 0 for
// "no surface" and compare types without null checks.
int surfaceType(const Carving* c)
{
    return hasSurface(c) ? int(c->surface->type) : 0;
}

// Accepts null, which lets callers pass a sweep mate that may not exist.
bool railCarving(const Carving* c)
{
    return c && surfaceType(c) == Surface::TypeSweepRail;
}

// Offered for the tests of the insets, bit and reverse profile rows.
bool cutsAlongOutline(Carving* c)
{
    return (outlineKind(c) || shapedPattern(c)) && !c->region && c->tabProfile() < Carving::TabWedge;
}

bool takesOptimisation(Carving* c)
{
    return (isPattern(c) && plainPattern(c)) || c->region || (c->decorated && plainPattern(c)) || c->trajectory ||
           c->tabProfile() >= Carving::TabWedge;
}

// An outline needs a bit before it can conform, while a pattern needs a body drawn as outline or
// centreline. A plain relief pattern fits neither case.
bool conformable(Carving* c)
{
    return (outlineKind(c) && hasBit(c)) ||
           (isPattern(c) && c->pattern.body &&
               (c->pattern.body->renderMode == Pattern::Outline || c->pattern.body->renderMode == Pattern::Centerline));
}

// A carving that already is a region passes the first half even if it is not closed, so that the
// region can be switched off again. Decoration, a pocket or a bit rules it out in every case.
bool regionable(Carving* c)
{
    return ((isPattern(c) && plainPattern(c)) || isClosed(c) || c->region) && !c->decorated && !c->pocketData &&
           !hasBit(c);
}

bool surfaceable(Carving* c)
{
    return isClosed(c) && !c->decorated && !c->trajectory && !hasBit(c);
}

bool routPasses(Carving* c)
{
    // Works by exclusion: what is not a plain pattern, a drill, a keyhole or a region is taken to
    // be routed in passes. A new carving type would therefore get these rows unless it is added
    // here.
    const int t = c->carvingType();
    return !(isPattern(c) && plainPattern(c)) && t != Carving::Drill && t != Carving::Keyhole && !c->region;
}
bool insets(Carving* c)
{
    const int t = c->carvingType();
    return c->cutOut || t == Carving::EdgeRout || t == Carving::Drill || cutsAlongOutline(c);
}
bool reversesProfile(Carving* c)
{
    // Tests the same cut that the summary passes to the reader of this property, so that reader
    // can use the cut without a null check of its own. Dropping the test here would break it.
    Cut* cut = cutOf(c);
    return cutsAlongOutline(c) && cut && cut->bit && cut->profile != 0;
}
bool bitRow(Carving* c)
{
    return cutsAlongOutline(c) && !c->pocketData;
}
bool flippable(const Carving* c)
{
    // The list matches sizeKnown except for path carvings, which have a size but are not offered a
    // flip.
    const int t = c->carvingType();
    return t == Carving::PatternCarving || t == Carving::VectorOutline || t == Carving::OvalOutline ||
           t == Carving::Union;
}

bool mergeable(Carving* c)
{
    return reliefCarving(c) || c->trajectory;
}
bool clippable(Carving* c)
{
    return (isPattern(c) && plainPattern(c)) || c->region;
}

// ---- The properties ----

// One carving at a time, for the apply steps.
struct Apply {
    // The steps share this one object while a carving is worked on, so a step can see what an
    // earlier one did, through work, removed and ok.
    Board& board;
    const CarvingInfo& info;
    Working& work;
    Carving* c;
    // The carving's own cut, looked up once before the first step. It can be null, and the steps
    // that use it decide whether that means nothing to do or a refusal.
    Cut* cut;
    Carving* u; // the union member the union is edited through
    // Null when the carving is not a union, and possibly null when it is, so it is tested apart
    // from cut.
    Cut* uCut;
    // Tested by the later steps that must leave a replaced carving alone, such as the flips, the
    // recentring and the conversion.
    bool removed = false; // the carving was replaced (simplified, converted)
    bool ok = true;

    // Once false, ok stays false: need(false) followed by need(true) still leaves a refusal. The
    // later steps run all the same, and the whole edit is taken back afterwards.
    void need(bool done) { ok = done && ok; }
};

// The cut's bit, and the union member's with it.
bool setBit(Apply& a, Bit* bit)
{
    // Having no cut is not a refusal, so a mixed selection is not rolled back because one carving
    // has nowhere to put a bit. Only the result from the carving's own cut is reported; the union
    // member just follows.
    if (!a.cut)
        return true;
    const bool done = a.cut->setBit(bit);
    if (a.uCut)
        a.uCut->setBit(bit);
    return done;
}

// One property: how it is applied to a carving, and, for a property the
// selected carvings share or not, how the summary reads it from the first
// carving and checks it against the later ones.
struct Property {
    // Keeping both directions in one entry means that a property is written and read in one place.
    // The second function is empty for entries made by step, so it has to be tested before it is
    // called.
    std::function<void(Apply&)> apply;
    std::function<void(CarvingInfo&, Carving*, Cut*, float upi, bool first)> summarise;
};

// Exact comparison for all types without a special case, which includes floats, switches and bit
// pointers. Two bits are the same only when they are the same object.
template <class T> bool sameValue(const T& a, const T& b)
{
    return a == b;
}

// Lengths closer than a hundredth of a unit are the same.
template <> bool sameValue<double>(const double& a, const double& b)
{
    return Dim(a).isEqual(Dim(b));
}

// Whether the carving has the property; the cut is the carving's own.
using Has = bool (*)(Carving*, Cut*);
template <class T> using Read = T (*)(Carving*, Cut*, float upi);
template <class T> using Write = bool (*)(Apply&, const T&);

// What a carving that does not share the value does to it.
enum Clear { KeepValue = 0, ClearOnDiffer = 1, ClearOnLoss = 2, ClearBoth = 3 };

// A value the carvings share or not: the first carving that has it offers
// and sets it; a later one without it takes the offer back, one with another
// value takes the set flag back (and, as the row says, the value).
template <class T>
Property shared(Offer<T> CarvingInfo::*offer, Has has, std::type_identity_t<Read<T>> read,
    std::type_identity_t<Write<T>> write, Clear clear = KeepValue)
{
    // T is named by the caller and not worked out from the read and write arguments, which is why
    // those are wrapped in type_identity_t. That lets plain lambdas without captures turn into the
    // function pointers stored here.
    Property p;
    p.apply = [offer, write](Apply& a) {
        // Only a property set in the record is written, so fields the user did not touch leave the
        // carving unchanged.
        if ((a.info.*offer).set)
            a.need(write(a, (a.info.*offer).value));
    };
    p.summarise = [offer, has, read, clear](CarvingInfo& info, Carving* c, Cut* cut, float upi, bool first) {
        Offer<T>& o = info.*offer;
        // The first carving decides whether the property is offered at all; a later one can take
        // the offer away but cannot bring it in.
        if (first) {
            if (has(c, cut)) {
                o.offered = o.set = true;
                o.value = read(c, cut, upi);
            }
        } else if (!has(c, cut)) {
            // A carving without the property withdraws it for the whole selection, since an edit
            // could not reach every carving in it.
            o.offered = o.set = false;
            if (clear & ClearOnLoss)
                o.value = T {};
        } else if (!sameValue(read(c, cut, upi), o.value)) {
            // The set flag does not come back. With ClearBoth and drafts 4, 7 and 0, the second
            // carving clears the flag and resets the value to 0; the third then equals that 0, but
            // the flag stays off and the row still shows no common value.
            o.set = false;
            if (clear & ClearOnDiffer)
                o.value = T {};
        }
    };
    return p;
}

// A switch the carvings share or not: a later carving with the other value
// makes it mixed, shown as unset.
Property sharedSwitch(MixedOffer<bool> CarvingInfo::*offer, Has has, Read<bool> read, Write<bool> write)
{
    // Differs from shared in how it reports disagreement: set stays true and mixed is raised
    // beside it, so a reader has to look at mixed before it trusts the value.
    Property p;
    p.apply = [offer, write](Apply& a) {
        if ((a.info.*offer).set)
            a.need(write(a, (a.info.*offer).value));
    };
    p.summarise = [offer, has, read](CarvingInfo& info, Carving* c, Cut* cut, float upi, bool first) {
        MixedOffer<bool>& o = info.*offer;
        if (first) {
            if (has(c, cut)) {
                o.offered = o.set = true;
                o.mixed = false;
                o.value = read(c, cut, upi);
            }
        } else if (!has(c, cut)) {
            o.offered = o.set = o.mixed = false;
        } else if (read(c, cut, upi) != o.value) {
            // Resetting the value to false does not lose the mixed state. For on, off, off the
            // second carving raises mixed, and the third matches the false now stored and leaves
            // mixed as it is.
            o.set = o.mixed = true;
            o.value = false;
        }
    };
    return p;
}

// An edit the summary reads its own way (see Summary).
Property step(void (*apply)(Apply&))
{
    // The empty second function makes the table pass over this entry when it builds the summary;
    // firstCarving and laterCarving fill in such fields by hand.
    return Property {apply, {}};
}

// The properties in the order they are applied to each carving.
const std::vector<Property>& properties()
{
    // Built once, on first use, and shared by the apply and summary passes. The order is part of
    // the behaviour: steps that override or depend on others come after them, and those that may
    // remove the carving stand near the end. Move an entry only after checking what its neighbours
    // read and write.
    static const std::vector<Property> table = {
        step([](Apply& a) {
            if (a.info.width.set && !a.work.groupScaled.contains(a.c))
                a.need(a.c->setWidth(a.info.width.value, a.info.keepProportions, Vertex::MoveWhich(0)));
        }),
        step([](Apply& a) {
            if (a.info.height.set && !a.work.groupScaled.contains(a.c))
                a.need(a.c->setHeight(a.info.height.value, a.info.keepProportions, Vertex::MoveWhich(0)));
        }),
        step([](Apply& a) {
            if (a.info.length.set)
                a.need(a.c->setLength(Dim(a.info.length.value)));
        }),
        step([](Apply& a) {
            if (!a.info.radius.set)
                return;
            // The radius field has two meanings. For a drill it holds the cut's diameter, marked
            // by radiusIsDiameter. Asking for a diameter where there is no cut counts as a refusal
            // and so undoes the whole edit.
            if (a.info.radiusIsDiameter)
                a.need(a.cut && a.cut->setDiameter(Dim(a.info.radius.value)));
            else
                a.need(a.c->setRadius(a.info.radius.value));
        }),
        step([](Apply& a) {
            if (!a.info.rise.set)
                return;
            // Uses the same order as the summary's riseCarving: the carving itself when it takes a
            // rise, else its sweep mate. If there is no target or no cut, the step passes without
            // a refusal.
            Carving* target = takesRise(a.c) ? a.c : a.c->sweepMate;
            if (Cut* riseCut = target ? cutOf(target) : nullptr)
                a.need(riseCut->setRise(Dim(a.info.rise.value)));
        }),
        shared<int>(
            &CarvingInfo::angle, [](Carving* c, Cut*) { return isPattern(c) || c->singleSegment(Vertex::LineForm); },
            [](Carving* c, Cut*, float) { return c->currentAngle(); },
            [](Apply& a, const int& v) { return a.c->setAngle(v); }),
        step([](Apply& a) {
            if (!a.info.rotate.set)
                return;
            // A flip along one axis turns the direction of rotation round, and flips along both
            // cancel out. At an angle of 30, a request for 15 gives 45 for an unflipped or twice
            // flipped carving and 15 for one flipped once.
            const bool flippedOnce = a.c->hFlipped != a.c->vFlipped;
            const int by = a.info.rotate.value;
            a.need(a.c->setAngle(a.c->currentAngle() + (flippedOnce ? -by : by)));
        }),
        step([](Apply& a) {
            if (a.info.region.set)
                a.need(a.c->setRegion(a.info.region.value));
        }),
        shared<bool>(
            &CarvingInfo::invert, [](Carving* c, Cut*) { return clippable(c); },
            [](Carving* c, Cut*, float) { return c->inverted; },
            [](Apply& a, const bool& v) { return a.c->setInverted(v); }),
        shared<bool>(
            &CarvingInfo::hide, [](Carving*, Cut*) { return true; }, [](Carving* c, Cut*, float) { return c->hidden; },
            [](Apply& a, const bool& v) {
                a.c->hide(v, true);
                return true;
            }),
        step([](Apply& a) {
            const CarvingInfo& i = a.info;
            if (i.placeTab.set)
                a.c->placeTab(Dim(i.placeTabWidth), Dim(i.placeTabHeight), Dim(i.placeTabDepth),
                    Carving::TabProfile(i.placeTabProfile));
        }),
        step([](Apply& a) {
            // The editor is a hook that may not be installed. Without it, or when it returns
            // false, nothing happens and no refusal is noted. Afterwards the carving counts as
            // decorated only if it really holds text, so leaving the text empty ends the
            // decoration.
            if (a.info.decorate.set && BoardEditorLauncher::editText && BoardEditorLauncher::editText(&a.board, a.c))
                a.c->setDecorated(textBody(a.c));
        }),
        step([](Apply& a) {
            if (!a.info.removeDecoration.set)
                return;
            // Takes away everything that came with the decoration, not just the flag: the bit on
            // the carving's cut and on the union member's, the region state and the surface. The
            // surface is replaced by a new object and not by null.
            a.c->setDecorated(false);
            if (a.cut)
                a.cut->setBit(nullptr);
            if (a.uCut)
                a.uCut->setBit(nullptr);
            a.c->setRegion(false);
            a.c->setSurface(TykPtr<Surface>(new Surface()));
        }),
        shared<Bit*>(
            &CarvingInfo::bit, [](Carving* c, Cut* cut) { return bitRow(c) && cut; },
            [](Carving*, Cut* cut, float) { return cut->bit; }, [](Apply& a, Bit* const& v) { return setBit(a, v); }),
        shared<Bit*>(
            &CarvingInfo::individualBit, [](Carving* c, Cut* cut) { return clippable(c) && cut; },
            [](Carving*, Cut* cut, float) { return cut->bit; }, [](Apply& a, Bit* const& v) { return setBit(a, v); }),
        shared<Bit*>(
            &CarvingInfo::cutBit,
            [](Carving* c, Cut* cut) { return (c->carvingType() == Carving::Drill || c->cutOut) && cut; },
            [](Carving*, Cut* cut, float) { return cut->cutBit; },
            [](Apply& a, Bit* const& v) {
                if (!a.cut)
                    return true;
                // The answer comes from the carving's own cut; the union member's cut receives the
                // same bit so that the two stay alike.
                const bool done = a.cut->setCutBit(v);
                if (a.uCut)
                    a.uCut->setCutBit(v);
                return done;
            }),
        sharedSwitch(
            &CarvingInfo::pierce, [](Carving* c, Cut* cut) { return c->hasFullDepth() && cut; },
            [](Carving*, Cut* cut, float) { return cut->fullDepth; },
            [](Apply& a, const bool& v) {
                if (!a.cut)
                    return true;
                // Switching on also sets the depth one unit past the depth of face 0, so a face
                // depth of 750 units gives 751. Switching off clears the flag and leaves the depth
                // where it was. The depth step comes later in the table and clears the flag again
                // if the record sets a depth as well.
                a.cut->setFullDepth(v);
                const bool done = !v || a.cut->setDepth(Dim(a.board.faceDepthUnits(0) + 1));
                a.c->setDirty();
                return done;
            }),
        sharedSwitch(
            &CarvingInfo::flatten, [](Carving* c, Cut*) { return c->hasFlatten(); },
            [](Carving* c, Cut*, float) { return c->flattened; },
            [](Apply& a, const bool& v) {
                a.c->setFlattened(v);
                a.c->setDirty();
                return true;
            }),
        step([](Apply& a) {
            if (!a.info.depth.set)
                return;
            Carving* c = a.c;
            Cut* cut = a.cut;
            const double depth = a.info.depth.value;
            // The one depth field goes to one of three places: the tab depth for tab profiles, the
            // pocket when there is one and its hook is installed, or else the cut. The tests run
            // in that order, as they do where the summary reads the depth.
            if (c->tabProfile() >= Carving::TabWedge) {
                a.need(c->setUserTabDepth(Dim(depth)));
            } else if (c->pocketData && BoardEditorLauncher::pocketDepth) {
                // The record holds board units and the pocket takes inches, hence the division. At
                // 1000 units per inch, a depth of 500 is passed on as 0.5.
                a.need(BoardCarving::setPocketDepth(a.board, c, depth / a.board.unitsPerInch()));
            } else if (cut) {
                // Has to be worked out before setDepth, because it compares with the old depth.
                // Afterwards the two would be equal and the surface below would not be marked.
                const bool changed = !Dim(depth).isEqual(cut->depth);
                a.need(cut->setDepth(Dim(depth)));
                // Puff and edge profile surfaces are marked changed when the depth under them
                // moves, unless the surface already holds this depth as a whole number of units.
                if (changed && hasSurface(c) &&
                    (c->surface->type == Surface::TypePuff || c->surface->type == Surface::TypeEdgeProfile) &&
                    c->surface->_patternDepth != int(depth))
                    c->surface->regionChanged = true;
                // Giving a depth ends piercing, since a carving cannot both follow a stated depth
                // and go right through.
                cut->setFullDepth(false);
            }
        }),
        sharedSwitch(
            &CarvingInfo::conform, [](Carving* c, Cut* cut) { return conformable(c) && cut; },
            [](Carving*, Cut* cut, float) { return cut->conform; },
            [](Apply& a, const bool& v) {
                // The cut is changed and the carving marked dirty only on a real difference, so
                // repeating the same value causes no new work.
                if (a.cut && a.cut->conform != v) {
                    a.cut->setConform(v);
                    a.c->setDirty();
                }
                return true;
            }),
        sharedSwitch(
            &CarvingInfo::floorFeather, [](Carving* c, Cut*) { return reliefCarving(c); },
            [](Carving* c, Cut*, float) { return c->floorFeather; },
            [](Apply& a, const bool& v) {
                a.c->setFloorFeather(v);
                a.c->setDirty();
                return true;
            }),
        shared<double>(
            &CarvingInfo::cutMaxPassDepth, [](Carving* c, Cut* cut) { return c->cutOut && cut; },
            [](Carving*, Cut* cut, float) { return double(cut->cutMaxPassDepth); },
            [](Apply& a, const double& v) { return !a.cut || a.cut->setCutMaxPassDepth(Dim(v)); }),
        shared<double>(
            &CarvingInfo::routMaxPassDepth, [](Carving* c, Cut* cut) { return routPasses(c) && cut; },
            [](Carving*, Cut* cut, float) { return double(cut->routMaxPassDepth); },
            [](Apply& a, const double& v) { return !a.cut || a.cut->setRoutMaxPassDepth(Dim(v)); }),
        shared<bool>(
            &CarvingInfo::cleanPass, [](Carving* c, Cut* cut) { return routPasses(c) && cut; },
            [](Carving*, Cut* cut, float) { return cut->cleanPassEnabled; },
            [](Apply& a, const bool& v) { return !a.cut || a.cut->setCleanPassEnabled(v); }),
        shared<double>(
            &CarvingInfo::inset, [](Carving* c, Cut* cut) { return insets(c) && cut; },
            [](Carving*, Cut* cut, float) { return double(cut->inset); },
            [](Apply& a, const double& v) { return !a.cut || a.cut->setInset(Dim(v)); }),
        shared<double>(
            &CarvingInfo::cutInset, [](Carving* c, Cut* cut) { return insets(c) && cut; },
            [](Carving*, Cut* cut, float) { return double(cut->cutInset); },
            [](Apply& a, const double& v) { return !a.cut || a.cut->setCutInset(Dim(v)); }),
        step([](Apply& a) {
            if (a.info.profile.set && a.cut)
                a.need(a.cut->setProfile(Cut::Profile(a.info.profile.value)));
        }),
        shared<bool>(
            &CarvingInfo::cutOut, [](Carving* c, Cut*) { return c->canCut(); },
            [](Carving* c, Cut*, float) { return c->cutOut; },
            [](Apply& a, const bool& v) {
                Carving* c = a.c;
                // The old state is kept because setCutOut may refuse or change nothing. A render
                // is asked for only if the flag really moved, and not merely because the record
                // set it.
                const bool was = c->cutOut;
                const bool done = c->setCutOut(v);
                if (a.u)
                    a.u->forceCutOut(v, true);
                if (c->cutOut != was)
                    a.work.renderNeeded = true;
                // Tabs are placed only for a carving that ended up cut out and has none yet, so
                // tabs already in place survive when cutting out is set again.
                if (v && c->cutOut && a.cut && a.cut->tabCount() == 0) {
                    // The result of paths() is dropped; the call is made for what it does to the
                    // carving before the tabs are placed on it.
                    if (c->carvingType() == Carving::PathCarving)
                        c->paths();
                    BoardCarving::placeTabs(a.cut);
                }
                return done;
            },
            ClearBoth),
        step([](Apply& a) {
            if (!a.info.cutFlip.set)
                return;
            // A toggle: the record only says that the side should change, so carvings that cut on
            // different sides each swap. The union member is given the resulting state and not
            // toggled itself, which keeps the two equal even if they differed before.
            const bool was = a.c->cutInner;
            a.need(a.c->setCutInner(!a.c->cutInner));
            if (a.u)
                a.u->setCutInner(a.c->cutInner);
            if (a.c->cutInner != was)
                a.work.renderNeeded = true;
        }),
        step([](Apply& a) {
            if (a.info.featherFlip.set)
                a.need(a.c->setFeatherFlip(!a.c->featherFlip));
        }),
        step([](Apply& a) {
            if (!a.info.cutHidden.set)
                return;
            Carving* c = a.c;
            // A hidden cut makes a difference only while the carving itself is shown, so the
            // comparison is made on both flags together. Hiding the cut of an already hidden
            // carving asks for no render.
            const bool was = c->cutHidden && !c->hidden;
            a.need(c->setCutHidden(a.info.cutHidden.value));
            if ((c->cutHidden && !c->hidden) != was)
                a.work.renderNeeded = true;
        }),
        step([](Apply& a) {
            if (a.info.cutSize.set)
                a.need(a.c->setCutSize(a.info.cutSize.value));
        }),
        step([](Apply& a) {
            const CarvingInfo& i = a.info;
            // Carvings centred together with their group are skipped; centring them again one by
            // one would pull the group's members onto the same middle.
            if (!(i.hCenter.set || i.vCenter.set) || a.work.groupCentred.contains(a.c))
                return;
            if (i.hCenter.set && i.vCenter.set)
                a.need(a.c->bothCenter(i.hCenter.value && i.vCenter.value));
            else if (i.hCenter.set)
                a.need(a.c->hCenter(i.hCenter.value));
            else
                a.need(a.c->vCenter(i.vCenter.value));
        }),
        step([](Apply& a) {
            if (a.info.mirrorH.set || a.info.mirrorV.set || a.info.mirrorD.set)
                a.need(setMirrors(a.c, a.info));
        }),
        step([](Apply& a) {
            if (a.info.pathOffset.set)
                a.need(a.c->pathOffset(Dim(a.info.pathOffset.value), a.info.filletType));
        }),
        step([](Apply& a) {
            const CarvingInfo& i = a.info;
            // The carving is removed only when simplifying says it worked. A false result just
            // means that the carving stays, and does not undo the edit. After the removal the flag
            // keeps the later steps that test it away from the old carving.
            if (i.pathSimplify.set && a.c->pathSimplify(Dim(i.simplifyTolerance), i.simplifyCornerAngle)) {
                a.need(a.c->remove(true));
                a.removed = true;
            }
        }),
        step([](Apply& a) {
            // A union is flipped through its member, and the new state is the opposite of that
            // member's own flag. The centre is the selection's, so the carvings trade places as a
            // whole.
            Carving* target = a.u ? a.u : a.c;
            if (a.info.flipH.set && !a.removed)
                a.need(target->hFlip(!target->hFlipped, a.work.flipCentre));
        }),
        step([](Apply& a) {
            Carving* target = a.u ? a.u : a.c;
            if (a.info.flipV.set && !a.removed)
                a.need(target->vFlip(!target->vFlipped, a.work.flipCentre));
        }),
        shared<int>(
            &CarvingInfo::optLevel, [](Carving* c, Cut*) { return takesOptimisation(c); },
            [](Carving* c, Cut*, float) { return c->optLevel; },
            [](Apply& a, const int& v) { return a.c->setOptLevel(v); }, ClearOnDiffer),
        shared<float>(
            &CarvingInfo::feather, [](Carving* c, Cut*) { return reliefCarving(c); },
            [](Carving* c, Cut*, float upi) { return float(c->feather / double(upi)); },
            [](Apply& a, const float& v) { return a.c->setFeather(int(v * a.board.unitsPerInch())); }, ClearBoth),
        shared<int>(
            &CarvingInfo::draft, [](Carving* c, Cut*) { return reliefCarving(c); },
            [](Carving* c, Cut*, float) { return c->draft; }, [](Apply& a, const int& v) { return a.c->setDraft(v); },
            ClearBoth),
        shared<int>(
            &CarvingInfo::dither, [](Carving* c, Cut*) { return reliefCarving(c); },
            [](Carving* c, Cut*, float) { return c->dither; },
            [](Apply& a, const int& v) {
                const bool done = a.c->setDither(v, false);
                // On a laser board, turning the dither off for a text pattern also switches the
                // carving to inverted. This step comes after the invert entry and so overrides it
                // for such carvings.
                if (a.board.laser && v == 0 && a.c->carvingType() == Carving::PatternCarving && textBody(a.c))
                    a.c->setInverted(true);
                return done;
            },
            ClearBoth),
        shared<quint16>(
            &CarvingInfo::minTabs, [](Carving* c, Cut* cut) { return c->cutOut && cut; },
            [](Carving*, Cut* cut, float) { return cut->minimumTabs; },
            [](Apply& a, const quint16& v) {
                if (a.cut)
                    a.cut->setMinimumTabs(v);
                return true;
            }),
        shared<quint16>(
            &CarvingInfo::tabSpacing, [](Carving* c, Cut* cut) { return c->cutOut && cut; },
            [](Carving*, Cut* cut, float) { return cut->tabSpacing; },
            [](Apply& a, const quint16& v) {
                if (a.cut)
                    a.cut->setTabSpacing(v);
                return true;
            }),
        shared<int>(
            &CarvingInfo::tabWidth, [](Carving* c, Cut* cut) { return c->cutOut && cut; },
            [](Carving*, Cut* cut, float) { return int(cut->tabWidth); },
            [](Apply& a, const int& v) {
                if (a.cut)
                    a.cut->setTabWidth(Cut::TabWidth(v));
                return true;
            }),
        shared<int>(
            &CarvingInfo::tabHeight, [](Carving* c, Cut* cut) { return c->cutOut && cut; },
            [](Carving*, Cut* cut, float) { return int(cut->tabHeight); },
            [](Apply& a, const int& v) {
                if (a.cut)
                    a.cut->setTabHeight(Cut::TabHeight(v));
                return true;
            }),
        step([](Apply& a) {
            // The toggle reverses each cut's own state, while the entry after it sets one state
            // for all. If a record carries both, the explicit value wins because it is applied
            // last.
            if (a.info.reverseProfileToggle && a.cut)
                a.cut->reverseProfile(!a.cut->profileReversed);
        }),
        shared<bool>(
            &CarvingInfo::reverseProfile, [](Carving* c, Cut*) { return reversesProfile(c); },
            [](Carving*, Cut* cut, float) { return cut->profileReversed; },
            [](Apply& a, const bool& v) {
                if (a.cut)
                    a.cut->reverseProfile(v);
                return true;
            },
            ClearBoth),
        step([](Apply& a) {
            // Same arrangement as for the profile: toggle first, then the entry that writes a
            // definite value.
            if (a.info.reverseBitToggle && a.cut)
                a.cut->reverseBit(!a.cut->bitReversed);
        }),
        shared<bool>(
            &CarvingInfo::reverseBit, [](Carving* c, Cut* cut) { return c->canReverseBit() && cut; },
            [](Carving*, Cut* cut, float) { return cut->bitReversed; },
            [](Apply& a, const bool& v) {
                if (a.cut)
                    a.cut->reverseBit(v);
                return true;
            },
            ClearBoth),
        step([](Apply& a) {
            // Done once, after both the radius and the angle are in place, so the carving is not
            // recentred on a half-finished shape. A carving that was simplified away is left out.
            if ((a.info.radius.set || a.info.angle.set) && !a.removed)
                a.need(a.c->recenter());
        }),
        step([](Apply& a) {
            // Stands last because nothing may work on the carving after it is removed. The removal
            // is tried even if the conversion was refused; the refusal then has the whole edit
            // undone.
            if (a.info.convertToCLines.set && !a.removed) {
                a.need(a.c->convertToCLines());
                a.need(a.c->remove(true));
            }
        }),
    };
    return table;
}

// Applies the value properties of the record to one carving, in the table's
// order; false when a change was refused.
bool applyTo(Board& board, Carving* c, const CarvingInfo& info, Working& work)
{
    // The cuts and the union member are looked up once, before the first step. All entries run
    // even after a refusal, and the caller learns from the result that it has to roll back.
    Carving* u = unionMember(c);
    Apply a {board, info, work, c, cutOf(c), u, u ? cutOf(u) : nullptr};
    for (const Property& p : properties())
        p.apply(a);
    return a.ok;
}

// The stacking, merge, clip, laser and vector-group conform edits, node by
// node; false at the first node that refuses.
bool applyToNodes(Board& board, const CarvingInfo& info)
{
    const bool any =
        info.moveToTop.set || info.moveToBottom.set || info.mergeType.set || info.clipType.set || info.laser.set;
    // The conform value alone is reason enough to go on, because vector groups keep a conform flag
    // of their own that the per-carving table does not reach.
    if (!any && !info.conform.set)
        return true;
    for (CarvingNode* n : BoardCarving::selectedNodes(board, CarvingNodeIterator::All)) {
        bool ok = true;
        if (info.moveToTop.set)
            n->moveToTop();
        if (info.moveToBottom.set)
            n->moveToBottom();
        // The setter stands before "&& ok" so that all edits on this node are tried. The walk ends
        // only afterwards, at the first node with a refusal.
        if (info.mergeType.set)
            ok = n->setMergeType(info.mergeType.value) && ok;
        if (info.clipType.set)
            ok = n->setClipType(CarvingNode::ClipType(info.clipType.value)) && ok;
        if (info.laser.set)
            ok = n->setLaserSettings(info.laser.value, true) && ok;
        // Only vector groups are handled here. Carvings get the same value through the conform
        // entry of the table.
        if (info.conform.set)
            if (auto* group = dynamic_cast<CarvingVectorGroup*>(n))
                group->conform = info.conform.value;
        if (!ok)
            return false;
    }
    return true;
}

// This is the middle of the box around all carvings, not the average of their centres. With one
// carving from 0 to 100 and another from 300 to 500, the result is 250. An empty list gives the
// origin.
TykMath::Point2d selectionCentre(const QList<Carving*>& carvings)
{
    bool first = true;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A side only moves when it moves by a hundredth of a unit or more.
    auto widen = [](double& edge, double value, bool lower) {
        if (!Dim(edge).isEqual(value) && (lower ? value < edge : value > edge))
            edge = value;
    };
    for (Carving* c : carvings) {
        double x, y, w, h;
        c->dimensions(&x, &y, &w, &h);
        if (first) {
            // The first carving sets the box outright. Growing it from the zero start values would
            // wrongly pull the origin into every box.
            x0 = x, y0 = y, x1 = x + w, y1 = y + h;
            first = false;
            continue;
        }
        widen(x0, x, true);
        widen(y0, y, true);
        widen(x1, x + w, false);
        widen(y1, y + h, false);
    }
    return TykMath::Point2d((x0 + x1) / 2.0, (y0 + y1) / 2.0);
}

} // namespace

bool BoardCarving::setCarvingInfo(Board* board, CarvingInfo* info)
{
    if (!board || !info)
        return false;
    // A background render reads the carvings this changes. The input event
    // that asked for the edit has cancelled it, but a handler that edits
    // twice (a try taken back and made again, two values reset) started one
    // with its first edit, and a caller without an event has none cancelled.
    board->settleRendersForEdit();
    // The checkpoint is taken before the first change, so that a refusal anywhere below can take
    // back everything, including what the group and dialog steps did. A board without a history
    // has no mark and nothing to roll back to.
    Undo* const history = board->undoHistory();
    UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
    // A counter and not a flag, so that this call can run inside another edit that is also holding
    // renders back. Every way out from here must pass the matching decrement at the end; do not
    // return early in between.
    ++board->renderDeferral;
    // True on the three kinds of editor board, where the steps on groups, tilt, copies and dialogs
    // are left out. Alignment and group centring test the envelope board alone.
    const bool editor = board->editorBoard || board->envelopeBoard || board->trajectoryBoard;
    bool ok = true;

    // Comes before the selection is read, because it can change what is selected; the steps below
    // must work on the carvings as it leaves them.
    if (info->makePattern.set && !editor)
        makePattern(board);

    Working work;
    // Read once and used by all later steps. The list does not follow changes to the selection
    // made further down.
    work.selection = selectedCarvings(*board);
    const QList<Carving*>& selection = work.selection;
    Carving* const first = selection.isEmpty() ? nullptr : selection.first();

    if ((info->mirrorH.set || info->mirrorV.set || info->mirrorD.set) && !editor)
        ok = mirrorGroupMembers(*board, *info, selection) && ok;

    // Groups are scaled as wholes before the single carvings are handled. Their leaves are noted
    // so that the width and height steps pass over them.
    if ((info->width.set || info->height.set) && !editor) {
        for (CarvingGroup* g : selectedGroups(*board)) {
            const QList<Carving*> leaves = g->leafCarvings();
            if (leaves.isEmpty())
                continue;
            if (info->width.set)
                ok = g->scaleDimension(true, info->width.value) && ok;
            if (info->height.set)
                ok = g->scaleDimension(false, info->height.value) && ok;
            for (Carving* c : leaves)
                work.groupScaled.insert(c);
        }
    }

    if ((info->hCenter.set || info->vCenter.set) && !editor) {
        for (CarvingGroup* g : selectedGroups(*board)) {
            // A group inside another selected group is skipped, as it moves with the outer one;
            // centring it as well would shift it within that group.
            if (hasSelectedAncestor(g))
                continue;
            QList<Carving*> leaves = g->leafCarvings();
            if (leaves.isEmpty())
                continue;
            if (info->hCenter.set)
                ok = leaves.first()->align(leaves, Carving::CentreSetHorizontally) && ok;
            if (info->vCenter.set)
                ok = leaves.first()->align(leaves, Carving::CentreSetVertically) && ok;
            qDebug("center: group of %d centred as one block (h=%d v=%d)", int(leaves.size()), int(info->hCenter.set),
                int(info->vCenter.set));
            for (Carving* c : leaves)
                work.groupCentred.insert(c);
        }
    }

    if (!board->envelopeBoard && first) {
        // Bottom stands for the greatest Y and top for the least. Centres lined up horizontally
        // share a Y, and those lined up vertically share an X, which is why H goes with CentreOnY
        // and V with CentreOnX.
        const std::pair<bool, Carving::Alignment> requests[] = {
            {info->alignBottom.set, Carving::AlignMaxY},
            {info->alignTop.set, Carving::AlignMinY},
            {info->alignLeft.set, Carving::AlignMinX},
            {info->alignRight.set, Carving::AlignMaxX},
            {info->alignCentresH.set, Carving::CentreOnY},
            {info->alignCentresV.set, Carving::CentreOnX},
        };
        for (const auto& [asked, alignment] : requests)
            if (asked)
                ok = first->align(selection, alignment) && ok;
    }

    if ((info->centerGroupH.set || info->centerGroupV.set) && !board->envelopeBoard) {
        // Everything selected, directly or through a group, is centred as one block that keeps its
        // inner layout. The hCenter and vCenter edits instead centre each group or carving by
        // itself.
        QList<Carving*> block = selection;
        for (CarvingGroup* g : selectedGroups(*board))
            for (Carving* c : g->leafCarvings())
                if (!block.contains(c))
                    block.append(c);
        if (!block.isEmpty()) {
            if (info->centerGroupH.set)
                ok = block.first()->align(block, Carving::CentreSetHorizontally) && ok;
            if (info->centerGroupV.set)
                ok = block.first()->align(block, Carving::CentreSetVertically) && ok;
        }
    }

    if (info->tilt.set && !editor && first) {
        // The record holds tilts as whole fifths, so 12 becomes 2.4; fifths() does the reverse for
        // the summary. The three values are written in turn, and a refusal stops those that
        // follow.
        bool done = setTilt(*board, first, &Carving::hTiltAngle, Carving::HTiltEvent, info->hTilt / 5.0f);
        if (done)
            done = setTilt(*board, first, &Carving::vTiltAngle, Carving::VTiltEvent, info->vTilt / 5.0f);
        if (done)
            done = setTilt(*board, first, &Carving::tiltMaskFallThrough, Carving::TiltMaskEvent,
                           info->tiltMaskFallThrough);
        ok = done && ok;
    }

    if (info->copyOffset.set && !editor)
        arrayCopies(board, selection);

    if (!editor && first)
        ok = dialogSteps(board, info, selection, ok);

    // Measured after the group, align and dialog steps, so it fits the places the carvings have
    // now, and before the loop, so that the first flip does not move the centre for the next.
    if (info->flipH.set || info->flipV.set)
        work.flipCentre = selectionCentre(selection);

    // Skipped when an earlier step was refused, since everything is about to be rolled back
    // anyway. For the same reason the loop ends at the first carving that refuses.
    if (ok) {
        for (Carving* c : selection) {
            if (!applyTo(*board, c, *info, work)) {
                ok = false;
                break;
            }
        }
    }

    if (ok)
        ok = applyToNodes(*board, *info);
    // New laser settings give the board its laser tools for them.
    if (ok && info->laser.set)
        board->applyLaserSettings();

    if (!ok) {
        if (history && mark)
            history->undo(mark, true);
    } else {
        // These edits change nodes without going through the per-carving render flag, so the
        // render is asked for from the record itself.
        if (info->moveToTop.set || info->moveToBottom.set || info->mergeType.set || info->clipType.set ||
            info->laser.set || info->conform.set) {
            board->setDirty();
            board->render(false, true);
        }
        if (work.renderNeeded) {
            board->setDirty();
            board->render(false, true);
        }
    }
    // The list is rebuilt after every edit, a rolled-back one too: a roll-back
    // restores flags (hidden, locked, clip type) without telling the list.
    CarvingHost::refreshList();

    // Only the outermost edit brings the counter to zero and renders, once, for all requests made
    // meanwhile. The flag is cleared before the call so that a request raised during that render
    // is not lost.
    if (--board->renderDeferral == 0 && board->renderRequested) {
        board->renderRequested = false;
        board->render(false, true);
    }
    return ok;
}

namespace {

// ---- The selection summary ----

QString radiusText(double radius, int upm)
{
    // Turns a radius into the text with three decimals that the summary compares. At 1000 units,
    // 1234.1 and 1234.4 both read 1.234 and so count as the same radius.
    return QString::number(float(radius) / float(upm), 'f', 3);
}

// Rounds instead of cutting off, because a stored 2.4 times 5 may come out slightly off 12;
// cutting off could then give 11, and the value would creep down with each round trip.
int fifths(float degrees)
{
    return int(std::lround(double(degrees) * 5.0));
}

// Builds the record in one walk over the selected nodes. The first node or carving opens the
// offers, later ones narrow them, and a last pass settles what depends on counts. An object serves
// one walk, since the flags and counters are not reset.
class Summary {
public:
    Summary(Board& board) : board(board), upi(board.unitsPerInch()) {}

    void walk()
    {
        for (int f = 0; f < Board::FaceCount; ++f) {
            CarvingNodeIterator it(board.rootList(f), CarvingNodeIterator::SelectedOnly);
            for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
                info.anySelected = true;
                auto* c = n->type == CarvingNode::CarvingNodeType ? static_cast<Carving*>(n) : nullptr;
                // A node that is not a carving is taken to be a group, and the cast relies on
                // there being no third kind.
                if (!c)
                    groupRules(static_cast<CarvingGroup*>(n));
                else
                    bookkeeping(c);
                // The first node and the first carving are tracked apart. With a group followed by
                // a carving, that carving is a later node for stacking and merging but still the
                // first carving for all carving properties.
                if (!nodeSeen)
                    firstNode(n, c);
                else
                    laterNode(n, c);
                nodeSeen = true;
                if (c) {
                    if (!carvingSeen)
                        firstCarving(c);
                    else
                        laterCarving(c);
                    carvingSeen = true;
                    // Any carving clears this, so at the end it is true only if the last node
                    // visited was a vector group.
                    lastNodeVectorGroup = false;
                }
            }
        }
        afterWalk();
    }

    CarvingInfo info;

private:
    // Covers the editor board alone, which is narrower than the editor flag in setCarvingInfo.
    bool editor() const { return board.editorBoard; }

    void mergeLaser(const LaserSettings& s, bool inherited)
    {
        // The first settings found are the ones shown and decide whether they count as inherited.
        // Later ones that differ raise mixed and leave the value as it is.
        if (!info.laser.offered) {
            info.laser.offered = true;
            info.laser.value = s;
            info.laserInherited = inherited;
        } else if (!s.sameAs(info.laser.value)) {
            info.laser.mixed = true;
        }
    }

    void groupRules(CarvingGroup* g)
    {
        QList<Carving*> under;
        CarvingNodeIterator it(g->children, CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            under.append(static_cast<Carving*>(n));
        if (!under.isEmpty()) {
            Dim x, y, w, h;
            Carving::dimensions(under, &x, &y, &w, &h);
            // A size is offered only if both sides are clearly above zero, so that scaling has
            // something to work from. A group of carvings on a straight line, with no height, gets
            // neither field.
            if (!w.isEqual(0) && w > 0 && !h.isEqual(0) && h > 0) {
                info.width.offered = info.width.set = info.height.offered = info.height.set = true;
                info.width.value = double(w);
                info.height.value = double(h);
            }
        }
        if (!g->leafCarvings().isEmpty())
            info.centerGroupH.offered = info.centerGroupV.offered = true;
        if (auto* vg = dynamic_cast<CarvingVectorGroup*>(g)) {
            info.conform.offered = true;
            // Compares with the group before, and the earlier mixed state is kept. For on, off,
            // off the last two agree, but the result stays mixed.
            if (info.conform.set)
                info.conform.mixed = info.conform.mixed || info.conform.value != vg->conform;
            info.conform.set = true;
            info.conform.value = vg->conform;
            // Holds only for the first vector group in the selection, and only if it has children.
            // A second vector group turns it off again.
            lastNodeVectorGroup = firstVectorGroup && !vg->children.isEmpty();
            firstVectorGroup = false;
        } else {
            ++plainGroups;
            lastNodeVectorGroup = false;
        }
        // A group with settings of its own reports those; otherwise the settings are gathered from
        // what lies inside it, and a group where none are found adds nothing.
        if (g->laserSettings.op != LaserSettings::None) {
            mergeLaser(g->effectiveLaserSettings(), g->laserSettingsOwner() != g);
        } else {
            LaserSettings first;
            bool found = false, differ = false;
            Board::collectGroupLaserSettings(g, board.laserMaterial(), &first, &found, &differ);
            if (found) {
                // Has to be read before mergeLaser, which turns the offer on. When this group is
                // the first to contribute, there is nothing to compare with, so differences within
                // the group are marked mixed by hand below.
                const bool firstContribution = !info.laser.offered;
                mergeLaser(first, differ);
                if (firstContribution && differ)
                    info.laser.mixed = true;
            }
        }
        // A selected group rules out forming a new vector group from the selection.
        vectorGroupable = false;
    }

    void bookkeeping(Carving* c)
    {
        if (!firstCarvingSeen)
            firstCarvingSeen = c;
        // One carving that sits directly in a vector group is enough to stop the whole selection
        // from being grouped.
        if (canGroup && dynamic_cast<CarvingVectorGroup*>(c->parent))
            canGroup = false;
        ++carvings;
        if (isPattern(c))
            ++patterns;
        const int op = c->laserOp();
        // Carvings without a laser operation are passed over and so cannot make the settings look
        // mixed. Where there is an operation but no settings, the defaults for the board's
        // material are shown.
        if (op != 0) {
            LaserSettings s = c->effectiveLaserSettings();
            if (s.op == LaserSettings::None)
                s = LaserSettings::fromMaterial(board.laserMaterial(), LaserSettings::Op(op));
            const CarvingNode* owner = c->laserSettingsOwner();
            mergeLaser(s, owner && owner != c);
        }
    }

    void firstNode(CarvingNode* n, Carving* c)
    {
        info.deleteSelection.offered = true;
        // A group takes stacking, merge and clip edits whatever it holds, while a carving is
        // offered only those that suit its kind. Making a pattern is offered for a plain group,
        // and any later node takes that offer back.
        if (!c) {
            info.moveToTop.offered = info.moveToBottom.offered = true;
            info.mergeType.offered = info.mergeType.set = true;
            info.mergeType.value = n->mergeType;
            info.clipType.offered = info.clipType.set = true;
            info.clipType.value = n->clipType;
            info.makePattern.offered = !dynamic_cast<CarvingVectorGroup*>(n);
            return;
        }
        if (isPattern(c))
            info.moveToTop.offered = info.moveToBottom.offered = true;
        if (mergeable(c)) {
            info.mergeType.offered = info.mergeType.set = true;
            info.mergeType.value = c->mergeType;
        }
        if (clippable(c)) {
            info.clipType.offered = info.clipType.set = true;
            info.clipType.value = c->clipType;
        }
        info.makePattern.offered = false;
    }

    void laterNode(CarvingNode* n, Carving* c)
    {
        if (!c) {
            // When merge types differ, the value falls back to MergeNone and the set flag goes off
            // for good. The clip type below loses its flag but keeps the first value.
            if (n->mergeType != info.mergeType.value) {
                info.mergeType.set = false;
                info.mergeType.value = CarvingNode::MergeNone;
            }
            if (n->clipType != info.clipType.value)
                info.clipType.set = false;
            info.makePattern.offered = false;
            return;
        }
        if (!isPattern(c))
            info.moveToTop.offered = info.moveToBottom.offered = false;
        if (mergeable(c)) {
            if (c->mergeType != info.mergeType.value) {
                info.mergeType.set = false;
                info.mergeType.value = CarvingNode::MergeNone;
            }
        } else {
            info.mergeType.offered = info.mergeType.set = false;
        }
        if (clippable(c)) {
            if (c->clipType != info.clipType.value)
                info.clipType.set = false;
        } else {
            info.clipType.offered = info.clipType.set = false;
        }
    }

    // The carving whose rise is shown for c: c itself, else its sweep mate.
    Carving* riseCarving(Carving* c, bool compare) const
    {
        // For later carvings the rise must also be of the same sort as the one shown, length or
        // not; a value of the other sort could not be compared, and counts as having no rise.
        auto fits = [&](Carving* x) {
            return x && takesRise(x) && cutOf(x) &&
                   (!compare || cutOf(x)->riseDimension == info.riseIsLength);
        };
        if (fits(c))
            return c;
        if (fits(c->sweepMate))
            return c->sweepMate;
        return nullptr;
    }

    void firstCarving(Carving* f)
    {
        Cut* cut = cutOf(f);
        // A linked copy shows the centring of the carving it was made from, not its own flags.
        Carving* src = arraySourceOf(f);
        info.hCenter.offered = info.vCenter.offered = true;
        info.hCenter.value = src->hCentered;
        info.vCenter.value = src->vCentered;
        info.copyOffset.offered = f->carvingType() != Carving::EdgeRout;
        info.outline.offered = (isPattern(f) && plainPattern(f)) || f->region || f->trajectory;
        info.editText.offered = isPattern(f) && textBody(f);
        info.replacePattern.offered = f->canReplacePattern();
        if (regionable(f)) {
            info.region.offered = true;
            info.region.value = f->region;
        }
        if (surfaceable(f) || f->canPuff()) {
            info.surface.offered = surfaceable(f);
            info.puff.offered = f->canPuff();
            // Types outside this short list are shown as 0 here. Extrude, revolve and sweep types
            // are filled in below, but only when the carving can take them and the board is not an
            // editor.
            const int t = surfaceType(f);
            info.surface.value = (t == 1 || t == 2 || t == 7 || t == 9 || t == 10) ? t : 0;
        }
        if (!editor()) {
            const int t = surfaceType(f);
            if (f->canExtrude()) {
                info.extrude.offered = true;
                if (t == Surface::TypeExtrude)
                    info.surface.value = t;
            }
            if (f->canRevolve()) {
                info.revolve.offered = true;
                if (t == Surface::TypeRevolve)
                    info.surface.value = t;
            }
            if (f->canSweep()) {
                info.sweep.offered = true;
                if (t == Surface::TypeSweepCorner || t == Surface::TypeSweepRound ||
                    t == Surface::TypeSweepRail)
                    info.surface.value = t;
            }
        }
        if (reliefCarving(f)) {
            const bool flip = !isPattern(f) || textBody(f);
            info.featherFlip.offered = flip;
            info.hasFeather = flip && f->feather != 0;
        }
        if (f->hasCutDepth() || f->pocketData) {
            info.depth.offered = info.depth.set = true;
            // Same order of cases as in the depth step. The pocket depth is in inches and is
            // multiplied into board units, so 0.5 at 1000 units per inch shows as 500.
            if (f->tabProfile() >= Carving::TabWedge)
                info.depth.value = f->tabDepth;
            else if (f->pocketData)
                info.depth.value = upi * f->pocketData->cutDepth();
            else if (cut)
                info.depth.value = double(cut->depth);
        }
        if (Carving* r = riseCarving(f, false)) {
            info.rise.offered = info.rise.set = true;
            info.rise.value = double(cutOf(r)->rise);
            info.riseIsLength = cutOf(r)->riseDimension;
        }
        info.rotate.offered = info.rotate.set = isPattern(f);
        if (f->canPlaceTabs()) {
            info.placeTab.offered = info.placeTab.set = true;
            info.placeTabWidth = f->tabWidth;
            info.placeTabHeight = f->tabHeight;
            info.placeTabDepth = f->tabDepth;
            info.placeTabProfile = f->tabProfile();
        }
        if (f->canDecorate())
            info.decorate.offered = !f->decorated;
        if (f->decorated)
            info.removeDecoration.offered = true;
        info.envelope.offered = f->canEnvelope();
        info.trajectory.offered = f->canPatternTrajectory();
        info.pocketRegion.offered = f->canPocket();
        const int t = f->carvingType();
        // Offered only on the original carving, and only if it has mirror copies to join with.
        info.joinUnion.offered =
            !f->mirrorSource() && !f->mirrorCopies.isEmpty() &&
            (t == Carving::VectorOutline || t == Carving::OvalOutline || t == Carving::PathCarving);
        if (bitRow(f) && cut && (t == Carving::VectorOutline || t == Carving::Union)) {
            info.profile.offered = info.profile.set = true;
            info.profile.value = int(cut->profile);
        }
        // The paths are counted only for a path carving, where more than one path rules out
        // offsetting and simplifying.
        info.pathOffset.offered = info.pathSimplify.offered = t == Carving::VectorOutline ||
                                                              t == Carving::OvalOutline ||
                                                              (t == Carving::PathCarving && f->paths().count() == 1);
        if (f->cutHidden && !f->hidden)
            info.cutHidden.set = info.cutHidden.value = true;
        if (f->singleSegment(Vertex::LineForm)) {
            info.length.offered = info.length.set = true;
            info.length.value = f->length();
        }
        if (f->hasRadius()) {
            info.radius.offered = info.radius.set = true;
            info.radius.value = f->radius();
        }
        // Comes after the radius so that a drill's diameter replaces it in the shared field; the
        // flag tells the apply step which of the two it gets.
        if (t == Carving::Drill && cut) {
            info.radiusIsDiameter = info.radius.offered = info.radius.set = true;
            info.radius.value = double(cut->diameter);
        }
        if (sizeKnown(f)) {
            double x, y, w, h;
            f->dimensions(&x, &y, &w, &h);
            info.width.offered = info.width.set = info.height.offered = info.height.set = true;
            info.width.value = w;
            info.height.value = h;
        }
        // A mirror copy cannot be mirrored itself; its source carries the mirrors.
        if (!f->mirrorSource() && t != Carving::EdgeRout) {
            info.mirrorH.offered = info.mirrorH.set = info.mirrorV.offered = info.mirrorV.set = true;
            info.mirrorD.offered = info.mirrorD.set = true;
            info.mirrorH.value = f->getMirror(Carving::MirrorX) != nullptr;
            info.mirrorV.value = f->getMirror(Carving::MirrorY) != nullptr;
            info.mirrorD.value = f->getMirror(Carving::MirrorXY) != nullptr;
        }
        info.flipH.offered = info.flipV.offered = flippable(f);
        if (f->canTilt()) {
            info.tilt.offered = info.tilt.set = true;
            info.hTilt = fifths(f->hTiltAngle);
            info.vTilt = fifths(f->vTiltAngle);
            info.tiltMaskFallThrough = f->tiltMaskFallThrough;
        }
        vectorGroupable = vectorGroupable && CarvingVectorGroup::canJoin(f) &&
                          !dynamic_cast<CarvingVectorGroup*>(f->parent);
        info.convertToCLines.offered = f->canConvertToCLines();
        // The table has to run before the check below, because it is what fills in the pierce
        // value.
        summarise(f, cut, true);
        // A pierced carving shows no depth.
        if (info.pierce.value)
            info.depth.set = false;
    }

    // The properties of the table that the carvings share or not.
    void summarise(Carving* c, Cut* cut, bool first)
    {
        for (const Property& p : properties())
            if (p.summarise)
                p.summarise(info, c, cut, upi, first);
    }

    void laterCarving(Carving* c)
    {
        Cut* cut = cutOf(c);
        const int t = c->carvingType();
        Carving* src = arraySourceOf(c);
        // The value can only go from on to off here, so centring shows as on when every selected
        // carving is centred.
        if (!src->hCentered)
            info.hCenter.value = false;
        if (!src->vCentered)
            info.vCenter.value = false;
        // Lining up needs at least two carvings, so these offers first appear with the second one.
        info.alignBottom.offered = info.alignTop.offered = info.alignLeft.offered = info.alignRight.offered = true;
        info.alignCentresH.offered = info.alignCentresV.offered = true;
        info.centerGroupH.offered = info.centerGroupV.offered = true;
        if (!((isPattern(c) && plainPattern(c)) || c->region || c->trajectory))
            info.outline.offered = false;
        // Editing the text and replacing the pattern work on a single carving, so any second one
        // withdraws them.
        info.editText.offered = false;
        info.replacePattern.offered = false;
        if (!regionable(c))
            info.region.offered = info.region.value = false;
        if (!surfaceable(c))
            info.surface.offered = false;
        if (!c->canPuff())
            info.puff.offered = false;
        if (!c->canExtrude())
            info.extrude.offered = false;
        if (!c->canRevolve())
            info.revolve.offered = false;
        if (!c->canSweep())
            info.sweep.offered = false;
        // Once surface types differ the value is 0 and this test no longer applies, so a third
        // carving cannot bring a type back.
        if (info.surface.value != 0 && surfaceType(c) != info.surface.value)
            info.surface.value = 0;
        if (c->hasCutDepth() && cut) {
            if (!cut->depth.isEqual(Dim(info.depth.value)))
                info.depth.set = false;
        } else {
            info.depth.offered = info.depth.set = false;
        }
        if (Carving* r = riseCarving(c, true)) {
            if (!cutOf(r)->rise.isEqual(Dim(info.rise.value)))
                info.rise.set = false;
        } else {
            info.rise.offered = info.rise.set = info.riseIsLength = false;
        }
        if (!isPattern(c))
            info.rotate.offered = info.rotate.set = false;
        // A tab measure that differs is shown as 0 while the offer stands, so the other measures
        // keep their common values. A carving that cannot take tabs withdraws the offer
        // altogether.
        if (c->canPlaceTabs()) {
            if (!Dim(c->tabWidth).isEqual(Dim(info.placeTabWidth)))
                info.placeTabWidth = 0;
            if (!Dim(c->tabHeight).isEqual(Dim(info.placeTabHeight)))
                info.placeTabHeight = 0;
            if (!Dim(c->tabDepth).isEqual(Dim(info.placeTabDepth)))
                info.placeTabDepth = 0;
            if (c->tabProfile() != info.placeTabProfile)
                info.placeTabProfile = 0;
        } else {
            info.placeTab.offered = info.placeTab.set = false;
        }
        info.decorate.offered = info.removeDecoration.offered = false;
        info.envelope.offered = info.trajectory.offered = false;
        if (!c->canPocket())
            info.pocketRegion.offered = false;
        if (!(bitRow(c) && cut))
            info.profile.offered = info.profile.set = false;
        else if (int(cut->profile) != info.profile.value)
            info.profile.set = false;
        if (!(c->cutHidden && !c->hidden && info.cutHidden.value))
            info.cutHidden.set = false;
        if (c->singleSegment(Vertex::LineForm)) {
            if (!Dim(c->length()).isEqual(Dim(info.length.value)))
                info.length.set = false;
        } else {
            info.length.offered = false;
        }
        // Radii are compared as the text the user sees, drill diameters as lengths. A selection
        // that mixes a drill with a carving that has a radius loses the offer, because the one
        // field cannot mean both.
        if (c->hasRadius() && !info.radiusIsDiameter) {
            if (radiusText(c->radius(), board.upm) != radiusText(info.radius.value, board.upm))
                info.radius.set = false;
        } else if (info.radiusIsDiameter && t == Carving::Drill && cut) {
            if (!cut->diameter.isEqual(Dim(info.radius.value)))
                info.radius.set = false;
        } else {
            info.radius.offered = false;
        }
        if (!sizeKnown(c))
            info.width.offered = info.height.offered = false;
        if (c->mirrorSource() || t == Carving::EdgeRout) {
            info.mirrorH.offered = info.mirrorV.offered = info.mirrorD.offered = false;
        } else {
            // Any difference makes the value false: on and off gives off, and off and on is off
            // already. A mirror therefore shows as on only if all the carvings have it.
            if ((c->getMirror(Carving::MirrorX) != nullptr) != info.mirrorH.value)
                info.mirrorH.value = false;
            if ((c->getMirror(Carving::MirrorY) != nullptr) != info.mirrorV.value)
                info.mirrorV.value = false;
            if ((c->getMirror(Carving::MirrorXY) != nullptr) != info.mirrorD.value)
                info.mirrorD.value = false;
        }
        if (!flippable(c))
            info.flipH.offered = info.flipV.offered = false;
        if (c->canTilt())
            info.tilt.offered = info.tilt.set = false;
        vectorGroupable = vectorGroupable && CarvingVectorGroup::canJoin(c) &&
                          !dynamic_cast<CarvingVectorGroup*>(c->parent);
        if (!secondCarving)
            secondCarving = c;
        // Must come before the feather test that follows, since this call is what clears the
        // feather's set flag when the values differ.
        summarise(c, cut, false);
        // Flipping the feather needs one shared feather.
        if (!info.feather.set)
            info.featherFlip.offered = false;
    }

    void afterWalk()
    {
        const int i = carvings;
        const int j = plainGroups;
        if (!editor()) {
            Carving* f = firstCarvingSeen;
            // With exactly two outlines, a rail sweep is offered either if they are already each
            // other's mates, so that it can be edited, or if neither has a surface or a mate that
            // serves as a rail.
            if (i == 2 && f && secondCarving && f->carvingType() == Carving::VectorOutline &&
                secondCarving->carvingType() == Carving::VectorOutline) {
                Carving* s = secondCarving;
                const bool mates = f->sweepMate == s && s->sweepMate == f;
                const bool fresh = !hasSurface(f) && !hasSurface(s) && !railCarving(f->sweepMate) &&
                                   !railCarving(s->sweepMate);
                info.railSweep.offered = mates || fresh;
            } else if (i == 1 && f && f->carvingType() == Carving::VectorOutline) {
                // With one outline selected, the sweep can still be reached from either end: from
                // the rail itself, or from the profile whose mate is the rail.
                info.railSweep.offered = railCarving(f) || (!hasSurface(f) && railCarving(f->sweepMate));
            }
            if (i == 0 && j == 1)
                info.positionGroup.offered = true;
            // Mirrors of group members are looked at only when no carving is selected directly;
            // otherwise the carvings have already settled the mirror fields.
            if (i == 0)
                memberMirrors();
        }
        // The flag starts out true and is only ever cleared, so it also holds when no carving was
        // met; the count keeps the offer off in that case.
        if (vectorGroupable)
            info.vectorGroup.offered = i >= 1;
        else
            info.vectorGroup.offered = i == 0 && lastNodeVectorGroup;
        info.makeGroup.offered = info.anySelected && canGroup;
        // Counts plain groups only; a vector group on its own does not bring up this offer.
        info.ungroup.offered = j > 0;
        info.hasPatternCarvings = patterns > 0;
    }

    void memberMirrors()
    {
        bool eligible = true, allH = true, allV = true, allD = true, seen = false;
        for (CarvingNode* n : BoardCarving::selectedNodes(board, CarvingNodeIterator::All)) {
            auto* g = dynamic_cast<CarvingVectorGroup*>(n);
            if (!g)
                continue;
            CarvingNodeIterator it(g->children, CarvingNodeIterator::CarvingsOnly);
            for (CarvingNode* m = it.toFirst(); m; m = it.nav(true)) {
                auto* c = static_cast<Carving*>(m);
                // Copies are skipped because they have no mirrors of their own to report, and
                // counting them would make every mirror look switched off.
                if (c->mirrorSource())
                    continue;
                if (c->carvingType() == Carving::EdgeRout)
                    eligible = false;
                allH = allH && c->getMirror(Carving::MirrorX);
                allV = allV && c->getMirror(Carving::MirrorY);
                allD = allD && c->getMirror(Carving::MirrorXY);
                seen = true;
            }
        }
        // One edge rout among the members blocks the offer for all the groups, and groups without
        // any source carving offer nothing. Otherwise a mirror shows as on only if every source
        // member has it.
        if (eligible && seen) {
            info.mirrorH.offered = info.mirrorH.set = info.mirrorV.offered = info.mirrorV.set = true;
            info.mirrorD.offered = info.mirrorD.set = true;
            info.mirrorH.value = allH;
            info.mirrorV.value = allV;
            info.mirrorD.value = allD;
        }
    }

    Board& board;
    const float upi;
    bool nodeSeen = false;
    bool carvingSeen = false;
    // This and canGroup start as true and are only cleared during the walk, so one unsuitable node
    // settles the matter whatever the order.
    bool vectorGroupable = true;
    bool canGroup = true;
    bool firstVectorGroup = true;
    bool lastNodeVectorGroup = false;
    int carvings = 0;
    int plainGroups = 0;
    int patterns = 0;
    Carving* firstCarvingSeen = nullptr;
    Carving* secondCarving = nullptr;
};

} // namespace

void BoardCarving::updateCarvingInfo(Board* board, BoardHost* host)
{
    // Without a host there is nobody to receive the summary, and without a board nothing to read,
    // so either being null ends the call quietly.
    if (!host || !board)
        return;
    Summary summary(*board);
    summary.walk();
    // The record belongs to a local object, so the pointer handed over is good only until this
    // call returns. With nothing selected the host gets a null board, together with a record in
    // its initial state.
    host->setCarvingInfo(summary.info.anySelected ? board : nullptr, &summary.info);
}

int BoardCarving::autoOptimize(Board* board, int face)
{
    // The face is checked before it is cast to the enum, because a value outside the range would
    // name no face. Bad input gives 0.
    if (!board || face < 0 || face >= Board::FaceCount)
        return 0;
    return board->autoOptimize(Board::Face(face));
}

int BoardCarving::autoOptimizeCarvings(Board* board, const QList<Carving*>& carvings, int face)
{
    // Same guard and same result of 0 as in autoOptimize; the list itself is passed on unchecked,
    // empty or not.
    if (!board || face < 0 || face >= Board::FaceCount)
        return 0;
    return board->autoOptimizeCarvings(carvings, Board::Face(face));
}
