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
// Raises a line of the front face to a value where it is lower (owner 0):
// for side 1 or 4 column W - 1 - index or index, else row H - 1 - index
// (side 5) or index, all in units; a line off the face changes nothing.
void extrudeLine(Board& board, int side, int index, int value);
// Extrudes the outline of every visible cut-out carving of a face that can
// be cut: each column the path passes is raised to 16 x the lowest row the
// path reached in it.
void renderSurface(Board& board, int face);
} // namespace EdgeRender
