// Edits that settle carvings right after they arrive on a board: turning
// placed carvings to a turned view, duplicating through the clipboard payload
// and bringing a pasted centre-locked design back onto the centre line.
#include "board/Board.h"
#include "board/CarvingDrag.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingRotate.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Lengths within a hundredth of a unit count as equal, which absorbs floating-point noise.
bool sameDim(double a, double b)
{
    return std::fabs(a - b) < 0.01;
}

// The carvings of the nodes, groups walked into, in tree order.
void carvingsOf(const QList<CarvingNode*>& nodes, QList<Carving*>& out)
{
    for (CarvingNode* n : nodes) {
        if (auto* c = dynamic_cast<Carving*>(n))
            out.append(c);
        else if (auto* g = dynamic_cast<CarvingGroup*>(n))
            carvingsOf(g->children, out);
    }
}

// An array copy follows the centring of its array source.
const Carving* centringSource(const Carving* c)
{
    // Follows copies of copies until it reaches a carving that is no linked copy or has no source.
    while (c->mirrorType() == Carving::LinkedCopy && c->mirrorSource())
        c = c->mirrorSource();
    return c;
}

bool centreLocked(const Carving* c)
{
    const Carving* s = centringSource(c);
    return s->hCentered || s->vCentered;
}

} // namespace

// Turns the supported carving types together against the view's spin; other types and null entries
// stay as they are.
void Board::orientPlaced(const QList<Carving*>& placed)
{
    if (viewSpin == 0 || placed.isEmpty())
        return;
    QList<Carving*> turned;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (Carving* c : placed) {
        if (!c)
            continue;
        const int type = c->carvingType();
        if (type != Carving::PatternCarving && type != Carving::VectorOutline &&
            type != Carving::OvalOutline && type != Carving::PathCarving)
            continue;
        int x = 0, y = 0, w = 0, h = 0;
        c->dimensionsRounded(&x, &y, &w, &h);
        // Grows one box around all of them. Its middle is the shared pivot, so the carvings keep
        // their arrangement: boxes from 0 to 10 and from 20 to 40 turn about x = 20.
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + w);
        y1 = std::max(y1, y + h);
        turned.append(c);
    }
    if (turned.isEmpty())
        return;
    {
        CarvingRotate rotate(turned, TykMath::Point2d((x0 + x1) / 2.0, (y0 + y1) / 2.0));
        // The spin is in degrees and the rotation in radians with the opposite sign, so a spin of
        // 90 turns by minus half pi.
        rotate.rotateTo(-double(viewSpin) * M_PI / 180.0);
    }
    qDebug("viewSpin %.1f: turned %d placed carving(s) to match the view", double(viewSpin),
           int(turned.size()));
}

Carving* Board::duplicateCarving(Carving* carving, int face)
{
    if (!carving || face < 0 || face >= FaceCount)
        return nullptr;
    // The root count tells whether decoding really added something; without that check the last
    // root could be an older node mistaken for the duplicate.
    const qsizetype before = rootList(face).size();
    const QByteArray bytes = CarvingDrag::encode({carving});
    if (!CarvingDrag::decodeBytes(bytes, this, face, nullptr))
        return nullptr;
    const QList<CarvingNode*>& roots = rootList(face);
    if (roots.size() <= before)
        return nullptr;
    // Gives null if the last root is a group rather than a carving.
    return dynamic_cast<Carving*>(roots.last());
}

// Measures how far one centre-locked carving has to move and shifts the rest of the paste by the
// same amount. False means nothing was moved beyond sameDim's tolerance.
bool Board::recenterPasted(const QList<CarvingNode*>& pasted, int face)
{
    if (face < 0 || face >= FaceCount)
        return false;
    QList<Carving*> all;
    carvingsOf(pasted, all);
    QList<Carving*> collected;
    Carving* anchor = nullptr;
    for (Carving* c : std::as_const(all)) {
        // Carvings with a mirror source are left out, so neither the shift nor the updates below
        // are applied to them directly.
        if (c->mirrorSource() || collected.contains(c))
            continue;
        collected.append(c);
        if (!anchor && centreLocked(c))
            anchor = c;
    }
    if (!anchor)
        return false;
    Vertex* first = anchor->first(Vertex::OutlinePoint);
    if (!first)
        return false;

    const Carving* lock = centringSource(anchor);
    // A hundredth of an inch, but at least 2 units: 1000 units per inch allow 10, and 100 allow 2.
    const double tolerance = std::max(2.0, 0.01 * double(unitsPerInch()));
    Dim x, y, w, h;
    anchor->dimensionsExact(&x, &y, &w, &h);
    // Each direction is tested only if it is locked; a design centred horizontally may sit at any
    // height.
    const bool offH =
        lock->hCentered && std::fabs(double(x) + double(w) / 2 - faceWidth(face) / 2) > tolerance;
    const bool offV =
        lock->vCentered && std::fabs(double(y) + double(h) / 2 - faceHeight(face) / 2) > tolerance;
    if (!offH && !offV)
        return false;

    // The vertex is read before and after recentring, and the difference is the shift for
    // everything else.
    const double fx = first->ConsPoint::x, fy = first->ConsPoint::y;
    anchor->recenter();
    const double dx = first->ConsPoint::x - fx, dy = first->ConsPoint::y - fy;
    if (sameDim(dx, 0) && sameDim(dy, 0))
        return false;
    const double upi = double(unitsPerInch());
    qDebug("paste: design arrived off this board's centre line; moved by (%.3f, %.3f) in", dx / upi,
           dy / upi);

    // The anchor is skipped because recenter has already moved it; a second shift would carry it
    // past the centre.
    for (Carving* c : std::as_const(collected))
        if (c != anchor)
            c->offset(dx, dy, true);
    // Tabs are moved separately, and here the anchor's are included.
    for (Carving* c : std::as_const(collected))
        if (c->currentCut)
            c->currentCut->translateTabs(dx, dy);
    // Other locked carvings are centred on their own after the shift, in case they were not
    // aligned with the anchor.
    for (Carving* c : std::as_const(collected))
        if (c != anchor && centreLocked(c))
            c->recenter();
    // Updates come last, once outlines and tabs have reached their final places.
    for (Carving* c : std::as_const(collected))
        c->updateCarving(0);
    return true;
}
