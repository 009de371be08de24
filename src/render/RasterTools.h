// The primitive cuts carvings make into a face's maps: a bit set down at a
// point (at full or at the working resolution), a round plunge, a keyhole,
// and an edge profile laid across an edge of the top face. Coordinates are
// board units of the face; every write goes to the working cell holding the
// unit and stays inside the grid. Apart from a point rout with a negative
// depth, a tool only deepens a cell, and gives it the caller's owner value.
#pragma once

class Bit;
class Board;
class Carving;

namespace RasterTools {
// Depths in board units except routScaled's, which is in z units.
void rout(Board& board, int x, int y, int depth, int owner, Bit* bit, int face);
void routScaled(Board& board, int x, int y, int zDepth, int owner, Bit* bit, int face);
void edgeRout(Board& board, int first, int end, int depth, Bit* bit, int edge, int inset, int owner);
void drill(Board& board, int x, int y, int depth, int radius, int owner, int face);
void keyhole(Board& board, int x1, int y1, Bit* entryBit, int x2, int y2, Bit* slotBit, int depth, int owner,
             int face);
// Cuts away (z -1, owner the carving's render index, the opposite face's
// mirrored cell -1 too) the piece a cut-out removes: inside or outside its
// outline; an open outline that spans the face counts by which side of it a
// cell lies. With a mask and !applyMask it only marks the cells (5); with
// applyMask it cuts only cells still marked 5.
void hidePiece(Board& board, Carving* carving, bool inside, unsigned char* mask, bool applyMask);
} // namespace RasterTools
