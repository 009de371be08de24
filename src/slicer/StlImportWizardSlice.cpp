// Cutting in the slicing wizard: slices off the top of a piece and bisections,
// each one step of the slice history; islands that a cut leaves and their
// return to another piece; merging by drag and drop; selection, renaming and
// the pieces' menu; and the list of meshes the outputs write.
#include "slicer/StlImportWizard.h"

#include "geometry/legacy/TransformMatrix.h"
#include "mesh/StlShape.h"
#include "mesh/dialogs/MeshProgressDialog.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/MeshIslands.h"
#include "slicer/SliceController.h"
#include "slicer/StlCheckListItem.h"
#include "slicer/StlRenameEvent.h"
#include "slicer/StlSliceItem.h"
#include "slicer/StlUndoStack.h"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>
#include <numbers>

namespace {

// A piece no higher than this is no piece.
constexpr double MinHeight = 0.001;

// Accepts null at each level, so the result of a failed cast can be passed straight in.
bool hasFacets(const StlSliceItem* item)
{
    return item && item->data && item->data->shape && !item->data->shape->facets.isEmpty();
}

double pieceHeight(const StlShape& s)
{
    return s.maxZ - s.minZ;
}

// The matrix that takes a mesh of frame `from` back to the model and then into frame `to`.
TransformMatrix between(const TransformMatrix& from, const TransformMatrix& to)
{
    // When both frames are equal, the two matrices cancel out and the mesh stays where it is,
    // apart from rounding.
    TransformMatrix m = to;
    m *= from.inverse();
    return m;
}

} // namespace

