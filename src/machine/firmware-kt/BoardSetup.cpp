/*
 * Runs a board's set-up as a state machine: load, compare width and length with the project,
 * scale, place, compute the carving's origin, then move there. execLoadWood drives it, and the
 * number a step returns is the next state, with 1 meaning load again and 12 meaning done. The
 * steps pass data on through the shared condition, the measured sizes and the scale factors, and
 * may change the command and the margins in ProjectMenu. The resulting origin and scales stay in
 * globals that boardPosition uses to turn project coordinates into machine counts. A second face
 * relies on those the first face left behind, so the first has to be set up before it.
 */
#include "machine/firmware-kt/BoardSetup.h"

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/ProjectNew.h"
#include "machine/firmware-kt/Prompt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace KT {

Point ZeroPosition;
Point SizeVector;
// Counts relative to ZeroPosition. X is the carving's high end, because boardPosition subtracts x
// from it; Y is its low edge, because y is added.
int32_t carveOriginX = 0;
int32_t carveOriginY = 0;
int32_t carveExtentX = 0;
int32_t carveExtentY = 0;
float carveScaleX = 1.0f;
float carveScaleY = 1.0f;

BoardCondition BoardSetup::condition;
float BoardSetup::measuredLength = 0.0f;
float BoardSetup::measuredWidth = 0.0f;
float BoardSetup::scaleX = 1.0f;
float BoardSetup::scaleY = 1.0f;
float BoardSetup::overallScale = 1.0f;
// The states visited in the last run, in order, ending with 12 when it ran to its end.
std::vector<int> BoardSetup::states;

namespace {

// Set-up constants, inches.
constexpr float kCo2LoadX = 5.925f;
constexpr float kCo2OffsetY = 0.925f;
constexpr float kCo2Length = 12.0f;
constexpr float kCo2Width = 14.625f;
constexpr float kRotaryMaxWidth = 13.0f;
constexpr float kRotaryLength = 8.69f;
constexpr float kTolerance = 0.0234f;
constexpr float kNearTolerance = 0.0468f;
// Program zero's height, counts.
constexpr int32_t kZeroZ = 2500;
// Line the state machine passes errors on with.
constexpr int32_t kLoadLine = 1645;
// More steps than any set-up takes: a state machine going round in circles ends.
constexpr int kMaxSteps = 64;

// Size of the last load that was not a second face.
Point s_sizeBeforeFlip;

// These return references, so an assignment such as the one in doCalc writes straight into
// ProjectMenu::margins.
float& xStart() { return ProjectMenu::margins[0]; }
float& xEnd() { return ProjectMenu::margins[1]; }
float& yStart() { return ProjectMenu::margins[2]; }
float& yEnd() { return ProjectMenu::margins[3]; }
float xMargins() { return xStart() + xEnd(); }
float yMargins() { return yStart() + yEnd(); }

int32_t xCounts(float inches) { return inchesToCounts(0, inches); }
int32_t yCounts(float inches) { return inchesToCounts(1, inches); }
int32_t zCounts(float inches) { return inchesToCounts(2, inches); }

bool rotary() { return BoardSetup::condition.kind == BoardCondition::kRotary; }
bool co2Car() { return BoardSetup::condition.kind == BoardCondition::kCo2Car; }

// A carving bit current: the first stock carving bit when the current one is not.
bool carvingBit(const Bit_t& b)
{
    // Bit 0 of the mask must be set and bit 31 clear, which leaves out exclusive bits. The range
    // tests also fail on a NaN radius or length.
    return (b.opMask & 0x80000001u) == 1 && b.radius >= 0.0f && b.radius <= 99.9f && b.profileLength >= 0.0f;
}

// Returns 0 once a carving bit is current, or 99 when the user gives up, which ends execLoadWood
// early. Stock identifier 1 already qualifies, with mask 0x0009 and radius 0.03125.
int ensureCarvingBit()
{
    for (;;) {
        if (carvingBit(currBit))
            return 0;
        for (unsigned id = BIT_FIRST; id <= BIT_LAST; ++id) {
            const Bit_t* b = getDefaultBit(id);
            if (carvingBit(*b)) {
                makeCurrent(*b);
                return 0;
            }
        }
        if (ui_getSelect("^Abort Project?", {"Yes", "No"}) == 0)
            return 99;
    }
}

} // namespace

