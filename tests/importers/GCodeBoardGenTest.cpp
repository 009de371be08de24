// The board generator: bits matched to the file's tools, the board's size,
// resolution, thickness and names, the carvings made of paths and of a
// relief, and the refusal of a board the project file cannot hold.
#include "GCodeImportTestSupport.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "importers/GCodeBoardGen.h"
#include "patterns/Pattern.h"

#include <memory>

using gcodetest::BitLibrary;
using gcodetest::Imported;
using gcodetest::rectangle;
using gcodetest::reliefProgram;

namespace {

// Stands in for what a scan finds out about one tool: the diameter is in inches, the angle in
// degrees, and a 0 in either means the program did not say. The tool number plays no part in these
// tests.
GCodeTool tool(double diameter, const char* kind, int angle = 0)
{
    GCodeTool t;
    t.number = 1;
    t.diameter = diameter;
    t.kind = QString::fromLatin1(kind);
    t.angle = angle;
    return t;
}

// Gives the first group at the top level of face 0, or null when there is none, so a test asserts
// on the result before it reads from it.
CarvingGroup* topGroup(Board* board)
{
    for (CarvingNode* n : board->rootList(0))
        if (auto* g = dynamic_cast<CarvingGroup*>(n))
            return g;
    return nullptr;
}

// Takes only the direct children of the top group that are carvings; a nested group would be
// passed over. Without a group the list is empty, which the size checks catch.
QList<Carving*> carvings(Board* board)
{
    QList<Carving*> out;
    if (CarvingGroup* g = topGroup(board))
        for (CarvingNode* n : g->children)
            if (auto* c = dynamic_cast<Carving*>(n))
                out.append(c);
    return out;
}

QList<Vertex*> outline(Carving* c)
{
    QList<Vertex*> out;
    for (Vertex* v = c->first(Vertex::OutlinePoint); v; v = v->next(Vertex::OutlinePoint)) {
        out.append(v);
        // Stopping at the last vertex ends the walk whether next() gives null there or leads round
        // to the first vertex again, as a closed outline might.
        if (v == c->last(Vertex::OutlinePoint))
            break;
    }
    return out;
}

// Runs the importer's build and then the generator. A failure is recorded but does not end the
// test, since a helper that returns a value cannot use ASSERT; it shows up as a null board, so
// callers assert on the result.
std::unique_ptr<Board> build(Imported& f, int mode, const QString& target = QStringLiteral("K/L/M"))
{
    EXPECT_TRUE(f.build(mode)) << f.error.toStdString();
    GCodeBoardGen gen(&f.importer, f.path);
    QString error;
    std::unique_ptr<Board> b(gen.buildBoard(target, error));
    EXPECT_TRUE(b) << error.toStdString();
    return b;
}

} // namespace

TEST(GCodeBoardGen, BitsMatchedAsTheRulesSay)
{
    // The order is part of the test. The 0.24 ball stands before the 0.25 one and the 63 degree V
    // before the 62, so taking the first bit that is close enough would fail; the nearest has to
    // win. The foam bit fits a half exactly and must still lose to an ordinary bit 0.03 in away.
    BitLibrary lib({{"1/4 Straight", "Endmill", 0.25, 0},
                    {"0.24 Ballnose", "Ballnose", 0.24, 0},
                    {"1/4 Ballnose", "Ballnose", 0.25, 0},
                    {"Foam 1/2 Straight", "Endmill", 0.5, 0},
                    {"0.53 Straight", "Endmill", 0.53, 0},
                    {"63 Degree V", "V-Bit", 0.75, 63},
                    {"62 Degree V", "V-Bit", 0.75, 62}});
    struct Row {
        const char* label;
        GCodeTool tool;
        const char* bit; // null: none
    } rows[] = {
        {"a quarter ball takes the 0.25 ballnose", tool(0.25, "ball"), "1/4 Ballnose"},
        {"a quarter flat takes the straight", tool(0.25, "flat"), "1/4 Straight"},
        {"an unnamed half takes the ordinary bit before the nearer foam bit", tool(0.5, ""), "0.53 Straight"},
        {"V 60 takes 62 when there is no 60", tool(0, "vbit", 60), "62 Degree V"},
        {"V 66 is too far from 63", tool(0, "vbit", 66), nullptr},
        {"a taper gets no bit", tool(0.125, "taper"), nullptr},
        {"no size", tool(0, ""), nullptr},
    };
    for (const Row& r : rows) {
        Bit* b = GCodeBoardGen::matchBit(r.tool);
        // A tool of 66 degrees is 3 away from the nearest V bit and gets none, while 60 takes the
        // 62 that is 2 away, so the tolerance lies between those.
        if (!r.bit) {
            EXPECT_EQ(b, nullptr) << r.label;
        } else {
            // Testing b first turns a missing bit into a failure that prints "none" instead of a
            // null dereference, and the remaining rows still run.
            EXPECT_TRUE(b && b->description.name == QString::fromLatin1(r.bit))
                << r.label << " got " << (b ? b->description.name.toStdString() : "none");
        }
    }
}

