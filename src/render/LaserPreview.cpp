// The laser preview overlay of the front face, the relief and region painting
// into it, and the focus-height field of a laser raster.
#include "render/LaserPreview.h"

#include "bits/Bit.h"
#include "bits/QualityEnum.h"
#include "carving/Carving.h"
#include "carving/CarvingVectorGroupData.h"
#include "carving/Cut.h"
#include "carving/LaserSettings.h"
#include "core/MemoryStatus.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "render/LaserDither.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace LaserPreview {

namespace {

// A carving without a surface object counts as unfilled.
bool surfaceFilled(const Carving* c)
{
    return c->surface && c->surface->type != Surface::TypeNone;
}

const Cut* cutOf(const Carving* c)
{
    return c->currentCut ? c->currentCut : c->defaultCut;
}

// A missing bit or a power below 1 counts as 100 percent.
int bitPower(const Bit* bit)
{
    return bit && bit->description.power >= 1 ? bit->description.power : 100;
}

// The laser's dots per inch for a carving's raster.
double dotPitch(const Board& board, const Carving* c, const LaserSettings& settings)
{
    // The cut's bit decides first, then the carving's own raster settings, then the board's laser
    // material. A step-over of 0.005 gives 200 dots per inch. A result of 0 means no pitch is
    // known, and the caller then dithers at the relief's own resolution.
    const Cut* cut = cutOf(c);
    if (cut && cut->bit) {
        const double over = cut->bit->stepOver(QUALITY_GOOD);
        if (over > 0)
            return 1.0 / over;
    }
    if (settings.op == LaserSettings::Raster && settings.stepOver > 0)
        return 1.0 / settings.stepOver;
    const float materialOver = board.laserMaterial().stepOver;
    return materialOver > 0 ? 1.0 / materialOver : 0;
}

// Where the owner map takes a painted pixel's carving.
void claim(Board& board, Board::Face face, int x, int y, int renderIndex)
{
    FaceGrid& g = board.grids[face];
    // Index 0 marks a free cell, so it can't claim one.
    if (renderIndex <= 0 || g.owner == nullptr)
        return;
    const int s = board.resolutionShift;
    // Several pixels share a grid cell: with a shift of 2, pixels 8 to 11 all claim cell 2.
    const int column = x >> s, row = y >> s;
    if (column < 0 || row < 0 || column >= g.columns() || row >= g.rows())
        return;
    quint16& o = g.owner[static_cast<qsizetype>(row) * g.columns() + column];
    // Outside laser edit mode an existing owner keeps its cell, so ink over a carved area does not
    // take it away.
    if (board.laserEditMode || (o & 0x7fff) == 0)
        o = static_cast<quint16>(renderIndex & 0x7fff);
}

void painted(Board& board)
{
    // The count goes up once per finished painting, even when no pixel got ink.
    board.laserPainted = true;
    ++board.laserPreviewVersion;
}

} // namespace

bool ensureLaserPreview(Board& board, Board::Face face)
{
    if (face != Board::Face0 || board.boardScript() || !board.isLaserOrTarvish2())
        return false;
    const int w = board.faceWidthUnits(0);
    const int h = board.faceHeightUnits(0);
    if (!board.laserOverlay.isNull() && board.laserOverlay.width() == w && board.laserOverlay.height() == h) {
        // Clearing waits until the next painting and happens once. Groups painted after that add
        // to the same image, because the flag is down again.
        if (board.laserNeedsClear) {
            board.laserOverlay.fill(Qt::transparent);
            board.laserNeedsClear = false;
        }
        return true;
    }
    // The old image is let go before the new one is allocated, so the board need not hold both. If
    // the allocation fails, the overlay stays null.
    board.laserOverlay = QImage();
    QImage image;
    if (w > 0 && h > 0) {
        try {
            image = QImage(w, h, QImage::Format_ARGB32);
        } catch (const std::bad_alloc&) {
            image = QImage();
        }
    }
    // A face without a size ends here too, since no image was made for it.
    if (image.isNull()) {
        qDebug("ensureLaserPreview: no room for a %d x %d overlay (%.0f MB)", w, h,
               static_cast<double>(w) * h * 4 / 1048576.0);
        logMemory("laser preview alloc failed");
        return false;
    }
    image.fill(Qt::transparent);
    board.laserOverlay = image;
    board.laserNeedsClear = false;
    return true;
}

