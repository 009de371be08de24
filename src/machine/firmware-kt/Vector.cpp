/*
 * Carves a stored path of points and Bézier curves in one or more passes. ProjectMenu::execVector
 * gets the pass depths from planVectorPasses, runs CarveVectorPattern once with PASS_MEASURE to
 * learn the path's length, then seeks back to the path's start and runs it again for each pass.
 * Within a pass, readElement decodes a checked group of records, the group is split into short
 * steps, and pointStep bends each step's Z for ramps and tabs before queueing the move. The
 * helpers share s_pass, which CarveVectorPattern resets at its start, so two passes can't be
 * interleaved. Z counts grow downward: a larger Z is a deeper cut.
 */
#include "machine/firmware-kt/Vector.h"

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/BoardSetup.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/Feeds.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/ProjectNew.h"
#include "machine/firmware-kt/Prompt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace KT {

namespace {

constexpr int32_t kVectorPlungeFeed = 256;
constexpr int32_t kDiveFeed = 38;
constexpr int32_t kOneElementFeed = 64;

// State of the pass being routed.
struct PassState {
    uint16_t flags = 0;
    int32_t clearance = 0;
    int32_t plungeStart = 0;
    // Z of the material's surface for this pass; a point at or above it isn't cut.
    int32_t startZ = 0;
    Point minSpacing;
    Point last;
    bool haveLast = false;
    // While true, the next point in the material goes through the slow entry in pointStep instead
    // of a plain move.
    bool atClearance = true;
    // Z from which the ramps start: the surface at first, the plunge start once the bit has
    // entered from the clearance.
    int32_t entryZ = 0;
    int32_t rampLength = 0;
    bool ended = false; // a ramp out has run its course
    // Tabs.
    int32_t tabSpacing = 0;
    // Travelled length at which the next tab begins, in the same units as travelled.
    int64_t nextTab = 0;
    int32_t tabHalf = 0;
    int32_t tabLength = 0;
    int32_t tabTopZ = 0;
    // The front-edge band: the line (Y counts) 0.3 inch plus the bit radius
    // in from the near Y edge, and the band before it over which the cut
    // rises to the tab height.
    int32_t frontLine = 0;
    int32_t frontBand = 0;
    // The board area and the lengths travelled.
    int32_t areaX0 = 0, areaX1 = 0, areaY0 = 0, areaY1 = 0;
    int32_t margin = 0; // bit radius in X counts
    int64_t travelled = 0;
    int64_t outside = 0;
};
PassState s_pass;

// Entry i holds 1024 √i, rounded; the table is built on the first call and shared afterwards.
const std::array<int32_t, 2048>& vectorRootTable()
{
    static const auto table = [] {
        std::array<int32_t, 2048> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = int32_t(std::lround(1024.0 * std::sqrt(double(i))));
        return t;
    }();
    return table;
}

// The sum is rotated left by one bit before each byte is added, so swapped bytes change it: 0x81
// followed by a byte 0x01 gives 0x03 + 0x01 = 0x04. All n bytes enter the sum even when the read
// fails, so a caller must drop the sum on any result but kOk.
int readBytes(FileUtil& file, uint8_t* b, int n, uint8_t& sum)
{
    const int r = file.read(b, n);
    for (int i = 0; i < n; ++i)
        sum = uint8_t(uint8_t((sum << 1) | (sum >> 7)) + b[i]);
    return r;
}

int32_t signed22(const uint8_t* b)
{
    // The top two bits are masked off because 0x80 marks a control point and isn't part of the
    // number. Bit 21 is the sign: 0x3FFFFF gives −1.
    int32_t v = ((b[0] & 0x3F) << 16) | (b[1] << 8) | b[2];
    if (v & 0x200000)
        v -= 0x400000;
    return v;
}

int32_t signed24(const uint8_t* b)
{
    int32_t v = (b[0] << 16) | (b[1] << 8) | b[2];
    if (v & 0x800000)
        v -= 0x1000000;
    return v;
}

// One point of the path in board units (controls in 1/16 unit are converted).
struct PathPoint {
    double x = 0;
    double y = 0;
    int depth = 0;
    int second = 0;
};

// A point with the curve controls that came before it. The record count includes the controls, as
// the path's own count does.
struct Element {
    std::vector<PathPoint> controls;
    PathPoint point;
    int records = 0;
};

// Reads the control points up to and including the next point, with its
// check byte; a mismatch reads the group again from its start.
int readElement(FileUtil& file, const VectorPassArgs& a, int left, Element& e)
{
    const uint32_t at = file.position();
    int result = kPathCorrupt;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each retry starts from the group's first byte with an empty element and a zero sum, so
        // nothing of the failed attempt remains.
        if (attempt > 0 && !file.seek(at))
            return 1;
        e = Element{};
        uint8_t sum = 0;
        bool readFailed = false;
        for (;;) {
            // This returns at once, without using up the retries.
            if (e.records >= left)
                return kPathCorrupt; // the path ends inside a curve
            uint8_t b[6] = {};
            if (readBytes(file, b, 3, sum) != FileUtil::kOk) {
                readFailed = true;
                break;
            }
            ++e.records;
            if (b[0] & 0x80) {
                // Control point: Y × 16 in the marked field, then X × 16.
                const int32_t y16 = signed22(b);
                if (readBytes(file, b + 3, 3, sum) != FileUtil::kOk) {
                    readFailed = true;
                    break;
                }
                const int32_t x16 = signed24(b + 3);
                e.controls.push_back(PathPoint{x16 / 16.0, y16 / 16.0, 0, 0});
                continue;
            }
            e.point.x = signed22(b);
            uint8_t c[4] = {};
            // A point record ends in two Y bytes, then a depth byte only when there is no constant
            // depth, then a second-depth byte only with its flag. That makes 2 to 4 bytes, and the
            // second depth, when there, is the last of them at c[more - 1].
            const int more = 2 + (a.constantDepth < 0 ? 1 : 0) + ((a.flags & PASS_SECOND_DEPTH) ? 1 : 0);
            if (readBytes(file, c, more, sum) != FileUtil::kOk) {
                readFailed = true;
                break;
            }
            e.point.y = int16_t((c[0] << 8) | c[1]);
            e.point.depth = a.constantDepth < 0 ? c[2] : a.constantDepth;
            e.point.second = (a.flags & PASS_SECOND_DEPTH) ? c[more - 1] : 0;
            break;
        }
        // Read directly and not through readBytes, since the check byte must not enter the sum it
        // is compared with.
        uint8_t check = 0;
        if (!readFailed && file.read(&check, 1) != FileUtil::kOk)
            readFailed = true;
        if (readFailed)
            result = file.lastResult();
        else if (check == sum)
            return 0;
        else
            result = kPathCorrupt;
    }
    return result;
}

