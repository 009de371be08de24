// The relief pattern value: constructors of height-field patterns, sharing and
// copy on write of the body, the thumbnail and surface normals.
#include "patterns/Pattern.h"

#include "patterns/BoardFaceSource.h"
#include "patterns/PatternAlloc.h"
#include "patterns/PatternOutline.h"
#include "patterns/PatternStop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Builds a body from the w x h window of values whose corner lies at (x0, y0). A stride of 0 means
// rows of w values, and a positive n is the number of values that may be read. The depth ends as
// the largest of maxValue, the copied values and 1.
template <typename T>
Pattern::Data* windowCopy(int w, int h, const T* values, int maxValue, int x0, int y0, int stride, int n)
{
    auto* body = new Pattern::Data(w, h, nullptr, true);
    int full = std::max(maxValue, 1);
    if (values && body->grid) {
        if (stride == 0)
            stride = w;
        // A negative origin puts the window's first cells before the source. With x0 = -2 and a
        // stride of 4, columns 0 and 1 are skipped and columns 2 to 5 take source columns 0 to 3.
        const int xStart = std::max(-x0, 0);
        const int yStart = std::max(-y0, 0);
        for (int y = yStart; y < h; ++y) {
            for (int x = xStart; x < w; ++x) {
                if (x >= stride + xStart)
                    break;
                const long long index = static_cast<long long>(y + y0) * stride + (x + x0);
                if (n > 0 && index >= n)
                    continue;
                const T value = values[index];
                body->grid[x + static_cast<long long>(y) * w] = static_cast<float>(value);
                // Values past what an int holds (from outside streams) cap it.
                if (value > full)
                    full = static_cast<double>(value) >= 2147483647.0 ? 2147483647 : static_cast<int>(value);
            }
        }
    }
    body->depth = full;
    return body;
}

} // namespace

Pattern::Pattern(const QString& patternName) : name(patternName) {}

Pattern::Pattern(const QString& patternName, int w, int h, const unsigned short* values, int maxValue, int x0,
                 int y0, int stride, int n)
    : name(patternName), body(windowCopy(w, h, values, maxValue, x0, y0, stride, n))
{}

Pattern::Pattern(const QString& patternName, int w, int h, const float* values, int maxValue, int x0, int y0,
                 int stride, int n)
    : name(patternName), body(windowCopy(w, h, values, maxValue, x0, y0, stride, n))
{}

// Reads the face twice: first for the range of depths, then to turn each depth into a height. A
// width or height of 0 means the rest of the face from x0 or y0.
Pattern::Pattern(const BoardFaceSource* board, int face, int x0, int y0, int w, int h, bool skipThrough)
{
    if (!board)
        return;
    if (w == 0)
        w = board->faceWidth(face) - x0;
    if (h == 0)
        h = board->faceHeight(face) - y0;
    // Face coordinates are halved shift times to reach the board's stored cells: with a shift of
    // 1, columns 6 and 7 both read column 3.
    const int shift = board->subsampleShift();
    const float through = 16.0f * static_cast<float>(board->faceThickness(face));
    // With skipThrough, cells cut to the full thickness or deeper neither stretch the range nor
    // get a height.
    auto takesPart = [&](float v) { return !skipThrough || v < through; };
    float largest = 0;
    float smallest = 0;
    bool anySmallest = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float v = board->faceDepth(face, (y + y0) >> shift, (x + x0) >> shift);
            if (!takesPart(v))
                continue;
            largest = std::max(largest, v);
            if (v != 0 && (!anySmallest || v < smallest)) {
                smallest = v;
                anySmallest = true;
            }
        }
    }
    body = new Data(w, h, nullptr, true);
    if (!body->grid)
        return;
    // An untouched face has no range; its relief is flat at the first height.
    const double range = largest - smallest;
    // Depths of 100 to 300 give a range of 200 and a scale of 5242.875. Depth 300 then becomes
    // height 1, depth 200 becomes 524288 and depth 100 becomes 1048576.
    const double scale = range > 0 ? 1048575.0 / range : 1.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int row = (y + y0) >> shift;
            const int column = (x + x0) >> shift;
            const float v = board->faceDepth(face, row, column);
            float out = 0;
            // The added 1 keeps the deepest covered cell above 0, because 0 marks cells that are
            // not part of the relief.
            if (board->faceCoverage(face, row, column) != 0 && takesPart(v))
                out = static_cast<float>(std::trunc((largest - v) * scale) + 1);
            body->grid[x + static_cast<long long>(y) * w] = out;
        }
    }
    body->depth = static_cast<int>(std::trunc(range * scale));
    // Dividing by the scale returns to the face's depth steps, by 16 to board units and by
    // unitsPerInch to inches. A range of 200 at 128 units per inch gives a rise of about 0.098.
    body->rise = static_cast<float>((body->depth - 1) / (board->unitsPerInch() * 16.0 * scale));
    body->resolution = static_cast<int>(std::lround(board->unitsPerInch()));
}

