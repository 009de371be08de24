// The points of a piece's tool paths: how deep they go, how they are packed
// into an operation's float block, the reduction of a block and the cap on
// the machine's point rate.
#include "compiler/Piece.h"

#include "compiler/CompileSwitches.h"
#include "compiler/PointReduce.h"
#include "core/BestEncoding.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "machine/stream/ProjectWriter.h"
#include "core/JobShare.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstring>

// Totals over all calls of _reducePoints in the process, whichever piece made them; atomic, so
// that calls on different threads can add to them without a lock.
std::atomic<qint64> Piece::_reduceMs{0};
std::atomic<qint64> Piece::_reducePts{0};
std::atomic<qint64> Piece::_reduceCalls{0};
std::atomic<qint64> Piece::_reduceRestNs{0};

namespace {

// One turn of the fourth axis, in inches.
constexpr double FourthAxisTurn = 18.84955592153876;
// Applied by _writePoints only where it scales the velocity; a scale of exactly 1 lets the point's
// own velocity through uncapped.
constexpr float MaxFourthAxisVelocity = 9.0f;
// Fewest points a thread writes when a long list is shared out.
constexpr qsizetype SharedWritePoints = 8192;

bool secondFormatAllowed()
{
    return CompileSwitches::get().pointFormatV2;
}

bool rateCapOff()
{
    return CompileSwitches::get().noRateCap;
}

// Writes v at byte offset at and moves at on by four, so successive calls lay a point's floats
// side by side. It checks no bounds: the block must already be long enough.
void put(char* block, qsizetype& at, float v)
{
    // Little-endian floats, as the stream stores them.
    quint32 w;
    // Copying the bits into an integer lets the shifts below give the low byte first whatever the
    // byte order of the host.
    std::memcpy(&w, &v, sizeof w);
    char* d = block + at;
    d[0] = char(w & 0xff);
    d[1] = char((w >> 8) & 0xff);
    d[2] = char((w >> 16) & 0xff);
    d[3] = char((w >> 24) & 0xff);
    at += 4;
}

} // namespace

// The search starts from 0, so an empty list, or one that stays above the surface with negative
// depths, gives 0.
HB_BEST_ENCODING_CLONES double Piece::_deepest(const QList<VelPoint>& points)
{
    double deepest = 0;
    for (const VelPoint& p : points)
        deepest = std::max(deepest, p.z);
    return deepest;
}

// Callers set skip when z does not hold a depth in inches, as for a laser raster in the first
// format, whose z is a share of the pass.
void Piece::_noteDepth(const QList<VelPoint>& points, bool skip)
{
    if (!skip)
        _noteDepth(_deepest(points));
}

// Works without a current bit entry too; the line then shows "?" for the name.
void Piece::_noteDepth(double deepest)
{
    _raiseDepth(deepest);
    _logLine(_depthLine(currentBitEntry ? currentBitEntry->bit : nullptr, deepest));
}

void Piece::_raiseDepth(double deepest)
{
    maxZ = std::max(maxZ, int(std::ceil(upi * deepest)));
    if (writer)
        writer->noteBitMaxZ(float(deepest));
}

QString Piece::_depthLine(const Bit* bit, double deepest)
{
    // Formatted once per thread for the name and depth it last had: the
    // plans of a board's outlines mostly repeat both.
    thread_local struct {
        bool set = false, named = false;
        QString name;
        double deepest = 0;
        QString text;
    } memo;
    const bool named = bit != nullptr;
    // The depth is compared by its bits, so a NaN matches itself and the text is not formatted
    // again, while 0 and -0, which print differently, count as different.
    if (!memo.set || memo.named != named || (named && memo.name != bit->description.name) ||
        std::memcmp(&memo.deepest, &deepest, sizeof deepest) != 0) {
        memo.text = QString::asprintf("bit depth: \"%s\" asked for %.3f in",
                                      bit ? qPrintable(bit->description.name) : "?", deepest);
        memo.set = true;
        memo.named = named;
        memo.name = named ? bit->description.name : QString();
        memo.deepest = deepest;
    }
    return memo.text;
}

// While _gatherTurnLines is set, lines are collected instead of printed.
void Piece::_logLine(const QString& line)
{
    if (!_gatherTurnLines) {
        // Lines held from a gathered stretch go out before this one, so the log keeps the order in
        // which the lines were made.
        _heldLines.flush();
        qDebug("%s", qUtf8Printable(line));
        return;
    }
    _heldLines.add(line.toUtf8());
}

