// Material textures: the noise generator, its cache of large grids and the
// material record.
#include "patterns/Material.h"

#include "core/Fio.h"
#include "core/MemoryStatus.h"
#include "patterns/PatternAlloc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using std::numbers::pi;

// Sums octaves of hashed lattice noise into a grid, each octave doubling the lattice sides and
// multiplying the amplitude by the persistence, then stretches the result to 0 to 1, applies
// threshold, scale and optional cosine, and blurs it. The noise depends only on the lattice
// position, so equal parameters and sizes give equal textures. getMaterial() builds small grids
// afresh and keeps one large grid until the size changes or the material is dirty, handing out
// copies. save() and load() must keep the same field order, and tags let several references share
// one stored material.
double cosineWeight(double t)
{
    return (1.0 - std::cos((t - std::trunc(t)) * pi)) * 0.5;
}

// Lattice points along one side: at least one, so that a density of zero or
// less still gives a defined (flat per octave) lattice.
long long latticeSide(double density, int cells)
{
    const double side = std::ceil(density * cells);
    // Written as a negation so that a NaN product also ends here. A density of 0.1 over 25 cells
    // gives 2.5, rounded up to 3 points.
    if (!(side >= 1.0))
        return 1;
    // Converting a double beyond the range of long long is undefined, so the cap comes before the
    // cast; a quarter of the maximum also leaves room for a doubling.
    if (side > double(LLONG_MAX / 4))
        return LLONG_MAX / 4;
    return static_cast<long long>(side);
}

} // namespace

Material::Material(double hDensity, double vDensity, int octaveCount, bool smoothing, double persist,
                   double thresholdValue, int scaleValue, int blurPasses, bool cosFilter)
    : gridHDensity(hDensity), gridVDensity(vDensity), octaves(octaveCount), useNoiseSmoothing(smoothing),
      persistence(persist), threshold(thresholdValue), scale(scaleValue), blur(blurPasses),
      useCosFilter(cosFilter)
{}

// Takes the parameters but not the cached grid: each destructor frees its own cache, so a shared
// pointer would be freed twice.
Material::Material(const Material& other)
    : gridHDensity(other.gridHDensity), gridVDensity(other.gridVDensity), octaves(other.octaves),
      useNoiseSmoothing(other.useNoiseSmoothing), persistence(other.persistence), threshold(other.threshold),
      scale(other.scale), blur(other.blur), useCosFilter(other.useCosFilter)
{}

Material::~Material()
{
    std::free(cache);
}

// Compares the parameters alone; what either cache holds does not matter.
bool Material::operator==(const Material& other) const
{
    return gridHDensity == other.gridHDensity && gridVDensity == other.gridVDensity &&
           octaves == other.octaves && useNoiseSmoothing == other.useNoiseSmoothing &&
           persistence == other.persistence && threshold == other.threshold && scale == other.scale &&
           blur == other.blur && useCosFilter == other.useCosFilter;
}

// The mask keeps 31 bits, so m runs from 0 to 2147483647 and the result from just above -1 up to
// 1. At (0, 0), m is 1376312589 and the result about -0.28.
double Material::noise(int x, int y)
{
    // Wrapping 32-bit arithmetic, done unsigned so that overflow is defined.
    unsigned int n = static_cast<unsigned int>(x) + 57u * static_cast<unsigned int>(y);
    n = n ^ (n << 13);
    const unsigned int m = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return 1.0 - double(m) / 1073741824.0;
}

// The nine weights add up to 1, but neighbours past the ends and null rows count as 0, which pulls
// borders towards 0. A row of ones with no row above or below gives 0.5 inside and 0.375 at its
// ends.
void Material::smooth(float* out, const float* above, const float* centre, const float* below, int n)
{
    auto at = [n](const float* row, int i) -> double {
        return row && i >= 0 && i < n ? double(row[i]) : 0.0;
    };
    for (int i = 0; i < n; ++i) {
        const double v = at(centre, i) / 4 +
                         (at(centre, i - 1) + at(centre, i + 1) + at(above, i) + at(below, i)) / 8 +
                         (at(above, i - 1) + at(above, i + 1) + at(below, i - 1) + at(below, i + 1)) / 16;
        out[i] = float(v);
    }
}

