// Runs an older-line program from start to end as the machine would: reads
// the commands one by one, keeps the program-wide state (quality, bits, board,
// face) and hands each cutting command to its carving operation. Every run
// ends with the return to the home position.
#pragma once

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/CommandType.h"

#include <cstdint>

namespace KT {

class FileUtil;

// The quality in force: 1 Draft, 2 Good, 3 Best, 4 Optimal.
extern int16_t currQuality;
// The board being carved is its rear face.
extern bool rearFace;

enum projectType_enum { PROJECT_FLAT = 0, PROJECT_CO2_CAR = 1, PROJECT_ROTARY = 2 };

class ProjectMenu {
public:
    // Result codes of the runner besides the reader's and the operations'.
    enum Result {
        BadBit = 22,
        BadFormat = 25,
        BadQuality = 26,
        UnknownCommand = 27,
        NoBoardInProgram = 28,
        CannotOpen = 50,
        TooManyBits = 66,
    };
    // Board flags.
    static constexpr uint16_t kCo2Car = 0x20;
    static constexpr uint16_t kRotary = 0x40;
    static constexpr uint16_t kMarker = 0x4000;
    // Newest program format the runner reads.
    static constexpr uint16_t kMaxFormat = 8;
    static constexpr int kMaxBits = 18;

    static uint8_t executeProject(FileUtil& program);
    static int projectGetBoardSize(FileUtil& program, float* width, float* length, float* thickness,
                                   projectType_enum* type);
    static int execProjectInfo(const info_cmd_type& cmd);
    static int execQuality(const set_quality_cmd_type& cmd);
    static int updLoadWoodParms(load_wood_cmd_type& cmd);
    static int execBoardHeader(const board_hdr_cmd_type& cmd);
    static int execBitEntry(const bit_entry_cmd_type& cmd);
    // Sets the board up for a load command (the board set-up's state machine).
    static int execLoadWood(load_wood_cmd_type& cmd, bool more);

    // The per-run board fields every run starts from: a cut depth asked for,
    // no board units, no cut depth, no margins.
    static void resetRunBoardFields();
    // Everything of the runner back to power-up.
    static void reset();

    // The board record.
    static uint16_t upi;
    static float thickness;
    static float width;
    static float length;
    static uint16_t boardFlags;
    static uint16_t faceFlags;
    static uint16_t faceCount;
    static float extraSize1;
    static float extraSize2; // the rotary blank's thickness
    static uint16_t frontPiece;
    static float cutDepth;
    static uint8_t cutOutFlags;
    static uint8_t smallOvercut;
    static float margins[4]; // x start, x end, y start, y end
};

// A cut depth is to be asked for before the next cut.
extern bool CutDepthFlag;

// Selects a stock bit for a bit entry and makes it current; false when none
// suits. Raises 8192 at line 398 when no stock bit is of the declared kind
// and there is no use to fall back on.
bool Prompt4Bit(int slot, uint32_t flags, uint32_t typeMask, float radius, uint32_t use, float minR, float maxR,
                float depth);

// Back to the home position: Z up, then Y to 0, each move finished before the next.
void MoveToHome();

} // namespace KT
