// Allocation of a face's working grids.
#include "board/FaceGrid.h"

#include <limits>

bool FaceGrid::allocate(int columns, int rows)
{
    clear();
    if (columns <= 0 || rows <= 0 || static_cast<qint64>(columns) * rows > std::numeric_limits<int>::max())
        return false;
    const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    // calloc hands out zeroed pages without touching them, so an
    // overcommitted system does not kill the program for a block it never uses.
    z.reset(static_cast<float*>(std::calloc(cells, sizeof(float))));
    owner.reset(static_cast<quint16*>(std::calloc(cells, sizeof(quint16))));
    if (!z || !owner) {
        clear();
        return false;
    }
    _columns = columns;
    _rows = rows;
    return true;
}

void FaceGrid::clear()
{
    z.reset();
    owner.reset();
    _columns = 0;
    _rows = 0;
}
