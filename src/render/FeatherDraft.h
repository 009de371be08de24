// The wall shaping of a face render: feathering (a ramp along a carving's
// outline, outside or inside it), draft (walls capped under a cone so they
// slope), the lift of a raster group above the board surface before the
// roughing pass, and a letter print of a z map rectangle for debugging.
// Everything works on the face's z and owner maps as the walk left them.
#pragma once

#include <QString>

class Board;
class Carving;

namespace FeatherDraft {

// Feathers one carving on its face: width in board units, depth in z units
// (sixteenths), flip for inner feathering. An inclusive clip above the
// carving stops outer feathering. Picks the smooth or the legacy method
// (HB_OLD_FEATHER) and records a capture file when HB_FEATHER_CAPTURE names
// a folder.
void feather(Board& board, Carving* carving, int width, int depth, bool flip);
// The distance-field method; a width below the working factor falls back
// to the legacy method.
void featherSmooth(Board& board, Carving* carving, int width, int depth, bool flip);
// The kernel-per-edge-point method.
void featherLegacy(Board& board, Carving* carving, int width, int depth, bool flip);
// Runs a method and writes its input and output into a capture file in the
// folder ("FCAP0001", see FeatherCapture in the tests for its layout).
void featherCapture(Board& board, Carving* carving, int width, int depth, bool flip, const char* folder,
                    bool smooth);

// The draft multiplier of a draft level (0 for level 0).
double draftMultiplier(int level);
// Caps the cells around the carving's wall feet under a cone.
void doDraft(Board& board, Carving* carving, int level);

// Lifts every carved cell of [x0, x1) x [y0, y1) by 0.04 inch, grows a fringe
// of at most `reach` board units around the lifted area and trims it; the
// lift in z units.
int featherAboveBoard(Board& board, int face, int x0, int y0, int x1, int y1, int reach);

// Prints a rectangle of the face's z map as letters to the debug log and
// returns the text.
QString showData(const Board& board, const char* label, int face, int x, int y, int width, int height);

} // namespace FeatherDraft
