// Reopening the operation of a carving: the carving list's edit request, a
// double-click on the board view and the Edge Profile and Edge Rout actions
// bring back the dialog that made the carving, and an accepted dialog writes
// its result back as one undo step.
#include "mainwindow/OperationsController.h"

#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/MainFormShell.h"

#include "bits/Bit.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardCarvingSteps.h"
#include "board/BoardEditorLauncher.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPocketData.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "core/dialogs/Prompts.h"
#include "editor/BoardEditor.h"
#include "geometry/PathList.h"
#include "mainwindow/OperationDialogs.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "render/Vectorize.h"

#include <QAction>
#include <QDialog>
#include <QtDebug>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Opens the dialog that belongs to a carving, loads it from the carving's cut or surface and
// writes the accepted values back. editOperation() chooses the handler by node type and carving
// state; the drill, keyhole, rout and profile handlers follow one path: check board and provider,
// fill the dialog, run it, open an undo checkpoint, change the carving, render. The checkpoint has
// to precede the first change, or Undo would miss part of it. editPocketRegion() and editPuff()
// open no checkpoint themselves. The two pointers below are the shared state behind the provider
// classes, and users must expect null from them.
OperationDialogProvider* operationDialogs = nullptr;
ImageImportProvider* imageImport = nullptr;

// Falls back to face 0 when there is no view or when its index lies outside 0 to FaceCount - 1.
int faceOf(const BoardWin* view)
{
    const int face = view ? view->selFaceIndex : 0;
    return face >= 0 && face < Board::FaceCount ? face : 0;
}

using BoardCarving::cutOf;

// Gives 0 for a carving without a surface, so callers can compare kinds without a null check; the
// carving itself must not be null.
int surfaceKind(const Carving* c)
{
    return c->surface ? int(c->surface->type) : 0;
}

// Runs a provider's dialog through the window's prompts.
template <typename Dialog>
int run(Dialog* dialog, const char* name)
{
    // The dialog interfaces do not derive from QDialog, so this is a cross-cast that works only
    // because the made object inherits both. Callers take 1 as accepted and leave the carving
    // unchanged on any other result.
    return Prompts::instance().dialog(dynamic_cast<QDialog*>(dialog), QLatin1String(name));
}

} // namespace

void OperationDialogProvider::setInstance(OperationDialogProvider* provider)
{
    operationDialogs = provider;
}

OperationDialogProvider* OperationDialogProvider::instance()
{
    return operationDialogs;
}

void ImageImportProvider::setInstance(ImageImportProvider* provider)
{
    imageImport = provider;
}

ImageImportProvider* ImageImportProvider::instance()
{
    return imageImport;
}

OperationsController::OperationsController(MainFormShell& window, CarvingPropertiesController& properties,
                                           EditCommandsController& edits, BoardHost& selection, Peers peers)
    : m_window(window)
    , m_properties(properties)
    , m_edits(edits)
    , m_selection(selection)
    , m_peers(std::move(peers))
{
}

BoardWin* OperationsController::activeWin() const
{
    return m_window.activeView();
}

QWidget* OperationsController::parentWindow() const
{
    return m_window.ribbon();
}

// ---- Dispatch ----

