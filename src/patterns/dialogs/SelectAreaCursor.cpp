// Maps the parts of a selection rectangle to the shared cursors.
#include "patterns/dialogs/SelectAreaCursor.h"

#include "widgets/Cursors.h"

QCursor* SelectAreaCursor::cursor(const SelectArea::Hit& hit)
{
    switch (hit.cursor()) {
    case SelectArea::Hit::FDiag: return fDiagCursor;
    case SelectArea::Hit::BDiag: return bDiagCursor;
    case SelectArea::Hit::Horizontal: return horCursor;
    case SelectArea::Hit::Vertical: return verCursor;
    default: return vertexCursor;
    }
}
