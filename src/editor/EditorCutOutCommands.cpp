// The selection commands the main window's cut-out, outline, pattern and
// boolean actions call on the active view.
#include "editor/BoardEditor.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingPathOps.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "editor/EditorHost.h"
#include "paths/SmPath.h"

#include <QPoint>
#include <QPointF>
#include <QStringList>

#include <utility>

#include <algorithm>
#include <cmath>

namespace {

// The selected carvings (not groups) of the face, depth-first.
QList<Carving*> selectedOf(Board* board, int face)
{
    QList<Carving*> out;
    if (!board || face < 0 || face >= Board::FaceCount)
        return out;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        out.append(static_cast<Carving*>(n));
    return out;
}

// The carvings of a face, depth-first through groups.
QList<Carving*> carvingsOf(Board* board, int face)
{
    QList<Carving*> out;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        out.append(static_cast<Carving*>(n));
    return out;
}

// The board's whole units per inch.
int wholeUpi(const Board* board)
{
    return int(std::lround(board->unitsPerInch()));
}

// Takes out the corners of an outline that repeat the one before them (an
// offset can leave one where two pieces of the grown outline meet): a saved
// project would otherwise ask about them each time it is opened.
void dropRepeatedCorners(Carving* c)
{
    const qsizetype needed = (c->closed || c->autoClose) ? 4 : 3;
    Vertex* previous = nullptr;
    const QList<Vertex*> corners = c->vertices();
    for (Vertex* v : corners) {
        if (v->vertexType != Vertex::OutlinePoint)
            continue;
        if (previous && c->vertices().size() > needed && Dim(v->x()).isEqual(previous->x()) &&
            Dim(v->y()).isEqual(previous->y()) && v->remove(true, true, true))
            continue;
        previous = v;
    }
}

// The library's cutting bits (ballnose and end mills) that reach `inches`,
// those of the kind of `like` first, each group nearest to its width first.
QList<Bit*> bitsReaching(const Bit* like, double inches)
{
    const int kind = like ? like->description.toolType : Bit::Ballnose;
    const double width = like ? like->width() : 0.125;
    auto cutting = [](int type) {
        return type == Bit::Ballnose || type == Bit::TaperedBallnose || type == Bit::Endmill ||
               type == Bit::RadiusedEndmill;
    };
    QList<Bit*> found;
    if (BitManager* bits = BitManager::getInstance())
        for (Bit* b : bits->getBitList(Bit::Carve, 0, 1e9f, float(inches)))
            if (b != like && cutting(b->description.toolType))
                found.append(b);
    std::stable_sort(found.begin(), found.end(), [kind, width](const Bit* a, const Bit* b) {
        const bool sameA = a->description.toolType == kind, sameB = b->description.toolType == kind;
        if (sameA != sameB)
            return sameA;
        return std::fabs(a->width() - width) < std::fabs(b->width() - width);
    });
    return found;
}

// Gives a cut that goes through the board a bit that reaches that deep: its
// own (the board's carving bit without one) when it does, else the library's
// bit of the same kind nearest in width, then of another cutting kind. On the
// newer machines a relief is roughed first, and the roughing bit bounds its
// depth too: one that falls short is replaced the same way (with undo, in
// the caller's step). False, with the bits as they were, when no bit of the
// library reaches.
bool reachThrough(Board* board, Cut* cut)
{
    if (cut->validateMaxDepth())
        return true;
    // What the depth limit allows beyond the bit's own reach.
    const double needed = cut->depth.value() / board->unitsPerInch() - 0.027;
    Bit* const rough = board->roughBit();
    if (board->isTarvishFamily() && rough && rough->maxDepth() < needed) {
        const QList<Bit*> deeper = bitsReaching(rough, needed);
        if (!deeper.isEmpty()) {
            if (Undo* history = board->undoHistory())
                history->add(new UndoEv2<Bit*, Bit*>(board, Board::RoughBitEvent, deeper.first(), rough), true);
            board->setRoughBit(deeper.first(), false);
        }
    }
    Bit* const before = cut->bit;
    const QList<Bit*> candidates = bitsReaching(before ? before : board->patternBit(), needed);
    if (!cut->validateMaxDepth())
        for (Bit* b : candidates) {
            cut->setBit(b);
            if (cut->validateMaxDepth())
                return true;
        }
    if (cut->validateMaxDepth())
        return true;
    cut->setBit(before);
    if (board->roughBit() != rough) {
        if (Undo* history = board->undoHistory())
            history->add(new UndoEv2<Bit*, Bit*>(board, Board::RoughBitEvent, rough, board->roughBit()), true);
        board->setRoughBit(rough, false);
    }
    return false;
}

} // namespace

int BoardEditor::cutoutTabSize(const Board* board)
{
    const int upi = wholeUpi(board);
    const int size = 16 * (upi / (board->isMetric() ? 50 : 128));
    if (size > 0)
        return size;
    // Boards of fewer units per inch would get tabs of no size: an eighth
    // of an inch instead.
    return std::max(1, int(std::lround(upi / 8.0)));
}