// A plain copy shares the body and only raises its count; a deep one then detaches to get heights
// of its own.
Pattern::Pattern(const Pattern& other, bool deep)
    : CollectionItem(other), name(other.name), inLibrary(other.inLibrary)
{
    setBody(other.body);
    if (deep)
        detach();
}

Pattern& Pattern::operator=(const Pattern& other)
{
    if (this != &other) {
        name = other.name;
        inLibrary = other.inLibrary;
        setBody(other.body);
    }
    return *this;
}

Pattern::~Pattern()
{
    release();
}

// Adds a reference of its own and leaves the caller's alone. A new Data already starts with a
// count of 1, which is why the constructors and makeReduced assign body directly instead of coming
// through here.
void Pattern::setBody(Data* other)
{
    if (other == body)
        return;
    if (other)
        ++other->refCount;
    release();
    body = other;
}

void Pattern::release()
{
    // The decrement and the test are one atomic step, so of several threads dropping the same body
    // only one sees 0 and deletes it.
    if (body && --body->refCount == 0)
        delete body;
    body = nullptr;
}

// The values must already be reduced: storedWidth x storedHeight of them are copied, not w x h.
// Null values give a grid of zeros.
Pattern Pattern::makeReduced(const QString& patternName, int w, int h, const float* values, int shift,
                             int maxValue)
{
    Pattern p(patternName);
    auto* body = new Data(w, h, nullptr, false);
    p.body = body;
    // Set before the stored size is asked for below, since that size depends on the shift.
    body->reduceShift = std::max(shift, 0);
    body->depth = std::max(maxValue, 1);
    const int rw = body->storedWidth();
    const int rh = body->storedHeight();
    body->grid = allocPatternData(rw, rh, "Pattern::makeReduced");
    if (!body->grid) {
        // Without memory the pattern keeps a body, but one of size 0 x 0, so that its size does
        // not promise cells that are not there.
        body->gridWidth = 0;
        body->gridHeight = 0;
        body->reduceShift = 0;
        return p;
    }
    const size_t bytes = static_cast<size_t>(rw) * rh * sizeof(float);
    if (values)
        std::memcpy(body->grid, values, bytes);
    else
        std::memset(body->grid, 0, bytes);
    return p;
}

Pattern Pattern::makeProfiled(const QString& patternName, int w, int h, const float* values, int shift,
                              const QList<float>& profile, float low, float high, int maxValue)
{
    Pattern p = makeReduced(patternName, w, h, values, shift, maxValue);
    // The profile is attached only to a body that has its grid; after a failed allocation the body
    // stays empty and without one.
    if (p.body && p.body->grid) {
        p.body->profile = profile;
        p.body->profileLow = low;
        p.body->profileHigh = high;
    }
    return p;
}

Pattern Pattern::makeReducedFromFull(const QString& patternName, int w, int h, const float* full, int shift)
{
    // Nothing to reduce: the window constructor copies the full grid, or with null values copies
    // nothing, and takes the depth from the values.
    if (!full || shift < 1)
        return Pattern(patternName, w, h, full, 0, 0, 0, w, 0);
    // Rounds up so that a partial last block still gets a cell. Width 10 with a shift of 2 gives 3
    // stored columns, sampled from columns 0, 4 and 8.
    const int rw = static_cast<int>((static_cast<long long>(w) + (1LL << shift) - 1) >> shift);
    const int rh = static_cast<int>((static_cast<long long>(h) + (1LL << shift) - 1) >> shift);
    float* reduced = allocPatternData(rw, rh, "Pattern::makeReducedFromFull");
    if (!reduced)
        return makeReduced(patternName, 0, 0, nullptr, 0, 1);
    // The peak is taken from the sampled cells alone, so a higher cell between the samples does
    // not count towards the depth.
    float top = 0;
    for (int j = 0; j < rh; ++j) {
        const long long row = std::min(static_cast<long long>(j) << shift, static_cast<long long>(h - 1));
        for (int i = 0; i < rw; ++i) {
            const long long column =
                std::min(static_cast<long long>(i) << shift, static_cast<long long>(w - 1));
            const float v = full[column + row * w];
            reduced[i + static_cast<long long>(j) * rw] = v;
            top = std::max(top, v);
        }
    }
    Pattern p = makeReduced(patternName, w, h, reduced, shift, static_cast<int>(top));
    // makeReduced has made its own copy, so the working grid is released here.
    std::free(reduced);
    return p;
}

