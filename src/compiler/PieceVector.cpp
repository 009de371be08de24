// The vector cut and cut-out operations: a vector element's path repeated in
// depth passes (with an optional clean pass), and a cut-out's outline cut
// through the board in passes around its holding tabs.
#include "compiler/Piece.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "compiler/CompileSwitches.h"
#include "compiler/PieceLimits.h"
#include "core/BestEncoding.h"
#include "geometry/Path.h"
#include "machine/stream/OpGCode.h"
#include "machine/stream/ProjectWriter.h"
#include "core/JobShare.h"
#include "core/RowThreads.h"

#include "compiler/Script4.h"
#include "compiler/SealedVectorPlans.h"
#include "compiler/VectorStretch.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

using TykMath::Point2d;

namespace {

using PieceLimits::AirVelocity;
using PieceLimits::ApproachHeight;
using PieceLimits::MaxOvercut;
using PieceLimits::MaxPasses;
using PieceLimits::TravelHeight;

// Keeps a depth per pass that divides the depth exactly from needing one
// more pass.
constexpr double PassFudge = 1.0001;

// A plan made ahead of its turn with at least these many points (times its
// passes) is worked out on up to MaxPlanThreads threads: a long outline is
// sealed late in a face and would otherwise keep its turn waiting.
constexpr qsizetype SharedPlanPoints = 16384;
constexpr unsigned MaxPlanThreads = 4;
constexpr double MinStepSquared = 1e-12;
constexpr double KeepDeviation = 0.001;
constexpr double DefaultVectorTolerance = 0.001;
constexpr double MaxVectorTolerance = 0.01;
constexpr double WideTabFallback = 0.125;

// A plan's log line, formatted once per thread for the values it last had in
// its slot: the outlines of a board mostly repeat their depths and passes,
// and formatting the same line for each of them cost the plans more than a
// tenth of their time. The values are compared bit for bit, so the text is
// always what the format makes of them.
enum class LineSlot { Schedule, Flushes, Pass1, Count = Pass1 + 8 };

template <class... Args>
QString repeatedLine(LineSlot slot, const char* format, Args... args)
{
    static_assert((std::is_trivially_copyable_v<Args> && ...));
    using Key = std::array<unsigned char, (sizeof(Args) + ... + 0)>;
    struct Memo {
        const char* format = nullptr;
        Key key{};
        QString text;
    };
    thread_local std::array<Memo, size_t(LineSlot::Count)> memos;
    Key key{};
    size_t at = 0;
    ((std::memcpy(key.data() + at, &args, sizeof(Args)), at += sizeof(Args)), ...);
    Memo& m = memos[size_t(slot)];
    if (m.format != format || m.key != key) {
        m.text = QString::asprintf(format, args...);
        m.format = format;
        m.key = key;
    }
    return m.text;
}

double vectorTolerance()
{
    const CompileSwitches& s = CompileSwitches::get();
    if (!s.vectorToleranceSet)
        return DefaultVectorTolerance;
    return std::clamp(s.vectorTolerance, 0.0, MaxVectorTolerance);
}

// The distance of p from segment ab (2-D).
double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The thinning statistics of HB_VEC_THIN_AUDIT.
struct ThinAudit {
    std::vector<Point2d> cutting;
    std::vector<Point2d> kept;
    double lastVelocity = 0;
    double tightest = 1e30;

    void noteCutting(double x, double y) { cutting.push_back({x, y}); }
    void noteKept(double x, double y, double velocity)
    {
        if (!kept.empty())
            tightest = std::min(tightest, std::hypot(x - kept.back().x, y - kept.back().y));
        kept.push_back({x, y});
        lastVelocity = velocity;
    }
    void maybeReport(int upi)
    {
        if (cutting.size() < 3 || kept.size() < 2)
            return;
        double worst = 0, bow = 0;
        int exact = 0;
        for (const Point2d& c : cutting) {
            double best = 1e300;
            for (size_t k = 1; k < kept.size(); ++k)
                best = std::min(best, segmentDistance(c.x, c.y, kept[k - 1].x, kept[k - 1].y, kept[k].x, kept[k].y));
            worst = std::max(worst, best);
            bow = std::max(bow, segmentDistance(c.x, c.y, cutting.front().x, cutting.front().y, cutting.back().x,
                                                cutting.back().y));
            const double ux = c.x * upi, uy = c.y * upi;
            if (std::abs(ux - std::round(ux)) < 1e-6 && std::abs(uy - std::round(uy)) < 1e-6)
                ++exact;
        }
        const int n = int(cutting.size()), m = int(kept.size());
        qDebug("vector thinning: %d cutting points -> %d emitted (%.0f%% kept), vel %.2f ips, tightest spacing "
               "%.5f in = %.0f points/sec (machine takes %.0f), worst deviation %.6f in",
               n, m, 100.0 * m / n, lastVelocity, tightest, tightest < 1e29 ? lastVelocity / tightest : 0.0,
               Bit::maxPointsPerSec(), worst);
        qDebug("   source: %d of %d points on exact board units, worst bow off its own chord %.6f in (%.2f board "
               "units)",
               exact, n, bow, bow * upi);
        cutting.clear();
        kept.clear();
        tightest = 1e30;
    }
};

} // namespace

