// Layer elements from element maps and from the relief, and their measure
// and judgement.
#include "generators/LayerElements.h"

#include "generators/ImageLayers.h"
#include "patterns/Pattern.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

// Looks the text up in the "LayerElements" context, where translations must be filed; without one,
// Qt returns the source text.
QString LayerElements::tr(const char* text)
{
    return QCoreApplication::translate("LayerElements", text);
}

namespace {

// Gives one byte per pixel for the scans below. Callers test for a null image first.
QImage grey(const QImage& mask)
{
    return mask.format() == QImage::Format_Grayscale8 ? mask : mask.convertToFormat(QImage::Format_Grayscale8);
}

// The mask pixel a cell of a W x H grid lies on, by proportion.
inline int maskCoordinate(int cell, int cells, int pixels)
{
    // The middle of the cell is scaled: cell 199 of 200 on a 50 pixel mask gives 199.5 * 50 / 200
    // = 49.875, pixel 49.
    const int p = int((cell + 0.5) * pixels / cells);
    return std::clamp(p, 0, pixels - 1);
}

// The relief grid at full resolution, or null.
const float* fullGrid(const Pattern& pattern, int* w, int* h)
{
    *w = *h = 0;
    // On failure the size stays 0 x 0, so callers can test either result. The grid still belongs
    // to the pattern's body, and the pointer must not outlive it.
    if (!pattern.body || !pattern.body->tryEnsureFullRes() || !pattern.body->grid)
        return nullptr;
    *w = pattern.body->width();
    *h = pattern.body->height();
    return *w > 0 && *h > 0 ? pattern.body->grid : nullptr;
}

// Turns row-major indices back into pixels: with w = 10, index 23 is row 2, column 3. It relies on
// w being above 0 and on each index lying inside the grid.
QImage cellMask(int w, int h, const QList<int>& cells)
{
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int index : cells)
        mask.scanLine(index / w)[index % w] = 255;
    return mask;
}

// Chamfer distances of the mask's pixels to the nearest unset pixel, the
// pixels just outside the mask counting as unset: a mask that covers the
// whole design still has an edge, and its distances stay within its size.
std::vector<int> maskDistances(const QImage& mask)
{
    const int w = mask.width(), h = mask.height();
    // One unset pixel on every side; the copies in and out are shifted by one row and one column
    // to match. A fully set 3 x 3 mask gets 3 around its rim and 6 in the middle.
    QImage padded(w + 2, h + 2, QImage::Format_Grayscale8);
    padded.fill(0);
    for (int y = 0; y < h; ++y)
        std::copy_n(mask.constScanLine(y), w, padded.scanLine(y + 1) + 1);
    const QList<int> d = ImageLayers::distanceTransform(padded);
    std::vector<int> out(size_t(w) * h, 0);
    // The indexing below assumes the padded size, so a result of another length gives all zeros
    // instead of reads past its end.
    if (d.size() != qsizetype(w + 2) * (h + 2))
        return out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y) * w + x] = d[qsizetype(y + 1) * (w + 2) + x + 1];
    return out;
}

} // namespace

// Makes one element per flat colour. Colours are counted over the whole picture and along its
// border; the commonest border colour is taken as background and left out, so a picture of one
// colour gives an empty list.
QList<LayerElement> LayerElements::fromIndexedImage(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    QHash<QRgb, int> all, border;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Alpha is forced to opaque here and again when the masks are made, so both passes
            // compare the same key.
            const QRgb c = line[x] | 0xff000000u;
            ++all[c];
            // Too many colours means this is not a flat element map. Testing while counting stops
            // early and keeps the hash small.
            if (all.size() > MaxMapColours)
                return {};
            if (y == 0 || y == h - 1 || x == 0 || x == w - 1)
                ++border[c];
        }
    }
    QRgb background = 0;
    // Below any real count, so the first border colour is always accepted.
    int best = -1;
    for (auto it = border.cbegin(); it != border.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            background = it.key();
        }
    QList<QPair<int, QRgb>> order;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        order.append({it.value(), it.key()});
    // Largest first, so ids and the numbers in the names follow size.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    QList<LayerElement> elements;
    for (const auto& [count, colour] : order) {
        if (colour == background)
            continue;
        LayerElement e;
        e.id = int(elements.size());
        e.name = tr("Element %1").arg(e.id + 1);
        e.color = QColor::fromRgb(colour);
        e.mask = QImage(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            uchar* out = e.mask.scanLine(y);
            for (int x = 0; x < w; ++x)
                out[x] = (line[x] | 0xff000000u) == colour ? 255 : 0;
        }
        elements.append(e);
    }
    return elements;
}

