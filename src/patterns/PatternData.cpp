// The shared body of a relief pattern: construction, the sampler of reduced
// and profile-defined grids, full-resolution expansion, normalising and the
// thumbnail.
#include "patterns/Pattern.h"
#include "patterns/PatternAlloc.h"
#include "patterns/PatternOutline.h"
#include "core/RowThreads.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Atomic, so that bodies created on different threads still draw different numbers.
std::atomic<int> serialCounter{0};

// The id is built on first use, so a body created during static initialisation finds it ready.
Base32& currentUserId()
{
    static Base32 id;
    return id;
}

// Fixed code texts every new body carries until a record gives it others.
const char* const defaultHeaderCode = "HBPATHDR01";
const char* const defaultDetailCode = "HBPATDTL01";

// Rounds up, so a partly filled last cell is stored too: with a shift of 3 a side of 1000 gives
// 125 cells and 1001 gives 126.
int reducedSide(int side, int shift)
{
    if (shift <= 0)
        return side;
    return static_cast<int>((static_cast<long long>(side) + (1LL << shift) - 1) >> shift);
}

// Weights of four neighbouring cells for a point at fraction t between the second and the third.
// They add up to 1. At t = 0 they are 0, 1, 0, 0, so the stored cell comes back exactly; at t =
// 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625. The negative ones can overshoot, which is why the
// samplers clamp.
void catmullRom(float t, float w[4])
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    w[0] = -0.5f * t + t2 - 0.5f * t3;
    w[1] = 1.0f - 2.5f * t2 + 1.5f * t3;
    w[2] = 0.5f * t + 2.0f * t2 - 1.5f * t3;
    w[3] = -0.5f * t2 + 0.5f * t3;
}

} // namespace

// Reaches only bodies constructed afterwards, which take the id as author and owner.
void Pattern::Data::setCurrentUserId(const Base32& id)
{
    currentUserId() = id;
}

int Pattern::Data::nextSerial()
{
    return ++serialCounter;
}

// From src come only identity, codes, record fields and resolution, not its grid, profile or
// serial. Without alloc the sides are set while the grid stays null, for a caller that supplies
// the cells itself.
Pattern::Data::Data(int w, int h, Data* src, bool alloc)
    : gridWidth(w), gridHeight(h), serial(nextSerial()), authorId(currentUserId()), ownerId(currentUserId()),
      uuid(Base32::createUuid()), headerCode(QString::fromLatin1(defaultHeaderCode)),
      detailCode(QString::fromLatin1(defaultDetailCode))
{
    if (alloc) {
        grid = allocZeroedPatternData(w, h, "Pattern::Data");
        if (!grid) {
            // Sides of 0 keep the body consistent with its null grid, so loops over the sides
            // touch nothing.
            gridWidth = 0;
            gridHeight = 0;
        }
    }
    if (src) {
        authorId = src->authorId;
        ownerId = src->ownerId;
        uuid = src->uuid;
        idWord = src->idWord;
        extraIds = src->extraIds;
        headerCode = src->headerCode;
        detailCode = src->detailCode;
        recordVersion = src->recordVersion;
        recordKind = src->recordKind;
        resolution = src->resolution;
    }
}

// The body owns all five. The grid comes from malloc or calloc and has to go back through free,
// never delete.
Pattern::Data::~Data()
{
    std::free(grid);
    delete thumb;
    delete text;
    delete font;
    delete vdata;
}

// Outline and centreline bodies take their size from the shape's box, cut to whole units: a box
// 99.8 wide gives 99.
int Pattern::Data::width() const
{
    if (vdata && (renderMode == Outline || renderMode == Centerline))
        return static_cast<int>(vdata->boundingBox().width());
    return gridWidth;
}

int Pattern::Data::height() const
{
    if (vdata && (renderMode == Outline || renderMode == Centerline))
        return static_cast<int>(vdata->boundingBox().height());
    return gridHeight;
}

// The row length of the grid in memory. gridWidth and gridHeight keep the full-resolution size
// even while the body is reduced, so indexing stored cells with gridWidth would then go astray.
int Pattern::Data::storedWidth() const
{
    return reducedSide(gridWidth, reduceShift);
}

int Pattern::Data::storedHeight() const
{
    return reducedSide(gridHeight, reduceShift);
}