// Returns 0 to carry on, 5 to scale or 6 to load another board. These are answers for doWidth and
// doLength to translate, not states of the machine.
int promptScale(BoardCondition& condition, float required, float measured)
{
    const int32_t m = condition.mismatch;
    // These codes raise no question, so the caller carries on with the board as it is.
    if (m == 0 || m == 2 || m == 32)
        return 0;
    const char* subject;
    if (m == 1 || m == 16 || m == 33)
        subject = (condition.handling & BoardCondition::kWidthDecides) ? "Width" : "Length";
    else if (m == 34)
        subject = "Board";
    else
        exthrow(12, 157);

    char title[64];
    std::snprintf(title, sizeof title, "^%s %7.3f/%7.3f", subject, double(measured), double(required));
    char scale[32];
    std::snprintf(scale, sizeof scale, "Scale To %s", subject);
    const bool fixedWidth = condition.handling & BoardCondition::kFixedWidth;
    const bool near = condition.handling & BoardCondition::kNearMatch;

    // Keeping the original size leaves condition.mismatch as it was, so placement still sees the
    // surplus and can ask where the carving goes.
    if (m == 34) {
        if (fixedWidth)
            return ui_getSelect(title, {"Keep Original Size", "Load New Board"}) == 0 ? 0 : 6;
        const int c = ui_getSelect(title, {"Keep Original Size", scale, "Load New Board"});
        return c == 0 ? 0 : c == 1 ? 5 : 6;
    }
    int c;
    // A fixed width drops the scale entry from the menu. The shift lines the answers up again:
    // "Load New Board" is 0 here, becomes 1 and returns 6 below.
    if (fixedWidth) {
        c = near ? ui_getSelect(title, {"Load New Board", "Ignore Scaling"}) : ui_getSelect(title, {"Load New Board"});
        c += 1; // as if the scale choice came first
    } else {
        c = near ? ui_getSelect(title, {scale, "Load New Board", "Ignore Scaling"})
                 : ui_getSelect(title, {scale, "Load New Board"});
    }
    if (c == 0)
        return 5;
    if (c == 1)
        return 6;
    // With the mismatch cleared, placement no longer sees this board as longer or wider.
    condition.mismatch = 0; // ignore scaling
    return 0;
}

// Records the answer in condition.handling for doCalc and returns the next state: 6 to centre, 7
// to jog, 8 to calculate at once.
int promptPosition(BoardCondition& condition)
{
    const char* what = condition.positionCode == 128 ? "Board" : condition.positionCode == 129 ? "Length" : "Width";
    const char* where = condition.positionCode == 128 ? "Corner" : condition.positionCode == 129 ? "End" : "Edge";
    char title[48], centre[48], place[48];
    std::snprintf(title, sizeof title, "^How To Place On %s", what);
    std::snprintf(centre, sizeof centre, "Center On %s", what);
    std::snprintf(place, sizeof place, "Place On %s", where);
    switch (ui_getSelect(title, {centre, "Jog To Position", place})) {
    case 0:
        condition.handling |= BoardCondition::kCentred;
        return 6;
    case 1:
        condition.handling |= BoardCondition::kJogged;
        return 7;
    default:
        condition.handling |= BoardCondition::kPlaced;
        return 8;
    }
}

int BoardSetup::doLoad(load_wood_cmd_type& cmd, bool reload)
{
    // A reload compares a new board, so the old mismatch must not carry over.
    condition.mismatch = 0;
    // The first load of a flat second face marks the surface height of the project's bits as not
    // measured. A reload leaves the heights alone.
    if (cmd.flipped && !rotary() && !co2Car() && !reload)
        for (int i = 0; i < ProjectNew::bitCnt; ++i)
            ProjectNew::bitList[i].zSurfacePos = 0;
    if (co2Car()) {
        // Z goes to 0 before the sideways move. The target uses ZeroPosition.x from before this
        // load, because it is reset only further down.
        AxisMoveToPoint(2, 0, kFeedFast);
        MoveToPoint(Point{xCounts(kCo2LoadX) + ZeroPosition.x, 0, 0}, kFeedFast);
    }
    float width, length, thickness;
    if (rotary()) {
        width = cmd.width;
        length = cmd.length;
        thickness = ProjectMenu::extraSize2;
    } else if (co2Car()) {
        width = kCo2Width;
        length = kCo2Length;
        thickness = cmd.thickness;
    } else {
        // The size is computed from the command, not probed: a 5 inch width with two 0.5 inch
        // margins loads as 6 inches.
        width = cmd.width + yMargins();
        length = cmd.length + xMargins();
        thickness = cmd.thickness;
    }
    ZeroPosition = Point{0, 0, kZeroZ};
    SizeVector = Point{xCounts(length), yCounts(width), zCounts(thickness)};
    // A second face leaves this size alone, because doWidthFlipped compares against it and doCalc
    // restores it.
    if (!cmd.flipped)
        s_sizeBeforeFlip = SizeVector;
    return 2;
}

