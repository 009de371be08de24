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

    if (info.width.set && !work.groupScaled.contains(c))
        need(c->setWidth(info.width.value, info.keepProportions, Vertex::MoveWhich(0)));
    if (info.height.set && !work.groupScaled.contains(c))
        need(c->setHeight(info.height.value, info.keepProportions, Vertex::MoveWhich(0)));
    if (info.length.set)
        need(c->setLength(Dim(info.length.value)));
    if (info.radius.set) {
        if (info.radiusIsDiameter)
            need(cut && cut->setDiameter(Dim(info.radius.value)));
        else
            need(c->setRadius(info.radius.value));
    }
    if (info.rise.set) {
        Carving* target = takesRise(c) ? c : c->sweepMate;
        if (Cut* riseCut = target ? cutOf(target) : nullptr)
            need(riseCut->setRise(Dim(info.rise.value)));
    }
    if (info.angle.set)
        need(c->setAngle(info.angle.value));
    if (info.rotate.set) {
        const bool flippedOnce = c->hFlipped != c->vFlipped;
        need(c->setAngle(c->currentAngle() + (flippedOnce ? -info.rotate.value : info.rotate.value)));
    }
    if (info.region.set)
        need(c->setRegion(info.region.value));
    if (info.invert.set)
        need(c->setInverted(info.invert.value));
    if (info.hide.set)
        c->hide(info.hide.value, true);
    if (info.placeTab.set)
        c->placeTab(Dim(info.placeTabWidth), Dim(info.placeTabHeight), Dim(info.placeTabDepth),
                    Carving::TabProfile(info.placeTabProfile));
    if (info.decorate.set) {
        if (BoardEditorLauncher::editText && BoardEditorLauncher::editText(&board, c))
            c->setDecorated(textBody(c));
    }
    if (info.removeDecoration.set) {
        c->setDecorated(false);
        if (cut)
            cut->setBit(nullptr);
        if (uCut)
            uCut->setBit(nullptr);
        c->setRegion(false);
        c->setSurface(TykPtr<Surface>(new Surface()));
    }
    if (info.bit.set && cut) {
        need(cut->setBit(info.bit.value));
        if (uCut)
            uCut->setBit(info.bit.value);
    }
    if (info.individualBit.set && cut) {
        need(cut->setBit(info.individualBit.value));
        if (uCut)
            uCut->setBit(info.individualBit.value);
    }
    if (info.cutBit.set && cut) {
        need(cut->setCutBit(info.cutBit.value));
        if (uCut)
            uCut->setCutBit(info.cutBit.value);
    }
    if (info.pierce.set && cut) {
        cut->setFullDepth(info.pierce.value);
        if (info.pierce.value)
            need(cut->setDepth(Dim(board.faceDepthUnits(0) + 1)));
        c->setDirty();
    }
    if (info.flatten.set) {
        c->setFlattened(info.flatten.value);
        c->setDirty();
    }
    if (info.depth.set) {
        if (c->tabProfile() >= Carving::TabWedge) {
            need(c->setUserTabDepth(Dim(info.depth.value)));
        } else if (c->pocketData && BoardEditorLauncher::pocketDepth) {
            need(BoardCarving::setPocketDepth(board, c, info.depth.value / board.unitsPerInch()));
        } else if (cut) {
            const bool changed = !Dim(info.depth.value).isEqual(cut->depth);
            need(cut->setDepth(Dim(info.depth.value)));
            if (changed && hasSurface(c) &&
                (c->surface->type == Surface::TypePuff || c->surface->type == Surface::TypeEdgeProfile) &&
                c->surface->_patternDepth != int(info.depth.value))
                c->surface->regionChanged = true;
            cut->setFullDepth(false);
        }
    }
    if (info.conform.set && cut && cut->conform != info.conform.value) {
        cut->setConform(info.conform.value);
        c->setDirty();
    }
    if (info.floorFeather.set) {
        c->setFloorFeather(info.floorFeather.value);
        c->setDirty();
    }
    if (cut) {
        if (info.cutMaxPassDepth.set)
            need(cut->setCutMaxPassDepth(Dim(info.cutMaxPassDepth.value)));
        if (info.routMaxPassDepth.set)
            need(cut->setRoutMaxPassDepth(Dim(info.routMaxPassDepth.value)));
        if (info.cleanPass.set)
            need(cut->setCleanPassEnabled(info.cleanPass.value));
        if (info.inset.set)
            need(cut->setInset(Dim(info.inset.value)));
        if (info.cutInset.set)
            need(cut->setCutInset(Dim(info.cutInset.value)));
        if (info.profile.set)
            need(cut->setProfile(Cut::Profile(info.profile.value)));
    }
    if (info.cutOut.set) {
        const bool was = c->cutOut;
        need(c->setCutOut(info.cutOut.value));
        if (u)
            u->forceCutOut(info.cutOut.value, true);
        if (c->cutOut != was)
            work.renderNeeded = true;
        if (info.cutOut.value && c->cutOut && cut && cut->tabCount() == 0) {
            if (c->carvingType() == Carving::PathCarving)
                c->paths();
            BoardCarving::placeTabs(cut);
        }
    }
    if (info.cutFlip.set) {
        const bool was = c->cutInner;
        need(c->setCutInner(!c->cutInner));
        if (u)
            u->setCutInner(c->cutInner);
        if (c->cutInner != was)
            work.renderNeeded = true;
    }
    if (info.featherFlip.set)
        need(c->setFeatherFlip(!c->featherFlip));
    if (info.cutHidden.set) {
        const bool was = c->cutHidden && !c->hidden;
        need(c->setCutHidden(info.cutHidden.value));
        if ((c->cutHidden && !c->hidden) != was)
            work.renderNeeded = true;
    }
    if (info.cutSize.set)
        need(c->setCutSize(info.cutSize.value));
    if ((info.hCenter.set || info.vCenter.set) && !work.groupCentred.contains(c)) {
        if (info.hCenter.set && info.vCenter.set)
            need(c->bothCenter(info.hCenter.value && info.vCenter.value));
        else if (info.hCenter.set)
            need(c->hCenter(info.hCenter.value));
        else
            need(c->vCenter(info.vCenter.value));
    }
    if (info.mirrorH.set || info.mirrorV.set || info.mirrorD.set)
        need(setMirrors(c, info));
    if (info.pathOffset.set)
        need(c->pathOffset(Dim(info.pathOffset.value), info.filletType));
    bool removed = false;
    if (info.pathSimplify.set && c->pathSimplify(Dim(info.simplifyTolerance), info.simplifyCornerAngle)) {
        need(c->remove(true));
        removed = true;
    }
    Carving* flipTarget = u ? u : c;
    if (info.flipH.set && !removed)
        need(flipTarget->hFlip(!flipTarget->hFlipped, work.flipCentre));
    if (info.flipV.set && !removed)
        need(flipTarget->vFlip(!flipTarget->vFlipped, work.flipCentre));
    if (info.optLevel.set)
        need(c->setOptLevel(info.optLevel.value));
    if (info.feather.set)
        need(c->setFeather(int(info.feather.value * board.unitsPerInch())));
    if (info.draft.set)
        need(c->setDraft(info.draft.value));
    if (info.dither.set) {
        need(c->setDither(info.dither.value, false));
        if (board.laser && info.dither.value == 0 && c->carvingType() == Carving::PatternCarving && textBody(c))
            c->setInverted(true);
    }
    if (cut) {
        if (info.minTabs.set)
            cut->setMinimumTabs(info.minTabs.value);
        if (info.tabSpacing.set)
            cut->setTabSpacing(info.tabSpacing.value);
        if (info.tabWidth.set)
            cut->setTabWidth(Cut::TabWidth(info.tabWidth.value));
        if (info.tabHeight.set)
            cut->setTabHeight(Cut::TabHeight(info.tabHeight.value));
        if (info.reverseProfileToggle)
            cut->reverseProfile(!cut->profileReversed);
        if (info.reverseProfile.set)
            cut->reverseProfile(info.reverseProfile.value);
        if (info.reverseBitToggle)
            cut->reverseBit(!cut->bitReversed);
        if (info.reverseBit.set)
            cut->reverseBit(info.reverseBit.value);
    }
    if ((info.radius.set || info.angle.set) && !removed)
        need(c->recenter());
    if (info.convertToCLines.set && !removed) {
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
        info.moveToTop.set || info.moveToBottom.set || info.mergeType.set || info.clipType.set || info.laser.set;
    if (!any && !info.conform.set)
        return true;
    for (CarvingNode* n : BoardCarving::selectedNodes(board, CarvingNodeIterator::All)) {
        bool ok = true;
        if (info.moveToTop.set)
            n->moveToTop();
        if (info.moveToBottom.set)
            n->moveToBottom();
        if (info.mergeType.set)
            ok = n->setMergeType(info.mergeType.value) && ok;
        if (info.clipType.set)
            ok = n->setClipType(CarvingNode::ClipType(info.clipType.value)) && ok;
        if (info.laser.set)
            ok = n->setLaserSettings(info.laser.value, true) && ok;
        if (info.conform.set)
            if (auto* group = dynamic_cast<CarvingVectorGroup*>(n))
                group->conform = info.conform.value;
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

    if (info->makePattern.set && !editor)
        makePattern(board);

    Working work;
    work.selection = selectedCarvings(*board);
    const QList<Carving*>& selection = work.selection;
    Carving* const first = selection.isEmpty() ? nullptr : selection.first();

    if ((info->mirrorH.set || info->mirrorV.set || info->mirrorD.set) && !editor)
        ok = mirrorGroupMembers(*board, *info, selection) && ok;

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
            if (hasSelectedAncestor(g))
                continue;
            QList<Carving*> leaves = g->leafCarvings();
            if (leaves.isEmpty())
                continue;
            if (info->hCenter.set)
                ok = leaves.first()->align(leaves, Carving::CentreSetHorizontally) && ok;
            if (info->vCenter.set)
                ok = leaves.first()->align(leaves, Carving::CentreSetVertically) && ok;
            qDebug("center: group of %d centred as one block (h=%d v=%d)", int(leaves.size()),
                   int(info->hCenter.set), int(info->vCenter.set));
            for (Carving* c : leaves)
                work.groupCentred.insert(c);
        }
    }

    if (!board->envelopeBoard && first) {
        const std::pair<bool, Carving::Alignment> requests[] = {
            {info->alignBottom.set, Carving::AlignMaxY},   {info->alignTop.set, Carving::AlignMinY},
            {info->alignLeft.set, Carving::AlignMinX},     {info->alignRight.set, Carving::AlignMaxX},
            {info->alignCentresH.set, Carving::CentreOnY}, {info->alignCentresV.set, Carving::CentreOnX},
        };
        for (const auto& [asked, alignment] : requests)
            if (asked)
                ok = first->align(selection, alignment) && ok;
    }

    if ((info->centerGroupH.set || info->centerGroupV.set) && !board->envelopeBoard) {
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

    if (info->flipH.set || info->flipV.set)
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
    if (ok && info->laser.set)
        board->applyLaserSettings();

    if (!ok) {
        if (history && mark)
            history->undo(mark, true);
    } else {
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
            if (info.conform.set)
                info.conform.mixed = info.conform.mixed || info.conform.value != vg->conform;
            info.conform.set = true;
            info.conform.value = vg->conform;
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
                const bool firstContribution = !info.laser.offered;
                mergeLaser(first, differ);
                if (firstContribution && differ)
                    info.laser.mixed = true;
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
        info.deleteSelection.offered = true;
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
        if (takesOptimisation(f)) {
            info.optLevel.offered = info.optLevel.set = true;
            info.optLevel.value = f->optLevel;
        }
        if (reliefCarving(f)) {
            info.feather.offered = info.feather.set = true;
            info.feather.value = float(f->feather / double(upi));
            const bool flip = !isPattern(f) || textBody(f);
            info.featherFlip.offered = flip;
            info.hasFeather = flip && f->feather != 0;
            info.draft.offered = info.draft.set = true;
            info.draft.value = f->draft;
            info.dither.offered = info.dither.set = true;
            info.dither.value = f->dither;
        }
        if (f->cutOut && cut) {
            info.minTabs.offered = info.minTabs.set = info.tabSpacing.offered = info.tabSpacing.set = true;
            info.tabWidth.offered = info.tabWidth.set = info.tabHeight.offered = info.tabHeight.set = true;
            info.minTabs.value = cut->minimumTabs;
            info.tabSpacing.value = cut->tabSpacing;
            info.tabWidth.value = int(cut->tabWidth);
            info.tabHeight.value = int(cut->tabHeight);
        }
        if (f->hasCutDepth() || f->pocketData) {
            info.depth.offered = info.depth.set = true;
            if (f->tabProfile() >= Carving::TabWedge)
                info.depth.value = f->tabDepth;
            else if (f->pocketData)
                info.depth.value = upi * f->pocketData->cutDepth();
            else if (cut)
                info.depth.value = double(cut->depth);
        }
        if (f->hasFullDepth() && cut) {
            info.pierce.offered = info.pierce.set = true;
            info.pierce.mixed = false;
            info.pierce.value = cut->fullDepth;
            if (info.pierce.value)
                info.depth.set = false;
        }
        if (f->hasFlatten()) {
            info.flatten.offered = info.flatten.set = true;
            info.flatten.mixed = false;
            info.flatten.value = f->flattened;
        }
        if (conformable(f) && cut) {
            info.conform.offered = info.conform.set = true;
            info.conform.mixed = false;
            info.conform.value = cut->conform;
        }
        if (reliefCarving(f)) {
            info.floorFeather.offered = info.floorFeather.set = true;
            info.floorFeather.mixed = false;
            info.floorFeather.value = f->floorFeather;
        }
        if (f->cutOut && cut) {
            info.cutMaxPassDepth.offered = info.cutMaxPassDepth.set = true;
            info.cutMaxPassDepth.value = double(cut->cutMaxPassDepth);
        }
        if (routPasses(f) && cut) {
            info.routMaxPassDepth.offered = info.routMaxPassDepth.set = true;
            info.routMaxPassDepth.value = double(cut->routMaxPassDepth);
            info.cleanPass.offered = info.cleanPass.set = true;
            info.cleanPass.value = cut->cleanPassEnabled;
        }
        if (insets(f) && cut) {
            info.inset.offered = info.inset.set = info.cutInset.offered = info.cutInset.set = true;
            info.inset.value = double(cut->inset);
            info.cutInset.value = double(cut->cutInset);
        }
        if (Carving* r = riseCarving(f, false)) {
            info.rise.offered = info.rise.set = true;
            info.rise.value = double(cutOf(r)->rise);
            info.riseIsLength = cutOf(r)->riseDimension;
        }
        if (isPattern(f) || f->singleSegment(Vertex::LineForm)) {
            info.angle.offered = info.angle.set = true;
            info.angle.value = f->currentAngle();
        }
        info.rotate.offered = info.rotate.set = isPattern(f);
        if (clippable(f)) {
            info.invert.offered = info.invert.set = true;
            info.invert.value = f->inverted;
        }
        info.hide.offered = info.hide.set = true;
        info.hide.value = f->hidden;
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
        info.joinUnion.offered =
            !f->mirrorSource() && !f->mirrorCopies.isEmpty() &&
            (t == Carving::VectorOutline || t == Carving::OvalOutline || t == Carving::PathCarving);
        if (reverseProfile(f)) {
            info.reverseProfile.offered = info.reverseProfile.set = true;
            info.reverseProfile.value = cut->profileReversed;
        }
        if (f->canReverseBit() && cut) {
            info.reverseBit.offered = info.reverseBit.set = true;
            info.reverseBit.value = cut->bitReversed;
        }
        if (bitRow(f) && cut) {
            info.bit.offered = info.bit.set = true;
            info.bit.value = cut->bit;
            if (t == Carving::VectorOutline || t == Carving::Union) {
                info.profile.offered = info.profile.set = true;
                info.profile.value = int(cut->profile);
            }
        }
        if (clippable(f) && cut) {
            info.individualBit.offered = info.individualBit.set = true;
            info.individualBit.value = cut->bit;
        }
        if ((t == Carving::Drill || f->cutOut) && cut) {
            info.cutBit.offered = info.cutBit.set = true;
            info.cutBit.value = cut->cutBit;
        }
        if (f->canCut()) {
            info.cutOut.offered = info.cutOut.set = true;
            info.cutOut.value = f->cutOut;
        }
        info.pathOffset.offered = info.pathSimplify.offered =
            t == Carving::VectorOutline || t == Carving::OvalOutline ||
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
            info.hCenter.value = false;
        if (!src->vCentered)
            info.vCenter.value = false;
        info.alignBottom.offered = info.alignTop.offered = info.alignLeft.offered = info.alignRight.offered =
            true;
        info.alignCentresH.offered = info.alignCentresV.offered = true;
        info.centerGroupH.offered = info.centerGroupV.offered = true;
        if (!((isPattern(c) && plainPattern(c)) || c->region || c->trajectory))
            info.outline.offered = false;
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
        if (info.surface.value != 0 && surfaceType(c) != info.surface.value)
            info.surface.value = 0;
        if (!takesOptimisation(c)) {
            info.optLevel.offered = info.optLevel.set = false;
        } else if (c->optLevel != info.optLevel.value) {
            info.optLevel.set = false;
            info.optLevel.value = 0;
        }
        if (reliefCarving(c)) {
            if (float(c->feather / double(upi)) != info.feather.value) {
                info.feather.set = info.featherFlip.offered = false;
                info.feather.value = 0;
            }
            if (c->draft != info.draft.value) {
                info.draft.set = false;
                info.draft.value = 0;
            }
            if (c->dither != info.dither.value) {
                info.dither.set = false;
                info.dither.value = 0;
            }
        } else {
            info.feather.offered = info.feather.set = info.featherFlip.offered = false;
            info.feather.value = 0;
            info.draft.offered = info.draft.set = info.dither.offered = info.dither.set = false;
            info.draft.value = info.dither.value = 0;
        }
        if (c->cutOut && cut) {
            if (cut->minimumTabs != info.minTabs.value)
                info.minTabs.set = false;
            if (cut->tabSpacing != info.tabSpacing.value)
                info.tabSpacing.set = false;
            if (int(cut->tabWidth) != info.tabWidth.value)
                info.tabWidth.set = false;
            if (int(cut->tabHeight) != info.tabHeight.value)
                info.tabHeight.set = false;
        } else {
            info.minTabs.offered = info.minTabs.set = info.tabSpacing.offered = info.tabSpacing.set = false;
            info.tabWidth.offered = info.tabWidth.set = info.tabHeight.offered = info.tabHeight.set = false;
        }
        if (c->hasCutDepth() && cut) {
            if (!cut->depth.isEqual(Dim(info.depth.value)))
                info.depth.set = false;
        } else {
            info.depth.offered = info.depth.set = false;
        }
        if (!c->hasFullDepth() || !cut) {
            info.pierce.offered = info.pierce.set = info.pierce.mixed = false;
        } else if (cut->fullDepth != info.pierce.value) {
            info.pierce.set = info.pierce.mixed = true;
            info.pierce.value = false;
        }
        if (!c->hasFlatten()) {
            info.flatten.offered = info.flatten.set = info.flatten.mixed = false;
        } else if (c->flattened != info.flatten.value) {
            info.flatten.set = info.flatten.mixed = true;
            info.flatten.value = false;
        }
        if (!conformable(c) || !cut) {
            info.conform.offered = info.conform.set = info.conform.mixed = false;
        } else if (cut->conform != info.conform.value) {
            info.conform.set = info.conform.mixed = true;
            info.conform.value = false;
        }
        if (!reliefCarving(c)) {
            info.floorFeather.offered = info.floorFeather.set = info.floorFeather.mixed = false;
        } else if (c->floorFeather != info.floorFeather.value) {
            info.floorFeather.set = info.floorFeather.mixed = true;
            info.floorFeather.value = false;
        }
        if (c->cutOut && cut) {
            if (!cut->cutMaxPassDepth.isEqual(Dim(info.cutMaxPassDepth.value)))
                info.cutMaxPassDepth.set = false;
        } else {
            info.cutMaxPassDepth.offered = info.cutMaxPassDepth.set = false;
        }
        if (routPasses(c) && cut) {
            if (!cut->routMaxPassDepth.isEqual(Dim(info.routMaxPassDepth.value)))
                info.routMaxPassDepth.set = false;
            if (cut->cleanPassEnabled != info.cleanPass.value)
                info.cleanPass.set = false;
        } else {
            info.routMaxPassDepth.offered = info.routMaxPassDepth.set = false;
            info.cleanPass.offered = info.cleanPass.set = false;
        }
        if (insets(c) && cut) {
            if (!cut->inset.isEqual(Dim(info.inset.value)))
                info.inset.set = false;
            if (!cut->cutInset.isEqual(Dim(info.cutInset.value)))
                info.cutInset.set = false;
        } else {
            info.inset.offered = info.inset.set = info.cutInset.offered = info.cutInset.set = false;
        }
        if (Carving* r = riseCarving(c, true)) {
            if (!cutOf(r)->rise.isEqual(Dim(info.rise.value)))
                info.rise.set = false;
        } else {
            info.rise.offered = info.rise.set = info.riseIsLength = false;
        }
        if (isPattern(c) || c->singleSegment(Vertex::LineForm)) {
            if (c->currentAngle() != info.angle.value)
                info.angle.set = false;
        } else {
            info.angle.offered = info.angle.set = false;
        }
        if (!isPattern(c))
            info.rotate.offered = info.rotate.set = false;
        if (!clippable(c))
            info.invert.offered = info.invert.set = false;
        else if (c->inverted != info.invert.value)
            info.invert.set = false;
        if (c->hidden != info.hide.value)
            info.hide.set = false;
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
        if (!reverseProfile(c)) {
            info.reverseProfile.offered = info.reverseProfile.set = info.reverseProfile.value = false;
        } else if (cut->profileReversed != info.reverseProfile.value) {
            info.reverseProfile.set = info.reverseProfile.value = false;
        }
        if (!c->canReverseBit() || !cut) {
            info.reverseBit.offered = info.reverseBit.set = info.reverseBit.value = false;
        } else if (cut->bitReversed != info.reverseBit.value) {
            info.reverseBit.set = info.reverseBit.value = false;
        }
        if (bitRow(c) && cut) {
            if (cut->bit != info.bit.value)
                info.bit.set = false;
            if (int(cut->profile) != info.profile.value)
                info.profile.set = false;
        } else {
            info.bit.offered = info.bit.set = info.profile.offered = info.profile.set = false;
        }
        if (!clippable(c) || !cut)
            info.individualBit.offered = info.individualBit.set = false;
        else if (cut->bit != info.individualBit.value)
            info.individualBit.set = false;
        if (!((t == Carving::Drill || c->cutOut) && cut))
            info.cutBit.offered = info.cutBit.set = false;
        else if (cut->cutBit != info.cutBit.value)
            info.cutBit.set = false;
        if (c->canCut()) {
            if (c->cutOut != info.cutOut.value)
                info.cutOut.set = info.cutOut.value = false;
        } else {
            info.cutOut.offered = info.cutOut.set = info.cutOut.value = false;
        }
        if (!(c->cutHidden && !c->hidden && info.cutHidden.value))
            info.cutHidden.set = false;
        if (c->singleSegment(Vertex::LineForm)) {
            if (!Dim(c->length()).isEqual(Dim(info.length.value)))
                info.length.set = false;
        } else {
            info.length.offered = false;
        }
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
                info.railSweep.offered = mates || fresh;
            } else if (i == 1 && f && f->carvingType() == Carving::VectorOutline) {
                info.railSweep.offered = railCarving(f) || (!hasSurface(f) && railCarving(f->sweepMate));
            }
            if (i == 0 && j == 1)
                info.positionGroup.offered = true;
            if (i == 0)
                memberMirrors();
        }
        if (vectorGroupable)
            info.vectorGroup.offered = i >= 1;
        else
            info.vectorGroup.offered = i == 0 && lastNodeVectorGroup;
        info.makeGroup.offered = info.anySelected && canGroup;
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
