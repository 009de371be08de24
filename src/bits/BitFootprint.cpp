// The footprint table of a bit: for each cell around the bit's axis the height
// of the cutter surface above its tip, which the renderer applies to every
// height field, and the width and depth queries built on it.
#include "bits/Bit.h"

#include <QtDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The largest half size a table may have: a 4-inch bit at 2048 cells per
// inch. Anything larger comes from a broken value, not from a real cutter.
constexpr double MaxHalfSize = 4096;

// Truncated distances and rounding can push the value under a root just below zero; treating it as
// 0 gives the end of the arc instead of a NaN.
double sqrtPlus(double x)
{
    return std::sqrt(std::max(0.0, x));
}

// Takes an angle in degrees and returns radians, as std::tan expects.
double degrees(double d)
{
    return d * M_PI / 180.0;
}

// Marks a cell that the cutter does not reach; no real height is infinite.
constexpr double Out = -HUGE_VAL;

} // namespace

// Calls heightAt with the distance from the axis in cells and stores the result row by row, (2n +
// 1) squared values. wholeCells drops the fraction first, so cell (1, 1) at 1.41 counts as
// distance 1 and the profile moves in whole-cell steps.
template <typename F> void Bit::fillCells(bool wholeCells, F heightAt)
{
    const int n = footHalfSize;
    const int side = 2 * n + 1;
    const double k = footDepthScale;
    float* row = footData.get();
    for (int i = -n; i <= n; ++i, row += side) {
        for (int j = -n; j <= n; ++j) {
            double t = std::sqrt(double(i) * i + double(j) * j);
            if (wholeCells)
                t = std::trunc(t);
            const double h = heightAt(t);
            // Zero is reserved for cells that are not cut, so heights are stored with 1 added: the
            // tip at height 0 becomes 1, and a height of 5 at depth scale 1 becomes 6. Readers of
            // the table must allow for this offset.
            row[j + n] = h == Out ? 0.0f : float(1.0 + k * h);
        }
    }
}

// Returns the table for one scale and depth scale, rebuilding it when either differs from the last
// call. The bit keeps ownership, and the pointer dies with the next rebuild or setData. An empty
// footprint returns null with a half size of -1 and is tried again on the next call.
float* Bit::getData(float scale, int* halfSize, float depthScale)
{
    if (!footData || scale != footScale || depthScale != footDepthScale) {
        footScale = scale;
        footDepthScale = depthScale;
        footData.reset();
        ringMin.clear();
        const double R = double(scale) * double(description.diameter) / 2.0;
        // The small margin drops a rim cell that lies exactly on the radius: a 0.25 bit at 200
        // cells per inch has R = 25, so the half size is 24 and the table 49 cells wide.
        const double half = R - 0.01;
        // Written as a negated comparison so that a NaN diameter or scale is refused too, before
        // the conversion to int, which is undefined for such values.
        if (!(half < MaxHalfSize + 1)) {
            qWarning("Bit \"%s\": footprint of diameter %g at %g cells per inch is too large",
                     description.name.toLatin1().constData(), double(description.diameter), double(scale));
            footHalfSize = -1;
        } else {
            footHalfSize = int(half);
        }
        if (footHalfSize < 0) {
            // An empty table: nothing cut, no rings.
            footHalfSize = -1;
            if (halfSize)
                *halfSize = footHalfSize;
            return nullptr;
        }
        const int n = footHalfSize;
        const qsizetype side = 2 * qsizetype(n) + 1;
        // The parentheses zero the table. Shapes that fill nothing, such as the keyhole, rely on
        // this to read as uncut.
        footData.reset(new float[side * side]());
        if (isStockBit())
            fillStockShape(type());
        else
            genCustomBitData();

        // For each square ring around the axis, the lowest stored value among its cut cells. A
        // ring without a cut cell keeps FLT_MAX.
        ringMin = QList<float>(n + 1, FLT_MAX);
        const float* cell = footData.get();
        for (int i = -n; i <= n; ++i)
            for (int j = -n; j <= n; ++j, ++cell) {
                const float v = *cell;
                // An uncut cell holds 0 and would otherwise win every minimum.
                if (v == 0)
                    continue;
                // The ring number is the larger of the two offsets, so cell (2, -3) belongs to
                // ring 3 and r never exceeds n.
                const int r = std::max(std::abs(i), std::abs(j));
                if (v < ringMin[r])
                    ringMin[r] = v;
            }
    }
    if (footData && halfSize)
        *halfSize = footHalfSize;
    return footData.get();
}

