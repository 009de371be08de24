/*
 * Wraps the firmware for a host: the calls that execute firmware code trap Exception and answer
 * its code as an int, with 0 for success. A run goes through emulator_init, emulator_quality,
 * emulator_run, emulator_flush and emulator_status, in that order; the counters filled on the way
 * are read last, and the next init clears them. An error reaches the host twice, through the error
 * hook and as the trapped result. resetRunState itself leaves the hooks, the forced quality and
 * the runner alone.
 */
#include "machine/firmware-kt/Emulator.h"

#include "machine/firmware-kt/BoardSetup.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/ProjectNew.h"
#include "machine/firmware-kt/Prompt.h"

namespace KT {

int32_t totPointsRaster = 0;
int32_t totPointsVector = 0;
int32_t totMoves = 0;
int32_t sqrts = 0;
int32_t bitChanges = 0;
int16_t userQuality = 0;
uint8_t MWMCommand = 0;
bool missDetectionFlag = false;
bool dryrun = false;
bool allowServoingFlag = true;

namespace {

uint32_t s_errorCode = 0;
int32_t s_errorLine = 0;
em_fn s_hooks[4] = {nullptr, nullptr, nullptr, nullptr};
const uint8_t* s_program = nullptr;
int32_t s_programLength = 0;
FileUtil s_file;
ProjectRunner s_runner = nullptr;

// Carve seconds per setpoint: the servo rate is 262295 / 256 ticks per second.
constexpr float kTick = 0.000976f;
constexpr float kVectorFactor = 1.08f;
constexpr int32_t kSecondsPerBitChange = 45;

float rasterFactor(int16_t quality)
{
    switch (quality) {
    case 1:
        return 1.073f;
    case 2:
        return 1.096f;
    case 3:
        return 1.076f;
    case 4:
        return 1.012f;
    default:
        return 1.0f;
    }
}

// Every value a run reads that an earlier run or program may have changed.
// An estimate must depend only on the program and the quality, so each
// part of the firmware that keeps state between commands is reset here.
void resetRunState()
{
    resetMotion(); // encoders, origin, planner rings, backlash queue, slow motion
    resetBoardSetup();
    reader.reset(); // units, version, bit count, piece count, pending header
    pattern.reset();
    resetPrompts();
    ProjectMenu::reset();
    sqrts = 0;
    totMoves = 0;
    totPointsVector = 0;
    totPointsRaster = 0;
    bitChanges = 0;
    MWMCommand = 0;
    s_errorCode = 0;
    s_errorLine = 0;
    missDetectionFlag = false;
    dryrun = false;
    allowServoingFlag = true;
}

} // namespace

void exthrow(uint32_t code, int32_t line)
{
    // Stored before the hook runs, so a hook can already read errorCode() and errorLine().
    s_errorCode = code;
    s_errorLine = line;
    if (auto hook = reinterpret_cast<em_error_fn>(s_hooks[EM_ERROR]))
        hook(code, line);
    throw Exception{code, line};
}

uint32_t errorCode() { return s_errorCode; }
int32_t errorLine() { return s_errorLine; }

int emulator_init()
{
    try {
        resetRunState();
        // Loaded after the reset, so an error raised here stays readable in errorCode().
        LoadConfig(true);
    } catch (const Exception& e) {
        return int(e.code);
    }
    return 0;
}

em_fn emulator_callback(em_callback which, em_fn fn)
{
    // Null is also the answer for a slot that was empty, so it does not prove a bad index.
    if (which < EM_ERROR || which > EM_DISPLAY)
        return nullptr;
    em_fn previous = s_hooks[which];
    s_hooks[which] = fn;
    return previous;
}

void emulator_quality(int16_t q) { userQuality = q; }

int emulator_run(const uint8_t* program, int32_t length)
{
    try {
        // Only the pointer is kept: the buffer has to outlive the run and later uses of
        // programData(). A null program counts as length 0.
        s_program = program;
        s_programLength = program ? length : 0;
        s_file = FileUtil(program, s_programLength);
        ProjectMenu::resetRunBoardFields();
        // A runner can refuse a program by a nonzero result without raising anything; the error
        // hook then stays silent.
        return int((s_runner ? s_runner : &ProjectMenu::executeProject)(s_file));
    } catch (const Exception& e) {
        return int(e.code);
    }
}

int emulator_flush()
{
    try {
        // Moves can still wait in the queue when the program ends; their setpoints count only once
        // they are drained here.
        MotionFlush();
    } catch (const Exception& e) {
        return int(e.code);
    }
    return 0;
}

void emulator_status(em_status* status)
{
    if (!status)
        return;
    status->points = totPointsRaster + totPointsVector;
    status->moves = totMoves;
    status->sqrts = sqrts;
    // One bit change and 10000 vector setpoints give 45 + 10000 * 0.000976 * 1.08, about 55.5 s.
    // The raster factor follows userQuality as it is now, so the quality must not change between
    // run and status.
    status->time = float(kSecondsPerBitChange * bitChanges) + float(totPointsVector) * kTick * kVectorFactor
        + float(totPointsRaster) * kTick * rasterFactor(userQuality);
    status->errorCode = s_errorCode;
    status->errorLine = s_errorLine;
}

void callInputPoint(int32_t x, int32_t y, int32_t z, float feed)
{
    if (auto hook = reinterpret_cast<em_input_point_fn>(s_hooks[EM_INPUT_POINT]))
        hook(x, y, z, feed);
}

void callOutputPoint(int32_t x, int32_t y, int32_t z)
{
    if (auto hook = reinterpret_cast<em_output_point_fn>(s_hooks[EM_OUTPUT_POINT]))
        hook(x, y, z);
}

void callDisplay(int row, int column, const char* text)
{
    if (auto hook = reinterpret_cast<em_display_fn>(s_hooks[EM_DISPLAY]))
        hook(row, column, text);
}

const uint8_t* programData() { return s_program; }
int32_t programLength() { return s_programLength; }

void setProjectRunner(ProjectRunner runner) { s_runner = runner; }

int emu_printf(const char*, ...) { return 0; }

} // namespace KT
