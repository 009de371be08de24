// The two passes over a G-code program: the scan, which keeps histograms
// rather than moves (its memory is fixed whatever the file's size) and from
// them the statistics the import decides by, and the replay, which re-reads
// the file and hands every move to a sink.
#include "importers/GCodeParser.h"

#include "importers/GCodeNumbers.h"
#include "importers/GCodeProgress.h"
#include "importers/GCodeSink.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Depth levels on a grid of 0.0005 in, steps on one of 0.00001 in; the
// keys are taken by multiplying with the grid's exact inverse.
constexpr double kLevelsPerInch = 2000;
constexpr double kStepGrid = 0.00001;
constexpr double kStepsPerInch = 100000;

QString canceled()
{
    return QCoreApplication::translate("GCodeParser", "Import canceled.");
}

} // namespace

void GCodeParser::_resetScan()
{
    m_stats = GCodeStats();
    m_toolIndex.clear();
    m_namedTools.clear();
    m_toolTried.clear();
    m_collecting = true;
    m_reliefTop = -1e30;
    m_angleBins.fill(0);
    m_cutTravel = 0;
    m_levelCounts.clear();
    m_stepXCounts.clear();
    m_stepYCounts.clear();
    m_pendingComment.clear();
    m_lastIgnoredG = -1;
}

void GCodeParser::_widenByArc(const GCodeMove& m)
{
    // An arc reaches past its ends wherever it crosses the axes through its centre: those
    // of the four points that lie on its sweep widen the extent too.
    const double r = std::hypot(m.startX - m.centerX, m.startY - m.centerY);
    if (!(r > 0) || !std::isfinite(r))
        return;
    const double turn = 2.0 * M_PI;
    const bool ccw = m.type == GCodeMove::CounterClockwise;
    const double a0 = std::atan2(m.startY - m.centerY, m.startX - m.centerX);
    const double a1 = std::atan2(m.endY - m.centerY, m.endX - m.centerX);
    const auto along = [&](double from, double to) {
        const double d = std::fmod(ccw ? to - from : from - to, turn);
        return d < 0 ? d + turn : d;
    };
    double sweep = along(a0, a1);
    if (sweep < 1e-12)
        sweep = turn; // ends that meet: a whole circle
    GCodeStats& s = m_stats;
    for (int k = 0; k < 4; ++k) {
        const double q = k * M_PI / 2.0;
        if (along(a0, q) > sweep)
            continue;
        const double x = m.centerX + r * std::cos(q), y = m.centerY + r * std::sin(q);
        s.minX = std::min(s.minX, x);
        s.maxX = std::max(s.maxX, x);
        s.minY = std::min(s.minY, y);
        s.maxY = std::max(s.maxY, y);
    }
}

void GCodeParser::_count(const GCodeMove& m)
{
    GCodeStats& s = m_stats;
    ++s.cuttingMoves;
    // The start is the last move's end, counted already unless that move
    // was no feed: both are taken, as the extent counts every feed's ends.
    s.minX = std::min(s.minX, std::min(m.endX, m.startX));
    s.maxX = std::max(s.maxX, std::max(m.endX, m.startX));
    s.minY = std::min(s.minY, std::min(m.endY, m.startY));
    s.maxY = std::max(s.maxY, std::max(m.endY, m.startY));
    if (m.type == GCodeMove::Clockwise || m.type == GCodeMove::CounterClockwise)
        _widenByArc(m);
    s.maxCutZ = std::max(s.maxCutZ, m.endZ);
    s.minCutZ = std::min(s.minCutZ, m.endZ);
    // A key beyond 32 bits is no level any program cuts at: not counted.
    int32_t key = 0;
    if (GCodeNumbers::floorToInt32(m.endZ * kLevelsPerInch + 0.5, &key))
        m_levelCounts.add(key);
    const double dx = m.endX - m.startX, dy = m.endY - m.startY;
    const double adx = std::abs(dx), ady = std::abs(dy);
    // Moves along an axis, most of a raster program, need no root and no
    // angle: they lie in bin 0 or bin 17.
    const double length = ady == 0 ? adx : adx == 0 ? ady : std::sqrt(dx * dx + dy * dy);
    if (length > 0.00001 && std::isfinite(length)) {
        int bin = 0;
        if (adx == 0) {
            bin = 17;
        } else if (ady != 0) {
            const double b = std::atan2(ady, adx) / (M_PI / 2) * 18;
            bin = b >= 17 ? 17 : b > 0 ? int(b) : 0;
        }
        m_angleBins[size_t(bin)] += length;
        m_cutTravel += length;
    }
    if (adx > 0.00001 && GCodeNumbers::floorToInt32(adx * kStepsPerInch + 0.5, &key))
        m_stepXCounts.add(key);
    if (ady > 0.00001 && GCodeNumbers::floorToInt32(ady * kStepsPerInch + 0.5, &key))
        m_stepYCounts.add(key);
}

