// The two-rail sweep: rungs between corresponding points of two rails carry
// the profile across the band; and its part of the surface record.
#include "shapes/SweepRailSurface.h"

#include "carving/Carving.h"
#include "core/Fio.h"
#include "core/PerfPrint.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "core/RowThreads.h"
#include "shapes/ShapeLimits.h"
#include "shapes/ZeroedGrid.h"

#include <QtDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

std::vector<QPointF> pointsOf(Carving* c)
{
    std::vector<QPointF> out;
    SmPath* path = c ? c->getSmPath() : nullptr;
    if (!path)
        return out;
    const long n = path->sampleCount();
    out.reserve(size_t(std::max(0L, n)));
    for (long i = 0; i < n; ++i) {
        double x = 0, y = 0;
        path->getPoint(i, x, y);
        if (std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e9 && std::fabs(y) < 1e9)
            out.emplace_back(x, y);
    }
    return out;
}

double length(const QPointF& d)
{
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

} // namespace

// Of its own kind from its making: a surface of type 0 is no surface to the
// carving record, which would leave a two-rail sweep the profile editor made
// out of the saved file, and to every test of a rail by its type.
SweepRailSurface::SweepRailSurface() : ProfileKind(TypeSweepRail) {}

bool SweepRailSurface::sameOwn(const SweepRailSurface& o) const
{
    return _rail == o._rail && _patternX == o._patternX && _patternY == o._patternY &&
           _reverseRail == o._reverseRail && _scaleZ == o._scaleZ && _railSpan == o._railSpan &&
           _referenceTop == o._referenceTop;
}

void SweepRailSurface::setSweepMate(SurfaceCarving* mate)
{
    _rail = Carving::fromSurfaceCarving(mate);
}

// ---- Record ----

bool SweepRailSurface::save(Fio* header, Fio* detail) const
{
    const bool built = pattern && pattern->body;
    unsigned extra = built ? 0 : FlagNotBuilt;
    if (!_rail)
        extra |= FlagNoSecondRail;
    bool body = false;
    if (!saveBase(header, detail, extra, &body))
        return false;
    if (!body)
        return true;
    if (!header->writeInt(_depth) || !header->writeFloat(double(_patternRise)) || !header->writeInt(_patternDepth) ||
        !header->writeInt(_patternX) || !header->writeInt(_patternY) || !header->writeByte(_reverseRail ? 1 : 0) ||
        !header->writeByte(_scaleZ ? 1 : 0) || !header->writeByte(static_cast<unsigned char>(_railSpan)) ||
        !header->writeByte(_referenceTop ? 1 : 0))
        return false;
    if (!writeCarvings(header, _profiles))
        return false;
    Carving* region = regionCarvingObject();
    if (!region) {
        // The record must carry the first rail.
        header->setError(QStringLiteral("A two-rail sweep without its first rail cannot be saved."));
        return false;
    }
    if (!region->save(header))
        return false;
    if (built && !pattern->save(header, nullptr))
        return false;
    return !_rail || _rail->save(header);
}

bool SweepRailSurface::readBody(Fio* fio, int version, int flags, QList<CarvingNode*>* taken)
{
    int depth = 0, patternDepth = 0, px = 0, py = 0, n = 0;
    double rise = 0;
    unsigned char reverse = 0, scale = 0, span = 0, top = 0;
    if (!fio->readInt(&depth) || !fio->readFloat(&rise) || !fio->readInt(&patternDepth) || !fio->readInt(&px) ||
        !fio->readInt(&py) || !fio->readByte(&reverse) || !fio->readByte(&scale))
        return false;
    if (version >= 4 && !fio->readByte(&span))
        return false;
    if (version >= 5 && !fio->readByte(&top))
        return false;
    if (!fio->readInt(&n))
        return false;
    QList<Carving*> profiles;
    Carving* region = nullptr;
    Pattern cached;
    if (!readSweepPart(fio, n, flags, &profiles, &region, &cached, taken))
        return false;
    Carving* rail = nullptr;
    if (!(flags & FlagNoSecondRail)) {
        rail = readCarving(fio, taken);
        if (!rail)
            return false;
    }
    _depth = depth;
    _patternRise = float(rise);
    _patternDepth = patternDepth;
    _patternX = px;
    _patternY = py;
    _reverseRail = reverse != 0;
    _scaleZ = scale != 0;
    _railSpan = span;
    _referenceTop = top != 0;
    if (n > 0)
        _profiles = profiles;
    if (!(flags & FlagNotBuilt))
        *pattern = cached;
    _regionCarv = region->surfaceCarving();
    _rail = rail;
    return true;
}

