// The relief layer slicer: one mask per slicing, rewritten for every sheet
// height, traced into outlines, cleaned, fused and sifted for scraps.
#include "generators/LayerSlicer.h"

#include "geometry/MooreTrace.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/PathList.h"
#include "paths/ClipperUtils.h"
#include "patterns/Pattern.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

namespace {

const char* const NoRelief =
    QT_TRANSLATE_NOOP("LayerSlicer", "That item has no relief to slice into layers.");

QString slicerText(const char* text)
{
    return QCoreApplication::translate("LayerSlicer", text);
}

// The largest height of a full-resolution grid, never below 0 (cells that
// are not numbers do not count).
float largestHeight(const float* grid, qsizetype cells)
{
    float largest = 0;
    for (qsizetype i = 0; i < cells; ++i)
        largest = grid[i] > largest ? grid[i] : largest;
    return largest;
}

// The cells of one sheet: those above the cutting height (and above 0).
struct CellBox {
    int x0, y0, x1, y1; // inclusive; empty when x1 < x0
    bool isEmpty() const { return x1 < x0; }
};

// The box of the cells above t inside `within`: sheets only shrink as the
// cutting height rises, so each search starts from the last sheet's box.
CellBox cellsAbove(const float* grid, int w, const CellBox& within, double t)
{
    CellBox box{INT_MAX, INT_MAX, -1, -1};
    for (int y = within.y0; y <= within.y1; ++y) {
        const float* row = grid + qsizetype(y) * w;
        int first = within.x0;
        while (first <= within.x1 && !(row[first] > t && row[first] > 0))
            ++first;
        if (first > within.x1)
            continue;
        int last = within.x1;
        while (!(row[last] > t && row[last] > 0))
            --last;
        box.x0 = std::min(box.x0, first);
        box.x1 = std::max(box.x1, last);
        box.y0 = std::min(box.y0, y);
        box.y1 = y;
    }
    return box;
}

} // namespace

int LayerSlicer::layerCountFor(double reliefHeight, double thickness, int requested, int maxLayers)
{
    const int cap = maxLayers >= 2 ? maxLayers : 1;
    double n = 1;
    if (requested >= 1)
        n = requested;
    else if (reliefHeight > 0 && thickness > 0)
        n = std::ceil(reliefHeight / thickness);
    // Held to the cap while still a double: a rise read from a file over a
    // thin sheet counts far past any int (and inf / inf is no number at all).
    if (!(n <= cap))
        n = maxLayers;
    return n < 2 ? 1 : int(n);
}

double LayerSlicer::stackHeightFor(int layers, const LayerSliceSpec& spec)
{
    if (layers <= 0)
        return 0;
    return layers * spec.thickness + (layers - 1) * spec.spacing;
}

double LayerSlicer::outlineArea(const Path& path)
{
    if (path.isEmpty() || path.scale() != 1)
        return 0;
    const PathIterator::Delta* table = PathIterator::deltaArray(PathIterator::Plain);
    const long long x0 = path.startX(), y0 = path.startY();
    long long x = x0, y = y0;
    long long twice = 0;
    const unsigned char* steps = path.steps();
    const int count = path.stepCount();
    for (int i = 0; i < count; ++i) {
        const PathIterator::Delta& d = table[Path::stepCode(steps[i])];
        const long long nx = x + d.dx, ny = y + d.dy;
        twice += x * ny - y * nx;
        x = nx;
        y = ny;
    }
    twice += x * y0 - y * x0;
    return 0.5 * double(twice);
}

