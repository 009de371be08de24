/*
 * Cuts the program's holes, keyholes and board edges: each exec method turns one command into
 * machine counts and hands them to the code that moves the tool. Z counts grow downward, so
 * cutting depths are added to program zero and clearances subtracted from it. Holes and edges are
 * cut in passes, while a keyhole is plunged to its full depth at once. The bit must be settled
 * before a depth is worked out, because the depth limits come from currBit. The pass override and
 * the keyhole error are static, so they outlive the command that set them unless they are cleared.
 */
#include "machine/firmware-kt/Drill.h"

#include "machine/firmware-kt/BoardSetup.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/Feeds.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/ProjectNew.h"
#include "machine/firmware-kt/Prompt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace KT {

bool xyAxesEnabled = true;
// Shared by all Keyhole objects and cleared by each new one. 29 marks a keyhole refused before any
// motion, 99 one broken off by an exception.
int Keyhole::_error = 0;
int32_t Keyhole::_exit[2] = {0, 0};
// Zero means there is no cut to back out of; run() sets it just before the plunge and clears it
// once the tool is clear.
int32_t Keyhole::_exitZ = 0;

namespace {

constexpr int32_t kDrillPlungeFeed = 102;
constexpr int32_t kOuterRingFeed = 64;
constexpr int32_t kEscapeFeed = 128;
constexpr int32_t kDrillLine = 173;
constexpr int32_t kDrillCommandLine = 2138;
constexpr int32_t kKeyholeLine = 138;

// 64 steps cover the quarter turn; the 65th entry is the peak, 16384, which interpolation in the
// last step needs as its upper neighbour.
const std::array<int32_t, 65>& quarterWave()
{
    static const auto table = [] {
        std::array<int32_t, 65> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = int32_t(std::lround(16384.0 * std::sin(double(i) * std::numbers::pi / 128.0)));
        return t;
    }();
    return table;
}

// Sine over the first quarter turn (0 .. 0x4000), times 2^22.
int32_t quarter(uint32_t w)
{
    const auto& t = quarterWave();
    const uint32_t pos = w >> 8;
    const int32_t frac = int32_t(w & 0xFF);
    // The mirrored quadrants of sin_f can ask for exactly 0x4000, where t[pos + 1] would lie past
    // the table.
    if (pos >= 64)
        return t[64] * 256;
    return t[pos] * 256 + (t[pos + 1] - t[pos]) * frac;
}

int32_t rawXCounts(float inches)
{
    return int32_t(inches * float(config.xEncPerInch));
}
int32_t rawYCounts(float inches)
{
    return int32_t(inches * float(config.yEncPerInch));
}
int32_t rawZCounts(float inches)
{
    return int32_t(inches * float(config.zEncPerInch));
}

// Rises to `z` at the current X and Y when the tool is below it.
void riseTo(int32_t z)
{
    MotionFlush();
    // A larger Z count is a lower tool, so a tool already at or above `z` stays where it is.
    if (CurrentPosition[2] > z)
        AxisMoveToPoint(2, z, kFeedMedium);
}

// Makes the first stock bit that `suits` current unless the current one
// suits; asks to abort while none does. False when the user aborts.
template <class Suits>
bool suitableBit(Suits suits)
{
    while (!suits(currBit)) {
        // The lowest id that suits wins. Answering No below starts the loop again, so the question
        // returns until a bit suits or the user aborts.
        const Bit_t* found = nullptr;
        for (unsigned id = BIT_FIRST; id <= BIT_LAST && !found; ++id)
            if (suits(*getDefaultBit(id)))
                found = getDefaultBit(id);
        if (found) {
            loadBit(*found);
            return true;
        }
        if (ui_getSelect("^Abort Project?", {"Yes", "No"}) == 0)
            return false;
    }
    return true;
}

// Only flag 0x200 activates the override, and it is held to the bit's own range: with passes of
// 0.05 to 0.25 inch, 0.4 becomes 0.25. The callers set _tempMaxPass back to 0 after cutting.
void applyPassOverride(uint16_t flags, float override)
{
    if (flags & 0x200)
        Bit_t::_tempMaxPass = std::min(currBit.maxPass, std::max(currBit.minPass, override));
}

} // namespace

