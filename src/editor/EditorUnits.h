// Board units per inch and per measuring unit as the editor's tools use
// them: never 0, so that a board without a resolution still divides.
#pragma once

#include "board/Board.h"

namespace EditorUnits {

inline double perInch(const Board* b)
{
    const double u = b ? b->unitsPerInch() : 0;
    return u > 0 ? u : 1.0;
}

// Per inch or per centimetre, as the board measures.
inline double perMeasure(const Board* b)
{
    return b && b->upm > 0 ? b->upm : perInch(b);
}

} // namespace EditorUnits