bool Piece::_takeBitEntries(CutElement* element, CutElement* next, bool& chainBegin, bool& chainEnd,
                            const Error& error)
{
    previousBitEntry = currentBitEntry;
    currentBitEntry = _checkAddBitEntry(previousBitEntry, element->bitEntry, next, chainBegin, chainEnd);
    return !error;
}

void Piece::_cannotCut(const Bit* bit, const QString& why, Error& error)
{
    const QString name = bit ? bit->description.name : QStringLiteral("(none)");
    _logLine(QString::asprintf("bit \"%s\" %s -- no operation written", qPrintable(name), qPrintable(why)));
    fail(QStringLiteral("The bit \"%1\" %2.").arg(name, why));
    error |= ERR_FATAL;
}

void Piece::_addGCodeOp(GCodeKindEnum kind, bool chainBegin, bool chainEnd, bool laser, bool wAxis,
                        bool formatV2, QByteArray& block, Error& error)
{
    // Raster blocks go out with their own quality's feeds (PieceRaster.cpp).
    // The operation carries the feeds the G-code file was written with.
    if (kind != GCODE_RASTER) {
        const bool shifted = formatV2 && wAxis;
        if (!outputGCode(reinterpret_cast<const unsigned char*>(block.constData()), int(block.size()), 1.0,
                         false, QUALITY_DRAFT, floatsPerPoint(formatV2, wAxis, laser), shifted ? 1 : 0,
                         &block)) {
            error |= ERR_FATAL;
            return;
        }
    }
    if (!writer)
        return;
    auto* op = static_cast<OpGCode*>(writer->createOp(OP_GCODE));
    if (!op) {
        error |= ERR_NO_MEMORY;
        return;
    }
    op->setOpType(kind);
    op->setChainBegin(chainBegin);
    op->setChainEnd(chainEnd);
    op->setUsesLaser(laser);
    op->setUsesWAxis(wAxis);
    op->setPointFormatV2(formatV2);
    op->setData(block.constData(), uint32_t(block.size()));
    const Error added = writer->addOp(op, Script4::takeTime());
    if (!added)
        ++operationCount;
    error |= added;
}

void Piece::_writeFirstFormatOp(const QList<VelPoint>& points, GCodeKindEnum kind, bool chainBegin, bool chainEnd,
                                QByteArray& keep, Error& error)
{
    lastPoints = points;
    const QByteArray block = _writePoints(points, false, false, false, 0, 0);
    keep = _reducePoints(block, 1, 4, 3, 0.0);
    _addGCodeOp(kind, chainBegin, chainEnd, false, false, false, keep, error);
}

Piece::VectorSchedule Piece::_vectorSchedule(const VectorElement& e, const Bit& bit) const
{
    VectorSchedule s;
    const Bit::Description& d = bit.description;
    s.laser = d.toolType == Bit::Laser;
    s.clean = (e.flags & VectorElement::CleanPass) && !e.clipped && !s.laser;
    s.fourthAxis = board && board->fourthAxis;
    s.formatV2 = useV2PointFormat(s.laser, s.fourthAxis);
    s.powerFraction = d.power >= 1 ? d.power / 100.0 : 1.0;
    s.depth = e.maxCut / upi;
    if (e.flags & VectorElement::SingleFullDepth)
        s.passDepth = s.depth != 0 ? s.depth : d.maxPass;
    else
        s.passDepth = e.passDepth != 0 ? std::min(double(d.maxPass), e.passDepth / upi) : double(d.maxPass);
    if (!(s.passDepth > 0) || !std::isfinite(s.passDepth)) {
        s.status = VectorSchedule::NoPassDepth;
        return s;
    }
    s.fudged = PassFudge * s.passDepth;
    s.cleanDepth = d.cleanDepth;
    // A cut shallower than the clean depth still gets its clean pass.
    s.cutting = std::ceil((s.depth - (s.clean ? s.cleanDepth : 0)) / s.fudged);
    if (s.cutting > MaxPasses) {
        s.status = VectorSchedule::TooManyPasses;
        return s;
    }
    s.passes = (s.clean ? 1 : 0) + int(std::max(0.0, s.cutting));
    return s;
}