// The top two bits of the angle pick the quadrant, and 65536 would be a full turn. 0x2000 is an
// eighth of a turn: table entry 32 is 11585, times 256 gives 2965760, or 0.7071 of 2^22.
int32_t sin_f(uint16_t angle)
{
    const uint32_t w = angle & 0x3FFF;
    switch (angle >> 14) {
    case 0:
        return quarter(w);
    case 1:
        return quarter(0x4000 - w);
    case 2:
        return -quarter(w);
    default:
        return -quarter(0x4000 - w);
    }
}

// The cast wraps the sum to one turn: 0xC000 becomes 0, so the cosine of three quarters is 0.
int32_t cos_f(uint16_t angle) { return sin_f(uint16_t(angle + 0x4000)); }

void resetDrilling()
{
    xyAxesEnabled = true;
    Keyhole::_error = 0;
    Keyhole::_exit[0] = Keyhole::_exit[1] = 0;
    Keyhole::_exitZ = 0;
}

// Mills the hole pass by pass with the bit's centre on a spiral, or plunges straight down when the
// hole is hardly wider than the bit. `bottomZ` is an absolute count; at or above program zero
// nothing is cut.
void drill(int x, int y, int bottomZ, float diameter, float minimumSize)
{
    try {
        const float r = currBit.opMask != 0 && currBit.radius >= 0.03125f ? currBit.radius : 0.03125f;
        const float s = std::min(r, 0.05f);
        // The diameter of the path of the bit's centre: a 0.5 inch hole with a 0.125 inch radius
        // bit leaves 0.25. Less than `minimumSize`, negative values included, means a plain
        // plunge.
        float w = diameter - 2.0f * r;
        if (w < minimumSize)
            w = 0.0f;
        const int32_t clearance = ZeroPosition.z - rawZCounts(0.25f);
        riseTo(clearance);
        MoveToPoint(Point{x, y, clearance}, kFeedMedium);
        // Set only after the move to the centre, which still needs X and Y.
        if (w == 0.0f)
            xyAxesEnabled = false;
        const float most = currBit.getPassDepth(PASS_MAX);
        // At least one count, or a pass depth that truncates to 0 would keep the loop below from
        // ever ending.
        const int32_t step = std::max<int32_t>(1, rawZCounts(most));
        int32_t z = ZeroPosition.z;
        const double half = double(w) / 2.0;
        const int32_t yBacklashHalf = config.yBacklash / 2;
        while (z < bottomZ) {
            // Added in 64 bits so that a large step cannot overflow; the last pass is shortened to
            // end exactly on bottomZ.
            z = int32_t(std::min<int64_t>(int64_t(z) + step, bottomZ));
            MoveToPointP(Point{x, y, z}, kDrillPlungeFeed);
            if (w == 0.0f)
                continue;
            // An Archimedean spiral out to the hole's radius, s per turn,
            // then one full turn at the radius.
            bool last = false;
            // With a path radius of 0.125 and 0.05 per turn, rings 1 to 3 spiral outward, the
            // third being held at 0.125, and ring 4 is the closing full circle.
            for (int ring = 1; ring < 10000; ++ring) {
                const double rho = last ? half : std::min(half, ring * double(s));
                // Gives pieces of about 0.01 inch: a radius of 0.125 makes 78 of them. Tiny rings
                // still get 8.
                const int n = std::max(8, int(rho * 628.31854));
                // The last 1/16 inch before the final radius takes the outer ring's feed.
                const int32_t feed = rho < (double(w) - 0.125) / 2.0 ? kDrillPlungeFeed : kOuterRingFeed;
                for (int j = 0; j < n; ++j) {
                    const auto angle = uint16_t(uint32_t(65536LL * j / n));
                    const double grown = (ring - 1) * double(s) + double(s) * j / n;
                    const double radius = last ? half : std::min(half, grown);
                    const double c = double(cos_f(angle)) / 4194304.0;
                    const double sn = double(sin_f(angle)) / 4194304.0;
                    // X is subtracted because machine X falls as board x grows. Y reaches half the
                    // backlash further to either side, 30 counts with the default of 60.
                    MoveToPointP(Point{int32_t(x - std::lround(c * radius * config.xEncPerInch)),
                                       int32_t(y + std::lround(sn * (radius * config.yEncPerInch + yBacklashHalf))),
                                       z},
                                 feed);
                }
                if (last)
                    break;
                last = ring * double(s) >= half;
            }
            // Back to the centre at this depth, so that the next pass plunges there and not at the
            // wall.
            MoveToPointP(Point{x, y, z}, kFeedMedium);
        }
        if (w < 2.0f * r)
            AxisMoveToPoint(2, clearance, kFeedMedium);
        xyAxesEnabled = true;
    } catch (const Exception& e) {
        // The axes must not stay off for whatever runs next.
        xyAxesEnabled = true;
        exthrow(e.code, kDrillLine);
    }
}

