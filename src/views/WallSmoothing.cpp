// A flat carving's wall is a step from its rim to its floor within one
// lattice cell; where it runs at an angle to the grid it is sampled as a
// staircase, and drawn as sampled each stair tilts the triangles and the
// normals about it its own way: light and dark teeth along the wall and its
// lip. Beside such a wall the samples are drawn at a Gaussian average of the
// samples round them, drawn out along the wall's run (found from the spread
// of the slopes round the sample) as far as the wall runs straight, which
// turns the staircase into a steep ramp that follows the wall's own line to
// a fraction of a cell. Elsewhere the samples are drawn as they are, to the
// bit: flat ground and relief farther than Reach cells from such a wall keep
// their look, and so do a wall whose ground is not two broad flat levels (a
// relief's steep detail, a wall onto a rough floor, a line or a spike up to
// three cells across) and the tip of a sharp corner.
#include "views/WallSmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using WallSmoothing::Reach;

// A step between neighbouring lattice samples steeper than this rise over
// run (45 degrees) is a wall.
constexpr float Steep = 1.0f;
// Every sample round a wall's sample lies within this share of the wall's
// height of the one level or the other.
constexpr float TwoLevels = 0.1f;

// How far round a sample its two levels, its broad squares and the run of
// its wall are judged, in cells.
constexpr int Check = 3;
// The side of the squares on one level that a wall's samples belong to.
constexpr int Broad = 4;
// The Gaussian's deviation across the wall, and the most along it where the
// wall runs straight: a stair's tread on a wall near a row or a column is
// several cells long, which only an average along the wall evens out.
constexpr double AcrossDeviation = 1.3;
constexpr double AlongDeviation = 2.0;

