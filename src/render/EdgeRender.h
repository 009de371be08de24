// The four edge faces of a board, derived from the front and back faces: an
// ordinary board's side is open where the carving from either side reaches
// the edge; a CO2 car's side holds, for every height, how far in from the
// edge its material starts.
#pragma once

class Board;

namespace EdgeRender {
// Side numbers name a line of the front or back grid and its walk: 0 a row
// from column 0, 1 a row from the last column, 2 a column from row 0, 3 a
// column from the last row; the index names the row or column (units).
void renderEdge(Board& board, int edge, int frontSide, int frontIndex, int backSide, int backIndex);
// The four edges as a render builds them after the through-mask.
void renderEdges(Board& board);
} // namespace EdgeRender