double Material::interpolate(const float* row0, const float* row1, int n, double x, double y)
{
    const int x0 = static_cast<int>(std::trunc(x));
    // At the last lattice point the next column wraps to 0, keeping the index in bounds; the
    // fraction is 0 there, so that column adds nothing.
    const int x1 = x < n - 1 ? x0 + 1 : 0;
    const double fx = cosineWeight(x);
    const double fy = cosineWeight(y);
    const double a = row0[x0], b = row0[x1], c = row1[x0], d = row1[x1];
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float* Material::generate(int width, int height, TYKProgressDialog* progress)
{
    // The dialog itself is not updated; its presence only turns on event dispatching during the
    // noise loops.
    return generateGrid(width, height, progress != nullptr);
}

float* Material::generateGrid(int W, int H, bool keepResponsive)
{
    // Multiplied in 64 bits, so that 65536 x 65536 is seen as 4294967296 cells and refused below,
    // where an int would overflow.
    const long long cells = static_cast<long long>(W) * H;
    if (W <= 0 || H <= 0 || cells > INT_MAX) {
        qDebug("Material::generate: refusing %d x %d (%lld cells)", W, H, cells);
        return nullptr;
    }
    PatternGrid grid(static_cast<float*>(std::malloc(static_cast<size_t>(cells) * sizeof(float))));
    if (!grid) {
        qDebug("Material::generate: out of memory for %d x %d (%lld MB)", W, H, cells / 262144);
        logMemory("material generation failed");
        return nullptr;
    }
    float* g = grid.get();
    std::memset(g, 0, static_cast<size_t>(cells) * sizeof(float));
    long long Lx = latticeSide(gridHDensity, W);
    long long Ly = latticeSide(gridVDensity, H);
    double amplitude = 1.0;
    QElapsedTimer timer;
    timer.start();

    std::vector<int> colX0(static_cast<size_t>(W));
    std::vector<int> colX1(static_cast<size_t>(W));
    std::vector<double> colFx(static_cast<size_t>(W));
    std::vector<int> colSlot0(static_cast<size_t>(W));
    std::vector<int> colSlot1(static_cast<size_t>(W));

    for (int octave = 0; octave < octaves; ++octave) {
        // Tested in every octave because the sides double, 10 points becoming 80 by the fourth,
        // and before the casts to int.
        if (Lx > maxLatticeSide || Ly > maxLatticeSide) {
            qDebug("Material::generate: a lattice of %lld x %lld points is too large; refusing %d x %d", Lx,
                   Ly, W, H);
            return nullptr;
        }
        const int lx = static_cast<int>(Lx);
        const int ly = static_cast<int>(Ly);

        // Only the lattice columns the texture samples are computed (and,
        // for smoothing, their neighbours): a fine lattice over a small
        // texture would otherwise cost a whole lattice row per texture row.
        std::vector<int> used;
        used.reserve(static_cast<size_t>(W) * 2);
        for (int j = 0; j < W; ++j) {
            // Positions divide by the cell count, not by the count less one.
            const double X = double(j) * double(lx - 1) / double(W);
            const int x0 = static_cast<int>(std::trunc(X));
            colX0[size_t(j)] = x0;
            // With several points X stays below lx - 1, because j stays below W: 5 points over 8
            // cells reach at most 7 * 4 / 8 = 3.5, between columns 3 and 4. A one-point lattice
            // has no next column, so both indices are 0.
            colX1[size_t(j)] = X < lx - 1 ? x0 + 1 : 0;
            colFx[size_t(j)] = cosineWeight(X);
            used.push_back(x0);
            used.push_back(colX1[size_t(j)]);
        }
        std::vector<int> cols;
        cols.reserve(used.size() * 3);
        for (const int x : used)
            for (int d = useNoiseSmoothing ? -1 : 0; d <= (useNoiseSmoothing ? 1 : 0); ++d)
                if (x + d >= 0 && x + d < lx)
                    cols.push_back(x + d);
        std::sort(cols.begin(), cols.end());
        // The binary search in slot() and the neighbour tests need sorted, unique columns. Samples
        // on columns 0, 1, 5 and 6 keep 0, 1, 2, 4, 5, 6 and 7 when smoothing, so column 5 is slot
        // 4, and column 2 has no right neighbour because slot 3 holds column 4.
        cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
        const int n = static_cast<int>(cols.size());
        auto slot = [&cols](int x) {
            return static_cast<int>(std::lower_bound(cols.begin(), cols.end(), x) - cols.begin());
        };
        for (int j = 0; j < W; ++j) {
            colSlot0[size_t(j)] = slot(colX0[size_t(j)]);
            colSlot1[size_t(j)] = slot(colX1[size_t(j)]);
        }
        // A slot's neighbours in the lattice, or -1 where the lattice ends
        // (or the neighbour is not kept, which only happens for columns no
        // sample reads).
        std::vector<int> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            left[size_t(k)] = k > 0 && cols[size_t(k - 1)] == cols[size_t(k)] - 1 ? k - 1 : -1;
            right[size_t(k)] = k + 1 < n && cols[size_t(k + 1)] == cols[size_t(k)] + 1 ? k + 1 : -1;
        }
        // The same sums, in the same order, as smooth() over a whole row.
        auto smoothKept = [&](float* out, const float* above, const float* centre, const float* below) {
            auto at = [](const float* row, int k) -> double { return row && k >= 0 ? double(row[k]) : 0.0; };
            for (int k = 0; k < n; ++k) {
                const int l = left[size_t(k)], r = right[size_t(k)];
                const double v = at(centre, k) / 4 +
                                 (at(centre, l) + at(centre, r) + at(above, k) + at(below, k)) / 8 +
                                 (at(above, l) + at(above, r) + at(below, l) + at(below, r)) / 16;
                out[k] = float(v);
            }
        };

        // One block holds six rows of n points: four raw noise rows used as a ring, then two
        // smoothed rows that alternate.
        PatternGrid rows(static_cast<float*>(std::malloc(static_cast<size_t>(n) * 6 * sizeof(float))));
        if (!rows) {
            qDebug("Material::generate: out of memory for lattice rows of %d points", n);
            logMemory("material generation failed");
            return nullptr;
        }
        float* raw[4];
        float* smoothed[2];
        for (int k = 0; k < 4; ++k)
            raw[k] = rows.get() + static_cast<size_t>(k) * n;
        for (int k = 0; k < 2; ++k)
            smoothed[k] = rows.get() + static_cast<size_t>(4 + k) * n;
        for (int k = 0; k < n; ++k) {
            raw[0][k] = float(noise(cols[size_t(k)], 0));
            raw[1][k] = float(noise(cols[size_t(k)], 1));
        }
        if (useNoiseSmoothing) {
            smoothKept(smoothed[0], nullptr, raw[0], raw[1]);
            // A one-row lattice never smooths a second row below; it takes the
            // second noise row smoothed on its own.
            smoothKept(smoothed[1], raw[0], raw[1], nullptr);
        }

        // Lattice rows slide through the buffers as i grows. Rows 0 and 1 are already loaded;
        // entering row 0 loads row 2, which smoothing row 1 needs, and leaves rows 0 and 1 as
        // upper and lower. Entering row 1 loads row 3 and moves the pair to rows 1 and 2. Starting
        // lastRow at -1 makes the first texture row take this step too.
        long long lastRow = -1;
        int nextRaw = 2;
        int smoothStart = 0;
        int nextSmooth = 1;
        int smoothPair = 0;
        int rawPair = 0;
        const float* upper = raw[0];
        const float* lower = raw[1];
        for (int i = 0; i < H; ++i) {
            const double Y = double(i) * double(ly - 1) / double(H);
            const long long L = static_cast<long long>(std::floor(Y));
            // With 5 lattice rows over 8 texture rows, Y grows by 0.5, so two texture rows share
            // each lattice pair and the buffers move on every second one.
            if (L > lastRow) {
                // The row loaded ahead may lie past the lattice, so it wraps: with 5 rows,
                // entering row 3 loads row 0.
                const int noiseRow = static_cast<int>((L + 2) % ly);
                for (int k = 0; k < n; ++k)
                    raw[nextRaw][k] = float(noise(cols[size_t(k)], noiseRow));
                if (useNoiseSmoothing && L < ly - 1) {
                    const int s = smoothStart;
                    smoothKept(smoothed[nextSmooth], raw[s], raw[(s + 1) % 4], raw[(s + 2) % 4]);
                    nextSmooth = 1 - nextSmooth;
                    smoothStart = (s + 1) % 4;
                }
                // The smoothed row for the lower side must be ready before the pair is chosen; it
                // overwrites the buffer that was upper in the previous step.
                if (useNoiseSmoothing) {
                    upper = smoothed[smoothPair];
                    lower = smoothed[1 - smoothPair];
                    smoothPair = 1 - smoothPair;
                } else {
                    upper = raw[rawPair];
                    lower = raw[(rawPair + 1) % 4];
                    rawPair = (rawPair + 1) % 4;
                }
                nextRaw = (nextRaw + 1) % 4;
                lastRow = L;
            }
            const double fy = cosineWeight(Y);
            float* line = g + static_cast<size_t>(i) * W;
            int checked = -1;
            for (int j = 0; j < W; ++j) {
                const int x0 = colX0[size_t(j)];
                const int k0 = colSlot0[size_t(j)];
                const int k1 = colSlot1[size_t(j)];
                const double fx = colFx[size_t(j)];
                const double a = upper[k0], b = upper[k1], c = lower[k0], d = lower[k1];
                const double v = a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
                line[j] = float(double(line[j]) + v * amplitude);
                // The clock is read only when the sample enters a new lattice column, and events
                // are dispatched at most once per 100 ms. Handlers can run in the middle of
                // generation.
                if (keepResponsive && x0 > checked) {
                    checked = x0;
                    if (timer.elapsed() >= 100) {
                        QCoreApplication::processEvents();
                        timer.restart();
                    }
                }
            }
        }
        Lx *= 2;
        Ly *= 2;
        amplitude *= persistence;
    }

    float lo = g[0];
    float hi = g[0];
    for (long long k = 1; k < cells; ++k) {
        lo = std::min(lo, g[k]);
        hi = std::max(hi, g[k]);
    }
    const double range = double(hi) - double(lo);
    for (long long k = 0; k < cells; ++k) {
        double v = 0;
        // A flat grid, such as one with zero octaves, has no range to divide by and becomes all 0.
        if (range > 0) {
            const double t = (double(g[k]) - double(lo)) / range;
            // The threshold applies to the stretched value, before scaling. With lo = -0.5 and hi
            // = 1.5, a sum of 0.5 gives t = 0.5: a threshold of 0.6 turns it into 0, while 0.3
            // with scale 2 gives 1.
            v = t >= threshold ? t * scale : 0.0;
        }
        // Values from 0 to 0.999 pass unchanged, as their floor is 0. A negative one, from a
        // negative scale, is lifted: -0.25 becomes 0.75. Larger values are left alone, so a peak
        // of exactly 1 does not drop to 0.
        if (v <= 0.999)
            v = v - std::floor(v);
        // The cosine maps 0 to 0 and 1 to 1 and folds larger values back: 1.5 gives 0.5 and 2
        // gives 0, so scales above 1 produce repeated ridges.
        if (useCosFilter)
            v = (1.0 - std::cos(v * pi)) * 0.5;
        g[k] = float(v);
    }

    // Each pass works in place in reading order, so the cells above and to the left already hold
    // this pass's values; a separate output buffer would change the textures. A missing neighbour
    // counts as the centre value, unlike in smooth(), so a flat grid stays flat up to its edges.
    for (int pass = 0; pass < blur; ++pass) {
        for (int i = 0; i < H; ++i) {
            float* line = g + static_cast<size_t>(i) * W;
            float* above = i > 0 ? line - W : nullptr;
            float* below = i + 1 < H ? line + W : nullptr;
            for (int j = 0; j < W; ++j) {
                const double c = line[j];
                auto at = [&](const float* row, int x) -> double {
                    return row && x >= 0 && x < W ? double(row[x]) : c;
                };
                const double v =
                    (4 * c + 2 * (at(line, j - 1) + at(line, j + 1) + at(above, j) + at(below, j)) +
                     at(above, j - 1) + at(above, j + 1) + at(below, j - 1) + at(below, j + 1)) /
                    16;
                line[j] = float(v);
            }
        }
    }
    // Ownership passes to the caller, who frees the grid with std::free.
    return grid.release();
}

