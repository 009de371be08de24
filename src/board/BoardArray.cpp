// The steps of a carving-information edit that open a dialog or an editor
// on the selection: the array of copies with its ghost preview, surfaces and
// puffs, the profile, envelope and pattern-along-path editors, the pocket
// region and joining a carving with its mirror copy. Every step runs inside
// the edit's undo step, so a later refusal takes back what a dialog changed.
#include "board/Board.h"
#include "board/BoardCarvingSteps.h"
#include "board/BoardEditorLauncher.h"
#include "board/CarvingInfo.h"

#include "carving/Carving.h"
#include "carving/CarvingPocketData.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include <cmath>

namespace {

using BoardCarving::cutOf;
using BoardCarving::hasSurface;
using BoardCarving::textBody;

// ---- Array copies ----

Carving* arraySource(Carving* c)
{
    // Climbs from a linked copy to the carving it was made from, through a chain of copies if need
    // be. arrayCopies looks for stored array parameters on that source, so picking a copy edits
    // the array it belongs to.
    while (c->mirrorType() == Carving::LinkedCopy && c->mirrorSource())
        c = c->mirrorSource();
    return c;
}

// Truncates toward zero to whole board units, so a width of 10.9 becomes 10.
QRect boxOf(Carving* c)
{
    double x, y, w, h;
    c->dimensions(&x, &y, &w, &h);
    return QRect(int(x), int(y), int(w), int(h));
}

// Dereferences arrayParams without a test. The caller must know it is set, which arrayCopies does
// through request.editing.
BoardEditorLauncher::ArrayParams storedParams(const Carving* c)
{
    return *c->arrayParams;
}

void storeParams(Carving* c, const BoardEditorLauncher::ArrayParams& p)
{
    c->setArrayParams(p.hCopies, p.vCopies, p.hSpacing, p.vSpacing, p.vIndent, p.vIndentAlt, p.hReverse,
                      p.vReverse, p.cCopies, p.cDiameter, p.cIndent);
}

void copyAt(Carving* c, const QPoint& offset)
{
    // The pointer is not kept here. When the array is edited again, arrayCopies looks for the old
    // copies in the source's mirrorCopies.
    new Carving(c, Carving::LinkedCopy, D<double>(offset.x(), offset.y()), nullptr, -1);
}

} // namespace

// Returns true when the pocket already has this depth or has been given new data for it. Returns
// false when there is no pocket, no hook is installed or the hook gives back null, and the carving
// then keeps the data it had.
bool BoardCarving::setPocketDepth(Board&, Carving* carving, double inches)
{
    if (!carving->pocketData)
        return false;
    // Depths are doubles, so they are compared with a tolerance. A match returns before the hook
    // is needed.
    if (std::fabs(carving->pocketData->cutDepth() - inches) < 1e-9)
        return true;
    if (!BoardEditorLauncher::pocketDepth)
        return false;
    CarvingPocketData* copy = BoardEditorLauncher::pocketDepth(carving->pocketData, inches);
    if (!copy)
        return false;
    carving->setPocketData(copy);
    return true;
}