void Piece::_planVector(const VectorElement& element, const Bit& bitRef, const VectorSchedule& s, VectorPlan& plan)
{
    const VectorElement* e = &element;
    const Bit* bit = &bitRef;
    Bit::VectorFeed feed(bitRef);
    const Bit::Description& d = bit->description;
    auto note = [this, &plan](const QString& line) {
        if (plan.live)
            _logLine(line);
        else
            plan.log.append(line);
    };
    const bool laser = s.laser;
    const bool clean = s.clean;
    const bool fourthAxis = s.fourthAxis;
    const bool formatV2 = s.formatV2;
    const double powerFraction = s.powerFraction;
    const double fudged = s.fudged;
    const double cleanDepth = s.cleanDepth;
    const int passes = s.passes;
    note(repeatedLine(LineSlot::Schedule,
                      "maxDepth = %f, passDepth = %f, fudgedPassDepth = %f, clean = %d, cleanDepth = %f, passes = %d",
                      s.depth, s.passDepth, fudged, int(clean), cleanDepth, passes));
    note(repeatedLine(LineSlot::Flushes, "have %d flushes", int(e->flushes.size())));

    const double cutPower = formatV2 && laser ? powerFraction : -1;
    const bool laserV1 = laser && !formatV2;
    QList<VelPoint>& list = plan.points;
    const CompileSwitches& switches = CompileSwitches::get();
    const qsizetype n = e->points.size();
    // A long cut is worked out on a few threads.
    const int shared = plan.live || passes < 2 || n * passes < SharedPlanPoints
                           ? 1
                           : int(std::min<unsigned>(MaxPlanThreads, RowThreads::hardwareThreads()));
    // Every pass walks the same points: their inches are worked out once.
    struct Source {
        double x, y, off, zIn, lift;
    };
    // Each is written below before it is read: the array is left uninitialised.
    const std::unique_ptr<Source[]> sources(new Source[static_cast<size_t>(n)]);
    const QList<TykMath::Point3d>& points = e->points;
    auto inches = [&](auto toInches) {
        auto stretch = [&](qsizetype from, qsizetype to) {
            inBestEncoding([&]() HB_IN_CLONE {
                for (qsizetype i = from; i < to; ++i) {
                    const TykMath::Point3d& pt = points[i];
                    sources[size_t(i)] = {
                        toInches(pt.x), toInches(pt.y), toInches(e->depthOffset(i)), toInches(pt.z),
                        !laser && i < e->skipDepths.size() ? toInches(e->skipDepths[i]) : 0.0};
                }
            });
        };
        if (shared <= 1) {
            stretch(0, n);
        } else if (!JobShare::run(shared, shared, JobShare::Helpers::Pool,
                                  [&](int k) { stretch(n * k / shared, n * (k + 1) / shared); })) {
            throw std::bad_alloc();
        }
    };
    // Units over a power of two: the product by its reciprocal is the very
    // quotient (both are the exact value rounded once) at a fraction of the
    // division's cost.
    const double unitsPerInch = upi;
    int exponent = 0;
    if (std::frexp(unitsPerInch, &exponent) == 0.5) {
        const double perUnit = std::ldexp(1.0, 1 - exponent);
        inches([perUnit](double v) HB_IN_CLONE { return v * perUnit; });
    } else {
        inches([unitsPerInch](double v) HB_IN_CLONE { return v / unitsPerInch; });
    }
    // Each pass writes at most its points, two approach points, the repeats
    // at its flushes and two retract points: the room is taken once and the
    // points written in place.
    const qsizetype room = n + 4 + e->flushes.size();
    const qsizetype start = list.size();
    inBestEncoding([&]() HB_IN_CLONE { list.resize(start + passes * room); });
    VelPoint* const out = list.data() + start;
    const double minSeg = switches.vectorMinSegment;
    auto depthLimitOf = [&](int p) { return std::min(p * fudged, double(bit->maxDepth())); };
    // The depth limit of the pass before (0 before the first).
    auto originOf = [&](int p) { return p > 1 ? depthLimitOf(p - 1) : 0.0; };
    // Where a pass takes a source point: its z and power, and whether it
    // rides over the wood at the point's lift.
    struct Place {
        double z, power;
        bool lifted;
    };
    auto placeOf = [&](const Source& src, bool leaveClean, double depthLimit) HB_IN_CLONE {
        const double work = laserV1 ? (src.zIn == 0 ? 0.0 : powerFraction) : src.zIn;
        Place at{0, 0, false};
        if (work == 0) {
            at.lifted = src.lift > 0;
            at.z = at.lifted ? src.lift : TravelHeight;
            at.power = -1;
        } else {
            at.z = leaveClean ? std::max(0.0, work - cleanDepth) : work;
            at.power = cutPower;
        }
        if (!at.lifted && !laserV1)
            at.z = std::min(at.z, depthLimit + src.off);
        return at;
    };
    // Whether a step of squared length step2 is shorter than distance (its
    // square root below it), the root taken only where the squares are too
    // close to tell.
    auto shorter = [](double step2, double distance) HB_IN_CLONE {
        if (distance > 1e-100 && distance < 1e100) {
            const double limit = distance * distance;
            if (step2 < limit * (1 - 1e-12))
                return true;
            if (step2 > limit * (1 + 1e-12))
                return false;
        }
        return std::sqrt(step2) < distance;
    };
    // Pass p into to, with the feed as the passes before left it; its lines
    // go to lines (in turn when null). Answers the points written.
    auto runPass = [&](int p, Bit::VectorFeed& feed, VelPoint* to, QStringList* lines) HB_IN_CLONE {
        qsizetype written = 0;
        auto put = [to, &written](const VelPoint& point) HB_IN_CLONE { to[written++] = point; };
        // The least segment length a feed asks for, worked out again only
        // when the feed changes.
        double distanceVelocity = std::numeric_limits<double>::quiet_NaN(), feedDistance = 0;
        feed.setRelativeOrigin(true, float(originOf(p)));
        const double depthLimit = depthLimitOf(p);
        const QString line = repeatedLine(LineSlot(int(LineSlot::Pass1) + std::min(p - 1, 7)),
                                          "pass %d: depthLimit = %f", p, depthLimit);
        if (lines)
            lines->append(line);
        else
            note(line);
        // The audit logs as it goes: it is only asked of elements made in turn.
        const bool audit = !laser && switches.vectorThinAudit && plan.live;
        ThinAudit thin;
        const bool leaveClean = clean && p < passes;
        const bool cleanPass = clean && p == passes;

        qsizetype flushAt = 0;
        auto nextFlush = [&]() HB_IN_CLONE {
            return flushAt < e->flushes.size() ? qsizetype(e->flushes[flushAt]) : qsizetype(-1);
        };
        double lastX = 0, lastY = 0, dirX = 0, dirY = 0;
        // The last kept step long enough for a direction; its direction is
        // worked out only when a short step asks for it.
        double dirSx = 0, dirSy = 0, dirStep2 = 0;
        bool haveDir = false, dirKnown = false;
        for (qsizetype i = 0; i < n; ++i) {
            const Source& src = sources[size_t(i)];
            const double x = src.x, y = src.y;
            const double off = src.off;
            const Place at = placeOf(src, leaveClean, depthLimit);
            const bool lifted = at.lifted;
            const double z = at.z, power = at.power;

            if (i == 0) {
                put({x, y, ApproachHeight, AirVelocity, -1});
                put({x, y, ApproachHeight, AirVelocity, -1});
                put({x, y, z, d.plungeVel, power});
                lastX = x;
                lastY = y;
            } else {
                double velocity;
                if (laser)
                    velocity = feed.velocity(0);
                else if (lifted)
                    velocity = feed.velocity(float(TravelHeight));
                else if (cleanPass)
                    velocity = d.cleanVel;
                else
                    velocity = feed.velocity(float(z - off));

                const bool startsRun = i == nextFlush();
                const double sx = x - lastX, sy = y - lastY;
                const double step2 = sx * sx + sy * sy;
                bool keep = true;
                if (!startsRun && !laser && i != n - 1 && !lifted && z > 0) {
                    if (!(minSeg > 0) && !(velocity == distanceVelocity)) {
                        distanceVelocity = velocity;
                        feedDistance = velocity > 0 ? velocity / Bit::maxPointsPerSec() : 0.0;
                    }
                    const double distance = minSeg > 0 ? minSeg : feedDistance;
                    if (distance > 0 && shorter(step2, distance)) {
                        if (haveDir && !dirKnown) {
                            const double len = std::sqrt(dirStep2);
                            dirX = dirSx / len;
                            dirY = dirSy / len;
                            dirKnown = true;
                        }
                        keep = step2 > MinStepSquared && haveDir && std::abs(dirX * sy - dirY * sx) > KeepDeviation;
                    }
                }
                if (audit && z > 0)
                    thin.noteCutting(x, y);
                if (keep) {
                    put({x, y, z, velocity, power});
                    if (step2 > MinStepSquared) {
                        dirSx = sx;
                        dirSy = sy;
                        dirStep2 = step2;
                        dirKnown = false;
                        haveDir = true;
                    }
                    lastX = x;
                    lastY = y;
                    if (audit && z > 0)
                        thin.noteKept(x, y, velocity);
                }
                if (audit)
                    thin.maybeReport(upi);
            }
            if (i == nextFlush()) {
                put(to[written - 1]);
                while (flushAt < e->flushes.size() && e->flushes[flushAt] <= i)
                    ++flushAt;
            }
        }
        VelPoint retract = to[written - 1];
        retract.z = TravelHeight;
        retract.velocity = AirVelocity;
        retract.power = -1;
        put(retract);
        put(retract);
        return written;
    };
    // Brings the feed to where pass p's calls leave it.
    auto skipPass = [&](int p, Bit::VectorFeed& feed) HB_IN_CLONE {
        feed.setRelativeOrigin(true, float(originOf(p)));
        const double depthLimit = depthLimitOf(p);
        const bool leaveClean = clean && p < passes;
        const bool cleanPass = clean && p == passes;
        for (qsizetype i = 1; i < n; ++i) {
            const Source& src = sources[size_t(i)];
            const Place at = placeOf(src, leaveClean, depthLimit);
            if (laser)
                feed.skip(0);
            else if (at.lifted)
                feed.skip(float(TravelHeight));
            else if (!cleanPass)
                feed.skip(float(at.z - src.off));
        }
    };
    qsizetype written = 0;
    if (shared <= 1) {
        for (int p = 1; p <= passes; ++p)
            written += inBestEncoding([&]() HB_IN_CLONE { return runPass(p, feed, out + written, nullptr); });
    } else {
        // A long cut's passes are worked out side by side, each from the
        // feed the passes before it leave, then closed up in pass order.
        std::vector<Bit::VectorFeed> feeds(size_t(passes), feed);
        for (int p = 2; p <= passes; ++p) {
            feeds[size_t(p - 1)] = feeds[size_t(p - 2)];
            inBestEncoding([&]() HB_IN_CLONE { skipPass(p - 1, feeds[size_t(p - 1)]); });
        }
        std::vector<qsizetype> counts(static_cast<size_t>(passes), 0);
        std::vector<QStringList> lines(static_cast<size_t>(passes));
        if (!JobShare::run(passes, shared, JobShare::Helpers::Pool, [&](int k) {
                counts[size_t(k)] = inBestEncoding([&]() HB_IN_CLONE {
                    return runPass(k + 1, feeds[size_t(k)], out + k * room, &lines[size_t(k)]);
                });
            }))
            throw std::bad_alloc();
        for (int k = 0; k < passes; ++k) {
            if (k > 0)
                std::copy(out + k * room, out + k * room + counts[size_t(k)], out + written);
            written += counts[size_t(k)];
            plan.log.append(lines[size_t(k)]);
        }
    }
    if (passes >= 1)
        plan.origin = d.velocityMode == 1 ? float(originOf(passes)) : 0;
    list.resize(start + written);

    const double xShift = laser && board ? board->laserXShift() : 0;
    const double yShift = laser && board ? board->laserYShift() : 0;
    plan.block = _writePoints(list, formatV2, fourthAxis, laser, xShift, yShift, shared);
    if (!plan.live) {
        const int per = floatsPerPoint(formatV2, fourthAxis, laser);
        const double tolerance = laser ? 0.0 : vectorTolerance();
        plan.block = _packPointsCounted(plan.block, "vec-raw", 1, per, formatV2, fourthAxis, laser, tolerance,
                                        plan.merged, plan.slowed, shared);
        plan.deepest = _deepest(list);
        plan.packed = true;
        // The turn's lines are made here too: the turn only writes them.
        plan.text = plan.log.join(QLatin1Char('\n'));
        plan.log.clear();
        if (!(laser && !formatV2))
            plan.depthLine = _depthLine(bit, plan.deepest);
        plan.packedLine = _packedLine("vector", plan.merged, plan.slowed);
        // Held until the turn: the room taken for every point of every pass
        // goes, most of it thinned away.
        list.squeeze();
    }
}

