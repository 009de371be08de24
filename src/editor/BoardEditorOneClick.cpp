// The release's endings that make whole objects or close a gesture's work:
// the one-click objects of the figure tools (sine and spiral segments,
// patterns, holes, mortises, keyholes; the text tool is in
// BoardEditorText.cpp), the mirror union kept after a vertex drag, the end of
// a smart-Bezier handle drag, the shape-builder stroke and its session, and
// the puff given to a text.
#include "editor/BoardEditor.h"
#include "editor/EditorUnits.h"

#include "editor/EditorHost.h"
#include "editor/HoleDialogs.h"
#include "editor/PlacementDialog.h"
#include "editor/PuffSurfaces.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "geometry/Vector2d.h"
#include "paths/ops/ShapeBuilder.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "widgets/Cursors.h"

#include <QApplication>
#include <QCursor>

#include <cmath>

namespace {

using T = BoardTool;



// The group's first child that is a carving.
Carving* firstChildCarving(CarvingGroup* g)
{
    // A null group is accepted, so the hole and mortise placements can pass a builder's result
    // straight in, even when the build produced nothing.
    if (g)
        for (CarvingNode* n : g->children)
            if (n->type == CarvingNode::CarvingNodeType)
                return static_cast<Carving*>(n);
    return nullptr;
}

// Shows the busy cursor while it lives.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(busyCursor ? *busyCursor : QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

// Returns the chosen placement's own result. False covers both a tool that has no one-click object
// here and a placement that was declined, so the result alone doesn't tell a caller which of the
// two happened.
bool BoardEditor::oneClickObject(Tool tool, const BoardPixel& at)
{
    switch (tool) {
    case Tool::SineTool:
    case Tool::SpiralTool: return placeSineOrSpiral(at, tool == Tool::SpiralTool);
    case Tool::PatternTool: return placeChosenPattern(at);
    case Tool::TextTool: return placeText(at);
    case Tool::DrillTool: return placeDrill(at);
    case Tool::MortiseTool: return placeMortise(at);
    case Tool::KeyholeTool: return placeKeyhole(at);
    default: return false;
    }
}

// Makes a two-vertex figure around the click. With the click at 5 inches, a sine runs from 4 to 6
// and is centred on it, while a spiral starts at 5 and ends at 6.
bool BoardEditor::placeSineOrSpiral(const BoardPixel& at, bool spiral)
{
    Board* b = at.board;
    if (!b || at.face < 0)
        return false;
    // The checkpoint comes before the selection is cleared and the carving is made, so the undo
    // step starts from the state before the click. A board without a history still gets the
    // figure.
    if (Undo* u = b->undoHistory())
        u->checkPoint(QStringLiteral("Add Figure"));
    b->clearSelected();
    auto* c = new Carving(b, at.face, Carving::VectorOutline);
    setCarvingName(c, spiral ? Tool::SpiralTool : Tool::SineTool);
    const double u = EditorUnits::perInch(b);
    const double x = at.x, y = at.y;
    Vertex* first = nullptr;
    // Laid as a line first: the wave's form needs the segment's far end.
    first = c->addVertex(spiral ? x : x - u, y, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->addVertex(x + u, y, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    if (first) {
        first->_setForm(spiral ? Vertex::SpiralForm : Vertex::SineForm, true);
        c->updateVertices(false);
    }
    if (first) {
        // Both figures get an amplitude of half an inch. The sine also gets a wavelength of one
        // inch, which gives two full waves over its two-inch run.
        first->setAmplitude(u / 2, Vertex::KeepNone);
        if (!spiral)
            first->setWavelength(u, Vertex::KeepNone);
    }
    c->setSelected(true, true);
    selBoard = b;
    selFaceIndex = at.face;
    toolFinish();
    b->renderInBackground(true);
    update(true);
    return true;
}

// Each hole kind takes its own checkpoint inside its case rather than sharing one up front,
// because the countersink can still be refused after the dialog's values have been read.
bool BoardEditor::placeDrill(const BoardPixel& at)
{
    Board* b = at.board;
    DrillValues v;
    // The order of these tests matters: the dialog is asked for its values last, once the board,
    // the face and the dialog itself are known to exist. Any failure ends the tool and leaves the
    // board untouched.
    if (!b || at.face < 0 || !placementDialog || !placementDialog->drillValues(&v)) {
        toolFinish();
        return false;
    }
    // The dialog speaks the board's measuring unit.
    const double upm = EditorUnits::perMeasure(b);
    // A through hole is passed on as depth zero. The counterbore and countersink builders also
    // receive the through flag, but the plain drill call has no such argument, so there the zero
    // is the one sign of it. Otherwise lengths are scaled: at 100 board units per measuring unit,
    // a depth of 0.5 becomes 50.
    const double depth = v.through ? 0.0 : v.depth * upm;
    Undo* history = b->undoHistory();
    bool made = false;
    switch (v.drillType) {
    case DrillValues::Counterbore: {
        if (history)
            history->checkPoint(QStringLiteral("Counterbore"));
        b->clearSelected();
        CarvingGroup* g = buildCounterbore(b, at.face, at.x, at.y, v.bit, v.diameter * upm, depth, v.through,
                                           v.passDepth * upm, v.boreBit, v.boreDiameter * upm, v.boreDepth * upm,
                                           v.passDepth * upm);
        if (Carving* first = firstChildCarving(g))
            first->setSelected(true, true);
        made = g != nullptr;
        break;
    }
    case DrillValues::Countersink: {
        // Tested before the checkpoint and before the selection is cleared, so a refusal adds no
        // undo step and keeps what was selected. Without hole dialogs the message goes to the log
        // instead.
        if (!v.coneCuttable()) {
            const QString title = QStringLiteral("Countersink");
            const QString text = QStringLiteral(
                "Choose a V bit as the Sink Bit, or select an end mill as the Bit -- a drill bit can't cut the cone.");
            EditorHost* h = EditorHost::instance();
            if (HoleDialogs* dialogs = HoleDialogs::instance())
                dialogs->warning(h ? h->mainWindow() : nullptr, title, text);
            else
                qWarning("%s: %s", qPrintable(title), qPrintable(text));
            toolFinish();
            return false;
        }
        if (history)
            history->checkPoint(QStringLiteral("Countersink"));
        b->clearSelected();
        // The lengths are scaled to board units, but the sink angle is passed as it stands because
        // it isn't a length.
        CarvingGroup* g = buildCountersink(b, at.face, at.x, at.y, v.bit, v.diameter * upm, depth, v.through,
                                           v.passDepth * upm, v.sinkDiameter * upm, v.sinkBit, v.sinkAngle);
        if (Carving* first = firstChildCarving(g))
            first->setSelected(true, true);
        made = g != nullptr;
        break;
    }
    default: {
        if (history)
            history->checkPoint(QStringLiteral("Drill Hole"));
        b->clearSelected();
        Carving* c = makeDrillCarving(b, at.face, {QPointF(at.x, at.y)}, v.bit, v.diameter * upm, depth,
                                      v.passDepth * upm);
        doSelection(c, false, nullptr);
        made = c != nullptr;
        break;
    }
    }
    // Reached by all three kinds, even when nothing was built. The clicked board and face become
    // the current ones either way, and only the return value reports the failure.
    selBoard = b;
    selFaceIndex = at.face;
    b->renderInBackground(true);
    update(true);
    toolFinish();
    return made;
}

bool BoardEditor::placeMortise(const BoardPixel& at)
{
    Board* b = at.board;
    MortiseValues v;
    if (!b || at.face < 0 || !placementDialog || !placementDialog->mortiseValues(&v)) {
        toolFinish();
        return false;
    }
    const double u = EditorUnits::perInch(b);
    // Unlike the drill's, this depth stays in inches, and a through mortise converts the face
    // depth back to match: 75 board units at 100 per inch give 0.75. Width and height do go to the
    // builder in board units, so the two scales must not be mixed in the call below.
    const double depth = v.through ? b->faceDepthUnits(at.face) / u : v.depth;
    if (Undo* history = b->undoHistory())
        history->checkPoint(QStringLiteral("Mortise"));
    b->clearSelected();
    CarvingGroup* g =
        buildMortise(b, at.face, at.x, at.y, v.width * u, v.height * u, v.bit, depth, v.through, v.passDepth, v.relief);
    if (Carving* first = firstChildCarving(g))
        first->setSelected(true, true);
    selBoard = b;
    selFaceIndex = at.face;
    b->renderInBackground(true);
    update(true);
    toolFinish();
    return g != nullptr;
}

bool BoardEditor::placeKeyhole(const BoardPixel& at)
{
    Board* b = at.board;
    EditorHost* h = EditorHost::instance();
    EditorHost::KeyholeAnswer answer;
    // The keyhole question is asked last, so the user isn't bothered by it when the click hit no
    // usable face. Declining it leaves the board and its history unchanged.
    if (!b || at.face < 0 || !h || !h->keyholeDialog(b, at.face, &answer)) {
        toolFinish();
        return false;
    }
    Undo* history = b->undoHistory();
    if (history)
        history->checkPoint(QStringLiteral("Cut Keyhole"));
    b->clearSelected();
    auto* c = new Carving(b, at.face, Carving::Keyhole);
    setCarvingName(c, Tool::KeyholeTool);
    Vertex* first = c->addVertex(at.x, at.y, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    qDebug("Making vector");
    // The answer's slot is an offset from the clicked point, not a position of its own.
    Vertex* second = c->addVertex(at.x + answer.slot.x(), at.y + answer.slot.y(), Vertex::OutlinePoint,
                                  Vertex::LineForm, Vertex::PlainJoin, nullptr);
    if (first && second) {
        // A slot with any sideways run keeps its ends on one y, an upright one on one x.
        const int axis = answer.slot.x() != 0 ? 2 : 1;
        // The distance held is zero on the chosen axis. A slot of (0, 40) gives axis 1, which ties
        // the two x values together and leaves the slot's length free to change.
        auto* aligned = new DistanceCons(first, second, ConsValue::zero(), axis, history);
        aligned->activate(SolveThorough, history);
    }
    doSelection(c, false, nullptr);
    selBoard = b;
    selFaceIndex = at.face;
    // The bit is optional: without one the cut keeps the bits it has, but the depth is still set.
    // When there is one, its neck becomes the cut bit. The answer's depth is in inches and is
    // scaled here.
    if (Cut* cut = c->currentCut) {
        if (answer.bit) {
            cut->setBit(answer.bit);
            cut->setCutBit(answer.bit->neck());
        }
        cut->setDepth(answer.depth * EditorUnits::perInch(b));
    }
    b->renderInBackground(true);
    qDebug("done");
    toolFinish();
    update(true);
    return true;
}

// ---- Endings of drags ----

void BoardEditor::keepMirrorUnion(Carving* carving)
{
    if (!carving)
        return;
    // The union must be brought up to date before it is fetched, since this call decides whether
    // the carving has a derived one at all.
    carving->manageMirrorUnion(true);
    Carving* derived = carving->getDerivedUnion();
    if (!derived)
        return;
    // The sources are deselected before the union is selected, so the selection ends on the union
    // and not on the shapes it is made from.
    for (Carving* member : std::as_const(derived->derivedSources))
        member->setSelected(false, false);
    derived->setSelected(true, false);
    derived->updateCarving(0);
}

void BoardEditor::endSmartHandle()
{
    if (!dragVertex || !dragVertex->carving)
        return;
    newFigure = static_cast<Carving*>(dragVertex->carving);
    double px = 0, py = 0;
    // Reflects the previous handle through the vertex, which keeps the curve smooth there: a
    // vertex at (10, 10) with its previous handle at (7, 8) gets the next one at (13, 12). Without
    // a previous handle the next one is left alone.
    if (dragVertex->getPrevBezierControlPoint(px, py))
        dragVertex->setNextBezierControlPoint(2 * dragVertex->x() - px, 2 * dragVertex->y() - py, nullptr);
}

// The session ends here whether or not anything was picked or the commit succeeded. A checkpoint
// is taken only when there are picks to commit.
void BoardEditor::commitShapeBuilder()
{
    if (sbSession && !sbPicked.isEmpty() && sbBoard) {
        if (Undo* u = sbBoard->undoHistory())
            u->checkPoint(sbErase ? QStringLiteral("Shape Builder Erase") : QStringLiteral("Shape Builder Merge"));
        if (sbSession->commit(sbPicked, sbErase))
            sbBoard->renderInBackground(true);
    }
    sbReset();
    update(true);
}

void BoardEditor::sbEnsureSession()
{
    // A running session is kept as it is. When one can't be started, the pointer stays null, so a
    // later call tries again with the selection of that moment.
    if (sbSession)
        return;
    Board* b = nullptr;
    int face = 0;
    // A live selection on a valid face decides where to work. Otherwise the editor's own board is
    // used, with face 3 if that is the one in view and face 0 for any other view.
    if (selBoard && selBoard->numSelected() > 0 && selFaceIndex >= 0 && selFaceIndex < Board::FaceCount) {
        b = selBoard;
        face = selFaceIndex;
    } else {
        b = m_board;
        face = viewFace() == 3 ? 3 : 0;
    }
    if (!b)
        return;
    QList<Carving*> candidates;
    CarvingNodeIterator it(b->rootList(face), CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        // Only outlines that enclose an area can take part, so an open path counts only if it is
        // set to close itself.
        if (c->carvingType() == Carving::VectorOutline && (c->closed || c->autoClose))
            candidates.append(c);
    }
    if (candidates.size() < 2)
        return;
    sbSession = ShapeBuilderSession::create(candidates);
    if (!sbSession)
        return;
    sbBoard = b;
    sbFace = face;
    sbShow();
}

void BoardEditor::sbReset()
{
    // The editor owns the session. Deleting a null one is harmless, so this can run when none was
    // started. The display is refreshed last, after the state it may draw from has been cleared.
    delete sbSession;
    sbSession = nullptr;
    sbBoard = nullptr;
    sbHover = -1;
    sbPicked.clear();
    sbErase = false;
    sbShow();
}

// ---- Puffs ----

int BoardEditor::carvingTextShape(const Carving* carving)
{
    PuffSurfaces* puffs = PuffSurfaces::instance();
    if (!carving || !puffs || !carving->surface || !carving->region)
        return 0;
    // Any puff kind other than 1 or 2 is reported as 0, the same answer as for a carving with no
    // surface or no region.
    const int kind = puffs->puffKind(carving->surface.get());
    return kind == 1 || kind == 2 ? kind : 0;
}

// Kinds 1 and 2 put a puff on, 0 takes an existing one off, and other values change nothing.
void BoardEditor::setCarvingPuff(Carving* carving, int kind)
{
    if (!carving || !carving->canPuff())
        return;
    PuffSurfaces* puffs = PuffSurfaces::instance();
    if (kind == 1 || kind == 2) {
        if (!puffs) {
            qInfo("puff: no puff surfaces here -- \"%s\" keeps its surface", qPrintable(carving->name));
            return;
        }
        TykPtr<Surface> puff = puffs->preparePuff(carving->surface.get(), carving, kind);
        if (!puff)
            return;
        // The region comes first, and the surface is set only if that succeeded. Depth and
        // feathering are touched only after both.
        if (carving->setRegion(true) && carving->setSurface(puff)) {
            auto* b = static_cast<Board*>(carving->board());
            if (Cut* cut = carving->currentCut) {
                // The puff's full height is set first because the check below judges the cut's
                // current depth. At 100 units per inch a height of 0.5 asks for 50; if that is
                // refused and the limit is 37.6, the cut gets 37.
                cut->setDepth(puffs->height(puff.get()) * EditorUnits::perInch(b));
                // A default the compile would refuse is no default: no deeper
                // than the board and its bits allow, in whole units (a board
                // without a carving bit has no such bound yet).
                const double deepest = std::floor(cut->getMaxCarvDepth().value());
                if ((cut->bit || b->patternBit()) && !cut->validateMaxDepth() && deepest > 0)
                    cut->setDepth(deepest);
            }
            const Pattern::Data* body = carving->pattern.body;
            const bool text = (carving->carvingType() == Carving::PatternCarving && body && body->text) ||
                              carving->decorated;
            if (text)
                carving->setFeatherFlip(true);
        }
        return;
    }
    // Only a surface recognised as a puff is removed, so other surfaces survive a request for kind
    // 0. The carving gets a fresh empty surface rather than a null pointer.
    if (kind == 0 && puffs && carving->surface && puffs->puffKind(carving->surface.get()) != 0 &&
        carving->setRegion(false))
        carving->setSurface(TykPtr<Surface>(new Surface()));
}
