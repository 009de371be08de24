// A relief's heights on the board do not depend on the board's resolution:
// the same dome, placed at the same size on boards of 32 to 512 units per
// inch, carves to the same depths in the render, in the compiled program and
// after the project is saved and opened again.
#include "GCodeFixture.h"
#include "PocketFixture.h"

#include "carving/Carving.h"
#include "carving/Cut.h"
#include "compiler/OperationGenerator.h"
#include "core/Fio.h"
#include "render/BoardRenderer.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace reliefresolutiontest {

namespace {

constexpr double Place = 0.5;     // inches from the board's corner
constexpr double Size = 2;        // inches square
constexpr double Depth = 0.25;    // inches
constexpr int PatternCells = 256; // at 128 cells an inch: 2 in

// A dome on a plinth at 128 cells an inch: the plinth at the lowest level
// (carved to the full depth), the dome rising to the surface at its centre.
Pattern dome()
{
    Pattern p(QStringLiteral("dome"));
    p.body = new Pattern::Data(PatternCells, PatternCells, nullptr, true);
    p.body->depth = 1000;
    p.body->rise = float(Depth);
    p.body->resolution = 128;
    const double c = (PatternCells - 1) / 2.0, R = PatternCells / 2.0;
    for (int y = 0; y < PatternCells; ++y)
        for (int x = 0; x < PatternCells; ++x) {
            const double r2 = ((x - c) * (x - c) + (y - c) * (y - c)) / (R * R);
            p.body->grid[y * PatternCells + x] = float(r2 < 1 ? 1 + std::round(999 * (1 - r2)) : 1);
        }
    return p;
}

struct Span {
    double shallowest = std::numeric_limits<double>::infinity();
    double deepest = -std::numeric_limits<double>::infinity();
    void add(double depth)
    {
        shallowest = std::min(shallowest, depth);
        deepest = std::max(deepest, depth);
    }
};

// The carved depths (inches) of the relief's square, a cell in from its edge.
Span rendered(Board& board)
{
    board.render(Board::Face0, false, nullptr);
    const FaceGrid& g = board.grids[0];
    const double upi = board.unitsPerInch();
    const int s = board.resolutionShift;
    Span span;
    for (int i = 0; i < g.rows(); ++i)
        for (int j = 0; j < g.columns(); ++j) {
            const double x = (j << s) / upi, y = (i << s) / upi;
            if (x > Place + 0.02 && x < Place + Size - 0.02 && y > Place + 0.02 && y < Place + Size - 0.02)
                span.add(g.z[qsizetype(i) * g.columns() + j] / 16.0 / upi);
        }
    return span;
}

class ReliefResolution : public PocketTest::CompilingStockBits {};

} // namespace

TEST_F(ReliefResolution, ADomeCarvesAlikeAtEveryResolution)
{
    const Pattern pattern = dome();
    Bit* ball = stock("1/8\" Carving");
    ASSERT_NE(ball, nullptr);
    for (int upi : {32, 64, 128, 512}) {
        SCOPED_TRACE(upi);
        // One height step of the coarsest board.
        const double step = 1.0 / (16 * 32);
        auto board = std::make_unique<Board>(upi, 3 * upi, 3 * upi, upi * 3 / 4, Board::Inches,
                                             QStringLiteral("Dome"), false, false, false, false);
        board->machineTarget = QStringLiteral("Tarvish");
        auto* c = new Carving(board.get(), 0, pattern, Place * upi, Place * upi, Size * upi, Size * upi,
                              Depth * upi);
        c->currentCut->setBit(ball);
        board->setPatternBit(ball, false);

        const Span view = rendered(*board);
        EXPECT_NEAR(view.deepest, Depth, step);
        EXPECT_NEAR(view.shallowest, 0, step);

        QString error;
        const QByteArray program = board->compile(error, 4);
        ASSERT_FALSE(program.isEmpty()) << error.toStdString();
        Span moves;
        for (const auto& p : gcodefx::streamPoints(program))
            if (p[2] >= 0 && p[0] > Place + 0.05 && p[0] < Place + Size - 0.05 && p[1] > Place + 0.05 &&
                p[1] < Place + Size - 0.05)
                moves.add(p[2]);
        EXPECT_NEAR(moves.deepest, Depth, step);
        EXPECT_NEAR(moves.shallowest, 0, step);

        // The board's record, as a project file holds it, read back.
        QByteArray record;
        {
            QBuffer buffer(&record);
            buffer.open(QIODevice::WriteOnly);
            Fio fio(buffer, Fio::Write);
            ASSERT_TRUE(board->save(&fio)) << fio.errorText.toStdString();
            fio.close();
        }
        QBuffer buffer(&record);
        buffer.open(QIODevice::ReadOnly);
        Fio fio(buffer, Fio::Read);
        std::unique_ptr<Board> opened(Board::load(&fio));
        ASSERT_TRUE(opened) << fio.errorText.toStdString();
        const Span again = rendered(*opened);
        EXPECT_NEAR(again.deepest, view.deepest, step);
        EXPECT_NEAR(again.shallowest, view.shallowest, step);
    }
}

} // namespace reliefresolutiontest
