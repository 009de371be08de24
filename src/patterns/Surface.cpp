// Surfaces: construction, copies and comparison, the closed-form fills of
// contours, textures and materials, height-grid normalisation and the relief a
// carving obtains from its surface.
#include "patterns/Surface.h"

#include "patterns/Material.h"
#include "patterns/Pattern.h"
#include "patterns/SurfaceCarving.h"

#include <QtDebug>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using std::numbers::pi;
constexpr double F = 1048575.0;

// Turns t from 0 to 1 into a whole height from 1 to 1048576. The + 1 keeps a filled cell off 0,
// the value given to masked cells. For t = 0.5 the product 524287.5 rounds to 524288 and the
// result is 524289.
float Q(double t)
{
    return float(std::trunc(t * F + 0.5) + 1);
}

// a / b, with a zero or non-finite quotient taken as 0: regions one cell wide
// or high and flat frames have no range to divide by.
double ratio(double a, double b)
{
    if (b == 0)
        return 0;
    const double r = a / b;
    return std::isfinite(r) ? r : 0;
}

// Shapes a pillow from a and b, the distances from the centre as fractions of the half width and
// half height. Dividing s by e leaves the square of the larger fraction, so g is that fraction: a
// = 0.6 and b = 0.3 give s = 0.45, e = 1.25 and g = 0.6. Lines of equal g are therefore
// rectangles, not circles.
double cushion(double a, double b, double S)
{
    double e = 1;
    if (a != 0)
        e = a >= b ? 1 + (b / a) * (b / a) : 1 + (a / b) * (a / b);
    const double s = a * a + b * b;
    const double g = std::sqrt(s / e);
    const double h = 20 * (1 - g) * std::sin(std::atan2(b, a) + pi / 4);
    const double top = std::sin((1 - g) * pi / 2) * g + std::sin((1 - std::sqrt(s * 0.5)) * pi / 2) * h;
    // At the centre g is 0 and the quotient is 1, so the height is about S + 1. At the border g is
    // 1, both terms of top vanish and the height is 1.
    return std::trunc(ratio(top, h + g) * S + 0.5) + 1;
}

// Picks a band by m, the distance in cells to the nearest side of the region: with xm = 500 and j
// = 40, ax is 460 and that side is 40 away. A flat rim, a sine rise, a flat strip and a cosine
// fall follow each other inwards, then the cushion. The band widths are fixed in cells, so they do
// not grow with the region, and a small region never reaches the inner bands.
double raisedPanel(double xm, double ym, int i, int j)
{
    const double ax = std::fabs(xm - j);
    const double ay = std::fabs(ym - i);
    const double m = std::min(xm - ax, ym - ay);
    if (m < 16)
        return 1;
    if (m < 96)
        return Q(std::fabs(std::sin((m - 16) / 80 * pi / 2) * 0.625 / 0.75));
    if (m < 121.6)
        return 255;
    if (m < 153.6)
        return Q(std::fabs(std::cos((m - 121.6) * 0.03125 * pi / 2)));
    // The fractions are measured from the inner panel's own border. At m = 153.6 the larger one is
    // 1, so the cushion starts there at height 1.
    return cushion(ratio(ax, xm - 153.6), ratio(ay, ym - 153.6), 835571.1498039215);
}

// Runs a per-row cell function over the grid, keeping masked cells at 0.
template <typename RowFn> void fillRows(float* out, int W, int H, const float* mask, RowFn rowFn)
{
    for (int i = 0; i < H; ++i) {
        float* line = out + static_cast<size_t>(i) * W;
        const float* m = mask ? mask + static_cast<size_t>(i) * W : nullptr;
        // rowFn runs once per row and returns the function for its columns, so a sine that depends
        // on the row is worked out once instead of W times.
        auto cell = rowFn(i);
        if (m) {
            for (int j = 0; j < W; ++j)
                line[j] = m[j] == 0 ? 0.0f : cell(j);
        } else {
            for (int j = 0; j < W; ++j)
                line[j] = cell(j);
        }
    }
}