// Decides whether the board is wide enough and returns 1 to reload or 3 to go on. For a 5 inch
// project with 1 inch of margins, a 5.97 inch board gives d = -0.03: too narrow, but within
// 0.0468, so a single-face project may ignore it. A 5.95 inch board gives -0.05 and loses that
// choice.
int BoardSetup::doWidth(load_wood_cmd_type& cmd)
{
    const float w = float(SizeVector.y) / float(config.yEncPerInch);
    measuredWidth = w;
    if (rotary()) {
        if (cmd.width > kRotaryMaxWidth + 0.001f)
            exthrow(12, 643);
        condition.handling |= BoardCondition::kFixedWidth;
        if (w < cmd.width - kTolerance) {
            condition.mismatch |= BoardCondition::kNarrower;
            if (w >= cmd.width - kNearTolerance)
                condition.handling |= BoardCondition::kNearMatch | BoardCondition::kFixedWidth;
            // Only the answer to load a new board matters here, because kFixedWidth has taken
            // scaling off the menu.
            if (promptScale(condition, cmd.width, w) == 6)
                return 1;
        }
        return 3;
    }
    if (co2Car())
        return 3;
    // Set before the tolerance test, because doLength compares scaleX with it even when the width
    // fits.
    scaleY = (w - yMargins()) / cmd.width;
    const float d = w - yMargins() - cmd.width;
    if (d >= -kTolerance)
        return 3;
    condition.mismatch |= BoardCondition::kNarrower;
    condition.handling |= BoardCondition::kWidthDecides;
    if (d >= -kNearTolerance && ProjectMenu::faceCount == 1)
        condition.handling |= BoardCondition::kNearMatch;
    switch (promptScale(condition, cmd.width, w)) {
    case 6:
        return 1;
    case 5:
        condition.handling |= BoardCondition::kScaled;
        // The command is shrunk to the usable width and the factor kept in overallScale. A 10 by 5
        // project with 4 inches of usable width becomes 8 by 4 at 0.8, with scaleY back to 1.
        // doLength then sees kScaled and returns 4 without asking, so a shrunken command does not
        // go through a reload.
        overallScale = scaleY;
        cmd.length *= overallScale;
        cmd.width = w - yMargins();
        scaleY = 1.0f;
        return 3;
    default:
        return 3;
    }
}

int BoardSetup::doWidthFlipped(load_wood_cmd_type&)
{
    if (rotary() || co2Car())
        return 3;
    const int32_t stored = s_sizeBeforeFlip.y;
    const int32_t measured = SizeVector.y;
    // Compared in counts against the first face's size. Reloading goes through state 1; continuing
    // sets CutDepthFlag.
    if (std::abs(stored - measured) > yCounts(kTolerance)) {
        char title[48];
        std::snprintf(title, sizeof title, "^Wrong Size %6.3f/%6.3f", double(float(stored) / float(config.yEncPerInch)),
                      double(float(measured) / float(config.yEncPerInch)));
        if (ui_getSelect(title, {"Reload", "Continue"}) == 0)
            return 1;
        CutDepthFlag = true;
    }
    return 3;
}

