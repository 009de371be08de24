// The older-line board set-up: where the carve origin lies on the loaded board
// and how large the machine found the board.
#pragma once

#include "machine/firmware-kt/Point.h"

namespace KT {

// Carve origin in machine counts.
extern Point ZeroPosition;
// The board as measured when it was loaded, in counts (x length, y width, z thickness).
extern Point SizeVector;

// Everything of the board set-up back to power-up.
void resetBoardSetup();

} // namespace KT
