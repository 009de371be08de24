// A mesh falls apart into islands: groups of facets joined through shared
// edges. A cut can leave a piece in several islands (the tips of two legs),
// and the strays go back to another piece before carving.
#pragma once

#include "mesh/StlShape.h"

#include <QList>

// The connected islands of the mesh, in order of their first facet; each
// keeps the mesh's transform and name and its facets in the mesh's order.
// Corners closer than a millionth of the largest extent are one corner;
// facets touching at a single corner stay apart.
QList<StlShape> splitIntoPieces(const StlShape& mesh);