// ---- Fill ----

std::vector<QPointF> SweepRailSurface::densify(const std::vector<QPointF>& points)
{
    std::vector<QPointF> out;
    out.reserve(points.size() * 10);
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF p = points[i];
        if (i + 1 == points.size()) {
            for (int k = 0; k < 10; ++k)
                out.push_back(p);
            break;
        }
        const QPointF q = points[i + 1];
        if (p == q)
            continue;
        out.push_back(p);
        for (int k = 1; k <= 9; ++k)
            out.push_back((p * (10 - k) + q * k) / 10);
    }
    return out;
}

std::vector<std::pair<long, long>> SweepRailSurface::rungs(long j, long i)
{
    std::vector<std::pair<long, long>> out;
    if (i <= 0 || j <= 0)
        return out;
    double railScale = 1, regionScale = 1;
    if (i < j)
        railScale = double(i) / double(j);
    else
        regionScale = double(j) / double(i);
    const long N = std::max(i, j);
    out.reserve(size_t(N));
    for (long k = 0; k < N; ++k)
        out.emplace_back(std::min(j - 1, long(std::floor(k * regionScale))),
                         std::min(i - 1, long(std::floor(k * railScale))));
    return out;
}

std::vector<double> SweepRailSurface::profileTable(const std::vector<QPointF>& prof, double depth, double* minD,
                                                   double* maxD)
{
    *minD = depth;
    *maxD = 0;
    double pmin = DBL_MAX, pmax = -DBL_MAX;
    for (const QPointF& p : prof) {
        pmin = std::min(pmin, p.x());
        pmax = std::max(pmax, p.x());
    }
    const double span = (pmax - pmin) * 10 + 1;
    // A profile wider than 1.6 million units is no drawing; it is not tabulated.
    if (!(span >= 1) || span > double(1 << 24))
        return {};
    const long e = long(span);
    std::vector<double> table(size_t(e), 0.0);
    auto put = [&](const QPointF& b) {
        const double at = (b.x() - pmin) * 10;
        if (at < 0 || at >= double(e))
            return false;
        table[size_t(long(at))] = b.y();
        return true;
    };
    for (size_t n = 0; n < prof.size(); ++n) {
        const QPointF p = prof[n];
        const QPointF q = n + 1 < prof.size() ? prof[n + 1] : p;
        if (put(p)) {
            *minD = std::max(0.0, std::min(*minD, p.y()));
            *maxD = std::min(depth, std::max(*maxD, p.y()));
        }
        for (int s = 1; s <= 9; ++s)
            put((p * (10 - s) + q * s) / 10);
    }
    // 6. Gaps (a stored 0 counts as one) take their neighbours' line.
    {
        long last = -1;
        for (long n = 0; n < e; ++n) {
            if (table[size_t(n)] == 0)
                continue;
            const double from = last < 0 ? 0 : table[size_t(last)];
            for (long g = last + 1; g < n; ++g)
                table[size_t(g)] = from + (table[size_t(n)] - from) * double(g - last) / double(n - last);
            last = n;
        }
        if (last >= 0)
            for (long g = last + 1; g < e; ++g)
                table[size_t(g)] = table[size_t(last)];
    }

    return table;
}