// The inset narrows both X sides and the far Y edge but not the near one, where pointStep's
// front-edge band takes over from the tabs.
bool insideArea(const Point& p, int32_t inset)
{
    const PassState& s = s_pass;
    return p.x >= s.areaX0 + inset && p.x <= s.areaX1 - inset && p.y >= s.areaY0 && p.y <= s.areaY1 - inset;
}

// Rises to the clearance unless already there, and waits.
void toClearance()
{
    if (s_pass.atClearance)
        return;
    AxisMoveToPoint(2, s_pass.clearance, kFeedMedium);
    s_pass.atClearance = true;
}

// The point step: filters, ramps, tabs and queues the move to one point.
void pointStep(Point p, int32_t velocity)
{
    PassState& s = s_pass;
    if (s.ended)
        return;
    // A point is dropped only when it is close to the last kept one on all three axes; last stays
    // put, so small moves add up until one passes. Slow moves keep four times finer detail: with a
    // spacing of 10 counts the limit falls to 2.
    const int32_t scale = velocity <= 128 ? 4 : 1;
    if (s.haveLast && std::abs(p.x - s.last.x) < s.minSpacing.x / scale
        && std::abs(p.y - s.last.y) < s.minSpacing.y / scale && std::abs(p.z - s.last.z) < s.minSpacing.z / scale)
        return;
    const bool measuring = s.flags & PASS_MEASURE;
    // Such a point only updates last. It adds nothing to travelled, so ramps and tabs are placed
    // by length in the material.
    if (!(s.flags & PASS_KEEP_Z) && p.z <= s.startZ) {
        // Out of the material.
        if (!measuring)
            toClearance();
        s.last = p;
        s.haveLast = true;
        return;
    }

    // Ramps, in and out.
    const int64_t length = s.travelled;
    // Z goes linearly from entryZ to the point's depth: with entryZ 0, depth 100 and a ramp of
    // 400, a point at length 100 is cut at 25.
    if (s.rampLength > 0 && length < s.rampLength) {
        p.z = int32_t(s.entryZ + int64_t(p.z - s.entryZ) * length / s.rampLength);
    } else if (s.rampLength < 0) {
        const int64_t r = -int64_t(s.rampLength);
        const int64_t steep = (s.flags & PASS_RAMP) ? 2 : 1;
        // With r = 600 the pass ends once the length exceeds 300 under PASS_RAMP, where the slope
        // is doubled, and 900 otherwise. Setting ended makes later calls return at once and stops
        // the loops in CarveVectorPattern.
        const int64_t stop = (s.flags & PASS_RAMP) ? r / 2 : r + r / 2;
        if (length > stop) {
            s.ended = true;
            return;
        }
        p.z = int32_t(s.entryZ + int64_t(p.z - s.entryZ) * std::min<int64_t>(r, steep * length) / r);
    }

    // Tabs: the cut rises over the tab and never goes deeper for it.
    if (s.tabSpacing > 0 && insideArea(p, s.margin + s.tabLength) && length >= s.nextTab) {
        const int64_t into = length - s.nextTab;
        // Moves on by one spacing per point, so after a long stretch outside the area several
        // points may pass before nextTab catches up.
        if (into > s.tabLength) {
            s.nextTab += s.tabSpacing;
        } else if (s.tabHalf > 0 && p.z > s.tabTopZ) {
            // The tab's profile is a rise, a flat top and a descent. With depth 200, tabTopZ 100,
            // tabHalf 30 and tabLength 100, the cut is limited to 150 at 15 into the tab, to 100
            // from 30 to 70, and to 150 again at 85.
            int64_t cap;
            if (into < s.tabHalf) {
                cap = p.z - int64_t(p.z - s.tabTopZ) * into / s.tabHalf;
                velocity *= 2;
            } else if (into <= s.tabLength - s.tabHalf) {
                cap = s.tabTopZ;
            } else {
                cap = s.tabTopZ + int64_t(p.z - s.tabTopZ) * (into - (s.tabLength - s.tabHalf)) / s.tabHalf;
                if (s.flags & PASS_FAST_TAB_DESCENT)
                    velocity *= 2;
            }
            p.z = int32_t(std::min<int64_t>(p.z, cap));
        }
    }
    // Along the front edge the piece is held too: from the band's start the
    // cut rises linearly and stays at the tab height up to the edge.
    if (s.tabSpacing > 0 && p.z > s.tabTopZ && p.x >= s.areaX0 && p.x <= s.areaX1) {
        // Positive while the point is farther in than frontLine. Halfway through the band the cut
        // is limited to midway between tabTopZ and its own depth. The band is at least 1 wide
        // whenever tabs are on, so the division holds.
        const int64_t before = int64_t(p.y) - s.frontLine;
        int64_t cap = p.z;
        if (before <= 0)
            cap = s.tabTopZ;
        else if (before < s.frontBand)
            cap = s.tabTopZ + int64_t(p.z - s.tabTopZ) * before / s.frontBand;
        p.z = int32_t(std::min<int64_t>(p.z, cap));
    }

    const int32_t dx = s.haveLast ? std::abs(p.x - s.last.x) : 0;
    const int32_t dy = s.haveLast ? std::abs(p.y - s.last.y) : 0;
    if (measuring || !s.atClearance || (s.flags & PASS_KEEP_Z)) {
        // This measure, the larger of the X move and six times the Y move, is the unit of
        // rampLength, tabSpacing and the measured path length. Changing it here alone would shift
        // every ramp and tab.
        const int64_t move = std::max<int64_t>(dx, 6 * int64_t(dy));
        s.travelled += move;
        if (!insideArea(p, 0))
            s.outside += move;
        if (!measuring)
            MoveToPointP(p, velocity);
    } else {
        // Entering the material: over the point at the clearance, down to
        // the plunge start, then in slowly.
        MoveToPoint(Point{p.x, p.y, s.clearance}, kFeedMedium);
        MoveToPoint(Point{p.x, p.y, s.plungeStart}, kVectorPlungeFeed);
        if (p.z > s.plungeStart + int32_t(0.15f * float(config.zEncPerInch)))
            controlDive(p.z, kDiveFeed);
        MoveToPointP(p, kDiveFeed);
        s.atClearance = false;
        s.entryZ = s.plungeStart;
    }
    s.last = p;
    s.haveLast = true;
}

