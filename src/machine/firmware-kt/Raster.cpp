/*
 * Carves a height pattern as parallel lines along y, stepping in x. execRaster converts the
 * command to counts and calls CarveRasterPattern, which reads the pattern header, keeps two
 * neighbouring rows in the shared pattern object and interpolates a target depth for each sample
 * of a line. A depth map carried from line to line estimates what is already cleared, and the walk
 * along a line uses it to limit how much one cut takes. Rows are decoded in sequence by readRow
 * and decodeRow, so the pattern can be followed forward or restarted, not entered midway.
 */
#include "machine/firmware-kt/Raster.h"

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/BoardSetup.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/Feeds.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/ProjectNew.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KT {

// One byte per sample along y, in 64-count units: the depth taken as cleared on the current line.
// The other map holds the line before.
std::vector<uint8_t> lineDepthMap;
std::vector<uint8_t> prevLineDepthMap;

namespace {

constexpr int32_t kApproachFeed = 435;
// Deepest depth a line's map can hold (64-count units in a byte).
constexpr int32_t kMapUnit = 64;
// 16000 counts. At 250 units the rounding up in the cut still fits a byte.
constexpr int32_t kMaxMapDepth = 250 * kMapUnit;
// Extra depth beyond a sample's map depth that is still taken in one cut.
constexpr int32_t kCutSlack = 329;

// Relief between neighbouring lines by quality (rows 1 Draft .. 4 Optimal)
// and bit (columns), as fractions of the Z counts per inch.
constexpr double kRelief[4][4] = {
    {0.089, 0, 0.236, 0.354},
    {0.067, 0, 0.177, 0.276},
    {0.045, 0, 0.118, 0.177},
    {0.033, 0, 0.089, 0.133},
};

// Scales a pattern height to Z counts: height 1024 of 2048 at depth 800 gives 400. The product is
// formed in 64 bits and the result clamped to what a row can store.
int16_t scaled(int64_t raw, int32_t depth, uint16_t maxHeight)
{
    const int64_t v = raw * depth / maxHeight;
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

int readWord(FileUtil& file, uint16_t& word)
{
    uint8_t hi = 0;
    uint8_t lo = 0;
    int r = pattern.next(file, hi);
    if (r == 0)
        r = pattern.next(file, lo);
    // The pattern's end inside a word is a shortage, not a normal end; the word is then left
    // unset.
    if (r == PatternReader::kEnd)
        return FileUtil::kShort;
    word = uint16_t((hi << 8) | lo);
    return r;
}

// Moves the pattern rows on by one: the next row becomes the nearer one and
// the row after it is read (zeros past the last row; on a cylinder the rows
// start again from the first).
int nextRowsIn(FileUtil& file, bool wrap, int& rowsRead)
{
    // Swapping reuses both buffers; the older row's storage is overwritten below.
    std::swap(pattern.row[0], pattern.row[1]);
    pattern.rowZero[0] = pattern.rowZero[1];
    ++pattern.currentRow;
    if (rowsRead >= pattern.rows && wrap) {
        if (!file.seek(pattern.rowsStart))
            return kRowOutside;
        // The buffered bytes belong to the old position and must be dropped after a seek.
        pattern.position = pattern.count = 0;
        rowsRead = 0;
    }
    auto& r = pattern.row[1];
    if (rowsRead >= pattern.rows) {
        std::fill(r.begin(), r.end(), 0);
        pattern.rowZero[1] = true;
        return 0;
    }
    const int res = readRow(file, pattern.columns, r.data(), pattern.depth, pattern.maxHeight);
    ++rowsRead;
    // Same threshold as the h >= 1 test in the carving, so two such rows let a line skip its
    // interpolation.
    pattern.rowZero[1] = std::all_of(r.begin(), r.end(), [](int16_t v) { return v < 1; });
    return res;
}

} // namespace

void resetRaster()
{
    lineDepthMap.clear();
    prevLineDepthMap.clear();
}

int decodeRow(FileUtil& file, int count, int16_t* out, int32_t depth, uint16_t maxHeight, std::vector<uint16_t>* raw)
{
    if (!file.isOpen())
        return FileUtil::kNotOpen;
    if (maxHeight == 0)
        return kRasterCorrupt;
    // Two running checks cover the unscaled samples, so they do not depend on the carving depth.
    // The second rotates before each sample and thus also notices samples in the wrong order.
    uint16_t xorCheck = 0x500A;
    uint16_t rotCheck = 0x3C3C;
    int32_t previous = 0;
    int n = 0;
    bool overrun = false;
    if (raw)
        raw->clear();
    auto put = [&](int32_t sample) {
        const auto s = uint16_t(sample);
        xorCheck ^= s;
        rotCheck = uint16_t(((rotCheck << 1) | (rotCheck >> 15)) ^ s);
        out[n++] = scaled(sample, depth, maxHeight);
        if (raw)
            raw->push_back(s);
    };
    while (n < count) {
        uint8_t b = 0;
        int r = pattern.next(file, b);
        if (r != 0)
            return r == PatternReader::kEnd ? FileUtil::kShort : r;
        if (b < 0x80) {
            // A one-byte step from the previous sample: 0x05 adds 5, 0x7F subtracts 1. The first
            // step of a row starts from 0.
            previous += b < 0x40 ? b : int32_t(b) - 128;
            put(previous);
        } else if (b >= 0xC0) {
            uint8_t low = 0;
            r = pattern.next(file, low);
            if (r != 0)
                return r == PatternReader::kEnd ? FileUtil::kShort : r;
            // A full 12-bit height: bytes C1 20 give 0x120, or 288.
            previous = ((b & 0x0F) << 8) | low;
            put(previous);
        } else {
            // A run may not reach past the row: such a row is damaged.
            const int run = (b & 0x3F) + 2;
            // Repeats the previous sample 2 to 65 times; 0x83 gives 5. Stopping at count keeps the
            // writes inside the caller's row.
            for (int k = 0; k < run; ++k) {
                if (n >= count) {
                    overrun = true;
                    break;
                }
                put(previous);
            }
        }
    }
    // The check words are read even after an overrun, before the row is refused.
    uint16_t c1 = 0;
    uint16_t c2 = 0;
    int r = readWord(file, c1);
    if (r == 0)
        r = readWord(file, c2);
    if (r != 0)
        return r;
    return overrun || c1 != xorCheck || c2 != rotCheck ? kRasterCorrupt : 0;
}

int readRow(FileUtil& file, int count, int16_t* out, int32_t depth, uint16_t maxHeight)
{
    if (!file.isOpen())
        return FileUtil::kNotOpen;
    // Taken before decoding, so that a retry starts at the row's first byte.
    const uint32_t at = pattern.offset(file);
    int r = 0;
    // Up to three attempts; a file that is not open is not tried again. The last error is
    // returned.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            if (!file.seek(at))
                return kRowOutside;
            pattern.position = pattern.count = 0;
        }
        r = decodeRow(file, count, out, depth, maxHeight);
        if (r == 0 || r == FileUtil::kNotOpen)
            break;
    }
    return r;
}