bool GCodeParser::_scanPass(const QString& path, QString* error, GCodeProgress* progress, bool* wordsBeforeUnit,
                            int64_t* unitLine, State* finalState)
{
    _resetScan();
    if (!open(path, error))
        return false;
    m_stockTop = 1e30;
    State state;
    state.unitScale = m_startUnitScale;
    Block block;
    Moves moves;
    int64_t lineNumber = 0;
    *wordsBeforeUnit = false;
    *unitLine = 0;
    while (readBlock(block, lineNumber)) {
        applyModal(block, state);
        if (*unitLine == 0) {
            if (m_stats.sawInches || m_stats.sawMillimeters)
                *unitLine = lineNumber;
            else if (block.has('X') || block.has('Y') || block.has('Z') || block.has('F') || block.has('I') ||
                     block.has('J') || block.has('R'))
                *wordsBeforeUnit = true;
        }
        noteTool(block, state, lineNumber);
        if (progress && m_stats.lines % ProgressLines == 0) {
            progress->setValue(_percent());
            if (progress->wasCanceled()) {
                if (error)
                    *error = canceled();
                close();
                return false;
            }
        }
        if (resolve(block, state, moves, lineNumber))
            for (int i = 0; i < moves.count; ++i)
                if (moves.move[size_t(i)].isFeed())
                    _count(moves.move[size_t(i)]);
    }
    close();
    *finalState = state;
    return true;
}

bool GCodeParser::scan(const QString& path, QString* error, GCodeProgress* progress)
{
    m_startUnitScale = 1.0;
    bool wordsBeforeUnit = false;
    int64_t unitLine = 0;
    State state;
    if (!_scanPass(path, error, progress, &wordsBeforeUnit, &unitLine, &state))
        return false;
    // A file that names millimetres and no other unit means them from its first line (a
    // printer's start code lifts the nozzle before its G21): read again in them. Inches,
    // the reading before any unit word, need no second pass.
    const bool millimetresOnly = m_stats.sawMillimeters && !m_stats.sawInches;
    if (millimetresOnly && wordsBeforeUnit) {
        m_startUnitScale = 1.0 / 25.4;
        if (!_scanPass(path, error, progress, &wordsBeforeUnit, &unitLine, &state))
            return false;
        warn(QCoreApplication::translate("GCodeParser",
                                         "the file names millimeters only (G21); the lines before it are read in "
                                         "millimeters too"),
             unitLine);
    }
    if (m_stats.cuttingMoves == 0) {
        if (error)
            *error = QCoreApplication::translate("GCodeParser", "No cutting moves were found in this file.");
        return false;
    }
    m_stats.hasZ = state.zSeen;
    _finishScan();
    return true;
}

void GCodeParser::_finishScan()
{
    GCodeStats& s = m_stats;
    if (m_cutTravel > 0) {
        const auto largest = [this](size_t from, size_t to) {
            return *std::max_element(m_angleBins.begin() + from, m_angleBins.begin() + to);
        };
        s.dominantShare = largest(0, 18) / m_cutTravel;
        s.dominantAlongX = largest(0, 9) >= largest(9, 18);
    }
    int32_t key = 0;
    int64_t count = 0;
    if ((s.dominantAlongX ? m_stepYCounts : m_stepXCounts).mostCommon(&key, &count) && count >= 8) {
        const double step = key * kStepGrid;
        if (step > 0.0001 && step < 0.25)
            s.rasterStep = step;
    }
    s.rasterOrigin = s.dominantAlongX ? s.minY : s.minX;
    s.depthLevels = m_levelCounts.size();
    if (!s.sawInches && !s.sawMillimeters) {
        s.unitsAssumed = true;
        warn(QCoreApplication::translate("GCodeParser", "no G20/G21 in the file; inches assumed"), 0);
    }
    if (s.minSpindle > s.maxSpindle)
        s.minSpindle = s.maxSpindle = 0;
    // Z zero at the bed when the feed moves reach higher above zero than
    // they go below it.
    m_zeroAtBed = s.maxCutZ > 0 && s.maxCutZ > -s.minCutZ ? 1 : 0;
    if (m_zeroAtBed) {
        m_reliefTop = findReliefTop();
        m_stockTop = m_reliefTop > -1e29 ? m_reliefTop : s.maxCutZ;
    } else {
        m_stockTop = 0;
    }
}