int ProjectMenu::execDrillhole(drill_hole_cmd_type& cmd)
{
    if (cmd.upi == 0)
        return ProjectNew::NoBoard;
    const Point centre = boardPosition(cmd.x, cmd.y, cmd.upi);
    const bool through = cmd.flags & 0x01;
    // A through hole goes past the underside by 0.07 inch, or 0.01 with smallOvercut. Otherwise
    // `top` is the depth itself.
    float depth = through ? cutDepth + (smallOvercut ? 0.01f : 0.07f) : cmd.top;
    const float diameter = cmd.diameter;
    auto drillingBit = [&](const Bit_t& b) {
        // The bit may be no wider than the hole, since drill() can widen a hole but not narrow it.
        return (b.opMask & 0x90) && b.radius > 0.0f && b.radius <= diameter / 2.0f;
    };
    const bool check = !(boardFlags & kCo2Car);
    if (check && !suitableBit(drillingBit))
        return 99;
    // A cutDepth of 0 stands for a thickness not yet known. It is then taken from the loaded
    // board: 4935 counts are 0.75 inch, so a through hole goes to 0.82. Blind holes up to 0.5 inch
    // deep do without it.
    if (cutDepth == 0.0f && (through || depth > 0.5f)) {
        cutDepth = float(SizeVector.z) / float(config.zEncPerInch);
        if (through)
            depth = cutDepth + 0.07f;
        else if (depth > cutDepth + 0.07f)
            exthrow(8192, 398);
        if (check && !suitableBit(drillingBit))
            return 99;
    }
    depth = std::min(depth, currBit.profileLength);
    applyPassOverride(cmd.flags, cmd.minSize);
    emu_printf("Drilling Hole...");
    try {
        // One board unit is the smallest ring worth milling: at 1000 units per inch, a path under
        // 0.001 inch across becomes a plunge.
        drill(centre.x, centre.y, ZeroPosition.z + rawZCounts(depth), diameter, 1.0f / float(cmd.upi));
    } catch (const Exception& e) {
        // Cleared before the error is passed on, so that the override does not limit later
        // commands.
        Bit_t::_tempMaxPass = 0.0f;
        exthrow(e.code, kDrillCommandLine);
    }
    Bit_t::_tempMaxPass = 0.0f;
    return 0;
}