bool Piece::planVectorsAhead = true;
bool Piece::planSealedVectors = true;
std::atomic<int> Piece::sealedPlansTaken{0};
std::atomic<int> Piece::detachedPlansQueued{0};

namespace {

// The plans made ahead hold about this many source points at most (points
// times passes) in a stretch, and as many again among the sealed plans:
// they live until their turns.
constexpr qsizetype PlanPoints = qsizetype(1) << 20;

} // namespace

bool Piece::_plansAhead() const
{
    // The diagnostics log and number their files as each element is made:
    // with any of them on, every element is made in its turn.
    const CompileSwitches& switches = CompileSwitches::get();
    const CutGenerator* g = generator();
    return planVectorsAhead && g && g->vectorsThroughPiece() && !switches.vectorThinAudit && !switches.pointAudit &&
           !switches.pointDump && !switches.compilePhases && upi > 0;
}

void Piece::_seal(CutElement* element)
{
    if (element && element->kind == CutElement::Raster) {
        _sealRaster(static_cast<RasterElement*>(element));
        return;
    }
    if (!element || !(element->kind == CutElement::Vector || element->kind == CutElement::Pocket))
        return;
    const auto* e = static_cast<const VectorElement*>(element);
    _queueSealed(e, e->bitEntry ? e->bitEntry->bit : nullptr, true);
}