// Acts on the current piece in one of three ways: rotary mode builds a project from a copy,
// section mode splits the piece into two sections, and otherwise the part above the plane comes
// off as a slice. The cuts are computed on copies first, so the early exits leave the tree as it
// was.
void StlImportWizard::takeSlice()
{
    finishTimer();
    if (!modelLoaded())
        return;
    StlSliceItem* N = currentSlice;
    StlSliceData* D = N->data;

    if (rotaryMode) {
        const double f = getConversionFactor(QStringLiteral("inches"), designUnits);
        const double h = adjustView->planeHeight();
        // Centring and building work on a copy, so neither the piece nor the slice history is
        // touched in rotary mode.
        StlShape copy(*D->shape);
        copy.centerObject();
        QProgressDialog progress(tr("Building Rotary Project"), tr("Cancel"), 0, 1000, this);
        _showProgress(progress);
        MeshProgressDialog steps(&progress);
        if (ui.fourthAxisOutputRadioButton->isChecked())
            copy.make4thAxisProject(f, h, D->tilt, D->spin, &steps);
        else
            copy.makeRotaryProject(f, h, D->tilt, D->spin, &steps);
        return;
    }

    sliced = true;
    // Angles under one whole degree count as no turn: 0.9 and -0.9 both truncate to 0, and the cut
    // is then made in the piece's own frame.
    const bool turned = std::trunc(D->spin) != 0 || std::trunc(D->tilt) != 0;
    // The mode has to be remembered before the next line switches it off.
    const bool bisect = planeController->sectionMode;
    planeController->setSection(false);
    double h = adjustView->planeHeight();

    StlShape C(*D->shape);
    TransformMatrix back;
    if (turned) {
        const double s = D->spin * std::numbers::pi / 180, t = D->tilt * std::numbers::pi / 180;
        TransformMatrix R;
        R.factory(TransformMatrix::ThreeAngles, 0, s, 0);
        R *= TransformMatrix(t, std::cos(s), 0, std::sin(s));
        // The inverse is kept to bring the parts back into the piece's own frame after the cut.
        back = R.inverse();
        C.transform(R);
        // The same depth below the top, in the turned frame.
        h = C.maxZ - (planeController->upperLimit - h);
    }
    // Each exit from here on goes through this, so the suggestion dialog does not stay open after
    // an attempt that cut nothing.
    const auto done = [this] {
        if (suggestionDialog)
            suggestionDialog->hide();
    };
    // A working body may lose everything (the last slice takes it whole);
    // any other piece is cut only inside.
    if (D->type != StlSliceData::Working && !(C.minZ + MinHeight <= h && h <= C.maxZ - MinHeight))
        return done();

    // T is the part above the plane and B the part below. The outer bounds lie one unit beyond the
    // mesh, so facets exactly at its top or bottom are not lost on the boundary.
    StlShape T = C.slice(h, C.maxZ + 1.0, true, CapAttribute);
    StlShape B = C.slice(C.minZ - 1.0, h, true, CapAttribute);
    // With the plane at (or beyond) the top of a working body there is
    // nothing to take: an empty slice would be written as an empty pattern.
    // A bisection needs both halves for the same reason.
    if (T.facets.isEmpty() || pieceHeight(T) <= MinHeight)
        return done();
    // A plain slice may leave nothing below the plane; that case is handled further down by
    // removing the working body.
    if (bisect && (B.facets.isEmpty() || pieceHeight(B) <= MinHeight))
        return done();
    if (turned) {
        // The lower part goes back to the piece's frame. The upper part follows in a bisection,
        // but a plain slice stays in the turned frame, where its cut face is level.
        B.transform(back);
        if (bisect)
            T.transform(back);
    }

    if (bisect) {
        // The halves of a working body go under its parent, since the body itself is removed. The
        // halves of any other piece go under that piece, which stays in the tree as Divided.
        StlSliceItem* K = D->type == StlSliceData::Working ? dynamic_cast<StlSliceItem*>(N->parent()) : N;
        if (!K)
            K = N;
        // Copied first, because the changes below modify or remove the piece that D belongs to.
        const double spin = D->spin, tilt = D->tilt;
        // The last argument of these edit calls is false until the final change of a cut, which
        // passes true. A change added to the sequence must leave the true on the last call, so
        // that the whole cut stays one step of the history.
        StlSliceItem* L = createSliceItem(K, &T, StlSliceData::Section, false);
        StlSliceItem* M = createSliceItem(K, &B, StlSliceData::Section, false);
        if (turned)
            for (StlSliceItem* half : {L, M}) {
                // The halves are back in the piece's own frame, so the angles of the piece hold
                // for them too.
                half->data->spin = spin;
                half->data->tilt = tilt;
            }
        if (D->type == StlSliceData::Working) {
            removeSliceItem(N, true);
            currentSlice = nullptr;
        } else {
            modifySliceItem(N, nullptr, StlSliceData::Divided, true);
        }
        currentSlice = L;
        ui.stlDragListView->setCurrentItem(L);
        // Loose islands are handed over when one half is a single body and the other is not. If L
        // has three islands and M one, the two lesser ones of L go to M. If both have several, it
        // is not clear where they belong, and nothing is moved.
        if (hasFacets(L) && hasFacets(M)) {
            const qsizetype inL = splitIntoPieces(*L->data->shape).size();
            const qsizetype inM = splitIntoPieces(*M->data->shape).size();
            if (inL >= 2 && inM == 1)
                mergeStrays(L, M);
            else if (inM >= 2 && inL == 1)
                mergeStrays(M, L);
        }
    } else {
        auto* P = dynamic_cast<StlSliceItem*>(N->parent());
        StlSliceItem* slice = nullptr;
        // A piece under a parent that is not a section shrinks to the part below the plane, and
        // the slice becomes its sibling. A section or a top-level piece is cut for the first time
        // here: it becomes Divided and receives a working body and the slice as children.
        if (P && D->type != StlSliceData::Section) {
            B.name = D->shape->name;
            if (pieceHeight(B) > MinHeight) {
                modifySliceItem(N, &B, D->type, false);
            } else {
                // Too little is left to be a piece, so the body goes. The pointer is cleared with
                // it and set to the new slice below.
                removeSliceItem(N, false);
                currentSlice = nullptr;
            }
            slice = createSliceItem(P, &T, StlSliceData::Slice, true);
        } else {
            // Saved before the edits, as the new working body takes over the angles of the piece
            // it came from.
            const double spin = D->spin, tilt = D->tilt;
            StlSliceItem* W = createSliceItem(N, &B, StlSliceData::Working, false);
            if (turned) {
                W->data->spin = spin;
                W->data->tilt = tilt;
            }
            modifySliceItem(N, nullptr, StlSliceData::Divided, false);
            currentSlice = W;
            ui.stlDragListView->setCurrentItem(W);
            slice = createSliceItem(N, &T, StlSliceData::Slice, true);
        }
        if (!currentSlice) {
            currentSlice = slice;
            ui.stlDragListView->setCurrentItem(slice);
        }
        currentSlice->updatePixmap(adjustView);
    }
    // The view is not reset, so the user can go on cutting from the same angle.
    setupStl(false);
    done();
}