// Velocities along a curve by how sharply it turns: eight steps between the
// point's velocity and the slow one, recomputed only when either changes.
struct CurveVelocity {
    // −1 differs from the velocities passed in, so the first call fills the steps.
    int32_t v = -1;
    int32_t slow = -1;
    int32_t steps[9] = {};

    int32_t at(double k, int32_t point, int32_t slowV)
    {
        if (point != v || slowV != slow) {
            v = point;
            slow = slowV;
            // With v 180 and slow 90 the steps run from 170 at j = 1 down to 100 at j = 8. A
            // curvature of 1.6 lies above 1.25 and 1.5, so it picks step 3, which is 150.
            for (int j = 1; j <= 8; ++j)
                steps[j] = slow + int32_t(float(v - slow) / 9.0f * float(9 - j));
        }
        if (k <= 1.0)
            return v;
        if (k > 4.0)
            return std::min(slow, v);
        static const double bounds[8] = {1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 3.5, 4.0};
        int j = 1;
        while (j < 8 && k > bounds[j - 1])
            ++j;
        // The slow velocity can exceed the point's own; the minimum keeps a bend from ever
        // speeding the cut up.
        return std::min(steps[j], v);
    }
};

} // namespace

int64_t pathLength(int64_t dx, int64_t dy)
{
    // Values too large for the table are divided by 64 and the root multiplied by 8 to match. For
    // dx 800 and dy 0, v is 10000, then 156 with factor 8; the table gives 12790 and the result is
    // 25580, or 99.9 counts against an exact 100.
    uint64_t v = uint64_t(dy * dy) + uint64_t(dx * dx) / 64;
    int64_t factor = 1;
    while (v >= 2048) {
        v /= 64;
        factor *= 8;
    }
    // The table holds 1024 √i; a length is carried in 1/256 count.
    return int64_t(vectorRootTable()[size_t(v)]) * factor / 4;
}