// Turns the bit into a custom one and copies the values, so the caller keeps its own array, which
// must hold (2 * halfSize + 1) squared floats. A negative half size or null values leave no custom
// table.
void Bit::setData(float scale, int halfSize, const float* values)
{
    _type = Custom;
    customScale = scale;
    customHalfSize = halfSize;
    customData.reset();
    if (halfSize >= 0 && values) {
        const qsizetype side = 2 * qsizetype(halfSize) + 1;
        customData.reset(new float[side * side]);
        std::memcpy(customData.get(), values, sizeof(float) * side * side);
    }
    // The footprint was built for the former type, so drop it together with its rings and let
    // getData build a new one.
    footData.reset();
    ringMin.clear();
}

// Draws a stock shape from the diameter, the angle and fixed proportions of the half size; the
// form dimensions of the description are not used here.
void Bit::fillStockShape(BitType shape)
{
    const double R = double(footScale) * double(description.diameter) / 2.0;
    const int n = footHalfSize;
    const double s = footScale;
    auto ballnose = [R](double t) { return t < R ? R - sqrtPlus(R * R - t * t) : Out; };
    auto flat = [R](double t) { return t < R ? 0.0 : Out; };
    // The angle is the full angle of the tip, so the height per cell is the tangent of what
    // remains to 90 degrees on one side: 90 gives 1, 60 gives about 1.73.
    const double c = std::tan(degrees(90.0 - description.angle / 2.0));
    auto cone = [R, c](double t) { return t < R ? t * c : Out; };

    // A flat tip up to h0, a cove up to l and a bead up to m. For a 0.5 bit at 200 cells per inch,
    // n = 49 gives h0 = 19, l = 44, R1 = 25 and a = 38, so the cove starts 13 cells above the tip
    // and meets the bead at 38.
    auto classicalOgee = [&]() {
        const bool small = 0.9 * s > 2 * R;
        const float rho = small ? float(s) * 0.125f : float(s) * 0.1875f;
        const int h0 = int(0.38271606f * n + 0.5);
        const int l = int(h0 + rho);
        const int m = int(l + rho);
        const int R1 = l - h0;
        const float e = small ? 0.27160493f : 0.08641975f;
        const int a = R1 + int(n * e + 0.5);
        fillCells(true, [=](double t) {
            if (t < h0)
                return 0.0;
            if (t < l)
                return a - sqrtPlus(double(R1) * R1 - (t - h0) * (t - h0));
            if (t < m)
                return a + sqrtPlus(double(R1) * R1 - (t - m) * (t - m));
            return Out;
        });
    };
    // A flat tip of N cells, a step up of N, then a quarter circle of radius A. With n = 49 on a
    // bit under one inch, N = 16 and A = 33, so the arc starts at height 16 and ends near 49.
    auto roundover = [&]() {
        const bool small = 0.5 * s > R;
        const float f1 = small ? 0.33f : 0.28f;
        const float f2 = small ? 0.67f : 0.72f;
        const int N = int(f1 * n + 0.5);
        const int A = int(f2 * n + 0.5);
        fillCells(true, [=](double t) {
            if (t < N)
                return 0.0;
            // The product equals A * A - (N + A - t) squared, a circle centred below the rim at N
            // + A.
            if (t < N + A)
                return N + sqrtPlus((t - N) * (N + 2.0 * A - t));
            return Out;
        });
    };
    // A cove of radius N, a flat shelf up to W and a bead of radius P that ends at Q. With n = 49
    // these are 22, 29, 20 and 49, so the bead starts at shelf height, as Q - W equals P.
    auto romanOgee = [&]() {
        const int N = int(0.45f * n + 0.5);
        const int P = int(0.4f * n + 0.5);
        const int Q = int(n + 0.5);
        const int W = N + int(0.15f * n + 0.5);
        fillCells(true, [=](double t) {
            if (t < N)
                return N - sqrtPlus(double(N) * N - t * t);
            if (t < W)
                return double(N);
            if (t < Q)
                return N + sqrtPlus(double(P) * P - (Q - t) * (Q - t));
            return Out;
        });
    };

    // Switched as int because the stock types 5 to 10 are given by number; they come in pairs that
    // share a profile, and the diameter tells their sizes apart. Types without a case get a flat
    // cutter.
    switch (int(shape)) {
    case BallnoseType: fillCells(false, ballnose); break;
    case VGroove: fillCells(false, cone); break;
    case Custom:
        switch (description.toolType) {
        case Ballnose:
        case TaperedBallnose: fillCells(false, ballnose); break;
        // At this level a form bit gets the classical ogee whatever its formType;
        // genCustomFormData is what tells the forms apart.
        case Form: classicalOgee(); break;
        case VBit:
        case Engraving: fillCells(false, cone); break;
        case Endmill:
        case RadiusedEndmill:
        case DragKnife:
        case Drill:
        case Keyhole:
        case Laser: fillCells(false, flat); break;
        default: break; // an unknown tool cuts nothing
        }
        break;
    case 5:
    case 6: classicalOgee(); break;
    case 7:
    case 8: roundover(); break;
    case 9:
    case 10: romanOgee(); break;
    default: fillCells(false, flat); break;
    }
}

