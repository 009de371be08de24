// The relief raster operation: a raster element's grid of carve depths cut
// in depth passes of parallel rows walked back and forth, each row limited in
// how deep it may dive below its neighbour (rescanned until it reaches its
// depths), finishing rasters limited in how much they bite, and laser rasters
// with their lead-in, lead-out and overscan.
#include "compiler/Piece.h"

#include "compiler/CompileSwitches.h"
#include "compiler/PieceLimits.h"
#include "compiler/RasterAhead.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "machine/stream/ProjectWriter.h"

#include <QByteArray>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using PieceLimits::AirVelocity;
using PieceLimits::FourthAxisCircumference;
using PieceLimits::MaxOvercut;
using PieceLimits::MaxPasses;

// How deep a sample may dive below what the previous row cut, inches.
constexpr double DiveMargin = 0.125;
// Takes the place of DiveMargin on rotary stock.
constexpr double RotaryDiveMargin = 0.02;
// Deepest cells within this of a whole number of passes take no extra pass.
constexpr double PassSlack = 0.04;
// Multiplies both the fine and the coarse stepover on rotary stock, so a step of 0.05 in becomes
// 0.01.
constexpr double RotaryStepFactor = 0.2;
// Length of the stretch over which a finishing raster's bite is averaged: a 0.25 in bit at 200
// units per inch gives 0.25 * 2.5 * 200 = 125 samples.
constexpr double WindowDiameters = 2.5;
constexpr double RotaryXFactor = 8.497;
// The remaining radius at which a rotary step is used as it is. At half of it, 1.0625 in, the step
// is doubled.
constexpr double RotaryReferenceRadius = 2.125;
// With less radius than this remaining the step is no longer scaled, which keeps the divisor away
// from zero.
constexpr double RotaryRadiusMargin = 0.1;
constexpr double ThroughThreshold = 0.0005;
// Bounds the rescans of one row, so a row that stays limited cannot keep the loop going for ever.
constexpr int MaxScans = 32;
// Marks a scan that has emitted nothing yet. It is tested as below -1e8, far under any real
// position, so no exact comparison of doubles is needed.
constexpr double NoneEmitted = -1e9;
constexpr double DeadbandEpsilon = 1e-9;
constexpr double TwoPi = 6.283185307179586;

bool noStepoverLogged = false;

// The raster plans made ahead and not yet taken cover about this many cells
// at most (some 60 bytes a cell with their points).
constexpr qsizetype RasterCells = qsizetype(1) << 20;

// The passes index the grids without checking, so this must hold before they run. The heights must
// fill the grid exactly; the prior and surface grids may also be empty. The product is taken in
// qsizetype so that large sizes do not overflow an int.
bool gridsMatch(const RasterElement& e)
{
    const qsizetype cells = qsizetype(std::max(e.cellsX, 0)) * std::max(e.cellsY, 0);
    return e.heights.size() == cells && (e.priorHeights.isEmpty() || e.priorHeights.size() == cells) &&
           (e.surfaceHeights.isEmpty() || e.surfaceHeights.size() == cells);
}

// Column x of row y moves to index x * cellsY + y.
void transpose(QVector<int16_t>& grid, int cellsX, int cellsY)
{
    if (grid.isEmpty())
        return;
    // A second grid is needed: unless the grid is square, writing in place would overwrite cells
    // not yet moved.
    QVector<int16_t> out(grid.size());
    for (int y = 0; y < cellsY; ++y)
        for (int x = 0; x < cellsX; ++x)
            out[qsizetype(x) * cellsY + y] = grid[qsizetype(y) * cellsX + x];
    grid.swap(out);
}

// Puts the cells of one x side by side, the order in which _rasterPasses walks a row. With 3 cells
// in x and 2 in y, the cell at x 1, y 1 moves from index 4 to index 3. The flag matters because
// both generateRaster and _rasterPasses call this, and a second transposition would scramble the
// grids.
void transposeOnce(RasterElement& e)
{
    if (e.transposed)
        return;
    const int cellsX = std::max(e.cellsX, 0), cellsY = std::max(e.cellsY, 0);
    transpose(e.heights, cellsX, cellsY);
    transpose(e.priorHeights, cellsX, cellsY);
    transpose(e.surfaceHeights, cellsX, cellsY);
    e.transposed = true;
}

} // namespace

// Chooses the schedule for the passes before the last; the last pass of a raster that is not rough
// uses the element's own quality where it has a row.
QualityEnum Piece::rasterBitQuality(int quality)
{
    // The roughing schedule of each stream, by the qualities' names: a Good stream roughs on
    // the Best schedule; a Draft stream, and a one-quality compile at Best, Optimal or the
    // program's own quality, on the program's own schedule, which has no row of its own in a
    // bit and so takes the first (Draft).
    switch (quality) {
    case QUALITY_GOOD:
        return QUALITY_BEST;
    case QUALITY_DRAFT:
    case QUALITY_BEST:
    case QUALITY_OPTIMAL:
    case QUALITY_DEFAULT:
        return QUALITY_DRAFT;
    default:
        qDebug("Unhandled Quality in generateRaster: %d", quality);
        return QUALITY_DRAFT;
    }
}

bool Piece::planRastersAhead = true;
std::atomic<int> Piece::rasterPlansTaken{0};