void resetVector() { s_pass = PassState{}; }

int CarveVectorPattern(FileUtil& program, const VectorPassArgs& a, int64_t* travelled, int64_t* inside)
{
    const int32_t xc = config.xEncPerInch;
    const int32_t yc = config.yEncPerInch;
    const int32_t zc = config.zEncPerInch;
    const uint16_t code = currBit.velCode;
    const bool measuring = a.flags & PASS_MEASURE;

    s_pass = PassState{};
    PassState& s = s_pass;
    s.flags = a.flags;
    s.startZ = a.start.z;
    // A quarter inch above ZeroPosition.z.
    s.clearance = ZeroPosition.z - zc / 4;
    s.plungeStart = (a.flags & PASS_PLUNGE_FROM_START) ? a.start.z - zc / 100
        : dryrun                                       ? s.clearance
                                                       : ZeroPosition.z - zc / 100;
    s.minSpacing = Point{xc / 100, yc / 100, zc / 100};
    s.rampLength = a.rampLength;
    s.entryZ = a.start.z;
    s.margin = int32_t(currBit.radius * float(xc));
    s.areaX1 = ZeroPosition.x + carveOriginX;
    s.areaX0 = s.areaX1 - carveExtentX;
    s.areaY0 = ZeroPosition.y + carveOriginY;
    s.areaY1 = s.areaY0 + carveExtentY;
    if (a.tabSpacing > 0) {
        const int32_t w = int32_t(a.tabSize * float(xc));
        s.tabSpacing = a.tabSpacing;
        // Half a spacing in, so no tab sits right where the cut begins.
        s.nextTab = a.tabSpacing / 2;
        s.tabHalf = w / 2;
        // The bit's diameter and a small allowance are added because the round bit cuts into both
        // ends of the tab.
        s.tabLength = w + int32_t((2.0f * currBit.radius + 0.031f) * float(xc));
        s.tabTopZ = a.start.z + SizeVector.z - int32_t(a.tabSize * float(zc));
        s.frontLine = s.areaY0 + int32_t((0.3f + currBit.radius) * float(yc));
        // tabHalf is in X counts and is converted to Y counts here.
        s.frontBand = std::max<int32_t>(1, int32_t(int64_t(s.tabHalf) * yc / std::max(xc, 1)));
    }
    const bool missDetection = missDetectionFlag;

    uint8_t head[2] = {0, 0};
    if (program.read(head, 2) != FileUtil::kOk)
        return program.lastResult();
    // Counts records and not curves: a curve with two controls uses up three.
    const int count = (head[0] << 8) | head[1];
    const int32_t cut = cutVelocity(code);
    int32_t slow;
    // A path of a single record uses one fixed feed and leaves velArray alone; velocityOf returns
    // before reading the array in that case.
    if (count == 1) {
        slow = kOneElementFeed;
    } else {
        calcVelArray(a.upi, cut, (code & 0x10) ? variableVelocity(code, currQuality) : cut);
        slow = std::max<int32_t>(4, cut * 3 / 4);
    }

    if (!measuring && !(a.flags & PASS_KEEP_POSITION)) {
        AxisMoveToPoint(2, s.clearance, kFeedMedium);
        s.atClearance = true;
    } else {
        // With PASS_KEEP_POSITION the bit counts as still down in the cut, so the first point is a
        // plain move without a new entry.
        s.atClearance = !(a.flags & PASS_KEEP_POSITION) || measuring;
    }

    const double kx = double(a.scaleX) * xc / a.upi;
    const double ky = double(a.scaleY) * yc / a.upi;
    auto machine = [&](const PathPoint& q) {
        // passDepth is what remains below this pass: at 40 left and a depth scale of 1, a point of
        // depth 100 is cut 60 units deep, while one of depth 30 comes out at −10, above the
        // surface, and pointStep lifts the bit there.
        const double units = q.second + (q.depth - a.passDepth) * double(a.depthScale);
        return Point{int32_t(std::lround(a.start.x - q.x * kx)), int32_t(std::lround(a.start.y + q.y * ky)),
                     int32_t(a.start.z + std::lround(units * zc / a.upi))};
    };
    auto velocityOf = [&](const PathPoint& q) -> int32_t {
        if (count == 1)
            return kOneElementFeed;
        if (a.flags & PASS_CLEAN)
            return cleanVelocity(code);
        // With PASS_STEP_VELOCITY the index is the thickness of the layer this pass removes: 120
        // left before and 70 after gives 50. The clamp keeps it within 0 to 127, also for the
        // starting value 255 of previousPass.
        int index = (a.flags & PASS_STEP_VELOCITY) ? a.previousPass - a.passDepth : q.depth;
        index = std::clamp(index, 0, 127);
        return int32_t(velArray[index]);
    };

    CurveVelocity curve;
    bool havePrevious = false;
    Point previous;
    int32_t previousV = 0;
    int result = 0;
    for (int done = 0; done < count && !s.ended;) {
        Element e;
        result = readElement(program, a, count - done, e);
        if (result != 0)
            break;
        done += e.records;
        const Point p = machine(e.point);
        const int32_t v = velocityOf(e.point);
        // A curve needs a point to start from, so controls ahead of the path's first point have no
        // effect. Only the first and last controls are used; a single one serves as both.
        if (havePrevious && !e.controls.empty()) {
            const Point c1 = machine(PathPoint{e.controls.front().x, e.controls.front().y, e.point.depth,
                                               e.point.second});
            const Point c2 = machine(PathPoint{e.controls.back().x, e.controls.back().y, e.point.depth,
                                               e.point.second});
            const int64_t legs = (pathLength(c1.x - previous.x, c1.y - previous.y)
                                  + pathLength(c2.x - c1.x, c2.y - c1.y) + pathLength(p.x - c2.x, p.y - c2.y))
                / 256;
            // About one step per 32 units of the control polygon's length: 640 gives 20 steps, of
            // which the loop queues the 19 inner ones. The end point is queued once, after the
            // branches.
            const int n = legs > 32 ? int(std::min<int64_t>(legs / 32, 100000)) : 0;
            // With the flag both velocities are equal, so bends don't slow the cut.
            const int32_t sv = (a.flags & PASS_CURVE_FROM_POINT) ? v : slow;
            for (int i = 1; i < n && !s.ended; ++i) {
                const double t = double(i) / n;
                const double u = 1 - t;
                auto bez = [&](double p0, double p1, double p2, double p3) {
                    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                };
                // Second differences per step: 6 h² (u (p0 − 2 p1 + p2) + t (p1 − 2 p2 + p3)).
                auto second = [&](double p0, double p1, double p2, double p3) {
                    return 6.0 / (double(n) * n) * (u * (p0 - 2 * p1 + p2) + t * (p1 - 2 * p2 + p3));
                };
                const double k = std::max(std::abs(second(previous.x, c1.x, c2.x, p.x)),
                                          6 * std::abs(second(previous.y, c1.y, c2.y, p.y)));
                const Point q{int32_t(std::lround(bez(previous.x, c1.x, c2.x, p.x))),
                              int32_t(std::lround(bez(previous.y, c1.y, c2.y, p.y))),
                              int32_t(std::lround(previous.z + (p.z - previous.z) * t))};
                pointStep(q, curve.at(k, v, sv));
            }
        } else if (havePrevious) {
            const int64_t length = pathLength(p.x - previous.x, p.y - previous.y) / 256;
            // Long lines are split too, because pointStep can bend Z only at the points it is
            // given. The inner points run at the velocity of the point the line starts from.
            if (length > 63) {
                const int64_t n = std::min<int64_t>(length / 32, 1000000);
                for (int64_t i = 1; i < n && !s.ended; ++i)
                    pointStep(Point{int32_t(previous.x + (int64_t(p.x) - previous.x) * i / n),
                                    int32_t(previous.y + (int64_t(p.y) - previous.y) * i / n),
                                    int32_t(previous.z + (int64_t(p.z) - previous.z) * i / n)},
                              previousV);
            }
        }
        pointStep(p, v);
        // Keeps the path's own point and not the Z that pointStep adjusted, so a ramp or tab
        // doesn't leak into the next interpolation.
        previous = p;
        previousV = v;
        havePrevious = true;
    }

    // A failed pass rises even with PASS_STAY_DOWN. Clearing atClearance forces the move whatever
    // the state says.
    if (!measuring && (!(a.flags & PASS_STAY_DOWN) || result != 0)) {
        s.atClearance = false;
        toClearance();
    }
    if (travelled)
        *travelled = s.travelled;
    if (inside)
        *inside = std::max<int64_t>(0, s.travelled - s.outside);
    missDetectionFlag = missDetection;
    return result;
}