// Collects the boxes of the carvings to repeat, lets the dialog turn them into offsets and
// parameters, and then makes one linked copy per carving and offset. With 2 carvings and 3 offsets
// that is 6 copies. A cancelled dialog changes no carving.
void BoardCarving::arrayCopies(Board* board, const QList<Carving*>& selection)
{
    if (selection.isEmpty())
        return;
    Carving* first = selection.first();
    Carving* source = arraySource(first);
    const int face = first->face();

    BoardEditorLauncher::ArrayRequest request;
    request.board = board;
    request.faceWidth = board->faceWidthUnits(face);
    request.faceHeight = board->faceHeightUnits(face);
    request.unitsPerInch = int(board->unitsPerInch());
    // Stored parameters mean the array already exists and is being edited. In that case just the
    // source is repeated, and the other selected carvings are ignored.
    request.editing = source->arrayParams != nullptr;
    const QList<Carving*> copied = request.editing ? QList<Carving*>{source} : selection;
    QList<QRect> rects;
    for (Carving* c : copied) {
        const QRect box = boxOf(c);
        request.boxes.append(box);
        // QRect's two-corner constructor takes an inclusive bottom-right corner, hence the minus
        // 1: a box at x 5 with width 10 ends at 14.
        rects.append(QRect(box.topLeft(), QPoint(box.x() + box.width() - 1, box.y() + box.height() - 1)));
    }
    if (request.editing)
        request.params = storedParams(source);
    // The face and the rectangles are captured by value, so the callback does not depend on the
    // locals of this function. The board is held as a plain pointer.
    request.preview = [board, face, rects](const QList<QPoint>& offsets) {
        board->setGhostArray(face, rects, offsets);
    };

    QList<QPoint> copies;
    BoardEditorLauncher::ArrayParams params;
    const bool accepted =
        BoardEditorLauncher::arrayDialog && BoardEditorLauncher::arrayDialog(request, &copies, &params);
    if (accepted) {
        if (request.editing) {
            // The loop walks a separate list, so it stays valid even if removing a copy changes
            // source->mirrorCopies. Copies of another mirror type are kept.
            const QList<Carving*> old = source->mirrorCopies;
            for (Carving* copy : old)
                if (copy->mirrorType() == Carving::LinkedCopy)
                    copy->remove(true);
        }
        // Saving the parameters on the carving is what makes the next call on it, or on one of its
        // copies, start in editing mode.
        for (Carving* c : copied) {
            for (const QPoint& offset : copies)
                copyAt(c, offset);
            c->recenter();
            storeParams(c, params);
        }
    }
    // Reached after a cancel as well, so the ghosts drawn by the preview do not stay on the board.
    board->clearGhostArray();
}

