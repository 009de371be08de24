// The laser preview of a board's front face: an overlay image, one pixel per
// board unit, with brown ink where the laser will mark (grey ink following a
// relief's tone, or dithered dots), and the focus-height field that lets the
// laser follow a carved surface.
#pragma once

#include "board/Board.h"

#include <QList>

class Carving;
class CarvingVectorGroupData;

namespace LaserPreview {

// Solid ink; grey ink is the same colour with the alpha of its strength.
constexpr QRgb Ink = 0xFF28190F;

// Makes the overlay usable for painting: only face 0, outside the compile
// pass, on a board that works with the laser. A new overlay is filled with
// transparent pixels, as is a kept one after a render started. False when
// there is none (including when it cannot be allocated).
bool ensureLaserPreview(Board& board, Board::Face face);

// Paints the reliefs of laser carvings into the overlay: grey ink whose
// strength follows the relief, or (with a dither kind and not grey) the
// relief dithered into dots at the laser's dot pitch.
void buildLaserPreview(Board& board, Board::Face face, int x0, int y0, int x1, int y1,
                       const QList<Carving*>& carvings, int dither, bool grey);

// Paints a laser vector group's region as solid ink (dithered when asked).
void paintLaserRegion(Board& board, Board::Face face, CarvingVectorGroupData* data, int dither, bool grey);

// The focus heights (sixteenths, new[]-allocated, width x height, owned by
// the caller) over a rectangle from a face's working z map, in quarter-inch
// steps that stay clear of the surface around each point; null without a
// size or heights.
float* buildLaserSurfaceField(const Board& board, Board::Face face, const float* heights, int x0, int y0,
                              int width, int height);

} // namespace LaserPreview
