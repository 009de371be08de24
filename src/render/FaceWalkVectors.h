// The vector work of a face render: after the raster groups, everything cut
// along paths is drawn into the face's z map as the bit leaves it (the
// carvings' own routs and their pockets, the cut-outs, the vector groups'
// region vectors, pockets and laser regions) and, while the board is
// compiled, handed to the program builder in the same order. Vectors of a
// conforming group ride the relief the raster phase left and the pockets'
// floors.
#pragma once

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingWalkAhead.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class Bit;
class CarvingVectorGroup;
class Path;

namespace FaceWalkVectors {

// The support a conforming group keeps between points of its paths.
struct ConformState {
    CarvingVectorGroup* group = nullptr;
    bool hasLast = false;
    int lastX = 0;
    int lastY = 0;
    int support = 0; // sixteenths
};

// One path walk: its bit, cut flags and depth (inches); pockets are marked
// as such; `preview` draws the routs into the face.
struct PathCut {
    Bit* bit = nullptr;
    unsigned short flags = 0;
    double depth = 0;
    bool pocket = false;
    bool preview = true;
};

// Walks one path into the face and to the builder; a conforming walk
// lifts each point onto the surface under it.
void walkPath(Board& board, Board::Face face, const Path& path, const PathCut& cut, ConformState* conform);

// The lift and support of a conforming point (units), and whether the bit
// then reaches too deep.
struct Lift {
    double lift = 0;
    double support = 0;
};
Lift conformLift(Board& board, Board::Face face, double x, double y, Bit* bit, ConformState* state);

// Milliseconds each phase took, for the walk's phase log.
struct Timing {
    qint64 nonRasterMs = 0;
    qint64 cutOutMs = 0;
    qint64 vectorGroupsMs = 0;
};

// The outlines nonRasterAndPockets walks, in its order.
std::vector<Carving*> outlines(Board& board, Board::Face face);
// Starts building, on helper threads, the compile's raster paths of the
// face's outlines while the render does its other work; null when not
// compiling or nothing to build.
std::shared_ptr<Carving::RoutPathsAhead> startRoutPaths(Board& board, Board::Face face);

// A compile's walk of the face's outlines, started before the reliefs' raster
// cuts are made, when their raster paths are ready by then: the outlines that
// qualify (even a single one) are walked on helper threads while the reliefs
// are cut, and their plans begin as each walk ends. Null when not compiling,
// when the paths are still being built or nothing qualifies. Hand it to run.
std::unique_ptr<CarvingWalkAhead> startWalkAhead(Board& board, Board::Face face,
                                                 Carving::RoutPathsAhead* paths);

// The three phases in order; the outlines' raster paths come from `paths`
// where they were built ahead, and their walks from `ahead` where one was
// started (otherwise the outlines' walk starts here).
Timing run(Board& board, Board::Face face, bool analysis, Carving::RoutPathsAhead* paths = nullptr,
           std::unique_ptr<CarvingWalkAhead> ahead = nullptr);
void nonRasterAndPockets(Board& board, Board::Face face, Carving::RoutPathsAhead* paths = nullptr,
                         std::unique_ptr<CarvingWalkAhead> ahead = nullptr);
void cutOuts(Board& board, Board::Face face);
void vectorGroups(Board& board, Board::Face face, bool analysis);

} // namespace FaceWalkVectors
