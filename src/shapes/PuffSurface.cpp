// The puff surface: its cached fill and its part of the surface record.
#include "shapes/PuffSurface.h"

#include "carving/Carving.h"
#include "carving/CarvingBoard.h"
#include "core/Fio.h"
#include "core/Md5.h"
#include "core/PerfPrint.h"
#include "patterns/Pattern.h"
#include "core/RowThreads.h"
#include "shapes/Puffer.h"

#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {

// Reals are read into a buffer that grows as they arrive: a damaged count can
// never make the reader allocate more than the stream holds (each real takes
// at least 3 bytes).
constexpr long long MapReadChunk = 1 << 16;

} // namespace

// A new surface asks for a fill: regionChanged starts true, and there is no map yet for a fill to
// find.
PuffSurface::PuffSurface() : HeightSurface(TypePuff)
{
    setItemName(QStringLiteral("Unknown"), true);
    _patternDepth = 1;
    regionChanged = true;
}

// Copies the base part and then its own fields directly, not through operator=. A source with
// default settings would compare equal to the new object there, and its cached map would be left
// behind.
PuffSurface::PuffSurface(const PuffSurface& other) : PuffSurface()
{
    Surface::operator=(other);
    copyOwn(other);
}

PuffSurface::~PuffSurface() = default;

// Gives this surface its own copy of the map, so the two can be refilled or destroyed
// independently. The source must not be this object, since the map is dropped before the source's
// is read; operator= rules that case out first. mapsComputed and lastSweeps stay as they were, as
// they count this object's own work.
void PuffSurface::copyOwn(const PuffSurface& other)
{
    mode = other.mode;
    height = other.height;
    angle = other.angle;
    mapKey = other.mapKey;
    mapWidth = other.mapWidth;
    mapHeight = other.mapHeight;
    mapMaxDistance = other.mapMaxDistance;
    mapSmooth = other.mapSmooth;
    // The factor the map was computed at travels with it: without it a copy
    // on a subsampled board would never hit its own cache.
    mapSubsample = other.mapSubsample;
    mapPrint = other.mapPrint;
    // The copied window still names the source's array, while the map below gets a new one.
    // Puffer::genWith compares the two addresses and measures the window again on the first fill
    // from the copy.
    mapWindow = other.mapWindow;
    map.reset();
    if (other.map) {
        const size_t n = size_t(other.mapWidth) * size_t(other.mapHeight);
        map.reset(new float[n]);
        std::memcpy(map.get(), other.map.get(), n * sizeof(float));
    }
}

PuffSurface& PuffSurface::operator=(const PuffSurface& other)
{
    // An equal surface changes nothing, not even the cached map.
    if (this == &other || *this == other)
        return *this;
    Surface::operator=(other);
    copyOwn(other);
    return *this;
}

// Only the settings that shape the relief count, compared exactly. The cached map, its key and the
// pattern sizes are ignored, so a filled surface equals an unfilled one with the same settings.
bool PuffSurface::operator==(const Surface& other) const
{
    const auto* o = dynamic_cast<const PuffSurface*>(&other);
    if (!o || !Surface::operator==(other))
        return false;
    return mode == o->mode && height == o->height && angle == o->angle;
}

float PuffSurface::getPatternRise() const
{
    return pattern && pattern->body && pattern->body->grid ? pattern->body->rise : 0.0f;
}

// Either way the next fill is asked for. Without keep, the pattern size is provisionally the
// carving's own, with fractions cut off, until fill() replaces it with the relief's real size.
// With no carving behind the region the old size stays.
void PuffSurface::setRegion(SurfaceCarving* carving, bool keep)
{
    _regionCarv = carving;
    regionChanged = true;
    Carving* c = Carving::fromSurfaceCarving(carving);
    if (!keep && c) {
        double x = 0, y = 0, w = 0, h = 0;
        c->dimensions(&x, &y, &w, &h);
        patternWidth = int(w);
        patternHeight = int(h);
    }
}

int PuffSurface::depthUnits(float h, float resolution)
{
    // Written as a negated test so that a NaN product gives 0 along with zero and negative
    // heights. The upper cap keeps the conversion to int in range. For example, 2.96 becomes 3.01
    // and gives 3, while 2.94 becomes 2.99 and gives 2.
    const double v = double(h * resolution);
    if (!(v > 0))
        return 0;
    if (v >= double(INT_MAX) / 2)
        return INT_MAX / 2;
    return int(std::floor(v + 0.05));
}