// Reads each grey value as a band number and makes one element per band that occurs. Names keep
// the band's number while ids stay consecutive: if only bands 0 and 2 occur, "Band 1" and "Band 3"
// get ids 0 and 1.
QList<LayerElement> LayerElements::fromSegmentation(const QImage& labels, int count)
{
    if (labels.isNull() || count <= 0)
        return {};
    const QImage g = grey(labels);
    const int w = g.width(), h = g.height();
    QList<LayerElement> elements;
    // A grey pixel holds at most 255, so higher bands could not match.
    for (int v = 0; v < count && v < 256; ++v) {
        QImage mask(w, h, QImage::Format_Grayscale8);
        bool any = false;
        for (int y = 0; y < h; ++y) {
            const uchar* in = g.constScanLine(y);
            uchar* out = mask.scanLine(y);
            for (int x = 0; x < w; ++x) {
                out[x] = in[x] == v ? 255 : 0;
                any = any || in[x] == v;
            }
        }
        if (!any)
            continue;
        LayerElement e;
        e.id = int(elements.size());
        e.name = tr("Band %1").arg(v + 1);
        e.mask = mask;
        elements.append(e);
    }
    return elements;
}

// Cuts the relief's height range into equal levels and flood fills each connected patch of one
// level. Patches under minCells are dropped, so the regions need not cover the whole relief. The
// size is reported once the grid is known, even if no region follows.
QList<LevelRegion> LayerElements::reliefLevelMap(const Pattern& pattern, int levels, int minCells, int* width,
                                                 int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!pattern.body || levels <= 0)
        return {};
    int W, H;
    const float* grid = fullGrid(pattern, &W, &H);
    if (!grid)
        return {};
    if (width)
        *width = W;
    if (height)
        *height = H;
    const qsizetype cells = qsizetype(W) * H;
    float M = 0;
    for (qsizetype i = 0; i < cells; ++i)
        M = std::max(M, grid[i]);
    // With no cell above 0 there is nothing to divide by and no level to find.
    if (!(M > 0))
        return {};
    std::vector<int> level(cells, -1);
    // Heights are taken relative to the highest cell. With 4 levels and a maximum of 0.5, a cell
    // at 0.2 gives 1.6, level 1; the highest gives 4 and is clamped to 3. Cells at or below 0 keep
    // -1 and join no region.
    for (qsizetype i = 0; i < cells; ++i)
        if (grid[i] > 0)
            level[i] = std::clamp(int(double(grid[i]) / M * levels), 0, levels - 1);
    std::vector<char> visited(cells, 0);
    QList<LevelRegion> regions;
    // The fill keeps its own stack, so a very large region cannot exhaust the call stack.
    std::vector<int> stack;
    for (qsizetype seed = 0; seed < cells; ++seed) {
        if (visited[seed] || level[seed] < 0)
            continue;
        LevelRegion region;
        region.level = level[seed];
        visited[seed] = 1;
        stack.assign(1, int(seed));
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            region.cells.append(i);
            const int x = i % W, y = i / W;
            // Four neighbours only: patches touching at a corner stay apart. The tests on x stop a
            // step from one row's end into the next row.
            const int next[4] = {x > 0 ? i - 1 : -1, x + 1 < W ? i + 1 : -1, y > 0 ? i - W : -1,
                                 y + 1 < H ? i + W : -1};
            for (int n : next)
                if (n >= 0 && !visited[n] && level[n] == region.level) {
                    // Marked when pushed, not when popped, so a cell enters the stack and the
                    // region once.
                    visited[n] = 1;
                    stack.push_back(n);
                }
        }
        if (region.cells.size() >= minCells) {
            // The fill visits cells in an irregular order; sorting puts them back in row-major
            // order.
            std::sort(region.cells.begin(), region.cells.end());
            regions.append(region);
        }
    }
    return regions;
}

