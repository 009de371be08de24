// The puff height generator: region raster, plain and smooth distance maps,
// and the relief pattern of a profile.
#include "shapes/Puffer.h"

#include "carving/Carving.h"
#include "geometry/Fatal.h"
#include "core/RowThreads.h"
#include "shapes/DistanceTransform.h"
#include "shapes/PufferGenerator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <type_traits>
#include <vector>

namespace {

// The long passes let the window breathe on the GUI thread, where editor
// boards render; user input waits, so that no click can close the editor or
// delete the carving in the middle of a fill. Worker threads never process.
void breathe()
{
    // Without an application object, as in a plain tool, there are no events to process and this
    // does nothing.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A zeroed grid of w x h cells as a pattern body (full-scale hint `full`);
// an empty pattern when there is no memory for it.
Pattern blank(const QString& name, int w, int h, int full)
{
    Pattern p(name);
    auto* body = new Pattern::Data(w, h, nullptr, true);
    // The body is attached only once it has a grid, so callers need to test nothing but the
    // pattern's body.
    if (!body->grid) {
        delete body;
        return p;
    }
    body->depth = full;
    p.body = body;
    return p;
}

// Both the choice of region and regionFingerprint() ask this question, so an outline fingerprint
// is never offered for a region that was made from glyphs.
bool puffsGlyphs(Carving& carving)
{
    const Pattern own(carving.pattern);
    return own.body && own.body->grid && own.body->hasText();
}

Pattern regionOf(Carving& carving)
{
    // A text relief puffs its transformed glyph relief; anything else its outline.
    if (puffsGlyphs(carving))
        return carving.transformed();
    return carving.patternize();
}

} // namespace

// An unset vector ranks as longer than any set one here, and as shorter than any set one in
// operator> below. A search for the nearest or the farthest therefore prefers a set vector in both
// cases. Two unset vectors compare false both ways.
bool operator<(const PufferVect& a, const PufferVect& b)
{
    if (!a.isSet())
        return false;
    if (!b.isSet())
        return true;
    return a.length2() < b.length2();
}

bool operator>(const PufferVect& a, const PufferVect& b)
{
    if (!a.isSet())
        return false;
    if (!b.isSet())
        return true;
    return a.length2() > b.length2();
}

// Unset is contagious: a sum with an unset operand is that unset operand, not the other one.
PufferVect operator+(const PufferVect& a, const PufferVect& b)
{
    if (!a.isSet())
        return a;
    if (!b.isSet())
        return b;
    return PufferVect{a.x + b.x, a.y + b.y};
}

Puffer::Puffer(float res, Carving& carving) : Puffer(res, regionOf(carving)) {}

// The width and height are those of the padded region, so every map made from it includes the
// padding on each side.
Puffer::Puffer(float res, const Pattern& region) : resolution(res), padded(padPattern(region))
{
    width = padded.width();
    height = padded.height();
}

// The two buffers come from different allocators: items from new[], the spare grid from the C heap
// as a pattern's grid. A spare that genWith() used is null by now and belongs to the pattern.
Puffer::~Puffer()
{
    delete[] items;
    std::free(spare);
}

// Takes ownership, so the grid must be one that std::free accepts and that nobody else still
// holds. An earlier spare that was not used is freed first. The cell count must be exact, as
// genWith() decides by it whether the grid fits.
void Puffer::recycleGrid(float* grid, long long cells)
{
    std::free(spare);
    spare = grid;
    spareCells = grid ? cells : 0;
}

QByteArray Puffer::regionFingerprint(Carving& carving)
{
    return puffsGlyphs(carving) ? QByteArray() : carving.outlineFingerprint();
}

void Puffer::init()
{
    items = nullptr;
}

// Surrounds the region with Pad cells of height 0. A region that fills its box to the edge thus
// still has outside cells next to it, from which the distances are measured. A region without a
// grid gives the padding alone.
Pattern Puffer::padPattern(const Pattern& region)
{
    const Pattern::Data* b = region.body;
    const int W = b && b->grid ? region.width() : 0, H = b && b->grid ? region.height() : 0;
    const int pw = W + 2 * Pad, ph = H + 2 * Pad;
    Pattern out = blank(region.name, pw, ph, 1);
    if (!out.body || W == 0)
        return out;
    float* g = out.body->grid;
    // A reduced grid does not store one value per cell, so it has to be read through cell().
    // Otherwise whole rows can be copied.
    const bool plain = !b->isReduced();
    RowThreads::run(H, static_cast<long long>(W) * H, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            float* row = g + size_t(y + Pad) * size_t(pw) + Pad;
            if (plain) {
                std::memcpy(row, b->grid + size_t(y) * size_t(b->gridWidth), sizeof(float) * size_t(W));
            } else {
                for (int x = 0; x < W; ++x)
                    row[x] = b->cell(x, y);
            }
        }
    });
    out.body->depth = std::max(1, b->depth);
    return out;
}

