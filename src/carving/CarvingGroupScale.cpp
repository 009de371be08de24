// A group's carvings as one figure: the leaves below it, and scaling them
// together about the group's centre.
#include "carving/CarvingGroup.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "carving/CarvingHost.h"

#include "core/Dim.h"

#include <QPointF>

#include <cmath>

QList<Carving*> CarvingGroup::leafCarvings() const
{
    QList<Carving*> out;
    for (CarvingNode* child : children) {
        // Any node that is not a carving is taken for a group, so no other kind may stand in the
        // tree.
        if (child->type == CarvingNodeType)
            out.append(static_cast<Carving*>(child));
        else
            out += static_cast<CarvingGroup*>(child)->leafCarvings();
    }
    return out;
}

bool CarvingGroup::scaleDimension(bool byWidth, double target)
{
    const QList<Carving*> leaves = leafCarvings();
    if (Dim(target).isEqual(0.0) || target < 0 || leaves.isEmpty())
        return false;
    Dim x, y, w, h;
    Carving::dimensions(leaves, &x, &y, &w, &h);
    const double d = byWidth ? w : h;
    if (!(d > 0))
        return false;
    const double s = target / d;
    // Already at the target: true, with nothing written to the history.
    if (std::fabs(s - 1) < 1e-9)
        return true;
    const double gx = x + w / 2, gy = y + h / 2;
    // Noted before scaling, since afterwards the old places are lost.
    QList<QPointF> centres;
    for (Carving* c : leaves) {
        double cx = 0, cy = 0, cw = 0, ch = 0;
        c->dimensions(&cx, &cy, &cw, &ch);
        centres.append(QPointF(cx + cw / 2, cy + ch / 2));
    }
    Undo* history = _board ? _board->undoHistory() : nullptr;
    const bool scaled = CarvingHost::scale(leaves, s, history);
    if (scaled) {
        for (qsizetype i = 0; i < leaves.size(); ++i) {
            Carving* c = leaves[i];
            double cx = 0, cy = 0, cw = 0, ch = 0;
            c->dimensions(&cx, &cy, &cw, &ch);
            // Each centre keeps its scaled distance from the group's centre: with gx 100 and
            // factor 0.5, a centre at 140 belongs at 120. If it landed at 118.4, the error of 1.6
            // is rounded to a move of 2; errors under one unit on both axes are left.
            const double wantX = (centres[i].x() - gx) * s + gx, wantY = (centres[i].y() - gy) * s + gy;
            const double ex = wantX - (cx + cw / 2), ey = wantY - (cy + ch / 2);
            if (std::fabs(ex) >= 1 || std::fabs(ey) >= 1)
                Vertex::offset(c->vertices(), D<double>(std::round(ex), std::round(ey)), false, false);
        }
    }
    for (Carving* c : leaves) {
        // Centring is read from the source of a linked copy, so that is the one centred again,
        // after the shifts above that could have moved it.
        Carving* owner = c;
        while (owner->mirrorSource() && owner->mirrorType() == Carving::LinkedCopy)
            owner = owner->mirrorSource();
        if (owner->hCentered || owner->vCentered)
            owner->recenter();
    }
    return scaled;
}