// Takes full-resolution coordinates and clamps them to the grid. With a shift of 2, x = 10 falls
// on stored cell 2 at offset 2, so t is 0.5 and stored cells 1 to 4 are weighed.
float Pattern::Data::sampleBicubic(int x, int y) const
{
    if (!grid)
        return 0;
    float v;
    if (reduceShift <= 0) {
        x = std::clamp(x, 0, gridWidth - 1);
        y = std::clamp(y, 0, gridHeight - 1);
        v = grid[x + static_cast<long long>(y) * gridWidth];
    } else {
        const int s = reduceShift;
        const int rw = storedWidth();
        const int rh = storedHeight();
        const int i = std::clamp(x >> s, 0, rw - 1);
        const int j = std::clamp(y >> s, 0, rh - 1);
        const bool plain = profile.isEmpty();
        const float c = grid[i + static_cast<long long>(j) * rw];
        // A stored hole stays a hole over its whole block of full cells, so outlines are not
        // blurred. With a profile this does not apply, since the profile decides which height a
        // stored 0 stands for.
        if (plain && c <= 0)
            return 0;
        const int mask = (1 << s) - 1;
        const float scale = 1.0f / static_cast<float>(1 << s);
        float wx[4], wy[4];
        catmullRom(static_cast<float>(x & mask) * scale, wx);
        catmullRom(static_cast<float>(y & mask) * scale, wy);
        float lo = std::numeric_limits<float>::max();
        float hi = std::numeric_limits<float>::lowest();
        v = 0;
        for (int r = 0; r < 4; ++r) {
            const int row = std::clamp(j - 1 + r, 0, rh - 1);
            const float* line = grid + static_cast<long long>(row) * rw;
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                float value = line[std::clamp(i - 1 + k, 0, rw - 1)];
                // Holes never pull an edge down.
                if (plain && value <= 0)
                    value = c;
                lo = std::min(lo, value);
                hi = std::max(hi, value);
                sum += wx[k] * value;
            }
            v += wy[r] * sum;
        }
        // Holds the result within the range of the 16 values used, so the negative weights cannot
        // raise ridges or dig pits beside a steep step.
        v = std::clamp(v, lo, hi);
    }
    return mapProfile(v);
}

// Reads the profile as a table of heights spread evenly from profileLow to profileHigh, with
// straight lines between entries. Without a profile v passes unchanged; outside the range the
// result is 0.
float Pattern::Data::mapProfile(float v) const
{
    const qsizetype n = profile.size();
    if (n == 0)
        return v;
    if (n == 1)
        return 0;
    if (v < profileLow || v > profileHigh || profileLow >= profileHigh)
        return 0;
    const float t = static_cast<float>(n - 1) * (v - profileLow) / (profileHigh - profileLow);
    // NaN heights and infinite bounds, which a damaged record can hold, map to 0.
    if (!std::isfinite(t))
        return 0;
    // The clamp to n - 2 leaves an entry i + 1 to read. With 5 entries over 0 to 100, v = 30 gives
    // t = 1.2, a fifth of the way from entry 1 to entry 2; v = 100 gives i = 3 and fraction 1,
    // which is the last entry.
    const int i = std::clamp(static_cast<int>(t), 0, static_cast<int>(n) - 2);
    return profile[i] + (profile[i + 1] - profile[i]) * (t - static_cast<float>(i));
}

// On a grid that is not reduced the coordinates are not checked, so x and y must lie inside it.
float Pattern::Data::cell(int x, int y) const
{
    if (!grid)
        return 0;
    if (isReduced())
        return sampleBicubic(x, y);
    return grid[x + static_cast<long long>(y) * gridWidth];
}