// Makes an element of each connected level patch, at the size of the relief grid.
QList<LayerElement> LayerElements::fromRelief(const Pattern& pattern, int levels, int minCells, int maxElements)
{
    int W = 0, H = 0;
    QList<LevelRegion> regions = reliefLevelMap(pattern, levels, minCells, &W, &H);
    // Sorted before the cut below, so the limit drops the smallest patches. A maxElements of 0 or
    // less means no limit.
    std::stable_sort(regions.begin(), regions.end(),
                     [](const LevelRegion& a, const LevelRegion& b) { return a.cells.size() > b.cells.size(); });
    if (maxElements > 0 && regions.size() > maxElements)
        regions.resize(maxElements);
    QList<LayerElement> elements;
    for (const LevelRegion& region : regions) {
        LayerElement e;
        e.id = int(elements.size());
        e.name = tr("Level %1 piece %2").arg(region.level + 1).arg(elements.size() + 1);
        e.mask = cellMask(W, H, region.cells);
        elements.append(e);
    }
    return elements;
}

// Replaces rough masks with whole relief patches: each patch goes to the element covering most of
// it, and an element's new mask is the union of what it won. Returns the number of elements in the
// list afterwards.
int LayerElements::snapToRelief(QList<LayerElement>& elements, const Pattern& pattern, int levels, int minCells)
{
    if (elements.isEmpty())
        return 0;
    int W = 0, H = 0;
    const QList<LevelRegion> regions = reliefLevelMap(pattern, levels, minCells, &W, &H);
    // Without relief patches the elements are left as they were.
    if (regions.isEmpty() || W <= 0 || H <= 0)
        return int(elements.size());
    // Converted once, before the loop over regions. Null masks keep their slot so that indices
    // still match the elements.
    QList<QImage> masks;
    for (const LayerElement& e : elements)
        masks.append(e.mask.isNull() ? QImage() : grey(e.mask));
    QList<QList<int>> won(elements.size());
    for (const LevelRegion& region : regions) {
        int winner = -1, best = 0;
        for (int i = 0; i < masks.size(); ++i) {
            const QImage& m = masks[i];
            if (m.isNull() || m.width() <= 0 || m.height() <= 0)
                continue;
            int count = 0;
            for (int index : region.cells) {
                const int mx = maskCoordinate(index % W, W, m.width());
                const int my = maskCoordinate(index / W, H, m.height());
                count += m.constScanLine(my)[mx] != 0;
            }
            // Strictly more, so on a tie the earlier element wins.
            if (count > best) {
                best = count;
                winner = i;
            }
        }
        // The winner must cover at least half of the patch: 50 of 100 cells is enough, with 49 the
        // patch goes to nobody. Doubling the count keeps the test in whole numbers.
        if (winner >= 0 && 2 * best >= region.cells.size())
            won[winner] += region.cells;
    }
    QList<LayerElement> snapped;
    for (int i = 0; i < elements.size(); ++i) {
        // An element that won no patch is dropped.
        if (won[i].isEmpty())
            continue;
        LayerElement e = elements[i];
        e.mask = cellMask(W, H, won[i]);
        // The stored pixel count and distances describe the old mask, so classify() must skip the
        // element until measure() has run again.
        e.measured = false;
        snapped.append(e);
    }
    // If nobody won a patch, the old list is kept rather than emptied.
    if (!snapped.isEmpty())
        elements = snapped;
    return int(elements.size());
}

