// The primitive cuts carvings make into a face's maps: a bit set down at a
// point (at full or at the working resolution), a round plunge, a keyhole,
// and an edge profile laid across an edge of the top face. Coordinates are
// board units of the face; every write goes to the working cell holding the
// unit and stays inside the grid. Apart from a point rout with a negative
// depth, a tool only deepens a cell, and gives it the caller's owner value.
#pragma once

class Bit;
class Board;

namespace RasterTools {
// Depths in board units except routScaled's, which is in z units.
void rout(Board& board, int x, int y, int depth, int owner, Bit* bit, int face);
void routScaled(Board& board, int x, int y, int zDepth, int owner, Bit* bit, int face);
void edgeRout(Board& board, int first, int end, int depth, Bit* bit, int edge, int inset, int owner);
void drill(Board& board, int x, int y, int depth, int radius, int owner, int face);
void keyhole(Board& board, int x1, int y1, Bit* entryBit, int x2, int y2, Bit* slotBit, int depth, int owner,
             int face);
} // namespace RasterTools