double BoardEditor::cutoutClearance(const QList<Carving*>& carvings)
{
    double widest = 0;
    for (Carving* c : carvings) {
        Cut* cut = c->defaultCut ? c->defaultCut : c->currentCut;
        if (cut && cut->bit)
            widest = std::max(widest, double(cut->bit->width()));
    }
    return widest > 0 ? 1.5 * widest + 0.15 : 0.3375;
}

void BoardEditor::vectorize()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return;
    actionBoard = selBoard;
    actionFace = selFaceIndex;
    vectorizeHoles = true;
    doAction(ActionVectorize, QStringLiteral("Vectorize"));
    vectorizeHoles = false;
}

bool BoardEditor::selectionHasCutout() const
{
    if (!selBoard || selBoard->numSelected() == 0)
        return false;
    for (Carving* c : selectedOf(selBoard, selFaceIndex))
        if (c->cutOut)
            return true;
    return false;
}

bool BoardEditor::removeSelectedCutout()
{
    if (!selBoard || selBoard->numSelected() == 0)
        return false;
    if (Undo* history = selBoard->undoHistory())
        history->checkPoint(QStringLiteral("Remove Cutout"));
    bool changed = false;
    for (Carving* c : selectedOf(selBoard, selFaceIndex))
        if (c->cutOut && c->setCutOut(false))
            changed = true;
    if (changed) {
        selBoard->renderInBackground(true);
        update(false);
    }
    return changed;
}


void BoardEditor::cutOutCarving(Carving* carving)
{
    if (!carving)
        return;
    auto* board = dynamic_cast<Board*>(carving->board());
    if (!board)
        return;
    if (selBoard && selFaceIndex >= 0 && selFaceIndex < Board::FaceCount)
        selBoard->clearSelected(selFaceIndex);
    board->clearSelected(carving->face());
    carving->setSelected(true, false);
    selBoard = board;
    selFaceIndex = carving->face();
    selSerial = -1;
    carvingCutout();
    board->clearSelected(carving->face());
    selSerial = -1;
    update(true);
}

void BoardEditor::carvingCutout()
{
    if (!hasSelection())
        return;
    actionBoard = selBoard;
    actionFace = selFaceIndex;
    Board* board = selBoard;
    const int face = selFaceIndex;
    const QList<Carving*> sources = selectedOf(board, face);
    if (sources.isEmpty())
        return;
    const double clearance = cutoutClearance(sources);
    const int upi = wholeUpi(board);
    if (Undo* history = board->undoHistory())
        history->checkPoint(QStringLiteral("Carving Cutout"));
    if (!doAction(ActionVectorize, QString()))
        return;
    // The tracing asked for a render, which reads what the steps below edit.
    board->settleRendersForEdit();

    const QList<Carving*> traced = selectedOf(board, face);
    board->clearSelected();
    const QList<Carving*> present = carvingsOf(board, face);
    QStringList tooDeep;
    CarvingPathOps* ops = CarvingPathOps::instance();
    for (Carving* t : traced) {
        // The offset tool adds its figure to the face: the one new carving.
        const QList<Carving*> before = carvingsOf(board, face);
        Carving* outline = nullptr;
        if (ops && ops->offsetCarving(t, -(clearance * upi), 0))
            for (Carving* c : carvingsOf(board, face))
                if (!before.contains(c)) {
                    outline = c;
                    break;
                }
        if (!outline) {
            t->remove(true);
            continue;
        }
        dropRepeatedCorners(outline);
        outline->setRegion(true);
        outline->setFeather(int(upi * 0.125));
        // Through the board, as "Pierced" cuts: the flag alone leaves the
        // region at the depth a new region gets, a groove the tabs cannot hold.
        if (Cut* cut = outline->currentCut) {
            cut->setFullDepth(true);
            cut->setDepth(Dim(board->faceDepthUnits(0) + 1));
            if (!reachThrough(board, cut)) {
                const Bit* bit = cut->bit ? cut->bit : board->patternBit();
                tooDeep << tr("\"%1\" needs %2 in, deeper than the %3 bit reaches (%4 in)")
                               .arg(outline->name)
                               .arg(cut->depth.value() / board->unitsPerInch(), 0, 'f', 3)
                               .arg(bit ? bit->description.name : tr("carving"))
                               .arg(bit ? bit->maxDepth() : 0.0, 0, 'f', 3);
            }
        }
        addCutoutTabs(outline, t, upi * clearance);
        t->remove(true);
        outline->setSelected(false, false);
    }
    for (Carving* c : sources)
        c->setFeather(0);
    QList<Carving*> made;
    for (Carving* c : carvingsOf(board, face))
        if (!present.contains(c))
            made.append(c);
    holdTogether(sources, made);
    BoardCarving::autoOptimizeCarvings(board, sources, actionFace);
    board->renderInBackground(true);
    update(false);
    // The message's arguments are separated by colons: the list is one.
    if (!tooDeep.isEmpty())
        if (EditorHost* h = EditorHost::instance())
            h->message(0, 47, tooDeep.join(QLatin1Char('\n')).replace(QLatin1Char(':'), QLatin1Char(' ')),
                       {QStringLiteral("OK")}, 0, 0);
}