int PuffSurface::placeOrigin(int origin, int patternSize, int carvingSize, int ssf)
{
    // Adding s - 1 before cutting the remainder is what rounds up. With origin 11, pattern 24,
    // carving 20 and factor 4, u is 11 + 4 - 2 - 1 = 12 and stays 12; with origin 10 it is 11 and
    // becomes 8, which is exactly 10 - 2. A factor of 1 leaves only the centring shift.
    const int s = std::max(ssf, 1);
    const int u = origin + s - (patternSize - carvingSize) / 2 - 1;
    return u - u % s;
}

QString PuffSurface::regionKey(const Pattern& padded)
{
    // A region without a grid has an empty key, which fill() never accepts as a match.
    const Pattern::Data* b = padded.body;
    if (!b || !b->grid)
        return QString();
    // Bands of a fixed height are digested on a few threads and the band
    // digests then together with the size, so the key does not depend on the
    // number of threads.
    constexpr int BandRows = 128;
    const int w = b->storedWidth(), h = b->storedHeight();
    // Rounded up so that a short last band is counted: 300 rows make bands of 128, 128 and 44.
    // Each band writes its own slot in digests, so the threads need no lock.
    const int bands = (h + BandRows - 1) / BandRows;
    std::vector<QString> digests(static_cast<size_t>(bands));
    RowThreads::run(bands, b->storedCells(), [&](int first, int last) {
        for (int band = first; band < last; ++band) {
            const int y0 = band * BandRows, y1 = std::min(h, y0 + BandRows);
            Md5 md5;
            md5.reset();
            md5.addBlock(reinterpret_cast<const unsigned char*>(b->grid + size_t(y0) * size_t(w)),
                         unsigned(size_t(y1 - y0) * size_t(w) * sizeof(float)));
            digests[size_t(band)] = md5.finish();
        }
    });
    Md5 md5;
    md5.reset();
    // The size goes in first because the same run of heights can belong to different shapes, such
    // as 20 x 30 and 30 x 20.
    const int size[2] = {w, h};
    md5.addBlock(reinterpret_cast<const unsigned char*>(size), sizeof size);
    for (const QString& d : digests) {
        const QByteArray bytes = d.toLatin1();
        md5.addBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size()));
    }
    return md5.finish();
}

// ---- Fill ----