TEST(GCodeBoardGen, VSixtyTakesSixtyBeforeSixtyTwo)
{
    // The 62 comes first, so only a comparison of angles can pick the 60.
    BitLibrary lib({{"62 Degree V", "V-Bit", 0.5, 62}, {"60 Degree V", "V-Bit", 0.5, 60}});
    Bit* b = GCodeBoardGen::matchBit(tool(0, "vbit", 60));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->description.name, QStringLiteral("60 Degree V"));
    // 57 is 3 degrees below the 60 and 5 below the 62: the tolerance holds on the lower side as
    // well.
    EXPECT_EQ(GCodeBoardGen::matchBit(tool(0, "vbit", 57)), nullptr) << "63 degrees off, never taken";
}

// The label is the matched bit's name, or else the reason there is none. The V rows have no
// diameter either, yet get the messages about the angle, so the kind has to be looked at before
// the size.
TEST(GCodeBoardGen, Labels)
{
    BitLibrary lib({{"1/4 Straight", "Endmill", 0.25, 0}, {"60 Degree V", "V-Bit", 0.5, 60}});
    struct Row {
        GCodeTool tool;
        const char* label;
    } rows[] = {{tool(0.25, "flat"), "1/4 Straight"},
                {tool(0, ""), "no size in the file"},
                {tool(0.125, "taper"), "no bit close to 0.125 in"},
                {tool(0, "vbit"), "a V bit, but the file gave no angle"},
                {tool(0, "vbit", 90), "no 90 degree V bit"}};
    for (const Row& r : rows)
        EXPECT_EQ(GCodeBoardGen::bitLabel(r.tool), QString::fromLatin1(r.label));
}

TEST(GCodeBoardGen, HiddenNeckBitsAreNeverTaken)
{
    BitLibrary lib({{"1/4 Ballnose", "Ballnose", 0.25, 0}});
    Bit* quarter = BitLibrary::bit("1/4 Ballnose");
    ASSERT_TRUE(quarter);
    // The derived neck: half the width, hidden, its name still a ballnose's.
    Bit* neck = quarter->neck();
    ASSERT_TRUE(neck && neck->hidden);
    // The neck is exactly 0.125 in wide and reads as a ballnose, so it would be a perfect match if
    // hidden bits were not left out.
    EXPECT_EQ(GCodeBoardGen::matchBit(tool(0.125, "ball")), nullptr);
    EXPECT_EQ(GCodeBoardGen::matchBit(tool(0.25, "ball")), quarter);
}

TEST(GCodeBoardGen, ResolutionByTargetAndSize)
{
    struct Row {
        double w, h; // extent; the board is one inch more each way
        const char* target;
        int upm;
    } rows[] = {{7, 5, "Tarvish", 1024}, {7, 5, "Tarvish2", 1024}, {11, 5, "Tarvish", 512}, {7, 5, "K/L/M", 128}};
    for (const Row& r : rows) {
        Imported f("G20\n" + rectangle(0, 0, r.w, r.h, 0.1));
        auto b = build(f, GCodeImportOpts::Paths, QString::fromLatin1(r.target));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->upm, r.upm) << r.target << " " << r.w;
        EXPECT_EQ(b->machineTargetName(), QString::fromLatin1(r.target));
        // With the margins a 7 in extent makes an 8 in board, 8192 units at 1024 per inch. The 11
        // in extent makes 12 in, which drops to 512 per inch and gives 6144 units.
        EXPECT_EQ(b->faceWidthUnits(0), qRound((r.w + 1) * r.upm));
    }
}