// The rectangle is unnamed and unused: each carving is painted whole, clipped only by the image.
void buildLaserPreview(Board& board, Board::Face face, int, int, int, int, const QList<Carving*>& carvings,
                       int dither, bool grey)
{
    if (!ensureLaserPreview(board, face))
        return;
    // Without a dither kind there are no dots to make, so the ink is grey whatever the flag says.
    const bool greyInk = dither == DitherRaster || grey;
    QImage& img = board.laserOverlay;
    const double upm = board.unitsPerInch();
    for (Carving* c : carvings) {
        // Only pattern carvings and carvings with a filled surface have a relief to paint.
        if (c->carvingType() != Carving::PatternCarving && !surfaceFilled(c))
            continue;
        Pattern relief = c->transformed();
        Pattern::Data* data = relief.body;
        if (!data || data->width() <= 0 || data->height() <= 0)
            continue;
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        // The size is read after this call, so that W and H match the cells the loops below go
        // through.
        data->ensureFullRes();
        const int W = data->width(), H = data->height();
        // A relief with fewer than two levels is taken as it stands; others are divided by their
        // level count, so level 128 of 256 gives 0.5.
        const double S = data->depth < 2 ? 1.0 : data->depth;
        std::vector<float> v(static_cast<size_t>(W) * H);
        float largest = 0;
        for (int r = 0; r < H; ++r)
            for (int col = 0; col < W; ++col) {
                const float t = static_cast<float>(data->cell(col, r) / S);
                v[static_cast<size_t>(r) * W + col] = t;
                largest = std::max(largest, t);
            }
        // Nothing is raised, so there is nothing to ink. It also keeps the division by largest
        // below from dividing by zero.
        if (largest <= 0)
            continue;

        const LaserSettings settings = c->effectiveLaserSettings();
        const Cut* cut = cutOf(c);
        const bool flatSurface =
            surfaceFilled(c) && (!c->surface || c->surface->type == Surface::TypeContour);
        // Three ways to get ink strength. A raster carving is inverted, 0.25 becoming 0.75, while
        // 0 stays 0 because it lies outside the relief. A contour surface gets the bit's power all
        // over, 40 becoming 0.4. Anything else is stretched so that its strongest cell is 1.
        for (float& t : v) {
            if (settings.op == LaserSettings::Raster)
                t = t <= 0 ? 0 : std::clamp(1 - t, 0.0f, 1.0f);
            else if (flatSurface)
                t = t > 0 ? bitPower(cut ? cut->bit : nullptr) / 100.0f : t;
            else
                t = t / largest;
        }

        const int cw = static_cast<int>(w), ch = static_cast<int>(h);
        // A carving less than one unit wide or high would paint nothing, so the relief's own size
        // stands in, one unit per cell.
        const int unitColumns = cw < 1 ? W : cw;
        const int unitRows = ch < 1 ? H : ch;
        // Maps a unit to the cell under it: with 100 units over 250 cells, unit 3 reads cell 7.
        // The product is taken in 64 bits, as large sizes would overflow an int.
        auto index = [](int unit, int units, int cells) {
            const int i =
                units == cells ? unit : static_cast<int>(static_cast<long long>(unit) * cells / units);
            return std::clamp(i, 0, cells - 1);
        };

        int tw = W, th = H;
        std::vector<unsigned char> dots;
        if (!greyInk) {
            const double pitch = dotPitch(board, c, settings);
            if (w > 0 && h > 0 && upm > 0 && pitch > 0) {
                // One raster cell per laser dot: 400 units at 200 units per inch and 100 dots per
                // inch give 200 columns. The count stays between 1 and the relief's own, so the
                // relief is reduced but never enlarged.
                tw = std::min(W, std::max(1, static_cast<int>(std::lround(w / upm * pitch))));
                th = std::min(H, std::max(1, static_cast<int>(std::lround(h / upm * pitch))));
            }
            std::vector<float> raster;
            if (tw != W || th != H) {
                raster.assign(static_cast<size_t>(tw) * th, 0);
                for (int k = 0; k < th; ++k) {
                    // Each dot averages the block of cells it covers. For 10 rows into 4 the
                    // blocks are 0-1, 2-4, 5-6 and 7-9, without gap or overlap. The ra + 1
                    // guarantees one row at least, so the mean has no zero divisor.
                    const int ra = static_cast<int>(static_cast<long long>(k) * H / th);
                    const int rb = std::min(
                        H, std::max(static_cast<int>(static_cast<long long>(k + 1) * H / th), ra + 1));
                    for (int l = 0; l < tw; ++l) {
                        const int ca = static_cast<int>(static_cast<long long>(l) * W / tw);
                        const int cb = std::min(
                            W, std::max(static_cast<int>(static_cast<long long>(l + 1) * W / tw), ca + 1));
                        double sum = 0;
                        for (int r = ra; r < rb; ++r)
                            for (int col = ca; col < cb; ++col)
                                sum += v[static_cast<size_t>(r) * W + col];
                        raster[static_cast<size_t>(k) * tw + l] =
                            static_cast<float>(sum / ((rb - ra) * (cb - ca)));
                    }
                }
            } else {
                raster = v;
            }
            // The mask has the raster's size, not the relief's, so the painting below must index
            // it with tw and th.
            dots.assign(raster.size(), 0);
            ditherRaster(raster.data(), tw, th, dither, dots.data());
        }

        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        for (int m = 0; m < unitRows; ++m) {
            const int py = iy + m;
            // A carving may hang over any edge of the face; only the part inside the image is
            // drawn.
            if (py < 0 || py >= img.height())
                continue;
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(py));
            for (int a = 0; a < unitColumns; ++a) {
                const int px = ix + a;
                if (px < 0 || px >= img.width())
                    continue;
                if (greyInk) {
                    const float t =
                        v[static_cast<size_t>(index(m, unitRows, H)) * W + index(a, unitColumns, W)];
                    if (t <= 0)
                        continue;
                    // Strength 0.5 becomes alpha 128. The pixel is replaced rather than blended,
                    // so a later carving's ink covers an earlier one's.
                    const int alpha = static_cast<int>(std::lround(std::min(1.0f, t) * 255));
                    line[px] = (static_cast<QRgb>(alpha) << 24) | (Ink & 0x00FFFFFF);
                } else {
                    if (!dots[static_cast<size_t>(index(m, unitRows, th)) * tw + index(a, unitColumns, tw)])
                        continue;
                    line[px] = Ink;
                }
                // Reached only by inked pixels, so gaps between dots and blank parts of the relief
                // claim nothing.
                claim(board, face, px, py, c->renderId);
            }
        }
    }
    painted(board);
}