double smoothStep(double lo, double hi, double x)
{
    const double t = std::clamp((x - lo) / (hi - lo), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The weights of the slopes round a sample in their spread: a Gaussian of
// a cell and a half's deviation, exp(-(dp^2 + dq^2) / 4.5).
struct SpreadWeights {
    double w[2 * Check + 1][2 * Check + 1];
    SpreadWeights()
    {
        for (int p = -Check; p <= Check; ++p)
            for (int q = -Check; q <= Check; ++q)
                w[p + Check][q + Check] = std::exp(-double(p * p + q * q) / 4.5);
    }
};

} // namespace

void WallSmoothing::lattice(float* out, const float* grid, int W, const int* rowData, int rows, const int* colData,
                            int cols, int i0, int i1, int j0, int j1, float k, float n, int step)
{
    const int outColumns = j1 - j0;
    // The samples the block reads: Reach more rows and columns each way.
    static_assert(Reach >= Check + Broad - 1, "the checks' squares and slopes lie within the reach");
    const int ei0 = std::max(0, i0 - Reach), ei1 = std::min(rows, i1 + Reach);
    const int ej0 = std::max(0, j0 - Reach), ej1 = std::min(cols, j1 + Reach);
    const int er = ei1 - ei0, ec = ej1 - ej0;
    std::vector<float> e(size_t(er) * size_t(ec));
    for (int a = 0; a < er; ++a) {
        const float* row = grid + std::ptrdiff_t(rowData[ei0 + a]) * std::ptrdiff_t(W);
        for (int b = 0; b < ec; ++b)
            e[size_t(a) * ec + b] = row[colData[ej0 + b]];
    }
    const auto at = [&](int a, int b) { return e[size_t(a) * ec + b]; };
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j)
            out[size_t(i - i0) * outColumns + (j - j0)] = at(i - ei0, j - ej0);
    if (!(k != 0.0f) || step < 1)
        return;

    // The samples at either end of a wall's step, in field values.
    const float steep = Steep * float(step) / std::abs(k);
    std::vector<std::uint8_t> wall(e.size(), 0);
    bool any = false;
    for (int a = 0; a < er; ++a)
        for (int b = 0; b < ec; ++b) {
            const float v = at(a, b);
            if (v == n)
                continue;
            if (b + 1 < ec && at(a, b + 1) != n && std::abs(at(a, b + 1) - v) > steep) {
                wall[size_t(a) * ec + b] = wall[size_t(a) * ec + b + 1] = 1;
                any = true;
            }
            if (a + 1 < er && at(a + 1, b) != n && std::abs(at(a + 1, b) - v) > steep) {
                wall[size_t(a) * ec + b] = wall[size_t(a + 1) * ec + b] = 1;
                any = true;
            }
        }
    if (!any)
        return;
    // Which samples have a wall's sample within Check cells, first along the
    // rows, then down the columns: those whose window holds both levels (the
    // other level's sample nearest a sample is a wall's).
    constexpr int Near = Check;
    std::vector<std::uint8_t> across(e.size(), 0), near(e.size(), 0);
    for (int a = 0; a < er; ++a)
        for (int b = 0; b < ec; ++b)
            for (int d = std::max(0, b - Near); d <= std::min(ec - 1, b + Near); ++d)
                if (wall[size_t(a) * ec + d]) {
                    across[size_t(a) * ec + b] = 1;
                    break;
                }
    for (int a = 0; a < er; ++a)
        for (int b = 0; b < ec; ++b)
            for (int d = std::max(0, a - Near); d <= std::min(er - 1, a + Near); ++d)
                if (across[size_t(d) * ec + b]) {
                    near[size_t(a) * ec + b] = 1;
                    break;
                }

    // Which samples belong to a square of Broad x Broad samples on one
    // level: those beside a wall between two broad levels do (a square
    // reaches away from the wall), a line or a spike narrower than the
    // square or the tip of a sharp corner does not, and any such in a
    // sample's window keeps the sample as it is: averaged in, the feature
    // would lose its height and its point.
    std::vector<std::uint8_t> broad(e.size(), 0);
    for (int a = 0; a + Broad <= er; ++a)
        for (int b = 0; b + Broad <= ec; ++b) {
            float lo = at(a, b), hi = lo;
            bool whole = true;
            for (int p = a; p < a + Broad && whole; ++p)
                for (int q = b; q < b + Broad; ++q) {
                    const float v = at(p, q);
                    if (v == n) {
                        whole = false;
                        break;
                    }
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            if (!whole || hi - lo > steep)
                continue;
            for (int p = a; p < a + Broad; ++p)
                std::fill_n(broad.begin() + std::ptrdiff_t(size_t(p) * ec + b), Broad, std::uint8_t(1));
        }

    // The slopes across the rows and down the columns (Sobel's), whose
    // spread round a sample tells the way its wall runs and how straight.
    std::vector<float> slopeX(e.size(), 0.0f), slopeY(e.size(), 0.0f);
    for (int a = 1; a + 1 < er; ++a)
        for (int b = 1; b + 1 < ec; ++b) {
            float v[3][3];
            bool whole = true;
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q)
                    whole = whole && (v[p][q] = at(a + p - 1, b + q - 1)) != n;
            if (!whole)
                continue;
            slopeX[size_t(a) * ec + b] = (v[0][2] + 2 * v[1][2] + v[2][2]) - (v[0][0] + 2 * v[1][0] + v[2][0]);
            slopeY[size_t(a) * ec + b] = (v[2][0] + 2 * v[2][1] + v[2][2]) - (v[0][0] + 2 * v[0][1] + v[0][2]);
        }

    static const SpreadWeights spread;
    const auto& spreadWeights = spread.w;
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j) {
            const int a = i - ei0, b = j - ej0;
            if (!near[size_t(a) * ec + b] || at(a, b) == n)
                continue;
            const int a0 = std::max(0, a - Check), a1 = std::min(er - 1, a + Check);
            const int b0 = std::max(0, b - Check), b1 = std::min(ec - 1, b + Check);
            float lo = at(a, b), hi = lo;
            for (int p = a0; p <= a1; ++p)
                for (int q = b0; q <= b1; ++q)
                    if (const float v = at(p, q); v != n) {
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
            if (!(hi - lo > steep))
                continue;
            // Two broad levels round the sample, and the spread of the slopes
            // there (their structure tensor, Gaussian-weighted).
            const float tolerance = TwoLevels * (hi - lo);
            bool twoLevels = true;
            double xx = 0.0, xy = 0.0, yy = 0.0;
            for (int p = a0; p <= a1 && twoLevels; ++p)
                for (int q = b0; q <= b1; ++q) {
                    const float v = at(p, q);
                    if (v == n)
                        continue;
                    if ((v - lo > tolerance && hi - v > tolerance) || !broad[size_t(p) * ec + q]) {
                        twoLevels = false;
                        break;
                    }
                    const double w = spreadWeights[p - a + Check][q - b + Check];
                    const double gx = slopeX[size_t(p) * ec + q], gy = slopeY[size_t(p) * ec + q];
                    xx += w * gx * gx;
                    xy += w * gx * gy;
                    yy += w * gy * gy;
                }
            if (!twoLevels || !(xx + yy > 0.0))
                continue;
            // The way across the wall (the tensor's leading direction), and
            // how much the slopes agree on it: 1 on a straight or gently
            // curved wall, less towards a corner, where the average keeps to
            // a cell's deviation both ways so that the corner stays sharp.
            const double spread = std::sqrt((xx - yy) * (xx - yy) + 4.0 * xy * xy);
            const double coherence = spread / (xx + yy);
            const double angle = 0.5 * std::atan2(2.0 * xy, xx - yy);
            const double ux = std::cos(angle), uy = std::sin(angle);
            const double along = 1.0 + (AlongDeviation - 1.0) * smoothStep(0.6, 0.9, coherence);
            const double alongScale = 1.0 / (2.0 * along * along);
            const double acrossScale = 1.0 / (2.0 * AcrossDeviation * AcrossDeviation);
            // The weight of the sample (dx, dy) cells off, exp of minus
            // (dx ux + dy uy)^2 acrossScale + (dy ux - dx uy)^2 alongScale,
            // as the product of exp(-x dx^2), exp(-y dy^2) and exp(-xy dx dy).
            const double x = ux * ux * acrossScale + uy * uy * alongScale;
            const double y = uy * uy * acrossScale + ux * ux * alongScale;
            const double cross = 2.0 * ux * uy * (acrossScale - alongScale);
            double columnWeight[2 * Reach + 1], rowWeight[2 * Reach + 1], crossWeight[2 * Reach * Reach + 1];
            for (int d = -Reach; d <= Reach; ++d) {
                columnWeight[d + Reach] = std::exp(-x * d * d);
                rowWeight[d + Reach] = std::exp(-y * d * d);
            }
            for (int m = -Reach * Reach; m <= Reach * Reach; ++m)
                crossWeight[m + Reach * Reach] = std::exp(-cross * m);
            const int r0 = std::max(0, a - Reach), r1 = std::min(er - 1, a + Reach);
            const int c0 = std::max(0, b - Reach), c1 = std::min(ec - 1, b + Reach);
            double sum = 0.0, weights = 0.0;
            for (int p = r0; p <= r1; ++p)
                for (int q = c0; q <= c1; ++q) {
                    const float v = at(p, q);
                    if (v == n)
                        continue;
                    const int dx = q - b, dy = p - a;
                    const double w =
                        columnWeight[dx + Reach] * rowWeight[dy + Reach] * crossWeight[dx * dy + Reach * Reach];
                    sum += w * v;
                    weights += w;
                }
            if (!(weights > 0.0))
                continue;
            float smoothed = float(sum / weights);
            if (smoothed == n) // a sample stays a sample
                smoothed = std::nextafter(smoothed, at(a, b));
            out[size_t(i - i0) * outColumns + (j - j0)] = smoothed;
        }
}