// Fills in the pixel count, the distance table and the heights, then ranks all elements into a
// stack order. Elements without a usable mask stay unmeasured but still get a rank, at height 0. A
// missing or flat relief leaves heights at 0 without stopping the rest.
void LayerElements::measure(QList<LayerElement>& elements, const Pattern& pattern)
{
    if (elements.isEmpty())
        return;
    int W = 0, H = 0;
    const float* grid = fullGrid(pattern, &W, &H);
    double scale = 0;
    if (grid) {
        float M = 0;
        for (qsizetype i = 0, n = qsizetype(W) * H; i < n; ++i)
            M = std::max(M, grid[i]);
        const double rise = pattern.body->rise;
        // Turns grid units into inches so that the highest cell stands at the full rise.
        scale = rise > 0 && M > 0 ? rise / M : 0;
    }
    const bool heights = grid && scale > 0;

    for (LayerElement& e : elements) {
        e.measured = false;
        e.pixels = 0;
        e.maxDistance = 0;
        e.distanceCounts.clear();
        e.height = 0;
        e.topHeight = 0;
        const QImage mask = e.mask.isNull() ? QImage() : grey(e.mask);
        if (mask.width() <= 0 || mask.height() <= 0)
            continue;
        e.maskWidth = mask.width();
        e.maskHeight = mask.height();
        const int w = mask.width(), h = mask.height();
        const std::vector<int> d = maskDistances(mask);
        int pixels = 0, deepest = 0;
        for (int y = 0; y < h; ++y) {
            const uchar* line = mask.constScanLine(y);
            for (int x = 0; x < w; ++x)
                if (line[x]) {
                    ++pixels;
                    deepest = std::max(deepest, d[size_t(y) * w + x]);
                }
        }
        if (pixels == 0)
            continue;
        // Counts set pixels by distance; deepest is the largest of those distances, so the index
        // stays in range.
        std::vector<int> histogram(size_t(deepest) + 1, 0);
        for (int y = 0; y < h; ++y) {
            const uchar* line = mask.constScanLine(y);
            for (int x = 0; x < w; ++x)
                if (line[x])
                    ++histogram[d[size_t(y) * w + x]];
        }
        e.pixels = pixels;
        e.maxDistance = deepest;
        e.distanceCounts.reserve(deepest + 2);
        // Running totals starting from 0. For a full 3 x 3 mask, 8 pixels have distance 3 and one
        // has 6, so entries 0 to 3 are 0, entries 4 to 6 are 8 and entry 7 is 9.
        e.distanceCounts.append(0);
        for (int k = 0; k <= deepest; ++k)
            e.distanceCounts.append(e.distanceCounts.last() + histogram[k]);

        if (heights) {
            std::vector<float> samples;
            samples.reserve(4096);
            // The rim is left out of a wide element.
            for (int pass = 0; pass < 2 && samples.empty(); ++pass) {
                // The first pass skips pixels with a distance under 5. If a coarse grid then hits
                // no inner pixel, the second pass takes the whole element; a narrow element uses
                // everything at once.
                const bool inner = pass == 0 && deepest >= 6;
                for (int y = 0; y < H; ++y) {
                    const int my = maskCoordinate(y, H, h);
                    const uchar* line = mask.constScanLine(my);
                    for (int x = 0; x < W; ++x) {
                        const int mx = maskCoordinate(x, W, w);
                        if (!line[mx] || (inner && d[size_t(my) * w + mx] < 5))
                            continue;
                        samples.push_back(grid[size_t(y) * W + x]);
                    }
                }
                if (!inner)
                    break;
            }
            if (!samples.empty()) {
                const size_t n = samples.size();
                const size_t mid = n / 2;
                // Only the wanted position has to be right, so a partial ordering does instead of
                // a full sort. With an even count this is the upper of the two middle values.
                std::nth_element(samples.begin(), samples.begin() + mid, samples.end());
                e.height = samples[mid] * scale;
                // The 99th percentile keeps a few stray high cells of a large element from setting
                // its top. The limit keeps the index valid for small counts: 50 samples give index
                // 49, one sample gives 0.
                const size_t top = std::min(n - 1, size_t(0.99 * n));
                std::nth_element(samples.begin(), samples.begin() + top, samples.end());
                e.topHeight = samples[top] * scale;
            }
        }
        e.measured = true;
    }

    // Indices are sorted, so the elements keep their places. Lower ones go to the bottom; at equal
    // height the one with more pixels goes underneath, which decides everything when there is no
    // relief.
    QList<int> order(elements.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (elements[a].height != elements[b].height)
            return elements[a].height < elements[b].height;
        return elements[a].pixels > elements[b].pixels;
    });
    for (int position = 0; position < order.size(); ++position)
        elements[order[position]].stackOrder = position;
}