TEST(GCodeBoardGen, ThicknessFromTheDeepestCut)
{
    struct Row {
        double depth;
        // Units at 128 per inch. The 0.3 in cut gets a board of 96, which is 3/4 in. The 0.7 in
        // cut reaches 89.6 units and would leave only 6.4 of those 96, so the board grows to 106,
        // about 1/8 in more than the cut.
        int units;
    } rows[] = {{0.3, 96}, {0.7, 106}};
    for (const Row& r : rows) {
        Imported f("G20\n" + rectangle(0, 0, 2, 1, r.depth));
        auto b = build(f, GCodeImportOpts::Paths);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->faceDepthUnits(0), r.units) << r.depth;
    }
}

TEST(GCodeBoardGen, NamesFromTheFile)
{
    Imported f("G20\n" + rectangle(0, 0, 2, 1, 0.1), QStringLiteral("part.final.nc"));
    auto b = build(f, GCodeImportOpts::Paths);
    ASSERT_TRUE(b);
    // Only the last suffix goes: cutting at the first dot would give "part". The group keeps the
    // whole file name.
    EXPECT_EQ(b->name(), QStringLiteral("part.final"));
    CarvingGroup* g = topGroup(b.get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, QStringLiteral("part.final.nc"));
}

TEST(GCodeBoardGen, ClosedSquareAndOpenL)
{
    Imported f("G20\n" + rectangle(0, 0, 1, 1, 0.1) +
               "G0 X3 Y0\nG1 Z-0.1 F20\nG1 X4\nG1 Y1\nG0 Z0.1\n"); // an L: two segments
    auto b = build(f, GCodeImportOpts::Paths);
    ASSERT_TRUE(b);
    const QList<Carving*> c = carvings(b.get());
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0]->carvingType(), Carving::VectorOutline);
    // Four segments that return to their start give four vertices, not five; autoClose stands for
    // the closing side. The open L needs one vertex more than it has segments, so two segments
    // give three.
    EXPECT_EQ(outline(c[0]).size(), 4);
    EXPECT_TRUE(c[0]->autoClose);
    EXPECT_EQ(outline(c[1]).size(), 3);
    EXPECT_FALSE(c[1]->autoClose);
    EXPECT_NEAR(c[0]->currentCut->depth, 0.1 * 128, 1e-6);
}

TEST(GCodeBoardGen, ArcRadiusAndCentre)
{
    // A half circle from (1, 1) around (2, 1) in the file; the board maps
    // the file's extent to start at the margin with Y mirrored.
    Imported f("G20\nG0 X1 Y1\nG1 Z-0.1 F20\nG2 X3 Y1 I1 J0\nG0 Z0.1\n");
    ASSERT_TRUE(f.build(GCodeImportOpts::Paths));
    const GCodePath& p = f.importer.paths().at(0);
    // The half circle has to stay one arc segment; were it broken into chords, the radius and
    // centre checks below would have nothing to compare with.
    ASSERT_EQ(p.segments.size(), 1u);
    const GCodeSegment& s = p.segments[0];
    GCodeBoardGen gen(&f.importer, f.path);
    QString error;
    std::unique_ptr<Board> b(gen.buildBoard(QStringLiteral("K/L/M"), error));
    ASSERT_TRUE(b);
    Vertex* v = carvings(b.get()).at(0)->first(Vertex::OutlinePoint);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->form, Vertex::ArcForm);
    // The expected values are the importer's path coordinates times 128 with nothing added, so the
    // generator must only scale them and not apply the margin or the mirroring a second time.
    EXPECT_NEAR(v->x(), p.startX * 128, 1e-6);
    EXPECT_NEAR(v->radius(), 1.0 * 128, 1e-6);
    EXPECT_NEAR(v->center().dx, s.centerX * 128, 1e-6);
    EXPECT_NEAR(v->center().dy, s.centerY * 128, 1e-6);
}

