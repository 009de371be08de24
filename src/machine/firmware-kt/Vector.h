// Vector carving of the older-line firmware: a path of points and Bézier
// curves routed with the current bit in one or more passes, with ramps into
// closed paths and tabs that hold a cut-out piece in the board.
#pragma once

#include "machine/firmware-kt/CommandType.h"
#include "machine/firmware-kt/Point.h"

#include <cstdint>
#include <vector>

namespace KT {

class FileUtil;

// Pass flags.
enum : uint16_t {
    PASS_KEEP_POSITION = 0x01,
    PASS_STAY_DOWN = 0x02,
    PASS_CLEAN = 0x04,
    PASS_MEASURE = 0x08,
    PASS_RAMP = 0x10,
    PASS_KEEP_Z = 0x20,
    PASS_STEP_VELOCITY = 0x40,
    PASS_SECOND_DEPTH = 0x80,
    PASS_FAST_TAB_DESCENT = 0x100,
    PASS_CURVE_FROM_POINT = 0x200,
    PASS_PLUNGE_FROM_START = 0x400,
};

constexpr int kPathCorrupt = 9;

// One pass over a path.
struct VectorPassArgs {
    Point start;           // the path's origin and the surface Z
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float depthScale = 1.0f;
    int upi = 0;
    int passDepth = 0;     // board units left below this pass
    int previousPass = 255;
    int constantDepth = -1; // the depth of every point of a path without depth bytes, else −1
    uint16_t flags = 0;
    int32_t rampLength = 0; // in the pass's length units; negative ramps out
    int32_t tabSpacing = 0; // counts; 0 without tabs
    float tabSize = 0.0f;   // inches
};

// Routes one pass of the path at the program's read position. The travelled
// length and the part of it inside the board area come back in the
// out-values (length units: the larger of |ΔX| and 6 × |ΔY|).
int CarveVectorPattern(FileUtil& program, const VectorPassArgs& args, int64_t* travelled, int64_t* inside);

// The length of a move of dx, dy counts as the path walk measures it
// (√(dy² + dx² / 64), through the firmware's root table), in 1/256 count.
int64_t pathLength(int64_t dx, int64_t dy);

// The passes of a vector command: board units still to go below each pass,
// the depth aimed at (inches), the step of a cut-through's passes and the
// depth of every point of a path without depth bytes (−1 when they carry one).
struct VectorPlan {
    std::vector<int> passes;
    float target = 0.0f;
    float step = 0.0f;
    int constantDepth = -1;
};
// Plans the passes with the current bit, applying the command's maximum-pass
// override; false when a cut-through has less than 0.05 inch left to cut.
bool planVectorPasses(const vector_cmd_type& cmd, bool cutThrough, VectorPlan& plan);

// Everything of the vector carving back to power-up.
void resetVector();

} // namespace KT
