// Derived patterns that move heights without changing them: rotation, flips,
// mirroring, crops and trimming of empty margins.
#include "patterns/Pattern.h"

#include "core/Cache.h"
#include "patterns/DerivedBody.h"
#include "patterns/Filter.h"
#include "patterns/FullResGrid.h"
#include "patterns/PatOpCache.h"
#include "patterns/PatternAlloc.h"
#include "patterns/PatternOutline.h"
#include "patterns/RotateResampler.h"
#include "core/RowThreads.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The diagonal of a w x h grid cut to a whole number, plus one: 3 x 4 gives 5 + 1 = 6, enough for
// any angle. The squares are taken in double so that large sides do not overflow int. It must stay
// equal to RotateResampler::canvasSide, because rotateCenterShift() measures positions on that
// canvas.
int canvasSide(int w, int h)
{
    return static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)) + 1;
}

// True for a body that has heights and is neither a vector body nor carries text. A null body
// gives false, so callers need no check of their own.
bool isPlainGrid(const Pattern::Data* body)
{
    return body && body->grid && !isVectorBody(body) && !body->hasText();
}

} // namespace

Pattern Pattern::rotate(int degrees, bool clipEdges)
{
    if (!body)
        return *this;
    // Clipped and unclipped turns of one source differ, so they are cached
    // apart.
    const QString op = (clipEdges ? QStringLiteral("rot%1c") : QStringLiteral("rot%1")).arg(degrees);
    // A null body in the answer means that nothing is remembered under this key.
    Pattern hit = findCachedPattern(op, *this);
    if (hit.body)
        return hit;
    const long long start = Cache::getTimer();
    if (isOutlineBody(body)) {
        // Text and vector reliefs turn their outline and are drawn again.
        if (!body->vdata)
            return *this;
        // The angle changes sign and goes to radians, so 90 becomes -pi/2; the resampler negates
        // its degrees in the same way, which keeps outlines and grids turning alike.
        return cachedOutlinePattern(op, *this, body->vdata->rotated(-degrees * M_PI / 180.0), true, start);
    }
    if (!body->grid)
        return *this;
    Pattern result(name);
    const int w = body->gridWidth;
    const int h = body->gridHeight;
    // The source framed by one empty cell, so that its edges fall off
    // smoothly. A measuring sweep finds the turned relief's extent; the
    // second writes that extent alone straight into the result, never the
    // whole canvas.
    const FullResGrid heights(body, "Pattern::rotate");
    // Without source heights the answer is a 0 x 0 body, returned before the store so that a later
    // call tries again.
    if (!heights.values()) {
        result.body = derivedBody(body, 0, 0);
        return result;
    }
    const float turn = static_cast<float>(degrees);
    // The rectangle is in cells of the square canvas for the framed source, (w + 2) x (h + 2). The
    // second sweep needs the same turn, source and clipEdges, or its window would no longer fit
    // the relief.
    const QRect r = RotateResampler::measureFramed(turn, heights.values(), w, h, clipEdges);
    result.body = derivedBody(body, r.width(), r.height());
    // An empty extent, as an all-zero source gives, is a valid answer: it writes nothing and is
    // still cached. Only a missing grid for a non-empty extent counts as a failure.
    if (result.body->grid) {
        RotateResampler::rotateFramedWindow(turn, heights.values(), w, h, r, result.body->grid, clipEdges);
    } else if (!r.isEmpty()) {
        return result; // out of memory: not worth remembering
    }
    storeCachedPattern(op, *this, result, Cache::getTimer() - start);
    return result;
}

QSize Pattern::rotateDim(int degrees) const
{
    if (!body)
        return QSize(0, 0);
    if (body->vdata) {
        const std::unique_ptr<PatternOutline> turned(body->vdata->rotated(-degrees * M_PI / 180.0));
        const TykMath::Rect2d box = turned->boundingBox();
        // The sides of the box are cut, not rounded: 12.9 gives 12.
        return QSize(static_cast<int>(box.width()), static_cast<int>(box.height()));
    }
    FullResGrid heights(body, "Pattern::rotateDim");
    if (!heights.values())
        return QSize(0, 0);
    const QRect r = Filter::rotate(static_cast<float>(degrees), heights.values(), heights.width(),
                                   heights.height(), nullptr, 0, 0, false);
    return QSize(r.width(), r.height());
}

