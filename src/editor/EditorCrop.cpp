// The relief commands of the selection: crop the reliefs behind a closed
// shape, replace or clean up the one selected relief, and turn the traced
// outlines of the selected reliefs into cut-out paths.
#include "editor/BoardEditor.h"
#include "editor/CommandDialogs.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "core/Undo.h"

#include <QApplication>
#include <QDebug>

namespace {

// Edits the selection of one board face. Its commands check that there is something to work on,
// open an undo step, make the edit, and ask for a background render and a view update once
// something has changed. Cropping pairs the selected closed shapes with the unselected reliefs
// whose boxes they overlap, while replacing and cleaning up need exactly one selected relief.
// Cutting outlines traces the selection first and lets the renders settle before it edits the
// result.
bool hasHeightGrid(const Pattern& p)
{
    return p.body && p.body->grid;
}

// The whole-unit extent of a carving.
QRect wholeExtent(Carving* c)
{
    int x = 0, y = 0, w = 0, h = 0;
    c->dimensionsRounded(&x, &y, &w, &h);
    return QRect(x, y, w, h);
}

// Touching edges do not overlap.
bool overlaps(const QRect& a, const QRect& b)
{
    // With a spanning 0 to 10 in x and b starting at 10, the test 10 < 10 fails, so they do not
    // overlap. A box of zero width strictly inside another still passes, so the crop checks the
    // sizes again.
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
           b.y() < a.y() + a.height();
}

// The busy cursor for the length of a scope.
struct CropBusyCursor {
    // Qt stacks override cursors, so each set needs one restore; the destructor gives it on every
    // way out of the scope.
    CropBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CropBusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

bool BoardEditor::hasSelection() const
{
    // The index picks the face's root list, so it has to lie between 0 and FaceCount - 1.
    return selBoard && selBoard->numSelected() > 0 && selFaceIndex >= 0 && selFaceIndex < Board::FaceCount;
}

Carving* BoardEditor::singleSelectedRelief() const
{
    if (!hasSelection())
        return nullptr;
    Carving* target = nullptr;
    CarvingNodeIterator it(selBoard->rootList(selFaceIndex), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        if (!n->selected)
            continue;
        auto* c = static_cast<Carving*>(n);
        // A second selected carving, or one whose pattern cannot be replaced, gives null instead
        // of the first match, so a command never edits one relief out of several.
        if (target || !c->canReplacePattern())
            return nullptr;
        target = c;
    }
    return target;
}

bool BoardEditor::replaceSelectedPattern(const Pattern& pattern)
{
    if (!hasSelection())
        return false;
    // Patterns without a height grid, drawn as outline or centerline, or holding text are turned
    // away before the undo step is opened.
    if (!hasHeightGrid(pattern) || pattern.body->renderMode == Pattern::Outline ||
        pattern.body->renderMode == Pattern::Centerline || pattern.body->hasText())
        return false;
    Carving* c = singleSelectedRelief();
    if (!c)
        return false;
    if (Undo* history = selBoard->undoHistory())
        history->checkPoint(QStringLiteral("Replace Pattern"));
    CropBusyCursor busy;
    const bool replaced = c->replacePattern(pattern);
    if (replaced) {
        selBoard->renderInBackground(true);
        update(false);
    }
    return replaced;
}

bool BoardEditor::cleanUpSelectedPattern()
{
    Carving* c = singleSelectedRelief();
    if (!c)
        return false;
    Pattern cleaned;
    // The dialog works on a separate Pattern object and answers in `cleaned`. Cancelling returns
    // before the checkpoint, so no empty undo step is left.
    if (!CommandDialogs::instance()->cleanUpPattern(this, Pattern(c->pattern, true), &cleaned))
        return false;
    if (Undo* history = selBoard->undoHistory())
        history->checkPoint(QStringLiteral("Clean Up Pattern"));
    CropBusyCursor busy;
    const bool set = c->setPattern(cleaned);
    if (set) {
        selBoard->renderInBackground(true);
        update(false);
    }
    return set;
}

bool BoardEditor::cropPatternToSelection()
{
    if (!hasSelection())
        return false;
    Board* board = selBoard;
    const int face = selFaceIndex;
    const QString title = QStringLiteral("Crop Pattern");

    QList<Carving*> shapes;
    {
        CarvingNodeIterator it(board->rootList(face),
                               CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            auto* c = static_cast<Carving*>(n);
            // Open figures and reliefs in a mixed selection are passed over; the closed shapes
            // among them still crop.
            if ((c->closed || c->autoClose) && c->carvingType() != Carving::PatternCarving)
                shapes.append(c);
        }
    }
    if (shapes.isEmpty()) {
        CommandDialogs::instance()->message(
            this, CommandDialogs::Information, title,
            QStringLiteral("Select the closed shape to crop with first.  The pattern behind it is what gets cropped."));
        return false;
    }

    // Shapes that all sit in one group crop only that group's reliefs.
    CarvingGroup* scope = shapes.first()->parent;
    // The loop can only clear the scope, so one shape with another parent widens the search to the
    // whole face. Shapes at the top level have no parent and search the whole face too.
    for (Carving* s : std::as_const(shapes))
        if (s->parent != scope)
            scope = nullptr;
    const QList<CarvingNode*>& roots = scope ? scope->children : board->rootList(face);
    if (scope)
        qDebug("crop: scoped to group \"%s\" (%d child node(s))", qPrintable(scope->name),
               int(scope->children.size()));

    QList<QRect> shapeBoxes;
    for (Carving* s : std::as_const(shapes))
        shapeBoxes.append(wholeExtent(s));
    QList<Carving*> targets;
    {
        CarvingNodeIterator it(roots, CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
            auto* c = static_cast<Carving*>(n);
            // Selected reliefs are left out, as are locked ones and those with an envelope or
            // decoration.
            if (c->carvingType() != Carving::PatternCarving || c->selected || c->lockedEffective() || c->envelope ||
                c->decorated)
                continue;
            const QRect box = wholeExtent(c);
            // One overlapping shape is enough. Without the break, a relief under two shapes would
            // be listed, and cropped, twice.
            for (const QRect& s : std::as_const(shapeBoxes))
                if (overlaps(box, s)) {
                    targets.append(c);
                    break;
                }
        }
    }
    if (targets.isEmpty()) {
        CommandDialogs::instance()->message(this, CommandDialogs::Information, title,
                                            QStringLiteral("No pattern behind the selected shape to crop."));
        return false;
    }

    Undo* history = board->undoHistory();
    UndoEvent* mark = history ? history->checkPoint(title) : nullptr;
    bool changed = false;
    for (Carving* c : std::as_const(targets)) {
        // A relief cropped before starts again from its uncropped pattern;
        // otherwise the turn and flips go into the pattern to be cropped.
        const bool recrop = !c->cropSources.isEmpty() && hasHeightGrid(c->cropPattern);
        // The source has to be read before the angle and flips are reset below, or transformed()
        // would no longer carry them.
        const Pattern source = recrop ? c->cropPattern : c->transformed();
        const QRect box = wholeExtent(c);
        if (!hasHeightGrid(source) || source.width() <= 0 || source.height() <= 0 || box.width() <= 0 ||
            box.height() <= 0)
            continue;
        c->setAngle(0);
        if (c->hFlipped)
            c->hFlip(false);
        if (c->vFlipped)
            c->vFlip(false);
        // A relief gets the whole list of shapes, not just those that overlap its box, and
        // applyCrop() runs after they are stored.
        c->setCropSources(shapes, source);
        if (c->applyCrop()) {
            c->setDirty();
            changed = true;
        }
    }
    if (!changed) {
        // Nothing was cropped: the turn and flips must not stay reset.
        if (history && mark)
            history->undo(mark, true);
        return false;
    }
    board->renderInBackground(true);
    update(false);
    return true;
}

bool BoardEditor::cutOutlinePatterns()
{
    if (!hasSelection())
        return false;
    if (Undo* history = selBoard->undoHistory())
        history->checkPoint(QStringLiteral("Cut Path"));
    actionBoard = selBoard;
    actionFace = selFaceIndex;
    Board* board = selBoard;
    const int face = selFaceIndex;

    // Centring is noted before the tracing and restored after it, per direction and only when all
    // selected carvings had it: one of three not centred horizontally leaves allH false, and none
    // is recentred that way.
    bool allH = true, allV = true;
    for (Carving* c : selectedCarvingsOf(board, face)) {
        allH = allH && c->hCentered;
        allV = allV && c->vCentered;
    }
    if (!doAction(ActionVectorize, QString()))
        return false;
    // The tracing asked for a render, which reads what the steps below edit.
    board->settleRendersForEdit();

    bool any = false;
    // The selection is read afresh because the tracing can leave other carvings selected than the
    // ones looped over above.
    for (Carving* c : selectedCarvingsOf(board, face)) {
        c->setCutOut(true);
        if (!c->canCut())
            continue;
        any = true;
        Cut* cut = c->currentCut;
        // Tabs are laid only on a cut that has none, so existing ones stay. For a path carving
        // paths() runs first, and its result is not used.
        if (cut && cut->tabCount() == 0) {
            if (c->carvingType() == Carving::PathCarving)
                c->paths();
            cut->initTabs();
        }
        if (allH)
            c->hCenter(true);
        if (allV)
            c->vCenter(true);
    }
    if (any) {
        board->renderInBackground(true);
        update(false);
    }
    return any;
}