void Bit::genCustomBitData()
{
    switch (description.toolType) {
    case Ballnose:
    case TaperedBallnose: genCustomBallnoseData(); break;
    case Endmill: genCustomEndmillData(); break;
    case RadiusedEndmill: genCustomRadiusedEndmillData(); break;
    case Form: genCustomFormData(); break;
    case VBit: genCustomVData(); break;
    case Engraving: genCustomEngravingData(); break;
    case DragKnife: genCustomDragknifeData(); break;
    case Drill: genCustomDrillData(); break;
    case Keyhole: genCustomKeyholeData(); break;
    case Laser: genCustomLaserData(); break;
    // The table stays zeroed, so an unknown tool is reported but cuts nothing.
    default: qWarning("Unhandled Bit"); break;
    }
}

void Bit::genCustomFormData()
{
    switch (description.formType) {
    case ClassicalOgee: genCustomClassicalOgeeData(); break;
    case ClassicalDouble: genCustomClassicalDoubleData(); break;
    case RomanOgee: genCustomRomanOgeeData(); break;
    case RomanGroove: genCustomRomanGrooveData(); break;
    case OgeeGroove: genCustomOgeeGrooveData(); break;
    case CoveBowl: genCustomCoveBowlData(); break;
    case ClassicalCove: genCustomClassicalCoveData(); break;
    case Crown: genCustomCrownData(); break;
    case OgeeFilet: genCustomOgeeFiletData(); break;
    case Ogee: genCustomOgeeData(); break;
    case Roundover: genCustomRoundoverData(); break;
    case Bead: genCustomBeadData(); break;
    case DoubleRoundover: genCustomDoubleRoundoverData(); break;
    case FormBallnose: genCustomBallnoseData(); break;
    case FormStraight: genCustomStraightData(); break;
    default: break; // None and unknown forms cut nothing
    }
}

// The dimensions of a form, in cells: R rim radius, p tip radius, r arc
// radius, b height offset.
#define FORM_DIMENSIONS                                                                                      \
    const double s = footScale;                                                                              \
    const double R = s * double(description.diameter) / 2.0;                                                 \
    const double p = s * double(description.minorDiameter) / 2.0;                                            \
    const double r = s * double(description.radius);                                                         \
    const double b = s * double(description.height);                                                         \
    (void)R, (void)p, (void)r, (void)b

void Bit::genCustomBallnoseData()
{
    FORM_DIMENSIONS;
    // The lower half of a sphere of radius R: with R = 25, distance 15 gives 25 - 20 = 5.
    fillCells(false, [R](double t) { return t < R ? R - sqrtPlus(R * R - t * t) : Out; });
}

void Bit::genCustomBallnoseEndmillData()
{
    genCustomBallnoseData();
}

void Bit::genCustomEndmillData()
{
    genCustomStraightData();
}

void Bit::genCustomDrillData()
{
    genCustomStraightData();
}

void Bit::genCustomLaserData()
{
    genCustomStraightData();
}

void Bit::genCustomStraightData()
{
    FORM_DIMENSIONS;
    fillCells(false, [R](double t) { return t < R ? 0.0 : Out; });
}

void Bit::genCustomRadiusedEndmillData()
{
    FORM_DIMENSIONS;
    // The flat part ends where the corner arc begins. With R = 25 and r = 5, q is 20 and distance
    // 23 gives 5 - 4 = 1. A radius of 0 gives a plain endmill, and r = R a ballnose.
    const double q = R - r;
    fillCells(false, [=](double t) {
        if (t <= q)
            return 0.0;
        if (t < R)
            return r - sqrtPlus(r * r - (t - q) * (t - q));
        return Out;
    });
}

void Bit::genCustomVData()
{
    FORM_DIMENSIONS;
    const double c = std::tan(degrees(90.0 - description.angle / 2.0));
    fillCells(false, [=](double t) { return t < R ? t * c : Out; });
}

