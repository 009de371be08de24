// The relief raster operation: a raster element's grid of carve depths cut
// in depth passes of parallel rows walked back and forth, each row limited in
// how deep it may dive below its neighbour (rescanned until it reaches its
// depths), finishing rasters limited in how much they bite, and laser rasters
// with their lead-in, lead-out and overscan.
#include "compiler/Piece.h"

#include "compiler/CompileSwitches.h"
#include "compiler/PieceLimits.h"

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
constexpr double RotaryDiveMargin = 0.02;
// Deepest cells within this of a whole number of passes take no extra pass.
constexpr double PassSlack = 0.04;
constexpr double RotaryStepFactor = 0.2;
constexpr double WindowDiameters = 2.5;
constexpr double RotaryXFactor = 8.497;
constexpr double RotaryReferenceRadius = 2.125;
constexpr double RotaryRadiusMargin = 0.1;
constexpr double ThroughThreshold = 0.0005;
constexpr int MaxScans = 32;
constexpr double NoneEmitted = -1e9;
constexpr double DeadbandEpsilon = 1e-9;
constexpr double TwoPi = 6.283185307179586;

bool noStepoverLogged = false;

// Column x of row y moves to index x * cellsY + y.
void transpose(QVector<int16_t>& grid, int cellsX, int cellsY)
{
    if (grid.isEmpty())
        return;
    QVector<int16_t> out(grid.size());
    for (int y = 0; y < cellsY; ++y)
        for (int x = 0; x < cellsX; ++x)
            out[qsizetype(x) * cellsY + y] = grid[qsizetype(y) * cellsX + x];
    grid.swap(out);
}

} // namespace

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