void OperationsController::editOperation(CarvingNode* node)
{
    if (!node)
        return;
    qDebug("in OperationsController::editOperation node is %s", qPrintable(node->name));
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    auto* editor = qobject_cast<BoardEditor*>(view);

    // Operation groups are settled before the carving tests: a mortise has its own editor and
    // every other operation kind goes to the drill group editor. If the view is not a BoardEditor,
    // the group falls through and nothing opens.
    auto* group = dynamic_cast<CarvingGroup*>(node);
    if (board && editor && group && group->operationGroup) {
        if (group->operationKind != CarvingGroup::Mortise)
            editor->editDrillGroup(group);
        else
            editor->editMortise(group);
        return;
    }
    auto* carving = dynamic_cast<Carving*>(node);
    if (!carving || !board) {
        if (board && dynamic_cast<CarvingVectorGroup*>(node)) {
            qDebug("VectorGroup");
            m_edits.makeVectorGroup();
        }
        return;
    }

    // edgeProfile() reads the board's selection instead of taking a carving, so the selection is
    // narrowed to this one first. Otherwise shapes selected earlier would be changed along with
    // it.
    board->clearSelected();
    carving->setSelected(true, true);
    const int kind = surfaceKind(carving);
    // The order of the tests decides for a carving that matches several: cutout and pocket come
    // before the surface kinds, and those before text, keyhole and drill. A cutout that also has a
    // puff surface therefore opens the cutout editor. With no match the carving is just left
    // selected.
    if (carving->cutOut) {
        qDebug("Cutout");
        m_properties.editCutoutActionActivated(true);
    } else if (carving->pocketData) {
        qDebug("pocketRegion");
        m_edits.makePocketRegion();
    } else if (kind == Surface::TypePuff) {
        qDebug("Puff");
        m_edits.puffing();
    } else if (kind == Surface::TypeEdgeProfile) {
        edgeProfile();
    } else if (kind == Surface::TypeExtrude) {
        qDebug("Extrude");
        m_properties.extrude();
    } else if (kind == Surface::TypeRevolve) {
        qDebug("Revolve");
        m_properties.revolve();
    } else if (kind == Surface::TypeSweepRound) {
        qDebug("SweepRound");
        m_properties.sweepRound();
    } else if (kind == Surface::TypeSweepCorner) {
        qDebug("SweepCorner");
        m_properties.sweepCorner();
    } else if (kind == Surface::TypeSweepRail || carving->sweepMate) {
        // A carving with a sweepMate lands here whatever its surface kind, unless an earlier test
        // has taken it.
        qDebug("SweepRail");
        m_properties.sweepRail();
    } else if (carving->isTextRelief() || carving->decorated) {
        qDebug("Text");
        if (editor)
            editor->editText();
    } else if (carving->carvingType() == Carving::Keyhole) {
        qDebug("Keyhole");
        editKeyhole(carving);
    } else if (carving->carvingType() == Carving::Drill) {
        qDebug("Drill");
        editDrill(carving);
    }
}

// ---- Drill ----

// Lengths in the dialog are in the board's measure unit.
void OperationsController::editDrill(Carving* carving)
{
    auto* board = carving ? dynamic_cast<Board*>(carving->board()) : nullptr;
    Cut* cut = carving ? cutOf(carving) : nullptr;
    OperationDialogProvider* provider = OperationDialogProvider::instance();
    // The upm test protects the divisions below, and it comes before any dialog is made.
    if (!board || !cut || !provider || board->upm <= 0)
        return;
    std::unique_ptr<DrillDialogIF> dialog = provider->createDrillDialog(board, carving->face(), parentWindow());
    if (!dialog)
        return;
    // Board units per measure unit: a depth of 250 at an upm of 500 shows as 0.5. The write-back
    // multiplies by the same value, so loading and storing must keep to one factor.
    const double upm = board->upm;
    if (cut->bit)
        qDebug("Bit is %s", qPrintable(cut->bit->description.name));
    else
        qDebug("No bit!");
    // A hole is cut with its cut bit (the one written back below); the cut's
    // own bit only stands in for a hole made without one.
    dialog->setCurrentBit(cut->cutBit ? cut->cutBit : cut->bit);
    qDebug("set depth %f %f", double(cut->depth), upm);
    dialog->setDepth(cut->depth / upm);
    // Depth 0 is how a cut stores a hole that goes right through. The interface has no getter for
    // the flag, so a through hole must come back from the dialog as depth 0 too.
    const bool through = cut->depth.isEqual(0);
    qDebug("set thru drill %d", int(through));
    dialog->setThruDrill(through);
    dialog->setDiameter(float(cut->diameter) / float(upm));
    qDebug("maxPassDepth = %f", double(cut->cutMaxPassDepth));
    dialog->setPassDepth(float(cut->cutMaxPassDepth) / float(upm));

    BoardWin* view = activeWin();
    if (!view || run(dialog.get(), "DrillDialog") != 1)
        return;
    // Opened after acceptance and before the first setter, so the four changes form one step and a
    // cancelled dialog leaves no step behind.
    if (Undo* history = view->undoHistory)
        history->checkPoint(tr("Drill Hole"));
    cut->setDepth(dialog->depth() * upm);
    cut->setDiameter(dialog->diameter() * upm);
    // Only the cut bit is written; the cut's own bit, which may have stood in for it when loading,
    // stays as it was.
    cut->setCutBit(dialog->currentBit());
    cut->setCutMaxPassDepth(dialog->passDepth() * upm);
    board->renderInBackground(true);
}