void Bit::genCustomEngravingData()
{
    genCustomVData();
}

void Bit::genCustomDragknifeData()
{
    genCustomVData();
}

void Bit::genCustomKeyholeData()
{
    // A keyhole cutter carves under the surface; it leaves no footprint.
}

// Flat tip, cove from p, bead ending at the rim. When R equals p + 2r the cove runs straight into
// the bead and the branch between them is not reached.
void Bit::genCustomClassicalOgeeData()
{
    FORM_DIMENSIONS;
    fillCells(true, [=](double t) {
        if (t < p)
            return 0.0;
        if (t <= p + r)
            return r - sqrtPlus(r * r - (t - p) * (t - p));
        if (t < R - r)
            return 2 * r;
        if (t < R)
            return r + sqrtPlus(r * r - (R - t) * (R - t));
        return Out;
    });
}

// The classical ogee with everything outside the flat tip raised by b, which makes a vertical step
// at p.
void Bit::genCustomClassicalDoubleData()
{
    FORM_DIMENSIONS;
    fillCells(true, [=](double t) {
        if (t < p)
            return 0.0;
        if (t <= p + r)
            return r + b - sqrtPlus(r * r - (t - p) * (t - p));
        if (t < R - r)
            return 2 * r + b;
        if (t < R)
            return r + b + sqrtPlus(r * r - (R - t) * (R - t));
        return Out;
    });
}

// The Roman groove profile raised by b outside the tip. If R exceeds p + 2r, the root in the bead
// is held at 0 and a shelf of height b + r fills the gap.
void Bit::genCustomRomanOgeeData()
{
    FORM_DIMENSIONS;
    fillCells(true, [=](double t) {
        if (t < p)
            return 0.0;
        if (t <= p + r)
            return b + r - sqrtPlus(r * r - (t - p) * (t - p));
        if (t < R)
            return b + r + sqrtPlus(r * r - (R - t) * (R - t));
        return Out;
    });
}

// The cove climbs from 0 to r and the bead from r to 2r at the rim, so with R = p + 2r the profile
// has no step. Ogee and ogee groove use it too, so a change here alters three forms.
void Bit::genCustomRomanGrooveData()
{
    FORM_DIMENSIONS;
    fillCells(true, [=](double t) {
        if (t < p)
            return 0.0;
        if (t <= p + r)
            return r - sqrtPlus(r * r - (t - p) * (t - p));
        if (t < R)
            return r + sqrtPlus(r * r - (R - t) * (R - t));
        return Out;
    });
}

void Bit::genCustomOgeeData()
{
    genCustomRomanGrooveData();
}

void Bit::genCustomOgeeGrooveData()
{
    genCustomOgeeData();
}

void Bit::genCustomCoveBowlData()
{
    FORM_DIMENSIONS;
    fillCells(false, [=](double t) {
        // The rim is tested first, so a tip wider than the cutter cannot cut beyond R. Past p + r
        // the root is 0 and the height stays at r.
        if (t >= R)
            return Out;
        if (t <= p)
            return 0.0;
        return r - sqrtPlus(r * r - (t - p) * (t - p));
    });
}

void Bit::genCustomClassicalCoveData()
{
    FORM_DIMENSIONS;
    fillCells(false, [=](double t) {
        if (t >= R)
            return Out;
        if (t <= p)
            return 0.0;
        // The cove starts with a step of b at the tip and levels off at b + r, which then holds
        // out to the rim.
        if (t <= p + r)
            return b + r - sqrtPlus(r * r - (t - p) * (t - p));
        return b + r;
    });
}

// Gives the same heights as the cove bowl as long as p does not exceed R; here the tip is tested
// before the rim.
void Bit::genCustomCrownData()
{
    FORM_DIMENSIONS;
    fillCells(false, [=](double t) {
        if (t < p)
            return 0.0;
        if (t < R)
            return r - sqrtPlus(r * r - (t - p) * (t - p));
        return Out;
    });
}

// With p = 5, r = 5 and R = 20, distance 8 gives 5 - 4 = 1, distance 12 gives 5 + 4 = 9, and from
// 15 to the rim the height stays at 10.
void Bit::genCustomOgeeFiletData()
{
    FORM_DIMENSIONS;
    fillCells(true, [=](double t) {
        if (t < p)
            return 0.0; // the flat tip
        if (t <= p + r)
            return r - sqrtPlus(r * r - (t - p) * (t - p)); // the cove
        if (t < p + 2 * r)
            return r + sqrtPlus(r * r - (p + 2 * r - t) * (p + 2 * r - t)); // the bead
        if (t < R)
            return 2 * r; // the fillet
        return Out;
    });
}