// Runs the steps flagged in info in a fixed order: surface, profile editors, envelope, trajectory,
// pocket region, union. The incoming outcome is passed through and can turn false when a carving
// refuses its surface or puff. It is not set back to true, and the later steps leave it alone.
bool BoardCarving::dialogSteps(Board* board, const CarvingInfo* info, const QList<Carving*>& selection,
                               bool outcome)
{
    if (selection.isEmpty())
        return outcome;
    Carving* const first = selection.first();

    if (info->surface.set) {
        // The surface the selection shares, or a default one when they differ.
        TykPtr<Surface> common(new Surface());
        bool found = false;
        for (Carving* c : selection) {
            // A carving that fails this test and cannot take a puff either has no say in the
            // common surface.
            const bool eligible = (c->closed || c->autoClose) && !c->decorated && !c->trajectory &&
                                  !(cutOf(c) && cutOf(c)->bit);
            if (!eligible && !c->canPuff())
                continue;
            // The first carving that counts sets the surface the rest are compared with. If it has
            // none, the default made above stays.
            if (!found) {
                if (c->surface)
                    common = c->surface;
                found = true;
                continue;
            }
            // Two separate Surface objects with equal values count as the same. A carving without
            // a surface resets the result to a fresh default.
            const bool same =
                c->surface.get() == common.get() || (c->surface && common && *c->surface == *common);
            if (!same || !c->surface) {
                common = TykPtr<Surface>(new Surface());
                break;
            }
        }
        if (info->surface.value == Surface::TypePuff) {
            BoardEditorLauncher::PuffAnswer answer;
            if (BoardEditorLauncher::puffDialog && BoardEditorLauncher::puffDialog(board, common, &answer)) {
                for (Carving* c : selection) {
                    if (!c->canPuff()) {
                        outcome = false;
                        continue;
                    }
                    if (answer.choice == BoardEditorLauncher::PuffAnswer::RemovePuff) {
                        // If setRegion refuses, the surface is not touched, because the second
                        // call is skipped.
                        if (!c->setRegion(false) || !c->setSurface(TykPtr<Surface>(new Surface())))
                            outcome = false;
                        continue;
                    }
                    // The surface is asked for per carving, so one answer from the dialog can give
                    // different puffs. A refusal marks the outcome and the loop goes on with the
                    // next carving.
                    const TykPtr<Surface> puff = answer.surfaceFor ? answer.surfaceFor(c) : TykPtr<Surface>();
                    if (!c->setRegion(true) || !puff || !c->setSurface(puff)) {
                        outcome = false;
                        continue;
                    }
                    // The height is scaled from inches to board units: at 1000 units per inch, 0.5
                    // becomes a depth of 500.
                    if (Cut* cut = cutOf(c); cut && answer.heightFor)
                        cut->setDepth(Dim(answer.heightFor(c) * board->unitsPerInch()));
                    if ((c->carvingType() == Carving::PatternCarving && textBody(c)) || c->decorated)
                        c->setFeatherFlip(true);
                }
            }
        } else {
            // The dialog gets its own Surface filled from common, since common may be the very
            // object a selected carving holds, and edits would show there before they are
            // accepted.
            TykPtr<Surface> seed(new Surface());
            if (common)
                *seed = *common;
            // A contour, texture or material already on the selection decides which type the
            // dialog opens with. Otherwise it is the type the edit asked for.
            const int type = seed->type == Surface::TypeContour || seed->type == Surface::TypeTexture ||
                                     seed->type == Surface::TypeMaterial
                                 ? int(seed->type)
                                 : info->surface.value;
            TykPtr<Surface> chosen;
            if (BoardEditorLauncher::surfaceDialog &&
                BoardEditorLauncher::surfaceDialog(board, seed, type, &chosen) && chosen) {
                for (Carving* c : selection) {
                    if (!c->setRegion(true) || !c->setSurface(chosen)) {
                        outcome = false;
                        continue;
                    }
                    if (c->surface)
                        c->surface->regionChanged = true;
                }
            }
        }
    }

    auto profile = [&](int type, const QList<Carving*>& list) {
        if (BoardEditorLauncher::profileEditor)
            BoardEditorLauncher::profileEditor(type, list);
    };
    if (info->extrude.set && info->surface.value == Surface::TypeExtrude)
        profile(Surface::TypeExtrude, selection);
    if (info->revolve.set && info->surface.value == Surface::TypeRevolve)
        profile(Surface::TypeRevolve, selection);
    if (info->sweep.set &&
        (info->surface.value == Surface::TypeSweepCorner || info->surface.value == Surface::TypeSweepRound))
        profile(info->surface.value, selection);
    // A rail sweep is edited as a pair. With one carving selected its mate is added so that the
    // rail comes first: picking the mate alone gives the list rail, mate. A larger selection is
    // passed on in its own order.
    if (info->sweep.set && info->surface.value == Surface::TypeSweepRail) {
        QList<Carving*> list = selection;
        auto isRail = [](const Carving* c) {
            return hasSurface(c) && c->surface->type == Surface::TypeSweepRail;
        };
        if (isRail(first)) {
            if (selection.size() == 1 && first->sweepMate)
                list.append(first->sweepMate);
        } else if (first->sweepMate && isRail(first->sweepMate) && selection.size() == 1) {
            list.prepend(first->sweepMate);
        }
        profile(Surface::TypeSweepRail, list);
    }
    if (info->envelope.set && BoardEditorLauncher::envelopeEditor)
        BoardEditorLauncher::envelopeEditor(first);
    if (info->trajectory.set && BoardEditorLauncher::trajectoryEditor)
        BoardEditorLauncher::trajectoryEditor(first);

    if (info->pocketRegion.set && BoardEditorLauncher::pocketDialog) {
        // What the dialog puts here is owned by this step. The rejected and removed cases delete
        // it, and the accepted case hands it to the first carving.
        CarvingPocketData* data = nullptr;
        switch (BoardEditorLauncher::pocketDialog(board, first, &data)) {
        case BoardEditorLauncher::PocketRejected: delete data; break;
        case BoardEditorLauncher::PocketRemoved:
            delete data;
            for (Carving* c : selection)
                if (c->pocketData)
                    c->setPocketData(nullptr);
            break;
        case BoardEditorLauncher::PocketAccepted:
            if (!data)
                break;
            first->setPocketData(data);
            for (Carving* c : selection) {
                // The other carvings that can hold a pocket get data of their own, modelled on the
                // first one's, and do not share its pointer. A null answer leaves a carving as it
                // was.
                if (c == first || !c->canPocket() || !BoardEditorLauncher::pocketLike)
                    continue;
                if (CarvingPocketData* own = BoardEditorLauncher::pocketLike(data, c))
                    c->setPocketData(own);
            }
            break;
        }
    }

    if (info->joinUnion.set) {
        for (Carving* c : selection) {
            // Looks for an original that has a mirror copy. The first one found is joined with its
            // first copy and the loop stops there, so one edit makes at most one union.
            if (c->mirrorSource() || c->mirrorCopies.isEmpty())
                continue;
            Carving::createUnion(c, c->mirrorCopies.first());
            c->updateCarving(0);
            board->render(false, true);
            break;
        }
    }
    return outcome;
}
