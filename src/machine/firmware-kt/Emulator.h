// The older machine line's firmware as the desktop runs it: the call interface
// the host drives (initialise, run a program, drain, read the counters), the
// host hooks, and the error trap every firmware routine raises through.
#pragma once

#include <cstdint>

namespace KT {

// Counters of the current run, read into the carve time.
extern int32_t totPointsRaster; // setpoints output while a raster carve is current
extern int32_t totPointsVector; // setpoints output while any other command is current
extern int32_t totMoves;        // setpoints the planner generated, regenerated ones included
extern int32_t sqrts;           // square roots taken by the motion code
extern int32_t bitChanges;      // times a different bit became current

extern int16_t userQuality; // quality forced on the run: 1 Draft .. 4 Optimal, 0 none
extern uint8_t MWMCommand;  // type of the command being executed

extern bool missDetectionFlag;
extern bool dryrun;
extern bool allowServoingFlag;

// A raised firmware error: its code and the source line that raised it.
// It unwinds to the innermost trap, which answers the code.
struct Exception {
    uint32_t code;
    int32_t line;
};

// Records the error, tells the error hook, and unwinds to the innermost trap.
[[noreturn]] void exthrow(uint32_t code, int32_t line);

uint32_t errorCode();
int32_t errorLine();

struct em_status {
    int32_t points;
    int32_t moves;
    int32_t sqrts;
    float time; // estimated carve time in seconds
    uint32_t errorCode;
    int32_t errorLine;
};

enum em_callback { EM_ERROR = 0, EM_INPUT_POINT = 1, EM_OUTPUT_POINT = 2, EM_DISPLAY = 3 };

using em_error_fn = void (*)(uint32_t code, int32_t line);
using em_input_point_fn = void (*)(int32_t x, int32_t y, int32_t z, float feed);
using em_output_point_fn = void (*)(int32_t x, int32_t y, int32_t z);
using em_display_fn = void (*)(int row, int column, const char* text);
// Hooks are stored under one type; each slot holds the function type above.
using em_fn = void (*)();

int emulator_init();
em_fn emulator_callback(em_callback which, em_fn fn);
void emulator_quality(int16_t q);
int emulator_run(const uint8_t* program, int32_t length);
int emulator_flush();
void emulator_status(em_status* status);

// The hooks as the firmware calls them; each does nothing while its slot is empty.
void callInputPoint(int32_t x, int32_t y, int32_t z, float feed);
void callOutputPoint(int32_t x, int32_t y, int32_t z);
void callDisplay(int row, int column, const char* text);

// The program buffer of the current run.
const uint8_t* programData();
int32_t programLength();

class FileUtil;
// What emulator_run calls to execute the program: the project runner unless
// a test puts its own in place (null restores the runner).
using ProjectRunner = uint8_t (*)(FileUtil& program);
void setProjectRunner(ProjectRunner runner);

// The firmware's release print: prints nothing in the emulation.
int emu_printf(const char* format, ...);

} // namespace KT