// Prints what _logLine has collected; an ungathered _logLine does the same before its own line.
void Piece::_flushTurnLines()
{
    _heldLines.flush();
}

// The second format needs the switch, a board that takes it, and something extra to carry: a
// laser's power or the fourth axis. Without the last, the four floats of the first format are
// enough.
bool Piece::useV2PointFormat(bool laser, bool wAxis) const
{
    return secondFormatAllowed() && board && board->isTarvish2() && (laser || wAxis);
}

// The stride that packing, reduction and audit must agree on. The first format has 4 floats in
// every case; the second has 5 for a laser or for the fourth axis, and 6 for both.
int Piece::floatsPerPoint(bool formatV2, bool wAxis, bool laser)
{
    return formatV2 ? 4 + (wAxis ? 1 : 0) + (laser ? 1 : 0) : 4;
}

// Turns points into the packed floats of one of the two formats. The shifts matter only for a
// laser with a board; other tools get their coordinates unchanged.
QByteArray Piece::_writePoints(const QList<VelPoint>& points, bool formatV2, bool wAxis, bool laser,
                               double laserXShift, double laserYShift, int threads) const
{
    double xShift = 0, yShift = 0, scale = 1;
    if (laser) {
        xShift = board ? laserXShift : 0;
        // On the fourth axis the y shift is left at 0 and the velocity is scaled by turn over face
        // length: a 12 in face gives 18.85 / 12 = 1.57, so 3 in/s becomes 4.71, and 6 in/s would
        // be 9.42 and is held to 9. Without a board the length is 0 and the scale stays 1.
        if (wAxis || !board) {
            const double length = board && upi > 0 ? double(board->faceHeightUnits(0)) / upi : 0;
            if (board && length > 0 && FourthAxisTurn / length > 0)
                scale = FourthAxisTurn / length;
        } else {
            yShift = laserYShift;
        }
    }
    const int per = floatsPerPoint(formatV2, wAxis, laser);
    // The storage starts uninitialized, so the writes per point below must come to exactly per
    // floats in each format; a float added there needs the same change in floatsPerPoint.
    QByteArray block(points.size() * per * 4, Qt::Uninitialized);
    // The block's own storage, taken once (each data() call checks whether it
    // is shared).
    char* const to = block.data();
    const VelPoint* const from = points.constData();
    // Points first to last - 1, each to its own place in the block.
    auto write = [&](qsizetype first, qsizetype last) HB_IN_CLONE {
        qsizetype at = first * per * 4;
        for (qsizetype i = first; i < last; ++i) {
            const VelPoint& p = from[i];
            const float v =
                scale == 1 ? float(p.velocity) : std::min(float(scale * p.velocity), MaxFourthAxisVelocity);
            // With the fourth axis the travel along y becomes the leading w float, and the linear
            // y that follows x is held at 0.
            if (formatV2 && wAxis) {
                put(to, at, float(p.y));
                put(to, at, float(p.x + xShift));
                put(to, at, 0.0f);
            } else {
                put(to, at, float(p.x + xShift));
                put(to, at, float(p.y + yShift));
            }
            put(to, at, float(p.z));
            if (formatV2 && laser)
                put(to, at, float(p.power));
            // The velocity closes the point in both formats, with a second-format laser's power
            // just before it. _capPointRate and _auditPoints find them by counting back from the
            // stride.
            put(to, at, v);
        }
    };
    const qsizetype n = points.size();
    // One part for each full 8192 points, up to the threads given: 20000 points make 2 parts even
    // with 4 threads, and fewer than 16384 are written on the calling thread.
    const int parts = int(std::clamp<qsizetype>(n / SharedWritePoints, 1, std::max(1, threads)));
    if (parts <= 1)
        inBestEncoding([&]() HB_IN_CLONE { write(0, n); });
    else
        JobShare::run(parts, parts, JobShare::Helpers::Pool, [&](int k) {
            // The end of part k is the start of part k + 1, so the parts cover the list without
            // gap or overlap and write to separate bytes: 20000 points in 2 parts are 0 to 9999
            // and 10000 to 19999.
            inBestEncoding([&]() HB_IN_CLONE { write(n * k / parts, n * (k + 1) / parts); });
        });
    return block;
}

