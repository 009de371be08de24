// The board view's Copy, Cut, Paste, Duplicate and Delete. Copies travel as a
// carving payload on the system clipboard; a paste from a board of another
// resolution scales every length once; Delete asks before taking three or
// more carvings.
#include "editor/BoardEditor.h"
#include "editor/EditorHost.h"

#include "board/Board.h"
#include "board/CarvingDrag.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "constraints/CenterPt.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

#include <cmath>

namespace {

// Copyable nodes of the selection: a mirror or slave copy goes only with its
// master; the skipped ones are counted.
QList<CarvingNode*> copyableNodes(Board* board, int face, int* skipped)
{
    // The result keeps the order of topSelectedNodes. The caller must not treat an empty list as
    // an empty selection, because it may also mean that nothing but skipped copies was selected.
    QList<CarvingNode*> out;
    *skipped = 0;
    for (CarvingNode* n : BoardEditor::topSelectedNodes(board, face)) {
        auto* c = dynamic_cast<Carving*>(n);
        // A source counts as coming along when it is selected itself or through its group. Nodes
        // that are not carvings fail the cast and are appended untested.
        if (c && c->mirrorSource() && !c->mirrorSource()->selected && !c->mirrorSource()->groupSelected()) {
            ++*skipped;
            continue;
        }
        out.append(n);
    }
    return out;
}

// The payload lists a selected group's members too, so that the group record
// carries them.
QList<CarvingNode*> withMembers(const QList<CarvingNode*>& nodes)
{
    // A group stands before its own members, at any depth: group G holding carving A and group H,
    // with B inside H, gives G, A, H, B.
    QList<CarvingNode*> out;
    for (CarvingNode* n : nodes) {
        out.append(n);
        if (auto* g = dynamic_cast<CarvingGroup*>(n))
            out.append(withMembers(g->children));
    }
    return out;
}

// The answer is ignored, so the command goes on with the remaining nodes. Without a host the
// notice is simply dropped.
void warnSkipped()
{
    if (EditorHost* h = EditorHost::instance())
        h->message(0, 14, QString(), {QStringLiteral("OK")}, 0, 0);
}

// Rotary and fourth-axis boards take new carvings on face 0 alone. The range of the face index is
// not tested here; pasteData does that first.
bool onPastableFace(const Board* board, int face)
{
    return !(board->isRotary() || board->fourthAxisWork()) || face == 0;
}

// Flattens nested groups into their carvings. It appends to out without clearing it, so the caller
// passes an empty list.
void carvingsBelow(const QList<CarvingNode*>& nodes, QList<Carving*>& out)
{
    for (CarvingNode* n : nodes) {
        if (auto* c = dynamic_cast<Carving*>(n))
            out.append(c);
        else if (auto* g = dynamic_cast<CarvingGroup*>(n))
            carvingsBelow(g->children, out);
    }
}

} // namespace

void BoardEditor::editCopy()
{
    doCopy(false);
}

void BoardEditor::editCut()
{
    // doCopy makes the same test, but an empty selection must be turned away before the checkpoint
    // is taken.
    if (!selBoard || selBoard->numSelected() == 0)
        return;
    // The checkpoint comes before doCopy so that the removals fall under the "Cut" step; doCopy
    // takes none itself.
    if (Undo* history = selBoard->undoHistory())
        history->checkPoint(tr("Cut"));
    doCopy(true);
}

void BoardEditor::doCopy(bool cut)
{
    Board* board = selBoard;
    if (!board || board->numSelected() == 0)
        return;
    int skipped = 0;
    const QList<CarvingNode*> nodes = copyableNodes(board, selFaceIndex, &skipped);
    if (skipped)
        warnSkipped();
    // With nothing left to copy, the clipboard keeps its former content.
    if (nodes.isEmpty())
        return;
    // The payload is built while the nodes are still on the board, so this has to precede the
    // removal below. The clipboard takes ownership of the mime object.
    QApplication::clipboard()->setMimeData(new CarvingDrag(withMembers(nodes)), QClipboard::Clipboard);
    if (!cut)
        return;
    // Runs over the top nodes, not the list widened by withMembers, so a group's members are not
    // removed separately. Copies skipped above stay on the board.
    for (CarvingNode* n : nodes)
        n->remove(true);
    board->renderInBackground(true);
    update(false);
}