// Hands a raster over to be planned before its turn. Whatever does not qualify is left without a
// message: generateRaster makes that plan itself and reports the errors then.
void Piece::_sealRaster(RasterElement* e)
{
    // A laser's raster reads the board's head offsets and lag; a quality out
    // of the tables is logged as its turn reads it: both are made in turn.
    const Bit* bit = e->bitEntry ? e->bitEntry->bit : nullptr;
    if (!planRastersAhead || !bit || bit->description.toolType == Bit::Laser || !_plansAhead() || !board ||
        e->quality > QUALITY_DEFAULT || !gridsMatch(*e))
        return;
    const RasterSetup s = _rasterSetup(*e, *bit);
    // A setup that failed, or one with no passes, gains nothing from a helper; its turn deals with
    // it.
    if (s.status != RasterSetup::Ok || s.passes <= 0)
        return;
    if (!_rasters)
        _rasters = std::make_shared<RasterAhead>(*this, RasterCells);
    // The setup goes along with the plan, so that generateRaster can compare it with the one it
    // works out in turn.
    _rasters->add(e, bit, s);
}

// finish() comes before the object is released, because it was built on a reference to this piece.
// A raster sealed afterwards starts a new one.
void Piece::_finishRasterPlans()
{
    if (_rasters) {
        _rasters->finish();
        _rasters.reset();
    }
}

// Carries one raster from grid to finished operation: take or make the plan, give the feed's state
// back to the bit, note the depth, pack the points, write the G-code and add the operation. A
// failure on the way sets the error and leaves before the operation is added.
void Piece::generateRaster(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error)
{
    const StageTimer timing("generateRaster");
    if (!element || element->kind != CutElement::Raster)
        return;
    auto* e = static_cast<RasterElement*>(element);
    // A helper working out the element's plan is done with it first.
    RasterPlan ahead;
    RasterSetup aheadSetup;
    // Asked for before anything else touches the element, since planning transposes the same grids
    // that transposeOnce handles below.
    const bool madeAhead = _rasters && _rasters->take(e, ahead, aheadSetup);
    qDebug("generating CutRaster");
    if (!_takeBitEntries(e, next, chainBegin, chainEnd, error))
        return;
    Bit* bit = e->bitEntry ? e->bitEntry->bit : nullptr;
    const double u = board ? double(board->unitsPerInch()) : double(upi);
    // Written as a negation so that a NaN scale is refused along with 0 and negative ones.
    if (!bit || !(u > 0)) {
        _cannotCut(bit, QStringLiteral("cannot carve this relief"), error);
        return;
    }
    if (!gridsMatch(*e)) {
        qDebug("raster grids do not match %dx%d cells", e->cellsX, e->cellsY);
        fail(QStringLiteral("A relief raster's grids do not match its size."));
        error |= ERR_FATAL;
        return;
    }
    transposeOnce(*e);
    updateMinMaxUPI(e->originX, e->originX + std::max(e->cellsX, 0));

    // A quality without a schedule row of its own (the program's own quality
    // of a final compile) takes the first row rather than reaching the bit.
    const RasterSetup s = _rasterSetup(*e, *bit);
    qDebug("using bitQuality: %d", int(s.bitQuality));
    bit->init(BIT_CARVE_RASTER, u, s.bitQuality);
    const Bit::Description& d = bit->description;
    if (s.status == RasterSetup::NoPassDepth) {
        qDebug("bit \"%s\" has no depth of cut: maxPass=%f maxDepth=%f useMaxPass=%d -- cannot carve this raster",
               qPrintable(d.name), double(d.maxPass), double(bit->maxDepth()), int(s.useMaxPass));
        fail(QStringLiteral("The bit \"%1\" has no depth of cut.").arg(d.name));
        error |= ERR_FATAL;
        return;
    }
    if (s.status == RasterSetup::TooManyPasses) {
        _cannotCut(bit, QStringLiteral("would need %1 passes for this relief").arg(s.cutting), error);
        return;
    }
    qDebug("maxPass:%f, cleanDepth:%f, passes:%d, clean:%d, finishing:%d", s.passDepth, s.cleanDepth, s.passes,
           int(s.clean), int(s.finish));
    if (s.finish)
        qDebug("maxCleanPass set to %f using fudge factor %f, averaging window size set to %f bit diameters",
               s.cleanLimit, 1.0, WindowDiameters);

    // The plan made ahead counts if it was made for what the turn sees.
    const bool planned = madeAhead && aheadSetup == s;
    RasterPlan plan;
    if (planned) {
        plan = std::move(ahead);
        ++rasterPlansTaken;
        // The lines were held back while the plan was made, so that they appear in this raster's
        // place in the log.
        for (const QString& line : std::as_const(plan.log))
            qDebug("%s", qUtf8Printable(line));
    } else {
        plan = RasterPlan();
        // A live plan logs as it goes and may report errors; one made ahead does neither.
        plan.live = true;
        // The bit's own init above has said what it limited.
        plan.feed.emplace(*bit);
        plan.feed->init(u, s.bitQuality);
        if (!_rasterPasses(*e, *bit, s, plan, error)) {
            // The feed's state goes back to the bit on failure too, as it does after a plan that
            // succeeds.
            plan.feed->applyTo(*bit);
            return;
        }
    }
    plan.feed->applyTo(*bit);
    deadbandSamples = plan.deadbandSamples;
    deadbandChanged = plan.deadbandChanged;
    deadbandTotal = plan.deadbandTotal;
    deadbandWorst = plan.deadbandWorst;

    lastPoints = plan.points;
    // In the first format a laser's z is a share of the pass, not a depth in inches, and would
    // give a false maximum depth.
    _noteDepth(plan.points, s.laser && !s.formatV2);
    if (deadbandSamples != 0)
        qDebug("Z deadband: %lld of %lld samples changed (%.1f%%), mean %.5f in, worst %.5f in", deadbandChanged,
               deadbandSamples, 100.0 * deadbandChanged / deadbandSamples,
               deadbandChanged ? deadbandTotal / deadbandChanged : 0.0, deadbandWorst);
    const int per = floatsPerPoint(s.formatV2, s.fourthAxis, s.laser);
    // A plan made ahead comes with its block already packed, so only the logging and the audit are
    // left. Packing it again would reduce the points twice.
    if (planned) {
        _notePacked("raster", plan.merged, plan.slowed);
        _auditPoints("raster", plan.block, per, s.formatV2, s.fourthAxis);
        e->points = std::move(plan.block);
    } else {
        // A plan made in turn holds only points. The 4 passed on is the number of chunks the
        // reduction may use.
        const QByteArray block = _rasterBlock(s, plan.points);
        e->points = _packPoints(block, "ras-raw", "raster", 4, per, s.formatV2, s.fourthAxis, s.laser,
                                _rasterTolerance(s, *bit));
    }
    e->pointBytes = int(e->points.size());
    // A laser's depths are fractions of its pass; the G-code scales them by
    // the board's thickness.
    if (!outputGCode(reinterpret_cast<const unsigned char*>(e->points.constData()), int(e->points.size()),
                     s.laser ? s.thickness : 1.0, true, s.quality, per, s.formatV2 && s.fourthAxis ? 1 : 0,
                     &e->points)) {
        error |= ERR_FATAL;
        return;
    }
    _addGCodeOp(GCODE_RASTER, chainBegin, chainEnd, s.laser, s.fourthAxis, s.formatV2, e->points, error);
}