TEST(GCodeBoardGen, QuarterArcBulgesAsInTheFile)
{
    // G3 from (1, 0) to (0, 1) around (0, 0): in the file the arc bulges
    // away from the centre, towards (+x, +y). With Y mirrored the board's
    // bulge lies at larger x and smaller y than the chord's midpoint.
    Imported f("G20\nG0 X1 Y0\nG1 Z-0.1 F20\nG3 X0 Y1 I-1 J0\nG0 Z0.1\n");
    auto b = build(f, GCodeImportOpts::Paths);
    ASSERT_TRUE(b);
    Carving* c = carvings(b.get()).at(0);
    c->updateVertices(true);
    const QList<Vertex*> vs = outline(c);
    ASSERT_EQ(vs.size(), 2);
    double mx = 0, my = 0;
    ASSERT_TRUE(vs[0]->arcMidpoint(&mx, &my));
    const double cx = (vs[0]->x() + vs[1]->x()) / 2, cy = (vs[0]->y() + vs[1]->y()) / 2;
    // On a radius of 1 in the arc's midpoint is 0.707 - 0.5 = 0.207 in from the chord's on each
    // axis, about 26 units. A bulge to the wrong side would give -26, so 10 tells the two apart
    // with room to spare.
    EXPECT_GT(mx, cx + 10);
    EXPECT_LT(my, cy - 10);
}

TEST(GCodeBoardGen, DrillDiameterWithoutFileBits)
{
    BitLibrary lib;
    Imported f("G20\nT1 M6 (1/4 flat)\nG0 X1 Y1 Z0.1\nG1 Z-0.25 F10\nG0 Z0.1\n");
    // Has to be set before build, which works from the options; the analysis has already run in
    // the constructor. The diameter must then come from the tool comment: 1/4 in is 32 units.
    f.importer.opts.useFileBits = false;
    auto b = build(f, GCodeImportOpts::Paths);
    ASSERT_TRUE(b);
    Carving* c = carvings(b.get()).at(0);
    EXPECT_EQ(c->carvingType(), Carving::Drill);
    EXPECT_NEAR(c->currentCut->diameter, 0.25 * 128, 1e-6);
    EXPECT_NEAR(c->currentCut->depth, 0.25 * 128, 1e-6);
}

TEST(GCodeBoardGen, GroupChildrenInPathOrder)
{
    Imported f("G20\n" + rectangle(0, 0, 1, 1, 0.1) + rectangle(2, 0, 1, 1, 0.2) + rectangle(4, 0, 1, 1, 0.3));
    auto b = build(f, GCodeImportOpts::Paths);
    ASSERT_TRUE(b);
    const QList<Carving*> c = carvings(b.get());
    ASSERT_EQ(c.size(), 3);
    // Each rectangle's depth marks its place in the program: 12.8, 25.6 and 38.4 units. A changed
    // order shows as a wrong depth.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c[i]->currentCut->depth, 0.1 * (i + 1) * 128, 1e-6) << i;
    EXPECT_EQ(b->rootList(0).size(), 1) << "only the group at the top level";
}

TEST(GCodeBoardGen, ReliefCells)
{
    BitLibrary lib;
    Imported f("T1 M6 (1/8 ball)\n" + reliefProgram());
    auto b = build(f, GCodeImportOpts::Relief);
    ASSERT_TRUE(b);
    const QList<Carving*> c = carvings(b.get());
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0]->carvingType(), Carving::PatternCarving);
    const GCodeHeightGrid& g = f.importer.grid();
    const Pattern& pattern = c[0]->pattern;
    ASSERT_TRUE(pattern.body);
    EXPECT_NEAR(pattern.body->rise, g.deepest, 1e-6);
    const float* v = pattern.body->grid;
    ASSERT_TRUE(v);
    // Starts above the top of the scale, so the first marked cell replaces it. If no cell were
    // marked it would stay at 2e6 and fail the check on the deepest cell.
    float low = 2e6f, high = 0;
    for (size_t i = 0; i < g.heights.size(); ++i) {
        if (!g.marked[i]) {
            // 0 is kept for cells no cut reached. Marked cells run from 1 at the deepest to
            // 1048576 at the surface, so a cell cut to the full depth is never taken for an empty
            // one.
            EXPECT_EQ(v[i], 0.0f);
            continue;
        }
        // The heights are depths below the surface, so the scale is turned over: depth 0 gives
        // 1048576, half the deepest gives 524288.5, the deepest gives 1. Both grids share one
        // index, so the cell order must be the same.
        const double expected = (1 - std::min(1.0, g.heights[i] / g.deepest)) * 1048575 + 1;
        EXPECT_NEAR(v[i], expected, 1);
        low = std::min(low, v[i]);
        high = std::max(high, v[i]);
    }
    EXPECT_NEAR(low, 1, 1) << "the deepest cell";
    EXPECT_LE(high, 1048576);
    EXPECT_NEAR(c[0]->currentCut->depth, g.deepest * 128, 1e-3);
    ASSERT_TRUE(c[0]->currentCut->bit);
    EXPECT_NEAR(c[0]->currentCut->bit->width(), 0.125, 1e-6);
}