// Distance between lines in inches, finer for radii up to 1/16 inch. Qualities outside the listed
// cases get the values for 2.
double rasterStepover(int quality, float radius)
{
    const bool small = radius <= 0.0625f;
    switch (quality) {
    case 4:
        return small ? 0.00390625 : 0.0056818;
    case 3:
        return small ? 0.0052083 : 0.0104167;
    case 1:
        return small ? 0.0104167 : 0.0234375;
    default:
        return small ? 0.0078125 : 0.015625;
    }
}

int CarveRasterPattern(FileUtil& program, unsigned short flags, Point origin, Point start, Point size,
                       int thicknessCounts, long rotaryFactor)
{
    (void)thicknessCounts;
    const int32_t xc = config.xEncPerInch;
    const int32_t yc = config.yEncPerInch;
    const int32_t zc = config.zEncPerInch;
    const int quality = currQuality;
    const uint16_t code = currBit.velCode;
    // Without a usable bit a radius of 1/32 inch stands in, which gives the stepover and reach a
    // size to work from.
    const float radius = currBit.opMask != 0 && currBit.radius >= 0.03125f ? currBit.radius : 0.03125f;
    const bool mirror = flags & 0x04;
    const bool rotary = flags & 0x20;
    // Flag 0x40 counts just together with 0x20: a rotary pattern that closes on itself.
    const bool wraps = (flags & 0x60) == 0x60;
    const int32_t depthOffset = (flags & 0x08) ? Bit_t::_zSurfaceDiff : 0;

    // At least one count, or the loop over the lines would not advance.
    auto lineStep = std::max<int32_t>(1, int32_t(rasterStepover(quality, radius) * xc));
    // The factor is in 1/256, so 512 doubles the step.
    if (rotary && rotaryFactor > 0)
        lineStep = std::max<int32_t>(1, int32_t(int64_t(lineStep) * rotaryFactor / 256));
    const auto sampleStep = std::max<int32_t>(1, int32_t((quality >= 3 ? 0.006 : 0.01) * yc));

    int32_t relief = 0;
    if (quality >= 1 && quality <= 4) {
        // Ids outside 1 to 4 use the second column, whose zeros mean no relief.
        const int column = currBit.id >= 1 && currBit.id <= 4 ? currBit.id - 1 : 1;
        // The shift by 7 gives half the table's depth in 64-count units: at 10000 counts per inch
        // 0.089 is 890 counts, which becomes 6.
        relief = int32_t(kRelief[quality - 1][column] * zc) >> 7;
    }
    int32_t lift = quality == 4 ? 512 : (quality == 3 || (code & 0x1000)) ? 1024 : 1280;
    if ((code & 0x1800) == 0x800)
        lift /= 2;
    // An eighth of an inch in map units, used below to loosen the neighbour test for bits with a
    // profile over one inch.
    const int32_t longBit = currBit.profileLength > 1.0f ? (zc / 8) / kMapUnit : 0;

    // The pattern header; a pattern that cannot be carved is refused before
    // anything is allocated.
    pattern.reset();
    uint16_t header[3] = {0, 0, 0};
    for (auto& h : header) {
        const int r = readWord(program, h);
        if (r != 0)
            return r;
    }
    pattern.columns = header[0];
    pattern.rows = header[1];
    pattern.maxHeight = header[2];
    if (pattern.columns == 0 || pattern.rows == 0 || pattern.maxHeight == 0 || size.x <= 0 || size.y <= 0
        || size.z < 0)
        return kRasterCorrupt;
    // Nor is a pattern far larger than the board it is to be carved on.
    if (size.x > std::max(SizeVector.x, 0) + 2 * xc || size.y > std::max(SizeVector.y, 0) + 2 * yc)
        return kRasterCorrupt;
    pattern.sizeX = size.x;
    pattern.sizeY = size.y;
    pattern.depth = size.z;
    // Counts per row in 1/256. The added 1 keeps the far edge inside the last row: 1000 counts
    // over 100 rows give 2561, and position 1000 then falls at row 99.96.
    pattern.scaleX = int64_t(size.x) * 256 / pattern.rows + 1;
    pattern.scaleY = int64_t(size.y) * 256 / pattern.columns + 1;
    pattern.rowsStart = pattern.offset(program);
    for (auto& r : pattern.row)
        r.assign(pattern.columns, 0);
    int rowsRead = 0;
    int r = readRow(program, pattern.columns, pattern.row[0].data(), pattern.depth, pattern.maxHeight);
    if (r != 0)
        return r;
    rowsRead = 1;
    pattern.rowZero[0] = std::all_of(pattern.row[0].begin(), pattern.row[0].end(), [](int16_t v) { return v < 1; });
    // Primes the row pair: the first row is put in the farther place with index -1, and nextRowsIn
    // moves it to the nearer place as row 0 and reads row 1 behind it.
    pattern.currentRow = -1;
    std::swap(pattern.row[0], pattern.row[1]);
    pattern.rowZero[1] = pattern.rowZero[0];
    if ((r = nextRowsIn(program, rotary, rowsRead)) != 0)
        return r;

    const int32_t topZ = start.z;
    const int32_t baseZ = origin.z;
    // Smaller z is higher, so this is a tenth of an inch above the higher of the two surfaces.
    const int32_t clearance = std::min(topZ, baseZ) - zc / 10;
    const int32_t limit = SizeVector.z;

    // A pattern round the whole cylinder is ramped in over its first half inch.
    int32_t rampStep = 0;
    int64_t rampTravel = 0;
    if (wraps) {
        const int32_t lines = std::max<int32_t>(1, (xc / 2) / lineStep);
        // With 33 lines of 15 counts and 330 counts to go down, each line may go 10 deeper, over a
        // travel of 495. A step below one count drops the ramp.
        rampStep = (topZ + size.z - baseZ) / lines;
        if (rampStep >= 1)
            rampTravel = int64_t(lines) * lineStep;
        else
            rampStep = 0;
    }

    const int dirX = mirror ? 1 : -1;
    // Both directions cover the same stretch, from start.x - size.x to start.x; mirroring begins
    // at its low end.
    const int32_t startX = mirror ? start.x - size.x : start.x;
    // The extra sample makes the line reach its far edge: 101 counts in steps of 10 give 12
    // samples, the last one held at offset 100 by the clamp below.
    const int32_t m = (size.y - 1) / sampleStep + 2;
    // The bit's diameter in samples, at least 1: how far the cut looks for cleared ground.
    const int32_t reach = std::max<int32_t>(1, int32_t(2.0f * radius * float(yc)) / sampleStep);

    // Approach from the side the lines travel away from.
    const bool missDetection = missDetectionFlag;
    AxisMoveToPoint(2, 0, kFeedFast);
    MoveToPoint(Point{startX - dirX * xc, start.y, 0}, kApproachFeed);
    MoveToPoint(Point{startX, start.y, 0}, kApproachFeed);
    // Set for the carving; the row error exit and the normal end both put the old value back.
    missDetectionFlag = true;

    prevLineDepthMap.assign(size_t(m), 0);
    lineDepthMap.assign(size_t(m), 0);
    std::vector<int32_t> target(size_t(m), 0);
    int32_t lastZ = 0;
    int32_t lastY = start.y;
    int32_t lastDepth = 0;
    int32_t velocity = 0;
    bool velSlow = false;
    // Far from any real depth, so the first cut looks up its velocity; half the minimum keeps the
    // subtraction from overflowing.
    int32_t velFrom = INT32_MIN / 2;
    int32_t velTo = INT32_MIN / 2;
    const int32_t tenth = zc / 10;
    int dir = 1;        // direction of the walk along the line
    int32_t first = 0;  // where the line starts

    // A ramped pattern runs on past the full turn by the ramp's length, so the shallow first lines
    // are passed again without the ramp.
    const int64_t far = int64_t(size.x) + rampTravel;
    for (int64_t travel = 0; travel <= far; travel += lineStep) {
        const auto lineX = int32_t(startX + dirX * travel);
        const int64_t rowPos = travel * 65536 / pattern.scaleX;
        // Rows are decoded one after another even when a line step skips several.
        while (pattern.currentRow < rowPos / 256) {
            MotionFlush();
            if ((r = nextRowsIn(program, rotary, rowsRead)) != 0) {
                missDetectionFlag = missDetection;
                return r;
            }
        }
        const auto u = int32_t(rowPos & 255);
        int32_t floor = INT32_MAX;
        // With 10 counts per line, the fifth step may go 50 deep plus the offset.
        if (rampStep > 0 && travel > 0 && travel < rampTravel)
            floor = int32_t(travel / lineStep) * rampStep + depthOffset;
        const bool ramped = floor != INT32_MAX;
        const int32_t lineRelief = ramped ? rampStep >> 6 : relief;

        bool anyCut = false;
        const bool zeroRows = pattern.rowZero[0] && pattern.rowZero[1];
        for (int32_t i = 0; i < m; ++i) {
            int32_t t = 0;
            if (!zeroRows) {
                const int64_t yOff = std::min<int64_t>(int64_t(i) * sampleStep, size.y - 1);
                const int64_t colPos = yOff * 65536 / pattern.scaleY;
                const auto c = int32_t(colPos >> 8);
                const auto w = int32_t(colPos & 255);
                auto at = [&](int k, int32_t col) -> int32_t {
                    // Beyond the last column the height is 0, as it is beyond the last row of a
                    // flat pattern.
                    return col < pattern.columns ? pattern.row[k][size_t(col)] : 0;
                };
                const int32_t a0 = at(0, c), a1 = at(0, c + 1), b0 = at(1, c), b1 = at(1, c + 1);
                // Blends the four surrounding heights with weights in 1/256: rows of 100 and 200
                // halfway between, u = 128, give 150.
                const int64_t h = (int64_t(a0) * 256 + int64_t(u) * (b0 - a0) + int64_t(w) * (a1 - a0)
                                   + int64_t(u * w / 256) * (a0 - a1 - b0 + b1))
                    >> 8;
                if (h >= 1) {
                    // Pattern heights count from the pattern's top, while targets count from
                    // baseZ.
                    int64_t v = h + (topZ - baseZ) + depthOffset;
                    // A target reaching the board's depth goes 0.07 inch beyond it, so the cut
                    // comes out clean below. A limit of 0 turns this off.
                    if (limit > 0 && v >= limit)
                        v = limit + int64_t(0.07 * zc);
                    v = std::min<int64_t>(v, floor);
                    t = int32_t(std::clamp<int64_t>(v, 0, kMaxMapDepth));
                }
            }
            target[size_t(i)] = t;
            anyCut = anyCut || t > 0;
            // The estimate starts from the previous line less the relief: 40 units with relief 6
            // become 34.
            lineDepthMap[size_t(i)] = uint8_t(std::max(0, prevLineDepthMap[size_t(i)] - lineRelief));
        }

        auto liftOut = [&]() {
            if (lastZ > clearance) {
                MoveToPointP(Point{lineX, lastY, clearance}, lift);
                MotionFlush();
                lastZ = clearance;
            }
        };
        if (!anyCut) {
            liftOut();
        } else {
            auto done = [&](int32_t i) {
                return target[size_t(i)] <= 0 || lineDepthMap[size_t(i)] * kMapUnit >= target[size_t(i)];
            };
            // h is the first sample not yet finished, pos the one being cut. They part when the
            // head needs more than one pass.
            int32_t h = first;
            int32_t pos = first;
            bool turned = false;
            auto cut = [&](int32_t i) {
                const int32_t t = target[size_t(i)];
                if (t <= 0) {
                    liftOut();
                    return true;
                }
                const int32_t mapDepth = lineDepthMap[size_t(i)] * kMapUnit;
                int32_t d;
                // Shallow enough for one cut: at 10000 counts per inch from untouched board that
                // is 1250 + 329 = 1579 counts.
                if (t <= mapDepth + zc / 8 + kCutSlack) {
                    d = t;
                } else {
                    bool neighbour = false;
                    if (i == h) {
                        const int ahead = turned ? -dir : dir;
                        // A neighbour within a bit's diameter that is already cleared nearly to
                        // this target allows the full depth at once.
                        for (int32_t k = 1; k <= reach && !neighbour; ++k) {
                            const int32_t j = i + ahead * k;
                            if (j < 0 || j >= m)
                                break;
                            neighbour = lineDepthMap[size_t(j)] * kMapUnit > t - longBit * kMapUnit;
                        }
                    }
                    d = neighbour ? t : mapDepth + zc / 8;
                }
                const bool reached = d >= t;
                // A finished sample rounds up so that done() holds: 100 counts store 2 units, or
                // 128. A partial cut rounds to the nearest unit: 1250 stores 20.
                lineDepthMap[size_t(i)] =
                    uint8_t(std::clamp<int32_t>(reached ? (t + kMapUnit - 1) / kMapUnit : (d + kMapUnit / 2) / kMapUnit, 0, 255));

                const int32_t from = int32_t(int64_t(lastDepth) * 256 / zc);
                const int32_t to = int32_t(int64_t(d) * 256 / zc);
                // Slow when the cut goes an eighth of an inch or more below what the previous line
                // had cleared.
                const bool slow = d - zc / 8 >= prevLineDepthMap[size_t(i)] * kMapUnit;
                // The velocity is kept until a depth shifts by more than a tenth of an inch or the
                // slow state changes. Depths go to bitRstrVel in 1/256 inch.
                if (slow != velSlow || std::abs(lastDepth - velFrom) > tenth || std::abs(d - velTo) > tenth
                    || velocity == 0) {
                    velocity = bitRstrVel(slow, from, to);
                    velSlow = slow;
                    velFrom = lastDepth;
                    velTo = d;
                }
                int32_t v = velocity;
                if (ramped)
                    v = std::min(v, 256);
                if (rotary)
                    v = std::min(v, 512);
                const auto y = int32_t(std::min<int64_t>(start.y + int64_t(i) * sampleStep, start.y + size.y - 1));
                // With the bit up, it first travels over the sample at its present height and then
                // goes down.
                if (lastZ <= clearance)
                    MoveToPointP(Point{lineX, y, lastZ}, lift);
                MoveToPointP(Point{lineX, y, baseZ + d}, v);
                lastZ = baseZ + d;
                lastY = y;
                lastDepth = d;
                return reached;
            };

            // A head that is not finished sends pos forward, cutting, until a sample reaches its
            // target; then pos turns and cuts back to the head. Back there it stays and deepens
            // until done, and the head moves on. Partial cuts must raise the map for this to end,
            // which needs an eighth of an inch to be at least 32 counts.
            while (h >= 0 && h < m) {
                const bool reached = cut(pos) && done(pos);
                const bool atEnd = pos + dir < 0 || pos + dir >= m;
                if (pos == h) {
                    if (reached) {
                        h += dir;
                        turned = false;
                        pos = h;
                    } else if (!turned && !atEnd) {
                        pos += dir;
                    }
                } else if (!turned) {
                    if (reached)
                        turned = true, pos -= dir;
                    else if (!atEnd)
                        pos += dir;
                } else {
                    pos -= dir;
                }
            }
            // The next cut line begins where this one ended and runs the other way: 12 samples
            // walked upward leave first at 11 and dir at -1. Lines without a cut leave both
            // unchanged.
            first = h - dir;
            dir = -dir;
        }
        prevLineDepthMap = lineDepthMap;
    }

    MotionFlush();
    missDetectionFlag = missDetection;
    AxisMoveToPoint(2, clearance, kApproachFeed);
    return 0;
}

