/*
 * Reads commands through the shared reader in executeProject and passes them to runCommand, which
 * ends the run at a nonzero result or at the end command. What one command leaves behind feeds the
 * next: the board header fills the board record, bit entries use its thickness and flags to pick
 * stock bits and set the cut depth, and a load command is completed from it. Record, bit slots and
 * piece counters are static, so two runs cannot overlap. projectGetBoardSize drives the same
 * reader just far enough to learn the board, so it must not be called during a run.
 */
#include "machine/firmware-kt/ProjectMenu.h"

#include "machine/firmware-kt/BoardSetup.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/Feeds.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectNew.h"
#include "machine/firmware-kt/Prompt.h"

#include <cmath>

namespace KT {

// The program's quality command sets this, but a nonzero userQuality wins: executeProject puts it
// back before each command is read.
int16_t currQuality = 1;
bool rearFace = false;
// Cleared in execBitEntry once a slot with a depthSetting has fixed the cut depth;
// resetRunBoardFields sets it again.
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

// Pieces loaded since the last board header, and whether the next load is
// the first board of the run or the first after a board header.
uint16_t s_pieces = 0;
// Consulted for formats below 5, which have no board header; from format 5 on s_firstAfterHeader
// takes its place.
bool s_firstBoard = true;
bool s_firstAfterHeader = false;
} // namespace

void ProjectMenu::resetRunBoardFields()
{
    CutDepthFlag = true;
    // Zero units mark the record as empty: updLoadWoodParms copies an old-format board into it
    // just while upi is 0.
    upi = 0;
    cutDepth = 0.0f;
    for (auto& m : margins)
        m = 0.0f;
}

// The reader keeps its own state; its units, version and bit slots go back through
// ProjectNew::reset.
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
    s_pieces = 0;
    s_firstBoard = true;
    s_firstAfterHeader = false;
    resetBits();
    resetFeeds();
}

void MoveToHome()
{
    // Z grows downward, so moving it to 0 first takes the bit out of the board before the carriage
    // travels. X stays where the run left it.
    AxisMoveToPoint(2, 0, kFeedMedium);
    AxisMoveToPoint(1, 0, kFeedMedium);
}

int ProjectMenu::execProjectInfo(const info_cmd_type& cmd)
{
    return cmd.version > kMaxFormat ? BadFormat : 0;
}

int ProjectMenu::execQuality(const set_quality_cmd_type& cmd)
{
    // The program's value is checked even when userQuality replaces it, so a quality of 5 ends the
    // run with BadQuality whatever the user chose.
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
    // The count is the top three bits of the face word: 0x6000 gives 3.
    faceCount = uint16_t(cmd.faceFlags >> 13);
    extraSize1 = cmd.extra1;
    extraSize2 = cmd.extra2;
    // The header describes the front piece: the first board loaded after it.
    frontPiece = 1;
    return 0;
}

// Works in two passes over the stock bits. The first asks whether a bit of the declared type,
// radius and length exists at all; the second picks by use, radius range and depth, so the bit
// chosen need not be the one that passed the first. The choice reaches execBitEntry through
// currBit.
bool Prompt4Bit(int slot, uint32_t flags, uint32_t typeMask, float radius, uint32_t use, float minR, float maxR,
                float depth)
{
    (void)slot;
    (void)flags;
    bool kindExists = false;
    for (unsigned id = BIT_FIRST; id <= BIT_LAST && !kindExists; ++id) {
        const Bit_t* b = getDefaultBit(id);
        // The top bit of the type mask does not count as a match. Radius and length have a
        // tolerance of 0.002 inch, which absorbs rounding from the program's units.
        kindExists = (b->opMask & typeMask & 0x7FFFFFFFu) && std::fabs(b->radius - radius) <= 0.002f
            && b->profileLength >= depth - 0.002f;
    }
    if (!kindExists && use == 0)
        exthrow(8192, 398);
    // Ids are tried in ascending order, so the lowest id that matches wins.
    for (unsigned id = BIT_FIRST; id <= BIT_LAST; ++id) {
        const Bit_t* b = getDefaultBit(id);
        if (b->match(use, minR, maxR, depth)) {
            makeCurrent(*b);
            return true;
        }
    }
    return false;
}

int ProjectMenu::execLoadWood(load_wood_cmd_type& cmd, bool more) { return BoardSetup::execLoadWood(cmd, more); }