int ProjectMenu::execVector(ProjectNew& reader, vector_cmd_type& cmd, bool cutThrough)
{
    (void)reader;
    if (!cmd.file)
        return 65;
    FileUtil& file = *cmd.file;
    const uint32_t pathAt = file.position();
    const int32_t xc = config.xEncPerInch;
    const int upiI = cmd.upi;
    if (upiI == 0)
        return ProjectNew::NoBoard;
    const float depthScale = (cmd.flags & 0x80) ? (carveScaleX + carveScaleY) / 2.0f : 1.0f;

    if (!cutThrough && !(cmd.flags & 0x08)) {
        // Takes the first default bit that fits, in id order. When none does, the user may abort
        // with 99; any other answer repeats the search.
        while (!((currBit.opMask & 0x10) && currBit.radius > 0.0f && currBit.radius <= 99.9f)) {
            const Bit_t* found = nullptr;
            for (unsigned id = BIT_FIRST; id <= BIT_LAST && !found; ++id) {
                const Bit_t* b = getDefaultBit(id);
                if ((b->opMask & 0x10) && b->radius > 0.0f && b->radius <= 99.9f)
                    found = b;
            }
            if (found) {
                loadBit(*found);
                break;
            }
            if (ui_getSelect("^Abort Project?", {"Yes", "No"}) == 0)
                return 99;
        }
    }
    VectorPlan plan;
    // Too little left to cut counts as success. The pass override must be cleared on this way out
    // as well.
    if (!planVectorPasses(cmd, cutThrough, plan)) {
        Bit_t::_tempMaxPass = 0.0f;
        return 0;
    }
    const std::vector<int>& passes = plan.passes;

    SetSlowMotion(true);
    int32_t surfaceZ = ZeroPosition.z - (dryrun ? config.zEncPerInch / 2 : 0);
    if (boardFlags & kRotary)
        surfaceZ += inchesToCounts(2, 2.125f - thickness);
    Point start = boardPosition(cmd.x, cmd.y, cmd.upi);
    start.z = surfaceZ;

    VectorPassArgs args;
    args.start = start;
    args.scaleX = carveScaleX;
    args.scaleY = carveScaleY;
    args.depthScale = depthScale;
    args.upi = upiI;
    args.constantDepth = plan.constantDepth;
    const uint16_t second = (cmd.flags & 0x400) ? PASS_SECOND_DEPTH : 0;

    // Measure the path first.
    int64_t pathLen = 0;
    int64_t insideLen = 0;
    args.flags = PASS_MEASURE | second;
    // The deepest pass is measured because it has the most points below the surface.
    args.passDepth = passes.back();
    int result = CarveVectorPattern(file, args, &pathLen, &insideLen);

    const size_t listed = passes.size();
    size_t total = listed;
    // A ramped path gets one more run at the last depth, or two when it is shorter than 0.6 inch.
    if (cmd.flags & 0x01)
        total += pathLen < int64_t(0.6 * xc) ? 2 : 1;
    int32_t tabSpacing = 0;
    // The mode byte packs the count in bits 0 to 2, the spacing divisor less one in bits 3 to 5
    // and the size in bits 6 and 7. For 0x4B that is 3 tabs, 6 inches apart, of 2/16 inch plus
    // value3.
    const int tabCount = cmd.mode & 7;
    const float tabSize = float(((cmd.mode >> 6) & 3) + 1) / 16.0f + cmd.value3;
    int previous = 255;
    for (size_t i = 0; i < total && result == 0; ++i) {
        const bool extra = i >= listed;
        if (cutThrough && (cmd.flags & 0x05) && i == 0 && tabCount > 0) {
            tabSpacing = 12 * xc / (((cmd.mode >> 3) & 7) + 1);
            // Tightens the spacing when too few tabs would fit: 3 tabs on an inside length of
            // 30000 at 12000 apart gives only 2, so the spacing becomes 10001. Adding 1 keeps it
            // above zero when nothing lies inside.
            if (insideLen / tabSpacing < tabCount)
                tabSpacing = int32_t(insideLen / tabCount + 1);
        }
        int32_t ramp = 0;
        if (cmd.flags & 0x01) {
            const bool twoExtra = total - listed == 2;
            if (twoExtra)
                ramp = int32_t(i == listed ? -pathLen : pathLen);
            else if (extra)
                ramp = -int32_t(std::min<int64_t>(pathLen * 2 / 3, int64_t(0.6 * xc)));
            else
                ramp = int32_t(std::min<int64_t>(pathLen * 2 / 3 - int64_t(0.05 * xc), int64_t(0.5 * xc)));
        }
        uint16_t f = PASS_STAY_DOWN | second;
        if (cutThrough)
            f |= PASS_STEP_VELOCITY;
        if (currBit.id == 22)
            f |= PASS_FAST_TAB_DESCENT | PASS_CURVE_FROM_POINT;
        if (i > 0 && (cmd.flags & 0x01))
            f |= PASS_KEEP_POSITION;
        if (i > 0 && (i + 1 >= listed) && !(cmd.flags & 0x80))
            f |= PASS_CLEAN;
        if (extra)
            f |= PASS_RAMP;
        if (boardFlags & kRotary)
            f |= PASS_PLUNGE_FROM_START;
        // Every pass reads the same records again, so the file must go back to the path's start.
        if (!file.seek(pathAt)) {
            result = 64;
            break;
        }
        args.flags = f;
        args.passDepth = extra ? passes.back() : passes[i];
        args.previousPass = previous;
        args.rampLength = ramp;
        args.tabSpacing = tabSpacing;
        args.tabSize = tabSize;
        result = CarveVectorPattern(file, args, nullptr, nullptr);
        previous = args.passDepth;
    }
    SetSlowMotion(false);
    Bit_t::_tempMaxPass = 0.0f;
    return result;
}

