// The carving-information record on the board's side: applying an edit to
// the selected carvings, and the summary of the selection that the ribbon
// shows. This first version covers the value properties of a carving and its
// cut (sizes, depths, insets, bits, profile, the on-off switches, tabs,
// optimisation, feather, draft, dither, clip and merge, path offset and
// simplify), the centre locks, alignment, centring the selection on the
// face and flips, and rolls a refused edit back; mirrors, groups and the
// dialog steps come with the board's own editing commands.
#include "board/BoardCarvingInfo.h"

#include "board/Board.h"

#include "board/BoardHost.h"
#include "board/CarvingInfo.h"
#include "geometry/Point2d.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/Undo.h"

#include <cmath>
#include <type_traits>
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

namespace {

QList<Carving*> selectedCarvings(const Board& board, int face)
{
    QList<Carving*> out;
    CarvingNodeIterator it(board.rootList(face), CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        out.append(static_cast<Carving*>(n));
    return out;
}

Cut* cutOf(Carving* c)
{
    return c->currentCut ? c->currentCut : c->defaultCut;
}

// Applies the record to one carving; false when a change was refused.
bool applyTo(Board& board, Carving* c, const CarvingInfo& info, const TykMath::Point2d& flipCentre)
{
    bool ok = true;
    auto need = [&ok](bool done) { ok = ok && done; };
    Cut* cut = cutOf(c);

    if (info.widthSet)
        need(c->setWidth(info.width, info.keepProportions, Vertex::KeepNothing));
    if (info.heightSet)
        need(c->setHeight(info.height, info.keepProportions, Vertex::KeepNothing));
    if (info.lengthSet)
        need(c->setLength(Dim(info.length)));
    if (info.radiusSet) {
        if (info.radiusIsDiameter && cut)
            need(cut->setDiameter(Dim(info.radius)));
        else
            need(c->setRadius(info.radius));
    }
    if (info.angleSet)
        need(c->setAngle(info.angle));
    if (info.rotateSet) {
        const bool flippedOnce = c->hFlipped != c->vFlipped;
        need(c->setAngle(c->currentAngle() + (flippedOnce ? -info.rotateBy : info.rotateBy)));
    }

    if (cut) {
        if (info.pierceSet)
            need(cut->setFullDepth(info.pierce));
        if (info.depthSet)
            need(cut->setDepth(Dim(info.depth)));
        if (info.riseSet)
            need(cut->setRise(Dim(info.rise)));
        if (info.conformSet)
            need(cut->setConform(info.conform));
        if (info.insetSet)
            need(cut->setInset(Dim(info.inset)));
        if (info.cutInsetSet)
            need(cut->setCutInset(Dim(info.cutInset)));
        if (info.cutMaxPassDepthSet)
            need(cut->setCutMaxPassDepth(Dim(info.cutMaxPassDepth)));
        if (info.routMaxPassDepthSet)
            need(cut->setRoutMaxPassDepth(Dim(info.routMaxPassDepth)));
        if (info.cleanPassSet)
            need(cut->setCleanPassEnabled(info.cleanPass));
        if (info.bitSet && c->carvingType() != Carving::PatternCarving)
            need(cut->setBit(info.bit));
        if (info.individualBitSet && c->carvingType() == Carving::PatternCarving)
            need(cut->setBit(info.individualBit));
        if (info.cutBitSet && info.cutBit)
            need(cut->setCutBit(info.cutBit));
        if (info.profileSet)
            need(cut->setProfile(Cut::Profile(info.profile)));
        if (info.reverseProfileSet)
            need(cut->reverseProfile(info.profileReversed));
        else if (info.reverseProfileToggle)
            need(cut->reverseProfile(!cut->profileReversed));
        if (info.minTabsSet)
            need(cut->setMinimumTabs(info.minTabs));
        if (info.tabSpacingSet)
            need(cut->setTabSpacing(info.tabSpacing));
        if (info.tabWidthSet)
            need(cut->setTabWidth(info.tabWidth));
        if (info.tabHeightSet)
            need(cut->setTabHeight(info.tabHeight));
    }

    if (info.optLevelSet)
        need(c->setOptLevel(info.optLevel));
    if (info.featherSet)
        need(c->setFeather(int(std::lround(double(info.feather) * board.unitsPerInch()))));
    if (info.featherFlipSet)
        need(c->setFeatherFlip(!c->featherFlip));
    if (info.floorFeatherSet)
        need(c->setFloorFeather(info.floorFeather));
    if (info.draftSet)
        need(c->setDraft(info.draft));
    if (info.ditherSet)
        need(c->setDither(info.dither, true));
    if (info.clipTypeSet)
        need(c->setClipType(CarvingNode::ClipType(info.clipType)));
    if (info.mergeTypeSet)
        need(c->setMergeType(info.mergeType));
    if (info.invertSet)
        need(c->setInverted(info.invert));
    if (info.hideSet)
        c->hide(info.hidden, true);
    if (info.cutOutSet) {
        need(c->setCutOut(info.cutOut));
        if (ok && info.cutOut && cut && cut->tabCount() == 0)
            BoardCarving::placeTabs(cut);
    }
    if (info.cutHiddenSet)
        need(c->setCutHidden(info.cutHidden));
    if (info.cutFlipSet)
        need(c->setCutInner(!c->cutInner));
    if (info.cutSizeSet)
        need(c->setCutSize(info.cutSize));
    if (info.pathOffsetSet)
        need(c->pathOffset(Dim(info.pathOffsetDistance), info.filletType));
    if (info.pathSimplifySet)
        need(c->pathSimplify(Dim(info.simplifyTolerance), info.simplifyCornerAngle));

    // Centre locks, then flips about the middle of the whole selection.
    if (info.hCenterSet && info.vCenterSet)
        need(c->bothCenter(info.hCenter && info.vCenter));
    else if (info.hCenterSet)
        need(c->hCenter(info.hCenter));
    else if (info.vCenterSet)
        need(c->vCenter(info.vCenter));
    if (info.flipHSet)
        need(c->hFlip(!c->hFlipped, flipCentre));
    if (info.flipVSet)
        need(c->vFlip(!c->vFlipped, flipCentre));
    return ok;
}

// Lines the face's selection up with its first carving, or centres it on
// the face as one block; all or nothing per request.
bool alignSelection(const Board& board, const QList<Carving*>& carvings, const CarvingInfo& info)
{
    if (board.envelopeBoard || carvings.isEmpty())
        return true;
    const std::pair<bool, Carving::Alignment> requests[] = {
        {info.alignBottomSet, Carving::AlignMaxY},   {info.alignTopSet, Carving::AlignMinY},
        {info.alignLeftSet, Carving::AlignMinX},     {info.alignRightSet, Carving::AlignMaxX},
        {info.alignCentresHSet, Carving::CentreOnY}, {info.alignCentresVSet, Carving::CentreOnX},
        {info.centerGroupHSet, Carving::CentreSetHorizontally},
        {info.centerGroupVSet, Carving::CentreSetVertically},
    };
    bool ok = true;
    for (const auto& [asked, alignment] : requests)
        if (asked)
            ok = carvings.first()->align(carvings, alignment) && ok;
    return ok;
}

TykMath::Point2d selectionCentre(const QList<Carving*>& carvings)
{
    Dim x, y, w, h;
    Carving::dimensions(carvings, &x, &y, &w, &h);
    return TykMath::Point2d(x + w / 2.0, y + h / 2.0);
}

// Lengths (the record's doubles) agree within the length tolerance; other
// values exactly.
template <typename A, typename B> bool same(const A& a, const B& b)
{
    if constexpr (std::is_same_v<A, double>)
        return Dim(a).isEqual(double(b));
    else
        return a == b;
}

} // namespace

bool BoardCarving::setCarvingInfo(Board* board, CarvingInfo* info)
{
    if (!board || !info)
        return false;
    Undo* const _undoHistory = board->undoHistory();
    int& renderDeferral = board->renderDeferral;
    // Everything this call records lies after the bookmark.
    UndoEvent* mark = _undoHistory ? _undoHistory->checkPoint(QString()) : nullptr;
    ++renderDeferral;
    bool ok = true;
    for (int f = 0; f < Board::FaceCount && ok; ++f) {
        const QList<Carving*> carvings = selectedCarvings(*board, f);
        ok = alignSelection(*board, carvings, *info);
        const TykMath::Point2d flipCentre =
            (info->flipHSet || info->flipVSet) && !carvings.isEmpty() ? selectionCentre(carvings) : TykMath::Point2d();
        for (Carving* c : carvings) {
            if (!ok)
                break;
            if (!applyTo(*board, c, *info, flipCentre)) {
                ok = false;
                break;
            }
        }
    }
    --renderDeferral;
    if (!ok && _undoHistory && mark)
        _undoHistory->undo(mark, true);
    if (renderDeferral == 0)
        board->renderRequested = false;
    return ok;
}

void BoardCarving::updateCarvingInfo(Board* board, BoardHost* host)
{
    if (!host || !board)
        return;
    CarvingInfo info;
    QList<Carving*> carvings;
    for (int f = 0; f < Board::FaceCount && carvings.isEmpty(); ++f)
        carvings = selectedCarvings(*board, f);

    bool first = true;
    // Offered and Set from the first carving, narrowed by each further one.
    auto merge = [&first](bool has, bool& offered, bool& set, auto& value, auto mine, bool* mixed = nullptr) {
        if (first) {
            offered = has;
            set = has;
            if (has)
                value = mine;
            return;
        }
        if (!has) {
            offered = false;
            set = false;
            return;
        }
        if (set && !same(value, mine)) {
            set = false;
            if (mixed)
                *mixed = true;
        }
    };

    for (Carving* c : carvings) {
        Cut* cut = cutOf(c);
        const bool hasCut = cut != nullptr;
        const bool pattern = c->carvingType() == Carving::PatternCarving;
        merge(hasCut, info.depthOffered, info.depthSet, info.depth,
              hasCut ? double(cut->depth) : 0.0);
        merge(hasCut, info.pierceOffered, info.pierceSet, info.pierce, hasCut && cut->fullDepth, &info.pierceMixed);
        merge(hasCut, info.conformOffered, info.conformSet, info.conform, hasCut && cut->conform,
              &info.conformMixed);
        merge(hasCut, info.insetOffered, info.insetSet, info.inset, hasCut ? double(cut->inset) : 0.0);
        merge(hasCut, info.routMaxPassDepthOffered, info.routMaxPassDepthSet, info.routMaxPassDepth,
              hasCut ? double(cut->routMaxPassDepth) : 0.0);
        merge(hasCut, info.cleanPassOffered, info.cleanPassSet, info.cleanPass, hasCut && cut->cleanPassEnabled);
        merge(hasCut && !pattern, info.bitOffered, info.bitSet, info.bit, hasCut ? cut->bit : nullptr);
        merge(hasCut && pattern, info.individualBitOffered, info.individualBitSet, info.individualBit,
              hasCut ? cut->bit : nullptr);
        merge(hasCut, info.profileOffered, info.profileSet, info.profile, hasCut ? int(cut->profile) : 0);
        merge(hasCut, info.reverseProfileOffered, info.reverseProfileSet, info.profileReversed,
              hasCut && cut->profileReversed);
        merge(true, info.optLevelOffered, info.optLevelSet, info.optLevel, c->optLevel);
        merge(true, info.draftOffered, info.draftSet, info.draft, c->draft);
        merge(true, info.ditherOffered, info.ditherSet, info.dither, c->dither);
        merge(true, info.clipTypeOffered, info.clipTypeSet, info.clipType, int(c->clipType));
        merge(true, info.mergeTypeOffered, info.mergeTypeSet, info.mergeType, c->mergeType);
        merge(true, info.invertOffered, info.invertSet, info.invert, c->inverted);
        merge(true, info.hideOffered, info.hideSet, info.hidden, c->hidden);
        merge(c->canCut(), info.cutOutOffered, info.cutOutSet, info.cutOut, c->cutOut);
        merge(true, info.hCenterOffered, info.hCenterSet, info.hCenter, c->hCentered);
        merge(true, info.vCenterOffered, info.vCenterSet, info.vCenter, c->vCentered);
        const float feather = float(c->feather / double(board->unitsPerInch()));
        merge(pattern, info.featherOffered, info.featherSet, info.feather, feather);
        first = false;
    }
    if (!carvings.isEmpty()) {
        Dim x, y, w, h;
        Carving::dimensions(carvings, &x, &y, &w, &h);
        info.widthOffered = info.widthSet = info.heightOffered = info.heightSet = true;
        info.width = double(w);
        info.height = double(h);
        info.anySelected = info.deleteOffered = true;
        // A pierced carving shows no depth of its own.
        if (info.pierceSet && info.pierce)
            info.depthSet = false;
    }
    host->setCarvingInfo(carvings.isEmpty() ? nullptr : board, &info);
}

int BoardCarving::autoOptimize(Board* board, int face)
{
    if (!board || face < 0 || face >= Board::FaceCount || board->faceWidth(face) < 1 || board->faceHeight(face) < 1)
        return 0;
    Undo* const _undoHistory = board->undoHistory();
    const QList<Carving*> carvings = selectedCarvings(*board, face);
    if (carvings.isEmpty())
        return 0;
    UndoEvent* mark = _undoHistory ? _undoHistory->checkPoint(QString()) : nullptr;
    const int changed = autoOptimizeCarvings(board, carvings, face);
    if (changed == 0 && _undoHistory && mark)
        _undoHistory->undo(mark, true);
    return changed;
}

int BoardCarving::autoOptimizeCarvings(Board* board, const QList<Carving*>& carvings, int face)
{
    if (!board || face < 0 || face >= Board::FaceCount)
        return 0;
    int changed = 0;
    for (Carving* c : carvings) {
        if (c && c->countsAsRelief() && c->optLevel != 100 && c->setOptLevel(100))
            ++changed;
    }
    return changed;
}