int ProjectMenu::execBitEntry(const bit_entry_cmd_type& cmd)
{
    const int i = cmd.index;
    const int n = ProjectNew::bitCnt;
    // With no bits declared, bitCnt is 0 and any entry is refused here.
    if (i >= n)
        return 20;
    unsigned code = cmd.profile;
    if (code > 11)
        return 21;
    uint32_t typeMask = cmd.typeMask;
    // Profiles 2 and 10 share the low bits tested here; without a type mask they are treated as
    // profile 0 of type 16.
    if ((code & 7) == 2 && typeMask == 0) {
        code = 0;
        typeMask = 16;
    }
    Bit_t* list = ProjectNew::bitList;
    const bool flat = !(boardFlags & (kCo2Car | kRotary));
    if (flat)
        list[i].zSurfacePos = 0;

    // The machine would wait for the user to change the bit; here nothing
    // changes, and the repeated question ends the run.
    while (!Prompt4Bit(i, 0, typeMask, cmd.size1, useMaskOfCode(code), cmd.size2, cmd.size3, cmd.length)) {
        // The code is 99 either way: "Yes" returns it, while "No" leads to a second asking, which
        // raises kPromptRepeated out of this method.
        if (ui_getSelect("^Abort Project?", {"Yes", "No"}) == 0)
            return 99;
    }

    if (currBit.zSurfacePos == 0) {
        // A car blank shifts the z zero by 1.43 inches less half its thickness: 1.5 inches thick
        // gives 1.43 - 0.75 = 0.68 inch.
        if (boardFlags & kCo2Car)
            ZeroPosition.z = clampCounts(int64_t(ZeroPosition.z) + inchesToCounts(2, 1.43f)
                                         - inchesToCounts(2, thickness * 0.5f));
        if (i <= 17)
            list[i] = currBit;
    }
    // Triggered by the highest slot, so a program has to list its bits in ascending order: a slot
    // filled after this point misses the copy.
    if (i == n - 1 && n > 0)
        for (int k = 0; k < n; ++k)
            list[k].zSurfacePos = list[k].zSensorPos;
    // The cut depth becomes the full board thickness. The first slot with a depthSetting sets it
    // even over an earlier value; otherwise a depth already present stays. SizeVector.z must
    // follow cutDepth, because CarveRasterPattern takes it as the limit past which a cut goes
    // through the board.
    if (flat && (i == n - 1 || list[i].depthSetting)
        && ((faceFlags & 0x40) || extraSize1 > 0.5f || extraSize2 > 0.5f)) {
        if (CutDepthFlag && list[i].depthSetting) {
            cutDepth = thickness;
            SizeVector.z = inchesToCounts(2, thickness);
            CutDepthFlag = false;
        } else if (cutDepth == 0.0f) {
            cutDepth = thickness;
            SizeVector.z = inchesToCounts(2, thickness);
        }
    }
    return 0;
}

// Data flows in opposite directions by format. Below 5 the load command carries the board and the
// first one fills the record; from 5 on the record from the board header fills the command.
// Differing units return -2 and leave the command as parsed.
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

// Null output pointers are skipped. Reaching the end command without a board gives
// NoBoardInProgram, and a reader error is returned as it is.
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
            // From 0x6000 up the face count is 3 or more and no single size applies: width and
            // length become 0, and thickness keeps the caller's value, so the caller should set it
            // beforehand.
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
                // For a rotary blank extra1 is a radius: 1.5 inches is reported as a thickness of
                // 3.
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
        // More than two pieces ends the search before any board is read; type and thickness keep
        // the caller's values.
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

// Loads a board: the board record and the command complete each other,
// then the board is set up.
int loadBoard(load_wood_cmd_type& cmd)
{
    // Counted before the rearFace test below, so the first board after a header is number 1.
    ++s_pieces;
    ProjectMenu::updLoadWoodParms(cmd);
    const bool more = reader.version() < 5 ? (s_firstBoard ? ProjectNew::pieceCount != 1 : true)
                                           : (s_firstAfterHeader ? ProjectMenu::frontPiece != 1 : true);
    const int result = ProjectMenu::execLoadWood(cmd, more);
    // From format 5 on the first board after a header is the front and later ones the rear. In an
    // older two-piece program it is the reverse: the first board loaded is the rear. The flag
    // changes after execLoadWood, which therefore still sees the previous board's value.
    rearFace = reader.version() < 5 ? (s_firstBoard && ProjectNew::pieceCount == 2) : s_pieces != ProjectMenu::frontPiece;
    s_firstBoard = false;
    s_firstAfterHeader = false;
    return result;
}