// Keeps the largest island in item and merges the others into target, as one step of the history.
// Returns how many were moved; 0 means that neither piece was changed.
int StlImportWizard::mergeStrays(StlSliceItem* item, StlSliceItem* target)
{
    if (!hasFacets(item) || !target || !target->data || !target->data->shape)
        return 0;
    const QList<StlShape> islands = splitIntoPieces(*item->data->shape);
    if (islands.size() < 2)
        return 0;
    // Largest means most facets, not most volume, and the first one wins a tie. Counts of 200, 900
    // and 900 keep the second island.
    qsizetype kept = 0;
    for (qsizetype i = 1; i < islands.size(); ++i)
        if (islands[i].facets.size() > islands[kept].facets.size())
            kept = i;
    const StlShape& targetMesh = *target->data->shape;
    // The islands lie in the frame of item, so each must be moved into the target's frame before
    // it is combined. Without this, a piece cut at another angle would get its strays in the wrong
    // place.
    const TransformMatrix into = between(item->data->shape->matrix, targetMesh.matrix);
    StlShape acc(targetMesh);
    int moved = 0;
    for (qsizetype i = 0; i < islands.size(); ++i) {
        if (i == kept)
            continue;
        StlShape stray(islands[i]);
        stray.transform(into);
        acc = StlShape::combine(acc, stray, 1);
        ++moved;
    }
    // The combined mesh is still in the target's frame, so it takes that matrix and name. Both are
    // read through targetMesh, which refers to the target's present mesh, so this must come before
    // the target is modified.
    acc.matrix = targetMesh.matrix;
    acc.name = targetMesh.name;
    StlShape largest(islands[kept]);
    largest.name = item->data->shape->name;
    modifySliceItem(item, &largest, item->data->type, false);
    modifySliceItem(target, &acc, target->data->type, true);
    qDebug("merge-strays: kept largest of %d islands, returned %d", int(islands.size()), moved);
    return moved;
}

// Looks for the piece that should get the strays back. A working body anywhere in the tree wins at
// once; next comes a section with the same parent, then the first section in tree order. Slices
// and divided pieces are passed over, and null means there is no candidate.
StlSliceItem* StlImportWizard::findStrayTarget(StlSliceItem* item)
{
    StlSliceItem* sibling = nullptr;
    StlSliceItem* anySection = nullptr;
    for (QTreeWidgetItemIterator it(ui.stlDragListView); *it; ++it) {
        auto* candidate = dynamic_cast<StlSliceItem*>(*it);
        if (!candidate || candidate == item || !hasFacets(candidate))
            continue;
        if (candidate->data->type == StlSliceData::Working)
            return candidate;
        if (candidate->data->type == StlSliceData::Section) {
            // Two top-level pieces both have a null parent and therefore count as siblings.
            if (!sibling && item && candidate->parent() == item->parent())
                sibling = candidate;
            if (!anySection)
                anySection = candidate;
        }
    }
    return sibling ? sibling : anySection;
}

// Works on the item selected in the tree, which need not be currentSlice. Each reason for stopping
// has its own message, so the conditions are tested here before mergeStrays tests them again.
void StlImportWizard::returnStrays()
{
    finishTimer();
    const auto tell = [this](const QString& text) {
        QMessageBox::information(this, tr("Return Strays"), text, QMessageBox::Ok);
    };
    auto* piece = dynamic_cast<StlSliceItem*>(ui.stlDragListView->currentItem());
    if (!hasFacets(piece))
        return tell(tr("Select the slice that has the extra pieces first."));
    if (splitIntoPieces(*piece->data->shape).size() < 2)
        return tell(tr("This piece is a single connected piece -- nothing to return."));
    StlSliceItem* target = findStrayTarget(piece);
    if (!target)
        return tell(tr("Couldn't find another piece to return the strays to."));
    mergeStrays(piece, target);
    // The piece that gave up its strays stays current, and showSlice then refreshes the Adjust
    // page with its reduced mesh.
    currentSlice = piece;
    showSlice(piece, 0);
}