// Fills a shape that is mirror-symmetric about the region's centre lines
// (it reads only the distances |xm - j| and |ym - i|, which are exact for
// mirrored cells): the top-left quarter is computed, the rest copied.
template <typename CellFn> void fillSymmetric(float* out, int W, int H, const float* mask, CellFn cell)
{
    // Rounding up includes the middle line of an odd size: for W = 5, columns 0 to 2 are computed
    // and column 2 mirrors onto itself.
    const int halfW = (W + 1) / 2;
    const int halfH = (H + 1) / 2;
    for (int i = 0; i < halfH; ++i) {
        float* line = out + static_cast<size_t>(i) * W;
        for (int j = 0; j < halfW; ++j)
            line[j] = line[W - 1 - j] = cell(i, j);
        // The middle row of an odd height is its own mirror; memcpy must not be given overlapping
        // ranges, so it is skipped.
        if (H - 1 - i != i)
            std::memcpy(out + static_cast<size_t>(H - 1 - i) * W, line,
                        static_cast<size_t>(W) * sizeof(float));
    }
    // The mask need not be symmetric, so it is applied after the copying. Applied earlier, a hole
    // in the computed quarter would show up in the other three.
    if (mask) {
        const long long cells = static_cast<long long>(W) * H;
        for (long long c = 0; c < cells; ++c)
            if (mask[c] == 0)
                out[c] = 0;
    }
}

// Fills a shape that depends only on the distance from cell (cx, cy): each
// row evaluates one value per column offset, and a row mirrored about cy is
// copied from its twin, which gives the same distances exactly.
template <typename DistFn>
void fillRadial(float* out, int W, int H, const float* mask, int cx, int cy, DistFn shape)
{
    // The farthest column offset from cx, on whichever side is longer: W = 10 and cx = 5 give 5,
    // so byOffset needs six entries.
    const int reach = std::max(cx, W - 1 - cx);
    std::vector<float> byOffset(static_cast<size_t>(reach) + 1);
    for (int i = 0; i < H; ++i) {
        float* line = out + static_cast<size_t>(i) * W;
        // A row is copied only from a twin above it, which is already written. With cy = 5, row 6
        // copies row 4, while row 0 has its twin at 10 and is computed.
        const int twin = 2 * cy - i;
        if (twin >= 0 && twin < i) {
            std::memcpy(line, out + static_cast<size_t>(twin) * W, static_cast<size_t>(W) * sizeof(float));
            continue;
        }
        const double dy = double(cy - i) * (cy - i);
        for (int k = 0; k <= reach; ++k)
            byOffset[size_t(k)] = shape(std::sqrt(double(k) * k + dy));
        for (int j = 0; j < W; ++j)
            line[j] = byOffset[size_t(std::abs(cx - j))];
    }
    // Masking waits until all rows are done, because later rows copy earlier ones and would take
    // over their holes.
    if (mask) {
        const long long cells = static_cast<long long>(W) * H;
        for (long long c = 0; c < cells; ++c)
            if (mask[c] == 0)
                out[c] = 0;
    }
}

bool materialCapOff()
{
    // The variable is read at the first call only; changing it later in the run has no effect.
    static const bool off = qEnvironmentVariableIsSet("HB_MATERIAL_NOCAP");
    return off;
}

} // namespace

Surface::Surface()
{
    init(TypeNone, 0);
}

Surface::Surface(Type surfaceType)
{
    init(surfaceType, 0);
}

Surface::Surface(int textureStyle)
{
    init(TypeTexture, textureStyle);
    itemName = QStringLiteral("Unknown");
}

// The assignment deletes the old pattern and material, so both members must be null or valid
// before the body runs.
Surface::Surface(const Surface& other) : CollectionItem(other)
{
    *this = other;
}

// The surface owns its pattern and material. The carving in _regionCarv is only pointed to and is
// not deleted here.
Surface::~Surface()
{
    delete pattern;
    delete material;
}

void Surface::init(Type surfaceType, int surfaceStyle)
{
    type = surfaceType;
    style = surfaceStyle;
    storeRegionPicture(QImage());
    interval = 1.0f;
    regionChanged = false;
    _regionCarv = nullptr;
    profileData = TykPtrToConst<QByteArray>();
    delete pattern;
    // The pattern is an empty object rather than null after this; patternFill() assigns through
    // the pointer without testing it.
    pattern = new Pattern();
    delete material;
    material = nullptr;
    _patternRise = 0;
    _patternDepth = 0;
    recordVersion = 0;
}

