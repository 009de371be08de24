// Board-wide upkeep after a change: the edge rout and its bit, keeping a
// design centred and attached to the anchor points after a resize, the
// constraint census line, the laser-or-newer-model test, the conversion of
// the oldest records' constraints and the rebuilds after a project was read.
#pragma once

class Board;
class Bit;
class Carving;
class CarvingNode;
class Fio;

class BoardUpkeep {
public:
    // One log line counting the constraints of the process by kind and the
    // global variables.
    static void logConstraintCensus(const char* label);
    // Laser mode, or the newer model as the machine target.
    static bool isLaserOrTarvish2(const Board* board);
    // The edge rout (the first carving of type 4 on face 0) and its bit.
    static Carving* getEdgeRout(const Board* board);
    static Bit* edgeBit(const Board* board);
    // Gives the board an edge rout with the bit, or removes it (with undo)
    // for null; the carving, or null when nothing was done.
    static CarvingNode* setEdgeBit(Board* board, Bit* bit);
    // After a resize: moves face 0's carvings by half the size change, except
    // along an axis they are centred on.
    static void keepDesignCentred(Board* board, int oldWidth, int oldHeight);
    // Re-attaches this board's carvings to its anchor points and re-centres
    // centred carvings; false when a constraint could not be kept.
    static bool fixConstraints(Board* board);
    // Reads one constraint record of the oldest project records and makes
    // the constraints it stands for.
    static bool convertConstraint(Board* board, Fio* fio);
    // The upgrades and rebuilds every project read ends with.
    static void upgradeAfterLoad(Board* board, int version);
};
