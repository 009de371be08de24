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
};