QList<LayerSlice> LayerSlicer::slice(const Pattern& pattern, const LayerSliceSpec& spec, int xOffset,
                                     int yOffset, QString* error)
{
    const auto fail = [error](const char* text) {
        if (error)
            *error = slicerText(text);
        return QList<LayerSlice>();
    };
    Pattern::Data* body = pattern.body;
    if (!body || !body->grid)
        return fail(NoRelief);
    if (!(spec.thickness > 0))
        return fail(QT_TRANSLATE_NOOP("LayerSlicer", "Material thickness must be greater than zero."));
    // A body that cannot get the memory for its full grid keeps its reduced
    // one: the relief stays as it was for its other holders.
    if (!body->tryEnsureFullRes())
        return fail(
            QT_TRANSLATE_NOOP("LayerSlicer", "There is not enough memory to slice the relief into layers."));
    const int w = body->gridWidth, h = body->gridHeight;
    if (!body->grid || w < 1 || h < 1)
        return fail(NoRelief);
    const float* grid = body->grid;
    const qsizetype cells = qsizetype(w) * h;
    const float largest = largestHeight(grid, cells);
    if (!(largest > 0))
        return fail(NoRelief);

    const double rise = body->rise;
    const int n = layerCountFor(rise, spec.thickness, spec.count, spec.maxLayers);
    const double scale = rise > 0 ? largest / rise : 0;
    const int resolution = body->resolution;
    const double smallest =
        spec.minPieceArea > 0 && resolution >= 1 ? spec.minPieceArea * resolution * resolution : 0;
    const double fuse =
        resolution >= 1 && spec.combineDistance > 0 ? spec.combineDistance * resolution * 0.5 : 0;

    // The one mask: each sheet is written compactly over the box of its
    // cells and traced there, its offsets moved by the box's corner.
    std::unique_ptr<float[]> mask(new (std::nothrow) float[size_t(cells)]);
    if (!mask)
        return fail(
            QT_TRANSLATE_NOOP("LayerSlicer", "There is not enough memory to slice the relief into layers."));

    QList<LayerSlice> result;
    CellBox box{0, 0, w - 1, h - 1};
    for (int i = 0; i < n; ++i) {
        // i x thickness x scale, kept a number when the sheet or the scale
        // is infinite.
        const double t = i == 0 || scale == 0 ? 0.0 : i * spec.thickness * scale;
        box = cellsAbove(grid, w, box, t);
        if (box.isEmpty())
            break;
        const int bw = box.x1 - box.x0 + 1, bh = box.y1 - box.y0 + 1;
        for (int y = 0; y < bh; ++y) {
            const float* row = grid + qsizetype(box.y0 + y) * w + box.x0;
            float* out = mask.get() + qsizetype(y) * bw;
            for (int x = 0; x < bw; ++x)
                out[x] = row[x] > t && row[x] > 0 ? 1.0f : 0.0f;
        }
        const PathList traced = mooreTrace(mask.get(), bw, bh, 1, xOffset + box.x0, yOffset + box.y0, -1);
        if (traced.isEmpty())
            continue;

        // The traced outlines united; they stay the trace's (and go with it)
        // unless the union gives nothing, when copies of them serve. The
        // tracer walks a hole the same way round as an outer outline, so
        // only the even-odd rule keeps the hole open (the non-zero rule
        // would fill it, and a ring would come back a solid plate).
        QList<Path*> raw;
        raw.reserve(traced.count());
        for (int k = 0; k < traced.count(); ++k)
            raw.append(traced[k]);
        QList<Path*> outlines = ClipperUtils::pathClean(raw, true);
        if (outlines.isEmpty())
            for (const Path* p : raw)
                outlines.append(new Path(*p));

        // Pieces closer than the combine distance: grown by half of it (the
        // gap closes) and shrunk back (the outlines keep their extent).
        if (fuse >= 1.0) {
            QList<Path*> grown = ClipperUtils::pathsOffset(outlines, fuse, 1);
            if (!grown.isEmpty()) {
                QList<Path*> shrunk = ClipperUtils::pathsOffset(grown, -fuse, 1);
                if (!shrunk.isEmpty()) {
                    qDeleteAll(outlines);
                    outlines = shrunk;
                }
            }
            qDeleteAll(grown);
        }

        LayerSlice layer;
        layer.z = i * spec.thickness;
        for (Path* p : outlines) {
            const double area = outlineArea(*p);
            if (smallest > 0 && std::abs(area) < smallest) {
                delete p;
                continue;
            }
            if (area > 0)
                ++layer.pieces;
            layer.paths.append(p);
        }
        if (!layer.paths.isEmpty())
            result.append(layer);
    }

    if (result.isEmpty())
        return fail(QT_TRANSLATE_NOOP(
            "LayerSlicer",
            "Slicing produced no layers -- try a thinner material or a smaller minimum piece size."));
    if (error)
        *error = QString();
    return result;
}

Path* LayerSlicer::scalePath(const Path* path, double factor)
{
    if (!path || path->isEmpty() || path->scale() != 1 || !std::isfinite(factor))
        return nullptr;
    // Every point must stay a whole cell on the board's grid.
    const double reach = std::max(
        {std::abs(path->minX()), std::abs(path->maxX()), std::abs(path->minY()), std::abs(path->maxY())});
    if (reach * std::abs(factor) > 1.0e8)
        return nullptr;
    const PathIterator::Delta* table = PathIterator::deltaArray(PathIterator::Plain);
    auto* out = new Path(1);
    int x = path->startX(), y = path->startY();
    out->put(x * factor, y * factor, 0);
    const unsigned char* steps = path->steps();
    const int count = path->stepCount();
    for (int i = 0; i < count; ++i) {
        const PathIterator::Delta& d = table[Path::stepCode(steps[i])];
        x += d.dx;
        y += d.dy;
        out->put(x * factor, y * factor, 0);
    }
    out->end();
    return out;
}

