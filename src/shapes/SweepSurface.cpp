// The sweep surface: the profile carried along the region's outline through a
// field of nearest path samples, the swept box, and its part of the surface
// record.
#include "shapes/SweepSurface.h"

#include "carving/Carving.h"
#include "core/Fio.h"
#include "core/PerfPrint.h"
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "shapes/ProfileTable.h"
#include "shapes/ShapeLimits.h"

#include <QtDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A point or vector in the plane. isZero() is an exact test: it holds when both ends of a
// difference are the same stored point, the case fill() meets when its tangent window reaches no
// further than the point itself.
struct V2 {
    double x = 0;
    double y = 0;
    V2 operator-(const V2& o) const { return {x - o.x, y - o.y}; }
    V2 operator+(const V2& o) const { return {x + o.x, y + o.y}; }
    V2 operator*(double s) const { return {x * s, y * s}; }
    double length() const { return std::sqrt(x * x + y * y); }
    bool isZero() const { return x == 0 && y == 0; }
};

// Positive when b points counter-clockwise of a in x-right, y-up terms. Divided by both lengths it
// is the sine of the angle between them, which fill() uses for turns and for telling the two sides
// of the path apart.
double cross(const V2& a, const V2& b)
{
    return a.x * b.y - a.y * b.x;
}

// One place on the outline that grid cells can be nearest to. fill() makes two per working point,
// the point itself and the midpoint to the next; both carry the same in, out and turn.
struct PathSample {
    V2 at;
    // Step from the previous point to this one, and below it the step to the next; neither is
    // normalised.
    V2 in;
    V2 out;
    // Sine of the turn across the tangent window, 0 for a straight run or when a direction has no
    // length.
    double turn = 0;
    // Set on the first and last sample of an open outline, where the sweep is cut off square.
    bool end = false;
};