// Judges each measured element at the finished width and writes role and reason. An element that
// cannot be judged keeps its role but loses its reason.
void LayerElements::classify(QList<LayerElement>& elements, const LayerElementSpec& spec)
{
    for (LayerElement& e : elements) {
        e.classified = false;
        e.area = 0;
        e.widest = 0;
        e.narrowShare = 0;
        e.reason.clear();
        if (!e.measured || e.pixels <= 0 || e.maskWidth <= 0 || e.distanceCounts.isEmpty())
            continue;
        // Mask pixels per finished inch: 1200 pixels over 12 inches is 100. This works because the
        // mask spans the whole design.
        const double ppi = spec.width > 0 ? e.maskWidth / spec.width : 0;
        if (!(ppi > 0))
            continue;
        e.area = e.pixels / (ppi * ppi);
        // A straight step counts 3, so a third of the distance is pixels to the edge, and twice
        // that the width there. At 100 pixels per inch a maxDistance of 30 gives 20 pixels, 0.2
        // inches.
        e.widest = (2.0 * e.maxDistance / 3.0) / ppi;
        // Half the minimum feature in chamfer units: 100 * 0.125 * 0.5 * 3 = 18.75, rounded up to
        // 19. The table entry then counts the pixels nearer than 19 to the edge. The rim of a wide
        // part is among them, so its share is not 0 either.
        double k = std::ceil(ppi * spec.minFeature * 0.5 * 3);
        const int last = int(e.distanceCounts.size()) - 1;
        // Held while a double: a huge or odd rule never reaches the index.
        const int index = !(k > 0) ? 0 : (k >= last ? last : int(k));
        e.narrowShare = double(e.distanceCounts[index]) / e.pixels;

        // The first test that fails gives the reason. The comparisons are strict, so a value
        // exactly at its limit passes.
        if (e.widest < spec.minFeature) {
            e.role = LayerElement::Engrave;
            e.reason = tr("widest point %1\" is under the %2\" minimum")
                           .arg(e.widest, 0, 'f', 3)
                           .arg(spec.minFeature, 0, 'f', 3);
        } else if (e.area < spec.minArea) {
            e.role = LayerElement::Engrave;
            e.reason = tr("area %1 sq\" is too small to handle and glue").arg(e.area, 0, 'f', 3);
        } else if (e.narrowShare > spec.maxNarrowShare) {
            e.role = LayerElement::Engrave;
            e.reason = tr("%1% of it is narrower than %2\" and would break")
                           .arg(e.narrowShare * 100, 0, 'f', 0)
                           .arg(spec.minFeature, 0, 'f', 3);
        } else {
            // Each branch sets the role, so one chosen by hand earlier is overwritten for a
            // measured element.
            e.role = LayerElement::Cut;
            e.reason = tr("%1\" at its widest, %2 sq\"").arg(e.widest, 0, 'f', 3).arg(e.area, 0, 'f', 2);
        }
        e.classified = true;
    }
}

void LayerElements::fuse(QList<LayerElement>& elements, const Pattern& pattern, const LayerElementSpec& spec)
{
    // Measuring comes first because classify() skips unmeasured elements and reads the table built
    // here.
    measure(elements, pattern);
    classify(elements, spec);
}