// ---- Mortise and drill groups ----

void OperationsController::editMortise(CarvingGroup* group)
{
    // The cast gives null both for no view and for a view that is not a BoardEditor, so either
    // case does nothing.
    if (auto* editor = qobject_cast<BoardEditor*>(activeWin()); editor && group)
        editor->editMortise(group);
}

void OperationsController::editDrillGroup(CarvingGroup* group)
{
    if (auto* editor = qobject_cast<BoardEditor*>(activeWin()); editor && group)
        editor->editDrillGroup(group);
}

// ---- Pocket region ----

void OperationsController::openTrajectoryPanel(Carving* carving)
{
    if (carving && BoardEditorLauncher::trajectoryEditor)
        BoardEditorLauncher::trajectoryEditor(carving);
}

int OperationsController::editPocketRegion(Board* board, Carving* carving)
{
    // The result is 0 for no change, 1 when the carving received pocket data and 2 when its pocket
    // was removed. No undo step is opened here; that is left to the caller.
    if (!board || !carving || !BoardEditorLauncher::pocketDialog)
        return 0;
    // The dialog may fill this in whatever its answer. Accepted data is handed to the carving and
    // must not be deleted here; on the other answers it is deleted, which does no harm when it is
    // still null.
    CarvingPocketData* data = nullptr;
    switch (BoardEditorLauncher::pocketDialog(board, carving, &data)) {
    case BoardEditorLauncher::PocketAccepted:
        if (!data)
            return 0;
        carving->setPocketData(data);
        return 1;
    case BoardEditorLauncher::PocketRemoved:
        delete data;
        carving->setPocketData(nullptr);
        return 2;
    case BoardEditorLauncher::PocketRejected: break;
    }
    delete data;
    return 0;
}

// ---- Puff ----

bool OperationsController::editPuff(Board* board, Carving* loadFrom, const QList<Carving*>& carvings)
{
    BoardEditorLauncher::PuffAnswer answer;
    // loadFrom only seeds the dialog. The answer is applied to the carvings in the list, which
    // need not include it.
    const TykPtr<Surface> seed = loadFrom ? loadFrom->surface : TykPtr<Surface>();
    if (!board || !BoardEditorLauncher::puffDialog || !BoardEditorLauncher::puffDialog(board, seed, &answer))
        return false;
    // Each carving records its own region and surface change in the step the
    // double click opened.
    for (Carving* c : carvings) {
        // Skipped carvings do not affect the result: true means that the dialog was accepted, not
        // that a carving changed.
        if (!c || !c->canPuff())
            continue;
        // The plain surface is set only once the region has been given up, so a refused region
        // change leaves the carving's surface alone.
        if (answer.choice == BoardEditorLauncher::PuffAnswer::RemovePuff) {
            if (c->setRegion(false))
                c->setSurface(TykPtr<Surface>(new Surface()));
            continue;
        }
        const TykPtr<Surface> puff = answer.surfaceFor ? answer.surfaceFor(c) : TykPtr<Surface>();
        // The short-circuit order matters: without a puff surface the region is not touched, and
        // the depth below is set only after both region and surface were taken.
        if (!puff || !c->setRegion(true) || !c->setSurface(puff))
            continue;
        // The height is in inches, so 0.25 on a board of 1000 units per inch becomes a depth of
        // 250.
        if (Cut* cut = c->currentCut; cut && answer.heightFor)
            cut->setDepth(Dim(answer.heightFor(c) * board->unitsPerInch()));
    }
    return true;
}