double GCodeParser::findReliefTop() const
{
    const GCodeStats& s = m_stats;
    if (m_levelCounts.size() == 0 || s.cuttingMoves <= 0)
        return s.maxCutZ;
    // Bands of 0.01 in: 20 levels each, by exact floor division.
    std::map<int32_t, int64_t> bands;
    m_levelCounts.forEach([&bands](int32_t k, int64_t c) {
        const int32_t band = k >= 0 ? k / 20 : -((-(int64_t(k) + 1)) / 20) - 1;
        bands[band] += c;
    });
    if (bands.size() <= 2)
        return s.maxCutZ;
    const int64_t full = int64_t(double(s.cuttingMoves) * 0.002);
    auto it = bands.begin();
    int64_t best = it->first;
    int64_t gap = it->second >= full ? 0 : 1;
    int64_t previous = it->first;
    // Three sparse or empty bands in a row (0.03 in) end the relief.
    for (++it; it != bands.end(); ++it) {
        const int64_t sparse = gap + (int64_t(it->first) - previous - 1);
        previous = it->first;
        if (sparse > 2)
            break;
        if (it->second >= full) {
            best = it->first;
            gap = 0;
        } else {
            if (sparse == 2)
                break;
            gap = sparse + 1;
        }
    }
    return std::min(double(best + 1) * 0.01, s.maxCutZ);
}

double GCodeParser::stockTopZ() const
{
    if (m_zeroAtBed == 0)
        return 0;
    // The stock top at the highest feed move: every feed move of the file cuts.
    if (m_zeroAtBed == 2)
        return m_stats.maxCutZ > -1e29 ? m_stats.maxCutZ : 0;
    if (m_reliefTop > -1e29)
        return m_reliefTop;
    if (m_stats.maxCutZ > -1e29)
        return m_stats.maxCutZ;
    return 0;
}

bool GCodeParser::looksLikeRaster() const
{
    const GCodeStats& s = m_stats;
    if (s.cuttingMoves < 500 || !(s.dominantShare > 0.85))
        return false;
    // A laser raster has no Z words and its power varies.
    return s.hasZ ? s.depthLevels > 32 : s.maxSpindle > s.minSpindle + 1;
}

bool GCodeParser::replay(const QString& path, GCodeSink* sink, QString* error, GCodeProgress* progress)
{
    if (!sink)
        return false;
    m_collecting = false;
    if (!open(path, error))
        return false;
    State state;
    state.unitScale = m_startUnitScale;
    Block block;
    Moves moves;
    int64_t lineNumber = 0;
    int32_t lastTool = -1;
    m_feedsAboveStockTop = 0;
    bool lastCutting = false;
    int64_t blocks = 0;
    bool ok = true;
    for (;;) {
        if (!readBlock(block, lineNumber)) {
            if (lastCutting)
                sink->lift();
            break;
        }
        applyModal(block, state);
        int32_t t = 0;
        if (block.has('T') && GCodeNumbers::roundToInt32(block.word('T'), &t)) {
            state.tool = t;
            if (t != lastTool) {
                lastTool = t;
                const auto found = m_toolIndex.constFind(t);
                if (found != m_toolIndex.constEnd())
                    sink->toolChange(m_stats.tools.at(*found));
            }
        }
        if (progress && ++blocks % ProgressLines == 0) {
            progress->setValue(_percent());
            if (progress->wasCanceled()) {
                if (error)
                    *error = canceled();
                ok = false;
                break;
            }
        }
        if (!resolve(block, state, moves, lineNumber))
            continue;
        for (int i = 0; i < moves.count && ok; ++i) {
            const GCodeMove& m = moves.move[size_t(i)];
            // Above the stock top only once a Z word has been read: before that, cutting
            // follows the spindle.
            if (m.isFeed() && !m.cutting && state.zSeen)
                ++m_feedsAboveStockTop;
            if (lastCutting && !m.cutting)
                sink->lift();
            lastCutting = m.cutting;
            ok = sink->move(m);
        }
        if (!ok)
            break;
    }
    close();
    return ok;
}
