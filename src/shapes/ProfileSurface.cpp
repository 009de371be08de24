// The common part of the profile surfaces: board figures, record helpers and
// the conversion of a fill's height grid.
#include "shapes/ProfileSurface.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingRecordScope.h"
#include "core/Fio.h"
#include "patterns/Pattern.h"
#include "core/RowThreads.h"
#include "shapes/ShapeCarvings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Holds the shared state of profile surfaces, moves it through records and turns computed heights
// into a pattern. Reading starts with readHead, which may finish early on a surface the stream
// already knows; otherwise the part readers fill locals and gather new carvings in a caller's
// list, which ends in keepTaken or dropTaken. Writers put out fields in the order the readers
// expect, so both sides must change together. The profile pointers in _profiles stay usable
// through _owned, the shared holder that copies carry along.
ProfileSurface::ProfileSurface(Type surfaceType) : Surface(surfaceType)
{
    itemName = QStringLiteral("Unknown");
}

// Copies the pointers in _profiles together with _owned, so both surfaces refer to the same
// carvings and share their holder. Unlike the assignment below, the copy takes the placement too.
ProfileSurface::ProfileSurface(const ProfileSurface& other) : Surface(other), RegionSurface(other)
{
    _profiles = other._profiles;
    _depth = other._depth;
    _patternX = other._patternX;
    _patternY = other._patternY;
    _owned = other._owned;
}

// Leaves _patternX, _patternY and the RegionSurface part alone; ProfileKind's assignment adds the
// placement for kinds whose assignsPlacement is true.
ProfileSurface& ProfileSurface::operator=(const ProfileSurface& other)
{
    if (this == &other)
        return *this;
    Surface::operator=(other);
    _profiles = other._profiles;
    _depth = other._depth;
    _owned = other._owned;
    return *this;
}

Carving* ProfileSurface::regionCarvingObject() const
{
    return Carving::fromSurfaceCarving(_regionCarv);
}

ProfileSurface::BoardFigures ProfileSurface::boardFigures() const
{
    BoardFigures f;
    Carving* c = regionCarvingObject();
    CarvingBoard* cb = c ? c->board() : nullptr;
    // Without a region carving or a board the defaults go back: upm stays 0, which makes k()
    // return 1, and both steps stay 1.
    if (!cb)
        return f;
    f.unitsPerInch = cb->unitsPerInch();
    f.width = int(cb->faceWidth(0));
    f.height = int(cb->faceHeight(0));
    // The steps are held to at least 1, so a factor of 0 can't become a zero step.
    f.step = std::max(1, cb->cellFactor());
    if (auto* b = dynamic_cast<Board*>(cb)) {
        f.upm = b->upm;
        f.detailStep = std::max(1, b->surfaceDetailSsf());
    } else {
        // Other boards have no upm of their own here, so the rounded units per inch stand in:
        // 100.4 gives upm 100 and k() 1.004.
        f.upm = int(std::lround(f.unitsPerInch));
        f.detailStep = f.step;
    }
    return f;
}

void ProfileSurface::placement(int* x, int* y) const
{
    *x = _patternX;
    *y = _patternY;
}

void ProfileSurface::setPlacement(int x, int y)
{
    _patternX = x;
    _patternY = y;
}

// Compares carving pointers and their order, not shapes: two carvings with equal outlines still
// count as different profiles.
bool ProfileSurface::sameProfiles(const ProfileSurface& other) const
{
    return _profiles == other._profiles;
}

bool ProfileSurface::sameBlob(const ProfileSurface& other) const
{
    const QByteArray* a = profileData.get();
    const QByteArray* b = other.profileData.get();
    // A null blob and an empty one count as the same, so two surfaces without data match whichever
    // form each has.
    const bool emptyA = !a || a->isEmpty();
    const bool emptyB = !b || b->isEmpty();
    if (emptyA || emptyB)
        return emptyA == emptyB;
    return *a == *b;
}

// Keeps an error text that is already set, so the earliest cause is the one reported. The result
// is false in either case, which lets readers end with "return corrupt(fio)".
bool ProfileSurface::corrupt(Fio* fio)
{
    if (fio->errorText.isEmpty())
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
    return false;
}

bool ProfileSurface::readHead(Fio* fio, int* version, int* flags, bool* done)
{
    *done = false;
    const int v = fio->readVerifyMagic(RecordMagic, RecordVersion);
    if (v == 0)
        return false;
    // The tag comes before flags and type because a repeated surface has neither; reading them
    // first would consume the data that follows it.
    void* known = nullptr;
    if (!fio->readTag(RecordMagic, &known))
        return false;
    if (known) {
        // The cast to Surface picks the virtual assignment, so the concrete kind copies its own
        // fields as well.
        static_cast<Surface&>(*this) = *static_cast<Surface*>(known);
        *done = true;
        return true;
    }
    unsigned int storedFlags = 0;
    unsigned char storedType = 0;
    if (v < 2 || !fio->readInt(&storedFlags) || !fio->readByte(&storedType))
        return corrupt(fio);
    // The two sweep types accept each other's records; other kinds need an exact match. The stored
    // type is only checked here, not taken over.
    const bool sweep = type == TypeSweepCorner || type == TypeSweepRound;
    const bool fits = storedType == type || (sweep && (storedType == TypeSweepCorner || storedType == TypeSweepRound));
    if (!fits)
        return corrupt(fio);
    *version = v;
    *flags = int(storedFlags);
    return true;
}

