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
#include <utility>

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

Cut* BoardCarving::cutOf(Carving* c)
{
    return c->currentCut ? c->currentCut : c->defaultCut;
}

bool BoardCarving::hasSurface(const Carving* c)
{
    return c->surface && c->surface->type != Surface::TypeNone;
}

bool BoardCarving::textBody(const Carving* c)
{
    return c->pattern.body && c->pattern.body->text && !c->pattern.body->text->isEmpty();
}

namespace {

using BoardCarving::cutOf;
using BoardCarving::hasSurface;
using BoardCarving::textBody;

QList<Carving*> faceSelection(const Board& board, int face)
{
    QList<Carving*> out;
    CarvingNodeIterator it(board.rootList(face),
                           CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        out.append(static_cast<Carving*>(n));
    return out;
}

bool plainPattern(const Carving* c)
{
    return !c->pattern.body || c->pattern.body->renderMode == Pattern::Raster;
}

// Whether the rise edit goes to the carving's own cut.
bool takesRise(const Carving* c)
{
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
    return c->carvingType() == Carving::Union ? c->unionSource() : nullptr;
}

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
    if (!c->canTilt())
        return false;
    Carving* root = Carving::of(c->master());
    QList<Carving*> family{root};
    for (const VertexCarving::Sibling& s : root->siblings())
        family.append(Carving::of(s));
    for (Carving* m : family) {
        record(board, new UndoEv2<T, T>(m, code, value, m->*field));
        m->*field = value;
        m->setDirty();
    }
    return true;
}

} // namespace

void BoardCarving::addMirrorCopy(Carving* source, int mirrorType)
{
    if (!source)
        return;
    auto* copy = new Carving(source, mirrorType, D<double>(0, 0), nullptr, -1);
    auto* group = dynamic_cast<CarvingVectorGroup*>(source->parent);
    if (group && copy->moveTo(group, nullptr) && !group->rebuildingData)
        group->dataStale = true;
}

QList<Carving*> BoardCarving::selectedCarvings(const Board& board)
{
    QList<Carving*> out;
    for (int f = 0; f < Board::FaceCount; ++f)
        out += faceSelection(board, f);
    return out;
}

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

QList<CarvingGroup*> selectedGroups(const Board& board)
{
    QList<CarvingGroup*> out;
    for (CarvingNode* n : BoardCarving::selectedNodes(board, CarvingNodeIterator::GroupsOnly))
        if (auto* g = dynamic_cast<CarvingGroup*>(n))
            out.append(g);
    return out;
}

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