void BoardEditor::editPaste()
{
    if (m_board)
        doPaste(m_board, viewFace());
}

// Pastes at the recorded action target instead of the face in view. A press off the board records
// a negative face, which stops the paste here.
void BoardEditor::boardPaste()
{
    if (actionBoard && actionFace >= 0)
        doPaste(actionBoard, actionFace);
}

// Falls back to face 0 when topFace finds none; the board it reports is not used.
int BoardEditor::viewFace() const
{
    Board* b = nullptr;
    int face = 0;
    return topFace(&b, &face) ? face : 0;
}

bool BoardEditor::doPaste(Board* board, int face)
{
    return pasteData(QApplication::clipboard()->mimeData(QClipboard::Clipboard), board, face);
}

// Returns false only while nothing has been touched. Once the checkpoint is taken the result is
// true, even when decoding fails.
bool BoardEditor::pasteData(const QMimeData* data, Board* board, int face)
{
    if (!board || face < 0 || face >= Board::FaceCount || !CarvingDrag::canDecode(data))
        return false;
    if (!onPastableFace(board, face))
        return false;
    Undo* history = board->undoHistory();
    if (history)
        history->checkPoint(QStringLiteral("Paste"));
    // The pasted carvings are found afterwards by their selected state. Anything still selected on
    // the target board would be scaled and recentred as if it had just arrived.
    if (selBoard)
        selBoard->clearSelected();
    board->clearSelected();
    int sourceUpi = 0;
    if (!CarvingDrag::decode(data, board, face, 0, 0, &sourceUpi)) {
        // The selection is already gone at this point, so the view is refreshed even though
        // nothing was pasted.
        update(true);
        return true;
    }
    QList<CarvingNode*> pasted;
    QList<Carving*> carvings;
    // CarvingsOnly is what makes the static_cast in the loop valid. Testing groupSelected as well
    // brings in the members of a pasted group.
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        if (c->selected || c->groupSelected()) {
            pasted.append(c);
            carvings.append(c);
        }
    }
    selBoard = board;
    selFaceIndex = face;
    // A sourceUpi of 0 means that the payload gave no resolution, and the lengths are then taken
    // as they are.
    const bool rescale = sourceUpi > 0 && int(board->unitsPerInch()) != sourceUpi;
    if (rescale) {
        groupBox = GroupBox();
        for (Carving* c : carvings)
            groupBox.add(c);
        convertPastedUnits(pasted, board, sourceUpi, history);
        for (Carving* c : carvings)
            c->setAllDirty();
    }
    // A centre-locked design copied from a board of another size comes back
    // onto this face's centre line.
    board->recenterPasted(pasted, face);
    board->renderInBackground(true);
    update(true);
    return true;
}