// Gives this surface its own pattern and material, while the carving pointer is shared with the
// other surface.
Surface& Surface::operator=(const Surface& other)
{
    if (this == &other)
        return *this;
    CollectionItem::operator=(other);
    type = other.type;
    style = other.style;
    // The picture is copied out under the other surface's lock and stored under this one's, so the
    // two locks are never held together.
    storeRegionPicture(other.thumbnailCopy());
    interval = other.interval;
    regionChanged = other.regionChanged;
    _regionCarv = other._regionCarv;
    _patternRise = other._patternRise;
    _patternDepth = other._patternDepth;
    recordVersion = other.recordVersion;
    profileData = other.profileData;
    // The copy is made before the old pattern is deleted. If the allocation throws, the member
    // still points to a live object.
    auto* copy = new Pattern(other.pattern ? *other.pattern : Pattern());
    delete pattern;
    pattern = copy;
    Material* materialCopy = other.material ? new Material(*other.material) : nullptr;
    delete material;
    material = materialCopy;
    return *this;
}

// The copy belongs to the given carving, not to the source's one, and is marked as changed. A null
// carving leaves it without a region.
Surface* Surface::clone(SurfaceCarving* carving) const
{
    auto* copy = new Surface(*this);
    copy->setRegion(carving, true);
    if (carving)
        carving->setDirty();
    return copy;
}

// Compares the settings, not the results: the built pattern, the picture and the region play no
// part. The item name counts only when both surfaces have a material.
bool Surface::operator==(const Surface& other) const
{
    if (style != other.style || type != other.type)
        return false;
    const QByteArray* a = profileData.get();
    const QByteArray* b = other.profileData.get();
    // The same pointer, or null on both sides, is equal at once; otherwise both must exist and
    // hold the same bytes.
    if (a != b && (!a || !b || *a != *b))
        return false;
    if (interval != other.interval || _patternRise != other._patternRise ||
        _patternDepth != other._patternDepth)
        return false;
    if (!material && !other.material)
        return true;
    if (!material || !other.material)
        return false;
    return *material == *other.material && itemName == other.itemName;
}

bool Surface::operator!=(const Surface& other) const
{
    return !(*this == other);
}

bool Surface::isValid() const
{
    return type != TypeNone;
}

bool Surface::buildsPattern(int t)
{
    return t == TypeExtrude || t == TypeRevolve || t == TypeSweepCorner || t == TypeSweepRound ||
           t == TypePuff || t == TypeSweepRail || t == TypeEdgeProfile;
}

bool Surface::buildsPattern() const
{
    return buildsPattern(type);
}

// The types that build a pattern, less TypePuff and TypeEdgeProfile.
bool Surface::hasProfileData(int t)
{
    return t == TypeExtrude || t == TypeRevolve || t == TypeSweepCorner || t == TypeSweepRound ||
           t == TypeSweepRail;
}

bool Surface::hasProfileData() const
{
    return hasProfileData(type);
}

// Answers null for a type outside the list, TypeNone among them, so the result needs a test before
// it is used as text.
const char* Surface::typeName(Type t)
{
    switch (t) {
    case TypeContour: return "Contour";
    case TypeTexture: return "Texture";
    case TypeExtrude: return "Extrude";
    case TypeRevolve: return "Revolve";
    case TypeSweepCorner: return "SweepCorner";
    case TypeSweepRound: return "SweepRound";
    case TypePuff: return "Puff";
    case TypeSweepRail: return "SweepRail";
    case TypeMaterial: return "Material";
    case TypeEdgeProfile: return "EdgeProfile";
    default: return nullptr;
    }
}

void Surface::setRegion(SurfaceCarving* carving, bool changed)
{
    _regionCarv = carving;
    regionChanged = changed;
}

void Surface::setPatternRise(float rise)
{
    _patternRise = rise;
}

float Surface::getPatternRise() const
{
    return _patternRise;
}

// Takes ownership of the new material. Setting the one already held must return early, or the
// delete would destroy the object about to be kept.
void Surface::setMaterial(Material* newMaterial)
{
    if (newMaterial == material)
        return;
    delete material;
    material = newMaterial;
}

