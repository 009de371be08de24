// Saving a project with a 64 MiB relief (a 4096 x 4096 pattern of floats):
// DocumentFilesController::saveBoard, which writes the record into memory and then through
// a save file that replaces the target only when complete, against the bare
// minimum of the same work, Board::save into a buffer and one plain QFile
// write of those bytes, timed in the same run. Target: saveBoard at most
// 1.2 times the reference (the "ratio" counter).
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/MainForm.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "core/Fio.h"
#include "core/FioHeader.h"
#include "patterns/Pattern.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Size = 4096;

Board* reliefBoard()
{
    auto* board = new Board(128, Size, Size, 128, Board::Inches, QStringLiteral("Relief"), false, false, false,
                            false);
    std::vector<float> heights(size_t(Size) * Size);
    unsigned state = 86;
    for (float& h : heights) {
        state = state * 1664525u + 1013904223u;
        h = float(state >> 12);
    }
    const Pattern pattern(QStringLiteral("Relief"), Size, Size, heights.data(), 1 << 20, 0, 0, Size,
                          int(heights.size()));
    new Carving(board, 0, pattern, 0, 0, Size, Size, 0);
    return board;
}

void reference(Board* board, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Fio fio(buffer, Fio::Write);
    Fio::Header(Fio::FileTypeProject, 1).save(&fio);
    board->save(&fio);
    fio.close();
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

void BM_SaveBoardAgainstPlainWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    MainForm form(false);
    Board* board = reliefBoard();
    form.documentTabs().createWin(board, nullptr, false);
    const QString saved = dir.filePath(QStringLiteral("saved.tvn"));
    const QString plain = dir.filePath(QStringLiteral("plain.tvn"));
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "saveBoard_64MiB", "Board::save to memory and one file write", BenchReport::GoalEnum::AtMost,
            1.2, 5,
            [&] {
                if (!form.files().saveBoard(board, saved, false))
                    state.SkipWithError("saveBoard failed");
            },
            [&] { reference(board, plain); });
        state.counters["saveBoard_ms"] = c.work.wall * 1e3;
        state.counters["reference_ms"] = c.reference.wall * 1e3;
    }
    state.counters["MiB"] = double(QFile(saved).size()) / (1 << 20);
}

} // namespace

BENCHMARK(BM_SaveBoardAgainstPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