// The real value of an environment variable, when set and a number.
bool envReal(const char* name, double* value)
{
    // Every failing path leaves *value as it was, so callers may test the result together with
    // their own range check.
    if (!qEnvironmentVariableIsSet(name))
        return false;
    bool ok = false;
    const double v = qEnvironmentVariable(name).toDouble(&ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

// Rounds up for a not negative and b positive: 10 units at a step of 4 give (10 + 3) / 4 = 3
// cells, so a partial last cell is counted.
long long ceilDiv(long long a, long long b)
{
    return (a + b - 1) / b;
}

} // namespace

SweepSurface::SweepSurface() : ProfileKind(TypeSweepCorner) {}

// The copy takes the box corners over and marks them fresh; assignment, in contrast, keeps the
// target's own mark.
SweepSurface::SweepSurface(const SweepSurface& other)
    : ProfileKind(other), _reference(other._reference), _pathReverse(other._pathReverse),
      _patternRight(other._patternRight), _patternBottom(other._patternBottom), _carvingX(other._carvingX),
      _carvingY(other._carvingY), _sizeFresh(true)
{}

SweepSurface& SweepSurface::operator=(const SweepSurface& other)
{
    // All but the freshness of the swept box.
    ProfileKind::operator=(other);
    _reference = other._reference;
    _pathReverse = other._pathReverse;
    _patternRight = other._patternRight;
    _patternBottom = other._patternBottom;
    _carvingX = other._carvingX;
    _carvingY = other._carvingY;
    return *this;
}

// The swept box and origin count as part of the state, so two surfaces with equal settings but
// different boxes compare unequal. _sizeFresh is left out.
bool SweepSurface::sameOwn(const SweepSurface& o) const
{
    return _reference == o._reference && _pathReverse == o._pathReverse && _patternX == o._patternX &&
           _patternY == o._patternY && _patternRight == o._patternRight && _patternBottom == o._patternBottom &&
           _carvingX == o._carvingX && _carvingY == o._carvingY;
}

void SweepSurface::sweepOrigin(int* x, int* y) const
{
    *x = _carvingX;
    *y = _carvingY;
}

void SweepSurface::setSweepOrigin(int x, int y)
{
    _carvingX = x;
    _carvingY = y;
}

// Takes the source's swept box, moved by the distance between the two sweep origins. With this
// origin at x 300 and the source's at 100, a source box from 90 to 250 becomes 290 to 450: the
// size is kept and only the place changes. A source of another surface kind leaves the box, *x and
// *y alone.
void SweepSurface::followMirrorSource(const Surface& source, int* x, int* y)
{
    const auto* s = dynamic_cast<const SweepSurface*>(&source);
    if (!s)
        return;
    const int dx = _carvingX - s->_carvingX;
    const int dy = _carvingY - s->_carvingY;
    _patternX = s->_patternX + dx;
    _patternY = s->_patternY + dy;
    _patternRight = s->_patternRight + dx;
    _patternBottom = s->_patternBottom + dy;
    *x = _patternX;
    *y = _patternY;
}

// ---- Record ----

bool SweepSurface::save(Fio* header, Fio* detail) const
{
    // Without pattern data the record is flagged FlagNotBuilt and ends after the region carving;
    // readBody() tests the same flag before it replaces its pattern.
    const bool built = pattern && pattern->body;
    const bool budget = qEnvironmentVariableIsSet("HB_SAVE_BUDGET");
    const long start = header->tell();
    auto report = [&](const char* label, long from) {
        if (budget)
            qDebug("  sweep budget: %-22s %10ld bytes", label, from >= 0 ? header->tell() - from : 0L);
    };
    // saveBase() reports here whether the sweep's own part has to follow; when it does not, the
    // record is already complete.
    bool body = false;
    if (!saveBase(header, detail, built ? 0 : FlagNotBuilt, &body))
        return false;
    if (!body)
        return true;
    // readBody() reads these values back in exactly this order and with the same types. The
    // profile count comes last because it tells the reader how many carvings follow.
    if (!header->writeFloat(_reference) || !header->writeInt(_patternX) || !header->writeInt(_patternY) ||
        !header->writeInt(_patternRight) || !header->writeInt(_patternBottom) || !header->writeInt(_carvingX) ||
        !header->writeInt(_carvingY) || !header->writeInt(_depth) || !header->writeFloat(double(_patternRise)) ||
        !header->writeInt(_patternDepth) || !header->writeInt(_pathReverse ? 1 : 0) ||
        !header->writeInt(int(_profiles.size())))
        return false;
    report("header fields", start);
    // A null entry fails the save: the count is already written, so skipping one would leave the
    // record a carving short.
    for (Carving* c : _profiles) {
        const long at = header->tell();
        const bool ok = c && c->save(header);
        report("one profile carving", at);
        if (!ok)
            return false;
    }
    Carving* region = regionCarvingObject();
    long at = header->tell();
    if (!region) {
        // The record must carry the carving the sweep follows.
        header->setError(QStringLiteral("A sweep surface without its carving cannot be saved."));
        return false;
    }
    if (!region->save(header)) {
        report("region carving", at);
        return false;
    }
    report("region carving", at);
    at = header->tell();
    if (!built) {
        // The start of -1 makes report() print 0 bytes, as no pattern is written.
        report("relief pattern", -1);
        return true;
    }
    const bool ok = pattern->save(header, nullptr);
    report("relief pattern", at);
    return ok;
}

bool SweepSurface::readBody(Fio* fio, int, int flags, QList<CarvingNode*>* taken)
{
    // Everything is read into locals first and the members are set once all reads have succeeded,
    // so a short or damaged record does not leave these fields half replaced.
    double reference = 0, rise = 0;
    int px = 0, py = 0, right = 0, bottom = 0, cx = 0, cy = 0, depth = 0, patternDepth = 0, reverse = 0,
        n = 0;
    if (!fio->readFloat(&reference) || !fio->readInt(&px) || !fio->readInt(&py) || !fio->readInt(&right) ||
        !fio->readInt(&bottom) || !fio->readInt(&cx) || !fio->readInt(&cy) || !fio->readInt(&depth) ||
        !fio->readFloat(&rise) || !fio->readInt(&patternDepth) || !fio->readInt(&reverse) ||
        !fio->readInt(&n))
        return false;
    QList<Carving*> profiles;
    Carving* region = nullptr;
    Pattern cached;
    if (!readSweepPart(fio, n, flags, &profiles, &region, &cached, taken))
        return false;
    _reference = reference;
    _patternX = px;
    _patternY = py;
    _patternRight = right;
    _patternBottom = bottom;
    _carvingX = cx;
    _carvingY = cy;
    _depth = depth;
    _patternRise = float(rise);
    _patternDepth = patternDepth;
    _pathReverse = reverse != 0;
    // A record that lists no profiles leaves the current list in place.
    if (n > 0)
        _profiles = profiles;
    if (!(flags & FlagNotBuilt))
        *pattern = cached;
    _regionCarv = region->surfaceCarving();
    return true;
}

// ---- Fill ----

SmPath* SweepSurface::regionPath(Carving* region)
{
    // The caller owns the returned path; both callers here hold it in a unique_ptr. Null means
    // there is nothing to follow.
    if (!region)
        return nullptr;
    // A union that has its own path is followed along a copy of it; one without falls through to
    // the conversion at the end.
    if (region->carvingType() == Carving::Union)
        if (SmPath* own = region->getSmPath())
            return new SmPath(*own);
    if (region->carvingType() == Carving::PathCarving) {
        // For a path carving the first path of the list is the one followed; any others play no
        // part in the sweep.
        PathList list = region->paths();
        if (list.isEmpty() || !list.at(0))
            return nullptr;
        return new SmPath(*list.at(0));
    }
    return new SmPath(*region, true);
}

// Finds the box from the two curves that getBoardDimensions() fills in for the joined outline,
// without building the pattern. Each early return leaves the inverted box set at the top.
void SweepSurface::getPatternSize()
{
    // Left and top start beyond right and bottom, so the box reads as empty until real corners
    // replace it.
    _patternX = 5000;
    _patternY = 5000;
    _patternRight = 0;
    _patternBottom = 0;
    Carving* region = regionCarvingObject();
    if (!region || _profiles.isEmpty())
        return;
    std::unique_ptr<SmPath> path(regionPath(region));
    if (!path)
        return;
    std::unique_ptr<SmCurve> joined(path->join(false));
    if (!joined)
        return;
    const BoardFigures board = boardFigures();
    int w = board.width, h = board.height, inner = 0, outer = 0;
    bool reversed = false;
    SmCompositeCurve a, b;
    if (!joined->getBoardDimensions(true, w, h, inner, outer, &a, &b, reversed))
        return;
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    a.updateBoundingBox(x0, y0, x1, y1);
    b.updateBoundingBox(x0, y0, x1, y1);
    // Still inverted means neither curve added anything to the box.
    if (x0 > x1 || y0 > y1)
        return;
    // The clamp keeps the conversion within int; fractions are dropped toward zero.
    auto whole = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    _patternX = whole(x0);
    _patternY = whole(y0);
    _patternRight = whole(x1);
    _patternBottom = whole(y1);
}

// Chooses the cell size in board units, starting from u and changing it only by doubling.
// *coarsened becomes true only when the memory budget, not the environment cap, forced a larger
// step.
int SweepSurface::gridStep(int u, int upm, int w, int h, bool* coarsened)
{
    *coarsened = false;
    int s = std::max(1, u);
    const QByteArray cap = qgetenv("HB_SWEEP_CELL_CAP");
    // A cap below one cell could never be met: it is ignored.
    const int limit = cap.isEmpty() ? 0 : cap.toInt();
    if (limit >= 1) {
        // The cap limits the cells along the longer side and replaces both rules below. For a side
        // of 4000, a cap of 500 and u = 1 the step goes 1, 2, 4, 8, as 4000 / 8 = 500 is no longer
        // above the cap.
        while (std::max(w, h) / s > limit && s < (1 << 29))
            s *= 2;
        return s;
    }
    // Doubles toward 0.008 of upm without passing it. With upm 1000, c is 8: u = 1 ends at 8,
    // while u = 3 ends at 6, since 12 would exceed 8. A u already above c stays as it is.
    const int c = std::max(1, int(upm * 0.008 + 0.5));
    while (2LL * s <= c)
        s *= 2;
    const int before = s;
    // Four bytes per cell must fit in 16777216. At 20000 x 20000 units a step of 8 needs 2500 x
    // 2500 x 4 = 25000000, so it becomes 16, which needs 6250000. The bound on s keeps the
    // doubling within int.
    while (ceilDiv(w, s) * ceilDiv(h, s) * 4 > 16777216LL && s < (1 << 29))
        s *= 2;
    *coarsened = s != before;
    return s;
}

// About one entry per unit of the profile's width: a span of 100.2 gives floor(101.7) = 101. At
// least 2 are kept because fill() divides by entries - 1; a span that is not finite also gives 2.
int SweepSurface::tableEntries(double lo, double hi)
{
    const double n = std::floor(hi - lo + 1.5);
    return std::isfinite(n) ? int(std::clamp(n, 2.0, 16384.0)) : 2;
}

// Builds the relief in the steps numbered below. The unnamed arguments are not used: size and step
// come from the board and the region. Results go into *pattern, and *x, *y receive the origin once
// it is known.
Pattern* SweepSurface::fill(float, int, int, int* x, int* y)
{
    perfPrintMillis("starting fill (closest point algorithm)");
    qDebug("style = %s", type == TypeSweepCorner ? "Corner" : "Rounded");
    Carving* region = regionCarvingObject();
    const BoardFigures board = boardFigures();
    const double k = board.k();
    const int u = board.step;
    if (!region || _profiles.isEmpty() || !firstProfile())
        return emptyResult();
    const ProfileTable profile = ProfileTable::fromCarving(firstProfile(), k);
    if (profile.isEmpty())
        return emptyResult();

    // 2. The path, with a mirror's source curves after it.
    std::unique_ptr<SmPath> path(regionPath(region));
    if (!path)
        return emptyResult();
    // The chain serves only to measure the box; the samples that cells are matched against come
    // from path alone.
    SmCompositeCurve chain;
    for (SmCurve* c : path->curves())
        if (c)
            chain.addCurve(c->getCurve());
    std::unique_ptr<SmPath> mirrorPath;
    if (chain.getNumberOfCurves() > 0 && region->isMirror()) {
        mirrorPath.reset(regionPath(region->mirrorSource()));
        if (mirrorPath)
            for (SmCurve* c : mirrorPath->curves())
                if (c)
                    chain.addCurve(c->getCurve());
    }

    // 3. The profile's extent about its centre guide.
    double pminX = DBL_MAX, pmaxX = -DBL_MAX;
    // The extent spans all profiles, whereas the depths are taken from the first one.
    for (Carving* c : std::as_const(_profiles)) {
        SmPath* p = c ? c->getSmPath() : nullptr;
        if (!p)
            continue;
        pminX = std::min(pminX, p->minX());
        pmaxX = std::max(pmaxX, p->maxX());
    }
    if (pminX > pmaxX)
        return emptyResult();
    pminX = std::round(pminX);
    pmaxX = std::round(pmaxX);
    // Widths of the band on each side of the guide. With _reference 500, extent 200 to 900 and k =
    // 10 they are 30 and 40.
    const double distLeft = std::fabs(_reference - pminX) / k;
    const double distRight = std::fabs(pmaxX - _reference) / k;
    qDebug("distLeft = %f, distRight = %f", distLeft, distRight);

    // 4. The swept box: the chain and its offsets to both sides.
    double bx0 = DBL_MAX, by0 = DBL_MAX, bx1 = -DBL_MAX, by1 = -DBL_MAX;
    chain.updateBoundingBox(bx0, by0, bx1, by1);
    {
        SmCompositeCurve right, left;
        // A side of zero width gets no offset curve; its empty composite is still passed to the
        // box update below.
        if (distRight > 0)
            chain.offset(distRight, true, true, &right);
        if (distLeft > 0)
            chain.offset(distLeft, false, true, &left);
        right.updateBoundingBox(bx0, by0, bx1, by1);
        left.updateBoundingBox(bx0, by0, bx1, by1);
    }
    // Also turns away a box that nothing was added to. The 1e9 limit keeps the int conversions of
    // the origin and size below from overflowing.
    if (!(bx0 <= bx1 && by0 <= by1) || !std::isfinite(bx0) || !std::isfinite(bx1) || !std::isfinite(by0) ||
        !std::isfinite(by1) || std::fabs(bx0) > 1e9 || std::fabs(bx1) > 1e9 || std::fabs(by0) > 1e9 ||
        std::fabs(by1) > 1e9)
        return emptyResult();

    // 5. Origin and size.
    const int m = std::min(int(std::min(std::max(distLeft, distRight), 1e9)), 4);
    // Clamped at 0 so the origin never lies left of or above the board.
    const int x0 = bx0 > m ? int(bx0 - m) : 0;
    const int y0 = by0 > m ? int(by0 - m) : 0;
    // Rounds up to a multiple of the board step: x0 = 10 with u = 4 gives 13 - 1 = 12.
    const int ox = (x0 + u - 1) - ((x0 + u - 1) % u);
    const int oy = (y0 + u - 1) - ((y0 + u - 1) % u);
    *x = ox;
    *y = oy;
    const int w = std::min(board.width, int(bx1 - bx0) + 2 * m + 1);
    const int h = std::min(board.height, int(by1 - by0) + 2 * m + 1);
    qDebug("startX = %d, startY = %d, w = %d, h = %d, size = %d", ox, oy, w, h, w * h);
    if (w <= 0 || h <= 0)
        return emptyResult();

    // 6. The region's outline a unit apart.
    if (!path->evaluate(1.0) || path->sampleCount() <= 1) {
        qDebug("SweepSurface::fill: region has %ld points, nothing to sweep", path->sampleCount());
        regionChanged = false;
        return pattern;
    }
    const long n = path->sampleCount();
    auto point = [&](long i) {
        V2 p;
        path->getPoint(i, p.x, p.y);
        return p;
    };

    // 7. Working points without duplicates.
    std::vector<V2> work;
    int duplicates = 0;
    V2 t = point(0);
    // The last round compares with point 0 again, so a closing point that repeats the first is
    // dropped. A, B, C, A yields A, B, C with one duplicate. For an open outline the last point
    // differs from the first and is kept.
    for (long i = 1; i <= n; ++i) {
        const V2 c = point(i == n ? 0 : i);
        if (std::fabs(c.x - t.x) < 0.001 && std::fabs(c.y - t.y) < 0.001) {
            ++duplicates;
            continue;
        }
        work.push_back(t);
        t = c;
    }
    const int N = int(work.size());
    qDebug("have %d working points (%d duplicates dropped)", N, duplicates);
    if (N <= 2) {
        qDebug("SweepSurface::fill: region collapsed to %d points, nothing to sweep", N);
        regionChanged = false;
        return pattern;
    }
    // 8. The default direction walks the outline backwards.
    if (!_pathReverse) {
        qDebug("_pathReverse = %d, reversing curve", 0);
        std::reverse(work.begin(), work.end());
    }

    // 9. Extended points.
    const bool closed = region->closed || region->autoClose;
    // Shifted by one so that every working point has a neighbour on both sides; work[i] is T[i +
    // 1].
    std::vector<V2> T(size_t(N) + 2);
    for (int i = 0; i < N; ++i)
        T[size_t(i) + 1] = work[size_t(i)];
    if (closed) {
        qDebug("carving is closed");
        T[0] = T[size_t(N)];
        T[size_t(N) + 1] = T[1];
    } else {
        qDebug("carving NOT closed");
        // Open ends continue in a straight line: points at x 10 and 11 put the extra one at 9. At
        // least three points are present here.
        T[0] = T[1] * 2 - T[2];
        T[size_t(N) + 1] = T[size_t(N)] * 2 - T[size_t(N) - 1];
    }

    // 10. The tangent window.
    double L = 6.0, env = 0;
    if (envReal("HB_SWEEP_TANGENT_WINDOW", &env) && env >= 0)
        L = env;
    double walked = 0;
    for (int i = 2; i <= N; ++i)
        walked += (T[size_t(i)] - T[size_t(i) - 1]).length();
    const double meanStep = walked / (N - 1);
    int window = 1;
    double cornerTurn = 0.017;
    if (L > 0 && meanStep > 0.0001) {
        // A mean step of 1 gives a window of 6 points, one of 10 gives ceil(0.6) = 1 and leaves
        // the plain neighbours in use. With a real window the corner limit rises to a sine of 0.5,
        // a turn of 30 degrees.
        const double b = std::ceil(L / meanStep);
        if (b > 1) {
            window = int(std::min(b, 64.0));
            cornerTurn = 0.5;
        }
    }
    if (envReal("HB_SWEEP_CORNER_TURN", &env) && env > 0 && env <= 1)
        cornerTurn = env;
    qDebug("tangent window: %d points (mean step %.3f units, %.1f units), corner turn > %.3f", window, meanStep, L,
           cornerTurn);

    // 11. Two samples per working point, sorted by x.
    std::vector<PathSample> samples;
    samples.reserve(size_t(2 * N));
    for (int kk = 0; kk < N; ++kk) {
        const V2 prev = T[size_t(kk)], C = T[size_t(kk) + 1], next = T[size_t(kk) + 2];
        V2 back, ahead;
        if (closed) {
            // N is added because % keeps the sign: with N = 100, kk = 2 and a window of 6, -4
            // becomes 96 and so T[97].
            back = T[size_t((((kk - window) % N) + N) % N) + 1];
            ahead = T[size_t(((kk + window) % N)) + 1];
        } else {
            back = T[size_t(std::clamp(kk + 1 - window, 1, N))];
            ahead = T[size_t(std::clamp(kk + 1 + window, 1, N))];
        }
        // Where the window lands on the point itself, as at the ends of an open outline, the
        // direct neighbour gives the direction instead.
        V2 a = C - back, f = ahead - C;
        if (a.isZero())
            a = C - prev;
        if (f.isZero())
            f = next - C;
        const double la = a.length(), lf = f.length();
        const double turn = la > 0 && lf > 0 ? cross(a, f) / (la * lf) : 0;
        PathSample s;
        s.in = C - prev;
        s.out = next - C;
        s.turn = turn;
        s.at = C;
        samples.push_back(s);
        s.at = (C + next) * 0.5;
        samples.push_back(s);
    }
    if (!closed) {
        // Must come before the sort, after which front and back are no longer the ends of the
        // path.
        samples.front().end = true;
        samples.back().end = true;
        qDebug("Set points 0 and %d as endPoints", int(samples.size()) - 1);
    }
    qDebug("_regionCarv has %d samples", int(samples.size()));
    std::sort(samples.begin(), samples.end(), [](const PathSample& p, const PathSample& q) { return p.at.x < q.at.x; });

    // 12. The grid step.
    bool coarsened = false;
    const int s = gridStep(u, board.upm, w, h, &coarsened);
    const long long gw = ceilDiv(w, s), gh = ceilDiv(h, s);
    if (coarsened) {
        // Asked for a single unit, gridStep() returns the step it would use without the memory
        // budget, for the message.
        const int fine = gridStep(u, board.upm, 1, 1, &coarsened);
        qDebug("sweep: %dx%d needs %.1fMB at the %d-unit step; coarsened to %d units (%.1fMB) to stay inside the "
               "budget",
               w, h, double(ceilDiv(w, fine) * ceilDiv(h, fine) * 4) / 1048576.0, fine, s,
               double(gw * gh * 4) / 1048576.0);
    }
    if (!ShapeLimits::fits(gw, gh))
        return emptyResult();
    const int level = ShapeLimits::level(s);

    // 13. The nearest-sample field: seeded around each sample, then carried
    // forward and backward three times.
    const size_t cells = size_t(gw) * size_t(gh);
    std::vector<double> dist2;
    std::vector<int> nearest;
    try {
        dist2.assign(cells, DBL_MAX);
        nearest.assign(cells, -1);
    } catch (const std::bad_alloc&) {
        qWarning("SweepSurface::fill: no memory for a %lld x %lld grid", gw, gh);
        return emptyResult();
    }
    auto centre = [&](long long i, long long j) { return V2{ox + double(i) * s + 0.5, oy + double(j) * s + 0.5}; };
    // The cell centres and sample positions side by side, for the passes
    // below that read them millions of times.
    std::vector<double> centreX(static_cast<size_t>(gw)), centreY(static_cast<size_t>(gh));
    for (long long i = 0; i < gw; ++i)
        centreX[size_t(i)] = centre(i, 0).x;
    for (long long j = 0; j < gh; ++j)
        centreY[size_t(j)] = centre(0, j).y;
    std::vector<V2> at(samples.size());
    for (size_t q = 0; q < samples.size(); ++q)
        at[q] = samples[q].at;
    // Gives the cell this sample if it is strictly nearer than the one held; on a tie the earlier
    // one stays. Distances stay squared, which orders them the same way.
    auto offer = [&](long long i, long long j, int sample) {
        const size_t c = size_t(j) * size_t(gw) + size_t(i);
        const V2 d = V2{centreX[size_t(i)], centreY[size_t(j)]} - at[size_t(sample)];
        const double q = d.x * d.x + d.y * d.y;
        if (q < dist2[c]) {
            dist2[c] = q;
            nearest[c] = sample;
        }
    };
    for (int q = 0; q < int(samples.size()); ++q) {
        const double fx = (samples[size_t(q)].at.x - ox) / s, fy = (samples[size_t(q)].at.y - oy) / s;
        // Samples a little outside the grid are let through, as their neighbourhood may still
        // reach its edge cells. Each sample is offered to the 3 x 3 cells around it.
        if (!(fx > -2 && fx < double(gw) + 1 && fy > -2 && fy < double(gh) + 1))
            continue;
        const long long ci = (long long)fx, cj = (long long)fy;
        for (long long j = cj - 1; j <= cj + 1; ++j)
            for (long long i = ci - 1; i <= ci + 1; ++i)
                if (i >= 0 && j >= 0 && i < gw && j < gh)
                    offer(i, j, q);
    }
    // A neighbour holding the cell's own sample offers the distance the cell
    // holds, never a smaller one: it is passed over.
    auto take = [&](long long i, long long j, long long ni, long long nj) {
        if (ni < 0 || nj < 0 || ni >= gw || nj >= gh)
            return;
        const int q = nearest[size_t(nj) * size_t(gw) + size_t(ni)];
        if (q >= 0 && q != nearest[size_t(j) * size_t(gw) + size_t(i)])
            offer(i, j, q);
    };
    // Each pass takes from the neighbours it has already visited, so a sample can travel across
    // the whole grid in one pass; the opposite order then carries it the other way, and further
    // rounds refine the choices.
    for (int round = 0; round < 3; ++round) {
        for (long long j = 0; j < gh; ++j)
            for (long long i = 0; i < gw; ++i) {
                take(i, j, i - 1, j);
                take(i, j, i, j - 1);
                take(i, j, i - 1, j - 1);
                take(i, j, i + 1, j - 1);
            }
        for (long long j = gh - 1; j >= 0; --j)
            for (long long i = gw - 1; i >= 0; --i) {
                take(i, j, i + 1, j);
                take(i, j, i, j + 1);
                take(i, j, i + 1, j + 1);
                take(i, j, i - 1, j + 1);
            }
    }
    // Assigning an empty vector releases the memory before the next large array is allocated.
    // offer() and take() must not be called from here on.
    dist2 = std::vector<double>();
    perfPrintMillis("nearest-point field");

    // 14, 15. Each cell's position across the profile (or its height).
    const bool heights = qgetenv("HB_SWEEP_DISTANCE") == "0";
    // R, lo and hi are positions along the profile: the guide and both edges of the band. With the
    // guide at 50 and widths of 30 and 40 the band runs from 20 to 90.
    const double R = _reference / k, lo = R - distLeft, hi = R + distRight;
    const double depth = _depth;
    const bool corner = type == TypeSweepCorner;
    std::vector<float> positions;
    std::vector<double> grid;
    try {
        if (heights)
            grid.assign(cells, -1.0);
        else
            positions.assign(cells, 0.0f);
    } catch (const std::bad_alloc&) {
        return emptyResult();
    }
    // Started the wrong way round so that the first cell in the band sets both.
    double vmin = depth, vmax = 0;
    int processed = 0;
    for (long long j = 0; j < gh; ++j)
        for (long long i = 0; i < gw; ++i) {
            const size_t c = size_t(j) * size_t(gw) + size_t(i);
            const int q = nearest[c];
            double z = 0;
            if (q >= 0) {
                const PathSample& S = samples[size_t(q)];
                const V2 d = centre(i, j) - S.at;
                const double ld = d.length();
                if (ld >= 0.001) {
                    // Sine of the angle from v to the cell; its sign gives the side, and times ld
                    // it is the distance from the line along v.
                    auto side = [&](const V2& v) {
                        const double lv = v.length();
                        return lv > 0 ? cross(v, d) / (lv * ld) : 0.0;
                    };
                    double e = 0;
                    if (S.end) {
                        const double e1 = side(S.in), e2 = side(S.out);
                        // At an end the direction that the cell stands more nearly square to
                        // decides.
                        e = std::fabs(e1) > std::fabs(e2) ? e1 : e2;
                    } else {
                        e = side((S.in + S.out) * 0.5);
                    }
                    // A cell straight ahead of or behind the sample is on neither side and keeps z
                    // = 0.
                    if (std::fabs(e) >= 0.000001) {
                        double g = ld;
                        bool negative = e < 0;
                        if (S.end) {
                            // Past an open end only cells almost square to the path count, which
                            // cuts the band off straight instead of rounding it around the end
                            // point.
                            if (std::fabs(e) < 0.9999)
                                g = 0;
                        } else if (corner && std::fabs(S.turn) > cornerTurn) {
                            // The mitre: distance is measured to the lines of the two edges, not
                            // to the corner point. For edges (1, 0) and (0, 1) and a cell at (3,
                            // -4) the sines are 0.8 and 0.6, so g is 4 rather than 5. The rounded
                            // style keeps 5, which gives arcs.
                            g = ld * std::max(std::fabs(side(S.in)), std::fabs(side(S.out)));
                            // A positive turn puts the cell on the negative side whatever e says;
                            // otherwise the sign of e stands.
                            negative = S.turn > 0 ? true : e < 0;
                        }
                        z = negative && g != 0 ? -g : g;
                    }
                }
            }
            const double at = R + z;
            if (!heights)
                positions[c] = float(at);
            // Cells outside the band, or with z = 0, do not affect the depth range and keep their
            // starting -1 in the heights grid.
            if (z != 0 && lo <= at && at <= hi) {
                const double v = std::clamp(depth - profile.depthAt(at), 0.0, depth);
                if (heights)
                    grid[c] = std::max(1.0, v);
                vmin = std::min(vmin, v);
                vmax = std::max(vmax, v);
                ++processed;
            }
        }
    qDebug("minDepth = %f, maxDepth = %f, points processed = %d", vmin, vmax, processed);
    nearest = std::vector<int>();
    if (processed == 0)
        return emptyResult();

    if (!heights) {
        // 16. The profile table the pattern maps positions through.
        const int entries = tableEntries(lo, hi);
        std::vector<double> entry(static_cast<size_t>(entries));
        double tmin = DBL_MAX, tmax = -DBL_MAX;
        for (int i = 0; i < entries; ++i) {
            const double v = std::max(
                1.0, std::clamp(depth - profile.depthAt(lo + i * (hi - lo) / (entries - 1)), 0.0, depth));
            entry[size_t(i)] = v;
            tmin = std::min(tmin, v);
            tmax = std::max(tmax, v);
        }
        // Scales the table to 1..1048576. With a range of 50 to 150, an entry of 100 becomes 50 *
        // 1048575 / 100 + 1 = 524288.5. A flat profile uses r = 1, so every entry is 1.
        const double r = tmin < tmax ? tmax - tmin : 1;
        QList<float> list;
        list.reserve(entries);
        float top = 0;
        for (double v : entry) {
            const float f = float((v - tmin) * 1048575 / r + 1);
            list.append(f);
            top = std::max(top, f);
        }
        *pattern = Pattern::makeProfiled(QStringLiteral("Sweep"), w, h, positions.data(), level, list, float(lo),
                                         float(hi), int(top));
        qDebug("sweep: stored the profile position on a %d-unit grid (%lldx%lld) with a %d-entry profile table; the "
               "band edge and the profile now resolve per pixel",
               s, gw, gh, entries);
    } else {
        // 17. Heights, converted as the other fills convert theirs.
        std::vector<float> converted(cells);
        Surface::fix(grid.data(), int(gw), int(gh), 0, converted.data(), true);
        float top = 0;
        for (float v : converted)
            top = std::max(top, v);
        *pattern = Pattern::makeReduced(QStringLiteral("Sweep"), w, h, converted.data(), level, int(top));
    }
    // 18.
    _patternRise = board.unitsPerInch > 0 ? float((vmax - vmin) / board.unitsPerInch) : 0.0f;
    if (pattern->body)
        pattern->setRise(_patternRise);
    // Deepest reach below the full height: with depth 300 and a lowest value of 100 it is 200.
    _patternDepth = int(depth - vmin);
    regionChanged = false;
    return pattern;
}