// Answers the stored picture when there is one and no rebuild is asked for, otherwise draws a
// sample with fill(). The lock is not held during the drawing, so other threads can read or store
// a picture meanwhile.
QImage Surface::thumb(bool rebuild) const
{
    if (!rebuild)
        if (QImage kept = thumbnailCopy(); !kept.isNull())
            return kept;
    constexpr int side = 128;
    std::vector<float> grid(static_cast<size_t>(side) * side);
    // The sample shows 3 x 3 inches.
    fill(grid.data(), side, side, side / 3.0f, 0, 0, nullptr);
    Pattern sample(QString(), side, side, grid.data(), 0, 0, 0, 0, 0);
    QImage drawn;
    const bool made = sample.body && sample.body->genThumbnail(drawn, 32);
    // A region's picture a render stored meanwhile stays.
    const std::lock_guard lock(thumbnailLock);
    // Without rebuild, a picture stored since the first look wins; with it, the new drawing
    // replaces whatever is there. If the drawing failed, the stored picture is returned as it is,
    // possibly null.
    if (made && (rebuild || thumbnail.isNull()))
        thumbnail = drawn;
    return thumbnail;
}

void Surface::storeRegionPicture(const QImage& picture) const
{
    const std::lock_guard lock(thumbnailLock);
    thumbnail = picture;
}

QImage Surface::thumbnailCopy() const
{
    const std::lock_guard lock(thumbnailLock);
    return thumbnail;
}

QImage Surface::itemThumb() const
{
    const QImage image = thumb(false);
    return image.isNull() ? QImage() : image;
}

// Builds nothing here. patternFill() ignores the result of this call and returns the pattern
// member instead.
Pattern* Surface::fill(float, int, int, int*, int*)
{
    return nullptr;
}