bool Piece::_queueSealed(const VectorElement* e, const Bit* bit, bool create)
{
    if (!planSealedVectors || e->points.isEmpty() || !bit || bit->description.toolType == Bit::Laser ||
        !_plansAhead())
        return false;
    const VectorSchedule s = _vectorSchedule(*e, *bit);
    if (s.status != VectorSchedule::Ok || s.laser)
        return false;
    if (!_sealed) {
        if (!create)
            return false;
        readySealedPlans();
    }
    return _sealed->add({e, bit, s}, e->points.size() * std::max(1, s.passes));
}

void Piece::readySealedPlans()
{
    // While the outlines are walked ahead the walk holds seven threads and
    // the render one: the plans take up to seven more, and the rest of the
    // cores once the walk has let its own go (vectorWalkDone). A builder
    // that replays a walked cut every 6 us or so outruns them (a plan takes
    // 100 us or more): a backlog left at the walk's end runs into the
    // render's closing work.
    if (!_sealed && planSealedVectors && _plansAhead())
        _sealed = std::make_shared<SealedVectorPlans>(
            *this, int(std::min<unsigned>(8, RowThreads::hardwareThreads())) - 1, PlanPoints);
}

void Piece::sealDetached(const VectorElement* element, const Bit* bit)
{
    if (element && (element->kind == CutElement::Vector || element->kind == CutElement::Pocket) &&
        _queueSealed(element, bit, false))
        ++detachedPlansQueued;
}