// Gives the offset from the canvas centre to the centre of the turned relief's extent. With a
// canvas side of 20 and an extent 10 wide starting at column 4, dx is 5 + 4 - 10 = -1. Both
// outputs are zeroed first, so every early return leaves a defined shift of none.
void Pattern::rotateCenterShift(int degrees, double& dx, double& dy)
{
    dx = 0;
    dy = 0;
    if (!body)
        return;
    // This comes before the check and the measuring, since both read body->grid and its dimensions
    // directly rather than through a FullResGrid.
    body->ensureFullRes();
    if (!isPlainGrid(body))
        return;
    // The measuring pass uses the same canvas as the rotation itself.
    const int n = canvasSide(body->gridWidth + 2, body->gridHeight + 2);
    const QRect r = RotateResampler::measureFramed(static_cast<float>(degrees), body->grid, body->gridWidth,
                                                   body->gridHeight, false);
    dx = r.width() / 2.0 + r.left() - n / 2.0;
    dy = r.height() / 2.0 + r.top() - n / 2.0;
}

Pattern Pattern::flip(bool horizontal, bool vertical) const
{
    if ((!horizontal && !vertical) || !body)
        return *this;
    // The key names the axes, giving flpH, flpV or flpHV, so the three flips of one source are
    // cached apart.
    QString op = QStringLiteral("flp");
    if (horizontal)
        op += QLatin1Char('H');
    if (vertical)
        op += QLatin1Char('V');
    Pattern hit = findCachedPattern(op, *this);
    if (hit.body)
        return hit;
    const long long start = Cache::getTimer();
    if (isOutlineBody(body)) {
        // The flipped outline keeps the rise of a new text body.
        if (!body->vdata)
            return *this;
        return cachedOutlinePattern(op, *this, body->vdata->flipped(horizontal, vertical), false, start);
    }
    if (!body->grid)
        return *this;
    Pattern result;
    const int w = body->gridWidth;
    const int h = body->gridHeight;
    FullResGrid heights(body, "Pattern::flip");
    result.body = derivedBody(body, w, h);
    // A failure on either side returns before the store, so an incomplete flip is never
    // remembered.
    if (!heights.values() || !result.body->grid)
        return result;
    for (int i = 0; i < h; ++i) {
        // Rows are taken from the far end for a vertical flip: with h = 4, row 0 reads row 3. The
        // offsets below are formed in long long, as row times width can pass the range of int.
        const int row = vertical ? h - 1 - i : i;
        const float* src = heights.values() + static_cast<long long>(row) * w;
        float* dst = result.body->grid + static_cast<long long>(i) * w;
        if (horizontal) {
            for (int j = 0; j < w; ++j)
                dst[j] = src[w - 1 - j];
        } else {
            std::memcpy(dst, src, static_cast<size_t>(w) * sizeof(float));
        }
    }
    storeCachedPattern(op, *this, result, Cache::getTimer() - start);
    return result;
}

// Reverses the columns, the rows or both into a body of its own, without using the pattern cache.
// The result starts as a copy of this pattern, so the early returns hand back the source
// unchanged.
Pattern Pattern::mirror(MirrorType type) const
{
    Pattern result(*this);
    if (!body || !body->grid)
        return result;
    const int w = body->width();
    const int h = body->height();
    if (w <= 0 || h <= 0)
        return result;
    FullResGrid heights(body, "Pattern::mirror");
    if (!heights.values())
        return result;
    // A fresh body: a mirrored carving's pattern is not the library's.
    auto* fresh = new Data(w, h, nullptr, true);
    fresh->depth = body->depth;
    fresh->rise = body->rise;
    // The copy still holds the source's body, so it lets go of that before the pointer is
    // overwritten. The heights stay readable because this pattern keeps its own hold on the body.
    result.release();
    result.body = fresh;
    if (!fresh->grid)
        return result;
    const bool columns = type == MirrorColumns || type == MirrorBoth;
    const bool rows = type == MirrorRows || type == MirrorBoth;
    for (int i = 0; i < h; ++i) {
        const float* src = heights.values() + static_cast<long long>(rows ? h - 1 - i : i) * w;
        float* dst = fresh->grid + static_cast<long long>(i) * w;
        for (int j = 0; j < w; ++j)
            dst[j] = src[columns ? w - 1 - j : j];
    }
    return result;
}

// Only the part of rect inside the grid is kept: on a 10 x 8 grid, a 5 x 20 rectangle at (-2, 1)
// becomes 3 x 7 at (0, 1). A cut that keeps nothing or everything returns the pattern itself, so a
// caller cannot tell a miss from a full cover.
Pattern Pattern::cropRect(const QRect& rect) const
{
    if (!isPlainGrid(body))
        return *this;
    body->ensureFullRes();
    if (!body->grid)
        return *this;
    const QRect whole(0, 0, body->gridWidth, body->gridHeight);
    const QRect cut = rect.intersected(whole);
    if (cut.isEmpty() || cut == whole)
        return *this;
    Pattern result(name);
    result.body = derivedBody(body, cut.width(), cut.height());
    if (!result.body->grid)
        return result;
    // Row y of the cut starts at (y + top) * gridWidth + left in the source, while the result is
    // packed at the cut's own width.
    for (int y = 0; y < cut.height(); ++y)
        std::memcpy(result.body->grid + static_cast<long long>(y) * cut.width(),
                    body->grid + static_cast<long long>(y + cut.top()) * body->gridWidth + cut.left(),
                    static_cast<size_t>(cut.width()) * sizeof(float));
    return result;
}