// Writes one height per cell, chosen by style, or hands over to fillMaterial() for a material. x0
// and y0 shift only the periodic styles 1 to 6 and 22; the other shapes are fitted to W and H.
// Cells where the mask is 0 become 0.
void Surface::fill(float* out, int W, int H, float scale, int x0, int y0, const float* mask) const
{
    if (H < 1 || W < 1)
        return;
    if (type == TypeMaterial) {
        fillMaterial(out, W, H, scale, mask);
        return;
    }
    // A zero scale or interval has no period; its angles stay 0.
    double k = pi / (double(scale) * double(interval));
    if (!std::isfinite(k))
        k = 0;
    // xm and ym are the exact centre and can fall between two cells, while hw and hh name a cell.
    // For W = 10 they are 4.5 and 5: the mirrored shapes use the first, the radial ones the
    // second.
    const double xm = (W - 1) / 2.0;
    const double ym = (H - 1) / 2.0;
    const int hw = W / 2;
    const int hh = H / 2;
    // The distance from the centre cell to cell (0, 0), the farthest one, so dist / R stays within
    // 0 and 1.
    const double R = std::sqrt(double(hw) * hw + double(hh) * hh);

    // Per-column tables of what the periodic and single shapes read.
    std::vector<double> colA(static_cast<size_t>(W));
    auto columnAngle = [&](int j) { return (double(j) - x0) * k; };
    auto rowAngle = [&](int i) { return (double(i) - y0) * k; };
    auto u = [&](int j) { return ratio(j, W - 1); };
    auto v = [&](int i) { return ratio(i, H - 1); };

    switch (style) {
    case 1:
        fillRows(out, W, H, mask, [&](int i) {
            const float value = Q(std::fabs(std::sin(rowAngle(i))));
            return [value](int) { return value; };
        });
        break;
    case 2:
        for (int j = 0; j < W; ++j)
            colA[size_t(j)] = Q(std::fabs(std::sin(columnAngle(j))));
        fillRows(out, W, H, mask, [&](int) { return [&](int j) { return float(colA[size_t(j)]); }; });
        break;
    case 3:
    case 5:
    case 6:
        for (int j = 0; j < W; ++j)
            colA[size_t(j)] = std::sin(columnAngle(j));
        fillRows(out, W, H, mask, [&](int i) {
            const double sr = std::sin(rowAngle(i));
            return [&, sr](int j) -> float {
                const double sc = colA[size_t(j)];
                if (style == 3) {
                    // The two sines add up to as much as 2, so the height folds over past 1048576.
                    // A sum of 1.5 gives n = 1572863, and the mask leaves 524287. A zero is lifted
                    // to 1 so that the cell does not look empty.
                    long long n =
                        static_cast<long long>(std::trunc((std::fabs(sc) + std::fabs(sr)) * F + 0.5));
                    if (n <= 1048576)
                        return float(n == 0 ? 1 : n);
                    return float(n & 0xFFFFF);
                }
                // Half the scale makes room for the sum: at 2 the result is 1048575, with no
                // folding.
                if (style == 5)
                    return float(std::trunc((std::fabs(sc) + std::fabs(sr)) * 524287 + 0.5) + 1);
                return Q(std::fabs(sc * sr));
            };
        });
        break;
    case 4:
        for (int j = 0; j < W; ++j)
            colA[size_t(j)] = std::fabs(std::cos(columnAngle(j)));
        fillRows(out, W, H, mask, [&](int i) {
            const double sr = std::fabs(std::sin(rowAngle(i)));
            return [&, sr](int j) -> float {
                // Folds like style 3 but adds 1 first: a sum of 1.5 gives n = 1572863 and a height
                // of 524288. Even the first folded value, n = 1048576, gives 1 and not 0.
                const long long n = static_cast<long long>(std::trunc((colA[size_t(j)] + 1 - sr) * F + 0.5));
                return float(n < 1048576 ? n + 1 : (n + 1) & 0xFFFFF);
            };
        });
        break;
    case 7:
    case 12:
    case 13:
    case 20:
    case 21:
        // These shapes depend on the column alone, so one table serves every row. In a region one
        // cell wide u is 0, which puts style 20 at height 1 and style 21 at full height.
        for (int j = 0; j < W; ++j) {
            const double uj = u(j);
            double t = 0;
            switch (style) {
            case 7: t = std::fabs(std::sin(pi * uj)); break;
            case 12: t = std::fabs(std::sin(uj * pi / 2)); break;
            case 13: t = std::fabs(std::sin((1 - uj) * pi / 2)); break;
            case 20: t = uj; break;
            default: t = 1 - uj; break;
            }
            colA[size_t(j)] = Q(t);
        }
        fillRows(out, W, H, mask, [&](int) { return [&](int j) { return float(colA[size_t(j)]); }; });
        break;
    case 8:
    case 14:
    case 15:
    case 18:
    case 19:
        // The same five profiles as above, run down the rows, with one value for a whole row.
        fillRows(out, W, H, mask, [&](int i) {
            const double vi = v(i);
            double t = 0;
            switch (style) {
            case 8: t = std::fabs(std::sin(pi * vi)); break;
            case 14: t = std::fabs(std::sin(vi * pi / 2)); break;
            case 15: t = std::fabs(std::sin((1 - vi) * pi / 2)); break;
            case 18: t = vi; break;
            default: t = 1 - vi; break;
            }
            const float value = Q(t);
            return [value](int) { return value; };
        });
        break;
    case 9:
    case 10:
    case 11:
        // Style 9 is a dome, highest at the centre and down to 1 at distance R. Styles 10 and 11
        // are rings, low at the centre and highest halfway out; they differ in the radius, hw for
        // 10 and R for 11. Beyond hw the absolute sine of style 10 rises again towards the
        // corners.
        fillRadial(out, W, H, mask, hw, hh, [&](double dist) -> float {
            if (style == 9)
                return Q(std::fabs(std::sin((1 - ratio(dist, R)) * pi / 2)));
            if (style == 10)
                return Q(std::fabs(std::sin((1 - ratio(dist, hw)) * pi)));
            return Q(std::fabs(std::sin(ratio(dist, R) * pi)));
        });
        break;
    case 16:
        fillSymmetric(out, W, H, mask, [&](int i, int j) { return float(raisedPanel(xm, ym, i, j)); });
        break;
    case 17:
        fillSymmetric(out, W, H, mask, [&](int i, int j) {
            return float(cushion(ratio(std::fabs(xm - j), xm), ratio(std::fabs(ym - i), ym), 1048575));
        });
        break;
    case 22:
        // The signed sine at double the angle repeats over the same number of cells as the
        // absolute sine of the other styles.
        for (int j = 0; j < W; ++j)
            colA[size_t(j)] = std::sin(2 * columnAngle(j));
        fillRows(out, W, H, mask, [&](int i) {
            const double sr = std::sin(2 * rowAngle(i));
            return [&, sr](int j) {
                // The + 2 lifts the sum of the sines from -2..2 to 0..4, and the floor of 1 keeps
                // the lowest cells from looking empty.
                const double n = std::trunc((colA[size_t(j)] + sr + 2) * 261115.9843137255 + 0.5);
                return float(n < 1 ? 1 : n);
            };
        });
        break;
    default: fillRows(out, W, H, mask, [](int) { return [](int) { return 1.0f; }; }); break;
    }
}