// Turns the sizes into counts, with the direction as the sign of `length`. Nothing moves here: a
// keyhole that cannot be cut only sets _error, which run() returns at once.
Keyhole::Keyhole(Point entry_, float depth_, KeyDirEnum dir_, float length_, KeyTypeEnum kind_)
    : entry(entry_), dir(dir_), kind(kind_)
{
    _error = 0;
    const float d = std::min(depth_, currBit.profileLength);
    depth = rawZCounts(d);
    switch (dir) {
    case KEY_PLUS_Y: length = rawYCounts(length_); break;
    case KEY_MINUS_Y: length = -rawYCounts(length_); break;
    case KEY_MINUS_X: length = -rawXCounts(length_); break;
    case KEY_PLUS_X: length = rawXCounts(length_); break;
    default:
        _error = 29;
    }
    // Shallower than the bit's least pass is refused, with 0.01 inch of tolerance.
    if (d < currBit.minPass - 0.01f)
        _error = 29;
    _exitZ = 0;
}

int Keyhole::run()
{
    if (_error != 0)
        return _error;
    const int32_t clearance = ZeroPosition.z - rawZCounts(0.25f);
    try {
        const uint16_t code = currBit.velCode;
        // Bit 0x10 of the velocity code selects a fixed feed, 128 together with 0x20 and 256
        // without; other codes go through cutVelocity.
        const int32_t v = (code & 0x10) ? ((code & 0x20) ? 128 : 256) : cutVelocity(code);
        AxisMoveToPoint(2, clearance, kFeedMedium);
        MoveToPoint(Point{entry.x, entry.y, clearance}, kFeedMedium);
        const int32_t cutZ = entry.z + depth;
        // The way out is noted before the plunge, so that a failure anywhere in the slot can be
        // backed out through the entry.
        _exit[0] = entry.x;
        _exit[1] = entry.y;
        _exitZ = cutZ;
        const bool alongX = dir == KEY_MINUS_X || dir == KEY_PLUS_X;
        const Point end{entry.x + (alongX ? length : 0), entry.y + (alongX ? 0 : length), cutZ};
        MoveToPointP(Point{entry.x, entry.y, cutZ}, v);
        MoveToPointP(end, v);
        // KEY_RETURN goes back along the slot and rises at the entry; the other kind rises at the
        // far end.
        const Point out = kind == KEY_RETURN ? Point{entry.x, entry.y, cutZ} : end;
        MoveToPointP(out, v);
        MoveToPointP(Point{out.x, out.y, entry.z}, v);
        AxisMoveToPoint(2, clearance, kFeedMedium);
        _exitZ = 0;
    } catch (const Exception& ex) {
        _error = 99;
        // Codes 4, 5 and 6 get no escape move. For others the tool first returns to the entry at
        // cutting depth and only then rises, instead of lifting in the middle of the slot.
        if (ex.code != 4 && ex.code != 5 && ex.code != 6 && _exitZ != 0) {
            try {
                MotionFlush();
                MoveToPoint(Point{_exit[0], _exit[1], _exitZ}, kEscapeFeed);
                AxisMoveToPoint(2, clearance, kEscapeFeed);
            } catch (const Exception&) {
                // the first error is the one reported
            }
        }
        _exitZ = 0;
        exthrow(ex.code, kKeyholeLine);
    }
    return _error;
}

int ProjectMenu::execKeyhole(keyhole_cmd_type& cmd)
{
    if (cmd.upi == 0)
        return ProjectNew::NoBoard;
    if (!(currBit.opMask & 0x4000)) {
        auto keyholeBit = [](const Bit_t& b) {
            return (b.opMask & 0x4000) && !(b.opMask & 0x80000000u) && b.radius > 0.0f && b.radius <= 99.9f
                && b.profileLength >= 0.0f;
        };
        if (!suitableBit(keyholeBit))
            return 99;
    }
    emu_printf("Carving keyhole...");
    // The low two flag bits are the direction and bit 4 the kind: 0x12 gives direction 2, kind 1.
    Keyhole k(boardPosition(cmd.x, cmd.y, cmd.upi), cmd.length1, KeyDirEnum(cmd.flags & 3), cmd.length2,
              KeyTypeEnum((cmd.flags >> 4) & 1));
    // A keyhole is cut into the board: an entry off the board, or a slot
    // longer than the board along its direction, is refused like any other
    // keyhole the bit cannot cut. Otherwise a damaged program could send the
    // head along the whole travel, hundreds of thousands of planner pieces.
    const float x = std::abs(float(cmd.x) / float(cmd.upi));
    const float y = std::abs(float(cmd.y) / float(cmd.upi));
    const auto dir = KeyDirEnum(cmd.flags & 3);
    const float along = dir == KEY_MINUS_X || dir == KEY_PLUS_X ? length : width;
    // Written as a negated test so that a NaN slot length is refused too.
    if (!(x <= length && y <= width && cmd.length2 <= along)) {
        // Has to follow the construction of `k`, which clears _error.
        Keyhole::_error = 29;
        return Keyhole::_error;
    }
    return k.run();
}