// Makes slot n current; a slot that cuts like the current bit changes nothing.
int selectBit(unsigned n)
{
    // Only declared slots hold a bit: a slot past them would carve with a cleared record.
    if (n > unsigned(ProjectMenu::kMaxBits) || n >= ProjectNew::bitCnt)
        return ProjectMenu::BadBit;
    makeCurrent(ProjectNew::bitList[n]);
    return 0;
}

// One command of the program; `end` is set by the end command.
int runCommand(command_type& cmd, bool& end)
{
    switch (cmd.type) {
    case CMD_PROJECT_INFO:
        return ProjectMenu::execProjectInfo(cmd.info);
    case CMD_QUALITY:
        return ProjectMenu::execQuality(cmd.quality);
    case CMD_BIT_HEADER: {
        const int c = cmd.bitHeader.count;
        if (c > ProjectMenu::kMaxBits) {
            // No slot stays selectable after a refused count.
            ProjectNew::bitCnt = 0;
            return ProjectMenu::TooManyBits;
        }
        ProjectNew::bitCnt = uint8_t(c);
        // Clears one slot beyond the declared ones. The count is at most 18 here, so index 18 is
        // the last touched and still fits the 19 slots.
        for (int i = 0; i <= c; ++i) {
            Bit_t& b = ProjectNew::bitList[i];
            b.zSensorPos = 0;
            b.zSurfacePos = 0;
            b.opMask = 0;
            b.depthSetting = 0;
        }
        return 0;
    }
    case CMD_BIT_ENTRY:
        return ProjectMenu::execBitEntry(cmd.bitEntry);
    case CMD_LOAD_BIT:
        return selectBit(cmd.loadBit.bit);
    case CMD_BOARD_HEADER: {
        const int r = ProjectMenu::execBoardHeader(cmd.boardHeader);
        s_pieces = 0;
        s_firstAfterHeader = true;
        return r;
    }
    case CMD_LOAD_WOOD:
        return loadBoard(cmd.loadWood);
    case CMD_END:
        Bit_t::_tempMaxPass = 0.0f;
        end = true;
        return 0;
    case CMD_RASTER:
    case CMD_VECTOR:
    case CMD_VECTOR_THROUGH:
    case CMD_EDGE_ROUT:
    case CMD_DRILL:
    case CMD_KEYHOLE:
        // The carving operations join here; until then their commands are
        // read (with their data blocks) and make no motion.
        return 0;
    default:
        return ProjectMenu::UnknownCommand;
    }
}

} // namespace

uint8_t ProjectMenu::executeProject(FileUtil& program)
{
    const bool servoing = allowServoingFlag;
    // Returns before the servoing flag is changed and without the homing move.
    if (!program.open())
        return CannotOpen;
    reader.start(&program);

    int result = 0;
    try {
        allowServoingFlag = true;
        s_pieces = 0;
        s_firstBoard = true;
        s_firstAfterHeader = false;
        for (;;) {
            // Repeated for each command, so a quality the user changes during a run applies from
            // the next command on.
            if (userQuality != 0)
                currQuality = userQuality;
            command_type cmd;
            // A frame header that does not read or check out ends the run
            // with the reader's code, never as a finished program.
            result = reader.ParseCommand(cmd);
            if (result != 0)
                break;
            const bool rotary = boardFlags & kRotary;
            // These cuts are skipped on a rotary blank. The command is already parsed, so the
            // reader stands ready for the next one.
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
        // The exception interrupted the assignment to result, which is still 0 from the last
        // success, so an abort goes on to the homing move and returns 0.
        if (e.code != 12) // an operator's abort ends like a finished run
            exthrow(e.code, kRunnerLine);
    }

    // Servoing is switched on for the homing move whatever the caller had set, and the caller's
    // setting comes back after it.
    allowServoingFlag = true;
    MoveToHome();
    allowServoingFlag = servoing;
    return uint8_t(result);
}

} // namespace KT