// Gets a texture grid from the material, perhaps coarser than the region, finds its range and
// stretches it bilinearly over W x H while scaling the heights to start at 1. Without a grid the
// unmasked cells are filled with 1.
void Surface::fillMaterial(float* out, int W, int H, float scale, const float* mask) const
{
    int w = W;
    int h = H;
    // The texture is never generated finer than 128 samples per inch.
    if (!materialCapOff() && W >= 2 && H >= 2 && scale > 128) {
        // At scale 256 a region 1000 cells wide asks for 500 samples. At least 2 are kept, so
        // there are always two ends to blend between.
        w = std::max(2, static_cast<int>(std::trunc(W * 128.0 / scale + 0.5)));
        h = std::max(2, static_cast<int>(std::trunc(H * 128.0 / scale + 0.5)));
    }
    float* g = material ? material->getMaterial(w, h) : nullptr;
    if (!g) {
        qDebug("Surface::fill: no material for %d x %d -- leaving the region flat", w, h);
        fillRows(out, W, H, mask, [](int) { return [](int) { return 1.0f; }; });
        return;
    }
    double lo = DBL_MAX;
    double hi = 0;
    const long long cells = static_cast<long long>(w) * h;
    for (long long c = 0; c < cells; ++c) {
        lo = std::min(lo, double(g[c]));
        hi = std::max(hi, double(g[c]));
    }
    // A flat grid has no range; a span of 1 avoids dividing by zero and puts every cell at height
    // 1.
    const double span = lo < hi ? hi - lo : 1;
    // The first and last cells land exactly on the first and last samples. With W = 5 and w = 3
    // the step is 0.5, so column 3 reads position 1.5 and blends samples 1 and 2 equally. A single
    // column has no step and reads sample 0.
    const double sx = W > 1 ? double(w - 1) / (W - 1) : 0;
    const double sy = H >= 2 ? double(h - 1) / (H - 1) : 0;
    std::vector<int> cx0(static_cast<size_t>(W)), cx1(static_cast<size_t>(W));
    std::vector<double> cfx(static_cast<size_t>(W)), cfx1(static_cast<size_t>(W));
    for (int j = 0; j < W; ++j) {
        const double X = j * sx;
        const int x0 = static_cast<int>(std::trunc(X));
        cx0[size_t(j)] = x0;
        // The last column already stands on the last sample, so its right neighbour is held inside
        // the grid.
        cx1[size_t(j)] = std::min(x0 + 1, w - 1);
        cfx[size_t(j)] = X - x0;
        cfx1[size_t(j)] = 1 - (X - x0);
    }
    fillRows(out, W, H, mask, [&](int i) {
        const double Y = i * sy;
        const int y0 = static_cast<int>(std::trunc(Y));
        const int y1 = std::min(y0 + 1, h - 1);
        const double fy = Y - y0;
        const float* r0 = g + static_cast<size_t>(y0) * w;
        const float* r1 = g + static_cast<size_t>(y1) * w;
        return [&, r0, r1, fy](int j) {
            const int x0 = cx0[size_t(j)];
            const int x1 = cx1[size_t(j)];
            const double fx = cfx[size_t(j)];
            const double fx1 = cfx1[size_t(j)];
            const double top = r0[x0] * fx1 + r0[x1] * fx;
            const double bottom = r1[x0] * fx1 + r1[x1] * fx;
            return float((top * (1 - fy) + bottom * fy - lo) * 1048575 / span + 1);
        };
    });
    // The grid is released here, after the fill, because the row functions read straight from it.
    std::free(g);
}