// Fills items with the length for each inside cell and leaves the others unset. The result is
// false on both paths and says nothing about success.
bool Puffer::prepMap(QQueue<PufferMapItem*>*, TYKProgressDialog*)
{
    width = padded.width();
    height = padded.height();
    delete[] items;
    items = nullptr;
    const size_t n = size_t(width) * size_t(height);
    items = new PufferMapItem[n]();
    const float* g = padded.body && padded.body->grid ? padded.body->grid : nullptr;
    if (!g || n == 0)
        return false;
    std::vector<unsigned char> mask(n);
    RowThreads::run(height, static_cast<long long>(n), [&](int first, int last) {
        for (size_t i = size_t(first) * size_t(width); i < size_t(last) * size_t(width); ++i)
            mask[i] = g[i] > 0 ? 1 : 0;
    });
    std::vector<double> dist;
    distanceTransform(mask.data(), width, height, dist);
    // The cells in 100 slices (one when there are fewer than 100), each on a
    // few threads, with the window's events between slices.
    const size_t slices = n >= 100 ? 100 : 1;
    // Rounded up, so the slices can run out early: 250 cells make slices of 3, the 84th holds the
    // last cell, and the next would begin at 252, where the loop stops.
    const size_t per = (n + slices - 1) / slices;
    for (size_t s = 0; s < slices; ++s) {
        const size_t begin = s * per, end = std::min(n, begin + per);
        if (begin >= end)
            break;
        const int bands = int(std::min<size_t>(end - begin, 64));
        RowThreads::run(bands, static_cast<long long>(end - begin), [&](int first, int last) {
            const size_t step = (end - begin + size_t(bands) - 1) / size_t(bands);
            const size_t b0 = begin + size_t(first) * step, b1 = std::min(end, begin + size_t(last) * step);
            for (size_t i = b0; i < b1; ++i)
                if (mask[i]) {
                    // The transform gives squared distances, hence the root. Only the length is
                    // kept, laid along x; the direction to the nearest outside cell is not known
                    // here.
                    items[i].v = PufferVect{std::sqrt(dist[i]), 0};
                    items[i].set = 1;
                }
        });
        breathe();
    }
    return false;
}

float* Puffer::processMap(TYKProgressDialog*)
{
    // The plain map is each inside cell's distance to the nearest outside
    // cell, straight from the distance transform (the map items of prepMap
    // hold the same lengths, at six times the memory).
    width = padded.width();
    height = padded.height();
    const size_t n = size_t(width) * size_t(height);
    // The caller owns the returned array and must release it with delete[]; PuffSurface keeps it
    // in a unique_ptr.
    auto* out = new float[n];
    const float* g = padded.body && padded.body->grid ? padded.body->grid : nullptr;
    if (!g || n == 0) {
        std::fill(out, out + n, -1.0f);
        maxDistance = 0;
        return out;
    }
    std::vector<unsigned char> mask(n);
    RowThreads::run(height, static_cast<long long>(n), [&](int first, int last) {
        for (size_t i = size_t(first) * size_t(width); i < size_t(last) * size_t(width); ++i)
            mask[i] = g[i] > 0 ? 1 : 0;
    });
    std::vector<double> dist;
    distanceTransform(mask.data(), width, height, dist);
    breathe();
    // One greatest distance per row, so the threads never write to the same entry. The largest is
    // picked after they have finished.
    std::vector<double> longest(size_t(std::max(height, 1)), -1.0);
    RowThreads::run(height, static_cast<long long>(n), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            double top = -1;
            for (size_t i = size_t(y) * size_t(width); i < size_t(y + 1) * size_t(width); ++i) {
                if (mask[i]) {
                    const double d = std::sqrt(dist[i]);
                    top = std::max(top, d);
                    out[i] = float(d);
                } else {
                    // Outside cells get -1 rather than 0. The generators treat only values above 0
                    // as part of the relief.
                    out[i] = -1;
                }
            }
            longest[size_t(y)] = top;
        }
    });
    breathe();
    const double top = *std::max_element(longest.begin(), longest.end());
    // When no cell is inside, every row reports -1, and the greatest distance is set to 0 instead.
    maxDistance = top >= 0 ? top : 0;
    return out;
}