// ---- Traced outlines ----

QList<QList<QPointF>> OperationsController::traceOutlines(Board* board, const QList<Carving*>& carvings, bool holes)
{
    QList<QList<QPointF>> outlines;
    if (!board)
        return outlines;
    const PathList traced = board->vectorize(carvings, holes);
    for (int i = 0; i < traced.count(); ++i) {
        const Path* path = traced.at(i);
        if (!path || path->isEmpty())
            continue;
        // Corners come back in grid cells and are divided by the scale: at scale 4, (10, 6)
        // becomes (2.5, 1.5). A scale of 1 or less is left alone, which also rules out a division
        // by zero.
        QList<QPointF> points = Vectorize::corners(*path);
        // The traced cells are on the path's own grid.
        if (const int scale = path->scale(); scale > 1)
            for (QPointF& p : points)
                p /= scale;
        // A single point makes no line and is dropped, so positions in the result need not match
        // those of the traced paths.
        if (points.size() >= 2)
            outlines.append(points);
    }
    return outlines;
}

// ---- Keyhole ----

// Bit and depth in inches; the slot runs from the first vertex to the second.
void OperationsController::editKeyhole(Carving* carving)
{
    auto* board = carving ? dynamic_cast<Board*>(carving->board()) : nullptr;
    Cut* cut = carving ? cutOf(carving) : nullptr;
    if (!board || !cut)
        return;
    const QList<Vertex*>& vertices = carving->vertices();
    // Checked before a dialog is made, because both loading the slot and writing it back need the
    // two end vertices.
    if (vertices.size() < 2 || !vertices[0] || !vertices[1]) {
        qWarning("keyhole \"%s\" has no slot (%d vertices): not edited", qPrintable(carving->name),
                 int(vertices.size()));
        return;
    }
    OperationDialogProvider* provider = OperationDialogProvider::instance();
    // The factor is per inch even on a metric board, unlike in editDrill(), which uses the board's
    // upm.
    const double perInch = board->unitsPerInch();
    if (!provider || perInch <= 0)
        return;
    std::unique_ptr<KeyholeDialogIF> dialog = provider->createKeyholeDialog(board, carving->face(), parentWindow());
    if (!dialog)
        return;
    Vertex* first = vertices[0];
    Vertex* second = vertices[1];
    // For ends at (100, 100) and (400, 500) the slot is (300, 400), 500 units long, shown as 0.5
    // at 1000 units per inch. The length goes in as inches, but the direction stays in board
    // units.
    const TykMath::Vector2d slot(second->x() - first->x(), second->y() - first->y());
    dialog->setBit(cut->bit);
    dialog->setDepth(cut->depth / perInch);
    dialog->setLength(std::hypot(slot.x, slot.y) / perInch);
    dialog->setDirection(slot);

    BoardWin* view = activeWin();
    if (!view || run(dialog.get(), "KeyholeDialog") != 1)
        return;
    Undo* history = view->undoHistory;
    if (history)
        history->checkPoint(tr("Cut Keyhole"));
    // Without a bit from the dialog the cut keeps its bits.
    if (Bit* bit = dialog->bit()) {
        cut->setBit(bit);
        // The cut bit follows the chosen bit's neck. Changing only one of the two would pair the
        // new bit with the neck of an earlier one.
        cut->setCutBit(bit->neck());
    }
    cut->setDepth(dialog->depth() * perInch);
    const TykMath::Vector2d moved = dialog->slotVector();
    // The old constraints belong to the former slot, so they go before the vertex moves. The first
    // vertex stays as the anchor: from (100, 100), a slot of (0, 300) puts the second at (100,
    // 400), and the new constraint gets kind 1.
    second->removeConstraints(true);
    second->move(first->x() + moved.x, first->y() + moved.y, nullptr);
    // A vertical slot keeps its ends on one x, any other on one y.
    auto* aligned = new DistanceCons(first, second, ConsValue::zero(), moved.x == 0 ? 1 : 2, history);
    aligned->activate(SolveThorough, history);
    board->renderInBackground(true);
}