// Cuts the block into at most threads chunks, hands them to the reducer as separate lists and
// joins the results in order. The chunk count therefore decides where the path is divided.
// stretches has an effect only when there is a single chunk.
QByteArray Piece::_reducePoints(const QByteArray& block, int threads, int stride, int dims, double tolerance,
                                int stretches)
{
    threads = std::max(1, threads);
    // Only whole points count; floats left over at the end are dropped, and a stride of 0 gives an
    // empty result rather than a division by zero.
    const int n = stride > 0 ? int(block.size() / 4) / stride : 0;
    if (n <= 0)
        return {};
    QElapsedTimer timer;
    timer.start();
    // The floats of the block, read in place when it is aligned for them
    // (a byte array's own storage always is), else from an aligned copy.
    const float* floats = reinterpret_cast<const float*>(block.constData());
    // Declared outside the branch because the chunks point into it until they have been reduced.
    std::vector<float> copy;
    if (reinterpret_cast<quintptr>(floats) % alignof(float) != 0) {
        copy.resize(size_t(n) * stride);
        std::memcpy(copy.data(), block.constData(), copy.size() * sizeof(float));
        floats = copy.data();
    }
    // Rounded up, so the last chunk is the short one: 10 points on 4 threads make chunks of 3, 3,
    // 3 and 1. Few points can make fewer chunks than threads, as 5 on 4 threads make 2, 2 and 1.
    const int per = (n + threads - 1) / threads;
    std::vector<GDataType> chunks;
    int first = 0;
    while (first < n && int(chunks.size()) < threads) {
        const int remaining = n - first;
        const int take = int(chunks.size()) == threads - 1 || remaining < per ? remaining : per;
        GDataType g;
        // A view and not a copy: the floats must stay in place and unchanged until the reduction
        // is done.
        g.view = floats + size_t(first) * stride;
        g.count = take * stride;
        g.stride = stride;
        g.dims = dims;
        g.tolerance = tolerance;
        chunks.push_back(g);
        first += take;
    }
    // The reduced chunks are joined straight into the block returned, in
    // chunk order: one copy, into storage sized once.
    std::vector<GDataType> parts = chunks.size() == 1 && stretches > 1
                                       ? std::vector<GDataType>{reduceShared(chunks.front(), stretches)}
                                       : reduceEach(chunks);
    qsizetype floatsKept = 0;
    for (const GDataType& r : parts)
        floatsKept += r.count;
    QByteArray reduced(floatsKept * 4, Qt::Uninitialized);
    char* to = reduced.data();
    for (const GDataType& r : parts) {
        if (r.count > 0)
            std::memcpy(to, r.data(), size_t(r.count) * 4);
        to += qsizetype(r.count) * 4;
    }
    // Must follow the copying above, which still reads the parts' data.
    recycleReduced(parts);
    const qint64 ns = timer.nsecsElapsed();
    const qint64 ms = ns / 1000000;
    addElapsed(_reduceMs, _reduceRestNs, ns);
    _reducePts += n;
    ++_reduceCalls;
    if (ms > 50 && CompileSwitches::get().compilePhases)
        qDebug("  REDUCE %6lld ms  %9d pts  threads=%d  stride=%d", static_cast<long long>(ms), n, threads, stride);
    return reduced;
}