TEST(GCodeBoardGen, BoardLimit)
{
    // At 128 units per inch with the half-inch margins: 200,000 units is
    // 1562.5 in, an extent of 1561.5 in.
    struct Row {
        double extent;
        bool ok;
    } rows[] = {{1561.5, true}, {1561.5 + 1.0 / 128, false}};
    for (const Row& r : rows) {
        // Seven decimals write 1/128 = 0.0078125 exactly; with fewer, the one unit that separates
        // the rows would be rounded.
        Imported f("G20\nG0 X0 Y0\nG1 Z-0.1 F20\nG1 X" + QByteArray::number(r.extent, 'f', 7) + "\nG1 Y1\nG0 Z1\n");
        ASSERT_TRUE(f.build(GCodeImportOpts::Paths));
        GCodeBoardGen gen(&f.importer, f.path);
        QString error;
        std::unique_ptr<Board> b(gen.buildBoard(QStringLiteral("K/L/M"), error));
        EXPECT_EQ(bool(b), r.ok) << r.extent;
        if (b)
            EXPECT_EQ(b->faceWidthUnits(0), Board::MaxRecordUnits);
        else
            EXPECT_EQ(error, QStringLiteral("The work is too large for one board (1562.51 x 2.00 in)."));
    }
}

TEST(GCodeBoardGen, MillimetresReadAsInchesAreRefused)
{
    // 600 mm without G21: 600 in, beyond any board.
    Imported f("G0 X0 Y0\nG1 Z-1 F200\nG1 X600\nG1 Y300\nG0 Z5\n");
    ASSERT_TRUE(f.build(GCodeImportOpts::Paths));
    GCodeBoardGen gen(&f.importer, f.path);
    QString error;
    // The target matters: at 128 units per inch the 601 in board would be 76,928 units, under the
    // limit of 200,000, while at 512 it would be 307,712.
    std::unique_ptr<Board> b(gen.buildBoard(QStringLiteral("Tarvish"), error));
    EXPECT_FALSE(b);
    EXPECT_TRUE(error.startsWith(QStringLiteral("The work is too large for one board ("))) << error.toStdString();
}

TEST(GCodeBoardGen, AFailedBuildLeavesNothingBehind)
{
    // A laser program without Z read as a relief: a grid of cells no cut
    // reached. The board is made, then refused with its group by addRaster;
    // under the address sanitizer a node or board left behind is a leak.
    Imported f("G21\nM3 S300\nG1 X10 Y0 F900\nG1 X10 Y10 S800\nM5\n");
    ASSERT_TRUE(f.build(GCodeImportOpts::Relief)) << f.error.toStdString();
    // Makes sure the case is the intended one: the importer accepts the program, yet nothing in
    // the grid has depth, so the refusal has to come from the generator.
    ASSERT_FALSE(f.importer.grid().deepest > 0);
    GCodeBoardGen gen(&f.importer, f.path);
    QString error;
    std::unique_ptr<Board> b(gen.buildBoard(QStringLiteral("K/L/M"), error));
    EXPECT_FALSE(b);
    EXPECT_EQ(error, QStringLiteral("The height grid recovered from this file was empty."));
}