// Scales a height grid to relief, where -1 in the input marks a hole. The heights go to a work
// copy first, as the range must be known before any of them can be scaled. Answers false only when
// that copy cannot be allocated, with out set to zeros.
bool Surface::fix(double* in, int W, int H, int, float* out, bool fillHoles)
{
    if (W < 1 || H < 1)
        return true;
    const long long cells = static_cast<long long>(W) * H;
    auto* values = static_cast<double*>(std::malloc(static_cast<size_t>(cells) * sizeof(double)));
    if (!values) {
        qWarning("Surface::fix: out of memory for %d x %d", W, H);
        std::memset(out, 0, static_cast<size_t>(cells) * sizeof(float));
        return false;
    }
    double lo = DBL_MAX;
    double hi = -DBL_MAX;
    for (int i = 0; i < H; ++i) {
        for (int j = 0; j < W; ++j) {
            const size_t c = static_cast<size_t>(i) * W + j;
            const double value = in[c];
            if (value != -1) {
                values[c] = value;
                // Only real heights set the range. A filled hole is an average of such heights, so
                // it cannot fall outside it.
                lo = std::min(lo, value);
                hi = std::max(hi, value);
                continue;
            }
            double filled = 0;
            if (fillHoles) {
                double sum = 0;
                int count = 0;
                auto take = [&](int y, int x) {
                    if (x < 0 || y < 0 || x >= W || y >= H)
                        return;
                    // Neighbours are read from the input, not from the work copy, so a filled hole
                    // never feeds the next one and the order of cells does not matter. Neighbours
                    // of 10 and 20 give 15; with none the hole stays 0.
                    const double n = in[static_cast<size_t>(y) * W + x];
                    if (n != -1) {
                        sum += n;
                        ++count;
                    }
                };
                take(i, j - 1);
                take(i, j + 1);
                take(i - 1, j);
                take(i + 1, j);
                if (count > 0)
                    filled = sum / count;
            }
            values[c] = filled;
        }
    }
    // A flat grid has no range: every raised cell becomes the lowest relief.
    const double factor = hi > lo ? 1048575.0 / (hi - lo) : 0.0;
    // Heights of 0 or less become empty cells. With a range of 2 to 6, a 2 becomes 1, a 4 becomes
    // 524288.5 and a 6 becomes 1048576; the result is not rounded.
    for (long long c = 0; c < cells; ++c)
        out[c] = values[c] > 0 ? float((values[c] - lo) * factor + 1) : 0.0f;
    std::free(values);
    return true;
}

// Does nothing here; patternFill() calls it last, once the mirrored pattern and depth are in
// place.
void Surface::followMirrorSource(const Surface&, int*, int*) {}

// Brings the pattern member up to date and returns it; the surface keeps ownership. A carving that
// is no mirror, or that has another rail, is filled directly. A mirror takes the relief of its
// source's surface, turned by its mirror type.
Pattern* Surface::patternFill(float scale, int width, int height, int* x, int* y)
{
    SurfaceCarving* carving = _regionCarv;
    if (!carving || !carving->isMirror() || carving->otherRail()) {
        fill(scale, width, height, x, y);
        return pattern;
    }
    SurfaceCarving* source = carving->mirrorSource();
    const TykPtr<Surface> m = source ? source->surface() : TykPtr<Surface>();
    // With no source surface there is nothing to mirror, so the pattern is emptied. A source that
    // shares this very surface must stop here too, or the call below would recurse into itself
    // without end.
    if (!m || m.get() == this) {
        *pattern = Pattern();
        return pattern;
    }
    // The source is built only when it has no body yet; a relief it already holds is used whatever
    // size is asked for here.
    if (!m->pattern->body)
        m->patternFill(scale, width, height, x, y);
    // The source can still be without a body after that call; the pattern is then emptied, so an
    // earlier relief does not linger.
    if (!m->pattern->body)
        *pattern = Pattern();
    else
        *pattern = m->pattern->mirror(carving->mirrorType());
    if (m->type == TypePuff)
        _patternDepth = m->_patternDepth;
    followMirrorSource(*m, x, y);
    return pattern;
}