// *body is set before the base part is written, so it says nothing about success; test the return
// value first.
bool ProfileSurface::saveBase(Fio* header, Fio* detail, unsigned extraFlags, bool* body) const
{
    // A surface the stream already holds is written as its head and tag only.
    *body = !header->findTag(RecordMagic, const_cast<Surface*>(static_cast<const Surface*>(this)));
    return Surface::save(header, detail, extraFlags);
}

bool ProfileSurface::writeCarvings(Fio* fio, const QList<Carving*>& carvings)
{
    if (!fio->writeInt(int(carvings.size())))
        return false;
    for (Carving* c : carvings)
        if (!c || !c->save(fio))
            return false;
    return true;
}

Carving* ProfileSurface::readCarving(Fio* fio, QList<CarvingNode*>* taken)
{
    // The mark is taken before the load and the carvings made since are handed to `taken` before
    // the null check. Those left by a load that failed halfway therefore still reach the caller's
    // clean-up.
    const int mark = CarvingRecordScope::madeCount();
    CarvingNode* node = CarvingNode::load(fio, nullptr, 0, false);
    CarvingRecordScope::hold(taken, CarvingRecordScope::takeMadeSince(mark));
    if (!node)
        return nullptr;
    // A node of another kind is refused but not deleted here, since `taken` already answers for
    // what the load made.
    if (node->type != CarvingNode::CarvingNodeType) {
        corrupt(fio);
        return nullptr;
    }
    return static_cast<Carving*>(node);
}

bool ProfileSurface::readCarvings(Fio* fio, int n, QList<Carving*>* out, QList<CarvingNode*>* taken)
{
    if (n < 0)
        return corrupt(fio);
    // After a failure `out` holds the carvings read up to that point, so callers use it only when
    // the result is true.
    out->clear();
    for (int i = 0; i < n; ++i) {
        Carving* c = readCarving(fio, taken);
        if (!c)
            return false;
        out->append(c);
    }
    return true;
}

void ProfileSurface::keepTaken(const QList<CarvingNode*>& taken)
{
    // The new holder is given the previous one, so carvings held earlier stay held beside those
    // just read.
    if (!taken.isEmpty())
        _owned = std::make_shared<ShapeCarvings>(taken, _owned);
}

void ProfileSurface::dropTaken(const QList<CarvingNode*>& taken, Fio* fio)
{
    CarvingRecordScope::destroyTaken(taken, fio);
}

Pattern* ProfileSurface::emptyResult()
{
    *pattern = Pattern();
    _patternRise = 0;
    _patternDepth = 0;
    regionChanged = false;
    return pattern;
}

bool ProfileSurface::savePlainPart(Fio* header, Fio* detail, const double* angle) const
{
    // Decided once, so that the flag in the head and the pattern at the end of the record agree.
    const bool built = pattern && pattern->body;
    bool body = false;
    if (!saveBase(header, detail, built ? 0 : FlagNotBuilt, &body))
        return false;
    if (!body)
        return true;
    if (angle && !header->writeFloat(*angle))
        return false;
    if (!header->writeInt(_depth) || !header->writeFloat(double(_patternRise)) || !header->writeInt(_patternDepth))
        return false;
    if (!writeCarvings(header, _profiles))
        return false;
    return !built || pattern->save(header, nullptr);
}

bool ProfileSurface::readPattern(Fio* fio, Pattern* out)
{
    // Loaded into a local first, which leaves *out untouched when the pattern has no body.
    Pattern read = Pattern::load(fio);
    if (!read.body)
        return corrupt(fio);
    *out = read;
    return true;
}

bool ProfileSurface::readSweepPart(Fio* fio, int n, int flags, QList<Carving*>* profiles, Carving** region,
                                   Pattern* cached, QList<CarvingNode*>* taken)
{
    // The order is profiles, region carving, pattern. A failure can leave the outputs partly
    // filled.
    if (!readCarvings(fio, n, profiles, taken))
        return false;
    *region = readCarving(fio, taken);
    if (!*region)
        return false;
    return (flags & FlagNotBuilt) || readPattern(fio, cached);
}

