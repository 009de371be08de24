// What a raster group of the compile pass hands to the machine program
// builder: the feathering above the board surface, the roughing pass with
// the roughing bit, the finishing pass with the group bit (or the laser
// group's raster), and the members cut with bits of their own; and the
// splitting of a rectangle into raster pieces that keeps the machine off
// empty wood. Every builder call happens while the face is upscaled to full
// resolution.
#pragma once

#include <QList>
#include <QRect>
#include <QtGlobal>

class Bit;
class Board;
class Carving;

namespace RasterEmission {

// One raster group of a face: its rectangle [x0, x1) x [y0, y1) in board
// units, its bit and switches, its members in group order, the copy of the
// face's working z map kept for members with bits of their own, and the
// milling copy the laser composite kept (each null when there is none).
struct Group {
    int face = 0;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    Bit* bit = nullptr;
    bool fullDepth = false;
    bool laser = false;
    bool analysis = false;
    // The compile margin of the face walk (0: no feathering above the board).
    int margin = 0;
    QList<Carving*> members;
    const float* keptZ = nullptr;
    const float* millingZ = nullptr;
};

// Time spent splitting rectangles and in the builder (finishing, laser and
// individual-bit passes), and in the whole roughing pass, for the phase log.
struct Timing {
    qint64 splitNs = 0;
    qint64 emitNs = 0;
    qint64 roughNs = 0;
};

// The raster pieces of [x0, x1) x [y0, y1) of a face as its z map stands:
// empty columns and rows trimmed (one empty column and row kept before the
// material), gaps of four or more empty columns splitting it; the last
// column, and the last row when it holds material, are not part of a piece.
QList<QRect> split(const Board& board, int face, int x0, int y0, int x1, int y1);

// FNV-1a (64-bit) over the z of every board unit of the rectangle, each
// folded in as one 32-bit word of the float's bits.
quint64 surfaceHash(const Board& board, int face, int x0, int y0, int x1, int y1);

// Feathers the group above the board surface with its log lines; the surface
// z, 0 when the step does not apply (no margin, or a laser group).
int featherAbove(Board& board, const Group& group);

// The roughing, finishing or laser, and individual-bit passes of a group, in
// that order, handed to the board's builder (nothing without one). The face
// keeps the relief as bit-optimised: the roughing fit and the individual-bit
// preparation are undone afterwards.
void emitGroup(Board& board, const Group& group, int surfaceZ, Timing* timing = nullptr);

} // namespace RasterEmission
