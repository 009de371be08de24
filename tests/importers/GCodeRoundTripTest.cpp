// Our own G-code read back: a board's closed outline cut in passes and a
// drill hole, compiled by the program builder to a G-code file, come back as
// one closed path on the cut's bit-centre path at its final depth and a
// plunge at the hole's centre; a relief comes back as a relief of its size
// and depth.
#include "GCodeFixture.h"
#include "GCodeImportTestSupport.h"

#include "compiler/CutElement.h"
#include "compiler/OperationGenerator.h"
#include "importers/GCodeImporter.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace gcoderoundtrip {

using namespace gcodefx;

namespace {

class GCodeRoundTrip : public ::testing::Test {
protected:
    OperationGenerator gen;
    void SetUp() override { Piece::setGenerator(&gen); }
    void TearDown() override { Piece::setGenerator(nullptr); }
};

} // namespace

TEST_F(GCodeRoundTrip, AnOutlineInPassesAndADrill)
{
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    // 12 x 8 x 0.75 in at 128 units per inch.
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Sign"), false, false, false, false);
    board.setGenerateGCodeOutput(true);
    board.setGCodeMachineType(QStringLiteral("TestMill"));
    const double upi = board.unitsPerInch();
    auto cutter = feedBit(8);
    cutter->description.maxPass = 0.1f;

    QList<int> times;
    Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, &times);
    script.addBoard(&board, BOARD_FLAT);
    script.addFace(0);
    // A 2 x 1 in closed outline from (3, 2), 0.25 in deep in passes of 0.1 in.
    const double corners[5][2] = {{3, 2}, {5, 2}, {5, 3}, {3, 3}, {3, 2}};
    script.vectorBegin(cutter.get(), 0, 0.1 * upi);
    for (const auto& c : corners)
        script.vectorOptimal(c[0] * upi, c[1] * upi, 0.25 * upi, 0);
    script.vectorEnd();
    // A hole 0.5 in deep at (7, 4).
    script.drill(0, cutter.get(), 0.25 * upi, 7 * upi, 4 * upi, 0.5 * upi, 0);
    ASSERT_FALSE(script.data().isEmpty()) << script.errorText().toStdString();
    const QString file = gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc");
    ASSERT_TRUE(QFileInfo::exists(file));

    GCodeImporter importer;
    QString error;
    ASSERT_TRUE(importer.analyze(file, error, nullptr)) << error.toStdString();
    importer.opts.mode = GCodeImportOpts::Paths;
    ASSERT_TRUE(importer.build(error, nullptr)) << error.toStdString();
    const std::vector<GCodePath>& paths = importer.paths();
    ASSERT_EQ(paths.size(), 2u) << importer.summary().toStdString();
    const auto outline = std::find_if(paths.begin(), paths.end(), [](const GCodePath& p) { return !p.plunge; });
    const auto hole = std::find_if(paths.begin(), paths.end(), [](const GCodePath& p) { return p.plunge; });
    ASSERT_TRUE(outline != paths.end() && hole != paths.end());
    EXPECT_TRUE(outline->closed);
    EXPECT_NEAR(outline->maxDepth, 0.25, 1e-4);
    EXPECT_NEAR(hole->maxDepth, 0.5, 1e-4);
    // Three passes: two merged into the last.
    EXPECT_EQ(importer.mergedPasses(), 2) << importer.summary().toStdString();

    // The board keeps the file's X and mirrors its Y, which the compile
    // mirrored: positions come back shifted only. Relative to the hole, every
    // corner of the outline lies on the cut's path.
    std::vector<std::pair<double, double>> points{{outline->startX, outline->startY}};
    for (const GCodeSegment& s : outline->segments)
        points.emplace_back(s.x, s.y);
    for (const auto& c : corners) {
        const double dx = c[0] - 7, dy = c[1] - 4;
        double best = 1e9;
        for (const auto& [x, y] : points)
            best = std::min(best, std::hypot(x - hole->startX - dx, y - hole->startY - dy));
        EXPECT_LT(best, 0.001) << c[0] << "," << c[1];
    }
}

TEST_F(GCodeRoundTrip, AReliefComesBackAsARelief)
{
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Sign"), false, false, false, false);
    board.setGenerateGCodeOutput(true);
    board.setGCodeMachineType(QStringLiteral("TestMill"));
    const double upi = board.unitsPerInch();
    auto relief = feedBit(7, QStringLiteral("Ball (1/8)"), Bit::Ballnose);
    relief->description.maxPass = 1.0f;
    for (auto& carve : relief->description.carve)
        carve.stepover = 25;

    QList<int> times;
    Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, &times);
    script.addBoard(&board, BOARD_FLAT);
    script.addFace(0);
    Piece* p = script.piece(0);
    // A pyramid of 128 x 64 cells (1 x 0.5 in), 0.05 in deep at its rim and
    // 0.05 + 0.004 x 20 = 0.13 in at most.
    auto* e = new RasterElement(p, p->addBit(relief.get()));
    const int w = 128, h = 64;
    e->xMin = 256, e->xMax = 256 + w, e->yMin = 256, e->yMax = 256 + h;
    e->cellsX = w, e->cellsY = h;
    e->quality = QUALITY_GOOD;
    e->heights.resize(w * h);
    double deepest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = 0.05 + 0.004 * std::min({20, x, y, w - 1 - x, h - 1 - y});
            deepest = std::max(deepest, d);
            e->heights[y * w + x] = int16_t(std::lround(d * 16 * upi));
        }
    p->addElement(e);
    ASSERT_FALSE(script.data().isEmpty()) << script.errorText().toStdString();
    const QString file = gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc");

    GCodeImporter importer;
    QString error;
    ASSERT_TRUE(importer.analyze(file, error, nullptr)) << error.toStdString();
    importer.opts.mode = GCodeImportOpts::Relief;
    ASSERT_TRUE(importer.build(error, nullptr)) << error.toStdString();
    const GCodeHeightGrid& g = importer.grid();
    // The carved area: the box of the marked cells.
    int c0 = g.cols, c1 = -1, r0 = g.rows, r1 = -1;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            if (g.marked[g.at(c, r)] && g.heights[g.at(c, r)] > 0.001f) {
                c0 = std::min(c0, c), c1 = std::max(c1, c);
                r0 = std::min(r0, r), r1 = std::max(r1, r);
            }
    ASSERT_GE(c1, c0);
    // Bit-centre rows run over the relief's cells: the carved box spans its
    // outline, within two cells.
    EXPECT_NEAR((c1 - c0 + 1) * g.cell, w / upi, 2 * g.cell) << importer.summary().toStdString();
    EXPECT_NEAR((r1 - r0 + 1) * g.cell, h / upi, 2 * g.cell);
    EXPECT_NEAR(g.deepest, deepest, 0.002);
}

} // namespace gcoderoundtrip