Pattern* SweepRailSurface::fill(float, int, int, int* x, int* y)
{
    perfPrintMillis("starting new fill: initial position (%d, %d)", *x, *y);
    Carving* region = regionCarvingObject();
    const BoardFigures board = boardFigures();
    // A record may hold no profile or no second rail; a rail may have no points.
    SmPath* profilePath = firstProfile() ? firstProfile()->getSmPath() : nullptr;
    if (!region || !_rail || !profilePath)
        return emptyResult();
    // 1, 2. The rails, ten samples per point.
    const std::vector<QPointF> first = densify(pointsOf(region));
    std::vector<QPointF> second = densify(pointsOf(_rail));
    if (first.empty() || second.empty())
        return emptyResult();
    if (_reverseRail && second.size() >= 2)
        std::reverse(second.begin(), second.end());
    const long j = long(first.size()), i = long(second.size());
    // 3.
    const double railScale = i < j ? double(i) / double(j) : 1;
    const double regionScale = i < j ? 1 : double(j) / double(i);
    qDebug("railPathScale = %f, regionPathScale = %f", railScale, regionScale);
    const std::vector<std::pair<long, long>> rung = rungs(j, i);
    const long N = long(rung.size());

    // 4. The grid over both rails, one cell per board unit.
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    for (const std::vector<QPointF>* rail : {&first, const_cast<const std::vector<QPointF>*>(&second)})
        for (const QPointF& p : *rail) {
            x0 = std::min(x0, p.x());
            y0 = std::min(y0, p.y());
            x1 = std::max(x1, p.x());
            y1 = std::max(y1, p.y());
        }
    const double xmin = std::floor(x0), ymin = std::floor(y0);
    const long long cols = (long long)(std::ceil(x1) - xmin) + 1, rows = (long long)(std::ceil(y1) - ymin) + 1;
    if (!ShapeLimits::fits(cols, rows))
        return emptyResult();

    // 5. The profile table, one entry per 0.1 unit, in board units.
    const double k = board.k();
    std::vector<QPointF> prof;
    for (long p = 0; p < profilePath->sampleCount(); ++p) {
        double px = 0, py = 0;
        profilePath->getPoint(p, px, py);
        if (std::isfinite(px) && std::isfinite(py))
            prof.emplace_back(px / k, py / k);
    }
    if (prof.empty())
        return emptyResult();
    const double depth = _depth;
    double minD = depth, maxD = 0;
    const std::vector<double> table = profileTable(prof, depth, &minD, &maxD);
    if (table.empty())
        return emptyResult();
    const long e = long(table.size());
    qDebug("Profile: minDepth = %f, maxDepth = %f", minD, maxD);

    // 7. The reference rung length of the depth scaling.
    auto rungLength = [&](long a, long b) { return length(second[size_t(b)] - first[size_t(a)]); };
    double G = 0;
    if (_scaleZ) {
        if (_railSpan == 1) {
            G = 10 * rungLength(rung[0].first, rung[0].second);
        } else if (_railSpan == 2) {
            const long a = std::clamp(long(std::floor(regionScale * N - 1)), 0L, j - 1);
            const long b = std::clamp(long(std::floor(railScale * N - 1)), 0L, i - 1);
            G = 10 * rungLength(a, b);
        } else {
            for (const auto& r : rung)
                G = std::max(G, 10 * rungLength(r.first, r.second));
        }
    }

    // 8. Each rung lays the profile along itself.
    const size_t cells = size_t(cols) * size_t(rows);
    ZeroedGrid<double> sum(cells);
    ZeroedGrid<int> count(cells);
    if (sum.empty() || count.empty()) {
        qWarning("SweepRailSurface::fill: no memory for a %lld x %lld grid", cols, rows);
        return emptyResult();
    }
    // The smoothed rung lengths run along the rungs in order.
    std::vector<double> smoothed(static_cast<size_t>(N));
    {
        double smooth = 0;
        for (long r = 0; r < N; ++r) {
            const QPointF d = second[size_t(rung[size_t(r)].second)] - first[size_t(rung[size_t(r)].first)];
            const double tenth = 10 * length(d);
            smooth = r == 0 ? tenth : 0.1 * tenth + 0.9 * smooth;
            smoothed[size_t(r)] = smooth;
        }
    }
    // A rung's steps are a tenth of a unit apart, so many fall in one cell
    // and between the same two table entries: each such run of steps is laid
    // at once, its heights summed in closed form (along a run the depth is
    // linear in the step). Cells, table entries and runs follow the steps'
    // own arithmetic, so every step lands where the stepwise walk puts it.
    // Bands of rows run on threads; a band takes, rung by rung, the steps
    // that fall in its rows, so each cell sums its rungs in rung order.
    // Rails that run side by side give runs of rungs that differ only by a
    // fraction of a column: such a rung lays what the one before it laid, and
    // the runs kept from that one are laid again (the same additions in the
    // same order).
    struct Laid {
        size_t cell;
        double sum;
        int count;
    };
    RowThreads::run(int(rows), cols * rows * 8, [&](int rowFirst, int rowLast) {
        std::vector<Laid> laid;
        bool haveLast = false;
        double lastKey[5] = {0, 0, 0, 0, 0};
        long long lastColumn = 0;
        // The repeats of the last rung not laid yet: a cell takes its runs of
        // one rung, then of the next, as the rungs come.
        long repeats = 0;
        auto layRepeats = [&]() {
            for (size_t g = 0; g < laid.size();) {
                size_t h = g + 1;
                while (h < laid.size() && laid[h].cell == laid[g].cell)
                    ++h;
                double& cellSum = sum[laid[g].cell];
                int added = 0;
                for (long k = 0; k < repeats; ++k)
                    for (size_t i = g; i < h; ++i) {
                        cellSum += laid[i].sum;
                        added += laid[i].count;
                    }
                count[laid[g].cell] += added;
                g = h;
            }
            repeats = 0;
        };
        for (long r = 0; r < N; ++r) {
            const QPointF a = first[size_t(rung[size_t(r)].first)];
            const QPointF d = second[size_t(rung[size_t(r)].second)] - a;
            const double s = smoothed[size_t(r)];
            const long steps = long(s);
            if (steps <= 0)
                continue;
            // What the rung's runs depend on: the start, the step and the
            // length; a rung with no step across keeps one column throughout,
            // and its runs in another column are the same runs moved over.
            const bool vertical = d.x() == 0;
            const long long column = vertical ? (long long)(a.x() - xmin) : 0;
            const double key[5] = {vertical ? 0.0 : a.x(), a.y(), d.x(), d.y(), s};
            if (haveLast && std::equal(key, key + 5, lastKey)) {
                if (!vertical || column == lastColumn) {
                    ++repeats;
                    continue;
                }
                if (column >= 0 && column < cols && lastColumn >= 0 && lastColumn < cols) {
                    layRepeats();
                    for (Laid& run : laid)
                        run.cell = size_t((long long)run.cell + (column - lastColumn));
                    lastColumn = column;
                    repeats = 1;
                    continue;
                }
            }
            layRepeats();
            std::copy(key, key + 5, lastKey);
            lastColumn = column;
            haveLast = true;
            laid.clear();
            // A zero reference length leaves the depth unscaled.
            const double f = G > 0 ? s / G : 1;
            auto colOf = [&](long l) { return (long long)(d.x() * double(l) / s + a.x() - xmin); };
            auto rowOf = [&](long l) { return (long long)(double(l) * d.y() / s + a.y() - ymin); };
            auto indexOf = [&](long l) { return std::min(long(double(e) * double(l) / s), e - 1); };
            // The rows grow (or shrink) with the step: the band's steps are
            // one range, found by bisection.
            const bool down = d.y() >= 0;
            auto before = [&](long l) {
                const long long row = rowOf(l);
                return down ? row < rowFirst : row >= rowLast;
            };
            auto beyond = [&](long l) {
                const long long row = rowOf(l);
                return down ? row >= rowLast : row < rowFirst;
            };
            auto firstWhere = [&](auto&& test) {
                long lo = 0, hi = steps;
                while (lo < hi) {
                    const long mid = lo + (hi - lo) / 2;
                    if (test(mid))
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                return lo;
            };
            const long from = firstWhere([&](long l) { return !before(l); });
            const long to = firstWhere([&](long l) { return beyond(l); });
            // Where the step's unit changes, guessed from the inverse of
            // start + delta * step / s (the exact step is checked below).
            auto guessFor = [&](long l, double start, double delta, long long now) {
                if (delta == 0)
                    return to;
                const double edge = delta > 0 ? double(now + 1) : double(now);
                const double at = (edge - start) * s / delta;
                if (!(at < double(to)))
                    return to;
                if (at <= double(l + 1))
                    return l + 1;
                const long whole = long(at);
                return double(whole) < at ? whole + 1 : whole;
            };
            struct Place {
                long long col;
                long long row;
                long index;
                bool operator==(const Place& o) const { return col == o.col && row == o.row && index == o.index; }
            };
            // A vertical rung keeps its column; the last table entry holds to the end.
            const bool fixedColumn = d.x() == 0;
            Place here = from < to ? Place{colOf(from), rowOf(from), indexOf(from)} : Place{};
            auto placeOf = [&](long l) {
                return Place{fixedColumn ? here.col : colOf(l), rowOf(l), here.index == e - 1 ? e - 1 : indexOf(l)};
            };
            for (long l = from; l < to;) {
                const long long col = here.col, row = here.row;
                const long index = here.index;
                long end = std::min(guessFor(l, a.x() - xmin, d.x(), col), guessFor(l, a.y() - ymin, d.y(), row));
                if (index < e - 1)
                    end = std::min(end, guessFor(l, 0, double(e), index));
                // The run ends at the first step whose cell or table entry differs.
                while (end > l + 1 && !(placeOf(end - 1) == here))
                    --end;
                Place next{};
                while (end < to && (next = placeOf(end)) == here)
                    ++end;
                if (col >= 0 && row >= 0 && col < cols && row < rows) {
                    const long next = std::min(index + 1, e - 1);
                    const double z1 = std::clamp(table[size_t(index)], 0.0, depth);
                    const double z2 = std::clamp(table[size_t(next)], 0.0, depth);
                    const double n = double(end - l);
                    // The sum of t = e * step / s - index over the run.
                    const double steps2 = (double(l) + double(end - 1)) * n / 2;
                    const double tSum = double(e) * steps2 / s - n * double(index);
                    const double cSum = n * z1 + (z2 - z1) * tSum;
                    double wSum = 0;
                    if (!_scaleZ)
                        wSum = n * maxD - cSum;
                    else if (_referenceTop)
                        wSum = n * maxD - (cSum - n * minD) * f;
                    else
                        wSum = (n * maxD - cSum) * f;
                    wSum += 0.1 * n;
                    const size_t cell = size_t(row) * size_t(cols) + size_t(col);
                    sum[cell] += wSum;
                    count[cell] += int(end - l);
                    laid.push_back(Laid{cell, wSum, int(end - l)});
                }
                here = next;
                l = end;
            }
        }
        layRepeats();
    });
    // 9. Means, bands of rows on threads.
    struct Band {
        double minZ = DBL_MAX;
        double maxZ = 0;
        float minH = FLT_MAX;
        float maxH = 0;
    };
    std::vector<Band> bands(static_cast<size_t>(rows));
    RowThreads::run(int(rows), cols * rows, [&](int rowFirst, int rowLast) {
        Band& band = bands[size_t(rowFirst)];
        for (size_t c = size_t(rowFirst) * size_t(cols); c < size_t(rowLast) * size_t(cols); ++c)
            if (count[c] > 0) {
                sum[c] /= count[c];
                band.minZ = std::min(band.minZ, sum[c]);
                band.maxZ = std::max(band.maxZ, sum[c]);
            }
    });
    double minZ = DBL_MAX, maxZ = 0;
    for (const Band& band : bands) {
        minZ = std::min(minZ, band.minZ);
        maxZ = std::max(maxZ, band.maxZ);
    }
    qDebug("minZ = %f, maxZ = %f", minZ, maxZ);
    count.release();
    // 10, 11. Heights; equal means (a flat band) carve their cells at the
    // lowest relief. The step: the render step, or the detail step unless
    // decoupling is off.
    const double factor = maxZ > minZ ? 1048575.0 / (maxZ - minZ) : 0.0;
    int step = board.step;
    if (!qEnvironmentVariableIsSet("HB_NO_DECOUPLE"))
        step = std::max(step, board.detailStep);
    *pattern = patternOfRows(QStringLiteral("SweepRail"), int(cols), int(rows), ShapeLimits::level(step),
                             [&](int r, float* out) {
                                 Band& band = bands[size_t(r)];
                                 const double* in = sum.data() + size_t(r) * size_t(cols);
                                 band.minH = FLT_MAX;
                                 band.maxH = 0;
                                 for (long long c = 0; c < cols; ++c) {
                                     const float v = in[c] == 0 ? 0.0f : float((in[c] - minZ) * factor + 1);
                                     out[c] = v;
                                     band.maxH = std::max(band.maxH, v);
                                     band.minH = std::min(band.minH, v);
                                 }
                             });
    float pmaxH = 0, pminH = FLT_MAX;
    for (const Band& band : bands) {
        pmaxH = std::max(pmaxH, band.maxH);
        pminH = std::min(pminH, band.minH);
    }
    sum.release();
    qDebug("patternMin = %f, patternMax = %f", double(pminH), double(pmaxH));
    qDebug("minDepth = %f, maxDepth = %f", minD, maxD);
    // 12.
    _patternRise = board.unitsPerInch > 0 ? float((maxD - minD) / board.unitsPerInch) : 0.0f;
    if (pattern->body)
        pattern->setRise(_patternRise);
    _patternDepth = int(maxD);
    qDebug("_patternRise = %f, _patternDepth = %d", double(_patternRise), _patternDepth);
    _patternX = int(xmin);
    _patternY = int(ymin);
    *x = _patternX;
    *y = _patternY;
    regionChanged = false;
    perfPrintMillis("finished new fill");
    return pattern;
}