int BoardSetup::doLength(load_wood_cmd_type& cmd)
{
    const float l = float(SizeVector.x) / float(config.xEncPerInch);
    measuredLength = l;
    if (rotary()) {
        // A rotary carving is stretched or shrunk along X to a fixed length: a 4.345 inch project
        // gets a scale of 2.
        measuredLength = kRotaryLength;
        scaleX = kRotaryLength / cmd.length;
        condition.handling |= BoardCondition::kScaled;
        return 4;
    }
    if (co2Car()) {
        scaleX = 1.0f;
        // Going straight to 8 skips doScaling and placement; doCalc sets the scales to 1 for this
        // kind.
        return 8;
    }
    scaleX = (l - xMargins()) / cmd.length;
    if (condition.handling & BoardCondition::kScaled)
        return 4;
    if (l - cmd.length - xMargins() > kTolerance)
        condition.mismatch |= BoardCondition::kLonger;
    if (l - cmd.length - xMargins() < -kTolerance)
        condition.mismatch |= BoardCondition::kShorter;
    // The surplus in width is noted here, not in doWidth, so that the question below can cover
    // both directions at once.
    if (measuredWidth - cmd.width - yMargins() > kTolerance)
        condition.mismatch |= BoardCondition::kWider;
    float required = cmd.length;
    float measured = l - xMargins();
    // The direction with the smaller scale limits the carving, so it is the one the question
    // names. With 12 by 5 usable inches for a 10 by 5 project, scaleX is 1.2 and scaleY 1, so the
    // width decides.
    if (scaleX > scaleY + 0.0001f) {
        required = cmd.width;
        measured = measuredWidth - yMargins();
        condition.handling |= BoardCondition::kWidthDecides;
    }
    // A project with two or more faces is asked only when the board is too small, not when it is
    // too large.
    if (ProjectMenu::faceCount < 2 || (condition.mismatch & (BoardCondition::kShorter | BoardCondition::kNarrower))) {
        switch (promptScale(condition, required, measured)) {
        case 5:
            condition.handling |= BoardCondition::kScaled;
            return 4;
        case 6:
            return 1;
        default:
            return 4;
        }
    }
    return 4;
}

// Skips doScaling and placement, so the second face keeps the scales chosen for the first.
int BoardSetup::doLengthFlipped(load_wood_cmd_type&) { return 8; }

// Settles the final scales and gives the command its original size back. It must run once per
// set-up: a second run would divide the command by overallScale again.
void BoardSetup::doScaling(load_wood_cmd_type& cmd)
{
    if (rotary()) {
        carveScaleX = scaleX;
        carveScaleY = 1.0f;
        return;
    }
    if (cmd.flipped)
        return;
    const float s = (condition.handling & BoardCondition::kScaled) ? std::min(scaleX, scaleY) : 1.0f;
    // A carving that ends within 0.0234 inch of the usable size is fitted to it exactly. Unscaled,
    // 10 inches on 10.02 gets 1.002, while 10 on 10.5 stays at 1.
    carveScaleX = std::fabs(s * cmd.length - (measuredLength - xMargins())) > kTolerance ? s : scaleX;
    carveScaleY = std::fabs(s * cmd.width - (measuredWidth - yMargins())) > kTolerance ? s : scaleY;
    carveScaleX *= overallScale;
    carveScaleY *= overallScale;
    cmd.width /= overallScale;
    cmd.length /= overallScale;
}

// Returns 8 when there is nothing to ask. Code 128 is used when the board is both longer and wider
// and was not scaled; 129 and 130 choose the length or width wording of the question.
int BoardSetup::placement()
{
    if (rotary())
        return 8;
    const int32_t both = BoardCondition::kLonger | BoardCondition::kWider;
    if ((condition.mismatch & both) != both || (condition.handling & BoardCondition::kScaled)) {
        // Equal scales in both directions need no placement question.
        if (std::fabs(carveScaleX - carveScaleY) <= 0.0001f)
            return 8;
        condition.positionCode = carveScaleY < carveScaleX ? 129 : 130;
    } else {
        condition.positionCode = 128;
    }
    return promptPosition(condition);
}

int BoardSetup::doJog(load_wood_cmd_type& cmd)
{
    // Nothing is jogged in the emulation: the reference point stands for
    // where the user would have stopped.
    const bool corner = ui_getSelect("^Jog to project", {"Corner", "Center"}) == 0;
    const int32_t f = xCounts(carveScaleX * cmd.length);
    const int32_t w = yCounts(carveScaleY * cmd.width);
    const int32_t refX = corner ? 0 : f / 2;
    const int32_t refY = corner ? 0 : -(w / 2);

    // X is reckoned at the carving's far end, so its length f is part of the sum.
    int32_t s = xCounts(xStart()) + ZeroPosition.x + f;
    if (refX >= s)
        s = std::min(refX, xCounts(xEnd()) + SizeVector.x);
    carveOriginX = s - ZeroPosition.x;

    s = yCounts(yStart()) + ZeroPosition.y;
    // A reference beyond the start margin is used, but no further than where the carving and the
    // end margin still fit on the board.
    if (refY >= s)
        s = std::min(refY, ZeroPosition.y + SizeVector.y - (w + yCounts(yEnd())));
    carveOriginY = s - ZeroPosition.y;
    return 8;
}