float* Material::getMaterial(int W, int H)
{
    // Both sides must be at most 256 for this path, which neither reads nor replaces the cache and
    // dispatches no events.
    if (W <= 256 && H <= 256)
        return generateGrid(W, H, false);
    if (dirty || W != cacheWidth || H != cacheHeight) {
        std::free(cache);
        // Cleared first because generateGrid() may dispatch events, and code run from there must
        // not find a freed pointer.
        cache = nullptr;
        const QByteArray quiet = qgetenv("HB_MATERIAL_NOPROGRESS");
        cache = generateGrid(W, H, quiet != "1");
        cacheWidth = W;
        cacheHeight = H;
        // A failed generation is not retried for this size until an edit.
        dirty = false;
    }
    const long long cells = static_cast<long long>(W) * H;
    if (!cache || cells < 1 || cells > INT_MAX)
        return nullptr;
    // The caller gets its own copy to change and free, so the cached grid stays as generated.
    auto* copy = static_cast<float*>(std::malloc(static_cast<size_t>(cells) * sizeof(float)));
    if (!copy) {
        qDebug("Material: out of memory copying %d x %d", W, H);
        return nullptr;
    }
    std::memcpy(copy, cache, static_cast<size_t>(cells) * sizeof(float));
    return copy;
}

bool Material::save(Fio* fio) const
{
    if (!fio->writeMagic(RecordMagic, RecordVersion))
        return false;
    bool already = false;
    if (!fio->writeTag(RecordMagic, const_cast<Material*>(this), &already))
        return false;
    // A material already written to this stream is stored as its tag alone, and load() likewise
    // stops after the tag.
    if (already)
        return true;
    return fio->writeFloat(gridHDensity) && fio->writeFloat(gridVDensity) && fio->writeInt(octaves) &&
           fio->writeInt(useNoiseSmoothing ? 1 : 0) && fio->writeFloat(persistence) &&
           fio->writeFloat(threshold) && fio->writeInt(scale) && fio->writeInt(blur) &&
           fio->writeInt(useCosFilter ? 1 : 0);
}

