#include "machine/firmware-kt/ProjectMenu.h"

#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectNew.h"

namespace KT {

int16_t currQuality = 1;
bool rearFace = false;
bool CutDepthFlag = true;

uint16_t ProjectMenu::upi = 0;
float ProjectMenu::thickness = 0.0f;
float ProjectMenu::width = 0.0f;
float ProjectMenu::length = 0.0f;
uint16_t ProjectMenu::boardFlags = 0;
uint16_t ProjectMenu::faceFlags = 0;
uint16_t ProjectMenu::faceCount = 0;
float ProjectMenu::extraSize1 = 0.0f;
float ProjectMenu::extraSize2 = 0.0f;
uint16_t ProjectMenu::frontPiece = 0;
float ProjectMenu::cutDepth = 0.0f;
uint8_t ProjectMenu::cutOutFlags = 0;
uint8_t ProjectMenu::smallOvercut = 0;
float ProjectMenu::margins[4] = {0.0f, 0.0f, 0.0f, 0.0f};

namespace {
// Line the runner passes an error on with.
constexpr int32_t kRunnerLine = 2629;
} // namespace

void ProjectMenu::resetRunBoardFields()
{
    CutDepthFlag = true;
    upi = 0;
    cutDepth = 0.0f;
    for (auto& m : margins)
        m = 0.0f;
}

void ProjectMenu::reset()
{
    resetRunBoardFields();
    thickness = width = length = 0.0f;
    boardFlags = faceFlags = faceCount = 0;
    extraSize1 = extraSize2 = 0.0f;
    frontPiece = 0;
    cutOutFlags = smallOvercut = 0;
    currQuality = 1;
    rearFace = false;
}

void MoveToHome()
{
    AxisMoveToPoint(2, 0, kFeedMedium);
    AxisMoveToPoint(1, 0, kFeedMedium);
}

int ProjectMenu::execProjectInfo(const info_cmd_type& cmd)
{
    return cmd.version > kMaxFormat ? BadFormat : 0;
}

int ProjectMenu::execQuality(const set_quality_cmd_type& cmd)
{
    if (cmd.quality < 1 || cmd.quality > 4)
        return BadQuality;
    currQuality = userQuality != 0 ? userQuality : int16_t(cmd.quality);
    return 0;
}

int ProjectMenu::execBoardHeader(const board_hdr_cmd_type& cmd)
{
    if (cmd.upi == 0)
        return ProjectNew::NoBoard;
    upi = cmd.upi;
    thickness = cmd.thickness;
    width = cmd.width;
    length = cmd.length;
    boardFlags = cmd.boardFlags;
    faceFlags = cmd.faceFlags;
    faceCount = uint16_t(cmd.faceFlags >> 13);
    extraSize1 = cmd.extra1;
    extraSize2 = cmd.extra2;
    return 0;
}

int ProjectMenu::updLoadWoodParms(load_wood_cmd_type& cmd)
{
    if (reader.version() < 5) {
        if (upi == 0) {
            upi = cmd.upi;
            thickness = cmd.thickness;
            width = cmd.width;
            length = cmd.length;
            boardFlags = cmd.flags;
        }
        return 0;
    }
    if (cmd.upi != upi)
        return -2;
    cmd.thickness = thickness;
    cmd.width = width;
    cmd.length = length;
    cmd.flags = boardFlags;
    cmd.faceFlag = (boardFlags & kMarker) ? 1 : 0;
    return 0;
}

int ProjectMenu::projectGetBoardSize(FileUtil& program, float* width, float* length, float* thickness,
                                     projectType_enum* type)
{
    if (!program.open())
        return CannotOpen;
    reader.reset();
    reader.start(&program);
    int result = NoBoardInProgram;
    for (;;) {
        command_type cmd;
        const int r = reader.ParseCommand(cmd);
        if (r != 0) {
            result = r;
            break;
        }
        if (cmd.type == CMD_END)
            break;
        if (cmd.type == CMD_BOARD_HEADER) {
            const auto& h = cmd.boardHeader;
            const projectType_enum t = (h.boardFlags & kCo2Car) ? PROJECT_CO2_CAR
                : (h.boardFlags & kRotary)                      ? PROJECT_ROTARY
                                                                : PROJECT_FLAT;
            if (type)
                *type = t;
            if (h.faceFlags >= 0x6000) {
                if (width)
                    *width = 0.0f;
                if (length)
                    *length = 0.0f;
            } else {
                if (width)
                    *width = h.width;
                if (length)
                    *length = h.length;
                if (thickness)
                    *thickness = t == PROJECT_ROTARY ? 2.0f * h.extra1 : h.thickness;
            }
            result = 0;
            break;
        }
        if (cmd.type == CMD_LOAD_WOOD) {
            if (width)
                *width = cmd.loadWood.width;
            if (length)
                *length = cmd.loadWood.length;
            if (thickness)
                *thickness = 0.0f;
            result = 0;
            break;
        }
        if (cmd.type == CMD_PROJECT_INFO && cmd.info.pieceCount > 2) {
            if (width)
                *width = 0.0f;
            if (length)
                *length = 0.0f;
            result = 0;
            break;
        }
    }
    program.close();
    reader.release();
    return result;
}

namespace {

// One command of the program; `end` is set by the end command.
int runCommand(command_type& cmd, bool& end)
{
    switch (cmd.type) {
    case CMD_PROJECT_INFO:
        return ProjectMenu::execProjectInfo(cmd.info);
    case CMD_QUALITY:
        return ProjectMenu::execQuality(cmd.quality);
    case CMD_BIT_HEADER:
        if (cmd.bitHeader.count > ProjectMenu::kMaxBits) {
            ProjectNew::bitCnt = 0;
            return ProjectMenu::TooManyBits;
        }
        ProjectNew::bitCnt = cmd.bitHeader.count;
        return 0;
    case CMD_BOARD_HEADER:
        return ProjectMenu::execBoardHeader(cmd.boardHeader);
    case CMD_END:
        end = true;
        return 0;
    case CMD_LOAD_BIT:
    case CMD_LOAD_WOOD:
    case CMD_BIT_ENTRY:
    case CMD_RASTER:
    case CMD_VECTOR:
    case CMD_VECTOR_THROUGH:
    case CMD_EDGE_ROUT:
    case CMD_DRILL:
    case CMD_KEYHOLE:
        return 0;
    default:
        return ProjectMenu::UnknownCommand;
    }
}

} // namespace

uint8_t ProjectMenu::executeProject(FileUtil& program)
{
    const bool servoing = allowServoingFlag;
    if (!program.open())
        return CannotOpen;
    reader.start(&program);

    int result = 0;
    try {
        allowServoingFlag = true;
        for (;;) {
            if (userQuality != 0)
                currQuality = userQuality;
            command_type cmd;
            // A frame header that does not read or check out ends the run
            // with the reader's code, never as a finished program.
            result = reader.ParseCommand(cmd);
            if (result != 0)
                break;
            const bool rotary = boardFlags & kRotary;
            if (rotary
                && (cmd.type == CMD_VECTOR_THROUGH || cmd.type == CMD_EDGE_ROUT || cmd.type == CMD_DRILL
                    || cmd.type == CMD_KEYHOLE))
                continue;
            MWMCommand = cmd.type;
            bool end = false;
            result = runCommand(cmd, end);
            if (result != 0 || end)
                break;
        }
        program.close();
        reader.release();
    } catch (const Exception& e) {
        program.close();
        reader.release();
        try {
            SetSlowMotion(false);
        } catch (const Exception&) {
            // the error being handled is the one reported
        }
        if (e.code != 12) // an operator's abort ends like a finished run
            exthrow(e.code, kRunnerLine);
    }

    allowServoingFlag = true;
    MoveToHome();
    allowServoingFlag = servoing;
    return uint8_t(result);
}

} // namespace KT
