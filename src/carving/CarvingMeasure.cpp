/*
 * Compares lengths through Dim, so that sameLength() follows Dim's own equality and not
 * DimTolerance, and records toggles, which are dropped when the carving has no board or history.
 */
#include "carving/CarvingMeasure.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"

#include "constraints/Vertex.h"
#include "core/Dim.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

bool CarvingMeasure::sameLength(double a, double b)
{
    return Dim(a).isEqual(Dim(b));
}

double CarvingMeasure::along(const Vertex* v, bool horizontal)
{
    return horizontal ? v->ConsPoint::x : v->ConsPoint::y;
}

void CarvingMeasure::recordToggle(Carving* c, int code)
{
    Undo* history = c->board() ? c->board()->undoHistory() : nullptr;
    if (history)
        history->add(new UndoEvent(c, code), true);
}