Pattern LayerSlicer::quantize(const Pattern& pattern, const LayerSliceSpec& spec)
{
    Pattern copy(pattern, true);
    Pattern::Data* body = copy.body;
    if (!body || !body->grid || !(spec.thickness > 0) || !body->tryEnsureFullRes() || !body->grid)
        return copy;
    float* grid = body->grid;
    const qsizetype cells = qsizetype(body->gridWidth) * body->gridHeight;
    const double m = largestHeight(grid, cells);
    const double r = body->rise;
    if (!(m > 0) || !(r > 0))
        return copy;
    const int n = layerCountFor(r, spec.thickness, spec.count, spec.maxLayers);
    const double t = spec.thickness, gap = spec.spacing;
    const double stack = n * t + (n - 1) * gap;
    if (!(stack > 0))
        return copy;
    const double perHeight = r / m;
    for (qsizetype i = 0; i < cells; ++i) {
        const double v = grid[i];
        if (!(v > 0)) {
            grid[i] = 0;
            continue;
        }
        // The sheet the cell reaches, held to 1 .. n as a double (a cell
        // far above its rise must not overflow an int).
        double k = std::ceil(v * perHeight / t);
        k = k >= 1 ? std::min(k, double(n)) : 1;
        grid[i] = float((k * t + (k - 1) * gap) / stack * m);
    }
    body->depth = m >= double(INT_MAX) ? INT_MAX : int(m);
    body->rise = float(stack);
    body->renewSerial();
    delete body->thumb;
    body->thumb = nullptr;
    return copy;
}

LayerSlicer::Suggestion LayerSlicer::suggestMode(const Pattern& pattern, int elementCount)
{
    Suggestion s;
    if (elementCount >= 2) {
        s.mode = 1;
        s.confidence = 1.0;
        s.reason =
            slicerText(
                "You have separated this design into %1 elements, so it will be built as stacked parts.")
                .arg(elementCount);
        return s;
    }
    Pattern::Data* body = pattern.body;
    const bool expanded = body && body->grid && body->tryEnsureFullRes() && body->grid;
    const int w = expanded ? body->gridWidth : 0, h = expanded ? body->gridHeight : 0;
    const qsizetype cells = qsizetype(w) * h;
    const float largest = w >= 1 && h >= 1 ? largestHeight(body->grid, cells) : 0;
    if (!(largest > 0)) {
        s.reason = slicerText("There is no relief to look at yet.");
        return s;
    }

    std::array<qsizetype, 128> bins{};
    qsizetype raised = 0;
    const float* grid = body->grid;
    for (qsizetype i = 0; i < cells; ++i) {
        const float v = grid[i];
        if (!(v > 0))
            continue;
        const double b = double(v) / largest * 127;
        bins[!(b >= 1) ? 0 : b > 127 ? 127 : int(b)]++;
        ++raised;
    }
    if (raised < 64) {
        s.reason = slicerText("There is not enough relief to tell.");
        return s;
    }

    // The base: the lowest level in use and the one above it.
    int lowest = 0;
    while (bins[lowest] == 0)
        ++lowest;
    qsizetype remaining = raised - bins[lowest];
    bins[lowest] = 0;
    if (lowest < 127) {
        remaining -= bins[lowest + 1];
        bins[lowest + 1] = 0;
    }
    if (remaining < 64) {
        s.mode = 1;
        s.confidence = 0.7;
        s.reason = slicerText(
            "This is a flat shape with no relief above its base, so there are no heights to cut at.");
        return s;
    }

    std::sort(bins.begin(), bins.end(), std::greater<>());
    qsizetype top = 0;
    for (int i = 0; i < 8; ++i)
        top += bins[i];
    const double f = double(top) / double(remaining);
    if (f >= 0.55) {
        s.mode = 1;
        s.reason = slicerText(
            "The relief is a few flat levels rather than a continuous surface, which is what layered "
            "artwork looks like.");
    } else {
        s.reason = slicerText(
            "The relief varies smoothly, like a carved or modelled shape, so cutting it at even heights "
            "will follow its form.");
    }
    s.confidence = std::clamp(std::abs(f - 0.55) / 0.55, 0.0, 1.0);
    return s;
}