void paintLaserRegion(Board& board, Board::Face face, CarvingVectorGroupData* data, int dither, bool grey)
{
    // Refers to the board's member, not to a copy, so it also sees an image that
    // ensureLaserPreview puts in place on the next line.
    QImage& img = board.laserOverlay;
    if (!data || !ensureLaserPreview(board, face)) {
        qDebug("paintLaserRegion: nothing to paint on (pData=%d previewImg %dx%d)", data ? 1 : 0, img.width(),
               img.height());
        return;
    }
    const TykMath::Rect2d b = data->bounds();
    const int fw = board.faceWidthUnits(face), fh = board.faceHeightUnits(face);
    // Rounded outwards so that partly covered edge pixels get tested: bounds of 3.2 to 7.5 give
    // pixels 3 to 7, with x1 = 8 excluded.
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y1)));
    const int x1 = std::min({static_cast<int>(std::ceil(b.x2)), fw, img.width()});
    const int y1 = std::min({static_cast<int>(std::ceil(b.y2)), fh, img.height()});
    qDebug("paintLaserRegion: bounds %.1f,%.1f..%.1f,%.1f -> clamped %d,%d..%d,%d (face %dx%d, img %dx%d)",
           b.x1, b.y1, b.x2, b.y2, x0, y0, x1, y1, fw, fh, img.width(), img.height());
    if (x1 <= x0 || y1 <= y0) {
        qDebug("paintLaserRegion:   EMPTY after clamping -- the region is off the face");
        return;
    }
    const int w = x1 - x0, h = y1 - y0;
    std::vector<float> raster(static_cast<size_t>(w) * h);
    long on = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // The region is asked in face coordinates, while the raster starts at the clamped
            // corner.
            const bool in = data->isOnPixel(x0 + c, y0 + r);
            raster[static_cast<size_t>(r) * w + c] = in ? 1.0f : 0.0f;
            on += in;
        }
    std::vector<unsigned char> mask(raster.size());
    // The tones are exactly 0 or 1. They leave no error to spread, and 1 lies above and 0 below
    // all the ordered thresholds, so the mask equals the region with either branch.
    if (dither != DitherRaster && !grey)
        ditherRaster(raster.data(), w, h, dither, mask.data());
    else
        std::transform(raster.begin(), raster.end(), mask.begin(), [](float t) { return t > 0 ? 1 : 0; });
    for (int r = 0; r < h; ++r) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y0 + r));
        // Pixels outside the mask keep what earlier paintings left. Unlike buildLaserPreview, this
        // writes nothing to the owner map.
        for (int c = 0; c < w; ++c)
            if (mask[static_cast<size_t>(r) * w + c])
                line[x0 + c] = Ink;
    }
    qDebug("paintLaserRegion:   painted %ld of %d on-pixels%s", on, w * h,
           on == 0 ? "   <-- the region mask is EMPTY" : "");
    painted(board);
}

