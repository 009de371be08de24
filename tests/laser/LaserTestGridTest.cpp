// The laser material test sheet: value texts, settings per cell, the sheet's
// size and heading, the scan-lag quantisation and the carvings it makes.
#include "laser/LaserTestGrid.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "carving/LaserMaterial.h"
#include "constraints/Vertex.h"
#include "render/BoardRenderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Spec = LaserTestGrid::Spec;

// An empty board with its size given in inches. The products are cut to whole units, so the
// default thickness of 0.25 in is 32 units at 128 units per inch.
std::unique_ptr<Board> plank(int upi, double widthIn, double heightIn, double thickIn = 0.25)
{
    return std::make_unique<Board>(upi, int(widthIn * upi), int(heightIn * upi), int(thickIn * upi), Board::Inches,
                                   QStringLiteral("test"), false, false, false, false);
}

// The sheet the dialog opens on with a newly made material.
Spec rasterSheet()
{
    // What is not set here, such as the size of the cells, keeps the defaults of Spec, and the
    // sizes expected in the tests count on them.
    Spec s;
    s.op = LaserSettings::Raster;
    s.xParam = LaserTestGrid::Speed;
    s.xFrom = 0.52;
    s.xTo = 2.6;
    s.xCount = 6;
    s.yParam = LaserTestGrid::Power;
    s.yFrom = 10;
    s.yTo = 100;
    s.yCount = 6;
    return s;
}

// The group's own carvings in the order they were added; groups nested inside are skipped and not
// searched. The type is checked first, which is what makes the static_cast valid.
QList<Carving*> carvingsOf(CarvingGroup* group)
{
    QList<Carving*> out;
    for (CarvingNode* n : group->children)
        if (n->type == CarvingNode::CarvingNodeType)
            out << static_cast<Carving*>(n);
    return out;
}

// A caller that needs only some of the values passes nullptr for the others.
void box(Carving* c, double* x, double* y, double* w, double* h)
{
    c->dimensions(x, y, w, h);
}

} // namespace