// Must run before heights are changed in place, or other holders of the body would see the change.
// A sole holder keeps its body and nothing is copied.
void Pattern::detach(bool stoppable)
{
    if (!body || body->refCount == 1)
        return;
    // This pattern's reference to the old body is given up only at the end, which keeps it alive
    // while its contents are being copied.
    Data* old = body;
    Data* fresh;
    if (old->hasText() || (old->vdata && old->renderMode != Raster)) {
        // A text or vector relief keeps its text settings; ids, offsets and
        // spacing are those of a new text body.
        fresh = new Data(old->text ? *old->text : QString(), old->font ? *old->font : QFont(), old->align,
                         false, old->arcDegrees, old->renderMode, old->conform, nullptr, false);
        // A vector relief may have no text. The text constructor was handed an empty one in its
        // place, so it is removed to keep hasText() false for the copy.
        if (!old->text) {
            delete fresh->text;
            fresh->text = nullptr;
        }
        fresh->gridWidth = old->gridWidth;
        fresh->gridHeight = old->gridHeight;
    } else {
        fresh = new Data(old->gridWidth, old->gridHeight, old, false);
    }
    if (old->grid) {
        fresh->reduceShift = old->reduceShift;
        fresh->profile = old->profile;
        fresh->profileLow = old->profileLow;
        fresh->profileHigh = old->profileHigh;
        const long long cells = old->storedCells();
        fresh->grid = allocPatternData(old->storedWidth(), old->storedHeight(), "Pattern::detach");
        // The stop is checked before each row, so a large copy can end early; the plain branch
        // below copies all stored cells in one go.
        if (fresh->grid && stoppable) {
            // The first touch of a large grid's pages takes long enough that
            // a stop must not wait for the whole copy.
            const size_t row = static_cast<size_t>(std::max(0, old->storedWidth()));
            for (long long r = 0; r < old->storedHeight() && !PatternStop::requested(); ++r)
                std::memcpy(fresh->grid + static_cast<size_t>(r) * row, old->grid + static_cast<size_t>(r) * row,
                            row * sizeof(float));
        } else if (fresh->grid) {
            std::memcpy(fresh->grid, old->grid, static_cast<size_t>(cells) * sizeof(float));
        } else {
            // The allocation failed: the copy becomes an empty full-resolution body, while the
            // other holders keep the old heights.
            fresh->gridWidth = 0;
            fresh->gridHeight = 0;
            fresh->reduceShift = 0;
            fresh->profile.clear();
        }
    }
    if (old->vdata)
        fresh->vdata = old->vdata->deepCopy();
    fresh->depth = old->depth;
    fresh->rise = old->rise;
    fresh->resolution = old->resolution;
    fresh->recordVersion = old->recordVersion;
    fresh->recordKind = old->recordKind;
    fresh->fullDepth = old->fullDepth;
    fresh->conform = old->conform;
    // Another holder may drop its copy at the same moment; the last one frees.
    if (--old->refCount == 0)
        delete old;
    body = fresh;
}

// The image belongs to the body and is shared by its holders; the pointer is good until a remake
// or the end of the body. An existing image is returned before normalise is considered, so that
// flag matters only when one is made.
QImage* Pattern::thumbnail(bool remake, bool normalise)
{
    if (!body)
        return nullptr;
    if (body->thumb && !remake)
        return body->thumb;
    if (normalise && body->grid)
        body->fix(false);
    delete body->thumb;
    // Cleared before the new image is attempted, so a failure leaves no dangling pointer.
    body->thumb = nullptr;
    QImage image;
    if (!body->genThumbnail(image, 32))
        return nullptr;
    body->thumb = new QImage(image);
    return body->thumb;
}

// Being const, this draws a missing thumbnail afresh on each call and does not store it in the
// body.
QImage Pattern::itemThumb() const
{
    if (!body)
        return QImage();
    if (body->thumb)
        return *body->thumb;
    QImage image;
    body->genThumbnail(image, 32);
    return image;
}

// Uses the cell and six neighbours, leaving out north-west and south-east. Cells on the border
// lack neighbours and get the zero vector.
QVector3D Pattern::getNormal(int x, int y) const
{
    if (!body || x < 1 || y < 1 || y >= height() - 1 || x >= width() - 1)
        return QVector3D(0, 0, 0);
    auto z = [this](int cx, int cy) { return body->cell(cx, cy); };
    const float c = z(x, y);
    const float ne = z(x + 1, y - 1);
    const float n = z(x, y - 1);
    const float s = z(x, y + 1);
    const float e = z(x + 1, y);
    const float w = z(x - 1, y);
    const float sw = z(x - 1, y + 1);
    // Empty ground answers the zero vector, which differs from the (0, 0, 1) of level ground at a
    // height.
    if (c == 0 && ne == 0 && n == 0 && s == 0 && e == 0 && w == 0 && sw == 0)
        return QVector3D(0, 0, 0);
    // Each sum spans three cell steps, two across the centre and one beside it, hence the 3.
    // Heights that grow by 1 per column give nx = (-2 - 1) / 3 = -1 and ny = 0.
    const float nx = (w - e + n - ne) / 3.0f;
    const float ny = (w - sw + n - s) / 3.0f;
    return QVector3D(nx, ny, 1.0f).normalized();
}

// Swaps in a body of the same size without a grid. Other patterns sharing the old body keep their
// heights.
bool Pattern::unloadDetail()
{
    if (!body)
        return false;
    // Made before the release, which may delete the body the size is read from.
    auto* empty = new Data(body->gridWidth, body->gridHeight, nullptr, false);
    release();
    body = empty;
    return true;
}
