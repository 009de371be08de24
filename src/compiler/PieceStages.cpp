// Where a compile spends its time, by operation generator.
#include "compiler/Piece.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cstring>

const char* const Piece::_stageNames[Piece::StageCount] = {"Raster", "Vector", "Drill",
                                                           "CutThru", "Keyhole", "EdgeRout"};
std::atomic<qint64> Piece::_stageMs[Piece::StageCount];
std::atomic<int> Piece::_stageCalls[Piece::StageCount];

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
    static const char* const generators[] = {"generateRaster", "generateVector", "generateDrill",
                                             "generateCutThru", "generateKeyhole"};
    for (int i = 0; i < int(std::size(generators)); ++i)
        if (name && std::strcmp(name, generators[i]) == 0)
            return i;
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
    _stageMs[_index] += (nowNs() - _startNs) / 1000000;
    ++_stageCalls[_index];
}