// Merges the dragged piece into the target and removes it from the tree. False means the drop was
// refused and both pieces are unchanged.
bool StlImportWizard::acceptDrop(StlSliceItem* target, StlSliceItem* dragged)
{
    finishTimer();
    // A top-level piece is the model itself: it is never merged away.
    if (!target || !dragged || target == dragged || !dragged->parent() || !target->data || !dragged->data ||
        !target->data->shape || !dragged->data->shape)
        return false;
    StlShape moved(*dragged->data->shape);
    // The two pieces may have been cut in different frames, so the copy is moved into the target's
    // frame before the meshes are joined.
    moved.transform(between(moved.matrix, target->data->shape->matrix));
    StlShape merged = StlShape::combine(*target->data->shape, moved, 1);
    merged.matrix = target->data->shape->matrix;
    merged.name = target->data->shape->name;
    // The current piece must be the target before the dragged one is removed, or currentSlice
    // could be left on a removed item.
    currentSlice = target;
    modifySliceItem(target, &merged, target->data->type, false);
    target->setName(merged.name);
    // Likewise, the export list's current entry is forgotten if its piece is about to go.
    if (currentExportItem && currentExportItem->sliceItem == dragged)
        currentExportItem = nullptr;
    // The merge above passed false and this call passes true, so the two form one step of the
    // history.
    removeSliceItem(dragged, true);
    showSlice(target, 0);
    return true;
}

// Reacts to an item of the piece tree on the Adjust page and of the export list on the Confirm
// Import page; on other pages it does nothing. In the export list, column 1 also toggles
// double-sided output.
void StlImportWizard::showSlice(QTreeWidgetItem* item, int column)
{
    const int page = currentId();
    if (page == AdjustPage) {
        finishTimer();
        if (auto* slice = dynamic_cast<StlSliceItem*>(item)) {
            currentSlice = slice;
            setupStl(true);
            planeController->setDefault();
        }
    } else if (page == ConfirmImportPage) {
        finishTimer();
        auto* entry = dynamic_cast<StlCheckListItem*>(item);
        if (!entry)
            return;
        currentExportItem = entry;
        if (column == 1)
            entry->toggleDoubleSided();
        // The entry's piece is looked up by pointer and becomes current when the tree really
        // contains it; otherwise the present piece stays.
        for (QTreeWidgetItemIterator it(ui.stlDragListView); *it; ++it)
            if (*it == entry->sliceItem) {
                currentSlice = entry->sliceItem;
                setupStl(true);
                break;
            }
    }
}

void StlImportWizard::onStlContextMenuRequested(const QPoint& pos)
{
    QTreeWidget* tree = ui.stlDragListView;
    // The position is relative to the viewport, as itemAt expects. The menu needs screen
    // coordinates, so it is mapped through the viewport and not through the tree widget, whose
    // header would shift it.
    contextMenu(tree->itemAt(pos), tree->viewport()->mapToGlobal(pos));
}

void StlImportWizard::onExportContextMenuRequested(const QPoint& pos)
{
    QTreeWidget* list = ui.exportListView;
    contextMenu(list->itemAt(pos), list->viewport()->mapToGlobal(pos));
}

// Makes the clicked item the current one for its page, because the menu's actions carry no
// argument and work on currentSlice or currentExportItem.
void StlImportWizard::contextMenu(QTreeWidgetItem* item, const QPoint& globalPos)
{
    if (!item)
        return;
    // The same menu object is used each time, so the old entries must go or they would pile up.
    itemMenu->clear();
    if (currentId() == AdjustPage) {
        if (auto* slice = dynamic_cast<StlSliceItem*>(item))
            currentSlice = slice;
    } else if (currentId() == ConfirmImportPage) {
        if (auto* entry = dynamic_cast<StlCheckListItem*>(item))
            currentExportItem = entry;
    }
    itemMenu->addAction(tr("Rename"), this, &StlImportWizard::renameItem);
    itemMenu->addAction(tr("Save"), this, &StlImportWizard::saveShape);
    if (currentId() == AdjustPage)
        itemMenu->addAction(tr("Save Workspace..."), this, &StlImportWizard::save);
    // popup returns at once, and the chosen action runs later, when item is no longer at hand.
    itemMenu->popup(globalPos);
}

