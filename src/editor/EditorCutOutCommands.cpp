// The selection commands the main window's cut-out, outline, pattern and
// boolean actions call on the active view.
#include "editor/BoardEditor.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingPathOps.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "paths/SmPath.h"

#include <QPoint>
#include <QPointF>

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

    const QList<Carving*> traced = selectedOf(board, face);
    board->clearSelected();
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
        outline->setRegion(true);
        outline->setFeather(int(upi * 0.125));
        if (outline->currentCut)
            outline->currentCut->setFullDepth(true);
        addCutoutTabs(outline, t, upi * clearance);
        t->remove(true);
        outline->setSelected(false, false);
    }
    for (Carving* c : sources)
        c->setFeather(0);
    BoardCarving::autoOptimizeCarvings(board, sources, actionFace);
    board->renderInBackground(true);
    update(false);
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
    if (!(factor > 0) || carvings.isEmpty())
        return false;
    GroupBox box;
    for (Carving* c : carvings)
        if (c)
            box.add(c);
    if (box.carvings.isEmpty())
        return false;
    box.refreshBounds();
    // The footprint is the sum of the carvings' own extents.
    const auto sums = [&box](double* w, double* h) {
        *w = *h = 0;
        for (Carving* c : std::as_const(box.carvings)) {
            double x = 0, y = 0, cw = 0, ch = 0;
            c->dimensions(&x, &y, &cw, &ch);
            *w += cw;
            *h += ch;
        }
    };
    double w0 = 0, h0 = 0;
    sums(&w0, &h0);
    if (w0 <= 0 || h0 <= 0)
        return false;
    const double targetW = factor * w0, targetH = factor * h0;
    double previous = 1e30;
    bool result = false;
    for (int step = 0; step < 200; ++step) {
        double w = 0, h = 0;
        sums(&w, &h);
        if (w <= 0 || h <= 0)
            return result;
        const double e = std::fabs(targetW - w) / targetW + std::fabs(targetH - h) / targetH;
        if (e <= 1e-4)
            return true;
        if (e > previous - 1e-7)
            return result;
        previous = e;
        const double rw = targetW / w, rh = targetH / h;
        double r = std::fabs(rh - 1) > std::fabs(rw - 1) ? rh : rw;
        r = std::clamp(r, 0.98, 1.02);
        box.refreshBounds();
        box.initScale(135, box.left, box.top);
        const double fixedX = box.anchorX, fixedY = box.anchorY;
        const Dim oldX = box.right, oldY = box.bottom;
        const Dim newX = Dim(std::trunc((double(oldX) - fixedX) * r + fixedX + 0.5));
        const Dim newY = Dim(std::trunc((double(oldY) - fixedY) * r + fixedY + 0.5));
        if (std::fabs(double(newX) - double(oldX)) < 0.01 && std::fabs(double(newY) - double(oldY)) < 0.01)
            return result;
        if (!box.scale(oldX, oldY, newX, newY, false, undo, nullptr))
            return result;
        result = true;
    }
    return result;
}