// Fills one full-resolution row from the stored grid exactly as sampleBicubic
// would, gathering each reduced cell's neighbourhood once for all the full
// cells that fall on it.
void Pattern::Data::expandRow(int y, float* line) const
{
    const int s = reduceShift;
    // Without a shift the stored cells are already full size and only the profile remains to be
    // applied.
    if (s <= 0) {
        const float* src = grid + static_cast<long long>(y) * gridWidth;
        for (int x = 0; x < gridWidth; ++x)
            line[x] = mapProfile(src[x]);
        return;
    }
    const int rw = storedWidth();
    const int rh = storedHeight();
    const int step = 1 << s;
    const float scale = 1.0f / static_cast<float>(step);
    const bool plain = profile.isEmpty();
    const int j = std::clamp(y >> s, 0, rh - 1);
    float wy[4];
    catmullRom(static_cast<float>(y & (step - 1)) * scale, wy);
    const float* rows[4];
    // Stored rows j - 1 to j + 2, repeated at the top and bottom edge. Row j itself is always
    // rows[1], which the hole test below relies on.
    for (int r = 0; r < 4; ++r)
        rows[r] = grid + static_cast<long long>(std::clamp(j - 1 + r, 0, rh - 1)) * rw;
    // The column weights depend only on the offset within a stored cell, so one table of step
    // entries serves the whole row.
    std::vector<float> wx(static_cast<size_t>(step) * 4);
    for (int f = 0; f < step; ++f)
        catmullRom(static_cast<float>(f) * scale, wx.data() + 4 * f);
#if defined(__SSE2__)
    // The same weights for four columns side by side: group g, weight k,
    // columns 4g to 4g + 3.
    std::vector<float> wxLanes(static_cast<size_t>(16 * ((step + 3) / 4)));
    // With a step of 8, offset 5 and weight 2 go to slot 16 + 8 + 1 = 25: group 1, weight 2, lane
    // 1.
    for (int f = 0; f < step; ++f)
        for (int k = 0; k < 4; ++k)
            wxLanes[static_cast<size_t>(16 * (f / 4) + 4 * k + f % 4)] = wx[static_cast<size_t>(4 * f + k)];
#endif
    for (int i = 0; i < rw; ++i) {
        const int x0 = i << s;
        // The last stored cell may cover fewer full cells: at a width of 1001 and a step of 8,
        // cell 125 covers column 1000 alone.
        const int x1 = std::min(x0 + step, gridWidth);
        const float c = rows[1][i];
        if (plain && c <= 0) {
            for (int x = x0; x < x1; ++x)
                line[x] = 0;
            continue;
        }
        float values[4][4];
        float lo = std::numeric_limits<float>::max();
        float hi = std::numeric_limits<float>::lowest();
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                float value = rows[r][std::clamp(i - 1 + k, 0, rw - 1)];
                if (plain && value <= 0)
                    value = c;
                values[r][k] = value;
                lo = std::min(lo, value);
                hi = std::max(hi, value);
            }
        }
#if defined(__SSE2__)
        // Only whole blocks without a profile go this way. A cut-off last block would be written
        // past the end of the row, and the profile lookup works on one value at a time.
        if (plain && x1 - x0 == step && step % 4 == 0) {
            // Four full cells at a time, each lane the very sums the loop
            // below makes (no fused multiply-add: SSE2 has none), and the
            // same clamp: below lo gives lo, else above hi gives hi.
            __m128 cellValues[4][4];
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    cellValues[r][k] = _mm_set1_ps(values[r][k]);
            const __m128 low = _mm_set1_ps(lo), high = _mm_set1_ps(hi);
            for (int g = 0; g < step / 4; ++g) {
                const float* wg = wxLanes.data() + 16 * g;
                __m128 v = _mm_setzero_ps();
                for (int r = 0; r < 4; ++r) {
                    __m128 sum = _mm_setzero_ps();
                    for (int k = 0; k < 4; ++k)
                        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(wg + 4 * k), cellValues[r][k]));
                    v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(wy[r]), sum));
                }
                // Both tests on the unclamped value, as std::clamp makes them.
                const __m128 below = _mm_cmplt_ps(v, low);
                const __m128 above = _mm_cmplt_ps(high, v);
                v = _mm_or_ps(_mm_and_ps(above, high), _mm_andnot_ps(above, v));
                v = _mm_or_ps(_mm_and_ps(below, low), _mm_andnot_ps(below, v));
                _mm_storeu_ps(line + x0 + 4 * g, v);
            }
            continue;
        }
#endif
        for (int x = x0; x < x1; ++x) {
            const float* w = wx.data() + 4 * (x - x0);
            float v = 0;
            for (int r = 0; r < 4; ++r) {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += w[k] * values[r][k];
                v += wy[r] * sum;
            }
            // The clamp comes before the profile, because lo and hi are stored values, not mapped
            // heights.
            line[x] = mapProfile(std::clamp(v, lo, hi));
        }
    }
}

// For callers that cannot go on with a reduced grid: afterwards the grid is either full size or
// gone. When memory runs out the heights are given up and the body becomes empty; tryEnsureFullRes
// keeps them instead.
void Pattern::Data::ensureFullRes()
{
    if (tryEnsureFullRes())
        return;
    std::free(grid);
    grid = nullptr;
    gridWidth = 0;
    gridHeight = 0;
    reduceShift = 0;
    profile = QList<float>();
    profileLow = 0;
    profileHigh = 0;
    serial = nextSerial();
}