// Lays the path around the board, moved outward by the part of the bit's inner radius that the
// offset leaves: 0.125 inch and no offset give 4806 counts on X and 822 on Y. Corners run from `a`
// at low X and Y through `b` at high Y and `c` at both high to `d` at high X.
EdgeRoutPath::EdgeRoutPath(unsigned short unitsPerInch, Point& origin_, Point& size, float offset_, bool f1, bool f2)
    : upi(unitsPerInch), origin(origin_), sizeX(size.x), sizeY(size.y), depth(size.z), flag1(f1), flag2(f2),
      offset(offset_)
{
    const float inset = std::max(0.0f, currBit.innerRadius - offset);
    const int32_t dx = rawXCounts(inset);
    const int32_t dy = rawYCounts(inset);
    const int32_t x0 = origin.x;
    const int32_t y0 = origin.y;
    a = Point{x0 - dx, y0 - dy, origin.z};
    b = Point{x0 - dx, y0 + dy + sizeY, origin.z};
    c = Point{x0 + dx + sizeX, y0 + dy + sizeY, origin.z};
    d = Point{x0 + dx + sizeX, y0 - dy, origin.z};
    // No deeper than the bit reaches below the surface.
    const int32_t reach = ZeroPosition.z + rawZCounts(currBit.profileLength) - origin.z;
    depth = std::max(0, std::min(depth, reach));
}

bool EdgeRoutPath::gotoNextDepth(cutout_flags_e side)
{
    (void)side;
    const float zc = float(config.zEncPerInch);
    const float target = float(depth) / zc;
    float next = currBit.getNextCut(float(current) / zc, target, true);
    // Takes the full depth when the proposed cut makes no progress, which would otherwise loop
    // forever, or would leave under 0.005 inch for another pass: 0.746 of 0.75 becomes 0.75.
    if (!(next > float(current) / zc) || next >= target - 0.005f)
        next = target;
    current = std::min(depth, int32_t(std::lround(next * zc)));
    return current >= depth;
}

void EdgeRoutPath::doRoutPass(Point& position, cutout_flags_e side, bool clean)
{
    // The smaller count is the higher surface, so this clears both the path's origin and program
    // zero.
    const int32_t clearance = std::min(origin.z, ZeroPosition.z) - rawZCounts(0.1f);
    riseTo(clearance);
    const int32_t lead = rawXCounts(0.25f);
    Point from;
    Point to;
    // Each side has one fixed direction, together a-d, d-c, c-b and b-a, so the bit circles the
    // board the same way on all of them. The Y sides also start and end 0.25 inch beyond the
    // corners.
    switch (side) {
    case CUTOUT_XMAX:
        from = d, to = c;
        break;
    case CUTOUT_XMIN:
        from = b, to = a;
        break;
    case CUTOUT_YMAX:
        from = Point{c.x + lead, c.y, c.z}, to = Point{b.x - lead, c.y, c.z};
        break;
    default:
        from = Point{a.x - lead, a.y, a.z}, to = Point{d.x + lead, a.y, a.z};
        break;
    }
    const uint16_t code = currBit.velCode;
    const int32_t z = origin.z + current;
    MoveToPoint(Point{from.x, from.y, clearance}, kFeedMedium);
    controlDive(z, cutVelocity(code));
    MoveToPoint(Point{from.x, from.y, z}, cutVelocity(code));
    SetSlowMotion(true);
    MoveToPointP(Point{to.x, to.y, z}, clean ? cleanVelocity(code) : cutVelocity(code));
    SetSlowMotion(false);
    AxisMoveToPoint(2, clearance, kFeedMedium);
    position = Point{to.x, to.y, clearance};
}