// Turns the placement choice into an origin in counts. A jogged board keeps the origin doJog has
// just written, because neither kPlaced nor kCentred is set for it.
int BoardSetup::doCalc(load_wood_cmd_type& cmd)
{
    if (cmd.flipped) {
        if (co2Car()) {
            // Measures the 0.925 inch offset from the other side: a 2 inch wide carving starts at
            // 14.625 - 0.925 - 2 = 11.7 inches.
            carveOriginY = SizeVector.y - yCounts(kCo2OffsetY) - yCounts(cmd.width);
            carveOriginX = xCounts(kCo2LoadX) + xCounts(cmd.length * 0.5f);
            return 11;
        }
        // The second face is the first one turned over: its carving is
        // mirrored across the board's width.
        SizeVector = s_sizeBeforeFlip;
        // Needs the first face's origin still in carveOriginY. On a 6 inch board, a 4 inch carving
        // that started at 0.5 now starts at 6 - 4 - 0.5 = 1.5. The floor at 0 keeps it from
        // starting before the board's edge.
        carveOriginY = std::max(0, SizeVector.y - yCounts(carveScaleY * cmd.width) - carveOriginY);
        return 11;
    }
    if (co2Car())
        carveScaleX = carveScaleY = 1.0f;
    carveExtentX = xCounts(carveScaleX * cmd.length);
    carveExtentY = yCounts(carveScaleY * cmd.width);
    if (condition.handling & BoardCondition::kPlaced) {
        carveOriginX = xCounts(carveScaleX * cmd.length) + xCounts(xStart());
        carveOriginY = yCounts(yStart());
    } else if (condition.handling & BoardCondition::kCentred) {
        const float carvedX = carveScaleX * cmd.length;
        const float carvedY = carveScaleY * cmd.width;
        const float mx = std::max(xStart(), xEnd());
        // Uneven margins are levelled up to the larger one if the board has room. With margins 0
        // and 1, a 12 inch board and a 10 inch carving just fit, so both become 1. Margins that
        // stay uneven end in the exthrow below.
        if (xStart() != xEnd() && measuredLength >= 2 * mx + carvedX)
            xStart() = xEnd() = mx;
        const float my = std::max(yStart(), yEnd());
        if (yStart() != yEnd() && measuredWidth >= 2 * my + carvedY)
            yStart() = yEnd() = my;
        // Half the slack is taken off the far end: 12 inches of board and 10 of carving give 11,
        // so the carving runs from 1 to 11.
        carveOriginX = SizeVector.x - xCounts(measuredLength - carvedX) / 2 - xCounts(xEnd() - xStart());
        carveOriginY = yCounts(measuredWidth - carvedY) / 2 - yCounts(yEnd() - yStart());
        if (xStart() != xEnd() || yStart() != yEnd())
            exthrow(8192, 398);
    }
    if (co2Car()) {
        carveOriginY = yCounts(kCo2OffsetY);
        carveOriginX = xCounts(kCo2LoadX) + xCounts(cmd.length * 0.5f);
    } else if (rotary()) {
        carveOriginX = carveOriginY = 0;
    }
    return rotary() ? 10 : co2Car() ? 11 : 9;
}

int BoardSetup::doRotary()
{
    // A cut depth of 0 counts as not set and takes the thickness the rotary piece was loaded with.
    if (ProjectMenu::cutDepth == 0.0f) {
        ProjectMenu::cutDepth = ProjectMenu::extraSize2;
        SizeVector.z = zCounts(ProjectMenu::extraSize2);
    }
    return 11;
}