// True means that nothing is left to expand, not that a grid exists: a body without one also
// returns true.
bool Pattern::Data::tryEnsureFullRes()
{
    if (!grid || !isReduced())
        return true;
    // Old and new grid exist side by side until the rows are drawn, so a failed allocation leaves
    // the body untouched.
    float* full = allocPatternData(gridWidth, gridHeight, "Pattern::ensureFullRes");
    if (!full)
        return false;
    // Each row is drawn from the reduced grid alone, so bands of rows run on
    // threads, each faulting in its own share of the fresh grid.
    RowThreads::run(gridHeight, static_cast<long long>(gridWidth) * gridHeight, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            expandRow(y, full + static_cast<long long>(y) * gridWidth);
    });
    std::free(grid);
    grid = full;
    // expandRow has already applied shift and profile to the new cells. Both must be cleared
    // together with the swap, or later reads would apply them again.
    reduceShift = 0;
    profile = QList<float>();
    profileLow = 0;
    profileHigh = 0;
    serial = nextSerial();
    return true;
}

// Stretches the non-zero heights over the full scale and leaves zeros, the empty cells, alone.
// With heights from 100 to 300, 200 lands at half of FullScale, 300 at FullScale and 100 at 1, so
// that the lowest cell does not turn into a hole.
float* Pattern::Data::fix(bool invert)
{
    if (!grid)
        return nullptr;
    const long long cells = storedCells();
    // Bands of cells on a few threads: the range first, then the rescaling
    // (both the same whatever the bands).
    constexpr long long Band = 1 << 16;
    // Rounds up, so a last short band is counted: 100000 cells make 2 bands of at most 65536.
    const int bands = int((cells + Band - 1) / Band);
    std::vector<float> los(size_t(std::max(bands, 0)), std::numeric_limits<float>::max());
    std::vector<float> his(size_t(std::max(bands, 0)), 0.0f);
    // Chars rather than bools, because vector<bool> packs its flags into shared bytes and threads
    // writing neighbouring bands would collide.
    std::vector<char> anys(size_t(std::max(bands, 0)), 0);
    RowThreads::run(bands, cells, [&](int first, int last) {
        for (int b = first; b < last; ++b) {
            float lo = std::numeric_limits<float>::max(), hi = 0;
            bool any = false;
            for (long long k = b * Band, end = std::min(cells, (b + 1) * Band); k < end; ++k) {
                const float v = grid[k];
                if (v != 0) {
                    any = true;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
            los[size_t(b)] = lo;
            his[size_t(b)] = hi;
            anys[size_t(b)] = any;
        }
    });
    float lo = std::numeric_limits<float>::max();
    float hi = 0;
    bool any = false;
    // Bands holding nothing but zeros are skipped, as they have no range to contribute.
    for (int b = 0; b < bands; ++b)
        if (anys[size_t(b)]) {
            any = true;
            lo = std::min(lo, los[size_t(b)]);
            hi = std::max(hi, his[size_t(b)]);
        }
    if (any) {
        const double range = static_cast<double>(hi) - lo;
        RowThreads::run(bands, cells, [&](int first, int last) {
            for (long long k = first * Band, end = std::min(cells, last * Band); k < end; ++k) {
                const float v = grid[k];
                if (v == 0)
                    continue;
                // The lowest cells get 1 without dividing, which also covers a relief of one
                // single height, where range is 0.
                double r = v > lo ? (static_cast<double>(v) - lo) * FullScale / range : 1.0;
                // Mirrors the scale between 1 and FullScale: the highest cell becomes 1 and the
                // lowest FullScale.
                if (invert)
                    r = FullScale - r + 1;
                grid[k] = static_cast<float>(r);
            }
        });
    }
    depth = static_cast<int>(FullScale);
    // The heights changed in place: what was derived from them is stale.
    renewSerial();
    return grid;
}

bool Pattern::Data::genThumbnail(QImage& out, int size) const
{
    // Without a grid the picture can only come from the outlines or the text.
    if (!grid && (vdata || text))
        return genOutlineThumbnail(out, size);
    if (!grid || size <= 0 || gridWidth <= 0 || gridHeight <= 0)
        return false;
    out = QImage(size, size, QImage::Format_ARGB32);
    // The picture is drawn from the stored cells as they are, so a reduced body need not be
    // expanded for it.
    const int sw = storedWidth();
    const long long cells = storedCells();
    // Heights read from a file may be anything a float holds: a cell that is
    // not finite draws as empty, and the shading range stays within 1e9.
    constexpr float Largest = 1e9f;
    // The largest finite height, 0 at least. A not-a-number never compares
    // above and infinity counts as 0. Worked in vectors of four with masks in
    // place of branches, two at a time, and in bands of rows on a few threads:
    // a large relief's save spent more time here than in writing its heights,
    // and the compiler does not vectorise the plain form of this loop.
    using Floats = float __attribute__((vector_size(16)));
    using Masks = int __attribute__((vector_size(16)));
    constexpr float Infinite = std::numeric_limits<float>::infinity();
    auto topOf = [this](long long first, long long last) {
        const Floats infinite = {Infinite, Infinite, Infinite, Infinite};
        Floats lanes[2] = {};
        auto fold = [&](Floats& lane, const float* at) {
            Floats h;
            // Copied rather than read through a vector pointer, because a band can start at an
            // address that is not a multiple of 16.
            std::memcpy(&h, at, sizeof h);
            // False for not-a-number and for positive infinity, so the mask turns both into 0.
            // Negative values pass but never rise above a lane that began at 0.
            const Masks finite = h < infinite;
            h = Floats(Masks(h) & finite);
            const Masks above = h > lane;
            lane = Floats((Masks(h) & above) | (Masks(lane) & ~above));
        };
        long long k = first;
        for (; k + 8 <= last; k += 8) {
            fold(lanes[0], grid + k);
            fold(lanes[1], grid + k + 4);
        }
        float top = 0;
        // The up to seven cells left after the groups of eight, under the same rules.
        for (; k < last; ++k) {
            const float h = grid[k] < Infinite ? grid[k] : 0.0f;
            top = h > top ? h : top;
        }
        for (const Floats& lane : lanes)
            for (int l = 0; l < 4; ++l)
                top = lane[l] > top ? lane[l] : top;
        return top;
    };
    const int rows = storedHeight();
    std::mutex topLock;
    float top = 0;
    RowThreads::run(rows, cells, [&](int first, int last) {
        const float band = topOf(static_cast<long long>(first) * sw, static_cast<long long>(last) * sw);
        // Taken once per band, after its cells are scanned, so the threads hardly wait for one
        // another.
        const std::lock_guard<std::mutex> hold(topLock);
        top = std::max(top, band);
    });
    // At least 1, since the shading divides by it. The limit is applied before the conversion
    // because a float beyond the range of long long has no defined result there.
    const long long m = std::max(1LL, static_cast<long long>(std::min(top, Largest)));
    // Full-resolution cells per picture pixel, taken from the longer side so that the whole relief
    // fits and keeps its proportions.
    const double step =
        std::max(static_cast<double>(gridWidth) / size, static_cast<double>(gridHeight) / size);
    int rowOffset = 0;
    int columnOffset = 0;
    // Centres the shorter side, measured in grid cells rather than pixels. A 400 x 200 grid at
    // size 100 has a step of 4 and a row offset of 100, so picture rows 25 to 74 show the relief
    // and the rest stay transparent.
    if (gridHeight < gridWidth)
        rowOffset = (gridWidth - gridHeight) / 2;
    else
        columnOffset = (gridHeight - gridWidth) / 2;
    const QColor base(QRgb(0xFF452E16));
    for (int j = 0; j < size; ++j) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(j));
        const int row = static_cast<int>(j * step + 0.5 - rowOffset);
        for (int k = 0; k < size; ++k) {
            const int column = static_cast<int>(k * step + 0.5 - columnOffset);
            QRgb colour = 0x00FFFFFF;
            if (row >= 0 && row < gridHeight && column >= 0 && column < gridWidth) {
                // Row and column count full-resolution cells; the shift turns them into stored
                // ones.
                const long long index =
                    (column >> reduceShift) + static_cast<long long>(row >> reduceShift) * sw;
                const float h = grid[index];
                const long long v =
                    std::isfinite(h) ? std::clamp(static_cast<long long>(std::clamp(h, -Largest, Largest)), -m, m) : 0;
                // Heights that come out as 0, including those between 0 and 1, stay transparent.
                // Others lighten the base colour in step with their height: half the peak gives a
                // factor of 200, the peak itself 300.
                if (v != 0)
                    colour = base.lighter(static_cast<int>(100 + 200 * v / m)).rgba();
            }
            line[k] = colour;
        }
    }
    return true;
}