void Piece::dropDetached(const VectorElement* element)
{
    _dropSealedPlan(element);
}

void Piece::addDetached(VectorElement* element)
{
    addElement(element);
    // Sealed at its walk's end, it is current as sealCurrent leaves a cut: a
    // later write drops its plan, and the next cut does not seal it again.
    if (_sealed && _sealed->holds(element))
        _sealedCurrent = element;
}

void Piece::_dropSealedPlan(const CutElement* element)
{
    if (_sealed)
        _sealed->drop(element);
}

void Piece::_finishSealedPlans()
{
    if (_sealed) {
        _sealed->finish();
        _sealed.reset();
    }
}

qsizetype Piece::_planVectorsAhead(const QList<CutElement*>& ordered, qsizetype from)
{
    if (!_plansAhead())
        return ordered.size();
    // A stretch holds this many elements at most.
    constexpr qsizetype StretchElements = 512;
    // Below this much work a stretch is made in turn: helpers would cost more
    // than they save.
    constexpr qsizetype MinPoints = 8192;
    std::vector<VectorStretch::Job> jobs;
    qsizetype points = 0;
    qsizetype i = from;
    for (; i < ordered.size() && points < PlanPoints && qsizetype(jobs.size()) < StretchElements; ++i) {
        const CutElement* c = ordered[i];
        if (!c || !(c->kind == CutElement::Vector || c->kind == CutElement::Pocket))
            continue;
        const auto* e = static_cast<const VectorElement*>(c);
        const Bit* bit = e->bitEntry ? e->bitEntry->bit : nullptr;
        if (e->points.isEmpty() || !bit || (_sealed && _sealed->holds(e)))
            continue;
        const VectorSchedule s = _vectorSchedule(*e, *bit);
        if (s.status != VectorSchedule::Ok)
            continue;
        jobs.push_back({e, bit, s});
        points += e->points.size() * std::max(1, s.passes);
    }
    // One long cut is worth a helper too: the turns before it (a relief's
    // raster, say) are written meanwhile.
    if (jobs.empty() || points < MinPoints)
        return i;
    auto stretch = std::make_shared<VectorStretch>(*this, std::move(jobs), i);
    stretch->start(int(std::min<unsigned>(8, RowThreads::hardwareThreads())) - 1);
    _stretches.push_back(std::move(stretch));
    return i;
}

void Piece::_finishStretches(qsizetype turn)
{
    for (auto it = _stretches.begin(); it != _stretches.end();) {
        if (turn < 0 || (*it)->end() <= turn) {
            (*it)->finish();
            it = _stretches.erase(it);
        } else {
            ++it;
        }
    }
}