Material* Material::load(Fio* fio, bool* shared)
{
    if (shared)
        *shared = false;
    if (fio->readVerifyMagic(RecordMagic, RecordVersion) == 0)
        return nullptr;
    void* known = nullptr;
    if (!fio->readTag(RecordMagic, &known))
        return nullptr;
    // A known tag yields the object loaded earlier; shared tells the caller that it is not a new
    // one to own.
    if (known) {
        if (shared)
            *shared = true;
        return static_cast<Material*>(known);
    }
    double h = 0, v = 0, persist = 0, thresholdValue = 0;
    int octaveCount = 0, smoothing = 0, scaleValue = 0, blurPasses = 0, cosFilter = 0;
    if (!fio->readFloat(&h) || !fio->readFloat(&v) || !fio->readInt(&octaveCount) ||
        !fio->readInt(&smoothing) || !fio->readFloat(&persist) || !fio->readFloat(&thresholdValue) ||
        !fio->readInt(&scaleValue) || !fio->readInt(&blurPasses) || !fio->readInt(&cosFilter))
        return nullptr;
    // Values the generator cannot use are damage, not a texture.
    const bool densitiesOk =
        std::isfinite(h) && std::isfinite(v) && h > 0 && v > 0 && h <= maxDensity && v <= maxDensity;
    if (!densitiesOk || octaveCount < 0 || octaveCount > maxOctaves || blurPasses < 0 ||
        blurPasses > maxBlur || !std::isfinite(persist) || !std::isfinite(thresholdValue)) {
        qWarning("Material::load: parameters out of range (density %g x %g, %d octaves, %d blur passes)", h,
                 v, octaveCount, blurPasses);
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    auto* material = new Material(h, v, octaveCount, smoothing != 0, persist, thresholdValue, scaleValue,
                                  blurPasses, cosFilter != 0);
    // Registered only after the values pass the checks, so later references cannot resolve to a
    // rejected record. If registering fails, nothing else owns the object and it is deleted here.
    if (!fio->setTag(RecordMagic, material)) {
        delete material;
        return nullptr;
    }
    return material;
}
