#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "constraints/Vertex.h"

namespace EditorUtil {

QList<Carving*> selectedCarvings(Board* board, int face)
{
    QList<Carving*> out;
    if (!board || face < 0 || face > 5)
        return out;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        if (c->selected || c->groupSelected())
            out.append(c);
    }
    return out;
}

int outlineCount(const Carving* carving)
{
    int n = 0;
    for (const Vertex* v : carving->vertices())
        n += v->vertexType == Vertex::OutlinePoint;
    return n;
}

bool selectNearestCut(Carving* carving, double x, double y)
{
    if (!carving || !carving->canDecorate())
        return false;
    const int type = carving->carvingType();
    if (type != Carving::VectorOutline && type != Carving::OvalOutline && type != Carving::Union)
        return false;
    int distance = 0;
    if (!carving->closest(x, y, &distance))
        return false;
    Cut* before = carving->currentCut;
    carving->selectCut(distance);
    return carving->currentCut != before;
}

} // namespace EditorUtil