TEST(LaserTestGrid, ValueTexts)
{
    struct Row {
        int param;
        double value;
        const char* text;
    };
    // The rows cover commas for the thousands, with a minus sign too, trailing zeros dropped,
    // three decimals at the most (6.0096 gives 6.010 and so "6.01"), and power rounded to whole
    // percent.
    const Row rows[] = {
        {LaserTestGrid::Speed, 1234.5, "1,234.5"},  {LaserTestGrid::Resolution, 1200, "1,200"},
        {LaserTestGrid::Speed, 0.50, "0.5"},        {LaserTestGrid::ScanLag, 2.000, "2"},
        {LaserTestGrid::Power, 49.5, "50"},         {LaserTestGrid::Speed, -1234.5, "-1,234.5"},
        {LaserTestGrid::Resolution, 1000, "1,000"}, {LaserTestGrid::ScanLag, 6.0096, "6.01"},
        {LaserTestGrid::Passes, 3, "3"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(LaserTestGrid::formatValue(r.param, r.value), QLatin1String(r.text)) << r.text;
    EXPECT_EQ(LaserTestGrid::paramName(LaserTestGrid::ScanLag), QStringLiteral("Scan lag"));
    EXPECT_EQ(LaserTestGrid::paramName(9), QStringLiteral("Passes"));
    EXPECT_TRUE(LaserTestGrid::paramUnit(LaserTestGrid::Passes).isEmpty());
    // The unit follows in brackets only where there is one, so Passes stands alone.
    EXPECT_EQ(LaserTestGrid::axisTitle(LaserTestGrid::Power), QStringLiteral("Power (%)"));
    EXPECT_EQ(LaserTestGrid::axisTitle(LaserTestGrid::Speed), QStringLiteral("Speed (ips)"));
    EXPECT_EQ(LaserTestGrid::axisTitle(LaserTestGrid::Passes), QStringLiteral("Passes"));
    EXPECT_FALSE(LaserTestGrid::paramApplies(LaserTestGrid::Passes, LaserSettings::Etch));
    EXPECT_FALSE(LaserTestGrid::paramApplies(LaserTestGrid::Resolution, LaserSettings::Cut));
    EXPECT_TRUE(LaserTestGrid::paramApplies(LaserTestGrid::ScanLag, LaserSettings::Raster));
}

// Applies one value to fresh settings and looks at the field it should change, or at those it must
// leave alone. Only the fields of the chosen operation may move.
TEST(LaserTestGrid, ApplyingOneSetting)
{
    struct Row {
        int op;
        int param;
        double value;
        const char* label;
        std::function<bool(const LaserSettings&)> check;
    };
    const LaserSettings fresh;
    // Power is held to 0 to 100, and passes never fall below 1. Resolution is stored as the step
    // between lines: 400 dpi is 1 / 400, and 0 counts as 1 dpi, which keeps the division valid.
    // Scan lag is no setting of the laser and changes nothing.
    const Row rows[] = {
        {LaserSettings::Raster, LaserTestGrid::Power, 150, "power above", [](auto& s) { return s.raster.power == 100; }},
        {LaserSettings::Raster, LaserTestGrid::Power, -5, "power below", [](auto& s) { return s.raster.power == 0; }},
        {LaserSettings::Raster, LaserTestGrid::Passes, 0.4, "passes", [](auto& s) { return s.rasterPasses == 1; }},
        {LaserSettings::Cut, LaserTestGrid::Passes, 0.4, "cut passes", [](auto& s) { return s.cutPasses == 1; }},
        {LaserSettings::Raster, LaserTestGrid::Resolution, 0, "1 dpi", [](auto& s) { return s.stepOver == 1.0f; }},
        {LaserSettings::Raster, LaserTestGrid::Resolution, 400, "400 dpi",
         [](auto& s) { return s.stepOver == 1.0f / 400; }},
        {LaserSettings::Raster, LaserTestGrid::ScanLag, 3, "lag", [fresh](auto& s) {
             // The operation has to be set on the copy as well, because the loop sets it before
             // the value is applied and identicalTo would otherwise see that difference.
             LaserSettings same = fresh;
             same.op = LaserSettings::Raster;
             return s.identicalTo(same);
         }},
        {LaserSettings::Etch, LaserTestGrid::Passes, 5, "etch passes",
         [fresh](auto& s) { return s.cutPasses == fresh.cutPasses && s.rasterPasses == fresh.rasterPasses; }},
        {LaserSettings::Etch, LaserTestGrid::Resolution, 100, "etch resolution",
         [fresh](auto& s) { return s.stepOver == fresh.stepOver; }},
        {LaserSettings::Cut, LaserTestGrid::Resolution, 100, "cut resolution",
         [fresh](auto& s) { return s.stepOver == fresh.stepOver; }},
        {LaserSettings::Etch, LaserTestGrid::Speed, 2.5, "etch speed", [](auto& s) { return s.etch.speed == 2.5f; }},
        {LaserSettings::Cut, LaserTestGrid::Power, 49.5, "cut power", [](auto& s) { return s.cut.power == 50; }},
    };
    for (const Row& r : rows) {
        // New settings for each row, so no row builds on the result of the one before.
        LaserSettings s;
        s.op = r.op;
        LaserTestGrid::applyParam(s, r.param, r.value);
        EXPECT_TRUE(r.check(s)) << r.label;
    }
}

TEST(LaserTestGrid, RequiredSizeAndHeading)
{
    const LaserMaterial material;
    Spec s = rasterSheet();
    double w = 0, h = 0;
    s.labels = false;
    LaserTestGrid::requiredSize(s, material, &w, &h);
    // Six cells of 0.25 in make 1.5 and the two margins of 0.25 in make 0.5, which leaves 0.5 for
    // five gaps of 0.1 in.
    EXPECT_NEAR(w, 2.5, 1e-9);
    EXPECT_NEAR(h, 2.5, 1e-9);
    s.labels = true;
    LaserTestGrid::requiredSize(s, material, &w, &h);
    // Labels add 0.3576 for the row labels and 0.26 for the axis title to the width. The height
    // grows by 0.64 for the heading, 0.4568 for the column labels and 0.26 for the other title.
    EXPECT_NEAR(w, 3.1176, 1e-9);
    EXPECT_NEAR(h, 3.8568, 1e-9);
    const LaserTestGrid::Layout l = LaserTestGrid::layout(s, material, 0);
    EXPECT_NEAR(l.textHeight, 0.16, 1e-12);
    EXPECT_NEAR(l.rowLabelWidth, 0.3576, 1e-9);
    EXPECT_NEAR(l.columnLabelExtent, 0.4568, 1e-9);
    EXPECT_NEAR(l.headingHeight, 0.64, 1e-9);

    // The second line names the settings that are not on an axis, as speed and power already vary
    // over the sheet. A material without a name gets the general title.
    EXPECT_EQ(LaserTestGrid::headerLines(s, material, 0),
              QStringList({QStringLiteral("Laser Material Test  --  Raster"),
                           QStringLiteral("Resolution: 200 dpi   Passes: 1")}));
    LaserMaterial named;
    named.name = QStringLiteral("Birch ply");
    // Speed and passes are on the axes and resolution does not apply to a cut, so only power is
    // left to name.
    Spec cut = s;
    cut.op = LaserSettings::Cut;
    cut.xParam = LaserTestGrid::Speed;
    cut.yParam = LaserTestGrid::Passes;
    EXPECT_EQ(LaserTestGrid::headerLines(cut, named, 0),
              QStringList({QStringLiteral("Birch ply  --  Cut"), QStringLiteral("Power: 100%")}));
}

// A lag can only be engraved as a shift of whole pixels, so the sheet has to label the lag it
// really makes and not the one asked for.
TEST(LaserTestGrid, ScanLagIsQuantisedToWholePixels)
{
    auto board = plank(128, 12, 8);
    // The figures below are for one pixel per board unit, 1/128 in.
    ASSERT_EQ(board->compileSsf(), 1);
    const LaserMaterial material;
    Spec s;
    s.op = LaserSettings::Raster;
    s.xParam = LaserTestGrid::ScanLag;
    s.xFrom = 0;
    s.xTo = 4;
    s.xCount = 6;
    s.yParam = LaserTestGrid::Power;
    s.yFrom = s.yTo = 60;
    s.yCount = 1;
    // The range of 0 to 4 ms is less than one pixel in all, yet each column must differ from the
    // last, so each one shifts by one pixel more. Column 3 is 3 x 6.0096 = 18.0288 ms, shown as
    // 18.029.
    const char* labels[] = {"0", "6.01", "12.019", "18.029", "24.038", "30.048"};
    for (int col = 0; col < 6; ++col) {
        const LaserTestGrid::LagGrid g = LaserTestGrid::lagGrid(board.get(), s, material, col, 0);
        ASSERT_TRUE(g.active);
        // The time for one 1/128 in pixel at 1.3 in per second: 1000 / (128 x 1.3) = 6.0096 ms.
        EXPECT_NEAR(g.msPerPixel, 6.0096, 1e-4);
        EXPECT_EQ(g.linePixels, 2);
        EXPECT_DOUBLE_EQ(g.dpi, 64);
        EXPECT_EQ(LaserTestGrid::formatValue(LaserTestGrid::ScanLag, g.effectiveMs), QLatin1String(labels[col]));
        EXPECT_DOUBLE_EQ(g.shift, col);
    }
    LaserMaterial still;
    // At speed zero a pixel has no duration. The grid stays active but unshifted, and an effective
    // lag of -1 marks that there is no value to show.
    still.raster.speed = 0;
    const LaserTestGrid::LagGrid g = LaserTestGrid::lagGrid(board.get(), s, still, 3, 0);
    EXPECT_TRUE(g.active);
    EXPECT_EQ(g.shift, 0);
    EXPECT_EQ(g.effectiveMs, -1);
    // Without a board there are no pixels to count in, and an etch has no raster lines to shift;
    // both leave the grid inactive.
    EXPECT_FALSE(LaserTestGrid::lagGrid(nullptr, s, material, 0, 0).active);
    Spec etch = s;
    etch.op = LaserSettings::Etch;
    EXPECT_FALSE(LaserTestGrid::lagGrid(board.get(), etch, material, 0, 0).active);
}

TEST(LaserTestGrid, NothingForANullBoardOrAnEmptyAxis)
{
    const LaserMaterial material;
    Spec s = rasterSheet();
    EXPECT_EQ(LaserTestGrid::generate(nullptr, s, material), nullptr);
    auto board = plank(128, 6, 6);
    // An axis without values makes the whole sheet null, and nothing may be left on the board.
    s.xCount = 0;
    EXPECT_EQ(LaserTestGrid::generate(board.get(), s, material), nullptr);
    EXPECT_TRUE(board->rootList(0).isEmpty());
}

TEST(LaserTestGrid, OneCellSheetHoldsItsCellThenTheLabelsInOrder)
{
    auto board = plank(128, 6, 6);
    const LaserMaterial material;
    Spec s = rasterSheet();
    // With one step an axis takes its From value, here 0.52 ips and 60 %; the To values play no
    // part.
    s.xCount = s.yCount = 1;
    s.yFrom = 60;
    CarvingGroup* group = LaserTestGrid::generate(board.get(), s, material);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name, QStringLiteral("Test Raster Speed x Power"));
    EXPECT_TRUE(board->rootList(0).contains(group));
    const QList<Carving*> all = carvingsOf(group);
    QStringList names;
    for (Carving* c : all)
        names << c->name;
    // The order is part of the contract: the cell, the column label, the row label, the two axis
    // titles, then the heading's lines. The checks further down pick labels by these positions.
    EXPECT_EQ(names, QStringList({"0.52 ips / 60 %", "Label 0.52", "Label 60", "Label Speed (ips)", "Label Power (%)",
                                  "Label Laser Material Test  --  Raster", "Label Resolution: 200 dpi   Passes: 1"}));
    // The test cell: power 60 leaves 40 % of the full height, 8 cells over 0.25 in.
    Carving* cell = all.first();
    ASSERT_TRUE(cell->pattern.body);
    EXPECT_EQ(cell->pattern.width(), 8);
    EXPECT_EQ(cell->pattern.body->resolution, 32);
    // 40 % of a full height of 4096 is 1638.4. The sample is taken away from the edge of the
    // pattern.
    EXPECT_NEAR(cell->pattern.body->cell(3, 3), 1638.4, 0.05);
    EXPECT_TRUE(cell->effectiveLaserSettings().fullPowerRaster);
    EXPECT_EQ(cell->feather, 0);
    // Raster depth: the thickness over the passes, whole units.
    EXPECT_DOUBLE_EQ(double(cell->currentCut->depth), 32);

    // The sheet is centred on the larger board.
    double need = 0, needH = 0;
    LaserTestGrid::requiredSize(s, material, &need, &needH);
    const LaserTestGrid::Layout l = LaserTestGrid::layout(s, material, 0);
    double x = 0, y = 0, w = 0, h = 0;
    box(cell, &x, &y, &w, &h);
    // From the left come half the spare width, the 0.25 in margin, the axis title and the row
    // labels. Downwards only the heading stands before the grid, as the column labels are below
    // it. One board unit is allowed for rounding.
    EXPECT_NEAR(x / 128, (6 - need) / 2 + 0.25 + l.titleColumn + l.rowLabelWidth, 1.0 / 128);
    EXPECT_NEAR(y / 128, (6 - needH) / 2 + 0.25 + l.headingHeight, 1.0 / 128);
    EXPECT_NEAR(w / 128, 0.25, 1.0 / 128);

    // The row label's right edge stands 0.06 in left of the grid, centred on its row.
    Carving* rowLabel = all[2];
    double lx = 0, ly = 0, lw = 0, lh = 0;
    box(rowLabel, &lx, &ly, &lw, &lh);
    // The tolerance is one letter height in board units, 0.16 x 128 = 20.5, since the box follows
    // the shapes of the letters and not the full line.
    const double t = l.textHeight * 128;
    EXPECT_NEAR(lx + lw, x - 0.06 * 128, t);
    EXPECT_NEAR(ly + lh / 2, y + h / 2, t);
    // The column label is turned: taller than wide, below the grid.
    box(all[1], &lx, &ly, &lw, &lh);
    EXPECT_GT(lh, lw);
    EXPECT_NEAR(ly, y + h + 0.06 * 128, t);
}

// Y grows downwards on the sheet, toward the column labels, so the first value, 10 %, is the
// bottom row and the values rise upwards as on a chart.
TEST(LaserTestGrid, RowZeroHasTheLargestY)
{
    auto board = plank(128, 8, 8);
    const LaserMaterial material;
    Spec s = rasterSheet();
    s.xCount = 1;
    s.yCount = 2;
    s.labels = false;
    CarvingGroup* group = LaserTestGrid::generate(board.get(), s, material);
    ASSERT_NE(group, nullptr);
    const QList<Carving*> cells = carvingsOf(group);
    ASSERT_EQ(cells.size(), 2);
    double y0 = 0, y1 = 0;
    box(cells[0], nullptr, &y0, nullptr, nullptr);
    box(cells[1], nullptr, &y1, nullptr, nullptr);
    EXPECT_GT(y0, y1);
    EXPECT_TRUE(cells[0]->name.endsWith(QStringLiteral("/ 10 %")));
}

// Vector cells for both operations, each on a board of its own so that the second sheet does not
// find the first.
TEST(LaserTestGrid, EtchAndCutCellsAreClosedRectanglesAtTheirDepths)
{
    struct Row {
        int op;
        double depth;
    };
    // 0.25 in at 128 units per inch: the full thickness for a cut, 0.02 in for an etch.
    for (const Row r : {Row{LaserSettings::Cut, 32}, Row{LaserSettings::Etch, 2}}) {
        auto board = plank(128, 6, 6);
        const LaserMaterial material;
        Spec s;
        s.op = r.op;
        s.xParam = LaserTestGrid::Power;
        s.xFrom = s.xTo = 80;
        s.yParam = LaserTestGrid::Speed;
        s.yFrom = s.yTo = 0.5;
        s.labels = false;
        CarvingGroup* group = LaserTestGrid::generate(board.get(), s, material);
        ASSERT_NE(group, nullptr);
        const QList<Carving*> cells = carvingsOf(group);
        // The counts were not set, so the defaults of Spec give a single cell.
        ASSERT_EQ(cells.size(), 1);
        Carving* c = cells.first();
        EXPECT_TRUE(c->closed);
        // Only outline points are corners; vertices of other types are passed over.
        QList<QPointF> corners;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                corners << QPointF(v->x(), v->y());
        ASSERT_GE(corners.size(), 4);
        // Fixes the order of the corners: first along one side with Y rising, then across with X
        // rising, then back with Y falling. A changed order would turn the direction of the
        // outline.
        EXPECT_EQ(corners[0].x(), corners[1].x());
        EXPECT_LT(corners[0].y(), corners[1].y());
        EXPECT_LT(corners[1].x(), corners[2].x());
        EXPECT_GT(corners[2].y(), corners[3].y());
        // 0.02 x 128 is 2.56, cut down to 2 whole units for the etch.
        EXPECT_DOUBLE_EQ(double(c->currentCut->depth), r.depth) << r.op;
        if (r.op == LaserSettings::Cut) {
            EXPECT_FALSE(c->currentCut->cleanPassEnabled);
        }
    }
}

TEST(LaserTestGrid, AWideHeadingShrinksButNeverBelowTheFloor)
{
    auto board = plank(128, 12, 6);
    LaserMaterial material;
    material.name = QStringLiteral("A very long material name that is wider than one small cell");
    Spec s = rasterSheet();
    // A single cell leaves a grid 0.25 in wide, far too narrow for this name at the full letter
    // height.
    s.xCount = s.yCount = 1;
    CarvingGroup* group = LaserTestGrid::generate(board.get(), s, material);
    ASSERT_NE(group, nullptr);
    Carving* heading = nullptr;
    // The label's name carries the whole heading line, with the operation after the material, so
    // it is found by its beginning.
    for (Carving* c : carvingsOf(group))
        if (c->name.startsWith(QStringLiteral("Label A very long")))
            heading = c;
    ASSERT_NE(heading, nullptr);
    // The bound for the width is 59 letters x 0.16 x 0.62, about 5.9 in. It counts the material's
    // name alone, while the line also holds the operation, so an unshrunk heading would go past
    // it.
    double w = 0, h = 0;
    box(heading, nullptr, nullptr, &w, &h);
    // 0.05 in letters: the line still runs wider than the 0.25 in grid, but
    // far shorter than at 0.16 in.
    EXPECT_LT(w / 128, material.name.size() * 0.16 * 0.62);
    EXPECT_LT(h / 128, 0.16);
}

// Two different outcomes: cells too short for their bars are left out one by one, while a cell too
// large for memory refuses the whole sheet.
TEST(LaserTestGrid, ShortLagCellsAreLeftOutAndHugeOnesRefuseTheSheet)
{
    const LaserMaterial material;
    Spec s;
    s.op = LaserSettings::Raster;
    s.xParam = LaserTestGrid::ScanLag;
    s.xFrom = 0;
    s.xTo = 40;
    s.xCount = 2;
    s.yParam = LaserTestGrid::Power;
    s.yFrom = s.yTo = 60;
    s.yCount = 1;
    s.labels = false;
    {
        // 0.05 in cells at 128 units per inch: 6 units, shorter than their bars' margins.
        auto board = plank(128, 6, 6);
        s.cellW = s.cellH = 0.05;
        CarvingGroup* group = LaserTestGrid::generate(board.get(), s, material);
        // The group is still returned although it is empty, so a result that is not null does not
        // promise any cells.
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(carvingsOf(group).isEmpty());
    }
    {
        // 12 in cells at 1024 units per inch would be 150 million heights each.
        auto board = plank(1024, 14, 14);
        s.cellW = s.cellH = 12;
        s.xCount = 1;
        EXPECT_EQ(LaserTestGrid::generate(board.get(), s, material), nullptr);
        // The refusal has to come before anything is added to the board.
        EXPECT_TRUE(board->rootList(0).isEmpty());
    }
}

TEST(LaserTestGrid, AGeneratedSheetRendersIntoTheBoard)
{
    // Has to be in place before the board is asked to render.
    BoardRenderer::install();
    auto board = plank(128, 4, 4);
    board->setLaser(true);
    const LaserMaterial material;
    Spec s = rasterSheet();
    s.xCount = 2;
    s.yFrom = 100;
    s.yTo = 100;
    s.yCount = 1;
    ASSERT_NE(LaserTestGrid::generate(board.get(), s, material), nullptr);
    // At factor 1 one grid cell is one board unit, so the loops over the face in units can index
    // the grid directly.
    board->setResolutionSubsampleFactor(1, false);
    board->render(false, true);
    // The owners may be read only after the render's tasks have finished.
    board->waitTasks();
    // Every cell and label owns the board cells it covers.
    const FaceGrid& g = board->grids[0];
    ASSERT_TRUE(g.owner);
    // A grid cell counts as owned if any of the low 15 bits of its entry is set; higher bits are
    // masked off. The bound is nine tenths of the two test cells, 2 x 32 x 32 x 9 / 10 = 1843.
    int owned = 0;
    for (int y = 0; y < board->faceHeightUnits(0); ++y)
        for (int x = 0; x < board->faceWidthUnits(0); ++x)
            if ((g.owner[size_t(y) * g.columns() + x] & 0x7fff) != 0)
                ++owned;
    // Two 0.25 in cells at 128 units per inch cover 2 x 32 x 32 cells at least.
    EXPECT_GT(owned, 2 * 32 * 32 * 9 / 10);
}