// ---- Edge rout ----

// The chooser passes lengths in inches.
void OperationsController::edgeRout()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    const double perInch = board->unitsPerInch();
    std::unique_ptr<BitSelect> chooser(BitSelect::create(board, faceOf(view), parentWindow(), QString()));
    if (!chooser || perInch <= 0)
        return;
    // The other settings are loaded only when the board already has a rout with a cut; otherwise
    // the chooser keeps its own starting values.
    chooser->setBit(board->edgeBit(), BitSelect::EdgeBit);
    if (Carving* rout = board->getEdgeRout()) {
        if (Cut* cut = cutOf(rout)) {
            chooser->setMaxPassDepth(cut->routMaxPassDepth / perInch);
            chooser->setDepth(cut->depth / perInch);
            chooser->setInset(cut->inset / perInch);
            chooser->setCleanPass(cut->cleanPassEnabled);
        }
    }
    if (Prompts::instance().dialog(dynamic_cast<QDialog*>(chooser.get()), QStringLiteral("BitSelect")) != 1)
        return;

    Bit* bit = chooser->bit();
    // The step opens before setEdgeBit() because that call can itself make or remove the rout.
    if (Undo* history = board->undoHistory())
        history->checkPoint(tr("Edge Rout"));
    CarvingNode* rout = board->setEdgeBit(bit);
    if (!rout || !bit) {
        // No rout remains to take the settings (none made, or "No Bit"
        // removed it): the selection is left alone.
        board->renderInBackground(true);
        view->update(false);
        return;
    }
    // setCarvingInfo() below is passed the board and not the rout, so the rout must be the
    // selection by then.
    board->clearSelected();
    rout->setSelected(true, false);

    // Applied inside the step just opened, so that Undo takes back the bit
    // and its settings together.
    CarvingInfo info;
    // Each value is paired with its set flag. The lengths turn from inches into board units here:
    // an inset of 0.125 at 1000 units per inch becomes 125.
    info.depth.set = true;
    info.depth.value = chooser->depth() * perInch;
    info.inset.set = true;
    info.inset.value = chooser->inset() * perInch;
    info.bit.set = true;
    info.bit.value = bit;
    info.profile.set = true;
    info.profile.value = 0;
    info.routMaxPassDepth.set = true;
    info.routMaxPassDepth.value = chooser->maxPassDepth() * perInch;
    info.cleanPass.set = true;
    info.cleanPass.value = chooser->cleanPass();
    BoardCarving::setCarvingInfo(board, &info);
    BoardCarving::updateCarvingInfo(board, &m_selection);
    board->renderInBackground(true);
    view->update(false);

    CarvingPropertiesController& shown = m_properties;
    // The properties controller keeps these as its last used values, lengths in board units. A
    // cancelled chooser or a removed rout returns earlier and leaves the previous ones in place.
    shown.lastBit = bit;
    shown.lastInset = info.inset.value;
    shown.lastRoutMaxPassDepth = info.routMaxPassDepth.value;
    shown.lastProfile = 0;
}

// ---- Edge profile ----

namespace {

// A closed (or auto-closed) outline that is not decorated, follows no
// trajectory and whose cut carries no carving bit.
bool plainClosed(Carving* c)
{
    Cut* cut = cutOf(c);
    return (c->closed || c->autoClose) && !c->decorated && !c->trajectory && !(cut && cut->bit);
}

// The shapes an edge profile can take: what can be puffed or extruded.
bool takesEdgeProfile(Carving* c)
{
    if (plainClosed(c))
        return true;
    const Pattern::Data* body = c->pattern.body;
    // A shape that fails the plain test still qualifies as a pattern carving or as decorated text,
    // provided its pattern has a body with render mode 0. The body can be null, hence the test
    // before each read.
    const bool textPattern = c->carvingType() == Carving::PatternCarving || (c->decorated && body && body->text);
    return textPattern && body && int(body->renderMode) == 0;
}

} // namespace