int EdgeRoutPath::carve(unsigned char* cutoutFlags, Bit_t* cuttingBit)
{
    (void)cutoutFlags;
    (void)cuttingBit;
    const bool missDetection = missDetectionFlag;
    missDetectionFlag = true;
    // One bit per side still to finish: 1 and 2 for the X sides, 0xC for the Y sides.
    unsigned left = 0xF;
    Point position{CurrentPosition[0], CurrentPosition[1], CurrentPosition[2]};
    cutout_flags_e ySide = CUTOUT_YMIN;
    bool yStarted = false;
    current = 0;
    while (left != 0) {
        cutout_flags_e side;
        if ((left & 3) == 3) {
            // A pass ends at the X of its own side, so the nearer side stays the same one until it
            // reaches full depth and its bit is cleared.
            side = std::abs(int64_t(position.x) - c.x) < std::abs(int64_t(position.x) - a.x) ? CUTOUT_XMAX
                                                                                          : CUTOUT_XMIN;
        } else if (left & 3) {
            side = (left & 1) ? CUTOUT_XMAX : CUTOUT_XMIN;
        } else if (!yStarted) {
            // Starts with the Y side whose pass begins at the end of the board where the tool
            // stands.
            side = std::abs(int64_t(position.x) - a.x) <= std::abs(int64_t(position.x) - c.x) ? CUTOUT_YMIN
                                                                                           : CUTOUT_YMAX;
            yStarted = true;
        } else {
            // The Y sides take turns, each going on from the other's depth.
            const cutout_flags_e other = ySide == CUTOUT_YMIN ? CUTOUT_YMAX : CUTOUT_YMIN;
            side = (left & other) ? other : ySide;
        }
        if (side & 0xC)
            ySide = side;
        const bool full = gotoNextDepth(side);
        doRoutPass(position, side, full);
        if (full) {
            left &= ~unsigned(side);
            // Each X side starts again from the surface. The Y sides share `current`: with cuts at
            // 0.25, 0.5 and 0.75 inch, one gets 0.25 and 0.75, the other 0.5 and then its own pass
            // at 0.75.
            if (side & 3)
                current = 0;
        }
    }
    missDetectionFlag = missDetection;
    return 0;
}

int CarveEdgeRout(unsigned short unitsPerInch, Point origin, Point size, float offset, unsigned char* cutoutFlags,
                  Bit_t* cuttingBit)
{
    EdgeRoutPath path(unitsPerInch, origin, size, offset, false, false);
    return path.carve(cutoutFlags, cuttingBit);
}

int ProjectMenu::execEdgeRout(edge_rout_cmd_type& cmd)
{
    applyPassOverride(cmd.flags, cmd.minSize);
    emu_printf("Routing Edge...");
    // The command carries the edge offset (inches) before the depth (board units).
    const float depth = std::min(float(int16_t(cmd.count)) / float(std::max<uint16_t>(cmd.upi, 1)), currBit.profileLength);
    // Machine X falls along the board, so its lowest corner lies one board length below the
    // carving origin. A dry run lifts the whole path by 0.75 inch.
    Point origin{ZeroPosition.x + carveOriginX - SizeVector.x, ZeroPosition.y + carveOriginY,
                 ZeroPosition.z - (dryrun ? rawZCounts(0.75f) : 0)};
    Point size{SizeVector.x, SizeVector.y, rawZCounts(depth)};
    CarveEdgeRout(cmd.upi, origin, size, cmd.depth, &cutOutFlags, const_cast<Bit_t*>(ProjectNew::cuttingBit));
    Bit_t::_tempMaxPass = 0.0f;
    return 0;
}

} // namespace KT