// Works in place in two steps: points nearly on top of the last kept one are dropped, then moves
// that would use up points faster than the machine takes them are slowed. Returns the bytes still
// in use, to which the caller shortens the block. With the cap switched off neither step runs.
int Piece::_capPointRate(float* data, int bytes, int stride, bool formatV2, bool wAxis, bool laser, int& merged,
                         int& slowed)
{
    merged = slowed = 0;
    if (stride < 4 || !data || rateCapOff())
        return bytes;
    const int n = bytes / (stride * 4);
    if (n < 2)
        return bytes;
    // The coordinates a move covers: x, y, z, and on the fourth axis w, x, z
    // (the y float is always 0 there).
    const bool fourth = formatV2 && wAxis;
    auto dist = [&](const float* a, const float* b) {
        double s = 0;
        for (int k = 0; k < (fourth ? 4 : 3); ++k) {
            const double d = double(b[k]) - a[k];
            s += d * d;
        }
        return std::sqrt(s);
    };
    // A laser point's power (second format) must survive a merge.
    const int powerAt = formatV2 && laser ? stride - 2 : -1;
    // The first point stays. Each later one is measured against the last point kept, not the one
    // just before it, so small steps add up: with steps of 0.0003 in, the first is dropped and the
    // second, now 0.0006 in away, is kept.
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        const float* p = data + size_t(i) * stride;
        const float* last = data + size_t(kept - 1) * stride;
        const bool samePower = powerAt < 0 || p[powerAt] == last[powerAt];
        // The last point is never merged, so the path still ends where it did.
        if (i < n - 1 && samePower && dist(last, p) < 0.0005) {
            ++merged;
            continue;
        }
        if (kept != i)
            std::memmove(data + size_t(kept) * stride, p, size_t(stride) * sizeof(float));
        ++kept;
    }
    // This runs after the merge, because dropping points changes the distances on which the rate
    // depends.
    const double limit = Bit::maxPointsPerSec();
    for (int i = 1; i < kept; ++i) {
        float* p = data + size_t(i) * stride;
        const double L = dist(p - stride, p);
        float& v = p[stride - 1];
        // A point's velocity belongs to the move that ends at it, so v / L is points per second.
        // With a limit of 1000, a move of 0.002 in at 3 in/s asks for 1500, and v becomes 0.002 *
        // 1000 * 0.999 = 1.998. The factor keeps rounding to float from landing just over the
        // limit.
        if (L > 0 && v > 0 && v / L > limit) {
            v = float(L * limit * 0.999);
            ++slowed;
        }
    }
    return kept * stride * 4;
}

namespace {

// Numbers the dump files; atomic, so two threads dumping at once get different names.
int dumpCounter()
{
    static std::atomic<int> counter{0};
    return counter++;
}

} // namespace

// The form for a block packed in its turn: it logs the counts and audits the result itself. Plans
// made ahead carry the counts with them, and generateRaster does those two steps later.
QByteArray Piece::_packPoints(const QByteArray& block, const char* rawTag, const char* tag, int threads, int stride,
                              bool formatV2, bool wAxis, bool laser, double tolerance)
{
    int merged = 0, slowed = 0;
    QByteArray reduced =
        _packPointsCounted(block, rawTag, threads, stride, formatV2, wAxis, laser, tolerance, merged, slowed);
    _notePacked(tag, merged, slowed);
    _auditPoints(tag, reduced, stride, formatV2, wAxis);
    return reduced;
}

void Piece::_notePacked(const char* tag, int merged, int slowed)
{
    if (merged || slowed)
        _logLine(_packedLine(tag, merged, slowed));
}

QString Piece::_packedLine(const char* tag, int merged, int slowed)
{
    if (!merged && !slowed)
        return {};
    // Formatted once per thread for the values it last had, as _depthLine.
    thread_local struct {
        bool set = false;
        QByteArray tag;
        int merged = 0, slowed = 0;
        double rate = 0;
        QString text;
    } memo;
    const double rate = Bit::maxPointsPerSec();
    // The tag is compared by its text, not its pointer, and the memo holds its own copy, so the
    // caller's string need not outlive the call.
    if (!memo.set || memo.tag != tag || memo.merged != merged || memo.slowed != slowed ||
        std::memcmp(&memo.rate, &rate, sizeof rate) != 0) {
        memo.text = QString::asprintf(
            "%s: merged %d near-duplicate point(s), slowed %d segment(s) to hold %g points/sec", tag, merged, slowed,
            rate);
        memo.set = true;
        memo.tag = tag;
        memo.merged = merged;
        memo.slowed = slowed;
        memo.rate = rate;
    }
    return memo.text;
}

// Gives the counts back instead of logging them, so a caller can report them at another time. The
// reduction comes before the rate cap, so that the cap judges the spacing of the points that
// really remain.
QByteArray Piece::_packPointsCounted(const QByteArray& block, const char* rawTag, int threads, int stride,
                                     bool formatV2, bool wAxis, bool laser, double tolerance, int& merged,
                                     int& slowed, int stretches)
{
    _auditPoints(rawTag, block, stride, formatV2, wAxis);
    QByteArray reduced =
        _reducePoints(block, threads, stride, 3 + (formatV2 && wAxis ? 1 : 0), tolerance, stretches);
    merged = slowed = 0;
    reduced.truncate(_capPointRate(reinterpret_cast<float*>(reduced.data()), int(reduced.size()), stride, formatV2,
                                   wAxis, laser, merged, slowed));
    return reduced;
}