int Puffer::latticeStride(float res, int w, int h)
{
    // One lattice step per 128 units of resolution, at least 1, then doubled until the longer side
    // has at most 1024 steps. At resolution 300 the step starts at 2; for 3000 x 2000 cells 3000 /
    // 2 = 1500 is too many, so it becomes 4.
    int s = std::max(1, int(std::floor(double(res) * 0.0078125)));
    while (std::max(w, h) / s > 1024)
        s *= 2;
    return s;
}

double Puffer::relaxationFactor(int w, int h, int s)
{
    int nx = w / s, ny = h / s;
    // Keeps the divisions below away from 0 on a region smaller than a few steps.
    if (nx < 3)
        nx = 2;
    if (ny < 3)
        ny = 2;
    // The classic best factor for over-relaxation on an nx by ny grid. Two steps each way give rho
    // 0 and omega 1, raised to 1.5; 1000 each way gives about 1.994, lowered to 1.95. The factor
    // has to stay below 2 for the sweeps to settle.
    const double rho = (std::cos(std::numbers::pi / nx) + std::cos(std::numbers::pi / ny)) / 2;
    const double omega = 2 / (1 + std::sqrt(1 - rho * rho));
    return std::clamp(omega, 1.5, 1.95);
}

// Solves on a coarse lattice of every s-th cell, then interpolates the cells between. Border cells
// are held at SmoothBorder while the interior ones start at 1 and are pulled towards the mean of
// their neighbours.
float* Puffer::processMapSmooth(TYKProgressDialog*)
{
    if (!padded.body || !padded.body->grid)
        tykFatal("Pattern not set");
    const int W = padded.width(), H = padded.height();
    width = W;
    height = H;
    const float* G = padded.body->grid;
    const size_t n = size_t(W) * size_t(H);
    auto at = [W](int x, int y) { return size_t(y) * size_t(W) + size_t(x); };
    auto* V = new float[n];
    std::fill(V, V + n, -1.0f);
    const int s = latticeStride(resolution, W, H);

    // Classification: 0 interior, 1 border, 2 outside.
    std::vector<unsigned char> code(n, 2);
    for (int y = 0; y < H; y += s) {
        for (int x = 0; x < W; x += s) {
            if (!(G[at(x, y)] > 0))
                continue;
            bool border = false;
            for (int dy = -s; dy <= s && !border; dy += s)
                for (int dx = -s; dx <= s && !border; dx += s) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const int nx = x + dx, ny = y + dy;
                    // The limits are tested before the cell is read. A neighbour off the map
                    // counts as outside, so an interior cell has all eight lattice neighbours
                    // within the map and the region. The sweeps below rely on this to index
                    // without checks.
                    border = nx < 0 || ny < 0 || nx >= W || ny >= H || !(G[at(nx, ny)] > 0);
                }
            code[at(x, y)] = border ? 1 : 0;
            V[at(x, y)] = border ? SmoothBorder : 1.0f;
        }
    }

    // Successive over-relaxation in place over the interior lattice cells.
    const double omega = relaxationFactor(W, H, s);
    std::vector<size_t> interior;
    for (int y = 0; y < H; y += s)
        for (int x = 0; x < W; x += s)
            if (code[at(x, y)] == 0)
                interior.push_back(at(x, y));
    const size_t rowStep = size_t(s) * size_t(W);
    sweeps = 0;
    double change = 1;
    // Stops when the largest relative change in a sweep is 0.002 or less, or at MaxSweeps. A
    // region so thin that every lattice cell is a border has nothing to relax and skips the loop.
    while (change > 0.002 && sweeps < MaxSweeps && !interior.empty()) {
        change = 0;
        for (size_t i : interior) {
            const float sum = V[i - size_t(s)] + V[i + size_t(s)] + V[i - rowStep] + V[i + rowStep];
            const double v = V[i];
            // Steps past the mean of the four neighbours by omega. With v = 1, sum = 8 and omega =
            // 1.5 the result is -0.5 + 3 = 2.5, a relative change of 0.6. Values are replaced in
            // place, so later cells in the same sweep already use the new ones; splitting this
            // loop over threads would change the result.
            const float next = float((1 - omega) * v + omega * 0.25 * double(sum));
            change = std::max(change, std::fabs(double(next) - v) / double(next));
            V[i] = next;
        }
        ++sweeps;
        if (sweeps % 35 == 0)
            breathe();
    }

    std::vector<unsigned char> M(n);
    for (size_t i = 0; i < n; ++i)
        M[i] = G[i] > 0 ? 1 : 0;
    std::vector<double> dist;
    distanceTransform(M.data(), W, H, dist);
    for (size_t i = 0; i < n; ++i)
        if (!M[i])
            V[i] = -1;

    // With a step of 1 the lattice is the full map and nothing is left to interpolate.
    if (s > 1) {
        const int gw = (W + s - 1) / s, gh = (H + s - 1) / s;
        // Two spare columns and rows at the far side, because the interpolation reads up to two
        // lattice points ahead. They keep SmoothBorder, as do the lattice points outside the
        // region, so the -1 of outside cells never enters a sum.
        const int cw = gw + 2, ch = gh + 2;
        std::vector<float> C(size_t(cw) * size_t(ch), SmoothBorder);
        for (int j = 0; j * s < H; ++j)
            for (int i = 0; i * s < W; ++i)
                if (M[at(i * s, j * s)])
                    C[size_t(j) * size_t(cw) + size_t(i)] = V[at(i * s, j * s)];
        // Cubic weights for four neighbouring points, adding up to 1. At t = 0 they are 0, 1, 0,
        // 0, so lattice cells keep their value; at t = 0.5 they are -0.0625, 0.5625, 0.5625,
        // -0.0625.
        auto weights = [](double t, double* w) {
            const double t2 = t * t, t3 = t2 * t;
            w[0] = -0.5 * t + t2 - 0.5 * t3;
            w[1] = 1 - 2.5 * t2 + 1.5 * t3;
            w[2] = 0.5 * t + 2 * t2 - 1.5 * t3;
            w[3] = -0.5 * t2 + 0.5 * t3;
        };
        for (int y = 0; y < H; ++y) {
            double wy[4];
            weights(double(y % s) / s, wy);
            const int j = y / s;
            for (int x = 0; x < W; ++x) {
                if (!M[at(x, y)])
                    continue;
                double wx[4];
                weights(double(x % s) / s, wx);
                const int i = x / s;
                double sum = 0;
                float lo = 0, hi = 0;
                bool first = true;
                for (int r = 0; r < 4; ++r) {
                    const int row = std::clamp(j - 1 + r, 0, ch - 1);
                    double line = 0;
                    for (int c = 0; c < 4; ++c) {
                        const int col = std::clamp(i - 1 + c, 0, cw - 1);
                        const float v = C[size_t(row) * size_t(cw) + size_t(col)];
                        line += wx[c] * double(v);
                        lo = first ? v : std::min(lo, v);
                        hi = first ? v : std::max(hi, v);
                        first = false;
                    }
                    sum += wy[r] * line;
                }
                // The negative outer weights can overshoot, so the result is held between the
                // smallest and largest of the 16 samples. Writing into V is harmless here, as the
                // samples come from the separate copy C.
                V[at(x, y)] = float(std::clamp(sum, double(lo), double(hi)));
            }
        }
        // Near the border the coarse lattice is blended into the border value.
        for (size_t k = 0; k < n; ++k) {
            if (!M[k])
                continue;
            const double d = std::sqrt(dist[k]);
            if (d < 2.0 * s) {
                // An S-shaped blend over two lattice steps from the outline. With s = 4 and d = 4,
                // u is 0.5 and the weight (3 - 1) * 0.25 = 0.5, halfway between the border value
                // and the interpolated one; at d = 8 and beyond the value is untouched.
                const double u = d / (2.0 * s);
                V[k] = float((double(V[k]) - SmoothBorder) * (3 - 2 * u) * u * u + SmoothBorder);
            }
        }
    }
    // For a smooth map this is the border value, not a length. The generators receive it in the
    // same place as the plain map's greatest distance.
    maxDistance = SmoothBorder;
    return V;
}