void Bit::genCustomRoundoverData()
{
    FORM_DIMENSIONS;
    fillCells(false, [=](double t) {
        if (t < p)
            return 0.0;
        // The arc is centred under the rim and reaches b there. With p = 10, r = 10, R = 20 and b
        // = 12, the profile steps up to 2 at the tip's edge and is 2 + 6 = 8 at distance 12.
        if (t < R)
            return b - r + sqrtPlus(r * r - (R - t) * (R - t));
        return Out;
    });
}

void Bit::genCustomBeadData()
{
    FORM_DIMENSIONS;
    fillCells(false, [=](double t) {
        if (t < p)
            return 0.0;
        // The roundover with b equal to r, so the arc starts at tip height when R is p + r.
        if (t < R)
            return sqrtPlus(r * r - (R - t) * (R - t));
        return Out;
    });
}

void Bit::genCustomDoubleRoundoverData()
{
    FORM_DIMENSIONS;
    fillCells(true, [=](double t) {
        if (t < p)
            return 0.0;
        if (t <= p + r)
            return r - sqrtPlus(r * r - (t - p) * (t - p));
        // A second cove on top of the first: with p = 2 and r = 5, distance 10 gives 10 - 4 = 6.
        // Past p + 2r the height stays at 2r.
        if (t < R)
            return 2 * r - sqrtPlus(r * r - (t - p - r) * (t - p - r));
        return Out;
    });
}

void Bit::genCustomTaperedBallnoseData()
{
    FORM_DIMENSIONS;
    const double taper = std::tan(degrees(description.angle));
    fillCells(false, [=](double t) {
        if (t < p)
            return p - sqrtPlus(p * p - t * t);
        if (t < R)
            return p + (t - p) * taper;
        return Out;
    });
}

// Width of the groove cut at a depth, in inches. V shapes are computed directly; others are read
// from the table at 200 cells per inch, which replaces any table held at another scale, so fetch a
// footprint pointer again after this call.
float Bit::width(float depth)
{
    if (depth <= 0)
        return 0;
    if (description.toolType == VBit || description.toolType == Engraving) {
        if (depth <= description.maxDepth)
            return float(2.0 * depth * std::tan(degrees(description.angle / 2.0)));
        return description.diameter;
    }
    int n = 0;
    const float* table = getData(200, &n, 1);
    if (!table)
        return 0;
    // The depth in cells, rounded, plus the 1 that stored heights carry: 0.1 becomes 21.
    const float target = float(std::trunc(double(depth) * 200 + 0.5) + 1);
    const float* middle = table + qsizetype(n) * (2 * n + 1) + n; // cell (0, 0)
    // Deeper than the rim cell means full width. An uncut rim cell holds 0 and ends here as well.
    if (target > middle[-n])
        return description.diameter;
    // Going from the rim inwards, the first cut cell within the depth is the widest. A 0.25
    // ballnose at depth 0.025 has target 6 and stops at j = -15, which gives 31 / 200 = 0.155.
    for (int j = -n; j <= 0; ++j) {
        const float v = middle[j];
        if (v != 0 && v <= target)
            return float(2 * std::abs(j) + 1) / 200.0f;
    }
    return 0;
}

// The reverse of width: the depth at which the cut reaches a half width, or -1 if the table has no
// answer. Like width, it may rebuild the footprint at 200 cells per inch.
double Bit::findDepth(double halfWidth)
{
    if ((description.toolType == VBit || description.toolType == Engraving) &&
        halfWidth <= description.diameter / 2.0)
        return halfWidth * std::tan(degrees(90.0 - description.angle / 2.0));
    int n = 0;
    const float* table = getData(200, &n, 1);
    if (!table)
        return -1;
    const double q = std::trunc(halfWidth * 200 + 0.5);
    // The negated test also refuses NaN, and both tests must come before the conversion to an
    // index. Half widths that round to 0 cells, or beyond the table, give -1.
    if (!(q >= 1) || q - 1 > n)
        return -1;
    const float* middle = table + qsizetype(n) * (2 * n + 1) + n;
    // The centre cell counts as the first, hence q - 1: a half width of 0.075 is 15 cells and
    // reads offset 14. The value still includes the 1 added by fillCells.
    return middle[-int(q - 1)] / 200.0;
}
