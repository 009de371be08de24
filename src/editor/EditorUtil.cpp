/*
 * Answers small questions about carvings and vertices for the editor's tools. The pointer lookups
 * pass null through, while the outline and text helpers need a valid argument. Apart from
 * selectNearestCut, which moves a carving's current cut, the functions only read.
 */
#include "editor/EditorUtil.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "constraints/Vertex.h"
#include "patterns/Pattern.h"

namespace EditorUtil {

Carving* carvingOf(const Vertex* v)
{
    return v && v->carving ? static_cast<Carving*>(v->carving) : nullptr;
}

Board* boardOf(const Carving* c)
{
    return c ? static_cast<Board*>(c->board()) : nullptr;
}

Vertex* nextOutline(const Vertex* v)
{
    Vertex* prev = nullptr;
    Vertex* next = nullptr;
    v->findPeers(&prev, &next);
    return next;
}

bool isTextCarving(const Carving* c)
{
    const Pattern::Data* body = c->pattern.body;
    return c->carvingType() == Carving::PatternCarving && body && body->text && !body->text->isEmpty();
}

QList<Carving*> selectedCarvings(Board* board, int face)
{
    QList<Carving*> out;
    if (!board || face < 0 || face > 5)
        return out;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true)) {
        auto* c = static_cast<Carving*>(n);
        // A carving inside a selected group counts even when its own flag is off, so testing
        // selected alone would miss group members.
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
    // The earlier cut is kept for comparison: a point nearest to the cut that is already current
    // returns false, so callers can tell a real change from a repeated press.
    Cut* before = carving->currentCut;
    carving->selectCut(distance);
    return carving->currentCut != before;
}

} // namespace EditorUtil