int ProjectMenu::execRaster(raster_cmd_type& cmd)
{
    if (cmd.upi == 0)
        return ProjectNew::NoBoard;
    const float upiF = float(cmd.upi);
    const int32_t zc = config.zEncPerInch;
    int32_t topZ = ZeroPosition.z + int32_t(float(cmd.top) / upiF * float(zc));
    // A dry run takes its top half an inch above the zero and ignores the command's own top.
    if (dryrun)
        topZ = ZeroPosition.z - zc / 2;
    int32_t baseZ = ZeroPosition.z;
    long rotaryFactor = 256;
    if (boardFlags & kRotary) {
        float r;
        if (BoardSetup::condition.kind == BoardCondition::kRotary) {
            r = extraSize1;
            baseZ = std::max(0, baseZ + inchesToCounts(2, 2.125f - r));
        } else {
            r = cutDepth;
            baseZ = inchesToCounts(2, 2.125f) - SizeVector.z;
        }
        // Turns the line step from one fixed circumference to the blank's: radius 1 gives 354,
        // about 1.38 times the step. A radius of 0 keeps 256, which is no change.
        if (r > 0.0f)
            rotaryFactor = long(256.0 * 8.69 / (2.0 * std::numbers::pi * double(r)));
        topZ += inchesToCounts(2, 2.125f - thickness);
        cmd.flags |= 0x20;
        const float sizeX = float(cmd.xExtent) / upiF;
        const float sizeY = float(cmd.yExtent) / upiF;
        // A pattern as long as the board to within one unit, and as wide to within about an inch,
        // counts as going all the way round and gets the ramp.
        if (std::fabs(sizeX - length) <= 1.0f / upiF && std::fabs(sizeY - width) <= 1.0f + 1.0f / upiF)
            cmd.flags |= 0x60;
    }
    const float depth = float(cmd.depth) / upiF;
    if (depth > 2.2f)
        return 24;
    const int32_t depthCounts = inchesToCounts(2, depth);

    Point start = boardPosition(cmd.x, cmd.y, cmd.upi);
    // boardPosition is used for x and y; the height comes from the top worked out above.
    start.z = topZ;
    // The carve scales stretch x and y and leave the depth true.
    const Point size{inchesToCounts(0, float(cmd.xExtent) * carveScaleX / upiF),
                     inchesToCounts(1, float(cmd.yExtent) * carveScaleY / upiF), depthCounts};
    if (!cmd.file)
        return ProjectNew::RasterData;
    return CarveRasterPattern(*cmd.file, cmd.flags, Point{ZeroPosition.x, ZeroPosition.y, baseZ}, start, size,
                              inchesToCounts(2, thickness), rotaryFactor);
}

} // namespace KT