Pattern* PuffSurface::fill(float resolution, int, int, int* x, int* y)
{
    // The fill looks for a usable map by outline, then by raster, and computes one only if both
    // fail. The profile then turns the map into a relief, and the origin is moved last, because
    // that needs the relief's size.
    perfPrintMillis("starting puffsurface fill: initial position (%d, %d)", *x, *y);
    Carving* carving = Carving::fromSurfaceCarving(_regionCarv);
    if (!carving || !(resolution > 0)) {
        *pattern = Pattern();
        patternWidth = patternHeight = 0;
        perfPrintMillis("finished fill");
        return pattern;
    }
    // load() stores whatever mode number it reads, so the range is checked here. It also lets the
    // default case of the switch below stand for Bubble alone.
    if (mode < Flat || mode > Bubble) {
        qWarning("PuffSurface::fill(): Invalid Puff mode (%d)", mode);
        *pattern = Pattern();
        patternWidth = patternHeight = 0;
        perfPrintMillis("finished fill");
        return pattern;
    }
    const CarvingBoard* board = carving->board();
    const int ssf = board ? std::max(1, board->cellFactor()) : 1;
    double cx = 0, cy = 0, cw = 0, ch = 0;
    carving->dimensions(&cx, &cy, &cw, &ch);
    const int w = int(cw), h = int(ch);
    _patternDepth = depthUnits(height, resolution);

    // The region's key is the digest of its raster, so a moved outline of
    // the same shape keeps its map. Rastering, padding and digesting cost
    // several times the fill, though: the digest of the outline itself
    // (exact, so any change of it misses) finds the map the outline had last
    // time without any of that.
    const bool smooth = mode == Bubble;
    const QByteArray outline = Puffer::regionFingerprint(*carving);
    QByteArray print;
    // A glyph relief has no outline fingerprint; print then stays empty and the search goes on to
    // the region's key. The resolution is digested too, so the same outline at another resolution
    // does not match.
    if (!outline.isEmpty()) {
        Md5 md5;
        md5.reset();
        md5.addBlock(reinterpret_cast<const unsigned char*>(outline.constData()), unsigned(outline.size()));
        md5.addBlock(reinterpret_cast<const unsigned char*>(&resolution), sizeof resolution);
        print = md5.finish().toLatin1();
    }
    const bool printHit = !print.isEmpty() && print == mapPrint && map && ssf == mapSubsample &&
                          smooth == mapSmooth && mapWidth > 0 && mapHeight > 0;
    std::optional<Puffer> made;
    if (printHit) {
        // With the map at hand the region is not rastered. The puffer made from an empty pattern
        // knows only the size of its padding, so the map's size and greatest distance must be
        // given to it before a profile is generated.
        made.emplace(resolution, Pattern());
        made->width = mapWidth;
        made->height = mapHeight;
        made->maxDistance = mapMaxDistance;
    } else {
        made.emplace(resolution, *carving);
    }
    Puffer& puffer = *made;
    QString key;
    const Pattern& padded = puffer.paddedRegion();
    if (!printHit && padded.body && padded.body->grid) {
        key = regionKey(padded);
        puffer.width = padded.width();
        puffer.height = padded.height();
        // Provisional: right if the key below matches, and overwritten by processMap() or
        // processMapSmooth() if it does not.
        puffer.maxDistance = mapMaxDistance;
    }
    const bool hit = printHit || (!key.isEmpty() && key == mapKey && map && ssf == mapSubsample &&
                                  smooth == mapSmooth && mapWidth == puffer.width && mapHeight == puffer.height);
    if (!hit) {
        mapSubsample = ssf;
        float* fresh = nullptr;
        try {
            fresh = smooth ? puffer.processMapSmooth(nullptr) : puffer.processMap(nullptr);
        } catch (const std::bad_alloc&) {
            qWarning("PuffSurface: no memory for the map of %d x %d cells; no puff is built", puffer.width,
                     puffer.height);
            // The whole cache goes, not just the array, so no key or print is left that describes
            // a map that does not exist.
            map.reset();
            mapKey.clear();
            mapPrint.clear();
            mapWindow = Puffer::MapWindow();
            mapWidth = mapHeight = 0;
            *pattern = Pattern();
            patternWidth = patternHeight = 0;
            return pattern;
        }
        ++mapsComputed;
        if (smooth)
            lastSweeps = puffer.sweeps;
        mapKey = key;
        map.reset(fresh);
        // A window is tied to its map by address only. A later array can land at an address used
        // before, so the window is cleared whenever the map is replaced.
        mapWindow = Puffer::MapWindow();
        mapSmooth = smooth;
        mapWidth = puffer.width;
        mapHeight = puffer.height;
        mapMaxDistance = float(puffer.maxDistance);
    }
    // Set on hits as well: after a moved outline has matched by the region's key, the next fill
    // with that outline matches by print and skips the raster.
    mapPrint = print;
    // The previous relief's grid is written over when only this surface
    // holds it.
    if (Pattern::Data* last = pattern->body;
        last && last->refCount.load() == 1 && last->grid && last->reduceShift == 0) {
        // The puffer now owns the grid and frees it if the new relief cannot use it. The body must
        // let go of it at once, or it would be released twice, and this has to happen before the
        // pattern is emptied below.
        puffer.recycleGrid(last->grid, static_cast<long long>(last->gridWidth) * last->gridHeight);
        last->grid = nullptr;
        last->gridWidth = last->gridHeight = 0;
    }
    *pattern = Pattern();
    puffer.mapWindow = mapWindow;
    switch (mode) {
    case Flat:
        *pattern = puffer.genFlatPattern(angle, height, map.get());
        break;
    case Bevel:
        *pattern = puffer.genWedgePattern(height, map.get());
        break;
    case Curve:
        *pattern = puffer.genCurvePattern(angle, height, map.get());
        break;
    default:
        *pattern = puffer.genBubblePattern(angle, height, map.get());
        break;
    }
    // Takes back the window that the generator may just have measured, so that the next fill from
    // this map need not scan it again.
    mapWindow = puffer.mapWindow;
    // A height of 0 or a region with no inside gives an empty pattern, recorded as 0 x 0. These
    // sizes must be set before the origin is placed, since placeOrigin() centres by them.
    const bool grid = pattern->body && pattern->body->grid;
    patternWidth = grid ? pattern->width() : 0;
    patternHeight = grid ? pattern->height() : 0;
    *x = placeOrigin(*x, patternWidth, w, ssf);
    *y = placeOrigin(*y, patternHeight, h, ssf);
    perfPrintMillis("finished fill");
    return pattern;
}

// ---- Record part ----

