// The render walk of one face: lists the face's carvings in render order,
// composites their reliefs into the face's maps and gives the face its
// closing touches (carve on scan, the rotary keep-outs). In a compile pass
// it also hands the board's work to the program builder.
#pragma once

#include "board/Board.h"

#include <QList>

class Carving;
class OfflineTask;

namespace RenderWalk {

// The lists one walk builds, in render order.
struct Lists {
    QList<Carving*> reliefs;
    QList<Carving*> laserReliefs;
    QList<Carving*> tabs;
};

void renderFace(Board& board, Board::Face face, bool analysis, OfflineTask** chain);
// Composites the laser reliefs of the face into its maps, over what they
// hold: a preview paints them into the laser overlay instead, so a relief
// that is measured or sliced needs them in the maps.
void renderLaserLayer(Board& board, Board::Face face);

// The parts of the walk, for the walk and its tests.
// Steps through the face's carvings: render indices, raster rectangles and
// depths; the three lists.
Lists buildLists(Board& board, Board::Face face);
// The carvings' own cuts after the reliefs: every visible carving that is
// neither a region nor a raster relief cuts itself into the face, then the
// cut-outs are cut.
void vectorWork(Board& board, Board::Face face);
// Carve on scan of a sled board's face 0, clipped to the face.
void carveOnScan(Board& board, Board::Face face);
// The keep-outs and ramps of a rotary board, on its working grid.
void rotaryFinish(Board& board, Board::Face face);
// Compile pass: puts the saved milling maps back under the laser layer; a
// laser owner stays only where no milling carving owns the cell, unless the
// board is in laser edit mode.
void laserMergeBack(Board& board, Board::Face face, const std::vector<float>& millingZ,
                    const std::vector<quint16>& millingOwner);

} // namespace RenderWalk