bool planVectorPasses(const vector_cmd_type& cmd, bool cutThrough, VectorPlan& plan)
{
    plan = VectorPlan{};
    const float upiF = float(cmd.upi);
    // The requested size is held between the bit's minPass and maxPass.
    if (cmd.flags & 0x200)
        Bit_t::_tempMaxPass = std::min(currBit.maxPass, std::max(currBit.minPass, cmd.minSize));
    if (cutThrough) {
        float remaining = ProjectMenu::cutDepth - (cmd.value1 + cmd.value2);
        if (remaining < 0.05f)
            return false;
        remaining = std::min(remaining, currBit.profileLength);
        const float most = currBit.getPassDepth(PASS_MAX);
        // Subtracting 0.05 lets a pass exceed the bit's depth slightly rather than adding a thin
        // one: 0.75 inch at 0.25 gives 3 passes, and 0.26 gives just 1.
        const int n = most > 0.0f ? int(remaining / most - 0.05f) + 1 : 1;
        plan.target = remaining + (ProjectMenu::smallOvercut ? 0.01f : 0.07f);
        plan.step = std::max(plan.target / float(n), most);
        // With a target of 0.82 inch in 3 passes at 200 units per inch, 109, 55 and 0 units are
        // left.
        for (int i = 1; i <= n; ++i)
            plan.passes.push_back(
                std::max(0, int(std::lround((plan.target - std::min(plan.target, plan.step * float(i))) * upiF))));
        plan.constantDepth = int(std::lround(plan.target * upiF));
        return true;
    }
    plan.target = cmd.depth;
    float depth = 0.0f;
    for (int guard = 0; guard < 1000; ++guard) {
        const float next = currBit.getNextCut(depth, plan.target, true);
        // Stops when the bit offers no deeper cut, which would otherwise repeat the same pass up
        // to the guard.
        if (!(next > depth))
            break;
        depth = next;
        plan.passes.push_back(int(std::lround((plan.target - depth) * upiF)));
        if (depth >= plan.target - 0.005f)
            break;
    }
    // execVector takes passes.back(), so the list must not be empty.
    if (plan.passes.empty())
        plan.passes.push_back(0);
    return true;
}

} // namespace KT