Pattern Pattern::cropToAspect(double aspect) const
{
    // Written as a negated test so that a NaN aspect is turned away along with zero and negative
    // ones.
    if (!isPlainGrid(body) || !(aspect > 0))
        return *this;
    const int w = body->gridWidth;
    const int h = body->gridHeight;
    if (w < 1 || h < 1)
        return *this;
    const double current = static_cast<double>(w) / h;
    // Ratios this close count as equal, so rounding in the division does not start a crop.
    if (std::fabs(current - aspect) < 0.000001)
        return *this;
    int nw = w;
    int nh = h;
    // Only one side shrinks: 400 x 200 at aspect 1 has a current ratio of 2, so the width becomes
    // 200 and the height stays. The bounds keep the new side between one cell and the old side.
    if (aspect < current)
        nw = std::min(std::max(1, static_cast<int>(h * aspect + 0.5)), w);
    else
        nh = std::min(std::max(1, static_cast<int>(w / aspect + 0.5)), h);
    // The cut is centred; an odd remainder loses its extra cell on the right or bottom, so 5 to 2
    // columns drops one on the left and two on the right.
    return cropRect(QRect((w - nw) / 2, (h - nh) / 2, nw, nh));
}

Pattern Pattern::trim() const
{
    if (!body)
        return *this;
    body->ensureFullRes();
    if (!body->grid || body->renderMode != Raster || body->hasText())
        return *this;
    const QString op = QStringLiteral("trm");
    Pattern hit = findCachedPattern(op, *this);
    if (hit.body)
        return hit;
    const long long start = Cache::getTimer();
    const int w = body->gridWidth;
    // An all-zero grid yields its corner cell here, so it trims to 1 x 1 and not to nothing.
    const QRect r = nonZeroBounds(body->grid, w, body->gridHeight);
    Pattern result;
    if (r == QRect(0, 0, w, body->gridHeight)) {
        // Already tight, so the pattern is its own result; it is stored as well, which spares the
        // next call the scan.
        result = *this;
    } else {
        result.body = derivedBody(body, r.width(), r.height());
        if (!result.body->grid)
            return result;
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(result.body->grid + static_cast<long long>(y) * r.width(),
                        body->grid + static_cast<long long>(y + r.top()) * w + r.left(),
                        static_cast<size_t>(r.width()) * sizeof(float));
    }
    storeCachedPattern(op, *this, result, Cache::getTimer() - start);
    return result;
}

// An absent grid gives a null rectangle, but a grid of zeros gives the 1 x 1 corner cell, so an
// empty answer does not mean an empty relief.
QRect Pattern::boundsRect() const
{
    if (!body || !body->grid)
        return QRect();
    FullResGrid heights(body, "Pattern::boundsRect");
    if (!heights.values())
        return QRect();
    return nonZeroBounds(heights.values(), heights.width(), heights.height());
}

QRect Pattern::nonZeroBounds(const float* grid, int w, int h)
{
    if (!grid || w <= 0 || h <= 0)
        return QRect();
    // One pass marks the columns and rows that hold a non-zero cell (a NaN
    // compares unequal to 0 and so counts).
    std::vector<char> columnUsed(static_cast<size_t>(w), 0);
    std::vector<char> rowUsed(static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        const float* line = grid + static_cast<long long>(y) * w;
        for (int x = 0; x < w; ++x) {
            if (line[x] != 0) {
                columnUsed[static_cast<size_t>(x)] = 1;
                rowUsed[static_cast<size_t>(y)] = 1;
            }
        }
    }
    // The far edge is sought from the far side down to 1 and the near edge
    // below it, so an empty grid gives its corner cell.
    auto span = [](const std::vector<char>& used, int n, int& low, int& high) {
        // For used = 0 1 0 1 0 the first loop stops at high = 3 and the second at low = 1. With a
        // single used index the second loop finds nothing and low stays equal to high.
        high = n < 2 ? n - 1 : 0;
        for (int k = n - 1; k >= 1; --k) {
            if (used[static_cast<size_t>(k)]) {
                high = k;
                break;
            }
        }
        low = high;
        for (int k = 0; k < high; ++k) {
            if (used[static_cast<size_t>(k)]) {
                low = k;
                break;
            }
        }
    };
    int left, right, top, bottom;
    span(columnUsed, w, left, right);
    span(rowUsed, h, top, bottom);
    // Both corners are inclusive, so the width is right - left + 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