template <class Generator> Pattern Puffer::genWith(const Generator& generator, float* map)
{
    // No height (0 asked for, or lowered to 0 or below by the profile) makes no
    // pattern: the generators divide by it.
    if (!map || !(generator.h > 0) || width < 1 || height < 1)
        return Pattern();
    // The window of the cells with a positive map value, band by band.
    const long long cells = static_cast<long long>(width) * height;
    // The scan is skipped if the window handed in was measured on this very array. Otherwise each
    // row is searched on its own and the rows are merged afterwards on one thread.
    if (!mapWindow.known || mapWindow.of != map) {
        std::vector<int> rowMin(size_t(height), width), rowMax(size_t(height), -1);
        RowThreads::run(height, cells, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                const float* row = map + size_t(y) * size_t(width);
                int lo = width, hi = -1;
                for (int x = 0; x < width; ++x)
                    if (row[x] > 0) {
                        lo = std::min(lo, x);
                        hi = x;
                    }
                rowMin[size_t(y)] = lo;
                rowMax[size_t(y)] = hi;
            }
        });
        MapWindow found;
        found.known = true;
        found.of = map;
        found.minX = width;
        found.minY = height;
        for (int y = 0; y < height; ++y) {
            // An empty row still has width as its minimum and -1 as its maximum, and must not
            // stretch the window vertically.
            if (rowMax[size_t(y)] < 0)
                continue;
            found.minX = std::min(found.minX, rowMin[size_t(y)]);
            found.maxX = std::max(found.maxX, rowMax[size_t(y)]);
            found.minY = std::min(found.minY, y);
            found.maxY = y;
        }
        mapWindow = found;
    }
    const int minX = mapWindow.minX, maxX = mapWindow.maxX, minY = mapWindow.minY, maxY = mapWindow.maxY;
    // A window handed in must lie in the map (a surface could keep one past
    // a change of its map).
    if (maxX >= width || maxY >= height || minX < 0 || minY < 0)
        return Pattern();
    if (maxX < 0)
        return Pattern();
    // Both ends belong to the window: columns 3 to 10 make a width of 8.
    const int pw = maxX - minX + 1, ph = maxY - minY + 1;
    Pattern p;
    // Only the number of cells has to match, not the shape: a 20 x 30 grid serves a 30 x 20
    // relief. A spare of another size stays with the puffer and is freed by its destructor.
    const bool recycled = spare && spareCells == static_cast<long long>(pw) * ph;
    if (recycled) {
        auto* body = new Pattern::Data(pw, ph, nullptr, false);
        body->grid = spare;
        body->depth = 0x100000;
        // The body owns the grid from here on; a pointer left behind would have the destructor
        // free it under the pattern.
        spare = nullptr;
        spareCells = 0;
        p = Pattern(QStringLiteral("Puff"));
        p.body = body;
    } else {
        p = blank(QStringLiteral("Puff"), pw, ph, 0x100000);
    }
    if (!p.body)
        return Pattern();
    float* out = p.body->grid;
    RowThreads::run(ph, static_cast<long long>(pw) * ph, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            // Input rows are a full map width apart, output rows only the window's width.
            const float* row = map + size_t(y + minY) * size_t(width) + size_t(minX);
            float* to = out + size_t(y) * size_t(pw);
            // Decided by the static type at compile time. A curve generator passed to genPattern()
            // as its base class takes the cell by cell branch instead.
            if constexpr (std::is_same_v<Generator, CurveGenerator>) {
                generator.reliefRow(row, to, pw);
            } else {
                for (int x = 0; x < pw; ++x) {
                    const float m = row[x];
                    // A fresh grid is zeroed already; a recycled one is not.
                    if (recycled || m > 0)
                        to[x] = PufferGenerator::reliefCell(generator, m);
                }
            }
        }
    });
    // The generator works in board units, so its height, as adjusted by the profile, is turned
    // back into the surface's inches.
    p.setRise(generator.h / resolution);
    return p;
}

Pattern Puffer::genPattern(PufferGenerator* generator, float* map)
{
    return generator ? genWith<PufferGenerator>(*generator, map) : Pattern();
}

// This and the three functions below need maxDistance and the size to fit the map, either from the
// call that computed it or set by the caller for a cached one. The height comes in inches: 0.5 at
// resolution 200 is 100 units.
Pattern Puffer::genFlatPattern(double angle, float h, float* map)
{
    FlatGenerator g(float(maxDistance), h * resolution, angle);
    return genWith(g, map);
}

Pattern Puffer::genWedgePattern(float h, float* map)
{
    WedgeGenerator g(float(maxDistance), h * resolution);
    return genWith(g, map);
}

Pattern Puffer::genCurvePattern(double angle, float h, float* map)
{
    CurveGenerator g(float(maxDistance), h * resolution, angle);
    return genWith(g, map);
}

// Meant for the map of processMapSmooth(): PuffSurface::fill() never pairs a Bubble with a plain
// map, as the two differ in what their values and maxDistance mean.
Pattern Puffer::genBubblePattern(double angle, float h, float* map)
{
    BubbleGenerator g(float(maxDistance), h * resolution, angle);
    return genWith(g, map);
}