float* buildLaserSurfaceField(const Board& board, Board::Face face, const float* heights, int x0, int y0,
                              int width, int height)
{
    if (!heights || width <= 0 || height <= 0)
        return nullptr;
    const FaceGrid& g = board.grids[face];
    const int columns = g.columns(), rows = g.rows();
    const int fw = board.faceWidthUnits(face), fh = board.faceHeightUnits(face);
    if (columns <= 0 || rows <= 0 || fw <= 0 || fh <= 0)
        return nullptr;
    const double upm = board.unitsPerInch();
    const int s = board.resolutionShift;
    // Blocks an eighth of an inch wide, at least one unit: 25 units at 200 units per inch.
    // Searching blocks instead of cells keeps the windows below small.
    const int b = std::max(1, static_cast<int>(std::lround(upm / 8)));
    const int bw = (fw + b - 1) / b, bh = (fh + b - 1) / b;
    constexpr float Far = std::numeric_limits<float>::max();
    std::vector<float> blocks(static_cast<size_t>(bw) * bh, Far);
    // The shallowest depth in each block.
    for (int r = 0; r < rows; ++r) {
        // A grid index is shifted back to units before it is sorted into a block, and the last
        // block takes the remainder.
        const int by = std::min(bh - 1, (r << s) / b);
        for (int c = 0; c < columns; ++c) {
            const int bx = std::min(bw - 1, (c << s) / b);
            float& e = blocks[static_cast<size_t>(by) * bw + bx];
            e = std::min(e, heights[static_cast<qsizetype>(r) * columns + c]);
        }
    }
    // When grid cells are larger than blocks, some blocks receive no cell; they count as uncarved
    // surface.
    for (float& e : blocks)
        if (e == Far)
            e = 0;

    // Erosion: the minimum over a square window, 0 where the window reaches
    // past the grid.
    const int reach = static_cast<int>(std::ceil(upm * 0.4375 / b)) + 1;
    // Works on one direction at a time: n entries lie step apart on a line, and lines lie lineStep
    // apart.
    auto erode = [reach](const std::vector<float>& in, int n, int lines, int step, int lineStep) {
        std::vector<float> out(in.size(), 0);
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < n; ++i) {
                // The entry keeps the 0 it was created with.
                if (i - reach < 0 || i + reach >= n)
                    continue;
                float m = Far;
                for (int k = i - reach; k <= i + reach; ++k)
                    m = std::min(m, in[static_cast<size_t>(l) * lineStep + static_cast<size_t>(k) * step]);
                out[static_cast<size_t>(l) * lineStep + static_cast<size_t>(i) * step] = m;
            }
        return out;
    };
    // The minimum along the rows, then of those results along the columns, equals the minimum over
    // the whole square, at far fewer reads per block.
    const std::vector<float> eroded = erode(erode(blocks, bw, bh, 1, bw), bh, bw, bw, 1);

    // A quarter inch in z units, which are sixteenths of a board unit: 16 * upm / 4.
    const double q = 4 * upm;
    const double f = board.laserMaterial().focusDepth * 16.0 * upm;
    const double top = 16.0 * board.faceDepthUnits(face);
    // A failed allocation gives null here instead of an exception, so the caller has to check even
    // with valid input.
    auto* field = new (std::nothrow) float[static_cast<size_t>(width) * height];
    if (!field)
        return nullptr;
    for (int r = 0; r < height; ++r) {
        // Points outside the face take the height of its nearest edge.
        const int y = std::clamp(y0 + r, 0, fh - 1);
        for (int c = 0; c < width; ++c) {
            const int x = std::clamp(x0 + c, 0, fw - 1);
            const double d = heights[static_cast<qsizetype>(std::min(y >> s, rows - 1)) * columns +
                                     std::min(x >> s, columns - 1)];
            const double e =
                eroded[static_cast<size_t>(std::min(y / b, bh - 1)) * bw + std::min(x / b, bw - 1)];
            // The depth plus focus offset is rounded to the nearest step, but held to one step
            // below the shallowest surface nearby. With q = 800, d = 1000 and f = 400 the rounding
            // gives 1600; if e is 600, the limit of 1400 wins.
            const double value = std::min(e + q, std::floor((d + f) / q + 0.5) * q);
            field[static_cast<size_t>(r) * width + c] = static_cast<float>(std::clamp(value, 0.0, top));
        }
    }
    return field;
}

} // namespace LaserPreview