void BoardEditor::holdTogether(const QList<Carving*>& sources, const QList<Carving*>& made)
{
    if (sources.isEmpty() || made.isEmpty())
        return;
    Board* board = dynamic_cast<Board*>(sources.first()->board());
    if (!board)
        return;
    const int face = sources.first()->face();
    // The outermost node of each pattern: what a click on it selects.
    QList<CarvingNode*> tops;
    for (Carving* c : sources) {
        CarvingNode* n = c;
        while (n->parent)
            n = n->parent;
        if (!tops.contains(n))
            tops.append(n);
    }
    auto* own = tops.size() == 1 ? dynamic_cast<CarvingGroup*>(tops.first()) : nullptr;
    if (own && (own->operationGroup || dynamic_cast<CarvingVectorGroup*>(own)))
        own = nullptr;
    // In the order of the face's list, so the group keeps the drawing order.
    QList<CarvingNode*> members;
    for (CarvingNode* n : board->rootList(face))
        if (auto* c = dynamic_cast<Carving*>(n); (c && made.contains(c)) || (!own && tops.contains(n)))
            members.append(n);
    CarvingGroup* group = own;
    if (!group) {
        group = new CarvingGroup(board, face, nullptr);
        group->name = sources.size() == 1 ? tr("%1 Cutout").arg(sources.first()->name) : tr("Cutout");
    }
    for (qsizetype i = members.size() - 1; i >= 0; --i)
        members[i]->moveTo(group, nullptr);
    group->setSelected(false, false);
}

void BoardEditor::addCutoutTabs(Carving* outline, Carving* traced, double clearance)
{
    if (!outline)
        return;
    auto* board = dynamic_cast<Board*>(outline->board());
    if (!board)
        return;
    // The extent and the traced outline first: bringing a carving up to
    // date replaces its smooth path, and the one taken here must stay.
    double ox = 0, oy = 0, ow = 0, oh = 0;
    outline->dimensions(&ox, &oy, &ow, &oh);
    const double gx = ox + ow / 2, gy = oy + oh / 2;
    SmPath* inner = nullptr;
    if (traced) {
        traced->smPathStale = true;
        inner = traced->getSmPath();
    }
    outline->smPathStale = true;
    SmPath* path = outline->getSmPath();
    if (!path)
        return;
    const double length = path->preciseLength();
    if (!(length > 0))
        return;
    const int upi = wholeUpi(board);
    const double margin = 0.06 * upi;
    const int size = cutoutTabSize(board);
    const int depth = board->faceDepthUnits(0);
    const double step = 0.01 * length;
    QList<std::pair<QPointF, QPointF>> lines;
    for (int i = 0; i < 8; ++i) {
        const double s = (i + 0.5) * 0.125 * length;
        double px = 0, py = 0, qx = 0, qy = 0;
        double sq = s + step;
        if (sq >= length)
            sq -= length;
        if (path->getPointAtPreciseDistance(s, px, py) < 0 || path->getPointAtPreciseDistance(sq, qx, qy) < 0)
            continue;
        double tx = qx - px, ty = qy - py;
        const double tl = std::hypot(tx, ty);
        if (tl < 1e-6)
            continue;
        tx /= tl;
        ty /= tl;
        double nx = -ty, ny = tx;
        if ((gy - py) * tx - (gx - px) * ty < 0) {
            nx = ty;
            ny = -tx;
        }
        double fx = px + nx * (clearance + margin), fy = py + ny * (clearance + margin);
        if (inner) {
            long curve = -1;
            double dist = 0;
            const QPoint r = inner->nearestPoint(int(px), int(py), &curve, &dist);
            if (curve >= 0) {
                const double rx = r.x() - px, ry = r.y() - py;
                const double rl = std::hypot(rx, ry);
                if (rl > 1e-6) {
                    fx = r.x() + margin * rx / rl;
                    fy = r.y() + margin * ry / rl;
                }
            }
        }
        lines.append({QPointF(fx, fy), QPointF(px - nx * margin, py - ny * margin)});
    }
    // The tab lines are made once every place is known: a new carving on the
    // face may bring the outline's path up to date.
    for (const auto& [inside, outside] : std::as_const(lines)) {
        auto* tab = new Carving(board, outline->face(), Carving::VectorOutline);
        tab->addVertex(inside.x(), inside.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        tab->addVertex(outside.x(), outside.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        if (tab->canPlaceTabs())
            tab->placeTab(size, size, depth, Carving::TabWedge);
        tab->setSelected(false, false);
    }
}

bool BoardEditor::scaleCarvings(const QList<Carving*>& carvings, double factor, Undo* undo)
{
    return BoardWin::GroupBox::scaleCarvings(carvings, factor, undo);
}
