// The machine program builder as the board holds it during a compile: what
// the carvings hand over (CarvingScript) and the board's own share. The
// compiler implements it and installs the factory at start-up; without a
// factory a board cannot be compiled.
#pragma once

#include "carving/CarvingScript.h"

#include <functional>

class Board;

class BoardScript : public CarvingScript {
public:
    using Factory = std::function<BoardScript*(Board* board)>;

    // An empty factory removes the registration.
    static void setFactory(Factory factory);
    // A new builder for the board, owned by the caller; null without a factory.
    static BoardScript* create(Board* board);

    // The piece a compiled board is: 0 board, 1 CO2 car, 2 rotary jig, 3 sled.
    enum BoardFlagsEnum { PieceBoard = 0, PieceCo2Car = 1, PieceRotaryJig = 2, PieceSled = 3 };
    // The render of a compile pass announces the board, then each face just
    // before it walks it. The defaults take no note.
    virtual void addBoard(Board* board, BoardFlagsEnum kind);
    virtual void addFace(int face);
    // The depth a rotary or fourth-axis program keeps behind its carving zone.
    virtual void updateBackDepth(double depth);
};