void Piece::generateRaster(CutElement* element, CutElement* next, bool chainBegin, bool chainEnd, Error& error)
{
    const StageTimer timing("generateRaster");
    if (!element || element->kind != CutElement::Raster)
        return;
    auto* e = static_cast<RasterElement*>(element);
    qDebug("generating CutRaster");
    if (!_takeBitEntries(e, next, chainBegin, chainEnd, error))
        return;
    Bit* bit = e->bitEntry ? e->bitEntry->bit : nullptr;
    const double u = board ? double(board->unitsPerInch()) : double(upi);
    const qsizetype cells = qsizetype(std::max(e->cellsX, 0)) * std::max(e->cellsY, 0);
    if (!bit || !(u > 0)) {
        _cannotCut(bit, QStringLiteral("cannot carve this relief"), error);
        return;
    }
    if (e->heights.size() != cells || (!e->priorHeights.isEmpty() && e->priorHeights.size() != cells) ||
        (!e->surfaceHeights.isEmpty() && e->surfaceHeights.size() != cells)) {
        qDebug("raster grids do not match %dx%d cells", e->cellsX, e->cellsY);
        fail(QStringLiteral("A relief raster's grids do not match its size."));
        error |= ERR_FATAL;
        return;
    }
    const int cellsX = std::max(e->cellsX, 0);
    const int cellsY = std::max(e->cellsY, 0);
    transpose(e->heights, cellsX, cellsY);
    transpose(e->priorHeights, cellsX, cellsY);
    transpose(e->surfaceHeights, cellsX, cellsY);
    updateMinMaxUPI(e->originX, e->originX + cellsX);

    // A quality without a schedule row of its own (the program's own quality
    // of a final compile) takes the first row rather than reaching the bit.
    const QualityEnum bitQuality = rasterBitQuality(e->quality);
    qDebug("using bitQuality: %d", int(bitQuality));
    const QualityEnum quality = e->quality < QUALITY_CARVE_COUNT ? QualityEnum(e->quality) : bitQuality;

    const Bit::Description& d = bit->description;
    const CompileSwitches& sw = CompileSwitches::get();
    const bool laser = d.toolType == Bit::Laser;
    const bool fourthAxis = board && board->fourthAxis;
    const bool rotary = board && board->rotary;
    const bool formatV2 = useV2PointFormat(laser, fourthAxis);
    const bool rough = e->flags & RasterElement::Rough;
    const bool finish = e->flags & RasterElement::Finish;

    bit->init(BIT_CARVE_RASTER, u, bitQuality);
    double stepOver = bit->stepOver(quality);
    double coarse = bit->stepOver(bitQuality);
    const double boardWidth = board ? board->faceWidthUnits(0) / u : 0.0;
    const double boardLength = board ? board->faceHeightUnits(0) / u : 0.0;
    const double xFactor = rotary && boardWidth > 0 ? RotaryXFactor / boardWidth : 1.0;
    const double yFactor = fourthAxis && boardLength > 0 ? FourthAxisCircumference / boardLength : 1.0;
    double margin = DiveMargin;
    if (rotary) {
        stepOver *= RotaryStepFactor;
        coarse *= RotaryStepFactor;
        margin = RotaryDiveMargin;
    }

    int deepestCell = 0;
    for (int16_t h : e->heights)
        deepestCell = std::max(deepestCell, int(h));
    const double deepestCut = deepestCell / (16 * u);
    double deepest = deepestCut;
    if (deepest > PassSlack)
        deepest -= PassSlack;

    const bool useMaxPass = (laser || (board && board->multiPass)) && !finish;
    const double passDepth = useMaxPass ? double(d.maxPass) : double(bit->maxDepth());
    const bool boardClean = board && board->cleaningPass;
    const bool clean = boardClean && !rough;
    const double cleanDepth = d.cleanDepth;
    const double allowance = boardClean || rough ? cleanDepth : 0.0;
    const double overscan = laser && board ? double(board->laserMaterial().overscan) : 0.0;

    if (!(passDepth > 0) || !std::isfinite(passDepth)) {
        qDebug("bit \"%s\" has no depth of cut: maxPass=%f maxDepth=%f useMaxPass=%d -- cannot carve this raster",
               qPrintable(d.name), double(d.maxPass), double(bit->maxDepth()), int(useMaxPass));
        fail(QStringLiteral("The bit \"%1\" has no depth of cut.").arg(d.name));
        error |= ERR_FATAL;
        return;
    }
    // A relief shallower than the clean allowance still gets its clean pass,
    // never a negative count.
    const double cutting = std::max(0.0, std::ceil((deepest - allowance) / passDepth));
    if (cutting > MaxPasses) {
        _cannotCut(bit, QStringLiteral("would need %1 passes for this relief").arg(cutting), error);
        return;
    }
    const int passes = (clean ? 1 : 0) + int(cutting);
    qDebug("maxPass:%f, cleanDepth:%f, passes:%d, clean:%d, finishing:%d", passDepth, cleanDepth, passes, int(clean),
           int(finish));
    const double cleanLimit = d.maxPass;
    if (finish)
        qDebug("maxCleanPass set to %f using fudge factor %f, averaging window size set to %f bit diameters",
               cleanLimit, 1.0, WindowDiameters);

    const int window = std::max(1, int(bit->width() * WindowDiameters * u));
    const double thickness = board ? board->faceDepthUnits(0) / u : 0.0;
    const double throughDepth = thickness + std::min(bit->width() / 2.0, MaxOvercut);
    const double offset = e->heightOffset / (16 * u);
    const double tz = -offset;
    const double yOverscan = overscan * yFactor;
    const bool laserEdges = laser && yOverscan > 0;
    const double powerPercent = d.power;
    const double unit = 1.0 / u;

    auto at = [cellsY](int g, int c) { return qsizetype(g) * cellsY + c; };

    QList<VelPoint> list;
    // One scan's points, cleared for each scan: the room the longest scan
    // needed stays for the next.
    QList<VelPoint> scan;
    double prevLimit = 0;
    double step = stepOver;
    std::vector<double> prevRow(size_t(cellsY), 0.0), top(size_t(cellsY), 0.0), cut(size_t(cellsY), 0.0),
        scanCut(size_t(cellsY), 0.0), bites(size_t(window), 0.0);

    for (int p = 1; p <= passes && cellsX > 0 && cellsY > 0; ++p) {
        const bool lastPass = p == passes;
        if (lastPass && !rough)
            bit->init(BIT_CARVE_RASTER, u, quality);
        bit->setRelativeOrigin(true, float(prevLimit));
        // The slack taken off the pass count is cut by the last pass, which
        // would otherwise leave the deepest cells up to that much too high.
        double depthLimit = p * passDepth;
        if (lastPass && !laser)
            depthLimit = std::max(depthLimit, deepestCut);
        depthLimit = std::min(depthLimit, double(bit->maxDepth()));
        qDebug("pass %d: depthLimit = %f, prevDepthLimit = %f", p, depthLimit, prevLimit);

        step = lastPass ? stepOver : coarse;
        if (step > 0 && unit > step) {
            qDebug("currentStepOver limited by upi to %f", unit);
            step = unit;
        } else if (!(step > 0)) {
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
            if (radius - depthLimit > board->rotaryStockDiameter / 2) {
                qDebug("skipping air carve pass for depth %f", depthLimit);
                prevLimit = depthLimit;
                continue;
            }
            if (radius - prevLimit >= RotaryRadiusMargin)
                step = step * RotaryReferenceRadius / (radius - prevLimit);
        }
        const double rowsReal = (cellsX / u) / step + 1;
        if (!(rowsReal >= 1) || rowsReal > cellsX + 1) {
            qDebug("raster size is not sane: %.3f rows -- rasterHeight=%d upi=%.3f stepOver=%.6f "
                   "coarseStepOver=%.6f quality=%d pass=%d/%d",
                   rowsReal, cellsX, u, stepOver, coarse, int(e->quality), p, passes);
            fail(QStringLiteral("A relief raster has no sane row count."));
            error |= ERR_FATAL;
            return;
        }
        const int rows = int(rowsReal);
        qDebug("raster size: %d rows by %d columns", rows, cellsY);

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
        std::pair<int, int> history[3];
        history[0] = history[1] = history[2] = span(0);

        for (int r = 0; r < rows; ++r) {
            const double pos = r * step;
            const double rowU = pos * u;
            if (!e->priorHeights.isEmpty()) {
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
            const double rowX = rotary ? double(float(((e->originX + cellsX) / u - pos) * xFactor))
                                       : double(float(e->originX / u + pos));

            std::fill(cut.begin(), cut.end(), 0.0);
            bool clamped = false;
            int scans = 0;
            bool firstScan = true;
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
                        if (laser)
                            raw = frac < 0.5 ? e->heights[at(g, c)] : e->heights[at(g2, c)];
                        else
                            raw = e->heights[at(g2, c)] * frac + e->heights[at(g, c)] * (1 - frac);
                        double target = raw / (16 * u);
                        if (!laser)
                            target -= offset;
                        if (clean ? (p < passes || rough) : rough)
                            target -= cleanDepth;
                        double t = std::max(0.0, top[size_t(c)]);
                        // A rescan goes on from what the scan before it cut.
                        const double before = firstScan ? 0.0 : scanCut[size_t(c)];
                        double z = std::min(depthLimit, target);
                        if (finish) {
                            t = std::max(t, before);
                            const double bite = std::max(0.0, z - t);
                            mean += (bite - bites[size_t(wi)]) / window;
                            biteSum += bite;
                            ++biteCount;
                            bites[size_t(wi)] = bite;
                            wi = (wi + 1) % window;
                            biteMax = std::max(biteMax, bite);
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
                            const double allowed = std::max(n + t, before) + margin;
                            if (z > allowed) {
                                z = allowed;
                                diveLimited = true;
                            }
                        }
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
                            z = out;
                        }
                        if (laser) {
                            z = (z - prevLimit) / passDepth;
                            // A flat tone already turned the power into dot
                            // density: its dots burn at full duty.
                            if (powerPercent > 0 && !(board && board->laserFlatTone))
                                z = z * powerPercent / 100;
                        }
                        cut[size_t(c)] = z;
                        anySample = true;
                        const double zOut = e->cutThrough && z >= thickness - ThroughThreshold ? throughDepth : z;
                        double pz = zOut, power = -1;
                        if (laser && formatV2) {
                            pz = e->surfaceHeights.isEmpty() ? 0.0 : e->surfaceHeights[at(g, c)] / (16 * u);
                            power = zOut;
                        }
                        const double y = (e->originY / u + c / u) * yFactor;
                        const double cPos = c / u;
                        if (laser) {
                            const double v = bit->velocity(0);
                            if (firstPoint || (lastX != -1 && lastX != rowX)) {
                                scan.append({rowX, y, tz, AirVelocity, -1});
                                scan.append({rowX, y, pz, v, power});
                            } else {
                                const double grid = step * u;
                                const bool onGrid = c == int(std::floor(std::floor(c / grid + 0.5) * grid + 0.5));
                                if (grid <= 1 || lastOfScan || onGrid)
                                    scan.append({rowX, y, pz, v, power});
                            }
                        } else if (firstPoint) {
                            scan.append({rowX, y, tz, AirVelocity, -1});
                            scan.append({rowX, y, pz, d.plungeVel, power});
                            lastEmitted = cPos;
                        } else if (lastX != -1 && lastX != rowX && lastY != y) {
                            const double rv = bit->velocity(float(tz));
                            scan.append({lastX, lastY, tz, rv, -1});
                            scan.append({lastX, lastY, tz, rv, -1});
                            scan.append({rowX, y, tz, AirVelocity, -1});
                            scan.append({rowX, y, pz, d.plungeVel, power});
                            lastEmitted = cPos;
                        } else {
                            const double v = bit->velocity(float(finish ? z - t : z));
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
                        const double v0 = bit->velocity(0);
                        if (!(last + 1 < scan.size() && std::abs(scan[last + 1].y - scan[last].y) <= 1.5 * s))
                            scan.insert(last + 1, {scan[last].x, scan[last].y + dir * s, 0, v0, -1});
                        if (!(first > 0 && std::abs(scan[first - 1].y - scan[first].y) <= 1.5 * s))
                            scan.insert(first, {scan[first].x, scan[first].y - dir * s, 0, v0, -1});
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
                        const double shift = (scan.first().y <= scan.last().y ? -lag : lag) * bit->velocity(0);
                        for (VelPoint& point : scan)
                            point.y += shift;
                    }
                }
                ++scans;
                if (scans >= MaxScans && (diveLimited || passLimited)) {
                    qDebug("row %d still %s after %d passes -- keeping the clamped (shallower) path rather than "
                           "re-scanning again",
                           r, diveLimited ? "dive-limited" : "pass-limited", scans);
                    diveLimited = passLimited = false;
                }
                list.append(scan);
                if (!emptyRange)
                    forward = !forward;
                scanCut = cut;
                firstScan = false;
                if (!(diveLimited || passLimited))
                    break;
            }
            prevRow = cut;
        }
        if (!laser && anySample) {
            const double rv = bit->velocity(float(tz));
            list.append({lastX, lastY, tz, rv, -1});
            list.append({lastX, lastY, tz, rv, -1});
        }
        if (finish || biteCount > 0)
            qDebug("clean-pass load: limit %.4f in, bite max %.4f avg %.4f in, %d of %d rows clamped, %lld point(s) "
                   "pulled back",
                   cleanLimit, biteMax, biteCount ? biteSum / biteCount : 0.0, clampedRows, rows, pulledBack);
        if (p < passes) {
            const double rv = bit->velocity(float(tz));
            list.append({lastX, lastY, tz, rv, -1});
            list.append({lastX, lastY, tz, rv, -1});
        }
        prevLimit = depthLimit;
    }

    lastPoints = list;
    _noteDepth(list, laser && !formatV2);
    if (deadbandSamples != 0)
        qDebug("Z deadband: %lld of %lld samples changed (%.1f%%), mean %.5f in, worst %.5f in", deadbandChanged,
               deadbandSamples, 100.0 * deadbandChanged / deadbandSamples,
               deadbandChanged ? deadbandTotal / deadbandChanged : 0.0, deadbandWorst);
    const int per = floatsPerPoint(formatV2, fourthAxis, laser);
    const double xShift = laser && board ? board->laserXShift() : 0;
    const double yShift = laser && board ? board->laserYShift() : 0;
    const QByteArray block = _writePoints(list, formatV2, fourthAxis, laser, xShift, yShift);
    double tolerance = 0;
    if (!sw.legacyReduce && !laser) {
        const double half = stepOver / 2, r = bit->width() / 2.0;
        const double sag = half > 0 && r > half ? r - std::sqrt(r * r - half * half) : 0.0;
        tolerance = std::max(0.0001, std::min(0.002, sag));
        if (sw.perpReduce > 0)
            tolerance = sw.perpReduce;
    }
    e->points = _packPoints(block, "ras-raw", "raster", 4, per, formatV2, fourthAxis, laser, tolerance);
    e->pointBytes = int(e->points.size());
    // A laser's depths are fractions of its pass; the G-code scales them by
    // the board's thickness.
    if (!outputGCode(reinterpret_cast<const unsigned char*>(e->points.constData()), int(e->points.size()),
                     laser ? thickness : 1.0, true, quality, per, formatV2 && fourthAxis ? 1 : 0,
                     &e->points)) {
        error |= ERR_FATAL;
        return;
    }
    _addGCodeOp(GCODE_RASTER, chainBegin, chainEnd, laser, fourthAxis, formatV2, e->points, error);
}