// Returns 0 when the set-up is complete, or the nonzero result of ensureCarvingBit, in which case
// the final move is not made.
int BoardSetup::execLoadWood(load_wood_cmd_type& cmd, bool more)
{
    (void)more;
    const uint16_t f = cmd.flags;
    condition = BoardCondition{};
    // The CO2 car flag wins if both kind flags are set.
    condition.kind = (f & ProjectMenu::kCo2Car) ? BoardCondition::kCo2Car
        : (f & ProjectMenu::kRotary)              ? BoardCondition::kRotary
                                                  : 0;
    if (ProjectMenu::faceFlags & 0x200)
        condition.handling |= BoardCondition::kFixedWidth;
    // Only flat boards get their margins set here. Flags of 0x0010 alone give an X end margin of 1
    // inch and no Y margins; 0x0001 alone gives 0.5 inch on both Y edges and none in X.
    if (condition.kind == 0) {
        xStart() = 0.0f;
        xEnd() = ((f & 0x4010) && !(f & 0x1000)) ? 1.0f : 0.0f;
        yStart() = yEnd() = (!(f & 0x2000) && (f & 0xAF0F)) ? 0.5f : 0.0f;
    }
    // The carve origin and scales are left out of this reset on purpose of use: a second face
    // still needs them.
    measuredLength = measuredWidth = 0.0f;
    scaleX = scaleY = overallScale = 1.0f;
    states.clear();

    int state = 0;
    int result = 0;
    for (int step = 0;; ++step) {
        states.push_back(state);
        if (state == 12)
            return result;
        // Reloading can repeat without limit, so the step count ends it. This throw is outside the
        // try block and keeps its own code.
        if (step >= kMaxSteps)
            exthrow(kPromptRepeated, kLoadLine);
        try {
            switch (state) {
            case 0:
            case 1:
                state = doLoad(cmd, state == 1);
                break;
            case 2:
                state = cmd.flipped ? doWidthFlipped(cmd) : doWidth(cmd);
                break;
            case 3:
                state = cmd.flipped ? doLengthFlipped(cmd) : doLength(cmd);
                break;
            case 4:
                doScaling(cmd);
                state = placement();
                break;
            case 5:
                state = placement();
                break;
            case 6:
                measuredLength = float(SizeVector.x) / float(config.xEncPerInch);
                state = 8;
                break;
            case 7:
                result = ensureCarvingBit();
                if (result != 0)
                    return result;
                state = doJog(cmd);
                break;
            case 8:
                state = doCalc(cmd);
                break;
            case 9:
                state = 11;
                break;
            case 10:
                state = doRotary();
                break;
            case 11:
                // Z goes to 0 before the move to the carving's origin; a rotary piece has no such
                // X and Y move.
                AxisMoveToPoint(2, 0, kFeedMedium);
                if (!rotary())
                    MoveToPoint(Point{ZeroPosition.x + carveOriginX, ZeroPosition.y + carveOriginY, 0}, kFeedMedium);
                state = 12;
                break;
            default:
                state = 12;
                break;
            }
        } catch (const Exception& e) {
            // The code is kept and the line replaced, so the 12, 643 thrown in doWidth leaves here
            // as 12, 1645.
            exthrow(e.code, kLoadLine);
        }
    }
}

// Clears the first face's remembered size as well, so nothing is left for a second face to build
// on. The margins belong to ProjectMenu and stay as they are.
void resetBoardSetup()
{
    ZeroPosition = Point{};
    SizeVector = Point{};
    carveOriginX = carveOriginY = 0;
    carveExtentX = carveExtentY = 0;
    carveScaleX = carveScaleY = 1.0f;
    BoardSetup::condition = BoardCondition{};
    BoardSetup::measuredLength = BoardSetup::measuredWidth = 0.0f;
    BoardSetup::scaleX = BoardSetup::scaleY = BoardSetup::overallScale = 1.0f;
    BoardSetup::states.clear();
    s_sizeBeforeFlip = Point{};
}

// Takes coordinates in units of 1/upi inch, so upi must not be 0. At 200 units per inch and a
// scale of 0.8, x = 400 is 2 project inches and lands 1.6 inches below the origin in X. The sums
// are made in 64 bits so that they cannot overflow before clampCounts sees them.
Point boardPosition(int32_t x, int32_t y, uint16_t upi)
{
    const float u = float(upi);
    return Point{clampCounts(int64_t(carveOriginX) + ZeroPosition.x - inchesToCounts(0, float(x) * carveScaleX / u)),
                 clampCounts(int64_t(carveOriginY) + ZeroPosition.y + inchesToCounts(1, float(y) * carveScaleY / u)),
                 ZeroPosition.z};
}

} // namespace KT