// Gathers the numbers the passes need from the element, the bit and the board. It changes none of
// them, so it can run both at sealing and in turn with comparable results. When it stops early the
// fields after that point are not worked out: check status before using them.
Piece::RasterSetup Piece::_rasterSetup(const RasterElement& element, const Bit& bitRef) const
{
    const RasterElement* e = &element;
    const Bit* bit = &bitRef;
    RasterSetup s;
    const double u = board ? double(board->unitsPerInch()) : double(upi);
    s.u = u;
    s.cellsX = std::max(e->cellsX, 0);
    s.cellsY = std::max(e->cellsY, 0);
    s.bitQuality = rasterBitQuality(e->quality);
    // Two qualities are kept: this one sets the last pass's stepover and bitQuality the coarser
    // one. A value beyond the carve qualities falls back to bitQuality, so the tables are not read
    // past their end.
    s.quality = e->quality < QUALITY_CARVE_COUNT ? QualityEnum(e->quality) : s.bitQuality;

    const Bit::Description& d = bit->description;
    s.laser = d.toolType == Bit::Laser;
    s.fourthAxis = board && board->fourthAxis;
    s.rotary = board && board->rotary;
    s.formatV2 = useV2PointFormat(s.laser, s.fourthAxis);
    s.rough = e->flags & RasterElement::Rough;
    s.finish = e->flags & RasterElement::Finish;

    s.stepOver = bit->stepOver(s.quality);
    s.coarse = bit->stepOver(s.bitQuality);
    s.boardWidth = board ? board->faceWidthUnits(0) / u : 0.0;
    const double boardLength = board ? board->faceHeightUnits(0) / u : 0.0;
    // Scales x so that the board's width covers 8.497 in: a 4 in wide board gives 8.497 / 4 =
    // 2.12. Other boards keep a factor of 1, as does a rotary one without a width. The y factor
    // does the same for the fourth axis.
    s.xFactor = s.rotary && s.boardWidth > 0 ? RotaryXFactor / s.boardWidth : 1.0;
    s.yFactor = s.fourthAxis && boardLength > 0 ? FourthAxisCircumference / boardLength : 1.0;
    s.margin = DiveMargin;
    if (s.rotary) {
        s.stepOver *= RotaryStepFactor;
        s.coarse *= RotaryStepFactor;
        s.margin = RotaryDiveMargin;
    }

    // The search starts from 0, so negative cells do not count. Cells hold sixteenths of a unit:
    // at 200 units per inch a cell of 1600 is 1600 / (16 * 200) = 0.5 in.
    int deepestCell = 0;
    for (int16_t h : e->heights)
        deepestCell = std::max(deepestCell, int(h));
    // The true depth is kept beside the one reduced by the slack: the slack serves only to count
    // passes, and the last pass still goes down to deepestCut.
    s.deepestCut = deepestCell / (16 * u);
    double deepest = s.deepestCut;
    // A relief 0.52 in deep cut in passes of 0.25 counts as 0.48, which needs 2 passes; 0.52
    // itself would round up to 3.
    if (deepest > PassSlack)
        deepest -= PassSlack;

    // Finishing rasters, and cutters on a board without multiple passes, go by the bit's full
    // depth instead of its depth per pass.
    s.useMaxPass = (s.laser || (board && board->multiPass)) && !s.finish;
    s.passDepth = s.useMaxPass ? double(d.maxPass) : double(bit->maxDepth());
    const bool boardClean = board && board->cleaningPass;
    s.clean = boardClean && !s.rough;
    s.cleanDepth = d.cleanDepth;
    // The material left for cleaning is not counted in the cutting passes. A rough raster leaves
    // it as well, but gets no clean pass of its own.
    const double allowance = boardClean || s.rough ? s.cleanDepth : 0.0;
    const double overscan = s.laser && board ? double(board->laserMaterial().overscan) : 0.0;
    // Also catches NaN, which fails every comparison, before it is divided by below.
    if (!(s.passDepth > 0) || !std::isfinite(s.passDepth)) {
        s.status = RasterSetup::NoPassDepth;
        return s;
    }
    // A relief shallower than the clean allowance still gets its clean pass,
    // never a negative count.
    s.cutting = std::max(0.0, std::ceil((deepest - allowance) / s.passDepth));
    // Checked while the count is still a double, because converting a huge or infinite value to
    // int is undefined.
    if (s.cutting > MaxPasses) {
        s.status = RasterSetup::TooManyPasses;
        return s;
    }
    // For example, 0.46 in less a 0.02 allowance in passes of 0.25 is 1.76, so 2 cutting passes,
    // and 3 with the clean pass.
    s.passes = (s.clean ? 1 : 0) + int(s.cutting);
    s.cleanLimit = d.maxPass;
    // At least 1, since the passes use it both as a divisor and as a modulus.
    s.window = std::max(1, int(bit->width() * WindowDiameters * u));
    s.thickness = board ? board->faceDepthUnits(0) / u : 0.0;
    // Half the bit's width past the bottom, but no more than 0.05 in: a 0.25 in bit in a 0.75 in
    // board goes to 0.80.
    s.throughDepth = s.thickness + std::min(bit->width() / 2.0, MaxOvercut);
    s.offset = e->heightOffset / (16 * u);
    // Air moves run as far above the surface as the offset: an offset of 0.25 in gives a tz of
    // -0.25, negative depths being above the stock. The same offset is taken off a cutter's target
    // depths.
    s.tz = -s.offset;
    s.yOverscan = overscan * s.yFactor;
    s.laserEdges = s.laser && s.yOverscan > 0;
    s.powerPercent = d.power;
    s.unit = 1.0 / u;
    return s;
}

