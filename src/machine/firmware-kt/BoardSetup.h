// The older-line board set-up: takes the declared board, "loads" it, compares
// the measured board with the program (offering scaling or a reload when they
// differ), decides where the carving sits on the board and moves to its
// origin. The emulation measures nothing: the measured size is computed from
// the same command, so the sizes agree and the prompts normally stay silent.
#pragma once

#include "machine/firmware-kt/CommandType.h"
#include "machine/firmware-kt/Point.h"

#include <cstdint>
#include <vector>

namespace KT {

// Program zero in machine counts.
extern Point ZeroPosition;
// The board as measured when it was loaded, in counts (x length, y width, z thickness).
extern Point SizeVector;

// Where the carving sits: origin and extent in counts, and its scale (1 unscaled).
extern int32_t carveOriginX;
extern int32_t carveOriginY;
extern int32_t carveExtentX;
extern int32_t carveExtentY;
extern float carveScaleX;
extern float carveScaleY;

struct BoardCondition {
    // mismatch: the board is shorter, longer, narrower or wider than the program.
    static constexpr int32_t kShorter = 0x01, kLonger = 0x02, kNarrower = 0x10, kWider = 0x20;
    // handling
    static constexpr int32_t kFixedWidth = 0x80, kScaled = 0x100, kJogged = 0x800, kCentred = 0x1000,
                             kPlaced = 0x2000, kNearMatch = 0x4000, kWidthDecides = 0x8000;
    // kind
    static constexpr int32_t kCo2Car = 1, kRotary = 2;

    int32_t mismatch = 0;
    int32_t handling = 0;
    int32_t kind = 0;
    int32_t positionCode = 0; // 128 corner, 129 end of the length, 130 edge of the width
};

// Answers 0 keep or ignore, 5 scale, 6 reload.
int promptScale(BoardCondition& condition, float required, float measured);
// Answers the next state: 6 centred, 7 jogged, 8 placed.
int promptPosition(BoardCondition& condition);

class BoardSetup {
public:
    // Runs the set-up of one load command; 0, or 99 when the user aborts.
    // `more` tells whether more boards follow; it does not change the set-up.
    static int execLoadWood(load_wood_cmd_type& cmd, bool more);

    // The steps, each answering the next state.
    static int doLoad(load_wood_cmd_type& cmd, bool reload);
    static int doWidth(load_wood_cmd_type& cmd);
    static int doWidthFlipped(load_wood_cmd_type& cmd);
    static int doLength(load_wood_cmd_type& cmd);
    static int doLengthFlipped(load_wood_cmd_type& cmd);
    static void doScaling(load_wood_cmd_type& cmd);
    static int placement();
    static int doJog(load_wood_cmd_type& cmd);
    static int doCalc(load_wood_cmd_type& cmd);
    static int doRotary();

    // The load in progress: its condition, the measured length and width
    // (inches), the scales the width and length steps found, the overall scale.
    static BoardCondition condition;
    static float measuredLength;
    static float measuredWidth;
    static float scaleX;
    static float scaleY;
    static float overallScale;
    // The states the last load went through.
    static std::vector<int> states;
};

// Where a command's point (board units at `upi` per inch) lies on the loaded
// board, by its origin and scales: X falls as x grows, Y rises with y; Z is
// program zero's.
Point boardPosition(int32_t x, int32_t y, uint16_t upi);

// Everything of the board set-up back to power-up.
void resetBoardSetup();

} // namespace KT
