// The puff height generator: region raster, plain and smooth distance maps,
// and the relief pattern of a profile.
#include "shapes/Puffer.h"

#include "carving/Carving.h"
#include "geometry/Fatal.h"
#include "shapes/DistanceTransform.h"
#include "shapes/PufferGenerator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// The long passes let the window breathe on the GUI thread, where editor
// boards render; user input waits, so that no click can close the editor or
// delete the carving in the middle of a fill. Worker threads never process.
void breathe()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The full-resolution heights of a pattern, row by row.
std::vector<float> fullCells(const Pattern& p)
{
    std::vector<float> out;
    const Pattern::Data* b = p.body;
    if (!b || !b->grid)
        return out;
    const int w = p.width(), h = p.height();
    out.resize(size_t(w) * size_t(h));
    const bool plain = !b->isReduced();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y) * size_t(w) + size_t(x)] =
                plain ? b->grid[size_t(x) + size_t(y) * size_t(b->gridWidth)] : b->cell(x, y);
    return out;
}

Pattern regionOf(Carving& carving)
{
    const Pattern own(carving.pattern);
    // A text relief puffs its transformed glyph relief; anything else its outline.
    if (own.body && own.body->grid && own.body->hasText())
        return carving.transformed();
    return carving.patternize();
}

} // namespace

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

PufferVect operator+(const PufferVect& a, const PufferVect& b)
{
    if (!a.isSet())
        return a;
    if (!b.isSet())
        return b;
    return PufferVect{a.x + b.x, a.y + b.y};
}

Puffer::Puffer(float res, Carving& carving) : Puffer(res, regionOf(carving)) {}

Puffer::Puffer(float res, const Pattern& region) : resolution(res), padded(padPattern(region))
{
    width = padded.width();
    height = padded.height();
}

Puffer::~Puffer()
{
    delete[] items;
}

void Puffer::init()
{
    items = nullptr;
}

Pattern Puffer::padPattern(const Pattern& region)
{
    const int W = region.width(), H = region.height();
    const int pw = W + 2 * Pad, ph = H + 2 * Pad;
    std::vector<float> grid(size_t(pw) * size_t(ph), 0.0f);
    const std::vector<float> cells = fullCells(region);
    for (int y = 0; y < H && !cells.empty(); ++y)
        std::memcpy(&grid[size_t(y + Pad) * size_t(pw) + Pad], &cells[size_t(y) * size_t(W)], sizeof(float) * size_t(W));
    return Pattern(region.name, pw, ph, grid.data(), 0, 0, 0, pw, 0);
}

bool Puffer::prepMap(QQueue<PufferMapItem*>*, TYKProgressDialog*)
{
    width = padded.width();
    height = padded.height();
    delete[] items;
    const size_t n = size_t(width) * size_t(height);
    items = new PufferMapItem[n]();
    const float* g = padded.body && padded.body->grid ? padded.body->grid : nullptr;
    if (!g || n == 0)
        return false;
    std::vector<unsigned char> mask(n);
    for (size_t i = 0; i < n; ++i)
        mask[i] = g[i] > 0 ? 1 : 0;
    std::vector<double> dist;
    distanceTransform(mask.data(), width, height, dist);
    const size_t every = n >= 100 ? n / 100 : 1;
    for (size_t i = 0; i < n; ++i) {
        if (mask[i]) {
            items[i].v = PufferVect{std::sqrt(dist[i]), 0};
            items[i].set = 1;
        }
        if ((i + 1) % every == 0)
            breathe();
    }
    return false;
}

float* Puffer::processMap(TYKProgressDialog* progress)
{
    prepMap(nullptr, progress);
    const size_t n = size_t(width) * size_t(height);
    PufferVect longest{-1, 0};
    auto* out = new float[n];
    for (size_t i = 0; i < n; ++i) {
        if (items[i].set) {
            if (items[i].v > longest)
                longest = items[i].v;
            out[i] = float(std::sqrt(items[i].v.length2()));
        } else {
            out[i] = -1;
        }
    }
    maxDistance = longest.isSet() ? std::sqrt(longest.length2()) : 0;
    return out;
}