// Ties the reduction's tolerance to the ridge a round tip leaves between two rows, held between
// 0.0001 and 0.002 in. A 0.25 in bit with a 0.02 in stepover leaves 0.125 - sqrt(0.125 * 0.125 -
// 0.01 * 0.01) = 0.0004 in. Lasers and the legacy reduction get 0, and otherwise a perpReduce
// above 0 replaces the result.
double Piece::_rasterTolerance(const RasterSetup& s, const Bit& bit) const
{
    const CompileSwitches& sw = CompileSwitches::get();
    double tolerance = 0;
    if (!sw.legacyReduce && !s.laser) {
        const double half = s.stepOver / 2, r = bit.width() / 2.0;
        const double sag = half > 0 && r > half ? r - std::sqrt(r * r - half * half) : 0.0;
        tolerance = std::max(0.0001, std::min(0.002, sag));
        if (sw.perpReduce > 0)
            tolerance = sw.perpReduce;
    }
    return tolerance;
}

QByteArray Piece::_rasterBlock(const RasterSetup& s, const QList<VelPoint>& points) const
{
    const double xShift = s.laser && board ? board->laserXShift() : 0;
    const double yShift = s.laser && board ? board->laserYShift() : 0;
    return _writePoints(points, s.formatV2, s.fourthAxis, s.laser, xShift, yShift);
}