// Scales in passes: read the old values, write the cuts, then the feathers, then the constraint
// values, and last shift the mirror copies. Only the constraint and vertex changes are given the
// undo object directly.
void BoardEditor::convertPastedUnits(const QList<CarvingNode*>& nodes, Board* board, int sourceUpi, Undo* undo)
{
    if (!board || sourceUpi <= 0 || nodes.isEmpty())
        return;
    const float upi = board->unitsPerInch();
    if (upi == float(sourceUpi))
        return;
    // From 1000 to 2000 units per inch f is 2, so a depth of 250 units becomes 500 and stays a
    // quarter inch.
    const double f = double(upi) / sourceUpi;

    // The old feather is scaled and logged; the old depth serves only the log.
    struct CarvingRecord {
        Carving* carving;
        int feather;
        double depth;
    };
    // Holds a cut's lengths as they were before the first setter ran, so each new value is derived
    // from an unscaled one.
    struct CutRecord {
        Cut* cut;
        double depth, cutMax, routMax, inset, cutInset, rise, diameter;
        bool riseDimension;
    };
    QList<Carving*> carvings;
    carvingsBelow(nodes, carvings);
    QList<CarvingRecord> records;
    QList<CutRecord> cuts;
    QSet<const Cut*> seen;
    // Null and repeated cuts are ignored. Recording a shared cut per carving would only repeat the
    // work, while scaling it in place per carving would turn a depth of 100 into 400 at f = 2.
    auto recordCut = [&](Cut* cut) {
        if (!cut || seen.contains(cut))
            return;
        seen.insert(cut);
        cuts.append({cut, double(cut->depth), double(cut->cutMaxPassDepth), double(cut->routMaxPassDepth),
                     double(cut->inset), double(cut->cutInset), double(cut->rise), double(cut->diameter),
                     cut->riseDimension});
    };
    for (Carving* c : carvings) {
        records.append({c, c->feather, c->currentCut ? double(c->currentCut->depth) : 0.0});
        recordCut(c->currentCut);
        if (c->defaultCut != c->currentCut)
            recordCut(c->defaultCut);
    }
    // Each cut once, however many carvings share it.
    for (const CutRecord& r : std::as_const(cuts)) {
        r.cut->setDepth(r.depth * f);
        r.cut->setCutMaxPassDepth(r.cutMax * f);
        r.cut->setRoutMaxPassDepth(r.routMax * f);
        r.cut->setInset(r.inset * f);
        r.cut->setCutInset(r.cutInset * f);
        // Rise is treated as a length only with riseDimension set; otherwise it keeps its value.
        if (r.riseDimension)
            r.cut->setRise(r.rise * f);
        r.cut->setDiameter(r.diameter * f);
    }
    // Adding 0.5 before the cut to int rounds a positive feather to the nearest unit: 3 at f = 0.5
    // gives 2, not 1.
    for (const CarvingRecord& r : std::as_const(records))
        if (r.feather != 0)
            r.carving->setFeather(int(r.feather * f + 0.5));
    // One set goes through all the scaleUnits calls, so that values reached from several carvings
    // can be told apart from new ones. Its size is the count in the log.
    QSet<ConsValue*> values;
    QList<Carving*> mirrored;
    for (Carving* c : carvings) {
        c->scaleUnits(f, undo, &values);
        c->setDirty();
        if (c->mirrorType() != Carving::NotCopy)
            mirrored.append(c);
    }
    // A mirror copy reflects about the face's centre lines, which scaling
    // leaves where they are: shift it back across them.
    for (Carving* c : std::as_const(mirrored)) {
        const int type = c->mirrorType();
        // A copy at 2c - x scales to f(2c - x), but must lie at 2c - fx, which differs by 2c(1 -
        // f). On a face 10000 wide with f = 2, a source at 1000 has its copy at 9000; they scale
        // to 2000 and 18000, and the shift of -10000 puts the copy at 8000.
        const double dx = (type == 1 || type == 3) ? 2 * (board->faceWidth(c->face()) / 2) * (1 - f) : 0;
        const double dy = (type == 2 || type == 3) ? 2 * (board->faceHeight(c->face()) / 2) * (1 - f) : 0;
        if (dx == 0 && dy == 0)
            continue;
        // The switch is static and so reaches beyond this carving. It must be turned off again
        // after the loop, with no early exit between the two calls.
        Vertex::suppressCenterConstraints(true);
        for (Vertex* v : c->vertices()) {
            v->set(v->ConsPoint::x + dx, v->ConsPoint::y + dy, undo);
            // Bezier handles hold offsets from their vertex and move with it.
            if (v->centerPt)
                v->centerPt->set(v->centerPt->x + dx, v->centerPt->y + dy, undo);
        }
        Vertex::suppressCenterConstraints(false);
        c->setDirty();
    }
    qDebug("paste: %d upi -> %d upi, rescaled %d carving(s) and %d constraint value(s) by x%.4f", sourceUpi,
           int(upi), int(carvings.size()), int(values.size()), f);
    const int thickness = board->faceDepthUnits(0);
    qDebug("paste: board %.3f x %.3f x %.3f in, %d upi, thickness %d units", board->faceWidthUnits(0) / upi,
           board->faceHeightUnits(0) / upi, thickness / upi, int(upi), thickness);
    int logged = 0;
    // At most 20 carvings are listed; those without a current cut do not use up the limit.
    for (const CarvingRecord& r : std::as_const(records)) {
        if (logged >= 20)
            break;
        const Cut* cut = r.carving->currentCut;
        if (!cut)
            continue;
        ++logged;
        const double after = double(cut->depth);
        qDebug("paste:   %-18s depth %7.1f -> %7.1f units (%.4f -> %.4f in)%s  feather %d -> %d",
               qPrintable(r.carving->name.left(18)), r.depth, after, r.depth / sourceUpi, after / upi,
               after > thickness ? "  DEEPER THAN THE BOARD" : "", r.feather, r.carving->feather);
    }
}