int Puffer::latticeStride(float res, int w, int h)
{
    int s = std::max(1, int(std::floor(double(res) * 0.0078125)));
    while (std::max(w, h) / s > 1024)
        s *= 2;
    return s;
}

double Puffer::relaxationFactor(int w, int h, int s)
{
    int nx = w / s, ny = h / s;
    if (nx < 3)
        nx = 2;
    if (ny < 3)
        ny = 2;
    const double rho = (std::cos(std::numbers::pi / nx) + std::cos(std::numbers::pi / ny)) / 2;
    const double omega = 2 / (1 + std::sqrt(1 - rho * rho));
    return std::clamp(omega, 1.5, 1.95);
}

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
    while (change > 0.002 && sweeps < MaxSweeps && !interior.empty()) {
        change = 0;
        for (size_t i : interior) {
            const float sum = V[i - size_t(s)] + V[i + size_t(s)] + V[i - rowStep] + V[i + rowStep];
            const double v = V[i];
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

    if (s > 1) {
        const int gw = (W + s - 1) / s, gh = (H + s - 1) / s;
        const int cw = gw + 2, ch = gh + 2;
        std::vector<float> C(size_t(cw) * size_t(ch), SmoothBorder);
        for (int j = 0; j * s < H; ++j)
            for (int i = 0; i * s < W; ++i)
                if (M[at(i * s, j * s)])
                    C[size_t(j) * size_t(cw) + size_t(i)] = V[at(i * s, j * s)];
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
                V[at(x, y)] = float(std::clamp(sum, double(lo), double(hi)));
            }
        }
        // Near the border the coarse lattice is blended into the border value.
        for (size_t k = 0; k < n; ++k) {
            if (!M[k])
                continue;
            const double d = std::sqrt(dist[k]);
            if (d < 2.0 * s) {
                const double u = d / (2.0 * s);
                V[k] = float((double(V[k]) - SmoothBorder) * (3 - 2 * u) * u * u + SmoothBorder);
            }
        }
    }
    maxDistance = SmoothBorder;
    return V;
}

Pattern Puffer::genPattern(PufferGenerator* generator, float* map)
{
    // No height (0 asked for, or lowered to 0 or below by the profile) makes no
    // pattern: the generators divide by it.
    if (!map || !(generator->h > 0) || width < 1 || height < 1)
        return Pattern();
    const size_t n = size_t(width) * size_t(height);
    std::vector<float> out(n, 0.0f);
    int minX = width, maxX = 0, minY = height, maxY = 0;
    bool any = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const float m = map[i];
            if (!(m > 0))
                continue;
            const float v = generator->heightAt(double(m));
            // A damaged map must not put NaN into the relief.
            out[i] = std::isfinite(v) ? std::clamp(v, 0.0f, PufferGenerator::MAX_Z + 1) : 0.0f;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            any = true;
        }
    }
    if (!any)
        return Pattern();
    Pattern p(QStringLiteral("Puff"), maxX - minX + 1, maxY - minY + 1, out.data(), 0x100000, minX, minY, width, 0);
    p.setRise(generator->h / resolution);
    return p;
}

Pattern Puffer::genFlatPattern(double angle, float h, float* map)
{
    FlatGenerator g(float(maxDistance), h * resolution, angle);
    return genPattern(&g, map);
}

Pattern Puffer::genWedgePattern(float h, float* map)
{
    WedgeGenerator g(float(maxDistance), h * resolution);
    return genPattern(&g, map);
}

Pattern Puffer::genCurvePattern(double angle, float h, float* map)
{
    CurveGenerator g(float(maxDistance), h * resolution, angle);
    return genPattern(&g, map);
}

Pattern Puffer::genBubblePattern(double angle, float h, float* map)
{
    BubbleGenerator g(float(maxDistance), h * resolution, angle);
    return genPattern(&g, map);
}