void Piece::generateVector(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error)
{
    const StageTimer timing("generateVector");
    if (!element ||
        !(element->kind == CutElement::Vector || element->kind == CutElement::Pocket ||
          element->kind == CutElement::CutThru))
        return;
    auto* e = static_cast<VectorElement*>(element);
    if (e->points.isEmpty())
        return;
    // The turn's lines are held to go out with the next turns' (see
    // _flushTurnLines), but with a diagnostic on that logs by its own way as
    // the element is made.
    const CompileSwitches& switches = CompileSwitches::get();
    const bool gather =
        !switches.vectorThinAudit && !switches.pointAudit && !switches.pointDump && !switches.compilePhases;
    struct Gathering {
        Piece& piece;
        ~Gathering() { piece._gatherTurnLines = false; }
    } gathering{*this};
    if (gather)
        _gatherTurnLines = true;
    else
        _flushTurnLines();
    _logLine(QStringLiteral("generating CutVector"));
    if (!_takeBitEntries(e, next, chainBegin, chainEnd, error))
        return;
    updateMinMaxUPI(e->xMin, e->xMax);
    Bit* bit = e->bitEntry ? e->bitEntry->bit : nullptr;
    if (!bit || upi <= 0) {
        _cannotCut(bit, QStringLiteral("cannot cut this path"), error);
        return;
    }
    const Bit::Description& d = bit->description;
    bit->init(BIT_CARVE_VECTOR, 0, QUALITY_DRAFT);
    const VectorSchedule s = _vectorSchedule(*e, *bit);
    if (s.status == VectorSchedule::NoPassDepth) {
        _cannotCut(bit, QStringLiteral("has no depth per pass (maximum pass %1 in)").arg(d.maxPass), error);
        return;
    }
    if (s.status == VectorSchedule::TooManyPasses) {
        _cannotCut(bit, QStringLiteral("would need %1 passes for this path").arg(s.cutting), error);
        return;
    }
    // A plan made ahead is taken at the element's turn, once it is sure the
    // turn makes one.
    VectorPlan plan;
    if (_sealed && _sealed->take(e, plan))
        ++sealedPlansTaken;
    else
        for (const std::shared_ptr<VectorStretch>& stretch : _stretches)
            if (stretch->take(e, plan))
                break;
    if (plan.packed) {
        if (!plan.text.isEmpty())
            _logLine(plan.text);
    } else {
        plan = VectorPlan();
        plan.live = true;
        _planVector(*e, *bit, s, plan);
    }
    // The bit is left as its passes left it.
    if (s.passes > 0)
        bit->setRelativeOrigin(true, plan.origin);

    lastPoints = std::move(plan.points);
    if (!(s.laser && !s.formatV2)) {
        if (plan.packed) {
            // The plan's bit is the current entry's.
            _raiseDepth(plan.deepest);
            _logLine(plan.depthLine);
        } else {
            _noteDepth(_deepest(lastPoints));
        }
    }
    if (plan.packed) {
        if (!plan.packedLine.isEmpty())
            _logLine(plan.packedLine);
        e->pointBlock = std::move(plan.block);
    } else {
        const int per = floatsPerPoint(s.formatV2, s.fourthAxis, s.laser);
        const double tolerance = s.laser ? 0.0 : vectorTolerance();
        e->pointBlock =
            _packPoints(plan.block, "vec-raw", "vector", 1, per, s.formatV2, s.fourthAxis, s.laser, tolerance);
    }
    // The G-code output may log.
    if (_gcodeFile)
        _flushTurnLines();
    _addGCodeOp(GCODE_VECTOR, chainBegin, chainEnd, s.laser, s.fourthAxis, s.formatV2, e->pointBlock, error);
}