bool setMirrors(Carving* c, const CarvingInfo& info)
{
    bool ok = true;
    if (info.mirrorHSet)
        ok = setMirror(c, Carving::MirrorX, info.mirrorH) && ok;
    if (info.mirrorVSet)
        ok = setMirror(c, Carving::MirrorY, info.mirrorV) && ok;
    if (info.mirrorDSet)
        ok = setMirror(c, Carving::MirrorXY, info.mirrorD) && ok;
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
        QList<Carving*> members;
        CarvingNodeIterator it(group->children, CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* m = it.toFirst(); m; m = it.nav(true)) {
            auto* c = static_cast<Carving*>(m);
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

struct Working {
    QList<Carving*> selection;
    QSet<Carving*> groupScaled;
    QSet<Carving*> groupCentred;
    TykMath::Point2d flipCentre;
    bool renderNeeded = false;
};

// Applies the value properties of the record to one carving, in the fixed
// order; false when a change was refused.
bool applyTo(Board& board, Carving* c, const CarvingInfo& info, Working& work)
{
    bool ok = true;
    auto need = [&ok](bool done) { ok = done && ok; };
    Cut* cut = cutOf(c);
    Carving* u = unionMember(c);
    Cut* uCut = u ? cutOf(u) : nullptr;

    if (info.widthSet && !work.groupScaled.contains(c))
        need(c->setWidth(info.width, info.keepProportions, Vertex::MoveWhich(0)));
    if (info.heightSet && !work.groupScaled.contains(c))
        need(c->setHeight(info.height, info.keepProportions, Vertex::MoveWhich(0)));
    if (info.lengthSet)
        need(c->setLength(Dim(info.length)));
    if (info.radiusSet) {
        if (info.radiusIsDiameter)
            need(cut && cut->setDiameter(Dim(info.radius)));
        else
            need(c->setRadius(info.radius));
    }
    if (info.riseSet) {
        Carving* target = takesRise(c) ? c : c->sweepMate;
        if (Cut* riseCut = target ? cutOf(target) : nullptr)
            need(riseCut->setRise(Dim(info.rise)));
    }
    if (info.angleSet)
        need(c->setAngle(info.angle));
    if (info.rotateSet) {
        const bool flippedOnce = c->hFlipped != c->vFlipped;
        need(c->setAngle(c->currentAngle() + (flippedOnce ? -info.rotateBy : info.rotateBy)));
    }
    if (info.regionSet)
        need(c->setRegion(info.region));
    if (info.invertSet)
        need(c->setInverted(info.invert));
    if (info.hideSet)
        c->hide(info.hidden, true);
    if (info.placeTabSet)
        c->placeTab(Dim(info.placeTabWidth), Dim(info.placeTabHeight), Dim(info.placeTabDepth),
                    Carving::TabProfile(info.placeTabProfile));
    if (info.decorateSet) {
        if (BoardEditorLauncher::editText && BoardEditorLauncher::editText(&board, c))
            c->setDecorated(textBody(c));
    }
    if (info.removeDecorationSet) {
        c->setDecorated(false);
        if (cut)
            cut->setBit(nullptr);
        if (uCut)
            uCut->setBit(nullptr);
        c->setRegion(false);
        c->setSurface(TykPtr<Surface>(new Surface()));
    }
    if (info.bitSet && cut) {
        need(cut->setBit(info.bit));
        if (uCut)
            uCut->setBit(info.bit);
    }
    if (info.individualBitSet && cut) {
        need(cut->setBit(info.individualBit));
        if (uCut)
            uCut->setBit(info.individualBit);
    }
    if (info.cutBitSet && cut) {
        need(cut->setCutBit(info.cutBit));
        if (uCut)
            uCut->setCutBit(info.cutBit);
    }
    if (info.pierceSet && cut) {
        cut->setFullDepth(info.pierce);
        if (info.pierce)
            need(cut->setDepth(Dim(board.faceDepthUnits(0) + 1)));
        c->setDirty();
    }
    if (info.flattenSet) {
        c->setFlattened(info.flatten);
        c->setDirty();
    }
    if (info.depthSet) {
        if (c->tabProfile() >= Carving::TabWedge) {
            need(c->setUserTabDepth(Dim(info.depth)));
        } else if (c->pocketData && BoardEditorLauncher::pocketDepth) {
            need(BoardCarving::setPocketDepth(board, c, info.depth / board.unitsPerInch()));
        } else if (cut) {
            const bool changed = !Dim(info.depth).isEqual(cut->depth);
            need(cut->setDepth(Dim(info.depth)));
            if (changed && hasSurface(c) &&
                (c->surface->type == Surface::TypePuff || c->surface->type == Surface::TypeEdgeProfile) &&
                c->surface->_patternDepth != int(info.depth))
                c->surface->regionChanged = true;
            cut->setFullDepth(false);
        }
    }
    if (info.conformSet && cut && cut->conform != info.conform) {
        cut->setConform(info.conform);
        c->setDirty();
    }
    if (info.floorFeatherSet) {
        c->setFloorFeather(info.floorFeather);
        c->setDirty();
    }
    if (cut) {
        if (info.cutMaxPassDepthSet)
            need(cut->setCutMaxPassDepth(Dim(info.cutMaxPassDepth)));
        if (info.routMaxPassDepthSet)
            need(cut->setRoutMaxPassDepth(Dim(info.routMaxPassDepth)));
        if (info.cleanPassSet)
            need(cut->setCleanPassEnabled(info.cleanPass));
        if (info.insetSet)
            need(cut->setInset(Dim(info.inset)));
        if (info.cutInsetSet)
            need(cut->setCutInset(Dim(info.cutInset)));
        if (info.profileSet)
            need(cut->setProfile(Cut::Profile(info.profile)));
    }
    if (info.cutOutSet) {
        const bool was = c->cutOut;
        need(c->setCutOut(info.cutOut));
        if (u)
            u->forceCutOut(info.cutOut, true);
        if (c->cutOut != was)
            work.renderNeeded = true;
        if (info.cutOut && c->cutOut && cut && cut->tabCount() == 0) {
            if (c->carvingType() == Carving::PathCarving)
                c->paths();
            BoardCarving::placeTabs(cut);
        }
    }
    if (info.cutFlipSet) {
        const bool was = c->cutInner;
        need(c->setCutInner(!c->cutInner));
        if (u)
            u->setCutInner(c->cutInner);
        if (c->cutInner != was)
            work.renderNeeded = true;
    }
    if (info.featherFlipSet)
        need(c->setFeatherFlip(!c->featherFlip));
    if (info.cutHiddenSet) {
        const bool was = c->cutHidden && !c->hidden;
        need(c->setCutHidden(info.cutHidden));
        if ((c->cutHidden && !c->hidden) != was)
            work.renderNeeded = true;
    }
    if (info.cutSizeSet)
        need(c->setCutSize(info.cutSize));
    if ((info.hCenterSet || info.vCenterSet) && !work.groupCentred.contains(c)) {
        if (info.hCenterSet && info.vCenterSet)
            need(c->bothCenter(info.hCenter && info.vCenter));
        else if (info.hCenterSet)
            need(c->hCenter(info.hCenter));
        else
            need(c->vCenter(info.vCenter));
    }
    if (info.mirrorHSet || info.mirrorVSet || info.mirrorDSet)
        need(setMirrors(c, info));
    if (info.pathOffsetSet)
        need(c->pathOffset(Dim(info.pathOffsetDistance), info.filletType));
    bool removed = false;
    if (info.pathSimplifySet && c->pathSimplify(Dim(info.simplifyTolerance), info.simplifyCornerAngle)) {
        need(c->remove(true));
        removed = true;
    }
    Carving* flipTarget = u ? u : c;
    if (info.flipHSet && !removed)
        need(flipTarget->hFlip(!flipTarget->hFlipped, work.flipCentre));
    if (info.flipVSet && !removed)
        need(flipTarget->vFlip(!flipTarget->vFlipped, work.flipCentre));
    if (info.optLevelSet)
        need(c->setOptLevel(info.optLevel));
    if (info.featherSet)
        need(c->setFeather(int(info.feather * board.unitsPerInch())));
    if (info.draftSet)
        need(c->setDraft(info.draft));
    if (info.ditherSet) {
        need(c->setDither(info.dither, false));
        if (board.laser && info.dither == 0 && c->carvingType() == Carving::PatternCarving && textBody(c))
            c->setInverted(true);
    }
    if (cut) {
        if (info.minTabsSet)
            cut->setMinimumTabs(info.minTabs);
        if (info.tabSpacingSet)
            cut->setTabSpacing(info.tabSpacing);
        if (info.tabWidthSet)
            cut->setTabWidth(Cut::TabWidth(info.tabWidth));
        if (info.tabHeightSet)
            cut->setTabHeight(Cut::TabHeight(info.tabHeight));
        if (info.reverseProfileToggle)
            cut->reverseProfile(!cut->profileReversed);
        if (info.reverseProfileSet)
            cut->reverseProfile(info.profileReversed);
        if (info.reverseBitToggle)
            cut->reverseBit(!cut->bitReversed);
        if (info.reverseBitSet)
            cut->reverseBit(info.bitReversed);
    }
    if ((info.radiusSet || info.angleSet) && !removed)
        need(c->recenter());
    if (info.convertToCLinesSet && !removed) {
        need(c->convertToCLines());
        need(c->remove(true));
    }
    return ok;
}

// The stacking, merge, clip, laser and vector-group conform edits, node by
// node; false at the first node that refuses.
bool applyToNodes(Board& board, const CarvingInfo& info)
{
    const bool any =
        info.moveToTopSet || info.moveToBottomSet || info.mergeTypeSet || info.clipTypeSet || info.laserSet;
    if (!any && !info.conformSet)
        return true;
    for (CarvingNode* n : BoardCarving::selectedNodes(board, CarvingNodeIterator::All)) {
        bool ok = true;
        if (info.moveToTopSet)
            n->moveToTop();
        if (info.moveToBottomSet)
            n->moveToBottom();
        if (info.mergeTypeSet)
            ok = n->setMergeType(info.mergeType) && ok;
        if (info.clipTypeSet)
            ok = n->setClipType(CarvingNode::ClipType(info.clipType)) && ok;
        if (info.laserSet)
            ok = n->setLaserSettings(info.laserSettings, true) && ok;
        if (info.conformSet)
            if (auto* group = dynamic_cast<CarvingVectorGroup*>(n))
                group->conform = info.conform;
        if (!ok)
            return false;
    }
    return true;
}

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
    Undo* const history = board->undoHistory();
    UndoEvent* mark = history ? history->checkPoint(QString()) : nullptr;
    ++board->renderDeferral;
    const bool editor = board->editorBoard || board->envelopeBoard || board->trajectoryBoard;
    bool ok = true;

    if (info->makePatternSet && !editor)
        makePattern(board);

    Working work;
    work.selection = selectedCarvings(*board);
    const QList<Carving*>& selection = work.selection;
    Carving* const first = selection.isEmpty() ? nullptr : selection.first();

    if ((info->mirrorHSet || info->mirrorVSet || info->mirrorDSet) && !editor)
        ok = mirrorGroupMembers(*board, *info, selection) && ok;

    if ((info->widthSet || info->heightSet) && !editor) {
        for (CarvingGroup* g : selectedGroups(*board)) {
            const QList<Carving*> leaves = g->leafCarvings();
            if (leaves.isEmpty())
                continue;
            if (info->widthSet)
                ok = g->scaleDimension(true, info->width) && ok;
            if (info->heightSet)
                ok = g->scaleDimension(false, info->height) && ok;
            for (Carving* c : leaves)
                work.groupScaled.insert(c);
        }
    }

    if ((info->hCenterSet || info->vCenterSet) && !editor) {
        for (CarvingGroup* g : selectedGroups(*board)) {
            if (hasSelectedAncestor(g))
                continue;
            QList<Carving*> leaves = g->leafCarvings();
            if (leaves.isEmpty())
                continue;
            if (info->hCenterSet)
                ok = leaves.first()->align(leaves, Carving::CentreSetHorizontally) && ok;
            if (info->vCenterSet)
                ok = leaves.first()->align(leaves, Carving::CentreSetVertically) && ok;
            qDebug("center: group of %d centred as one block (h=%d v=%d)", int(leaves.size()),
                   int(info->hCenterSet), int(info->vCenterSet));
            for (Carving* c : leaves)
                work.groupCentred.insert(c);
        }
    }

    if (!board->envelopeBoard && first) {
        const std::pair<bool, Carving::Alignment> requests[] = {
            {info->alignBottomSet, Carving::AlignMaxY},   {info->alignTopSet, Carving::AlignMinY},
            {info->alignLeftSet, Carving::AlignMinX},     {info->alignRightSet, Carving::AlignMaxX},
            {info->alignCentresHSet, Carving::CentreOnY}, {info->alignCentresVSet, Carving::CentreOnX},
        };
        for (const auto& [asked, alignment] : requests)
            if (asked)
                ok = first->align(selection, alignment) && ok;
    }

    if ((info->centerGroupHSet || info->centerGroupVSet) && !board->envelopeBoard) {
        QList<Carving*> block = selection;
        for (CarvingGroup* g : selectedGroups(*board))
            for (Carving* c : g->leafCarvings())
                if (!block.contains(c))
                    block.append(c);
        if (!block.isEmpty()) {
            if (info->centerGroupHSet)
                ok = block.first()->align(block, Carving::CentreSetHorizontally) && ok;
            if (info->centerGroupVSet)
                ok = block.first()->align(block, Carving::CentreSetVertically) && ok;
        }
    }

    if (info->tiltSet && !editor && first) {
        bool done = setTilt(*board, first, &Carving::hTiltAngle, Carving::HTiltEvent, info->hTilt / 5.0f);
        if (done)
            done = setTilt(*board, first, &Carving::vTiltAngle, Carving::VTiltEvent, info->vTilt / 5.0f);
        if (done)
            done = setTilt(*board, first, &Carving::tiltMaskFallThrough, Carving::TiltMaskEvent,
                           info->tiltMaskFallThrough);
        ok = done && ok;
    }

    if (info->copyOffsetSet && !editor)
        arrayCopies(board, selection);

    if (!editor && first)
        ok = dialogSteps(board, info, selection, ok);

    if (info->flipHSet || info->flipVSet)
        work.flipCentre = selectionCentre(selection);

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
    if (ok && info->laserSet)
        board->applyLaserSettings();

    if (!ok) {
        if (history && mark)
            history->undo(mark, true);
    } else {
        if (info->moveToTopSet || info->moveToBottomSet || info->mergeTypeSet || info->clipTypeSet ||
            info->laserSet || info->conformSet) {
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

    if (--board->renderDeferral == 0 && board->renderRequested) {
        board->renderRequested = false;
        board->render(false, true);
    }
    return ok;
}

namespace {

// ---- The selection summary ----

bool outlineKind(const Carving* c)
{
    const int t = c->carvingType();
    return t == Carving::VectorOutline || t == Carving::OvalOutline || t == Carving::PathCarving ||
           t == Carving::Union;
}

bool plainBody(const Carving* c)
{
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

int surfaceType(const Carving* c)
{
    return hasSurface(c) ? int(c->surface->type) : 0;
}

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
    return (isPattern(c) && plainPattern(c)) || c->region || (c->decorated && plainPattern(c)) ||
           c->trajectory || c->tabProfile() >= Carving::TabWedge;
}

bool conformable(Carving* c)
{
    return (outlineKind(c) && hasBit(c)) || (isPattern(c) && c->pattern.body &&
                                             (c->pattern.body->renderMode == Pattern::Outline ||
                                              c->pattern.body->renderMode == Pattern::Centerline));
}

bool regionable(Carving* c)
{
    return ((isPattern(c) && plainPattern(c)) || isClosed(c) || c->region) && !c->decorated &&
           !c->pocketData && !hasBit(c);
}

bool surfaceable(Carving* c)
{
    return isClosed(c) && !c->decorated && !c->trajectory && !hasBit(c);
}

QString radiusText(double radius, int upm)
{
    return QString::number(float(radius) / float(upm), 'f', 3);
}

int fifths(float degrees)
{
    return int(std::lround(double(degrees) * 5.0));
}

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
                if (!c)
                    groupRules(static_cast<CarvingGroup*>(n));
                else
                    bookkeeping(c);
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
                    lastNodeVectorGroup = false;
                }
            }
        }
        afterWalk();
    }

    CarvingInfo info;