// Works on the selected shapes of the view's current face. Every way out past the board check sets
// the command's mark: off with no usable shape, on after a cancel if one of the shapes already had
// a profile, and after acceptance on unless the profile was removed.
void OperationsController::edgeProfile()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // The command's mark shows what its outcome leaves the shapes with.
    // The selected shapes, each once; the first edge profile gives the start.
    QList<Carving*> taken;
    // Borrowed from a taken carving's surface, so it may be used only until the loop below starts
    // replacing surfaces.
    const Surface* start = nullptr;
    CarvingNodeIterator it(board->rootList(faceOf(view)), CarvingNodeIterator::CarvingsOnly |
                                                              CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        // The CarvingsOnly flag is what makes the static cast valid. A mirrored copy is then
        // swapped for its source before the duplicate test, so a shape selected together with its
        // copy is handled once.
        auto* c = static_cast<Carving*>(n);
        if (c->mirrorSource())
            c = c->mirrorSource();
        if (taken.contains(c) || !takesEdgeProfile(c))
            continue;
        taken.append(c);
        if (!start && surfaceKind(c) == Surface::TypeEdgeProfile)
            start = c->surface.get();
    }
    if (taken.isEmpty()) {
        m_peers.mark("Edge Profile", false);
        Prompts::instance().box(Prompts::Kind::Information, parentWindow(), tr("Edge Profile"),
                                tr("Select the closed shapes whose edges are to be profiled first."), {tr("OK")});
        return;
    }
    OperationDialogProvider* provider = OperationDialogProvider::instance();
    std::unique_ptr<EdgeProfileDialogIF> dialog =
        provider ? provider->createEdgeProfileDialog(parentWindow(), board->isMetric()) : nullptr;
    if (!dialog) {
        m_peers.mark("Edge Profile", start != nullptr);
        return;
    }
    dialog->setSurface(start);
    if (run(dialog.get(), "EdgeProfileDialog") != 1) {
        m_peers.mark("Edge Profile", start != nullptr);
        return;
    }
    const bool remove = dialog->removeChosen();
    if (Undo* history = board->undoHistory())
        history->checkPoint(remove ? tr("Remove Edge Profile") : tr("Edge Profile"));
    for (Carving* c : std::as_const(taken)) {
        // Read before the surface is replaced, since the new one would always count as an edge
        // profile.
        const bool had = surfaceKind(c) == Surface::TypeEdgeProfile;
        if (remove) {
            // Shapes without an edge profile are passed over on removal, so a puff in the same
            // selection keeps its surface.
            if (had && c->setRegion(false))
                c->setSurface(TykPtr<Surface>(new Surface()));
            continue;
        }
        // Each shape gets a surface of its own, because the surface is tied to that shape's region
        // below and could not be shared.
        TykPtr<Surface> made(dialog->makeSurface());
        if (!made)
            continue;
        made->setRegion(c->surfaceCarving(), false);
        // If either change is refused, the shape's depth and optimisation level stay untouched and
        // the loop goes on with the next shape.
        if (!c->setRegion(true) || !c->setSurface(made))
            continue;
        if (c->defaultCut)
            c->defaultCut->setDepth(Dim(dialog->depthIn() * board->unitsPerInch()));
        // Only a shape that had no edge profile gets this level; editing an existing profile keeps
        // the level it has.
        if (!had)
            c->setOptLevel(100);
    }
    board->renderInBackground(true);
    view->update(false);
    m_peers.mark("Edge Profile", !remove);
}

// ---- Extract patterns ----

void OperationsController::extractPatterns()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return;
    // A false result is only logged; no message is shown to the user.
    if (!board->extractPatterns())
        qDebug("extract patterns: nothing saved");
}
