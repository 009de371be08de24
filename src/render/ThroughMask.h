// Which cells of a board are cut through: marked through on either face, or
// carved from front and back together to the board's thickness. Through
// regions too narrow for the smallest tool on the board are dropped and
// become pockets at the depth of their shallowest surroundings. Also the
// chamfer distance the filter measures with, and two smoothing operations.
#pragma once

#include <QtGlobal>

class Board;

namespace ThroughMask {
void applyThroughMask(Board& board, int factor);
// The smallest positive half-width in units of the board's pattern and
// roughing bits and the bits of every listed carving's cut; laser bits and
// bits of width 0 do not count; 0 when none counts.
double minToolRadiusUnits(const Board& board);
// In place: cells holding 0 are the sources; every other cell becomes its
// chamfer distance (5 edge, 7 diagonal, 11 knight's move), capped by its own value.
void chamferDistance5711(quint16* buffer, int width, int height);
// The whole-number mean of a face's heights over the 5 x 5 cells around a cell.
int smoothedValue(const Board& board, int face, int column, int row);
// Replaces the height of an owned, carved inner cell by its 5 x 5 mean when
// a neighbour is carved and more than 100 away.
void filter(Board& board, int face);
} // namespace ThroughMask
