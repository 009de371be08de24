// Where a compile spends its time, by operation generator.
#include "compiler/Piece.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

// Accumulates wall time and call counts per compile stage in atomic slots shared by all threads. A
// StageTimer picks its slot by generator name and takes the start time when built; its destructor
// books the elapsed time and the call. reportStages logs and returns the totals, and resetStages
// zeroes them.
const char* const Piece::_stageNames[Piece::StageCount] = {"Raster", "Vector", "Drill",
                                                           "CutThru", "Keyhole", "EdgeRout"};
std::atomic<qint64> Piece::_stageMs[Piece::StageCount];
std::atomic<int> Piece::_stageCalls[Piece::StageCount];
std::atomic<qint64> Piece::_stageRestNs[Piece::StageCount];

namespace {

qint64 nowNs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

} // namespace

int Piece::stageIndex(const char* name)
{
    // The order must match _stageNames, since the position found here indexes the names and all
    // the counters.
    static const char* const generators[] = {"generateRaster", "generateVector", "generateDrill",
                                             "generateCutThru", "generateKeyhole"};
    for (int i = 0; i < int(std::size(generators)); ++i)
        if (name && std::strcmp(name, generators[i]) == 0)
            return i;
    // A null or unlisted name is counted in the last slot.
    return StageCount - 1;
}

QStringList Piece::reportStages()
{
    qint64 total = 0;
    for (const auto& ms : _stageMs)
        total += ms.load();
    QStringList lines;
    lines << QString::asprintf("--- compile stages (%lld ms total) ---", static_cast<long long>(total));
    for (int i = 0; i < StageCount; ++i) {
        const int calls = _stageCalls[i].load();
        // Stages that never finished a call are left out.
        if (calls > 0)
            lines << QString::asprintf("  %-9s %7lld ms  %4d call(s)", _stageNames[i],
                                       static_cast<long long>(_stageMs[i].load()), calls);
    }
    lines << QString::asprintf("  REDUCE within those: %lld ms, %d call(s)",
                               static_cast<long long>(_reduceMs.load()), int(_reduceCalls.load()));
    for (const QString& line : lines)
        qDebug().noquote() << line;
    return lines;
}

Piece::StageTimer::StageTimer(const char* name)
    : _index(stageIndex(name))
    , _startNs(nowNs())
{
}

Piece::StageTimer::~StageTimer()
{
    addElapsed(_stageMs[_index], _stageRestNs[_index], nowNs() - _startNs);
    ++_stageCalls[_index];
}

void Piece::addElapsed(std::atomic<qint64>& ms, std::atomic<qint64>& rest, qint64 ns)
{
    constexpr qint64 nsPerMs = 1000000;
    qint64 before = rest.load();
    qint64 whole = 0;
    qint64 after = 0;
    do {
        // Carrying the part below a millisecond keeps short calls from being lost: a rest of
        // 700000 ns plus 600000 ns gives 1 ms and leaves 300000. Negative times count as zero.
        const qint64 sum = before + std::max<qint64>(ns, 0);
        whole = sum / nsPerMs;
        after = sum - whole * nsPerMs;
    } while (!rest.compare_exchange_weak(before, after));
    ms += whole;
}

void Piece::resetStages()
{
    // A timer still running across the reset later books its full time, including the part before
    // it.
    for (int i = 0; i < StageCount; ++i) {
        _stageMs[i] = 0;
        _stageCalls[i] = 0;
        _stageRestNs[i] = 0;
    }
    _reduceMs = 0;
    _reducePts = 0;
    _reduceCalls = 0;
    _reduceRestNs = 0;
}