bool PuffSurface::save(Fio* header, Fio* detail) const
{
    // A repeated occurrence is the head and tag alone.
    const bool body = !header->findTag(RecordMagic, const_cast<Surface*>(static_cast<const Surface*>(this)));
    // A pattern is written only if it has a grid. The flag in the head tells load() whether to
    // expect one, so both must follow the same test.
    const bool built = pattern && pattern->body && pattern->body->grid;
    if (!Surface::save(header, detail, built ? 0 : FlagNotBuilt))
        return false;
    if (!body)
        return true;
    // The order of these writes is the format: load() reads the fields back one by one in the same
    // sequence.
    if (!header->writeInt(mode) || !header->writeFloat(angle) || !header->writeFloat(double(height)) ||
        !header->writeInt(_patternDepth))
        return false;
    if (built && !pattern->save(header, nullptr))
        return false;
    // Without a map the size is written as 0 x 0, which makes load() expect no values after it.
    const bool cached = map != nullptr;
    if (!header->writeString(mapKey) || !header->writeInt(cached ? mapWidth : 0) ||
        !header->writeInt(cached ? mapHeight : 0) || !header->writeFloat(double(mapMaxDistance)))
        return false;
    if (cached) {
        const size_t n = size_t(mapWidth) * size_t(mapHeight);
        for (size_t i = 0; i < n; ++i)
            if (!header->writeFloat(double(map[i])))
                return false;
    }
    return true;
}

bool PuffSurface::load(Fio* fio, bool header, bool detail, int version, int flags)
{
    bool known = false;
    if (!readHead(fio, header, TypePuff, &version, &flags, &known) || known)
        return known;
    // A damaged part leaves the surface as it was: the copy is put back
    // whole, past the equality shortcut of the assignment.
    const PuffSurface before(*this);
    auto restore = [&]() {
        Surface::operator=(before);
        copyOwn(before);
        return false;
    };
    if (!Surface::load(fio, header, detail, version, flags))
        return restore();
    if (detail) {
        // The fields are read into locals and reach the members only after the last map value has
        // arrived.
        int m = 0, depth = 0, mw = 0, mh = 0;
        float a = 0, h = 0, maxDistance = 0;
        QString key;
        if (!fio->readInt(&m) || !fio->readFloat(&a) || !fio->readFloat(&h) || !fio->readInt(&depth))
            return restore();
        if (!(flags & int(FlagNotBuilt))) {
            Pattern read = Pattern::load(fio);
            if (!read.body || !read.body->grid) {
                if (fio->errorText.isEmpty())
                    fio->setError(QString::fromLatin1(Fio::corruptedText()));
                return restore();
            }
            *pattern = read;
        }
        if (!fio->readString(&key) || !fio->readInt(&mw) || !fio->readInt(&mh) || !fio->readFloat(&maxDistance))
            return restore();
        // Multiplied in 64 bits, as the product of two damaged ints may not fit in one: 65536 x
        // 65536 is 4294967296 and is refused. The signs are tested separately because two negative
        // sizes have a positive product.
        const long long cells = static_cast<long long>(mw) * mh;
        if (mw < 0 || mh < 0 || cells > MaxMapCells) {
            qWarning("PuffSurface::load: a map of %d x %d cells is out of range", mw, mh);
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            return restore();
        }
        std::unique_ptr<float[]> readMap;
        if (cells > 0) {
            std::vector<float> values;
            values.reserve(size_t(std::min(cells, MapReadChunk)));
            for (long long i = 0; i < cells; ++i) {
                float v = 0;
                if (!fio->readFloat(&v))
                    return restore();
                values.push_back(v);
            }
            // The full array is allocated only now that all its values have really been read.
            readMap.reset(new float[size_t(cells)]);
            std::memcpy(readMap.get(), values.data(), size_t(cells) * sizeof(float));
        }
        mode = m;
        angle = double(a);
        height = h;
        _patternDepth = depth;
        mapKey = key;
        mapWidth = cells > 0 ? mw : 0;
        mapHeight = cells > 0 ? mh : 0;
        mapMaxDistance = maxDistance;
        map = std::move(readMap);
        // The record holds no print and no window, so old ones must not outlive the replaced map.
        // The kind of map is not stored either and is taken from the mode.
        mapPrint.clear();
        mapWindow = Puffer::MapWindow();
        mapSmooth = mode == Bubble;
    }
    // Runs without the detail part too: the surface needs a fill unless its pattern has a grid by
    // now.
    markRefill();
    return true;
}