// Measures a block and changes nothing in it. It costs next to nothing unless the audit or the
// dump is switched on, and blocks of two points or fewer are passed over.
void Piece::_auditPoints(const char* tag, const QByteArray& block, int stride, bool formatV2, bool wAxis)
{
    const bool audit = CompileSwitches::get().pointAudit;
    const bool dump = CompileSwitches::get().pointDump;
    if ((!audit && !dump) || stride < 4)
        return;
    const int n = int(block.size() / (stride * 4));
    if (n <= 2)
        return;
    std::vector<float> f(size_t(n) * stride);
    std::memcpy(f.data(), block.constData(), f.size() * 4);
    const int o = formatV2 && wAxis ? 1 : 0;
    auto X = [&](int i) { return double(f[size_t(i) * stride + o]); };
    auto Y = [&](int i) { return double(f[size_t(i) * stride + o + 1]); };
    auto Z = [&](int i) { return double(f[size_t(i) * stride + o + 2]); };
    auto V = [&](int i) { return double(f[size_t(i) * stride + stride - 1]); };

    if (dump) {
        const QString name = QStringLiteral("%1_%2_%3.xyz")
                                 .arg(qEnvironmentVariable("HB_POINT_DUMP"))
                                 .arg(dumpCounter(), 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(tag));
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream out(&file);
            for (int i = 0; i < n; ++i)
                out << QString::asprintf("%.9g %.9g %.9g %.9g\n", X(i), Y(i), Z(i), V(i));
        }
    }
    if (!audit)
        return;

    const double limit = Bit::maxPointsPerSec();
    double length = 0, minStep = 1e30, maxRate = 0, maxVel = 0;
    double x0 = X(0), x1 = X(0), y0 = Y(0), y1 = Y(0);
    std::vector<double> rates;
    int over = 0, steps = 0;
    int reversals = 0, shortRunReversals = 0, cuttingPts = 0, lastSign = 0, runLength = 0;
    std::vector<int> reversalAt;
    // The time at which each point is reached, summed over the moves at the velocity of their end
    // points. A velocity of 0 counts as 1e-6, which avoids a division by zero and shows up as a
    // very long move.
    std::vector<double> t(size_t(n), 0.0);
    double turnSum = 0;
    int turns = 0, sharp = 0, doubled = 0;
    double pdx = 0, pdy = 0, pdz = 0;
    bool havePrevious = false;
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, X(i));
        x1 = std::max(x1, X(i));
        y0 = std::min(y0, Y(i));
        y1 = std::max(y1, Y(i));
        maxVel = std::max(maxVel, V(i));
        if (i == 0)
            continue;
        const double dx = X(i) - X(i - 1), dy = Y(i) - Y(i - 1), dz = Z(i) - Z(i - 1);
        const double len3 = std::sqrt(dx * dx + dy * dy + dz * dz);
        t[size_t(i)] = t[size_t(i - 1)] + len3 / (V(i) > 0 ? V(i) : 1e-6);
        const double xy = std::hypot(dx, dy);
        const bool cutting = Z(i) > 0 && Z(i - 1) > 0;
        if (cutting) {
            ++cuttingPts;
            // Moves with no change in x leave the last direction standing, so a step purely along
            // y neither ends a run nor counts as a reversal. For dx of +, +, 0, - there is one
            // reversal, after a run of 2.
            const int sign = dx > 0 ? 1 : dx < 0 ? -1 : 0;
            if (sign != 0) {
                if (lastSign != 0 && sign != lastSign) {
                    ++reversals;
                    reversalAt.push_back(i);
                    if (runLength <= 2)
                        ++shortRunReversals;
                    runLength = 0;
                }
                lastSign = sign;
                ++runLength;
            }
            if (len3 > 0) {
                if (havePrevious) {
                    // The previous direction is already of unit length, so dividing by len3 gives
                    // the cosine of the turn. Rounding can push it just past 1, where acos would
                    // give NaN, hence the clamp.
                    const double dot = (dx * pdx + dy * pdy + dz * pdz) / len3;
                    const double angle = std::acos(std::clamp(dot, -1.0, 1.0)) * 180.0 / M_PI;
                    turnSum += angle;
                    ++turns;
                    sharp += angle > 60;
                    doubled += angle > 150;
                }
                pdx = dx / len3;
                pdy = dy / len3;
                pdz = dz / len3;
                havePrevious = true;
            }
        }
        // Moves straight up or down have no spacing in the plane and stay out of the rates; for
        // the others len3 is above 0, so the division below holds.
        if (xy <= 0)
            continue;
        ++steps;
        length += xy;
        minStep = std::min(minStep, xy);
        const double rate = V(i) / len3;
        rates.push_back(rate);
        maxRate = std::max(maxRate, rate);
        over += rate > limit;
    }
    std::sort(rates.begin(), rates.end());
    const double median = rates.empty() ? 0 : rates[rates.size() / 2];
    const double p99 = rates.empty() ? 0 : rates[std::min(rates.size() - 1, size_t(0.99 * double(rates.size())))];
    // The densest windows of cutting time.
    auto densest = [&](double window, int* start) {
        int best = 0, j = 0;
        for (int i = 0; i < n; ++i) {
            // The times never decrease, so j only moves forward and one walk through the points
            // finds the fullest window.
            while (t[size_t(i)] - t[size_t(j)] > window)
                ++j;
            if (i - j + 1 > best) {
                best = i - j + 1;
                *start = j;
            }
        }
        return best;
    };
    int secondStart = 0, tenthStart = 0;
    const int second = densest(1.0, &secondStart);
    const int tenth = densest(0.1, &tenthStart);

    qDebug("POINT AUDIT %-12s %7d pts, %8.2f in, spacing min %.5f mean %.5f in", tag, n, length,
           steps ? minStep : 0.0, steps ? length / steps : 0.0);
    qDebug("   bbox x %.3f..%.3f  y %.3f..%.3f in", x0, x1, y0, y1);
    qDebug("   rate: median %6.0f  p99 %6.0f  max %7.0f pts/sec  (limit %.0f) -- %d of %d segments OVER (%.1f%%)",
           median, p99, maxRate, limit, over, steps, steps ? 100.0 * over / steps : 0.0);
    qDebug("   max vel %.2f in/s;  X reverses %d times over %d cutting pts (%.1f%%), %d of those after a run of <=2 pts",
           maxVel, reversals, cuttingPts, cuttingPts ? 100.0 * reversals / cuttingPts : 0.0, shortRunReversals);
    qDebug("   BURST: worst 1.0s window holds %d points (%.0f/sec);  worst 0.1s holds %d (%.0f/sec)   -- machine "
           "takes %.0f/sec; path is %.1f s of cutting",
           second, double(second), tenth, tenth * 10.0, limit, t.back());
    if (second > limit)
        qDebug("      that second starts at point %d, x %.4f y %.4f z %.4f v %.2f  -- OVER by %.0f points", secondStart,
               X(secondStart), Y(secondStart), Z(secondStart), V(secondStart), second - limit);
    if (turns > 0)
        qDebug("   turn: mean %.2f deg;  %d of %d cutting moves turn >60 deg (%.2f%%), %d double back >150 deg (%.2f%%)",
               turnSum / turns, sharp, turns, 100.0 * sharp / turns, doubled, 100.0 * doubled / turns);
    // The densest stretch of X reversals within 200 points.
    int bestCount = 0, bestFrom = 0;
    // Slides over the reversals rather than the points: a moves up until the first and last
    // reversal in the window are less than 200 points apart.
    for (size_t a = 0, b = 0; b < reversalAt.size(); ++b) {
        while (reversalAt[b] - reversalAt[a] >= 200)
            ++a;
        if (int(b - a + 1) > bestCount) {
            bestCount = int(b - a + 1);
            bestFrom = reversalAt[a];
        }
    }
    if (bestCount > 4) {
        qDebug("   worst stretch: %d X reversals in %d consecutive points, from point %d:", bestCount, 200, bestFrom);
        for (int i = bestFrom; i < std::min(n, bestFrom + 24); ++i) {
            const double dx = i > 0 ? X(i) - X(i - 1) : 0, dy = i > 0 ? Y(i) - Y(i - 1) : 0;
            qDebug("      %6d  x %9.5f  y %9.5f  z %8.5f  v %5.2f   dx %+9.5f dy %+9.5f", i, X(i), Y(i), Z(i), V(i), dx,
                   dy);
        }
    }
}