// Works out the tool path pass by pass and row by row into plan.points. A row is walked again, the
// other way, for as long as a limit held some sample above its depth. Returns false when the
// stepover or the row count makes no sense; a plan that is not live does so in silence, leaving
// the report to a live run.
bool Piece::_rasterPasses(RasterElement& element, const Bit& bitRef, const RasterSetup& s, RasterPlan& plan,
                          Error& error)
{
    transposeOnce(element);
    RasterElement* const e = &element;
    const Bit::Description& d = bitRef.description;
    const CompileSwitches& sw = CompileSwitches::get();
    Bit::RasterFeed& feed = *plan.feed;
    auto note = [&plan](const QString& line) {
        if (plan.live)
            qDebug("%s", qUtf8Printable(line));
        else
            plan.log.append(line);
    };
    const double u = s.u;
    const int cellsX = s.cellsX, cellsY = s.cellsY, passes = s.passes, window = s.window;
    const QualityEnum quality = s.quality;
    const bool laser = s.laser, rotary = s.rotary, formatV2 = s.formatV2, rough = s.rough, finish = s.finish;
    const bool clean = s.clean, laserEdges = s.laserEdges;
    const double stepOver = s.stepOver, coarse = s.coarse, boardWidth = s.boardWidth, xFactor = s.xFactor;
    const double yFactor = s.yFactor, margin = s.margin, deepestCut = s.deepestCut, passDepth = s.passDepth;
    const double cleanDepth = s.cleanDepth, cleanLimit = s.cleanLimit, thickness = s.thickness;
    const double throughDepth = s.throughDepth, offset = s.offset, tz = s.tz, yOverscan = s.yOverscan;
    const double powerPercent = s.powerPercent, unit = s.unit;
    qint64& deadbandSamples = plan.deadbandSamples;
    qint64& deadbandChanged = plan.deadbandChanged;
    double& deadbandTotal = plan.deadbandTotal;
    double& deadbandWorst = plan.deadbandWorst;

    // g counts cells along x and c along y, which holds only once the grids are transposed.
    auto at = [cellsY](int g, int c) { return qsizetype(g) * cellsY + c; };

    QList<VelPoint>& list = plan.points;
    // One scan's points, cleared for each scan: the room the longest scan
    // needed stays for the next.
    QList<VelPoint> scan;
    // The depth the previous pass was allowed to reach, 0 before the first.
    double prevLimit = 0;
    double step = stepOver;
    // One value for each column: prevRow is what the row before cut, top the surface the pass
    // meets, cut the current scan and scanCut the scan before it on the same row. bites is a ring
    // holding the latest window bites for the running mean.
    std::vector<double> prevRow(size_t(cellsY), 0.0), top(size_t(cellsY), 0.0), cut(size_t(cellsY), 0.0),
        scanCut(size_t(cellsY), 0.0), bites(size_t(window), 0.0);

    // A raster without cells or passes skips the loop and succeeds with no points.
    for (int p = 1; p <= passes && cellsX > 0 && cellsY > 0; ++p) {
        const bool lastPass = p == passes;
        // The last pass moves to the feed of the element's own quality, matching the finer step
        // chosen below; a rough raster stays on the schedule it began with.
        if (lastPass && !rough)
            for (const QString& line : feed.init(u, quality))
                note(line);
        feed.setRelativeOrigin(true, float(prevLimit));
        // The slack taken off the pass count is cut by the last pass, which
        // would otherwise leave the deepest cells up to that much too high.
        double depthLimit = p * passDepth;
        // A laser is left out because its depth is turned into a share of passDepth: going deeper
        // than the pass would ask for more than full power.
        if (lastPass && !laser)
            depthLimit = std::max(depthLimit, deepestCut);
        depthLimit = std::min(depthLimit, double(bitRef.maxDepth()));
        note(QString::asprintf("pass %d: depthLimit = %f, prevDepthLimit = %f", p, depthLimit, prevLimit));

        step = lastPass ? stepOver : coarse;
        // Rows closer together than one cell would only repeat the grid, so the step is at least
        // one unit, 0.005 in at 200 units per inch.
        if (step > 0 && unit > step) {
            note(QString::asprintf("currentStepOver limited by upi to %f", unit));
            step = unit;
        } else if (!(step > 0)) {
            // Said once a run: only a turn says it.
            if (!plan.live)
                return false;
            if (!noStepoverLogged) {
                noStepoverLogged = true;
                qDebug("bit has no stepover for this quality -- falling back to one sample per unit (stepOver=%.6f "
                       "coarse=%.6f upi=%.3f)",
                       stepOver, coarse, u);
            }
            step = unit;
        }
        if (rotary) {
            const double radius = boardWidth / TwoPi;
            // On rotary stock the board's width is the way around, so width / (2 pi) is the
            // radius. If the pass ends outside the round stock it cuts only air: radius 2 less
            // 0.25 is 1.75, beyond the 1.5 of a 3 in stock. prevLimit still moves on, so the next
            // pass starts from this depth.
            if (radius - depthLimit > board->rotaryStockDiameter / 2) {
                note(QString::asprintf("skipping air carve pass for depth %f", depthLimit));
                prevLimit = depthLimit;
                continue;
            }
            // The same angle covers less surface as the radius shrinks, so the step is widened in
            // proportion to what remains.
            if (radius - prevLimit >= RotaryRadiusMargin)
                step = step * RotaryReferenceRadius / (radius - prevLimit);
        }
        const double rowsReal = (cellsX / u) / step + 1;
        // 400 cells at 200 units per inch with a step of 0.05 give 2 / 0.05 + 1 = 41 rows. The
        // negated test also catches NaN, and both tests come before the conversion to int.
        if (!(rowsReal >= 1) || rowsReal > cellsX + 1) {
            if (!plan.live)
                return false;
            qDebug("raster size is not sane: %.3f rows -- rasterHeight=%d upi=%.3f stepOver=%.6f "
                   "coarseStepOver=%.6f quality=%d pass=%d/%d",
                   rowsReal, cellsX, u, stepOver, coarse, int(e->quality), p, passes);
            fail(QStringLiteral("A relief raster has no sane row count."));
            error |= ERR_FATAL;
            return false;
        }
        const int rows = int(rowsReal);
        note(QString::asprintf("raster size: %d rows by %d columns", rows, cellsY));

        // A new pass has no neighbouring row yet, so the dive limit for its first row counts from
        // the top alone.
        std::fill(prevRow.begin(), prevRow.end(), 0.0);
        bool forward = true;
        bool firstPoint = true;
        double lastX = -1, lastY = -1;
        bool anySample = false;
        double biteMax = 0, biteSum = 0;
        qint64 biteCount = 0, pulledBack = 0;
        int clampedRows = 0;

        // The non-zero column span of a grid row, widened by one each side.
        auto span = [&](int g) {
            // A row of zeros leaves first at cellsY and last at 0, which reads as empty and has no
            // effect when spans are joined by min and max. The search from the right stops before
            // column 0 because last already stands there.
            int first = cellsY, last = 0;
            for (int c = 0; c < cellsY; ++c)
                if (e->heights[at(g, c)] != 0) {
                    first = c;
                    break;
                }
            for (int c = cellsY - 1; c > 0; --c)
                if (e->heights[at(g, c)] != 0) {
                    last = c;
                    break;
                }
            if (first <= last) {
                if (first > 0)
                    --first;
                if (last < cellsY - 1)
                    ++last;
            }
            return std::pair<int, int>(first, last);
        };
        // A row covers the joined spans of itself and the two rows before it, so the tool also
        // passes over columns where only a neighbour has relief. At the start all three hold the
        // span of row 0.
        std::pair<int, int> history[3];
        history[0] = history[1] = history[2] = span(0);

        for (int r = 0; r < rows; ++r) {
            const double pos = r * step;
            const double rowU = pos * u;
            if (!e->priorHeights.isEmpty()) {
                // The last row can lie exactly on the end of the grid: with 400 cells, rowU 400
                // gives cell 399 and f 1. g2 then stays on the same cell, so the blend returns its
                // value and does not read past the grid.
                const int g = rowU < cellsX ? int(rowU) : cellsX - 1;
                const double f = rowU - g;
                const int g2 = g < cellsX - 1 ? g + 1 : g;
                for (int c = 0; c < cellsY; ++c) {
                    double v = (e->priorHeights[at(g2, c)] * f + e->priorHeights[at(g, c)] * (1 - f)) / (16 * u);
                    if (sw.roughFrame && !laser)
                        v -= offset;
                    top[size_t(c)] = v;
                }
            } else {
                // Without a grid of earlier cuts, the stock is taken to be flat at the depth the
                // previous pass reached.
                std::fill(top.begin(), top.end(), prevLimit);
            }
            const int g = std::clamp(int(rowU), 0, cellsX - 1);
            const double frac = rowU - g;
            const int g2 = g < cellsX - 1 ? g + 1 : g;
            history[0] = history[1];
            history[1] = history[2];
            history[2] = span(g);
            const int lo = std::min({history[0].first, history[1].first, history[2].first});
            const int hi = std::max({history[0].second, history[1].second, history[2].second});
            const bool emptyRange = lo > hi;
            // Rotary rows start from the far end of the element and come back, with x scaled to
            // the turn; flat rows run up from the origin.
            const double rowX = rotary ? double(float(((e->originX + cellsX) / u - pos) * xFactor))
                                       : double(float(e->originX / u + pos));

            std::fill(cut.begin(), cut.end(), 0.0);
            bool clamped = false;
            int scans = 0;
            bool firstScan = true;
            // One turn of this loop is one walk along the row. It ends once no sample was held
            // back, or when the scans run out.
            while (true) {
                // Emission state before the scan, for a restart.
                const bool savedFirst = firstPoint;
                const double savedX = lastX, savedY = lastY;
                const bool savedAny = anySample;
                scan.clear();
                bool diveLimited = false, passLimited = false, restart = false;
                deadbandSamples = deadbandChanged = 0;
                deadbandTotal = deadbandWorst = 0;
                std::fill(bites.begin(), bites.end(), 0.0);
                double mean = 0;
                int wi = 0;
                double lastEmitted = NoneEmitted;
                double dbOut = 0;
                int trend = 0;
                bool dbFirst = true;
                if (!emptyRange) {
                    const int count = hi - lo + 1;
                    for (int k = 0; k < count; ++k) {
                        const int c = forward ? lo + k : hi - k;
                        const bool lastOfScan = k == count - 1;
                        double raw;
                        // A laser takes the nearer grid row whole, so no tone appears that the
                        // grid does not hold; a cutter blends the two rows for a smooth surface.
                        if (laser)
                            raw = frac < 0.5 ? e->heights[at(g, c)] : e->heights[at(g2, c)];
                        else
                            raw = e->heights[at(g2, c)] * frac + e->heights[at(g, c)] * (1 - frac);
                        double target = raw / (16 * u);
                        if (!laser)
                            target -= offset;
                        // Cleaning material is left on every pass of a rough raster, and on all
                        // but the last pass of one that has a clean pass.
                        if (clean ? (p < passes || rough) : rough)
                            target -= cleanDepth;
                        double t = std::max(0.0, top[size_t(c)]);
                        // A rescan goes on from what the scan before it cut.
                        const double before = firstScan ? 0.0 : scanCut[size_t(c)];
                        double z = std::min(depthLimit, target);
                        if (finish) {
                            t = std::max(t, before);
                            // The bite is only what remains below the surface already cut, so a
                            // rescan is charged just for its own share.
                            const double bite = std::max(0.0, z - t);
                            // The new bite replaces the oldest in the ring, so the mean follows
                            // without summing the window again. The ring starts with zeros: with a
                            // window of 4, two bites of 0.1 give a mean of 0.05.
                            mean += (bite - bites[size_t(wi)]) / window;
                            biteSum += bite;
                            ++biteCount;
                            bites[size_t(wi)] = bite;
                            wi = (wi + 1) % window;
                            biteMax = std::max(biteMax, bite);
                            // Once the row has been restarted, single bites are held to the limit.
                            // With a limit of 0.1, a bite of 0.25 is cut as 0.1, 0.2 and 0.25 over
                            // three scans.
                            if (clamped) {
                                if (bite > cleanLimit) {
                                    z = t + cleanLimit;
                                    ++pulledBack;
                                    passLimited = true;
                                }
                            } else if (mean > cleanLimit) {
                                ++clampedRows;
                                restart = true;
                                break;
                            }
                        } else if (!laser) {
                            const double n = std::max(0.0, prevRow[size_t(c)]);
                            // On a first pass beside an uncut row, with a margin of 0.125, a
                            // target of 0.5 is reached in four scans: 0.125, 0.25, 0.375 and 0.5.
                            // Each scan starts from before, the depth the last one reached.
                            const double allowed = std::max(n + t, before) + margin;
                            if (z > allowed) {
                                z = allowed;
                                diveLimited = true;
                            }
                        }
                        // Removes small wobbles in depth. The output follows z while it goes on in
                        // the same direction, and turns only when z has come back by at least the
                        // deadband. With a band of 0.002, the depths 0.100, 0.101, 0.1005, 0.0985
                        // come out as 0.100, 0.101, 0.101, 0.0985.
                        if (!laser && sw.zDeadband > 0) {
                            double out;
                            if (dbFirst) {
                                out = z;
                                trend = 0;
                                dbFirst = false;
                            } else if (trend < 0) {
                                if (z <= dbOut) {
                                    out = z;
                                    trend = -1;
                                } else if (z - dbOut >= sw.zDeadband) {
                                    out = z;
                                    trend = 1;
                                } else {
                                    out = dbOut;
                                    trend = -1;
                                }
                            } else {
                                if (z >= dbOut) {
                                    out = z;
                                    trend = 1;
                                } else if (dbOut - z >= sw.zDeadband) {
                                    out = z;
                                    trend = -1;
                                } else {
                                    out = dbOut;
                                }
                            }
                            ++deadbandSamples;
                            const double change = std::abs(z - out);
                            if (change > DeadbandEpsilon) {
                                ++deadbandChanged;
                                deadbandTotal += change;
                                deadbandWorst = std::max(deadbandWorst, change);
                            }
                            dbOut = out;
                            // The filtered depth is stored as the cut, so rescans and the next row
                            // go by what the path really does.
                            z = out;
                        }
                        if (laser) {
                            // A laser's depth becomes its share of this pass: 0.15 with a previous
                            // limit of 0.1 and a pass depth of 0.1 is 0.5, and 0.4 at 80 percent
                            // power.
                            z = (z - prevLimit) / passDepth;
                            // A flat tone already turned the power into dot
                            // density: its dots burn at full duty.
                            if (powerPercent > 0 && !(board && board->laserFlatTone))
                                z = z * powerPercent / 100;
                        }
                        // Recorded before the cut-through depth is put in, so the limits for later
                        // scans and rows do not count the overcut.
                        cut[size_t(c)] = z;
                        anySample = true;
                        const double zOut = e->cutThrough && z >= thickness - ThroughThreshold ? throughDepth : z;
                        double pz = zOut, power = -1;
                        // In the second format the share of power has its own field, leaving z
                        // free for the height of the surface under the beam. Air moves carry a
                        // power of -1.
                        if (laser && formatV2) {
                            pz = e->surfaceHeights.isEmpty() ? 0.0 : e->surfaceHeights[at(g, c)] / (16 * u);
                            power = zOut;
                        }
                        const double y = (e->originY / u + c / u) * yFactor;
                        const double cPos = c / u;
                        if (laser) {
                            const double v = feed.velocity(0);
                            if (firstPoint || (lastX != -1 && lastX != rowX)) {
                                scan.append({rowX, y, tz, AirVelocity, -1});
                                scan.append({rowX, y, pz, v, power});
                            } else {
                                const double grid = step * u;
                                // Keeps the columns nearest to multiples of the step: a step of
                                // 2.5 cells keeps 0, 3, 5, 8, 10. Going by the column number and
                                // not by the distance travelled puts the dots of both directions
                                // on the same columns.
                                const bool onGrid = c == int(std::floor(std::floor(c / grid + 0.5) * grid + 0.5));
                                if (grid <= 1 || lastOfScan || onGrid)
                                    scan.append({rowX, y, pz, v, power});
                            }
                        } else if (firstPoint) {
                            scan.append({rowX, y, tz, AirVelocity, -1});
                            scan.append({rowX, y, pz, d.plungeVel, power});
                            lastEmitted = cPos;
                        } else if (lastX != -1 && lastX != rowX && lastY != y) {
                            const double rv = feed.velocity(float(tz));
                            scan.append({lastX, lastY, tz, rv, -1});
                            scan.append({lastX, lastY, tz, rv, -1});
                            scan.append({rowX, y, tz, AirVelocity, -1});
                            scan.append({rowX, y, pz, d.plungeVel, power});
                            lastEmitted = cPos;
                        } else {
                            // A finishing raster's feed goes by the bite, not the full depth, as
                            // most of the material above may already be gone.
                            const double v = feed.velocity(float(finish ? z - t : z));
                            // Points are thinned to one per step along the row. The first and the
                            // last sample are kept in any case, so the row spans its whole range
                            // and lastX and lastY end on a point that was emitted.
                            if (lastOfScan || lastEmitted < -1e8 || std::abs(cPos - lastEmitted) >= step) {
                                scan.append({rowX, y, pz, v, power});
                                lastEmitted = cPos;
                            }
                        }
                        lastX = rowX;
                        lastY = y;
                        firstPoint = false;
                    }
                }
                if (restart) {
                    // The finishing load ran over: the row again, each bite
                    // held to the limit.
                    firstPoint = savedFirst;
                    lastX = savedX;
                    lastY = savedY;
                    anySample = savedAny;
                    clamped = true;
                    // The abandoned scan was never added to the list, so restoring the state is
                    // enough; the limited attempt gets its full number of scans.
                    scans = 0;
                    firstScan = true;
                    std::fill(cut.begin(), cut.end(), 0.0);
                    continue;
                }
                if (laserEdges && !scan.isEmpty()) {
                    qsizetype first = -1, last = -1;
                    for (qsizetype i = 0; i < scan.size(); ++i)
                        if (scan[i].z != 0) {
                            if (first < 0)
                                first = i;
                            last = i;
                        }
                    if (first >= 0) {
                        const double dir = scan[last].y >= scan[first].y ? 1.0 : -1.0;
                        const double s = step * yFactor;
                        const double v0 = feed.velocity(0);
                        // The point after the last mark goes in first: inserting at first would
                        // move the index last. Neither is added where a neighbour already lies
                        // within one and a half steps.
                        if (!(last + 1 < scan.size() && std::abs(scan[last + 1].y - scan[last].y) <= 1.5 * s))
                            scan.insert(last + 1, {scan[last].x, scan[last].y + dir * s, 0, v0, -1});
                        if (!(first > 0 && std::abs(scan[first - 1].y - scan[first].y) <= 1.5 * s))
                            scan.insert(first, {scan[first].x, scan[first].y - dir * s, 0, v0, -1});
                        // Copies, because prepending and appending may move the points in memory.
                        // The overscan then extends the row at both ends, along the direction of
                        // travel.
                        const VelPoint a = scan.first(), b = scan.last();
                        const double dd = b.y >= a.y ? yOverscan : -yOverscan;
                        scan.prepend({a.x, a.y - dd, 0, v0, -1});
                        scan.append({b.x, b.y + dd, 0, v0, -1});
                    }
                }
                if (laser && board && !scan.isEmpty()) {
                    // The beam marks some time after the command, so the
                    // whole scan is moved back against its travel.
                    const double lag = Board::laserScanLag() / 1000.0;
                    if (lag > 0) {
                        // With a lag of 1 ms at 5 in/s the scan moves by 0.005 in, towards lower y
                        // if it travels up and towards higher y if it travels down, so rows of
                        // both directions line up.
                        const double shift = (scan.first().y <= scan.last().y ? -lag : lag) * feed.velocity(0);
                        for (VelPoint& point : scan)
                            point.y += shift;
                    }
                }
                ++scans;
                if (scans >= MaxScans && (diveLimited || passLimited)) {
                    note(QString::asprintf("row %d still %s after %d passes -- keeping the clamped (shallower) path "
                                           "rather than re-scanning again",
                                           r, diveLimited ? "dive-limited" : "pass-limited", scans));
                    // Clearing both flags ends the loop below, after this scan has been added like
                    // the others.
                    diveLimited = passLimited = false;
                }
                list.append(scan);
                // An empty row does not move the tool, so the direction stays as it is and the
                // next row still starts from the side the tool is on.
                if (!emptyRange)
                    forward = !forward;
                // The next scan measures from these depths; columns outside the row's range stay
                // at 0.
                scanCut = cut;
                firstScan = false;
                if (!(diveLimited || passLimited))
                    break;
            }
            prevRow = cut;
        }
        // After the last row of a pass a cutter is raised to the air height where it stands.
        if (!laser && anySample) {
            const double rv = feed.velocity(float(tz));
            list.append({lastX, lastY, tz, rv, -1});
            list.append({lastX, lastY, tz, rv, -1});
        }
        if (finish || biteCount > 0)
            note(QString::asprintf("clean-pass load: limit %.4f in, bite max %.4f avg %.4f in, %d of %d rows clamped, "
                                   "%lld point(s) pulled back",
                                   cleanLimit, biteMax, biteCount ? biteSum / biteCount : 0.0, clampedRows, rows,
                                   pulledBack));
        if (p < passes) {
            const double rv = feed.velocity(float(tz));
            list.append({lastX, lastY, tz, rv, -1});
            list.append({lastX, lastY, tz, rv, -1});
        }
        // The next pass takes this as its starting surface where there is no prior grid, and a
        // laser takes its share of power from it.
        prevLimit = depthLimit;
    }

    return true;
}