// Uses the same encoding as the clipboard but keeps the bytes local, so what the user copied
// earlier survives. The copies stay on their own board, hence no unit conversion.
void BoardEditor::editDuplicate()
{
    Board* board = selBoard;
    if (!board || board->numSelected() == 0)
        return;
    const int face = selFaceIndex;
    if (!onPastableFace(board, face))
        return;
    int skipped = 0;
    const QList<CarvingNode*> nodes = copyableNodes(board, face, &skipped);
    if (skipped)
        warnSkipped();
    if (nodes.isEmpty())
        return;
    Undo* history = board->undoHistory();
    if (history)
        history->checkPoint(tr("Duplicate"));
    const QByteArray bytes = CarvingDrag::encode(withMembers(nodes));
    // The originals have to be deselected before decoding, since the loop below gathers the copies
    // by selected state and would move the originals too.
    board->clearSelected(face);
    if (!CarvingDrag::decodeBytes(bytes, board, face, nullptr))
        return;
    // The copies arrive selected: a quarter inch right and down of their originals.
    const double d = 0.25 * board->unitsPerInch();
    QList<Carving*> copies;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        if (c->selected || c->groupSelected())
            copies.append(c);
    }
    // At 1000 units per inch d is 250 units, applied on both axes.
    Carving::offset(copies, d, d);
    board->renderInBackground(true);
    update(true);
}

void BoardEditor::editDelete()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return;
    actionBoard = selBoard;
    actionFace = selFaceIndex;
    // While a text or number field has the focus, Delete belongs to that field and must not take
    // carvings.
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) || qobject_cast<QTextEdit*>(focus) ||
        qobject_cast<QPlainTextEdit*>(focus)) {
        qDebug("BoardWin::editDelete: ignored -- focus is in %s", focus->metaObject()->className());
        return;
    }
    const int n = countSelectedCarvings(selBoard->rootList(selFaceIndex));
    qDebug("BoardWin::editDelete: deleting %d selected carving(s)", n);
    if (n >= 3) {
        EditorHost* h = EditorHost::instance();
        // The answer is an index into the button list, so only 0 deletes. Without a host it is 1,
        // and a bulk delete is dropped instead of running unasked.
        const int answer = h ? h->message(1, 95, QString::number(n), {tr("Delete"), tr("Cancel")}, 1, 1) : 1;
        if (answer != 0) {
            qDebug("BoardWin::editDelete: user cancelled the bulk delete");
            return;
        }
    }
    doAction(ActionDelete, tr("Delete"));
}

// Goes straight to doAction, without the focus test and the question of editDelete.
void BoardEditor::menuDelete()
{
    doAction(ActionDelete, tr("Delete"));
}

// Goes through editDelete, so the focus test and the question apply here too.
void BoardEditor::deleteSelection()
{
    editDelete();
}
