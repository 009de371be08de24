// Laser dithering: a laser burns dots, not depth, so a grey relief is turned
// into an on/off dot pattern, either as a raster of tones in 0..1 (the
// preview overlay) or in place in a face's z map (a laser raster group).
#pragma once

#include "board/Board.h"

#include <QList>

class Bit;
class Carving;

// The dither kinds of a carving, as its dither menu lists them.
enum DitherKind {
    DitherRaster = 0,
    DitherFloydSteinberg = 1,
    DitherAtkinson = 2,
    DitherBayer = 3,
    DitherBurkes = 4,
    DitherStucki = 5,
    DitherSierra = 6,
    DitherJarvis = 7,
    DitherHalftone = 8,
};

// Fills out (width x height bytes, 1 on, 0 off) from a row-major raster of
// tones in 0..1. The error-diffusion kinds change the raster as they go;
// the ordered kinds and the plain threshold leave it alone.
void ditherRaster(float* values, int width, int height, int kind, unsigned char* out);

namespace LaserDither {

// What one group's dither did, for the log and the tests.
struct Result {
    long count = 0; // member cells
    long lit = 0;   // member cells left at the mark depth
    double maxDepth = 0;
    double scale = 1;  // the dot density asked for
    bool flat = false; // the tone was flat and levelled to the bit's power
    bool ran = false;
};

// Dithers the member cells of the rectangle [x0, x1) x [y0, y1) (board
// units) of a face's z map: each becomes the group's mark depth or 0. A
// relief without tone is first levelled to the group bit's power, so that
// the dot density follows it. Kind 0 (Raster) leaves the relief alone.
Result ditherGroup(Board& board, Board::Face face, int x0, int y0, int x1, int y1,
                   const QList<Carving*>& members, Bit* groupBit, int featherDepth);

} // namespace LaserDither