void StlImportWizard::renameItem()
{
    QTreeWidget* view = nullptr;
    QTreeWidgetItem* item = nullptr;
    if (currentId() == AdjustPage) {
        view = ui.stlDragListView;
        item = currentSlice;
    } else if (currentId() == ConfirmImportPage) {
        view = ui.exportListView;
        item = currentExportItem;
    }
    if (!view || !item)
        return;
    // editItem needs this flag. sliceItemChanged takes it away again once a new name is stored.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    view->editItem(item, 0);
}

// Carries a new name to everything that shows or stores it. A rename in the piece tree updates the
// data, the history and the export list; a rename in the export list is passed to the tree, so
// both take the same path.
void StlImportWizard::sliceItemChanged(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0)
        return;
    // Every change below (texts, flags) comes back here through itemChanged:
    // the names are stored before the texts, so the echo finds nothing new.
    if (auto* slice = dynamic_cast<StlSliceItem*>(item)) {
        const QString name = slice->text(0);
        if (name.isEmpty() || name == slice->data->name) {
            // An empty name is refused by putting the stored one back.
            if (name.isEmpty())
                slice->setName(slice->data->name);
            return;
        }
        const QString old = slice->data->name;
        // The mesh carries the name too, and regenerateSliceList builds the output names from it.
        if (slice->data->shape)
            slice->data->shape->name = name;
        slice->data->name = name;
        slice->setFlags(slice->flags() & ~Qt::ItemIsEditable);
        sliceHistory->push(new StlRenameEvent(slice, old, name, true));
        QTreeWidget* list = ui.exportListView;
        // Setting the text of an entry triggers this method again for that entry, where the name
        // already equals the stored one and the call ends.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (auto* entry = dynamic_cast<StlCheckListItem*>(list->topLevelItem(i));
                entry && entry->sliceItem == slice)
                entry->setText(0, name);
    } else if (auto* entry = dynamic_cast<StlCheckListItem*>(item)) {
        StlSliceItem* piece = entry->sliceItem;
        const QString name = entry->text(0);
        if (!piece || name.isEmpty() || name == piece->data->name) {
            if (piece && name.isEmpty())
                entry->setText(0, piece->data->name);
            return;
        }
        // The tree's own rename records the step and names the entry.
        piece->setText(0, name);
        entry->setFlags(entry->flags() & ~Qt::ItemIsEditable);
    }
}

// Copies the meshes of the checked entries in list order. A two-sided piece yields two, so three
// checked entries with one of them two-sided give four meshes.
QList<StlShape> StlImportWizard::regenerateSliceList()
{
    finishTimer();
    QList<StlShape> meshes;
    QTreeWidget* list = ui.exportListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        auto* entry = dynamic_cast<StlCheckListItem*>(list->topLevelItem(i));
        if (!entry || entry->checkState(0) != Qt::Checked || !entry->sliceItem || !entry->sliceItem->data ||
            !entry->sliceItem->data->shape)
            continue;
        const StlShape& piece = *entry->sliceItem->data->shape;
        if (!entry->sliceItem->data->twoSided) {
            meshes.append(piece);
            continue;
        }
        // A piece named "wing" goes out as "wing_Front" and "wing_Back". Names and the turn are
        // applied to copies, so the piece in the tree keeps its own.
        StlShape front(piece);
        front.name = piece.name + QStringLiteral("_Front");
        meshes.append(front);
        StlShape backSide(piece);
        backSide.name = piece.name + QStringLiteral("_Back");
        TransformMatrix over;
        // Just the back copy is turned over; the front keeps the position of the piece.
        over.factory(TransformMatrix::FlipXZ);
        backSide.transform(over);
        meshes.append(backSide);
    }
    return meshes;
}

int StlImportWizard::facetCount(const QList<StlShape>& meshes) const
{
    // Two-sided pieces count twice, since both of their meshes are in the list. The sum is kept in
    // the wider type and narrowed to int at the end.
    qsizetype n = 0;
    for (const StlShape& m : meshes)
        n += m.facets.size();
    return int(n);
}