bool ProfileSurface::readPlainPart(Fio* fio, int flags, double* angle, QList<CarvingNode*>* taken)
{
    // Everything goes into locals until the last read succeeds; the members are set only after
    // that.
    double readAngle = 0, rise = 0;
    int depth = 0, patternDepth = 0, n = 0;
    if (angle && !fio->readFloat(&readAngle))
        return false;
    if (!fio->readInt(&depth) || !fio->readFloat(&rise) || !fio->readInt(&patternDepth) || !fio->readInt(&n))
        return false;
    QList<Carving*> profiles;
    if (!readCarvings(fio, n, &profiles, taken))
        return false;
    const bool built = !(flags & FlagNotBuilt);
    Pattern cached;
    if (built && !readPattern(fio, &cached))
        return false;
    if (angle)
        *angle = readAngle;
    _depth = depth;
    _patternRise = float(rise);
    _patternDepth = patternDepth;
    // A count of 0 leaves the present _profiles as they are.
    if (n > 0)
        _profiles = profiles;
    if (built)
        *pattern = cached;
    return true;
}

Pattern ProfileSurface::patternOfRows(const QString& name, int w, int h, int level,
                                      const std::function<void(int, float*)>& row)
{
    if (w <= 0 || h <= 0)
        return Pattern::makeReducedFromFull(name, w, h, nullptr, level);
    // One slot for each possible first row of a band: a thread writes only the slot of its own
    // first row, so the maxima need no lock. Unused slots stay 0 and don't affect the result.
    std::vector<float> tops(static_cast<size_t>(h), 0.0f);
    if (level < 1) {
        // The full grid is the pattern's own: its fresh pages are faulted in
        // by the threads that write them.
        Pattern made(name, w, h, static_cast<const float*>(nullptr), 0, 0, 0, w, 0);
        if (!made.body || !made.body->grid)
            return made;
        float* grid = made.body->grid;
        RowThreads::run(h, static_cast<long long>(w) * h, [&](int first, int last) {
            float top = 0;
            for (int r = first; r < last; ++r) {
                float* out = grid + static_cast<size_t>(r) * static_cast<size_t>(w);
                row(r, out);
                for (int c = 0; c < w; ++c)
                    top = std::max(top, out[c]);
            }
            tops[static_cast<size_t>(first)] = top;
        });
        float top = 0;
        for (float t : tops)
            top = std::max(top, t);
        // As the copy of a full grid takes it: the largest height, at least 1.
        made.body->depth = top > 1 ? (double(top) >= 2147483647.0 ? 2147483647 : int(top)) : 1;
        return made;
    }
    // Rounds up, so a partial last step still gets a cell: w = 10 at level 2 gives (10 + 3) >> 2 =
    // 3, for columns 0, 4 and 8. The 64-bit sum can't overflow for a w near the int limit.
    const int rw = int((static_cast<long long>(w) + (1LL << level) - 1) >> level);
    const int rh = int((static_cast<long long>(h) + (1LL << level) - 1) >> level);
    std::vector<float> reduced;
    try {
        // A grid too large for memory yields a 0 x 0 pattern instead of an exception.
        reduced.resize(static_cast<size_t>(rw) * static_cast<size_t>(rh));
    } catch (const std::bad_alloc&) {
        return Pattern::makeReduced(name, 0, 0, nullptr, 0, 1);
    }
    std::vector<float> bandTops(static_cast<size_t>(rh), 0.0f);
    RowThreads::run(rh, static_cast<long long>(w) * rh, [&](int first, int last) {
        // row() writes all w heights even though only rw are kept, so each band needs a full-width
        // buffer of its own.
        std::vector<float> full(static_cast<size_t>(w));
        float top = 0;
        for (int j = first; j < last; ++j) {
            const int r = int(std::min(static_cast<long long>(j) << level, static_cast<long long>(h - 1)));
            row(r, full.data());
            for (int i = 0; i < rw; ++i) {
                const long long c = std::min(static_cast<long long>(i) << level, static_cast<long long>(w - 1));
                const float v = full[static_cast<size_t>(c)];
                reduced[static_cast<size_t>(j) * static_cast<size_t>(rw) + static_cast<size_t>(i)] = v;
                // Only kept cells count: a peak in a skipped column or row doesn't raise the
                // depth.
                top = std::max(top, v);
            }
        }
        bandTops[static_cast<size_t>(first)] = top;
    });
    float top = 0;
    for (float t : bandTops)
        top = std::max(top, t);
    return Pattern::makeReduced(name, w, h, reduced.data(), level, int(top));
}

void ProfileSurface::takeProfiles(const QList<Carving*>& carvings)
{
    _profiles = carvings;
    QList<CarvingNode*> nodes;
    for (Carving* c : carvings)
        nodes.append(c);
    // Starts a holder with no predecessor, unlike keepTaken: this surface lets go of its former
    // carvings, while copies still sharing the old holder keep them.
    _owned = std::make_shared<ShapeCarvings>(nodes, nullptr);
}
