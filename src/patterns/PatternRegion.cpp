// A surface's relief over the shape of a pattern: the pattern's non-zero
// cells are the carving region, the surface fills it, and the result is kept
// in the render cache.
#include "patterns/Pattern.h"

#include "core/Cache.h"
#include "geometry/Rounding.h"
#include "patterns/FullResGrid.h"
#include "patterns/PatOpCache.h"
#include "patterns/PatternAlloc.h"
#include "patterns/Surface.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool materialReductionOff()
{
    static const bool off = qEnvironmentVariableIsSet("HB_NO_MATERIAL_REDUCE");
    return off;
}

// The source's full-resolution value for each cell of a grid reduced by
// shift: the cell's first full cell, clamped to the source.
PatternGrid sampledMask(const Pattern::Data* source, int rw, int rh, int shift)
{
    PatternGrid mask(allocPatternData(rw, rh, "Pattern::region mask"));
    if (!mask)
        return mask;
    const int w = source->gridWidth;
    const int h = source->gridHeight;
    for (int i = 0; i < rh; ++i) {
        const int y =
            static_cast<int>(std::min(static_cast<long long>(i) << shift, static_cast<long long>(h - 1)));
        for (int j = 0; j < rw; ++j) {
            const int x =
                static_cast<int>(std::min(static_cast<long long>(j) << shift, static_cast<long long>(w - 1)));
            mask.get()[j + static_cast<long long>(i) * rw] = source->cell(x, y);
        }
    }
    return mask;
}

} // namespace

int Pattern::regionShift(int w, int h, float scale, bool material)
{
    if (!material || scale < 256 || materialReductionOff())
        return 0;
    // The material texture is sampled at no more than 128 cells an inch, so
    // a finer grid only repeats it.
    int c = 1;
    for (int k = 4; k >= 1; --k) {
        if (scale / static_cast<float>(1 << k) >= 128) {
            c = k;
            break;
        }
    }
    for (int s = c; s >= 1; --s)
        if ((w >> s) >= 8 && (h >> s) >= 8)
            return s;
    return 0;
}

Pattern Pattern::region(TykPtrToConst<Surface> surface, float scale, int& x, int& y) const
{
    return region(surface, scale, x, y, 0);
}

Pattern Pattern::region(const TykPtrToConst<Surface>& surface, float scale, int& x, int& y, float rise) const
{
    if (!body || body->hasText() || !surface)
        return *this;
    const QString op = QStringLiteral("rgn%1.%2.%3.%4.%5")
                           .arg(surface->style)
                           .arg(TykMath::roundHalfAway(static_cast<double>(surface->interval) * scale))
                           .arg(x)
                           .arg(y)
                           .arg(static_cast<double>(rise), 0, 'g', -1);
    Pattern hit = findCachedPattern(op, *this);
    if (hit.body && !surface->regionChanged)
        return hit;
    const long long start = Cache::getTimer();
    const int w = body->gridWidth;
    const int h = body->gridHeight;
    const int s = regionShift(w, h, scale, surface->type == Surface::TypeMaterial);
    Pattern result;
    result.body = new Data(w, h, body, false);
    Data* out = result.body;
    out->reduceShift = s;
    const int rw = out->storedWidth();
    const int rh = out->storedHeight();
    out->grid = allocPatternData(rw, rh, "Pattern::region");
    auto fail = [out] {
        std::free(out->grid);
        out->grid = nullptr;
        out->gridWidth = 0;
        out->gridHeight = 0;
        out->reduceShift = 0;
    };
    if (!out->grid) {
        fail();
        return result;
    }
    std::memset(out->grid, 0, static_cast<size_t>(rw) * rh * sizeof(float));
    out->depth = 1048576;
    out->rise = rise > 0 ? rise : 0.1f;
    out->resolution = body->resolution;
    if (surface->isValid()) {
        if (s > 0) {
            PatternGrid mask = sampledMask(body, rw, rh, s);
            if (!mask) {
                fail();
                return result;
            }
            surface->fill(out->grid, rw, rh, scale / static_cast<float>(1 << s), x >> s, y >> s, mask.get());
        } else {
            // A plain source serves as the mask as it is.
            FullResGrid mask(body, "Pattern::region mask");
            if (!mask.values()) {
                fail();
                return result;
            }
            surface->fill(out->grid, w, h, scale, x, y, mask.values());
        }
        // Drawn here, on the render's thread; a save on the window's thread
        // reads it under the same lock.
        QImage thumb;
        if (out->genThumbnail(thumb, 128) && surface->type != Surface::TypeMaterial)
            surface->storeRegionPicture(thumb);
    } else {
        // No surface to fill with: the region itself as a flat mask.
        for (int i = 0; i < rh; ++i) {
            const int sy =
                static_cast<int>(std::min(static_cast<long long>(i) << s, static_cast<long long>(h - 1)));
            for (int j = 0; j < rw; ++j) {
                const int sx =
                    static_cast<int>(std::min(static_cast<long long>(j) << s, static_cast<long long>(w - 1)));
                out->grid[j + static_cast<long long>(i) * rw] = body->cell(sx, sy) != 0 ? 1.0f : 0.0f;
            }
        }
    }
    storeCachedPattern(op, *this, result, Cache::getTimer() - start);
    return result;
}