private:
    bool editor() const { return board.editorBoard; }

    void mergeLaser(const LaserSettings& s, bool inherited)
    {
        if (!info.laserOffered) {
            info.laserOffered = true;
            info.laserSettings = s;
            info.laserInherited = inherited;
        } else if (!s.sameAs(info.laserSettings)) {
            info.laserMixed = true;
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
            if (!w.isEqual(0) && w > 0 && !h.isEqual(0) && h > 0) {
                info.widthOffered = info.widthSet = info.heightOffered = info.heightSet = true;
                info.width = double(w);
                info.height = double(h);
            }
        }
        if (!g->leafCarvings().isEmpty())
            info.centerGroupHOffered = info.centerGroupVOffered = true;
        if (auto* vg = dynamic_cast<CarvingVectorGroup*>(g)) {
            info.conformOffered = true;
            if (info.conformSet)
                info.conformMixed = info.conformMixed || info.conform != vg->conform;
            info.conformSet = true;
            info.conform = vg->conform;
            lastNodeVectorGroup = firstVectorGroup && !vg->children.isEmpty();
            firstVectorGroup = false;
        } else {
            ++plainGroups;
            lastNodeVectorGroup = false;
        }
        if (g->laserSettings.op != LaserSettings::None) {
            mergeLaser(g->effectiveLaserSettings(), g->laserSettingsOwner() != g);
        } else {
            LaserSettings first;
            bool found = false, differ = false;
            Board::collectGroupLaserSettings(g, board.laserMaterial(), &first, &found, &differ);
            if (found) {
                const bool firstContribution = !info.laserOffered;
                mergeLaser(first, differ);
                if (firstContribution && differ)
                    info.laserMixed = true;
            }
        }
        vectorGroupable = false;
    }

    void bookkeeping(Carving* c)
    {
        if (!firstCarvingSeen)
            firstCarvingSeen = c;
        if (canGroup && dynamic_cast<CarvingVectorGroup*>(c->parent))
            canGroup = false;
        ++carvings;
        if (isPattern(c))
            ++patterns;
        const int op = c->laserOp();
        if (op != 0) {
            LaserSettings s = c->effectiveLaserSettings();
            if (s.op == LaserSettings::None)
                s = LaserSettings::fromMaterial(board.laserMaterial(), LaserSettings::Op(op));
            const CarvingNode* owner = c->laserSettingsOwner();
            mergeLaser(s, owner && owner != c);
        }
    }

    static bool mergeable(Carving* c) { return reliefCarving(c) || c->trajectory; }
    static bool clippable(Carving* c) { return (isPattern(c) && plainPattern(c)) || c->region; }

    void firstNode(CarvingNode* n, Carving* c)
    {
        info.deleteOffered = true;
        if (!c) {
            info.moveToTopOffered = info.moveToBottomOffered = true;
            info.mergeTypeOffered = info.mergeTypeSet = true;
            info.mergeType = n->mergeType;
            info.clipTypeOffered = info.clipTypeSet = true;
            info.clipType = n->clipType;
            info.makePatternOffered = !dynamic_cast<CarvingVectorGroup*>(n);
            return;
        }
        if (isPattern(c))
            info.moveToTopOffered = info.moveToBottomOffered = true;
        if (mergeable(c)) {
            info.mergeTypeOffered = info.mergeTypeSet = true;
            info.mergeType = c->mergeType;
        }
        if (clippable(c)) {
            info.clipTypeOffered = info.clipTypeSet = true;
            info.clipType = c->clipType;
        }
        info.makePatternOffered = false;
    }

    void laterNode(CarvingNode* n, Carving* c)
    {
        if (!c) {
            if (n->mergeType != info.mergeType) {
                info.mergeTypeSet = false;
                info.mergeType = CarvingNode::MergeNone;
            }
            if (n->clipType != info.clipType)
                info.clipTypeSet = false;
            info.makePatternOffered = false;
            return;
        }
        if (!isPattern(c))
            info.moveToTopOffered = info.moveToBottomOffered = false;
        if (mergeable(c)) {
            if (c->mergeType != info.mergeType) {
                info.mergeTypeSet = false;
                info.mergeType = CarvingNode::MergeNone;
            }
        } else {
            info.mergeTypeOffered = info.mergeTypeSet = false;
        }
        if (clippable(c)) {
            if (c->clipType != info.clipType)
                info.clipTypeSet = false;
        } else {
            info.clipTypeOffered = info.clipTypeSet = false;
        }
    }

    // The carving whose rise is shown for c: c itself, else its sweep mate.
    Carving* riseCarving(Carving* c, bool compare) const
    {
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
        Carving* src = arraySourceOf(f);
        info.hCenterOffered = info.vCenterOffered = true;
        info.hCenter = src->hCentered;
        info.vCenter = src->vCentered;
        info.copyOffsetOffered = f->carvingType() != Carving::EdgeRout;
        info.outlineOffered = (isPattern(f) && plainPattern(f)) || f->region || f->trajectory;
        info.editTextOffered = isPattern(f) && textBody(f);
        info.replacePatternOffered = f->canReplacePattern();
        if (regionable(f)) {
            info.regionOffered = true;
            info.region = f->region;
        }
        if (surfaceable(f) || f->canPuff()) {
            info.surfaceOffered = surfaceable(f);
            info.puffOffered = f->canPuff();
            const int t = surfaceType(f);
            info.surfaceType = (t == 1 || t == 2 || t == 7 || t == 9 || t == 10) ? t : 0;
        }
        if (!editor()) {
            const int t = surfaceType(f);
            if (f->canExtrude()) {
                info.extrudeOffered = true;
                if (t == Surface::TypeExtrude)
                    info.surfaceType = t;
            }
            if (f->canRevolve()) {
                info.revolveOffered = true;
                if (t == Surface::TypeRevolve)
                    info.surfaceType = t;
            }
            if (f->canSweep()) {
                info.sweepOffered = true;
                if (t == Surface::TypeSweepCorner || t == Surface::TypeSweepRound ||
                    t == Surface::TypeSweepRail)
                    info.surfaceType = t;
            }
        }
        if (takesOptimisation(f)) {
            info.optLevelOffered = info.optLevelSet = true;
            info.optLevel = f->optLevel;
        }
        if (reliefCarving(f)) {
            info.featherOffered = info.featherSet = true;
            info.feather = float(f->feather / double(upi));
            const bool flip = !isPattern(f) || textBody(f);
            info.featherFlipOffered = flip;
            info.hasFeather = flip && f->feather != 0;
            info.draftOffered = info.draftSet = true;
            info.draft = f->draft;
            info.ditherOffered = info.ditherSet = true;
            info.dither = f->dither;
        }
        if (f->cutOut && cut) {
            info.minTabsOffered = info.minTabsSet = info.tabSpacingOffered = info.tabSpacingSet = true;
            info.tabWidthOffered = info.tabWidthSet = info.tabHeightOffered = info.tabHeightSet = true;
            info.minTabs = cut->minimumTabs;
            info.tabSpacing = cut->tabSpacing;
            info.tabWidth = int(cut->tabWidth);
            info.tabHeight = int(cut->tabHeight);
        }
        if (f->hasCutDepth() || f->pocketData) {
            info.depthOffered = info.depthSet = true;
            if (f->tabProfile() >= Carving::TabWedge)
                info.depth = f->tabDepth;
            else if (f->pocketData)
                info.depth = upi * f->pocketData->cutDepth();
            else if (cut)
                info.depth = double(cut->depth);
        }
        if (f->hasFullDepth() && cut) {
            info.pierceOffered = info.pierceSet = true;
            info.pierceMixed = false;
            info.pierce = cut->fullDepth;
            if (info.pierce)
                info.depthSet = false;
        }
        if (f->hasFlatten()) {
            info.flattenOffered = info.flattenSet = true;
            info.flattenMixed = false;
            info.flatten = f->flattened;
        }
        if (conformable(f) && cut) {
            info.conformOffered = info.conformSet = true;
            info.conformMixed = false;
            info.conform = cut->conform;
        }
        if (reliefCarving(f)) {
            info.floorFeatherOffered = info.floorFeatherSet = true;
            info.floorFeatherMixed = false;
            info.floorFeather = f->floorFeather;
        }
        if (f->cutOut && cut) {
            info.cutMaxPassDepthOffered = info.cutMaxPassDepthSet = true;
            info.cutMaxPassDepth = double(cut->cutMaxPassDepth);
        }
        if (routPasses(f) && cut) {
            info.routMaxPassDepthOffered = info.routMaxPassDepthSet = true;
            info.routMaxPassDepth = double(cut->routMaxPassDepth);
            info.cleanPassOffered = info.cleanPassSet = true;
            info.cleanPass = cut->cleanPassEnabled;
        }
        if (insets(f) && cut) {
            info.insetOffered = info.insetSet = info.cutInsetOffered = info.cutInsetSet = true;
            info.inset = double(cut->inset);
            info.cutInset = double(cut->cutInset);
        }
        if (Carving* r = riseCarving(f, false)) {
            info.riseOffered = info.riseSet = true;
            info.rise = double(cutOf(r)->rise);
            info.riseIsLength = cutOf(r)->riseDimension;
        }
        if (isPattern(f) || f->singleSegment(Vertex::LineForm)) {
            info.angleOffered = info.angleSet = true;
            info.angle = f->currentAngle();
        }
        info.rotateOffered = info.rotateSet = isPattern(f);
        if (clippable(f)) {
            info.invertOffered = info.invertSet = true;
            info.invert = f->inverted;
        }
        info.hideOffered = info.hideSet = true;
        info.hidden = f->hidden;
        if (f->canPlaceTabs()) {
            info.placeTabOffered = info.placeTabSet = true;
            info.placeTabWidth = f->tabWidth;
            info.placeTabHeight = f->tabHeight;
            info.placeTabDepth = f->tabDepth;
            info.placeTabProfile = f->tabProfile();
        }
        if (f->canDecorate())
            info.decorateOffered = !f->decorated;
        if (f->decorated)
            info.removeDecorationOffered = true;
        info.envelopeOffered = f->canEnvelope();
        info.trajectoryOffered = f->canPatternTrajectory();
        info.pocketRegionOffered = f->canPocket();
        const int t = f->carvingType();
        info.joinUnionOffered =
            !f->mirrorSource() && !f->mirrorCopies.isEmpty() &&
            (t == Carving::VectorOutline || t == Carving::OvalOutline || t == Carving::PathCarving);
        if (reverseProfile(f)) {
            info.reverseProfileOffered = info.reverseProfileSet = true;
            info.profileReversed = cut->profileReversed;
        }
        if (f->canReverseBit() && cut) {
            info.reverseBitOffered = info.reverseBitSet = true;
            info.bitReversed = cut->bitReversed;
        }
        if (bitRow(f) && cut) {
            info.bitOffered = info.bitSet = true;
            info.bit = cut->bit;
            if (t == Carving::VectorOutline || t == Carving::Union) {
                info.profileOffered = info.profileSet = true;
                info.profile = int(cut->profile);
            }
        }
        if (clippable(f) && cut) {
            info.individualBitOffered = info.individualBitSet = true;
            info.individualBit = cut->bit;
        }
        if ((t == Carving::Drill || f->cutOut) && cut) {
            info.cutBitOffered = info.cutBitSet = true;
            info.cutBit = cut->cutBit;
        }
        if (f->canCut()) {
            info.cutOutOffered = info.cutOutSet = true;
            info.cutOut = f->cutOut;
        }
        info.pathOffsetOffered = info.pathSimplifyOffered =
            t == Carving::VectorOutline || t == Carving::OvalOutline ||
            (t == Carving::PathCarving && f->paths().count() == 1);
        if (f->cutHidden && !f->hidden)
            info.cutHiddenSet = info.cutHidden = true;
        if (f->singleSegment(Vertex::LineForm)) {
            info.lengthOffered = info.lengthSet = true;
            info.length = f->length();
        }
        if (f->hasRadius()) {
            info.radiusOffered = info.radiusSet = true;
            info.radius = f->radius();
        }
        if (t == Carving::Drill && cut) {
            info.radiusIsDiameter = info.radiusOffered = info.radiusSet = true;
            info.radius = double(cut->diameter);
        }
        if (sizeKnown(f)) {
            double x, y, w, h;
            f->dimensions(&x, &y, &w, &h);
            info.widthOffered = info.widthSet = info.heightOffered = info.heightSet = true;
            info.width = w;
            info.height = h;
        }
        if (!f->mirrorSource() && t != Carving::EdgeRout) {
            info.mirrorHOffered = info.mirrorHSet = info.mirrorVOffered = info.mirrorVSet = true;
            info.mirrorDOffered = info.mirrorDSet = true;
            info.mirrorH = f->getMirror(Carving::MirrorX) != nullptr;
            info.mirrorV = f->getMirror(Carving::MirrorY) != nullptr;
            info.mirrorD = f->getMirror(Carving::MirrorXY) != nullptr;
        }
        info.flipHOffered = info.flipVOffered = flippable(f);
        if (f->canTilt()) {
            info.tiltOffered = info.tiltSet = true;
            info.hTilt = fifths(f->hTiltAngle);
            info.vTilt = fifths(f->vTiltAngle);
            info.tiltMaskFallThrough = f->tiltMaskFallThrough;
        }
        vectorGroupable = vectorGroupable && CarvingVectorGroup::canJoin(f) &&
                          !dynamic_cast<CarvingVectorGroup*>(f->parent);
        info.convertToCLinesOffered = f->canConvertToCLines();
    }

    static bool routPasses(Carving* c)
    {
        const int t = c->carvingType();
        return !(isPattern(c) && plainPattern(c)) && t != Carving::Drill && t != Carving::Keyhole &&
               !c->region;
    }
    static bool insets(Carving* c)
    {
        const int t = c->carvingType();
        return c->cutOut || t == Carving::EdgeRout || t == Carving::Drill || cutsAlongOutline(c);
    }
    static bool reverseProfile(Carving* c)
    {
        Cut* cut = cutOf(c);
        return cutsAlongOutline(c) && cut && cut->bit && cut->profile != 0;
    }
    static bool bitRow(Carving* c) { return cutsAlongOutline(c) && !c->pocketData; }
    static bool flippable(const Carving* c)
    {
        const int t = c->carvingType();
        return t == Carving::PatternCarving || t == Carving::VectorOutline || t == Carving::OvalOutline ||
               t == Carving::Union;
    }

    void laterCarving(Carving* c)
    {
        Cut* cut = cutOf(c);
        const int t = c->carvingType();
        Carving* src = arraySourceOf(c);
        if (!src->hCentered)
            info.hCenter = false;
        if (!src->vCentered)
            info.vCenter = false;
        info.alignBottomOffered = info.alignTopOffered = info.alignLeftOffered = info.alignRightOffered =
            true;
        info.alignCentresHOffered = info.alignCentresVOffered = true;
        info.centerGroupHOffered = info.centerGroupVOffered = true;
        if (!((isPattern(c) && plainPattern(c)) || c->region || c->trajectory))
            info.outlineOffered = false;
        info.editTextOffered = false;
        info.replacePatternOffered = false;
        if (!regionable(c))
            info.regionOffered = info.region = false;
        if (!surfaceable(c))
            info.surfaceOffered = false;
        if (!c->canPuff())
            info.puffOffered = false;
        if (!c->canExtrude())
            info.extrudeOffered = false;
        if (!c->canRevolve())
            info.revolveOffered = false;
        if (!c->canSweep())
            info.sweepOffered = false;
        if (info.surfaceType != 0 && surfaceType(c) != info.surfaceType)
            info.surfaceType = 0;
        if (!takesOptimisation(c)) {
            info.optLevelOffered = info.optLevelSet = false;
        } else if (c->optLevel != info.optLevel) {
            info.optLevelSet = false;
            info.optLevel = 0;
        }
        if (reliefCarving(c)) {
            if (float(c->feather / double(upi)) != info.feather) {
                info.featherSet = info.featherFlipOffered = false;
                info.feather = 0;
            }
            if (c->draft != info.draft) {
                info.draftSet = false;
                info.draft = 0;
            }
            if (c->dither != info.dither) {
                info.ditherSet = false;
                info.dither = 0;
            }
        } else {
            info.featherOffered = info.featherSet = info.featherFlipOffered = false;
            info.feather = 0;
            info.draftOffered = info.draftSet = info.ditherOffered = info.ditherSet = false;
            info.draft = info.dither = 0;
        }
        if (c->cutOut && cut) {
            if (cut->minimumTabs != info.minTabs)
                info.minTabsSet = false;
            if (cut->tabSpacing != info.tabSpacing)
                info.tabSpacingSet = false;
            if (int(cut->tabWidth) != info.tabWidth)
                info.tabWidthSet = false;
            if (int(cut->tabHeight) != info.tabHeight)
                info.tabHeightSet = false;
        } else {
            info.minTabsOffered = info.minTabsSet = info.tabSpacingOffered = info.tabSpacingSet = false;
            info.tabWidthOffered = info.tabWidthSet = info.tabHeightOffered = info.tabHeightSet = false;
        }
        if (c->hasCutDepth() && cut) {
            if (!cut->depth.isEqual(Dim(info.depth)))
                info.depthSet = false;
        } else {
            info.depthOffered = info.depthSet = false;
        }
        if (!c->hasFullDepth() || !cut) {
            info.pierceOffered = info.pierceSet = info.pierceMixed = false;
        } else if (cut->fullDepth != info.pierce) {
            info.pierceSet = info.pierceMixed = true;
            info.pierce = false;
        }
        if (!c->hasFlatten()) {
            info.flattenOffered = info.flattenSet = info.flattenMixed = false;
        } else if (c->flattened != info.flatten) {
            info.flattenSet = info.flattenMixed = true;
            info.flatten = false;
        }
        if (!conformable(c) || !cut) {
            info.conformOffered = info.conformSet = info.conformMixed = false;
        } else if (cut->conform != info.conform) {
            info.conformSet = info.conformMixed = true;
            info.conform = false;
        }
        if (!reliefCarving(c)) {
            info.floorFeatherOffered = info.floorFeatherSet = info.floorFeatherMixed = false;
        } else if (c->floorFeather != info.floorFeather) {
            info.floorFeatherSet = info.floorFeatherMixed = true;
            info.floorFeather = false;
        }
        if (c->cutOut && cut) {
            if (!cut->cutMaxPassDepth.isEqual(Dim(info.cutMaxPassDepth)))
                info.cutMaxPassDepthSet = false;
        } else {
            info.cutMaxPassDepthOffered = info.cutMaxPassDepthSet = false;
        }
        if (routPasses(c) && cut) {
            if (!cut->routMaxPassDepth.isEqual(Dim(info.routMaxPassDepth)))
                info.routMaxPassDepthSet = false;
            if (cut->cleanPassEnabled != info.cleanPass)
                info.cleanPassSet = false;
        } else {
            info.routMaxPassDepthOffered = info.routMaxPassDepthSet = false;
            info.cleanPassOffered = info.cleanPassSet = false;
        }
        if (insets(c) && cut) {
            if (!cut->inset.isEqual(Dim(info.inset)))
                info.insetSet = false;
            if (!cut->cutInset.isEqual(Dim(info.cutInset)))
                info.cutInsetSet = false;
        } else {
            info.insetOffered = info.insetSet = info.cutInsetOffered = info.cutInsetSet = false;
        }
        if (Carving* r = riseCarving(c, true)) {
            if (!cutOf(r)->rise.isEqual(Dim(info.rise)))
                info.riseSet = false;
        } else {
            info.riseOffered = info.riseSet = info.riseIsLength = false;
        }
        if (isPattern(c) || c->singleSegment(Vertex::LineForm)) {
            if (c->currentAngle() != info.angle)
                info.angleSet = false;
        } else {
            info.angleOffered = info.angleSet = false;
        }
        if (!isPattern(c))
            info.rotateOffered = info.rotateSet = false;
        if (!clippable(c))
            info.invertOffered = info.invertSet = false;
        else if (c->inverted != info.invert)
            info.invertSet = false;
        if (c->hidden != info.hidden)
            info.hideSet = false;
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
            info.placeTabOffered = info.placeTabSet = false;
        }
        info.decorateOffered = info.removeDecorationOffered = false;
        info.envelopeOffered = info.trajectoryOffered = false;
        if (!c->canPocket())
            info.pocketRegionOffered = false;
        if (!reverseProfile(c)) {
            info.reverseProfileOffered = info.reverseProfileSet = info.profileReversed = false;
        } else if (cut->profileReversed != info.profileReversed) {
            info.reverseProfileSet = info.profileReversed = false;
        }
        if (!c->canReverseBit() || !cut) {
            info.reverseBitOffered = info.reverseBitSet = info.bitReversed = false;
        } else if (cut->bitReversed != info.bitReversed) {
            info.reverseBitSet = info.bitReversed = false;
        }
        if (bitRow(c) && cut) {
            if (cut->bit != info.bit)
                info.bitSet = false;
            if (int(cut->profile) != info.profile)
                info.profileSet = false;
        } else {
            info.bitOffered = info.bitSet = info.profileOffered = info.profileSet = false;
        }
        if (!clippable(c) || !cut)
            info.individualBitOffered = info.individualBitSet = false;
        else if (cut->bit != info.individualBit)
            info.individualBitSet = false;
        if (!((t == Carving::Drill || c->cutOut) && cut))
            info.cutBitOffered = info.cutBitSet = false;
        else if (cut->cutBit != info.cutBit)
            info.cutBitSet = false;
        if (c->canCut()) {
            if (c->cutOut != info.cutOut)
                info.cutOutSet = info.cutOut = false;
        } else {
            info.cutOutOffered = info.cutOutSet = info.cutOut = false;
        }
        if (!(c->cutHidden && !c->hidden && info.cutHidden))
            info.cutHiddenSet = false;
        if (c->singleSegment(Vertex::LineForm)) {
            if (!Dim(c->length()).isEqual(Dim(info.length)))
                info.lengthSet = false;
        } else {
            info.lengthOffered = false;
        }
        if (c->hasRadius() && !info.radiusIsDiameter) {
            if (radiusText(c->radius(), board.upm) != radiusText(info.radius, board.upm))
                info.radiusSet = false;
        } else if (info.radiusIsDiameter && t == Carving::Drill && cut) {
            if (!cut->diameter.isEqual(Dim(info.radius)))
                info.radiusSet = false;
        } else {
            info.radiusOffered = false;
        }
        if (!sizeKnown(c))
            info.widthOffered = info.heightOffered = false;
        if (c->mirrorSource() || t == Carving::EdgeRout) {
            info.mirrorHOffered = info.mirrorVOffered = info.mirrorDOffered = false;
        } else {
            if ((c->getMirror(Carving::MirrorX) != nullptr) != info.mirrorH)
                info.mirrorH = false;
            if ((c->getMirror(Carving::MirrorY) != nullptr) != info.mirrorV)
                info.mirrorV = false;
            if ((c->getMirror(Carving::MirrorXY) != nullptr) != info.mirrorD)
                info.mirrorD = false;
        }
        if (!flippable(c))
            info.flipHOffered = info.flipVOffered = false;
        if (c->canTilt())
            info.tiltOffered = info.tiltSet = false;
        vectorGroupable = vectorGroupable && CarvingVectorGroup::canJoin(c) &&
                          !dynamic_cast<CarvingVectorGroup*>(c->parent);
        if (!secondCarving)
            secondCarving = c;
    }

    void afterWalk()
    {
        const int i = carvings;
        const int j = plainGroups;
        if (!editor()) {
            Carving* f = firstCarvingSeen;
            if (i == 2 && f && secondCarving && f->carvingType() == Carving::VectorOutline &&
                secondCarving->carvingType() == Carving::VectorOutline) {
                Carving* s = secondCarving;
                const bool mates = f->sweepMate == s && s->sweepMate == f;
                const bool fresh = !hasSurface(f) && !hasSurface(s) && !railCarving(f->sweepMate) &&
                                   !railCarving(s->sweepMate);
                info.railSweepOffered = mates || fresh;
            } else if (i == 1 && f && f->carvingType() == Carving::VectorOutline) {
                info.railSweepOffered = railCarving(f) || (!hasSurface(f) && railCarving(f->sweepMate));
            }
            if (i == 0 && j == 1)
                info.positionGroupOffered = true;
            if (i == 0)
                memberMirrors();
        }
        if (vectorGroupable)
            info.vectorGroupOffered = i >= 1;
        else
            info.vectorGroupOffered = i == 0 && lastNodeVectorGroup;
        info.makeGroupOffered = info.anySelected && canGroup;
        info.ungroupOffered = j > 0;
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
        if (eligible && seen) {
            info.mirrorHOffered = info.mirrorHSet = info.mirrorVOffered = info.mirrorVSet = true;
            info.mirrorDOffered = info.mirrorDSet = true;
            info.mirrorH = allH;
            info.mirrorV = allV;
            info.mirrorD = allD;
        }
    }

    Board& board;
    const float upi;
    bool nodeSeen = false;
    bool carvingSeen = false;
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
    if (!host || !board)
        return;
    Summary summary(*board);
    summary.walk();
    host->setCarvingInfo(summary.info.anySelected ? board : nullptr, &summary.info);
}

int BoardCarving::autoOptimize(Board* board, int face)
{
    if (!board || face < 0 || face >= Board::FaceCount)
        return 0;
    return board->autoOptimize(Board::Face(face));
}

int BoardCarving::autoOptimizeCarvings(Board* board, const QList<Carving*>& carvings, int face)
{
    if (!board || face < 0 || face >= Board::FaceCount)
        return 0;
    return board->autoOptimizeCarvings(carvings, Board::Face(face));
}