QList<double> Piece::_tabPositions(const QList<TykMath::Point3d>& path, const QList<Point2d>& tabs)
{
    QList<double> out;
    for (const Point2d& tab : tabs) {
        double best = std::numeric_limits<double>::infinity(), at = 0, before = 0;
        for (qsizetype j = 1; j < path.size(); ++j) {
            const TykMath::Point3d& a = path[j - 1];
            const TykMath::Point3d& b = path[j];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len2 = dx * dx + dy * dy;
            const double len = std::sqrt(len2);
            const double t = len2 > 0 ? std::clamp(((tab.x - a.x) * dx + (tab.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
            const double dist = std::hypot(tab.x - (a.x + t * dx), tab.y - (a.y + t * dy));
            if (dist < best) {
                best = dist;
                at = before + t * len;
            }
            before += len;
        }
        out.append(path.size() < 2 ? 0.0 : at);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void Piece::generateCutThru(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error)
{
    const StageTimer timing("generateCutThru");
    if (!element || element->kind != CutElement::CutThru)
        return;
    auto* e = static_cast<VectorElement*>(element);
    if (e->points.isEmpty())
        return;
    qDebug("generating CutThru");
    if (!_takeBitEntries(e, next, chainBegin, chainEnd, error))
        return;
    updateMinMaxUPI(e->xMin, e->xMax);
    Bit* bit = e->bitEntry ? e->bitEntry->bit : nullptr;
    if (!bit || upi <= 0 || !board) {
        _cannotCut(bit, QStringLiteral("cannot cut this outline"), error);
        return;
    }
    const Bit::Description& d = bit->description;
    bit->init(BIT_CARVE_VECTOR, 0, QUALITY_DRAFT);
    const double J = e->passDepth != 0 ? e->passDepth / upi : double(d.maxPass);
    if (!(J > 0) || !std::isfinite(J)) {
        _cannotCut(bit, QStringLiteral("has no depth per pass (maximum pass %1 in)").arg(d.maxPass), error);
        return;
    }
    const double radius = bit->width() / 2.0;
    // Thickness in board units over units per inch, on metric boards too.
    const double thickness = double(board->faceDepthUnits(0)) / upi;
    const double I = std::min(radius, MaxOvercut) + thickness;
    if (std::ceil(I / J) > MaxPasses) {
        _cannotCut(bit, QStringLiteral("would need %1 passes for this cut-out").arg(std::ceil(I / J)), error);
        return;
    }
    int passes = int(std::ceil(I / J));
    double step = J;
    if (passes >= 2) {
        const int L = passes - 1;
        if (I / L <= 1.05 * J && I - J * L < 0.5 * J) {
            step = I / L;
            passes = L;
        }
    }
    qDebug("vectorDepth = %f, passDepth = %f, stepDepth = %f, passes = %d, vecLenUpi = %f", I, J, step, passes,
           e->length);

    const double tabWidth = e->tabWidth > 1 ? WideTabFallback : e->tabWidth;
    const double tabDepth = thickness - e->tabHeight;
    const bool laser = d.toolType == Bit::Laser;
    const bool doClean = (e->flags & VectorElement::CleanPass) && !e->clipped && !laser;
    qDebug("vecTabHeight = %f, tabWidth = %f, tabDepth = %f, doClean = %d", e->tabHeight, tabWidth, tabDepth,
           int(doClean));
    const double halfWidth = tabWidth * upi / 2;
    const double rampBase = e->tabHeight * upi / 2;
    const double flatHalf = upi * radius + std::max(0.0, halfWidth - rampBase);
    const double rampLength = std::max(1.0, halfWidth < rampBase ? halfWidth : rampBase);

    QList<VelPoint> list;
    double prevLimit = 0;
    auto cutPass = [&](const QList<TykMath::Point3d>& path, const QList<double>& tabs, int k, bool clearance) {
        bit->setRelativeOrigin(true, float(prevLimit));
        const double depthLimit = std::min({I, k * step, double(bit->maxDepth())});
        qDebug("pass %d: depthLimit = %f", k, depthLimit);
        prevLimit = depthLimit;
        const double approach = clearance ? depthLimit + ApproachHeight : ApproachHeight;
        const bool tabsHere = depthLimit >= tabDepth;
        qsizetype cursor = tabs.isEmpty() ? -1 : 0;
        const TykMath::Point3d& p0 = path.first();
        list.append({p0.x / upi, p0.y / upi, approach, AirVelocity, -1});
        list.append({p0.x / upi, p0.y / upi, approach, AirVelocity, -1});
        list.append({p0.x / upi, p0.y / upi, depthLimit, d.plungeVel, -1});
        double arcStart = 0;
        for (qsizetype j = 1; j < path.size(); ++j) {
            const TykMath::Point3d& a = path[j - 1];
            const TykMath::Point3d& b = path[j];
            const double segment = a.distanceTo(b);
            const double arcEnd = arcStart + segment;
            if (tabsHere) {
                while (cursor >= 0) {
                    const double X = tabs[cursor];
                    const double breaks[4] = {X - flatHalf - rampLength, X - flatHalf, X + flatHalf,
                                              X + flatHalf + rampLength};
                    const double depths[4] = {depthLimit, tabDepth, tabDepth, depthLimit};
                    for (int q = 0; q < 4; ++q) {
                        const double at = breaks[q];
                        if (segment > 0 && arcStart < at && at <= arcEnd) {
                            const double t = (at - arcStart) / segment;
                            const double z = std::min(depthLimit, depths[q]);
                            list.append({(a.x + t * (b.x - a.x)) / upi, (a.y + t * (b.y - a.y)) / upi, z,
                                         bit->velocity(float(z)), -1});
                        }
                    }
                    if (breaks[3] > arcEnd)
                        break;
                    cursor = cursor + 1 < tabs.size() ? cursor + 1 : -1;
                }
            }
            double z = depthLimit;
            if (tabsHere && cursor >= 0) {
                const double dist = std::abs(arcEnd - tabs[cursor]);
                if (dist <= flatHalf)
                    z = tabDepth;
                else if (dist <= flatHalf + rampLength)
                    z = tabDepth + (dist - flatHalf) * (depthLimit - tabDepth) / rampLength;
            }
            list.append({b.x / upi, b.y / upi, z, bit->velocity(float(z)), -1});
            arcStart = arcEnd;
        }
        VelPoint retract = list.last();
        retract.z = TravelHeight;
        retract.velocity = AirVelocity;
        list.append(retract);
        list.append(retract);
    };
    auto logTabs = [&](const char* title, const QList<double>& tabs) {
        qDebug("%s", title);
        for (double t : tabs)
            qDebug("  %f", t / upi);
    };

    if (doClean && e->clearancePath && !e->clearancePath->isEmpty()) {
        const double scale = std::max(1, e->clearancePath->scale());
        QList<TykMath::Point3d> path;
        double length = 0;
        for (const Path::GridPoint& g : e->clearancePath->gridPoints()) {
            const TykMath::Point3d p(g.x / scale, g.y / scale + e->bandShiftY, g.z / scale);
            if (!path.isEmpty())
                length += path.last().distanceTo(p);
            path.append(p);
        }
        qDebug("length of offset cut path is %f", length);
        const QList<double> tabs = _tabPositions(path, e->tabs);
        logTabs("Clearance Path Tabs:", tabs);
        prevLimit = 0;
        for (int k = 1; k <= passes; ++k)
            cutPass(path, tabs, k, true);
    } else if (doClean) {
        qDebug("length of offset cut path is %f", 0.0);
    }
    const QList<double> tabs = _tabPositions(e->points, e->tabs);
    logTabs("Cut Path Tabs:", tabs);
    prevLimit = 0;
    for (int k = 1; k <= passes; ++k)
        cutPass(e->points, tabs, k, false);

    _writeFirstFormatOp(list, GCODE_VECTOR, chainBegin, chainEnd, e->pointBlock, error);
}
