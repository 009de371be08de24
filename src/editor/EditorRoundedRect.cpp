// The capture and fixup of rounded rectangles around a group scale.
#include "editor/BoardEditor.h"

#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/RoundedRect.h"
#include "constraints/Vertex.h"

QHash<Carving*, double> BoardEditor::captureRoundedRectRadii() const
{
    QHash<Carving*, double> radii;
    for (Carving* c : EditorUtil::selectedCarvings(selBoard, selFaceIndex)) {
        if (!isRoundedRect(c))
            continue;
        Vertex* l1 = nullptr;
        int outline = 0;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint && outline++ == 1)
                l1 = v;
        const double r = l1 ? l1->radius() : 0;
        if (!EditorUtil::dimEqual(r, 0) && r > 0)
            radii.insert(c, r);
    }
    return radii;
}

void BoardEditor::applyRoundedRectFixup(const QHash<Carving*, double>& radii)
{
    for (Carving* c : EditorUtil::selectedCarvings(selBoard, selFaceIndex)) {
        // The kind comes from the first corner arc (L1): L0 starts a straight
        // edge and never carries the reversed-arc flag.
        QList<Vertex*> outline;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                outline.append(v);
        const bool rounded = c->vertices().size() < 4 || (outline.size() > 1 && outline[1]->isArcReversed());
        const auto* b = static_cast<const Board*>(c->board());
        const double upi = b ? double(b->unitsPerInch()) : 128.0;
        const double fallback = upi * cornerRadius[rounded ? 0 : 1];
        rrRefit(c, radii.value(c, -1.0), fallback);
    }
}
